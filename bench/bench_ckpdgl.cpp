// Stock-taking with 100,000 stock rows and 100,000 stored counts, on the
// backend CHENGHE_TEST_BACKEND names: 500 counts typed into the entry (the
// goods code typed, the warehouse chosen, the count typed, 保存), with the
// list of today's counts of the operator's warehouse open and shown again
// after each, should stay within 2x of the same statements run bare, one
// transaction per count. The list's statement must find its days by the
// index on drq.
#include "benchdb.h"
#include "benchratio.h"
#include "dbfixture.h"
#include "stockrows.h"
#include "core/Global.h"
#include "core/HzSpell.h"
#include "core/dbware.h"
#include "platform/base/clock.h"
#include "platform/db/dataset.h"
#include "platform/ui/dialogs.h"
#include "documents/docfilter.h"
#include "stock/ckpdgl.h"
#include "stock/xzpd.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>

namespace {

using namespace StockBench;

constexpr int counts = 500;
constexpr int storedCounts = 100000;
// Its stock rows come only from the counts themselves and go again in restore(), so a count here
// takes the insert path in every iteration.
const QString NewWarehouse = QStringLiteral("新仓");
const QDate Today(2026, 5, 10);

// Counts of the last 1,000 days, 100 a day.
void fillCounts(Connection &db)
{
    Transaction transaction(db);
    // i = 0 to 99 fall on 9 May 2026 and the last hundred 1,000 days before Today. None falls on
    // Today itself, which lets restore() delete by date without touching the stored counts.
    for (int i = 0; i < storedCounts; ++i)
        db.execute("insert into dd_ckpdb(spbh,spmc,xhgg,dw,kcsl,pdsl,yksl,drq,czy,bzsm,ckmc )"
                   " values(:spbh,:spmc,:xhgg,:dw,:kcsl,:pdsl,:yksl,:drq,:czy,:bzsm,:ckmc )",
                   {{"spbh", QString::number(100001 + i % goodsCount)}, {"spmc", QString("演出服装 %1 号").arg(i % goodsCount)},
                    {"xhgg", ""}, {"dw", QStringLiteral("件")}, {"kcsl", 5.0}, {"pdsl", 4.0}, {"yksl", -1.0},
                    {"drq", Today.addDays(-1 - i / 100)}, {"czy", QStringLiteral("管理员")}, {"bzsm", ""},
                    {"ckmc", warehouses.at(i % warehouses.size())}});
    transaction.commit();
}

// The n-th count: goods across the range; every fourth in a warehouse without its row.
QString countedCode(int n)
{
    // n = 0 gives 100001, n = 1 gives 100038; the remainder keeps the code inside the range of
    // goods.
    return QString::number(100001 + (n * 37) % goodsCount);
}
QString countedWarehouse(int n)
{
    // n = 3, 7, 11 and so on go to the new warehouse, 125 of the 500; the others take turns by n
    // through the stocked ones.
    return n % 4 == 3 ? NewWarehouse : warehouses.at(n % warehouses.size());
}

// Puts the tables back between iterations so that each one inserts the same rows. Amounts updated
// in the other warehouses stay at 7: that alters the book amount and difference written later, but
// not which statements run.
void restore()
{
    Connection &db = dbhouse->adoconn;
    db.execute("delete from dd_kcb where ckmc = :c", {{"c", NewWarehouse}});
    db.execute("delete from dd_ckpdb where drq >= :d", {{"d", Today}});
}

// The list's statement for today's counts of 总仓.
void openTodaysList(DataSet &list)
{
    // With "%" for all three fields this group holds back no filled row, so the day bounds and the
    // warehouse do the narrowing.
    list.setSql("select * from dd_ckpdb where (spbh like :spbh or  spmc like :spmc or xhgg like :xhgg ) ");
    for (const char *field : {"spbh", "spmc", "xhgg"})
        list.setParam(field, "%");
    list.addSql(" and drq>= :rq0 ");
    list.setParam("rq0", DateBound(Today.toString("yyyy-MM-dd"), false));
    list.addSql(" and drq<= :rq1 ");
    list.setParam("rq1", DateBound(Today.toString("yyyy-MM-dd"), true));
    list.addSql(" and ckmc= :ckmc ");
    list.setParam("ckmc", warehouses.first());
    list.addSql(" order by iid ");
    list.open();
}

void BareCounts(benchmark::State &state)
{
    Connection &db = dbhouse->adoconn;
    for (auto _ : state) {
        for (int n = 0; n < counts; ++n) {
            // Opened inside the loop, so each count pays for its own commit.
            Transaction transaction(db);
            QSqlQuery goods = db.run("select spbh,spmc,xhgg,dw from dd_spmcb where spbh= :spbh ", {{"spbh", countedCode(n)}});
            goods.next();
            const QString name = goods.value(1).toString();
            // Ends the select before the writes that follow on the same connection.
            goods.finish();
            const QVariantMap key{{"spbh", countedCode(n)}, {"ckmc", countedWarehouse(n)}};
            // Stays 0 when the insert below makes the stock row, so the difference is then the
            // full 7.
            double book = 0;
            // An affected count of 0 means that the row was already there. Only then is its amount
            // read and overwritten.
            if (db.execute("insert into dd_kcb(spbh,spmc,xhgg,sppyzjh,dw,kcsl,dj,kcje,scrq,yxrq,ph,pzwh,cd,ckmc)"
                           " values( :spbh,:spmc,:xhgg,:sppyzjh,:dw,:kcsl,:dj,:kcje,:scrq,:yxrq,:ph,:pzwh,:cd,:ckmc )"
                           " on conflict do nothing",
                           {{"spbh", countedCode(n)}, {"spmc", name}, {"xhgg", ""}, {"sppyzjh", PinyinInitials(name)},
                            {"dw", ""}, {"kcsl", 7.0}, {"dj", 0.0}, {"kcje", 0.0}, {"scrq", QVariant()},
                            {"yxrq", QVariant()}, {"ph", ""}, {"pzwh", ""}, {"cd", ""}, {"ckmc", countedWarehouse(n)}})
                == 0) {
                // Must come before the update, which overwrites the amount that yksl is reckoned
                // from: a row holding 5 gives 7 - 5 = 2.
                book = db.scalar(db.forUpdate("select kcsl from dd_kcb where spbh= :spbh and ckmc= :ckmc"), key).toDouble();
                db.execute("update dd_kcb set kcsl= :sl   where spbh= :spbh  and ckmc= :ckmc ",
                           {{"sl", 7.0}, {"spbh", countedCode(n)}, {"ckmc", countedWarehouse(n)}});
            }
            db.execute("insert into dd_ckpdb(spbh,spmc,xhgg,dw,kcsl,pdsl,yksl,drq,czy,bzsm,ckmc )"
                       " values(:spbh,:spmc,:xhgg,:dw,:kcsl,:pdsl,:yksl,:drq,:czy,:bzsm,:ckmc )",
                       {{"spbh", countedCode(n)}, {"spmc", name}, {"xhgg", ""}, {"dw", ""}, {"kcsl", book},
                        {"pdsl", 7.0}, {"yksl", 7.0 - book}, {"drq", Today}, {"czy", CurrentUserName},
                        {"bzsm", ""}, {"ckmc", countedWarehouse(n)}});
            transaction.commit();
            // Opened after the commit and built anew each time, so the cost of showing the list
            // again is counted once per count, as in the entry.
            DataSet list("list", &db);
            openTodaysList(list);
        }
        // Cleaning up is kept out of the measured time.
        state.PauseTiming();
        restore();
        state.ResumeTiming();
    }
}
BENCHMARK(BareCounts)->Unit(benchmark::kMillisecond);

// The list window stays open over all iterations, while an entry window is made for each one and
// takes all 500 counts.
void EntryCounts(benchmark::State &state)
{
    // The same warehouse that openTodaysList() asks for, set before the list window is made.
    Settings->str_ckmc = warehouses.first();
    TFormckpdgl list;
    list.show();
    for (auto _ : state) {
        TFormxzpd entry(&list);
        entry.ini();
        entry.show();
        for (int n = 0; n < counts; ++n) {
            entry.Edit1->setText(countedCode(n));
            // findText() gives -1 for a name the box lacks, which would clear the choice; main()
            // therefore adds the new warehouse to dd_ckmcb before the run.
            entry.cbck->setCurrentIndex(entry.cbck->findText(countedWarehouse(n)));
            entry.Edit10->setText("7");
            entry.BitBtn1->click();
        }
        // An emptied goods code is taken as the sign that the last count was saved, and a filled
        // qpdcx as the sign that the list was shown again.
        if (!entry.Edit1->text().isEmpty() || dbhouse->qpdcx->recordCount() == 0)
            state.SkipWithError("the counts did not go through");
        // Closing and restoring are not timed, but the entry's destructor runs after
        // ResumeTiming() and is.
        state.PauseTiming();
        entry.close();
        restore();
        state.ResumeTiming();
    }
}
BENCHMARK(EntryCounts)->Unit(benchmark::kMillisecond);

// The plan of the list's statement names the index on drq (SQLite).
bool listUsesTheDayIndex()
{
    Connection &db = dbhouse->adoconn;
    // The plan's wording is SQLite's own, so on another backend the check passes and the ratio
    // alone decides.
    if (db.backend() != Backend::SQLite)
        return true;
    QString plan;
    // This repeats the text of openTodaysList() with its bounds written out; a change to one has
    // to be made in the other. Column 3 of each plan row holds the readable step.
    for (QSqlQuery steps = db.run("explain query plan select * from dd_ckpdb where (spbh like :a or spmc like :b or "
                                  "xhgg like :c ) and drq>= :rq0 and drq<= :rq1 and ckmc= :ckmc order by iid",
                                  {{"a", "%"}, {"b", "%"}, {"c", "%"}, {"rq0", "2026-05-10 00:00:00"},
                                   {"rq1", "2026-05-10 23:59:59"}, {"ckmc", warehouses.first()}});
         steps.next();)
        plan += steps.value(3).toString() + "\n";
    std::printf("list plan:\n%s", qPrintable(plan));
    return plan.contains("ix_dd_ckpdb_drq");
}

} // namespace

int main(int argc, char **argv)
{
    // Qt reads this when the application object is made, so it has to be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!BackendReady())
        return 1;
    DbFixture fixture;
    // Pinned to Today so that counts saved through the entry fall on the day that the list shows
    // and restore() deletes.
    Clock::pin(QDateTime(Today, QTime(9, 30)));
    fill(dbhouse->adoconn);
    fillCounts(dbhouse->adoconn);
    dbhouse->adoconn.execute("insert into dd_ckmcb (ckbh, ckmc, sfzck) values ('9', :c, '否')", {{"c", NewWarehouse}});
    // Answers every dialog request with true, so that no question waits for a user in the middle
    // of a run.
    Dialogs::setResponder([](const Dialogs::Request &) { return QVariant(true); });
    const bool indexed = listUsesTheDayIndex();

    benchmark::Initialize(&argc, argv);
    Collect reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Both names must match the registered functions, since the results are looked up by them.
    const bool within = reporter.within("EntryCounts", "BareCounts", 2.0, "500 counts in the entry / bare statements");
    Clock::unpin();
    return indexed && within ? 0 : 1;
}
