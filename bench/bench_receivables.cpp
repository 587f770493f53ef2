// The receivables over 100,000 stored slips (two lines, a fee and a receipt
// each), all in the range the window opens on, on SQLite. Opening the window
// (warehouses, header query, the first slip's receipts, lines and fees,
// footers, first painted screen) should stay within 1.5x of the bare header
// query. A click on a slip (its receipts, lines and fees) should stay within
// 1.5x of the three statements alone and under 0.1 s, and those within 5x of
// reading one header by its number: they are indexed. A receipt save (slip
// and member locked, receipt inserted, paid amounts recomputed, balance
// written) should stay within 3x of its statements prepared in one
// transaction.
#include "benchfolder.h"
#include "benchratio.h"
#include "listbench.h"
#include "core/CommonFuncs.h"
#include "core/Global.h"
#include "core/dbware.h"
#include "core/initdb.h"
#include "core/schema.h"
#include "finance/receiptstore.h"
#include "finance/ywdyskgl.h"
#include "platform/base/clock.h"
#include "platform/base/programfolder.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"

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

// Works the number out from the index alone, so a benchmark can name a slip without a lookup. Slip
// 0 is CK2612120010001; slip 900 falls on the same day with the same 001 and differs in the last
// part, CK2612120010002. The pair of i % 900 and i / 900 is what keeps numbers unique.
QString slipNumber(int i)
{
    const QDate day = today.addDays(-(i % 180));
    return QString("CK%1%2%3").arg(day.toString("yyMMdd")).arg(i % 900 + 1, 3, 10, QChar('0')).arg(i / 900 + 1, 4, 10,
                                                                                                   QChar('0'));
}

void fill(Connection &db)
{
    Transaction transaction(db);
    QSqlQuery header(db.database()), line(db.database()), fee(db.database()), receipt(db.database());
    header.prepare("insert into dd_ckhzb (xsdh, drq, khbh, khmc, pyzjh, ckmc, sfwc, jszt, hjyskje, yfkje, wfkje)"
                   " values (?, ?, ?, ?, 'xs', '总仓', '否', '否', ?, 50, ?)");
    line.prepare("insert into dd_ckmxb (xsdh, spbh, spmc, dw, sl, dj, ts, je, ckmc) values (?, ?, ?, '套', ?, 12.5, 3,"
                 " 37.5, '总仓')");
    fee.prepare("insert into x_qtfyb (djh, fymc, je, bzsm) values (?, '运费', 30, '')");
    receipt.prepare("insert into dd_hkb (zddh, qkdh, bz, hkje, khbh, khmc, sffy, djrq) values (?, ?, '应收款', 50, ?, ?,"
                    " '否', ?)");
    for (int i = 0; i < slipCount; ++i) {
        const QString number = slipNumber(i);
        // The same day offset as in slipNumber, so the stored date agrees with the day inside the
        // number. Offsets run from 0 to 179.
        const QString date = today.addDays(-(i % 180)).toString("yyyy-MM-dd") + " 00:00:00";
        const QString customer = QString::number(80001 + i % 3000);
        const QString name = QString("客户%1").arg(i % 3000);
        // The amounts hang together: 300 due, 50 paid by the literal in the statement, 250 unpaid.
        // The one receipt written below is for the same 50.
        for (const QVariant &value : QVariantList{number, date, customer, name, 300.0, 250.0})
            header.addBindValue(value);
        header.exec();
        // Two lines for each slip, with neighbouring goods: slip 0 gets 80001 and 80002. The
        // detail checks rely on exactly two.
        for (int n = 0; n < 2; ++n) {
            for (const QVariant &value : QVariantList{number, QString::number(80001 + (i * 7 + n) % 5000),
                                                      QString("演出服装 %1 号").arg((i * 7 + n) % 5000), 1 + n})
                line.addBindValue(value);
            line.exec();
        }
        fee.addBindValue(number);
        fee.exec();
        for (const QVariant &value : QVariantList{QString("CW000%1").arg(i, 6, 10, QChar('0')), number, customer, name, date})
            receipt.addBindValue(value);
        receipt.exec();
    }
    // The member both receipt benchmarks charge. Each save takes 1 off the balance, so it starts
    // high enough to last however many iterations are run.
    db.execute("insert into dd_khmcb(khbh,khmc,sffy,ye) values('M001','会员','是',1e12)");
    transaction.commit();
}

