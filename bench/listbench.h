#pragma once

// What the list benchmarks time alike: a list's bare header statement, and a
// window opened up to its first painted screen.

#include "core/dbware.h"
#include "platform/db/dataset.h"

#include <QCoreApplication>
#include <QDate>
#include <QEvent>
#include <QPixmap>
#include <QPointer>

#include <benchmark/benchmark.h>

#include <functional>

// A list's header statement opened into a dataset named as the list's, the
// party filter empty (khbh "%", khmc and pyzjh "%%") and, when `days` is
// more than 0, the dates from `days` days before `today` to its end; the
// rows it read.
inline int BareListHeaders(const char *name, const QString &sql, const QDate &today, int days)
{
    DataSet ds(name, &dbhouse->adoconn);
    ds.setSql(sql);
    ds.setParam("khbh", "%");
    ds.setParam("khmc", "%%");
    ds.setParam("pyzjh", "%%");
    if (days > 0) {
        ds.setParam("rq0", QDateTime(today.addDays(-days), QTime(0, 0)));
        ds.setParam("rq1", QDateTime(today, QTime(23, 59, 59)));
    }
    ds.open();
    return ds.recordCount();
}

// A new `Window` at the lists' size, shown up to its first painted screen:
// the timed part of each iteration. `shows` then says whether it shows what
// it should; `failure` says what it did not. Closed and deleted untimed.
template <class Window>
void OpenAndFirstPaint(benchmark::State &state, const std::function<bool(Window &)> &shows, const char *failure)
{
    for (auto _ : state) {
        auto *window = new Window;
        window->resize(1280, 760);
        window->show();
        const QPixmap screen = window->grab();
        benchmark::DoNotOptimize(screen.cacheKey());
        if (!shows(*window))
            state.SkipWithError(failure);
        state.PauseTiming();
        const QPointer<Window> open(window);
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete open.data();
        state.ResumeTiming();
    }
}

// Clicks through the rows of an open `Window`'s header grid dbgrid3 over the
// data module's qckhzcx, as the grid signals a click; `rowOf` spreads the
// clicks over the list, `shows` says whether what the clicked row brings came.
template <class Window>
void ClickThroughHeaders(benchmark::State &state, const std::function<int(int click)> &rowOf,
                         const std::function<bool()> &shows, const char *failure)
{
    auto *window = new Window;
    window->resize(1280, 760);
    window->show();
    int click = 0;
    for (auto _ : state) {
        const int row = rowOf(click++);
        dbhouse->qckhzcx->moveTo(row);
        emit window->dbgrid3->cellClicked(row, "xsdh");
        if (!shows())
            state.SkipWithError(failure);
    }
    const QPointer<Window> open(window);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete open.data();
}
