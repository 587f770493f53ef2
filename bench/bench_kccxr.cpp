// The stock view over 100,000 stock rows (20,000 goods in 5 warehouses), on
// SQLite. Opening it up to its first painted screen (the warehouse list, the
// list with each row's calculated status, the totals) should stay within 1.5x
// of the same two statements opened into bare datasets; 200 opening-stock
// saves through their window with the view open within 2x of the bare
// statements of those saves.
#include "benchfolder.h"
#include "benchratio.h"
#include "stockrows.h"
#include "core/Global.h"
#include "core/HzSpell.h"
#include "core/dbware.h"
#include "core/initdb.h"
#include "core/schema.h"
#include "platform/base/programfolder.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/ui/dialogs.h"
#include "stock/kccxr.h"
#include "stock/srqcsj.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

using namespace StockBench;
constexpr int saves = 200;

const char *const Totals = "select sum(dd_kcb.kcsl) as expr1001,sum(dd_kcb.kcsl*dd_spmcb.jhdj) as expr1002 "
                           "from dd_spmcb, dd_kcb where  dd_spmcb.spbh=dd_kcb.spbh  ";

// The list and totals statements alone, opened into datasets.
void BareStatements(benchmark::State &state)
{
    for (auto _ : state) {
        DataSet list("list", &dbhouse->adoconn), totals("totals", &dbhouse->adoconn);
        list.setSql(Tdbhouse::StockViewSql);
        list.addSql(" order by dd_spmcb.lb,dd_spmcb.spbh,dd_spmcb.spmc  ");
        list.open();
        totals.setSql(Totals);
        totals.open();
        if (list.recordCount() != goodsCount * warehouses.size())
            state.SkipWithError("the statement does not find every stock row");
    }
}
BENCHMARK(BareStatements)->Unit(benchmark::kMillisecond);

// The view opened as the main window opens it, up to its first painted screen.
void ViewOpenAndFirstPaint(benchmark::State &state)
{
    for (auto _ : state) {
        auto *view = new TFormkccxr;
        view->resize(1280, 760);
        view->show();
        const QPixmap screen = view->grab();
        benchmark::DoNotOptimize(screen.cacheKey());
        if (dbhouse->qkcr->recordCount() != goodsCount * warehouses.size()
            || dbhouse->qkcr->text("kczt2").isEmpty())
            state.SkipWithError("the view does not show the stock expected");
        state.PauseTiming();
        view->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(ViewOpenAndFirstPaint)->Unit(benchmark::kMillisecond);

// The n-th save: goods across the range, alternating a changed and a new row.
QString savedCode(int n)
{
    return QString::number(100001 + (n * 97) % goodsCount);
}
QString savedWarehouse(int n)
{
    return n % 2 ? QStringLiteral("新仓") : warehouses.at(n % warehouses.size());
}

void restoreStock()
{
    dbhouse->adoconn.execute("delete from dd_kcb where ckmc = :c", {{"c", QStringLiteral("新仓")}});
}

// What the saves run, bare: the goods read by its code, the insert that
// finds an existing row, its read and update, or the new row; one
// transaction each.
void BareSaves(benchmark::State &state)
{
    Connection &db = dbhouse->adoconn;
    for (auto _ : state) {
        for (int n = 0; n < saves; ++n) {
            Transaction transaction(db);
            QSqlQuery goods = db.run("select spbh,spmc,xhgg,dw from dd_spmcb where spbh= :spbh ", {{"spbh", savedCode(n)}});
            goods.next();
            const QString name = goods.value(1).toString();
            goods.finish();
            const QVariantMap row{{"spbh", savedCode(n)}, {"spmc", name}, {"xhgg", ""}, {"sppyzjh", PinyinInitials(name)},
                                  {"dw", ""}, {"kcsl", 7.0}, {"dj", 0.0}, {"kcje", 0.0}, {"scrq", QVariant()},
                                  {"yxrq", QVariant()}, {"ph", ""}, {"pzwh", ""}, {"cd", ""}, {"ckmc", savedWarehouse(n)}};
            if (db.execute("insert into dd_kcb(spbh,spmc,xhgg,sppyzjh,dw,kcsl,dj,kcje,scrq,yxrq,ph,pzwh,cd,ckmc)"
                           " values( :spbh,:spmc,:xhgg,:sppyzjh,:dw,:kcsl,:dj,:kcje,:scrq,:yxrq,:ph,:pzwh,:cd,:ckmc )"
                           " on conflict do nothing",
                           row)
                == 0) {
                const QVariantMap key{{"spbh", savedCode(n)}, {"ckmc", savedWarehouse(n)}};
                db.scalar(db.forUpdate("select kcsl from dd_kcb where spbh= :spbh and ckmc= :ckmc"), key);
                db.execute("update dd_kcb set kcsl= :sl,qcsl= :qcsl   where spbh= :spbh  and ckmc= :ckmc ",
                           {{"sl", 7.0}, {"qcsl", 7.0}, {"spbh", savedCode(n)}, {"ckmc", savedWarehouse(n)}});
            }
            transaction.commit();
        }
        state.PauseTiming();
        restoreStock();
        state.ResumeTiming();
    }
}
BENCHMARK(BareSaves)->Unit(benchmark::kMillisecond);

// The saves through the opening-stock window, opened from the view on the
// whole stock: the goods code typed (as after its lookup), the warehouse
// chosen, the quantity typed, 保存 and its message.
void WindowSaves(benchmark::State &state)
{
    auto *view = new TFormkccxr;
    view->resize(1280, 760);
    view->show();
    dbhouse->adoconn.execute("insert into dd_ckmcb (ckbh, ckmc, sfzck) values ('9', :c, '否')",
                             {{"c", QStringLiteral("新仓")}});
    for (auto _ : state) {
        TFormsrqcsj entry(view);
        entry.ini();
        entry.show();
        for (int n = 0; n < saves; ++n) {
            entry.Edit1->setText(savedCode(n));
            entry.Edit2->setText("x");
            entry.cbck->setCurrentIndex(entry.cbck->findText(savedWarehouse(n)));
            entry.Edit10->setText("7");
            entry.BitBtn1->click();
        }
        if (!entry.Edit1->text().isEmpty() || dbhouse->qkcr->recordCount() != goodsCount * warehouses.size())
            state.SkipWithError("the saves did not go through");
        state.PauseTiming();
        entry.close();
        restoreStock();
        state.ResumeTiming();
    }
    view->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(WindowSaves)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    OpenBenchFolder(dir);
    fill(dbhouse->adoconn);
    Dialogs::setResponder([](const Dialogs::Request &) { return QVariant(true); });

    benchmark::Initialize(&argc, argv);
    Collect reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const bool open = reporter.within("ViewOpenAndFirstPaint", "BareStatements", 1.5, "view open / bare statements");
    const bool save = reporter.within("WindowSaves", "BareSaves", 2.0, "window saves / bare saves");
    delete dbhouse;
    delete Settings;
    return open && save ? 0 : 1;
}