// Scatters the clicks over the table instead of walking neighbouring rows: clicks 0, 1 and 2 give
// rows 0, 7919 and 15838, and click 13 wraps round to 2947. As 7919 shares no factor with 100,000,
// no row comes back before all have been visited.
int clickedRow(int click)
{
    return (click * 7919) % slipCount;
}

void BareHeaderQuery(benchmark::State &state)
{
    // The day and the 180 go with the spread of dates in fill, so the count must come to every
    // slip.
    for (auto _ : state)
        if (BareListHeaders("qckhzcx", headerSql, today, 180) != slipCount)
            state.SkipWithError("the query does not find every slip");
}
BENCHMARK(BareHeaderQuery)->Unit(benchmark::kMillisecond);

void ReceivablesOpenAndFirstPaint(benchmark::State &state)
{
    // The receipt count is checked too, since the window has to load the details of its first slip
    // and not just the header list.
    OpenAndFirstPaint<TFormywdyskgl>(
        state,
        [](TFormywdyskgl &) {
            return dbhouse->qckhzcx->recordCount() == slipCount && dbhouse->qhkmxcx->recordCount() == 1;
        },
        "the window does not show the slips expected");
}
BENCHMARK(ReceivablesOpenAndFirstPaint)->Unit(benchmark::kMillisecond);

void HeaderByKey(benchmark::State &state)
{
    // Starts at 0 on each call, as in BareDetailQueries, so both read the same sequence of slips
    // and their ratio compares like with like.
    int click = 0;
    for (auto _ : state) {
        DataSet ds("qcx", &dbhouse->adoconn);
        ds.setSql("select * from dd_ckhzb where xsdh= :xsdh");
        ds.setParam("xsdh", slipNumber(clickedRow(click++)));
        ds.open();
        if (ds.recordCount() != 1)
            state.SkipWithError("the slip is not found");
    }
}
BENCHMARK(HeaderByKey)->Unit(benchmark::kMicrosecond);

void BareDetailQueries(benchmark::State &state)
{
    int click = 0;
    for (auto _ : state) {
        const QString number = slipNumber(clickedRow(click++));
        // New datasets on every pass, so each click pays for opening all three from the start.
        DataSet lines("qckmxcx", &dbhouse->adoconn), fees("qqt", &dbhouse->adoconn),
            receipts("qhkmxcx", &dbhouse->adoconn);
        lines.setSql("select * from dd_ckmxb where xsdh= :xsdh order by iid ");
        lines.setParam("xsdh", number);
        lines.open();
        fees.setSql("select * from x_qtfyb where djh= :djh order by iid ");
        fees.setParam("djh", number);
        fees.open();
        // Receipts are picked by kind as well as by slip; fill and the receipt inserts below write
        // this same kind.
        receipts.setSql("select * from dd_hkb where qkdh= :qkdh and bz= :bz order by zddh  ");
        receipts.setParam("qkdh", number);
        receipts.setParam("bz", QStringLiteral("应收款"));
        receipts.open();
        if (lines.recordCount() != 2 || fees.recordCount() != 1 || receipts.recordCount() != 1)
            state.SkipWithError("the slip's rows are not found");
    }
}
BENCHMARK(BareDetailQueries)->Unit(benchmark::kMicrosecond);

void SlipClickDetails(benchmark::State &state)
{
    ClickThroughHeaders<TFormywdyskgl>(
        state, clickedRow,
        [] {
            // Every slip has two lines and one receipt, so counts alone could not tell a fresh
            // slip from the one before. Comparing the receipt's slip number with the current
            // header's shows that the details followed the click.
            return dbhouse->qckmxcx->recordCount() == 2 && dbhouse->qhkmxcx->recordCount() == 1
                   && dbhouse->qhkmxcx->text("qkdh") == dbhouse->qckhzcx->text("xsdh");
        },
        "the click does not show the slip's rows");
}
BENCHMARK(SlipClickDetails)->Unit(benchmark::kMicrosecond);

// Shared by both receipt benchmarks and never reset, because the library may call a benchmark
// several times while it settles the iteration count. Starting again at 0 would repeat receipt
// numbers.
int saved = 0;

