/*
 * Checks the functions that create, change and delete the stock rows in dd_kcb, one row for an
 * article in a warehouse. The tests write through StockRows and read back with plain SQL, so a
 * result does not rest on the functions under test. Additions may create a row, reversals may not,
 * and a direct change of quantity succeeds only over the quantity expected. Limits are stored
 * together with a status worked out at that moment. Some tests use a second connection to act as
 * another PC on the same data.
 */
#include "core/dbware.h"
#include "core/HzSpell.h"
#include "core/kcb.h"
#include "platform/base/apperror.h"
#include "dbfixture.h"
#include "refusewrites.h"
#include "testmain.h"
#include "twopcs.h"

using StockRows::Seed;

// The static helpers work on the connection of dbhouse, so a DbFixture must be alive when they are
// called.
class TestStockRows : public QObject
{
    Q_OBJECT

    static Connection &db() { return dbhouse->adoconn; }

    // The condition goes into the statement as it stands, so it must be valid SQL with its own
    // quotes. Without an argument the whole table is counted.
    static int rows(const QString &where = "1=1")
    {
        return db().scalar("select count(*) from dd_kcb where " + where).toInt();
    }

    // A NULL quantity also comes back as 0, so the tests use rows() where it matters whether a row
    // is there.
    static double quantity(const QString &spbh, const QString &ckmc)
    {
        return db().scalar("select kcsl from dd_kcb where spbh= :s and ckmc= :c", {{"s", spbh}, {"c", ckmc}}).toDouble();
    }

    // The values are filled in by position and must keep the order of Seed's fields. The last one
    // is an empty QVariant, which has to arrive as NULL in the row.
    static Seed robe()
    {
        return {"80001", "演出长袍", "XL", "件", "P-7", "Z-1", "红色", QDate(2026, 1, 2), QVariant()};
    }

private slots:
    void documentLineCreatesAMissingRowFromZero()
    {
        DbFixture fixture;
        // With no row to subtract from, the new one starts at 0 and goes to -3. Going out of stock
        // before coming in is thus allowed and not refused.
        StockRows::add(db(), robe(), "总仓", -3);
        QCOMPARE(rows(), 1);
        QSqlQuery row = db().run("select * from dd_kcb");
        QVERIFY(row.next());
        QCOMPARE(row.value("kcsl").toDouble(), -3.0);
        // Price and amount start at 0, since the seed supplies neither.
        QCOMPARE(row.value("dj").toDouble(), 0.0);
        QCOMPARE(row.value("kcje").toDouble(), 0.0);
        QCOMPARE(row.value("spmc").toString(), QString("演出长袍"));
        // This column is not part of the seed: it is worked out from the article's name when the
        // row is created.
        QCOMPARE(row.value("sppyzjh").toString(), PinyinInitials(QString("演出长袍")));
        QCOMPARE(row.value("ph").toString(), QString("P-7"));
        QCOMPARE(row.value("cd").toString(), QString("红色"));
        QVERIFY(row.value("yxrq").isNull());
        // A new row has no upper limit at all, which is stored as NULL and not as 0.
        QVERIFY(row.value("sx").isNull());

        // The same article and warehouse find the existing row, -3 + 5 = 2. The other warehouse
        // gets a row of its own, so the table holds two.
        StockRows::add(db(), robe(), "总仓", 5);
        StockRows::add(db(), robe(), "分仓", 1);
        QCOMPARE(rows(), 2);
        QCOMPARE(quantity("80001", "总仓"), 2.0);
        QCOMPARE(quantity("80001", "分仓"), 1.0);
    }

    void twoPCsAddingToOneMissingRowBothCount()
    {
        DbFixture fixture;
        // A second connection to the same database plays the other PC. Its addition must find the
        // row the first one made: -2 and -4 give -6 in one row, not two rows and not -4.
        Connection other("other_pc");
        other.openLike(db());
        StockRows::add(db(), robe(), "总仓", -2);
        StockRows::add(other, robe(), "总仓", -4);
        QCOMPARE(rows(), 1);
        QCOMPARE(quantity("80001", "总仓"), -6.0);
    }

