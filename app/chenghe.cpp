#include "core/Global.h"
#include "platform/base/programfolder.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int home = int(arguments.indexOf("--home"));
    if (home >= 0 && home + 1 < arguments.size())
        ProgramFolder::setPath(arguments[home + 1]);

    Settings = new TGlobal;
    app.setApplicationDisplayName(QStringLiteral("澄禾演出服装出租租赁管理软件"));

    QMainWindow window;
    window.setWindowTitle(app.applicationDisplayName());
    window.showMaximized();
    const int result = app.exec();

    delete Settings;
    Settings = nullptr;
    return result;
}
