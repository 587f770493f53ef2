/*
 * Checks reading, adding to and overwriting a customer's balance (column ye of dd_khmcb), and two
 * connections drawing on one balance at once. Each test builds its own DbFixture, stores customers
 * with plain SQL, calls MemberBalance inside RunInTransaction, and reads the rows back with plain
 * SQL, so the expected values do not rest on the code under test.
 */
#include "core/dbware.h"
#include "core/memberbalance.h"
#include "dbfixture.h"
#include "platform/db/connection.h"
#include "testmain.h"
#include "twopcs.h"

class TestMemberBalance : public QObject
{
    Q_OBJECT

    static Connection &db() { return dbhouse->adoconn; }

    // The balance comes as a QVariant, not a double, so that a row can also be stored with NULL.
    static void addCustomer(const QString &khbh, const QVariant &ye)
    {
        db().execute("insert into dd_khmcb(khbh,khmc,ye) values(:khbh,:khmc,:ye)",
                     {{"khbh", khbh}, {"khmc", QStringLiteral("客户") + khbh}, {"ye", ye}});
    }

    static QVariant balance(const QString &khbh)
    {
        return db().scalar("select ye from dd_khmcb where khbh= :k", {{"k", khbh}});
    }

private slots:
    // What the row holds before, what is added, what it holds after.
    void addRoundsWhatTheRowHolds_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("after");
        QTest::newRow("draw") << QVariant(500.0) << -300.0 << 200.0;
        QTest::newRow("refund") << QVariant(300.0) << 100.0 << 400.0;
        // 10 - 0.125 is 9.875, which a double holds exactly, so this is a true half cent; cutting
        // off the digits would give 9.87.
        QTest::newRow("sub-cent residue") << QVariant(10.0) << -0.125 << 9.88;
        QTest::newRow("NULL balance counts as 0") << QVariant(QMetaType(QMetaType::Double)) << 20.5 << 20.5;
        // 5 - 7.004 is -2.004, rounded to -2.00: a balance below zero is neither refused nor
        // raised to 0.
        QTest::newRow("overdrawn stays signed") << QVariant(5.0) << -7.004 << -2.0;
    }

    void addRoundsWhatTheRowHolds()
    {
        QFETCH(QVariant, stored);
        QFETCH(double, amount);
        QFETCH(double, after);
        DbFixture fixture;
        addCustomer("K001", stored);
        // A second customer shows up an update that reaches more than the named row.
        addCustomer("K002", 77.0);
        std::optional<double> result;
        RunInTransaction(db(), [&] { result = MemberBalance::add(db(), "K001", amount, ""); });
        QVERIFY(result.has_value());
        QCOMPARE(*result, after);
        QCOMPARE(balance("K001").toDouble(), after);
        QCOMPARE(balance("K002").toDouble(), 77.0);
    }

    void aMissingCustomerChangesNothing()
    {
        DbFixture fixture;
        addCustomer("K001", 10.0);
        RunInTransaction(db(), [&] {
            QVERIFY(!MemberBalance::lock(db(), "K404").has_value());
            QVERIFY(!MemberBalance::add(db(), "K404", 5, "").has_value());
        });
        // The count shows that add did not create a row for the unknown code.
        QCOMPARE(db().scalar("select count(*) from dd_khmcb").toInt(), 1);
        QCOMPARE(balance("K001").toDouble(), 10.0);
    }

    void writeStoresTheValueRounded()
    {
        DbFixture fixture;
        addCustomer("K001", 10.0);
        RunInTransaction(db(), [&] {
            QCOMPARE(*MemberBalance::lock(db(), "K001"), 10.0);
            MemberBalance::write(db(), "K001", 3.006);
        });
        QCOMPARE(balance("K001").toDouble(), 3.01);
    }

    // Two PCs draw from one balance at once, each checking it covers the draw
    // under the lock: both count when it covers both, one is refused otherwise.
    void twoPcsDrawingOnOneBalance_data()
    {
        QTest::addColumn<double>("stored");
        QTest::addColumn<int>("drawn");
        QTest::addColumn<double>("after");
        QTest::newRow("covers both") << 200.0 << 2 << 40.0;
        QTest::newRow("covers one") << 100.0 << 1 << 20.0;
    }

    void twoPcsDrawingOnOneBalance()
    {
        QFETCH(double, stored);
        QFETCH(int, drawn);
        QFETCH(double, after);
        DbFixture fixture;
        addCustomer("K001", stored);
        // From 200 the first PC leaves 120 and the second must read that 120 to leave 40; a stale
        // read would leave 120. From 100 the first leaves 20, which is under 80, so the second is
        // refused.
        const QStringList outcomes = OnTwoPcsAtOnce([](Connection &pc, int) {
            QString outcome;
            RunInTransaction(pc, [&] {
                const double held = *MemberBalance::lock(pc, "K001");
                if (held < 80) {
                    outcome = "refused";
                    return;
                }
                MemberBalance::write(pc, "K001", held - 80);
                outcome = "drawn";
            });
            return outcome;
        });
        // Which PC gets the lock first is not fixed, so the outcomes are counted, not compared in
        // order.
        QCOMPARE(outcomes.count("drawn"), drawn);
        QCOMPARE(outcomes.count("refused"), 2 - drawn);
        QCOMPARE(balance("K001").toDouble(), after);
    }
};

CHENGHE_DB_TEST_MAIN(TestMemberBalance)
#include "tst_memberbalance.moc"
