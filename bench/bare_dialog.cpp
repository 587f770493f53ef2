// The yardstick of bench_startup: a bare Qt program that shows one dialog and
// ends the moment it is shown, as chenghe_probe does with its login.
#include <QApplication>
#include <QDialog>
#include <QEvent>

#include <cstdio>
#include <cstdlib>

namespace {
class ShownProbe : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QDialog *>(watched)) {
            std::fputs("dialog shown\n", stdout);
            std::fflush(stdout);
            std::_Exit(0);
        }
        return false;
    }
};
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.installEventFilter(new ShownProbe);
    QDialog dialog;
    dialog.setWindowTitle("dialog");
    dialog.show();
    return app.exec();
}
