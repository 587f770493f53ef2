/*
 * Tests StoreTransfer and DeleteTransfer directly, without a window, on the shared database. A
 * save takes a record with its lines, moves each quantity from one warehouse to the other in
 * dd_kcb, and writes dd_dbhzb and dd_dbmxb; saving again first takes the stored transfer back, and
 * a delete does only that. The iid from an earlier save is what a later save or delete must
 * present, and it is how a change made by another PC is noticed. Stock and stored rows are turned
 * into text, so a whole state can be compared before and after.
 */
#include "dbfixture.h"
#include "errorof.h"
#include "refusewrites.h"
#include "stock/transferstore.h"
#include "stocktest.h"
#include "testmain.h"
#include "twopcs.h"

using namespace StockTest;

namespace {

const QString Main = QStringLiteral("总仓");
const QString Branch = QStringLiteral("分仓");
const QDateTime Day(QDate(2026, 5, 10), QTime(0, 0));

// The price 9 and the amount 99 are there to be ignored: the stored lines must show 0/0. The
// remark goes into sccj.
QVariantMap line(const QString &code, double quantity, const QString &remark = {})
{
    return {{"spbh", code}, {"spmc", QStringLiteral("货") + code}, {"dw", QStringLiteral("件")},
            {"dbsl", quantity}, {"sccj", remark}, {"dbdj", 9.0}, {"dbje", 99.0}};
}

// Each record has the same number, so a second new one collides with the first. A loadedIid of 0
// makes a new transfer; any other value names the stored one to replace.
TransferRecord transfer(const QList<QVariantMap> &lines, qlonglong loadedIid = 0)
{
    return {.number = "DB2605100010001", .loadedIid = loadedIid, .from = Main, .to = Branch, .date = Day,
            .remark = QStringLiteral("换季"), .operatorName = QStringLiteral("张三"), .lines = lines};
}

// Stock of goods at a warehouse as "n", or "none" without a row.
QString stock(const QString &code, const QString &warehouse)
{
    // A missing row and a row with 0 are different results here, because stock rows stay behind at
    // 0 after a reversal.
    const QVariant held = quantity(code, warehouse);
    return held.isNull() ? QString("none") : QString::number(held.toDouble());
}

QString stockOf(const QStringList &rows)
{
    QStringList shown;
    for (const QString &row : rows) {
        // Each entry is a goods code and a warehouse joined by "@". The result repeats the entry
        // and adds its stock, as in "A100@总仓=10".
        const QStringList parts = row.split('@');
        shown << row + "=" + stock(parts.at(0), parts.at(1));
    }
    return shown.join(' ');
}

// The expected texts list the pairs in this order, so a change here changes all of them.
const QStringList Watched{"A100@总仓", "A100@分仓", "A200@总仓", "A200@分仓", "B300@总仓", "B300@分仓",
                          "C400@总仓", "C400@分仓"};

// The stored transfer: its header and lines, as text.
QString stored(const QString &number = "DB2605100010001")
{
    // Gives "none" without a header. Otherwise it reads like "总仓>分仓 3.5 张三 换季 []: A200 1.5 0/0
    // 总仓>分仓": the warehouses, total, operator, remark and sqdh, then each line with its quantity,
    // price/amount and warehouses, in the order stored.
    QSqlQuery header = shared().run("select dcckmc,drckmc,dbsl,czy,bzsm,sqdh from dd_dbhzb where djh= :d", {{"d", number}});
    if (!header.next())
        return "none";
    QString text = QString("%1>%2 %3 %4 %5 [%6]:")
                       .arg(header.value(0).toString(), header.value(1).toString())
                       .arg(header.value(2).toDouble())
                       .arg(header.value(3).toString(), header.value(4).toString(), header.value(5).toString());
    QSqlQuery lines = shared().run("select spbh,dbsl,dbdj,dbje,dcckmc,drckmc from dd_dbmxb where djh= :d order by iid",
                                   {{"d", number}});
    while (lines.next())
        text += QString(" %1 %2 %3/%4 %5>%6")
                    .arg(lines.value(0).toString())
                    .arg(lines.value(1).toDouble())
                    .arg(lines.value(2).toDouble())
                    .arg(lines.value(3).toDouble())
                    .arg(lines.value(4).toString(), lines.value(5).toString());
    return text;
}

// 0 when there is no such transfer, since a null value converts to 0.
qlonglong storedIid(const QString &number = "DB2605100010001")
{
    return shared().scalar("select iid from dd_dbhzb where djh= :d", {{"d", number}}).toLongLong();
}

}