    void reversalsNeverCreateRows()
    {
        DbFixture fixture;
        // On an empty table the addition does nothing and reports no error, and setQuantity
        // returns 0, the number of rows it changed.
        StockRows::addIfPresent(db(), "80001", "总仓", 4);
        QCOMPARE(StockRows::setQuantity(db(), 1, 0, 9), 0);
        QCOMPARE(rows(), 0);
        StockRows::add(db(), robe(), "总仓", 1);
        StockRows::addIfPresent(db(), "80001", "总仓", 4);
        QCOMPARE(quantity("80001", "总仓"), 5.0);
    }

    // The third column is the expected qcsl, with a null QVariant for NULL. It is filled only when
    // opening stock is written over an existing row; a new row leaves it NULL even then.
    void countingAssignsOrCreates_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("opening");
        QTest::addColumn<QVariant>("openingQuantity");
        QTest::newRow("stock-taking, new row") << false << false << QVariant();
        QTest::newRow("stock-taking, existing row") << true << false << QVariant();
        QTest::newRow("opening stock, new row") << false << true << QVariant();
        QTest::newRow("opening stock, existing row") << true << true << QVariant(7.0);
    }

    void countingAssignsOrCreates()
    {
        QFETCH(bool, existing);
        QFETCH(bool, opening);
        QFETCH(QVariant, openingQuantity);
        DbFixture fixture;
        if (existing)
            StockRows::add(db(), robe(), "总仓", 3);
        Seed counted{"80001", "演出长袍", "XL", "件", {}, {}, {}, {}, {}};
        // The count replaces the quantity instead of adding to it: an existing 3 becomes 7, not
        // 10. The old quantity and whether a row was inserted are handed back to the caller.
        const StockRows::Assigned assigned = StockRows::assign(db(), counted, "总仓", 7, opening);
        QCOMPARE(assigned.inserted, !existing);
        QCOMPARE(assigned.previous, existing ? 3.0 : 0.0);
        QCOMPARE(rows(), 1);
        QCOMPARE(quantity("80001", "总仓"), 7.0);
        QCOMPARE(db().scalar("select qcsl from dd_kcb").isNull(), openingQuantity.isNull());
        if (!openingQuantity.isNull())
            QCOMPARE(db().scalar("select qcsl from dd_kcb").toDouble(), openingQuantity.toDouble());
        // The empty fields of the seed show in a new row only: the missing date becomes NULL, the
        // missing batch text an empty text.
        if (!existing) {
            QVERIFY(db().scalar("select scrq from dd_kcb").isNull());
            QCOMPARE(db().scalar("select ph from dd_kcb").toString(), QString(""));
        }
    }

    // The quantity dialog writes only over the quantity it showed.
    void settingAQuantityNeedsTheOneShown()
    {
        DbFixture fixture;
        StockRows::add(db(), robe(), "总仓", 5);
        const qlonglong iid = db().scalar("select iid from dd_kcb").toLongLong();
        // The arguments are the row, the quantity last shown and the new one. The row still holds
        // 5, so one row is changed.
        QCOMPARE(StockRows::setQuantity(db(), iid, 5, 8), 1);
        QCOMPARE(quantity("80001", "总仓"), 8.0);
        StockRows::addIfPresent(db(), "80001", "总仓", 2);     // another PC's stock-in
        // The row has moved from 8 to 10 in the meantime, so the call finds nothing to change and
        // returns 0; the other PC's 2 are not lost.
        QCOMPARE(StockRows::setQuantity(db(), iid, 8, 1), 0);
        QCOMPARE(quantity("80001", "总仓"), 10.0);
        db().execute("update dd_kcb set kcsl = null");
        QCOMPARE(StockRows::setQuantity(db(), iid, 0, 4), 1);  // an empty quantity shows as 0
        QCOMPARE(quantity("80001", "总仓"), 4.0);
    }

    // Goods without batch number, approval number or model still
    // get texts in the new row, not empty values.
    void missingTextsAreWrittenAsEmptyText()
    {
        DbFixture fixture;
        // Only the article number is set; the texts keep their default values.
        Seed bare;
        bare.spbh = "80009";
        StockRows::add(db(), bare, "总仓", 1);
        // In SQL a comparison with NULL is not true, so the row is counted only if these columns
        // hold real empty texts. One NULL among them would give 0.
        QCOMPARE(rows("spmc = '' and xhgg = '' and dw = '' and sppyzjh = '' and ph = '' and pzwh = '' and cd = ''"),
                 1);
    }

    // The stock view's status from the quantity it lists, and the status the
    // database stores with new limits from the row's quantity at that moment.
    void theTwoStatusRules_data()
    {
        // Both rules test the upper limit first: a quantity above sx is 过量, whatever xx says.
        // After that the calculated status is 不足 at or below xx, the stored one only below it; the
        // rest is 正常. They differ only where the quantity equals the lower limit without exceeding
        // the upper one.
        QTest::addColumn<double>("kcsl");
        QTest::addColumn<double>("sx");
        QTest::addColumn<double>("xx");
        QTest::addColumn<QString>("calculated");
        QTest::addColumn<QString>("stored");
        QTest::newRow("above the upper limit") << 21.0 << 20.0 << 10.0 << "过量" << "过量";
        QTest::newRow("at the upper limit") << 20.0 << 20.0 << 10.0 << "正常" << "正常";
        QTest::newRow("between") << 15.0 << 20.0 << 10.0 << "正常" << "正常";
        QTest::newRow("at the lower limit") << 10.0 << 20.0 << 10.0 << "不足" << "正常";
        QTest::newRow("below the lower limit") << 5.0 << 100.0 << 10.0 << "不足" << "不足";
        // 10 is not above the upper limit, so the lower one decides: reached for the calculated
        // status, not passed for the stored one.
        QTest::newRow("equal limits, at them") << 10.0 << 10.0 << 10.0 << "不足" << "正常";
        QTest::newRow("equal limits, above") << 11.0 << 10.0 << 10.0 << "过量" << "过量";
        QTest::newRow("equal limits, below") << 9.0 << 10.0 << 10.0 << "不足" << "不足";
        // 7 is above the upper limit 5 and below the lower limit 10 at once. The upper limit is
        // tested first, so both give 过量.
        QTest::newRow("lower above upper, between") << 7.0 << 5.0 << 10.0 << "过量" << "过量";
        QTest::newRow("lower above upper, at the upper") << 5.0 << 5.0 << 10.0 << "不足" << "不足";
        QTest::newRow("no limits, some stock") << 3.0 << 0.0 << 0.0 << "过量" << "过量";
        QTest::newRow("no limits, none") << 0.0 << 0.0 << 0.0 << "不足" << "正常";
        QTest::newRow("no limits, negative") << -2.0 << 0.0 << 0.0 << "不足" << "不足";
        // Rounded down to whole numbers, 2.5 and 2.25 would be equal and no longer above the
        // limit.
        QTest::newRow("fractions") << 2.5 << 2.25 << 1.0 << "过量" << "过量";
    }

    void theTwoStatusRules()
    {
        QFETCH(double, kcsl);
        QFETCH(double, sx);
        QFETCH(double, xx);
        QFETCH(QString, calculated);
        QFETCH(QString, stored);
        // This is worked out from its three arguments alone, so it can be checked before a
        // database is set up.
        QCOMPARE(StockRows::CalculatedStatus(kcsl, sx, xx), calculated);
        DbFixture fixture;
        StockRows::add(db(), robe(), "总仓", kcsl);
        // Takes a list of row ids and returns how many rows it changed.
        QCOMPARE(StockRows::setLimits(db(), {db().scalar("select iid from dd_kcb").toLongLong()}, sx, xx), 1);
        QCOMPARE(db().scalar("select kczt from dd_kcb").toString(), stored);
    }

    // The stored status is that of the quantity when the limits were set; a
    // later change of the quantity leaves it. A row without a quantity counts 0.
    void limitsStoreTheirStatus()
    {
        DbFixture fixture;
        StockRows::add(db(), robe(), "总仓", 5);
        const qlonglong iid = db().scalar("select iid from dd_kcb").toLongLong();
        StockRows::setLimits(db(), {iid}, 100.0, 10.0);
        // The quantity rises to 50, which lies between the limits 10 and 100. Worked out anew the
        // status would be 正常, but the stored one stays 不足.
        StockRows::add(db(), robe(), "总仓", 45);
        QSqlQuery row = db().run("select sx, xx, kczt, kcsl from dd_kcb");
        QVERIFY(row.next());
        QCOMPARE(row.value("sx").toDouble(), 100.0);
        QCOMPARE(row.value("xx").toDouble(), 10.0);
        QCOMPARE(row.value("kczt").toString(), QStringLiteral("不足"));
        QCOMPARE(row.value("kcsl").toDouble(), 50.0);
        // Closes the open read before the same connection writes again.
        row.finish();
        // Setting new limits renews the status: 50 is above an upper limit of 0. Zero is stored as
        // a limit and not turned into NULL.
        StockRows::setLimits(db(), {iid}, 0, 0);
        QCOMPARE(db().scalar("select kczt from dd_kcb").toString(), QStringLiteral("过量"));
        QCOMPARE(db().scalar("select sx from dd_kcb").toDouble(), 0.0);
        db().execute("update dd_kcb set kcsl = null");
        StockRows::setLimits(db(), {iid}, 0, 1);
        QCOMPARE(db().scalar("select kczt from dd_kcb").toString(), QStringLiteral("不足"));
    }

    // The limits of several rows go in one transaction: a failure on the
    // last row leaves the first ones as they were; a row deleted meanwhile
    // is not counted.
    void limitsOfSeveralRowsAtOnce()
    {
        DbFixture fixture;
        Seed other = robe();
        other.spbh = "80002";
        StockRows::add(db(), robe(), "总仓", 5);
        StockRows::add(db(), other, "总仓", 50);
        QList<qlonglong> iids;
        // Sorted by article number, so that 80002 comes last and is the row on which the later
        // write fails.
        for (QSqlQuery all = db().run("select iid from dd_kcb order by spbh"); all.next();)
            iids << all.value(0).toLongLong();
        // The added id, 1000 above the first, belongs to no row. Three ids go in and 2 is
        // returned; 5 is below 10 and gives 不足, 50 is above 20 and gives 过量.
        QCOMPARE(StockRows::setLimits(db(), iids + QList<qlonglong>{iids.first() + 1000}, 20, 10), 2);
        QCOMPARE(rows("kczt = '不足' and spbh = '80001'"), 1);
        QCOMPARE(rows("kczt = '过量' and spbh = '80002'"), 1);

        // Makes updates fail for article 80002 only, while those for 80001 would go through on
        // their own.
        RefuseWrites(db(), "refuse_limits", "update", "dd_kcb", "new.spbh = '80002'");
        QVERIFY_THROWS_EXCEPTION(AppError, StockRows::setLimits(db(), iids, 30, 0));
        // Both rows still have the limit 20. Had the change to 80001 been kept, only one would be
        // counted.
        QCOMPARE(rows("sx = 20"), 2);
    }

    // Two PCs at once: one sets the limits of a row the other deletes. The
    // limits go in before the delete or find nothing, and neither PC fails.
    void limitsOfARowDeletedMeanwhile()
    {
        DbFixture fixture;
        StockRows::add(db(), robe(), "总仓", 5);
        const qlonglong iid = db().scalar("select iid from dd_kcb").toLongLong();
        // The function is run for both PCs, and which tells it the side to play: 1 deletes, the
        // other sets the limits. The row id is captured by value, so both sides work on the same
        // row.
        const QStringList outcomes = OnTwoPcsAtOnce([iid](Connection &pc, int which) {
            if (which == 1) {
                StockRows::removeRow(pc, iid);
                return QString("removed");
            }
            return QString::number(StockRows::setLimits(pc, {iid}, 20, 10));
        });
        // Either order is right: 1 means the limits were written before the delete, 0 that the row
        // was already gone. The row must be missing at the end in both cases.
        QVERIFY2(outcomes == (QStringList{"1", "removed"}) || outcomes == (QStringList{"0", "removed"}),
                 qPrintable(outcomes.join(',')));
        QCOMPARE(rows(), 0);
    }

    void removals()
    {
        DbFixture fixture;
        Seed other = robe();
        other.spbh = "80002";
        // Two articles in two warehouses make four rows. Removing article 80001 leaves two,
        // removing one warehouse leaves one.
        for (const QString &warehouse : QStringList{"总仓", "分仓"}) {
            StockRows::add(db(), robe(), warehouse, 1);
            StockRows::add(db(), other, warehouse, 1);
        }
        StockRows::removeGoods(db(), "80001");
        QCOMPARE(rows("spbh='80001'"), 0);
        StockRows::removeWarehouse(db(), "分仓");
        QCOMPARE(rows(), 1);
        // Just one row is left here, so the query without a condition returns the id of that row.
        StockRows::removeRow(db(), db().scalar("select iid from dd_kcb").toLongLong());
        QCOMPARE(rows(), 0);
    }
};

CHENGHE_DB_TEST_MAIN(TestStockRows)
#include "tst_kcb.moc"
