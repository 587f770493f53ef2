// The slip list over 100,000 stored slips (two lines and a fee each), all in
// the range it opens on, on SQLite. Opening it (the warehouse list, the header
// query, the lines and fees of the first slip, the footer sums and the first
// painted screen) should stay within 1.5x of the bare header query, the
// statement alone opened into a dataset. A click on a slip of the open list
// (its lines and fees loaded by their indexed number, the footers summed)
// should stay within 2x of the two statements alone and under 0.1 s.
#include "benchfolder.h"
#include "benchratio.h"
#include "listbench.h"
#include "core/Global.h"
#include "core/dbware.h"
#include "core/initdb.h"
#include "core/schema.h"
#include "platform/base/clock.h"
#include "platform/base/programfolder.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "slips/ckgl.h"

#include <QApplication>
#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int slipCount = 100000;
const QDate today(2026, 12, 12);
const QString headerSql = "select * from dd_ckhzb where  (khbh like :khbh or khmc like :khmc or pyzjh like :pyzjh )"
                          "\n and drq>= :rq0 \n and drq<= :rq1 \n order by xsdh ";

void fill(Connection &db)
{
    Transaction transaction(db);
    QSqlQuery header(db.database()), line(db.database()), fee(db.database());
    header.prepare("insert into dd_ckhzb (xsdh, drq, khbh, khmc, pyzjh, ckmc, sfwc, jszt, xmmc, ts, dzje, yhje, yhhje,"
                   " djje, se, jshjje, hjyskje, yfkje, wfkje, ksrq, jsrq, bzsm) values (?, ?, ?, ?, ?, ?, '否', '否',"
                   " ?, 3, ?, 0, ?, 100, 0, ?, ?, 0, ?, ?, ?, ?)");
    line.prepare("insert into dd_ckmxb (xsdh, spbh, spmc, dw, sl, dj, ts, je, ckmc) values (?, ?, ?, '套', ?, 12.5, 3,"
                 " ?, ?)");
    fee.prepare("insert into x_qtfyb (djh, fymc, je, bzsm) values (?, '运费', 30, '')");
    const QStringList names{"张", "李", "王", "赵", "刘", "陈", "杨", "黄", "周", "吴"};
    for (int i = 0; i < slipCount; ++i) {
        const QDate day = today.addDays(-(i % 180));
        const QString number = QString("CK%1%2%3").arg(day.toString("yyMMdd")).arg(i % 900 + 1, 3, 10, QChar('0'))
                                   .arg(i / 900 + 1, 4, 10, QChar('0'));
        const QString date = day.toString("yyyy-MM-dd") + " 00:00:00";
        const double amount = 37.5 * (1 + i % 7);
        const QString warehouse = i % 3 ? "总仓" : "分仓";
        for (const QVariant &value : QVariantList{number, date, QString::number(80001 + i % 3000),
                                                  names.at(i % 10) + QString("先生%1").arg(i % 3000), "xs",
                                                  warehouse, QString("演出 %1").arg(i % 500), amount, amount,
                                                  amount + 30, amount - 70, amount - 70, date, date, ""})
            header.addBindValue(value);
        header.exec();
        for (int n = 0; n < 2; ++n) {
            for (const QVariant &value : QVariantList{number, QString::number(80001 + (i * 7 + n) % 5000),
                                                      QString("演出服装 %1 号").arg((i * 7 + n) % 5000), 1 + n,
                                                      37.5 * (1 + n), warehouse})
                line.addBindValue(value);
            line.exec();
        }
        fee.addBindValue(number);
        fee.exec();
    }
    transaction.commit();
}

// The header statement alone, as the list runs it, opened into a dataset.
void BareHeaderQuery(benchmark::State &state)
{
    for (auto _ : state)
        if (BareListHeaders("qckhzcx", headerSql, today, 180) != slipCount)
            state.SkipWithError("the query does not find every slip");
}
BENCHMARK(BareHeaderQuery)->Unit(benchmark::kMillisecond);

// The list opened as the main window opens it, up to its first painted screen.
void ListOpenAndFirstPaint(benchmark::State &state)
{
    OpenAndFirstPaint<TFormckgl>(
        state,
        [](TFormckgl &list) {
            return dbhouse->qckhzcx->recordCount() == slipCount && dbhouse->qckmxcx->recordCount() == 2
                   && !list.dbgrid3->footerText(list.dbgrid3->columnOf("dzje")).isEmpty();
        },
        "the list does not show the slips expected");
}
BENCHMARK(ListOpenAndFirstPaint)->Unit(benchmark::kMillisecond);

// Slips spread over the list, clicked in turn.
int clickedRow(int click)
{
    return (click * 7919) % slipCount;
}

// The lines and fees of one slip by its number, bare, as a click reads them.
void BareLinesAndFees(benchmark::State &state)
{
    DataSet headers("qckhzcx", &dbhouse->adoconn);
    headers.setSql("select xsdh from dd_ckhzb order by xsdh");
    headers.open();
    int click = 0;
    for (auto _ : state) {
        const QString number = headers.value(clickedRow(click++), "xsdh").toString();
        DataSet lines("qckmxcx", &dbhouse->adoconn), fees("qqt", &dbhouse->adoconn);
        lines.setSql("select * from dd_ckmxb where xsdh= :xsdh order by iid ");
        lines.setParam("xsdh", number);
        lines.open();
        fees.setSql("select * from x_qtfyb where djh= :djh order by iid ");
        fees.setParam("djh", number);
        fees.open();
        if (lines.recordCount() != 2 || fees.recordCount() != 1)
            state.SkipWithError("the slip's lines and fee are not found");
    }
}
BENCHMARK(BareLinesAndFees)->Unit(benchmark::kMillisecond);

// A click on a slip of the open list, as the grid signals it.
void ListHeaderClick(benchmark::State &state)
{
    ClickThroughHeaders<TFormckgl>(
        state, clickedRow,
        [] {
            return dbhouse->qckmxcx->recordCount() == 2 && dbhouse->qqt->recordCount() == 1
                   && dbhouse->qckmxcx->text("xsdh") == dbhouse->qckhzcx->text("xsdh");
        },
        "the click does not show the slip's lines and fee");
}
BENCHMARK(ListHeaderClick)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    OpenBenchFolder(dir);
    fill(dbhouse->adoconn);
    Clock::pin(QDateTime(today, QTime(9, 30)));
    benchmark::Initialize(&argc, argv);
    Collect reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const bool opens = reporter.within("ListOpenAndFirstPaint", "BareHeaderQuery", 1.5, "list open / bare header query");
    const bool clicks = reporter.within("ListHeaderClick", "BareLinesAndFees", 2.0, "header click / bare lines and fees");
    const double click = reporter.time("ListHeaderClick");
    std::printf("header click: %.2f ms (at most 100)\n", click);
    Clock::unpin();
    delete dbhouse;
    delete Settings;
    return opens && clicks && click <= 100 ? 0 : 1;
}