class TestTransferStore : public QObject
{
    Q_OBJECT

private slots:
    // What a save does to the stock, from the shop's stock (A100 10 in 总仓
    // and 3 in 分仓, A200 4, B300 6 in 总仓, C400 1 in 分仓), with an
    // optional stored transfer saved first and then replaced.
    void stockEffect_data()
    {
        QTest::addColumn<QList<QVariantMap>>("first");
        QTest::addColumn<QList<QVariantMap>>("lines");
        QTest::addColumn<QString>("expected");
        const QList<QVariantMap> none;
        // A100 goes from 10 to 8 and from 3 to 5. A200 and B300 have no row at 分仓 and get one; all
        // 6 of B300 leave, and its old row stays at 0.
        QTest::newRow("three goods; missing to-rows created")
            << none << QList<QVariantMap>{line("A100", 2), line("A200", 1), line("B300", 6)}
            << "A100@总仓=8 A100@分仓=5 A200@总仓=3 A200@分仓=1 B300@总仓=0 B300@分仓=6 C400@总仓=none C400@分仓=1";
        // C400 exists only at 分仓. Sending 2 from 总仓 is not refused: a row is created there at -2,
        // and 分仓 goes from 1 to 3.
        QTest::newRow("from-warehouse without a row goes negative")
            << none << QList<QVariantMap>{line("C400", 2)}
            << "A100@总仓=10 A100@分仓=3 A200@总仓=4 A200@分仓=none B300@总仓=6 B300@分仓=none C400@总仓=-2 C400@分仓=3";
        // Both lines count: 1 + 2 leave 总仓 with 7 and bring 分仓 to 6.
        QTest::newRow("the same goods on two lines")
            << none << QList<QVariantMap>{line("A100", 1), line("A100", 2)}
            << "A100@总仓=7 A100@分仓=6 A200@总仓=4 A200@分仓=none B300@总仓=6 B300@分仓=none C400@总仓=none C400@分仓=1";
        // The first save leaves A100 at 5 and 8; the second ends at 8 and 5, as if only 2 had ever
        // moved. B300 is no longer in the transfer and goes back to 6, but the row made for it at
        // 分仓 stays at 0 and is not "none".
        QTest::newRow("re-save moves only the difference")
            << QList<QVariantMap>{line("A100", 5), line("B300", 1)} << QList<QVariantMap>{line("A100", 2)}
            << "A100@总仓=8 A100@分仓=5 A200@总仓=4 A200@分仓=none B300@总仓=6 B300@分仓=0 C400@总仓=none C400@分仓=1";
        QTest::newRow("unchanged re-save leaves the stock")
            << QList<QVariantMap>{line("A100", 5)} << QList<QVariantMap>{line("A100", 5)}
            << "A100@总仓=5 A100@分仓=8 A200@总仓=4 A200@分仓=none B300@总仓=6 B300@分仓=none C400@总仓=none C400@分仓=1";
        // The reversal has to work on negative stock as well: -2 goes back to 0 and then to -3,
        // not to -5.
        QTest::newRow("re-save of goods gone negative")
            << QList<QVariantMap>{line("C400", 2)} << QList<QVariantMap>{line("C400", 3)}
            << "A100@总仓=10 A100@分仓=3 A200@总仓=4 A200@分仓=none B300@总仓=6 B300@分仓=none C400@总仓=-3 C400@分仓=4";
    }

    void stockEffect()
    {
        QFETCH(QList<QVariantMap>, first);
        QFETCH(QList<QVariantMap>, lines);
        QFETCH(QString, expected);
        DbFixture fixture;
        addShop();
        qlonglong loaded = 0;
        // Rows without a first transfer keep loaded at 0, so the save below is a new one; the
        // others hand over the iid of the transfer just stored.
        if (!first.isEmpty())
            loaded = StoreTransfer(shared(), transfer(first)).iid;
        const StoreResult saved = StoreTransfer(shared(), transfer(lines, loaded));
        QCOMPARE(saved.number, QString("DB2605100010001"));
        // The result must carry the iid of the row now stored, because the caller needs it for its
        // next save or delete.
        QCOMPARE(saved.iid, storedIid());
        QCOMPARE(stockOf(Watched), expected);
        // A replaced transfer leaves one header and only the new lines, nothing of the old ones.
        QCOMPARE(shared().scalar("select count(*) from dd_dbhzb").toInt(), 1);
        QCOMPARE(shared().scalar("select count(*) from dd_dbmxb").toInt(), lines.size());
    }

