// The member windows over a shop of 20,000 customers (a tenth of them
// members) and 100,000 recharges, on SQLite. Opening the recharge list (its
// query with both footer sums and the first painted screen) should stay
// within 1.5x of its bare query; opening the balance window (every customer,
// the category tree started, the first painted screen) within 1.5x of the
// bare customer query.
#include "benchfolder.h"
#include "benchratio.h"
#include "listbench.h"
#include "core/Global.h"
#include "core/dbware.h"
#include "core/initdb.h"
#include "core/schema.h"
#include "finance/khyecx.h"
#include "finance/ykczcx.h"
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

// Both counts are also what the benchmarks below expect to read back, so a change to the rows that
// fill writes must change them too.
constexpr int customerCount = 20000;
constexpr int rechargeCount = 100000;
// A fixed day, so the data and the pinned clock agree on every run. The recharges are dated
// backwards from it.
const QDate today(2026, 12, 12);

// Index 0 gives 100001 and index 19999 gives 120000. The recharges use the same function, so each
// one carries the code of a stored customer.
QString customerCode(int i)
{
    return QString::number(100001 + i);
}

// Writes both tables in one transaction, so the 120,000 inserts share a single commit instead of
// paying for one each.
void fill(Connection &db)
{
    Transaction transaction(db);
    QSqlQuery customer(db.database()), recharge(db.database());
    customer.prepare("insert into dd_khmcb (khbh, khmc, pyzjh, khdz, lxr, lxdh, sffy, fydj, zk, ye, jiid)"
                     " values (?, ?, 'kh', '东街', '联系人', ?, ?, ?, ?, ?, 0)");
    for (int i = 0; i < customerCount; ++i) {
        // Indexes 0, 10, 20 and so on are members, 2,000 in all. Their balances run from 100 to
        // 590 in steps of 10, because i % 500 is a multiple of ten here; the others get an empty
        // grade, a discount of 10 and no balance.
        const bool member = i % 10 == 0;
        // Values are bound by position, so their order must follow the question marks; the
        // literals in the statement take no value.
        for (const QVariant &value :
             QVariantList{customerCode(i), QString("客户%1").arg(i), QString("138%1").arg(i, 8, 10, QChar('0')),
                          member ? QStringLiteral("是") : QStringLiteral("否"), member ? QStringLiteral("金卡") : QString(),
                          member ? 8.5 : 10.0, member ? 100.0 + i % 500 : 0.0})
            customer.addBindValue(value);
        customer.exec();
    }
    recharge.prepare("insert into dd_khczb (djh, khbh, khmc, fydj, zk, lxdh, qje, bcje, kxhje, hje, drq, bzsm, czy)"
                     " values (?, ?, ?, '金卡', 8.5, ?, 0, 100, 120, 120, ?, '现金', '管理员')");
    for (int i = 0; i < rechargeCount; ++i) {
        // Multiples of ten only, so a recharge always belongs to a member. Recharge 2000 wraps
        // round to customer 0, which leaves each member with 50 recharges.
        const int member = (i * 10) % customerCount;
        const QDate day = today.addDays(-(i % 3650));
        // The index in the slip number keeps it unique though days repeat: recharge 1 is dated
        // 2026-12-11 and becomes CZ2612110000001.
        for (const QVariant &value :
             QVariantList{QString("CZ%1%2").arg(day.toString("yyMMdd")).arg(i, 7, 10, QChar('0')), customerCode(member),
                          QString("客户%1").arg(member), QString("138%1").arg(member, 8, 10, QChar('0')),
                          day.toString("yyyy-MM-dd") + " 00:00:00"})
            recharge.addBindValue(value);
        recharge.exec();
    }
    transaction.commit();
}

void BareRechargeListQuery(benchmark::State &state)
{
    for (auto _ : state) {
        DataSet ds("qfyczcx", &dbhouse->adoconn);
        ds.setSql("select * from dd_khczb where (khbh like :khbh or khmc like :khmc or lxdh like :lxdh ) "
                  "\n  order by iid ");
        // A pattern of bare wildcards matches any text but not null. fill writes all three
        // columns, so no recharge is filtered out.
        for (const char *field : {"khbh", "khmc", "lxdh"})
            ds.setParam(field, "%%");
        ds.open();
        if (ds.recordCount() != rechargeCount)
            state.SkipWithError("the query does not find every recharge");
    }
}
BENCHMARK(BareRechargeListQuery)->Unit(benchmark::kMillisecond)->Repetitions(3);

void RechargeListOpenAndFirstPaint(benchmark::State &state)
{
    // The check needs the footer of column 5 filled as well as the full row count, so a window
    // that loads its rows but not its sums is reported as an error.
    OpenAndFirstPaint<TFormykczcx>(
        state,
        [](TFormykczcx &list) {
            return dbhouse->qfyczcx->recordCount() == rechargeCount && !list.dbgrid1->footerText(5).isEmpty();
        },
        "the window does not show the recharges expected");
}
BENCHMARK(RechargeListOpenAndFirstPaint)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BareCustomerQuery(benchmark::State &state)
{
    for (auto _ : state) {
        DataSet ds("qkhcx", &dbhouse->adoconn);
        ds.setSql("select * from dd_khmcb   order by iid ");
        ds.open();
        if (ds.recordCount() != customerCount)
            state.SkipWithError("the query does not find every customer");
    }
}
BENCHMARK(BareCustomerQuery)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BalancesOpenAndFirstPaint(benchmark::State &state)
{
    OpenAndFirstPaint<TFormkhyecx>(
        state,
        [](TFormkhyecx &) {
            return dbhouse->qkhcx->recordCount() == customerCount;
        },
        "the window does not show every customer");
}
BENCHMARK(BalancesOpenAndFirstPaint)->Unit(benchmark::kMillisecond)->Repetitions(3);

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform when constructed. A platform chosen
    // by the caller is kept; otherwise no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    OpenBenchFolder(dir);
    fill(dbhouse->adoconn);
    // Both tables read once, so that no run pays for a cold file.
    dbhouse->adoconn.scalar("select sum(kxhje) from dd_khczb");
    dbhouse->adoconn.scalar("select sum(ye) from dd_khmcb");
    // Pinned before any window opens, so what reads the Clock sees the day the data was built
    // around, not the real one.
    Clock::pin(QDateTime(today, QTime(9, 30)));
    benchmark::Initialize(&argc, argv);
    Collect reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The names must match the benchmark functions. Both ratios are worked out before the return,
    // so the second is judged even when the first fails.
    const bool recharges = reporter.within("RechargeListOpenAndFirstPaint", "BareRechargeListQuery", 1.5,
                                           "recharge list open / bare query");
    const bool balances = reporter.within("BalancesOpenAndFirstPaint", "BareCustomerQuery", 1.5,
                                          "balance window open / bare customer query");
    Clock::unpin();
    // Deleted by hand so that both are gone before dir, destroyed on leaving main, removes its
    // folder.
    delete dbhouse;
    delete Settings;
    return recharges && balances ? 0 : 1;
}
