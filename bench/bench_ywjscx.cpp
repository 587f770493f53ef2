// A click on a slip in the ended-status window listing 100,000 slips of two
// lines: the untouched lines taken as returned, lines and fees loaded. It
// should take at most 0.1 s, and at most three times the same three
// statements run bare.

#include "benchdb.h"
#include "benchratio.h"
#include "core/dbware.h"
#include "slips/ywjscx.h"
#include "tests/slips/slipeditor.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTest>

namespace {

using namespace SlipTest;

constexpr int Slips = 100000;

// Zero padding to nine digits makes text order match numeric order: 50001 gives CK2605000050001.
// Numbering starts at 0, so n is also the list row where click expects the slip.
QString slipNumber(int n)
{
    return QString("CK2605%1").arg(n, 9, 10, QChar('0'));
}

void addSlips()
{
    Connection &db = dbhouse->adoconn;
    // A single commit covers the 300,000 inserted rows.
    Transaction transaction(db);
    for (int n = 0; n < Slips; ++n) {
        insert("dd_ckhzb", {{"xsdh", slipNumber(n)}, {"khbh", "K002"}, {"khmc", QStringLiteral("李四")},
                            {"drq", QDate(2026, 5, 1)}, {"ckmc", QStringLiteral("总仓")}});
        for (int l = 0; l < 2; ++l)
            insert("dd_ckmxb", {{"xsdh", slipNumber(n)}, {"spbh", QString::number(80001 + l)},
                                {"spmc", QStringLiteral("演出服")}, {"sl", 2}, {"ckmc", QStringLiteral("总仓")}});
    }
    transaction.commit();
}

// The slip in the middle of the list, clicked as the operator clicks it.
void click(benchmark::State &state)
{
    TFormywjscx form;
    form.resize(1200, 760);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        state.SkipWithError("the window did not show");
    DataGrid *grid = form.dbgrid3;
    // Incremented before use, so 50 iterations click rows 50001 to 50050, a different slip each
    // time.
    int row = Slips / 2;
    for (auto _ : state) {
        state.PauseTiming();
        // The dataset moves before the cell is measured, because visualRect depends on how far the
        // grid is scrolled.
        dbhouse->qckhzcx->moveTo(++row);
        const QRect cell = grid->visualRect(grid->model()->index(row, grid->columnOf("khmc")));
        state.ResumeTiming();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        state.PauseTiming();
        // Confirms that the click reached the intended row and that the list runs in slip number
        // order.
        if (SelectedDocNo != slipNumber(row))
            state.SkipWithError("the click showed another slip");
        state.ResumeTiming();
    }
    form.close();
}

// The reference for click, on the same slip numbers but with no window or dataset involved.
void bareStatements(benchmark::State &state)
{
    Connection &db = dbhouse->adoconn;
    int row = Slips / 2;
    for (auto _ : state) {
        const QString number = slipNumber(++row);
        // Only lines with ghsl 0 and sfsg "否" are changed; one with sl 2 gets ghsl 2.
        db.execute("update dd_ckmxb set ghsl=sl,sfje=0 where xsdh= :xsdh and ghsl= :t1 and sfsg= :t2",
                   {{"xsdh", number}, {"t1", 0.0}, {"t2", QStringLiteral("否")}});
        for (const char *sql : {"select * from dd_ckmxb where xsdh= :xsdh order by iid ",
                                "select * from x_qtfyb where djh= :xsdh order by iid "}) {
            QSqlQuery rows = db.run(sql, {{"xsdh", number}});
            // Stepping through every row makes the database deliver the full result, which SQLite
            // otherwise produces only as it is asked for.
            while (rows.next())
                benchmark::DoNotOptimize(rows.value(0));
        }
    }
}

}

// The fixed iteration count keeps both benchmarks on the same slips, and Collect keeps the best of
// the three repetitions.
BENCHMARK(click)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(3);
BENCHMARK(bareStatements)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(3);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!BackendReady())
        return 1;
    Shop shop;
    addSlips();
    benchmark::Initialize(&argc, argv);
    Collect reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The time comes in the unit the benchmark was registered with, so the limit of 100 relies on
    // kMillisecond above.
    const double clickMs = reporter.time("click");
    std::printf("click on a slip among %d: %.1f ms (at most 100 ms)\n", Slips, clickMs);
    const bool ratio = reporter.within("click", "bareStatements", 3.0, "click / the same statements bare");
    // Both limits must hold: 80 ms against a bare 20 ms fails on the ratio of 4.
    return ratio && clickMs <= 100 ? 0 : 1;
}