    // The stored rows: warehouses from the header, zero prices whatever the
    // line held, the total, the operator and remark; a new stock row takes
    // the line remark as its origin.
    void storedRows()
    {
        DbFixture fixture;
        addShop();
        // A200 has no row at 分仓, so its remark 旧款 ends up in cd of the row created there. The
        // total is 1.5 + 2 = 3.5.
        StoreTransfer(shared(), transfer({line("A200", 1.5, QStringLiteral("旧款")), line("A100", 2)}));
        QCOMPARE(stored(), QStringLiteral("总仓>分仓 3.5 张三 换季 []: A200 1.5 0/0 总仓>分仓 A100 2 0/0 总仓>分仓"));
        QCOMPARE(shared().scalar("select cd from dd_kcb where spbh='A200' and ckmc= :c", {{"c", Branch}}).toString(),
                 QStringLiteral("旧款"));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");
        QTest::newRow("no date") << "" << Main << Branch << QStringLiteral("日期不能为空！");
        QTest::newRow("not a date") << "2026-13-45" << Main << Branch
                                    << QStringLiteral("“2026-13-45”不是有效的日期，格式如：2028-09-01");
        QTest::newRow("no from-warehouse") << "2026-05-10" << "" << Branch << QStringLiteral("调出仓库名称不能为空！");
        QTest::newRow("no to-warehouse") << "2026-05-10" << Main << "" << QStringLiteral("调入仓库名称不能为空！");
        QTest::newRow("the same warehouse") << "2026-05-10" << Main << Main
                                            << QStringLiteral("调入仓库和调出仓库名称不能相同！");
        // An empty message means that the header is accepted.
        QTest::newRow("fine") << "2026-05-10" << Main << Branch << "";
    }

