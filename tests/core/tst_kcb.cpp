#include "core/dbware.h"
#include "core/HzSpell.h"
#include "core/kcb.h"
#include "dbfixture.h"
#include "testmain.h"

using StockRows::Seed;

class TestStockRows : public QObject
{
    Q_OBJECT

    static Connection &db() { return dbhouse->adoconn; }

    static int rows(const QString &where = "1=1")
    {
        return db().scalar("select count(*) from dd_kcb where " + where).toInt();
    }

    static double quantity(const QString &spbh, const QString &ckmc)
    {
        return db().scalar("select kcsl from dd_kcb where spbh= :s and ckmc= :c", {{"s", spbh}, {"c", ckmc}}).toDouble();
    }

    static Seed robe()
    {
        return {"80001", "演出长袍", "XL", "件", "P-7", "Z-1", "红色", QDate(2026, 1, 2), QVariant()};
    }

private slots:
    void documentLineCreatesAMissingRowFromZero()
    {
        DbFixture fixture;
        StockRows::add(db(), robe(), "总仓", -3);
        QCOMPARE(rows(), 1);
        QSqlQuery row = db().run("select * from dd_kcb");
        QVERIFY(row.next());
        QCOMPARE(row.value("kcsl").toDouble(), -3.0);
        QCOMPARE(row.value("dj").toDouble(), 0.0);
        QCOMPARE(row.value("kcje").toDouble(), 0.0);
        QCOMPARE(row.value("spmc").toString(), QString("演出长袍"));
        QCOMPARE(row.value("sppyzjh").toString(), PinyinInitials(QString("演出长袍")));
        QCOMPARE(row.value("ph").toString(), QString("P-7"));
        QCOMPARE(row.value("cd").toString(), QString("红色"));
        QVERIFY(row.value("yxrq").isNull());
        QVERIFY(row.value("sx").isNull());

        StockRows::add(db(), robe(), "总仓", 5);
        StockRows::add(db(), robe(), "分仓", 1);
        QCOMPARE(rows(), 2);
        QCOMPARE(quantity("80001", "总仓"), 2.0);
        QCOMPARE(quantity("80001", "分仓"), 1.0);
    }

    void twoPCsAddingToOneMissingRowBothCount()
    {
        DbFixture fixture;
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
        StockRows::addIfPresent(db(), "80001", "总仓", 4);
        StockRows::setQuantity(db(), "80001", "总仓", 9);
        QCOMPARE(rows(), 0);
        StockRows::add(db(), robe(), "总仓", 1);
        StockRows::addIfPresent(db(), "80001", "总仓", 4);
        QCOMPARE(quantity("80001", "总仓"), 5.0);
    }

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
        StockRows::assign(db(), counted, "总仓", 7, opening);
        QCOMPARE(rows(), 1);
        QCOMPARE(quantity("80001", "总仓"), 7.0);
        QCOMPARE(db().scalar("select qcsl from dd_kcb").isNull(), openingQuantity.isNull());
        if (!openingQuantity.isNull())
            QCOMPARE(db().scalar("select qcsl from dd_kcb").toDouble(), openingQuantity.toDouble());
        if (!existing) {
            QVERIFY(db().scalar("select scrq from dd_kcb").isNull());
            QCOMPARE(db().scalar("select ph from dd_kcb").toString(), QString(""));
        }
    }

    void removals()
    {
        DbFixture fixture;
        Seed other = robe();
        other.spbh = "80002";
        for (const QString &warehouse : QStringList{"总仓", "分仓"}) {
            StockRows::add(db(), robe(), warehouse, 1);
            StockRows::add(db(), other, warehouse, 1);
        }
        StockRows::removeGoods(db(), "80001");
        QCOMPARE(rows("spbh='80001'"), 0);
        StockRows::removeWarehouse(db(), "分仓");
        QCOMPARE(rows(), 1);
        StockRows::removeRow(db(), db().scalar("select iid from dd_kcb").toLongLong());
        QCOMPARE(rows(), 0);
    }
};

CHENGHE_DB_TEST_MAIN(TestStockRows)
#include "tst_kcb.moc"
