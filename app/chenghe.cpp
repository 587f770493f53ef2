#include "app/allwindows.h"
#include "core/Global.h"
#include "core/dbware.h"
#include "core/initdb.h"
#include "core/main.h"
#include "core/schema.h"
#include "core/ts.h"
#include "platform/base/apperror.h"
#include "platform/base/programfolder.h"
#include "platform/ui/chineseui.h"
#include "platform/ui/formbehaviour.h"
#include "platform/ui/windowtitles.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>

#ifdef CHENGHE_STARTUP_PROBE
#include "bench/startupprobe.h"
#endif

namespace {

bool hasArgument(int argc, char **argv, const char *name)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return true;
    return false;
}

void applyHome(const QStringList &arguments)
{
    const int home = int(arguments.indexOf("--home"));
    if (home >= 0 && home + 1 < arguments.size())
        ProgramFolder::setPath(arguments[home + 1]);
}

// `chenghe --init-db [--home DIR]`: prepares both stores and ends, without a window.
int initDb(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    applyHome(app.arguments());
    try {
        std::printf("%s\n", InitProgramFolderStores().toUtf8().constData());
        for (const char *folder : {"report", "导入模板", "操作说明"})
            for (const QString &copied : ProgramFolder::completeShipped(QString::fromUtf8(folder)))
                std::printf("%s\n", QStringLiteral("已复制：%1").arg(copied).toUtf8().constData());
        return 0;
    } catch (const AppError &error) {
        std::fprintf(stderr, "chenghe --init-db: %s\n", error.message().toUtf8().constData());
        return 1;
    }
}

}

int main(int argc, char **argv)
{
    // Without TZ glibc checks the zone file again at every local-time
    // conversion, and reading the dates of a long list paid for it row by row.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    if (hasArgument(argc, argv, "--init-db"))
        return initDb(argc, argv);

    QApplication app(argc, argv);
    applyHome(app.arguments());
    if (!InstallChineseUi())
        std::fprintf(stderr, "chenghe: Qt's Chinese translations are not installed (qt6-translations-l10n)\n");

    Settings = new TGlobal;
    SetProgramTitle(QStringLiteral("澄禾演出服装出租租赁管理软件"));
    app.setWindowIcon(ProgramIcon());
    KeepWindowTitlesWhole();
    InstallFormBehaviour();
    DefineSchema();
    RegisterAllWindows();

    Formmain = new TFormmain;   // its timer brings up the login
    dbhouse = new Tdbhouse;
    tsfm = new Ttsfm;
#ifdef CHENGHE_STARTUP_PROBE
    InstallStartupProbe();
#endif

    // The loop shows the main window; its show step needs the data module.
    QTimer::singleShot(0, Formmain, [] { Formmain->showMaximized(); });
    const int result = app.exec();

    delete tsfm;
    tsfm = nullptr;
    delete Formmain;
    delete dbhouse;
    dbhouse = nullptr;
    delete Settings;
    Settings = nullptr;
    return result;
}