    // Each refusal of the header, and the store's own: a refused re-save
    // leaves the stored transfer and its stock as they were.
    void refusals()
    {
        QFETCH(QString, date);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);
        QCOMPARE(TransferRefusal(date, from, to), message);
        // Stops for the accepted header and for the unreadable date, whose message begins with a
        // quotation mark. A record holds a QDateTime, so such a text can be given to
        // TransferRefusal but not to the store.
        if (message.isEmpty() || message.startsWith(QStringLiteral("“")))
            return;
        DbFixture fixture;
        addShop();
        const qlonglong iid = StoreTransfer(shared(), transfer({line("A100", 5)})).iid;
        const QString before = stored() + stockOf(Watched);
        TransferRecord again = transfer({line("A100", 1)}, iid);
        again.from = from;
        again.to = to;
        // A null QDateTime is how a record says that it has no date.
        if (date.isEmpty())
            again.date = QDateTime();
        // The store must refuse with the same words as TransferRefusal, even when it is called
        // without that check first.
        QCOMPARE(errorOf([&] { StoreTransfer(shared(), again); }), message);
        QCOMPARE(stored() + stockOf(Watched), before);
    }

    // A statement failing halfway (the header insert, after every line and
    // its stock moved) rolls the whole re-save back, the reversal included.
    void failureRollsBack_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("condition");
        QTest::newRow("header insert") << "insert" << "dd_dbhzb" << "1 = 1";
        // Strikes when the stock of the first line arrives, after the old transfer has been taken
        // back.
        QTest::newRow("to-warehouse stock") << "update" << "dd_kcb" << "new.spbh = 'A200' and new.ckmc = '分仓'";
        // Strikes at the second line, when the first one has already been stored and its stock
        // moved.
        QTest::newRow("second line") << "insert" << "dd_dbmxb" << "new.spbh = 'B300'";
    }

    void failureRollsBack()
    {
        QFETCH(QString, event);
        QFETCH(QString, table);
        QFETCH(QString, condition);
        DbFixture fixture;
        addShop();
        // A row of 0 makes the arrival of A200 an update. Without it the row would be inserted,
        // and the refused update would not occur.
        addStock("A200", Branch, 0);
        const qlonglong iid = StoreTransfer(shared(), transfer({line("A100", 5)})).iid;
        const QString before = stored() + stockOf(Watched);
        // Set up only after the first save, which would otherwise fail on its own header insert.
        RefuseWrites(shared(), "refuse_transfer", event, table, condition);
        QVERIFY(!errorOf([&] {
                     StoreTransfer(shared(), transfer({line("A200", 1), line("B300", 2)}, iid));
                 }).isEmpty());
        // A100 must still be at 5 and 8, which shows that the reversal at the start of the save
        // was undone too.
        QCOMPARE(stored() + stockOf(Watched), before);
    }

    // A new transfer whose number another PC stored takes the next one.
    void numberTakenMeanwhile()
    {
        DbFixture fixture;
        addShop();
        StoreTransfer(shared(), transfer({line("A100", 1)}));
        // The same number again, with a loadedIid of 0: the store must not take this for a change
        // of the first transfer, whose stock move stays (10 - 1 = 9).
        const StoreResult second = StoreTransfer(shared(), transfer({line("A200", 1)}));
        QVERIFY(second.number != QString("DB2605100010001"));
        QCOMPARE(stored(second.number), QStringLiteral("总仓>分仓 1 张三 换季 []: A200 1 0/0 总仓>分仓"));
        QCOMPARE(stock("A100", Main), QString("9"));
        QCOMPARE(stock("A200", Main), QString("3"));
    }

    // A delete moves the goods back; a transfer changed meanwhile or gone
    // is refused and nothing moves.
    void deleteReverses()
    {
        DbFixture fixture;
        addShop();
        const QString start = stockOf(Watched);
        const qlonglong iid = StoreTransfer(shared(), transfer({line("A100", 5), line("B300", 2)})).iid;
        const QString saved = stockOf(Watched);
        // Any iid other than the stored one counts as a change by another PC, so a shifted one is
        // enough to play that part.
        QCOMPARE(errorOf([&] { DeleteTransfer(shared(), "DB2605100010001", iid + 1000); }),
                 QStringLiteral("调拨单DB2605100010001已被其他电脑修改，请重新查询后再删除！"));
        QCOMPARE(stockOf(Watched), saved);
        DeleteTransfer(shared(), "DB2605100010001", iid);
        QCOMPARE(stored(), QString("none"));
        QCOMPARE(shared().scalar("select count(*) from dd_dbmxb").toInt(), 0);
        // B300 got a row at 分仓 by the save; it stays, at 0.
        QCOMPARE(stockOf(Watched), QString(start).replace("B300@分仓=none", "B300@分仓=0"));
        // With the header gone, the message speaks of a deletion instead of a change.
        QCOMPARE(errorOf([&] { DeleteTransfer(shared(), "DB2605100010001", iid); }),
                 QStringLiteral("调拨单DB2605100010001已被其他电脑删除！"));
    }

    void twoPcsAtOnce_data()
    {
        QTest::addColumn<bool>("changing");
        QTest::newRow("both delete") << false;
        QTest::newRow("one changes, one deletes") << true;
    }

    // Two PCs holding the same stored transfer: one wins, the other is told
    // and changes nothing; the stored goods move back exactly once.
    void twoPcsAtOnce()
    {
        QFETCH(bool, changing);
        DbFixture fixture;
        addShop();
        const qlonglong iid = StoreTransfer(shared(), transfer({line("A100", 5), line("B300", 2)})).iid;
        // The outcomes are listed by PC number. A refusal thrown on one PC comes back as a text
        // beginning with "error: ", so it can be compared like a result.
        const QStringList outcomes = OnTwoPcsAtOnce([&](Connection &db, int pc) {
            if (changing && pc == 0)
                StoreTransfer(db, transfer({line("A200", 1)}, iid));
            else
                DeleteTransfer(db, "DB2605100010001", iid);
            return QString("done");
        });
        QCOMPARE(outcomes.count("done"), 1);
        const QString refused = outcomes.at(outcomes.at(0) == "done" ? 1 : 0);
        // Only the beginning is compared, since the loser may be told of a change or of a
        // deletion, depending on who was first.
        QVERIFY2(refused.startsWith("error: " + QStringLiteral("调拨单DB2605100010001")), qPrintable(refused));
        // PC 0 is the one that changes, so the new transfer exists only if that PC won; otherwise
        // the delete left nothing.
        const bool changed = changing && outcomes.at(0) == "done";
        // Saving left A100 at 5, and one reversal brings back 10; a second one would make it 15.
        // This holds whichever PC wins, as the changed transfer has no A100 in it.
        QCOMPARE(stock("A100", Main), QString("10"));
        QCOMPARE(stock("A100", Branch), QString("3"));
        QCOMPARE(stock("B300", Main), QString("6"));
        QCOMPARE(stock("B300", Branch), QString("0"));
        // One piece of A200 leaves only if the change went through: 4 - 1 = 3.
        QCOMPARE(stock("A200", Main), QString(changed ? "3" : "4"));
        QCOMPARE(stored(), changed ? QStringLiteral("总仓>分仓 1 张三 换季 []: A200 1 0/0 总仓>分仓") : QString("none"));
    }
};

CHENGHE_DB_TEST_MAIN(TestTransferStore)
#include "tst_transferstore.moc"
