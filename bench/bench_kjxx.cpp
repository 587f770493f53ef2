// The stock limits window over 100,000 stock rows (20,000 goods in 5
// warehouses), on the backend CHENGHE_TEST_BACKEND names. Its 查询 (every
// row, this PC's ticks cleared) should stay within 1.5x of the bare select
// opened into a dataset; the limits of 10,000 ticked rows within 2x of the
// same updates prepared in one transaction; the window's whole batch command
// (the updates, then the list read again with its ticks kept) within 2x of
// those updates and the bare select.
#include "benchdb.h"
#include "benchratio.h"
#include "dbfixture.h"
#include "formdriver.h"
#include "stockrows.h"
#include "core/dbware.h"
#include "core/kcb.h"
#include "platform/db/dataset.h"
#include "platform/ui/dialogs.h"
#include "stock/kjts.h"
#include "stock/kjxx.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace StockBench;

constexpr int rows = goodsCount * 5;
constexpr int ticked = 10000;
TFormkjxx *window = nullptr;
QList<qlonglong> tickedIids;

// The window's list statement, every row.
void openList(DataSet &list)
{
    list.setSql("select * from dd_kcb where spmc like :spmc or xhgg like :xhgg or spbh like :spbh ");
    list.addSql(" order by spbh, spmc,xhgg ");
    list.setParam("spmc", "%%");
    list.setParam("xhgg", "%%");
    list.setParam("spbh", "%");
    list.open();
}

void BareSelect(benchmark::State &state)
{
    for (auto _ : state) {
        DataSet list("list", &dbhouse->adoconn);
        openList(list);
        if (list.recordCount() != rows)
            state.SkipWithError("the select does not find every stock row");
    }
}
BENCHMARK(BareSelect)->Unit(benchmark::kMillisecond);

void WindowQuery(benchmark::State &state)
{
    for (auto _ : state) {
        window->BitBtn1->click();
        if (dbhouse->qbj->recordCount() != rows)
            state.SkipWithError("the window does not list every stock row");
    }
}
BENCHMARK(WindowQuery)->Unit(benchmark::kMillisecond);

void bareUpdates()
{
    Connection &db = dbhouse->adoconn;
    Transaction transaction(db);
    QSqlQuery update(db.database());
    update.prepare(db.prepare("update dd_kcb set sx= :sx,xx= :xx ,kczt=case when coalesce(kcsl,0)> :sx2 then '过量' "
                              "when coalesce(kcsl,0)< :xx2 then '不足' else '正常' end where iid= :iid "));
    for (const qlonglong iid : tickedIids) {
        update.bindValue(":sx", 20.0);
        update.bindValue(":xx", 5.0);
        update.bindValue(":sx2", 20.0);
        update.bindValue(":xx2", 5.0);
        update.bindValue(":iid", iid);
        update.exec();
    }
    transaction.commit();
}

void BareUpdates(benchmark::State &state)
{
    for (auto _ : state)
        bareUpdates();
}
BENCHMARK(BareUpdates)->Unit(benchmark::kMillisecond);

void SetLimits(benchmark::State &state)
{
    for (auto _ : state)
        if (StockRows::setLimits(dbhouse->adoconn, tickedIids, 20, 5) != ticked)
            state.SkipWithError("not every ticked row was set");
}
BENCHMARK(SetLimits)->Unit(benchmark::kMillisecond);

void BareUpdatesAndSelect(benchmark::State &state)
{
    for (auto _ : state) {
        bareUpdates();
        DataSet list("list", &dbhouse->adoconn);
        openList(list);
    }
}
BENCHMARK(BareUpdatesAndSelect)->Unit(benchmark::kMillisecond);

// 批量设置库存上下限 on 10,000 ticked rows of the whole list, the prompt answered.
void WindowBatch(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        window->BitBtn1->click();
        DataSet &qbj = *dbhouse->qbj;
        qbj.setLocalValues("sfxz", [](int row) { return row % (rows / ticked) == 0; });
        state.ResumeTiming();
        withModal(Formkjts, [](TFormkjts &prompt) {
            prompt.Edit1->setText("20");
            prompt.Edit2->setText("5");
            prompt.BitBtn1->click();
        }, [] { window->BitBtn3->click(); });
        if (qbj.recordCount() != rows)
            state.SkipWithError("the list was not read again");
    }
}
BENCHMARK(WindowBatch)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!BackendReady())
        return 1;
    DbFixture fixture;
    fill(dbhouse->adoconn);
    for (QSqlQuery every = dbhouse->adoconn.run("select iid from dd_kcb order by iid"); every.next();)
        if (every.at() % (rows / ticked) == 0)
            tickedIids << every.value(0).toLongLong();
    Dialogs::setResponder([](const Dialogs::Request &) { return QVariant(true); });
    window = new TFormkjxx;
    window->show();

    benchmark::Initialize(&argc, argv);
    Collect reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const bool query = reporter.within("WindowQuery", "BareSelect", 1.5, "limits query / bare select");
    const bool batch = reporter.within("SetLimits", "BareUpdates", 2.0, "limits of 10,000 rows / prepared updates");
    const bool command =
        reporter.within("WindowBatch", "BareUpdatesAndSelect", 2.0, "batch command / prepared updates and select");
    delete window;
    return query && batch && command ? 0 : 1;
}
