/*
 * An application-wide event filter that ends the process at the first Show event of a Tloginfm,
 * after writing one line to stdout.
 */
#include "bench/startupprobe.h"

#include "core/login.h"
#include "core/main.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

class StartupProbe : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        if (watched == Formmain) {
            if (qEnvironmentVariableIsSet("CHENGHE_PROBE_SKIP_WAIT"))
                Formmain->Timer3->setInterval(0);
        } else if (qobject_cast<Tloginfm *>(watched)) {
            std::fputs("login shown\n", stdout);
            // _Exit flushes no stdio buffers, so the line has to be pushed out first.
            std::fflush(stdout);
            std::_Exit(0);
        }
        return false;
    }
};

}

void InstallStartupProbe()
{
    qApp->installEventFilter(new StartupProbe);
}
