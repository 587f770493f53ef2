// Memory with every window of the day open, on the shop of ten years
// (tenyearshop.h) on the backend that CHENGHE_TEST_BACKEND names: logged in
// as admin, every window that the main menu opens is opened in turn (the
// main window keeps one open at a time, a modal one is closed again), and
// the stock-row lookup lists every stock row, as on an empty goods cell of a
// slip line. Prints the resident memory before and after, and its peak
// over the windows, each window's own peak first.
// Run it once with --small as well: what the windows hold should grow with
// what they show, not with the shop.
//
//   bench_daymemory [--seed N] [--small]

#include "app/allwindows.h"
#include "benchdb.h"
#include "core/dbware.h"
#include "core/initdb.h"
#include "core/main.h"
#include "core/mainmenu.h"
#include "core/windowregistry.h"
#include "mainwindowfixture.h"
#include "masterdata/dckcxx.h"
#include "platform/base/clock.h"
#include "platform/db/dataset.h"
#include "tenyearshop.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// A line of /proc/self/status in megabytes ("VmRSS", "VmHWM").
double statusMegabytes(const char *name)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(qstrlen(name) + 1).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

// The peak from here on: the kernel's high-water mark starts again at the present size.
void resetPeak()
{
    QFile reset("/proc/self/clear_refs");
    if (reset.open(QIODevice::WriteOnly))
        reset.write("5");
}

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

}

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!BackendReady())
        return 1;
    const QStringList arguments = app.arguments();
    const qsizetype seedAt = arguments.indexOf("--seed");
    const quint32 seed = seedAt > 0 && seedAt + 1 < arguments.size() ? arguments.at(seedAt + 1).toUInt() : 20161212;
    TenYearShop::Size size;
    if (arguments.contains("--small"))
        size = TenYearShop::SmallSize();

    RegisterAllWindows();
    MainWindowFixture fixture;
    TenYearShop::Fill(dbhouse->adoconn, seed, size, fixture.folder());
    Clock::pin(QDateTime(TenYearShop::Today, QTime(9, 30)));
    Formmain->resize(1280, 800);
    fixture.show();
    LogIn(fixture, "admin", DefaultAdminPassword());
    settle();
    malloc_trim(0);
    resetPeak();
    const double before = statusMegabytes("VmRSS");

    // A modal window is closed as soon as it shows; the others stay open.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    closer.start(50);
    // Each window's own peak, so that the one that holds most shows.
    int opened = 0;
    double peak = 0;
    const auto measured = [&peak](const QString &what, const std::function<void()> &step) {
        resetPeak();
        step();
        const double own = statusMegabytes("VmHWM");
        peak = std::max(peak, own);
        std::printf("  peak %6.1f MB, resident %6.1f MB  %s\n", own, statusMegabytes("VmRSS"), qPrintable(what));
    };
    for (const MainMenuTop &top : MainMenuTree())
        for (const MainMenuItem &item : top.items)
            if (!item.form.isEmpty() && WindowRegistry::find(item.form)) {
                measured(item.caption, [&item] {
                    Formmain->MainMenu1->findChild<QAction *>(item.name)->trigger();
                    settle();
                    QTest::qWait(100);
                });
                ++opened;
            }
    measured(QStringLiteral("the stock-row lookup"), [] {
        SearchStockRows(QString());
        settle();
    });
    const double after = statusMegabytes("VmRSS");
    std::printf("shop: %d slips, %d goods in %d warehouses\n", size.slips, size.goods, size.warehouses);
    std::printf("windows opened: %d; the stock-row lookup %s\n", opened,
                dbhouse->qdckc->isActive() ? "open" : "not open");
    std::printf("resident before the windows: %.1f MB\n", before);
    std::printf("resident after the last window and the lookup: %.1f MB (+%.1f MB)\n", after, after - before);
    std::printf("peak while they opened: %.1f MB\n", peak);
    Clock::unpin();
    return 0;
}