// The receipt's statements, prepared, in one transaction: the insert and
// the two updates, without locks or reads.
void BareReceiptInsert(benchmark::State &state)
{
    Connection &db = dbhouse->adoconn;
    for (auto _ : state) {
        const QString slip = slipNumber(clickedRow(saved));
        // Opened inside the loop, so every receipt pays for its own commit.
        Transaction transaction(db);
        QSqlQuery insert(db.database()), paid(db.database()), balance(db.database());
        insert.prepare("insert into dd_hkb (zddh, qkdh, bz, hkje, khbh, sffy, qye, hye) values (?, ?, '应收款', 1, 'M001',"
                       " '是', 0, 0)");
        // The counter moves on only here, after the slip was chosen: the first receipt is
        // CX00000001 on the slip of click 0. The prefix keeps these numbers apart from the CW ones
        // of fill and the CY ones of ReceiptSave.
        insert.addBindValue(QString("CX%1").arg(++saved, 8, 10, QChar('0')));
        insert.addBindValue(slip);
        insert.exec();
        // Moves 1 from unpaid to paid, so their sum stays 300: a slip at 50 and 250 goes to 51 and
        // 249.
        paid.prepare("update dd_ckhzb set yfkje=yfkje+1,wfkje=wfkje-1 where xsdh= ?");
        paid.addBindValue(slip);
        paid.exec();
        balance.prepare("update dd_khmcb set ye=ye-1 where khbh='M001'");
        balance.exec();
        transaction.commit();
    }
}
// The receipt benchmarks must stay registered after those above. They add receipts to slips that
// clickedRow also picks for the clicks, and the checks there accept exactly one receipt per slip.
BENCHMARK(BareReceiptInsert)->Unit(benchmark::kMicrosecond);

void ReceiptSave(benchmark::State &state)
{
    for (auto _ : state) {
        // Braced initializers are evaluated in order, so the slip below already sees the raised
        // counter. Moving the increment to a later member would change which slip is paid.
        const ReceiptRecord receipt{.number = QString("CY%1").arg(++saved, 8, 10, QChar('0')),
                                    .handNumber = {},
                                    .slip = slipNumber(clickedRow(saved)),
                                    .customer = "M001",
                                    .customerName = QStringLiteral("会员"),
                                    .phone = {},
                                    .summary = {},
                                    .method = QStringLiteral("现金"),
                                    .amount = 1,
                                    .date = QDateTime(today, QTime(0, 0)),
                                    .operatorCode = "admin",
                                    .member = QStringLiteral("是"),
                                    .grade = {},
                                    .settledUnpaid = std::nullopt};
        // Any other outcome fails the run, so the time of a receipt that was not stored cannot
        // pass for that of a save.
        if (SaveReceipt(dbhouse->adoconn, receipt, NextPaymentNo).outcome != ReceiptSaved::Outcome::Saved)
            state.SkipWithError("the receipt was not saved");
    }
}
BENCHMARK(ReceiptSave)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    OpenBenchFolder(dir);
    fill(dbhouse->adoconn);
    // The same day fill counts back from, so the slips lie in the recent past for a window that
    // asks the Clock.
    Clock::pin(QDateTime(today, QTime(9, 30)));
    benchmark::Initialize(&argc, argv);
    Collect reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const bool opens = reporter.within("ReceivablesOpenAndFirstPaint", "BareHeaderQuery", 1.5,
                                       "window open / bare header query");
    const bool clicks = reporter.within("SlipClickDetails", "BareDetailQueries", 1.5,
                                        "slip click / bare detail queries");
    // Guards the indexes: reading a whole detail table for a single slip would take far more than
    // five times a lookup by key.
    const bool indexed = reporter.within("BareDetailQueries", "HeaderByKey", 5, "bare detail queries / header by key");
    const bool saves = reporter.within("ReceiptSave", "BareReceiptInsert", 3, "receipt save / bare statements");
    // Taken as microseconds, the unit SlipClickDetails is registered with. Dividing by 1000 prints
    // milliseconds, and the 100000 in the return is the same 100 ms limit, so the three must
    // change together.
    const double click = reporter.time("SlipClickDetails");
    std::printf("slip click: %.2f ms (at most 100)\n", click / 1000);
    Clock::unpin();
    delete dbhouse;
    delete Settings;
    return opens && clicks && indexed && saves && click <= 100000 ? 0 : 1;
}
