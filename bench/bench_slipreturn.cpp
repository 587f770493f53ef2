// Putting back the goods of 1,000 slips of 3 lines, and setting the settled
// flag of 10,000 slips, against the floor: the same statements prepared once
// and run in one transaction with bare queries. Each should take at most
// twice as long.

#include "benchdb.h"
#include "benchratio.h"
#include "prepared.h"
#include "core/dbware.h"
#include "slips/slipreturn.h"
#include "tests/slips/slipeditor.h"

#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>

#include <map>

namespace {

using namespace SlipTest;

// Must not exceed FlagSlipCount: addSlips gives lines just to the slips numbered below it, and
// putBackNumbers names that same range, so a put-back run covers 1,000 slips and 3,000 lines.
constexpr int PutBackSlipCount = 1000;
constexpr int FlagSlipCount = 10000;

// Pads n to five digits, so 42 gives CK2605100000042. Numbers up to 99999 keep one length and sort
// as text in the order of n.
QString slipNumber(int n)
{
    return QString("CK26051000%1").arg(n, 5, 10, QChar('0'));
}

// 10,000 slips from 总仓, the first 1,000 with three lines of 50 goods.
void addSlips()
{
    Connection &db = dbhouse->adoconn;
    Transaction transaction(db);
    for (int g = 0; g < 50; ++g)
        insert("dd_kcb", {{"spbh", QString::number(81000 + g)}, {"ckmc", QStringLiteral("总仓")}, {"kcsl", 0}});
    for (int n = 0; n < FlagSlipCount; ++n) {
        insert("dd_ckhzb", {{"xsdh", slipNumber(n)}, {"khbh", "K002"}, {"khmc", QStringLiteral("李四")},
                            {"drq", QDate(2026, 5, 1)}, {"ckmc", QStringLiteral("总仓")}});
        // Line l takes goods (n + l) % 50, so slip 49 gets 81049, 81000 and 81001. The goods
        // within a slip differ, while over the 1,000 slips each of the 50 goods comes up on 60
        // lines.
        if (n < PutBackSlipCount)
            for (int l = 0; l < 3; ++l)
                insert("dd_ckmxb", {{"xsdh", slipNumber(n)}, {"spbh", QString::number(81000 + (n + l) % 50)},
                                    {"spmc", QStringLiteral("演出服")}, {"sl", 2}, {"ckmc", QStringLiteral("总仓")}});
    }
    transaction.commit();
}

QStringList putBackNumbers()
{
    QStringList numbers;
    for (int n = 0; n < PutBackSlipCount; ++n)
        numbers << slipNumber(n);
    return numbers;
}

// Back to slips not put back, with untouched lines.
void resetPutBack()
{
    Connection &db = dbhouse->adoconn;
    Transaction transaction(db);
    db.execute("update dd_ckhzb set sfzdrk = '否'");
    // Brings back the ghsl of 0 that the floor's prefill looks for. Without it, later passes would
    // have fewer lines to update and look faster. Stock is not reset, so kcsl keeps growing from
    // pass to pass.
    db.execute("update dd_ckmxb set ghsl = 0");
    transaction.commit();
}

void putBack(benchmark::State &state)
{
    const QStringList numbers = putBackNumbers();
    for (auto _ : state) {
        state.PauseTiming();
        resetPutBack();
        state.ResumeTiming();
        // A put-back that skipped slips would do less work and still give a time, so the count of
        // moved slips is checked on each pass.
        if (PutBackSlips(dbhouse->adoconn, numbers).moved.size() != PutBackSlipCount)
            state.SkipWithError("not every slip was put back");
    }
}

// Per slip its header locked and read, its flag, the prefill and its lines;
// then the returned goods added per stock row, as the put-back merges them.
void floorPutBack(benchmark::State &state)
{
    const QStringList numbers = putBackNumbers();
    // All six statements are prepared before the loop, so the measured time holds their runs but
    // not their preparation.
    Prepared lock(dbhouse->adoconn.forUpdate("select iid,sfzdrk,ckmc from dd_ckhzb where xsdh= :xsdh"));
    Prepared flip("update dd_ckhzb set sfzdrk= :t0 where iid= :iid ");
    Prepared prefill("update dd_ckmxb set ghsl=sl,sfje=0 where xsdh= :xsdh and ghsl= :t1 and sfsg= :t2");
    // The loop below reads these columns by position: 0 to 3 are spbh, spmc, xhgg and dw, and 9 is
    // ghsl. A change to the list must be carried over there.
    Prepared lines("select spbh,spmc,xhgg,dw,ph,pzwh,bzsm,scrq,yxrq,ghsl from dd_ckmxb where xsdh= :xsdh order by iid ");
    Prepared insertStock("insert into dd_kcb(spbh,spmc,xhgg,dw,kcsl,ckmc) values(:spbh,:spmc,:xhgg,:dw,0,:ckmc)"
                         " on conflict do nothing");
    Prepared addStock("update dd_kcb set kcsl=kcsl+ :t0 where spbh= :spbh and ckmc= :ckmc ");
    for (auto _ : state) {
        state.PauseTiming();
        resetPutBack();
        state.ResumeTiming();
        Transaction transaction(dbhouse->adoconn);
        // Keyed by warehouse and goods code, so the 3,000 lines shrink to 50 entries and the stock
        // is written 50 times. It lives inside the loop because sums left from an earlier pass
        // would be added again.
        std::map<std::pair<QString, QString>, QVariantMap> moves;
        for (const QString &number : numbers) {
            QSqlQuery &header = lock.run({{"xsdh", number}});
            header.next();
            const qlonglong iid = header.value(0).toLongLong();
            const QString ckmc = header.value(2).toString();
            flip.run({{"t0", QStringLiteral("是")}, {"iid", iid}});
            prefill.run({{"xsdh", number}, {"t1", 0.0}, {"t2", QStringLiteral("否")}});
            QSqlQuery &l = lines.run({{"xsdh", number}});
            while (l.next()) {
                // The subscript creates an empty map for a new key, which is how the first line of
                // a goods is told from later ones. With ghsl at 2, goods 81002 comes from slips 0,
                // 1 and 2 in turn, and its t0 goes 2, 4, 6.
                QVariantMap &move = moves[{ckmc, l.value(0).toString()}];
                if (move.isEmpty())
                    move = {{"spbh", l.value(0)}, {"spmc", l.value(1)}, {"xhgg", l.value(2)}, {"dw", l.value(3)},
                            {"ckmc", ckmc}, {"t0", 0.0}};
                move["t0"] = move["t0"].toDouble() + l.value(9).toDouble();
            }
        }
        for (const auto &[key, move] : moves) {
            // The insert comes first because the update can only add to a row that exists. An
            // existing row is left alone by the conflict clause, and a new one starts at 0, so the
            // quantity is added once either way.
            insertStock.run(move);
            addStock.run(move);
        }
        transaction.commit();
    }
}

QStringList allNumbers()
{
    QStringList numbers;
    for (int n = 0; n < FlagSlipCount; ++n)
        numbers << slipNumber(n);
    return numbers;
}

void settle(benchmark::State &state)
{
    const QStringList numbers = allNumbers();
    bool yes = false;
    // The value flips on each pass, 是 first and then 否, so that a pass does not write the value
    // the one before it stored.
    for (auto _ : state)
        SetSlipFlag(dbhouse->adoconn, SlipFlag::Settled, (yes = !yes) ? QStringLiteral("是") : QStringLiteral("否"),
                    numbers);
}

void floorSettle(benchmark::State &state)
{
    const QStringList numbers = allNumbers();
    Prepared update("update dd_ckhzb set jszt= :jszt where xsdh= :xsdh ");
    bool yes = false;
    for (auto _ : state) {
        const QString value = (yes = !yes) ? QStringLiteral("是") : QStringLiteral("否");
        Transaction transaction(dbhouse->adoconn);
        for (const QString &number : numbers)
            update.run({{"jszt", value}, {"xsdh", number}});
        transaction.commit();
    }
}

}

BENCHMARK(putBack)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(floorPutBack)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(settle)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(floorSettle)->Unit(benchmark::kMillisecond)->Repetitions(5);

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
    // Both comparisons are made before the return, so a put-back over its limit does not keep the
    // settle comparison from being run. The exit code is 0 only when both hold.
    const bool putBackWithin =
        reporter.within("putBack", "floorPutBack", 2.0, "put-back of 1,000 slips / prepared statements");
    const bool settleWithin =
        reporter.within("settle", "floorSettle", 2.0, "settled flag of 10,000 slips / prepared update loop");
    return putBackWithin && settleWithin ? 0 : 1;
}
