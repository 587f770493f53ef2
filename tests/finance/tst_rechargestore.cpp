#include "core/dbware.h"
#include "dbfixture.h"
#include "finance/rechargestore.h"
#include "platform/base/apperror.h"
#include "platform/db/connection.h"
#include "refusewrites.h"
#include "testmain.h"
#include "twopcs.h"

#include <QSqlQuery>

namespace {

Connection &db()
{
    return dbhouse->adoconn;
}

void addMember(const QString &khbh, double ye)
{
    db().execute("insert into dd_khmcb(khbh,khmc,sffy,fydj,zk,ye) values(:k,:m,:s,:g,8.5,:ye)",
                 {{"k", khbh}, {"m", QStringLiteral("张三")}, {"s", QStringLiteral("是")}, {"g", QStringLiteral("金卡")},
                  {"ye", ye}});
}

double balance(const QString &khbh = "K001")
{
    return db().scalar("select ye from dd_khmcb where khbh= :k", {{"k", khbh}}).toDouble();
}

RechargeRecord recharge(double paid, double spendable, const QString &member = "K001")
{
    return {.member = member, .name = QStringLiteral("张三"), .grade = QStringLiteral("金卡"), .discount = 8.5,
            .phone = "13800000001", .paid = paid, .spendable = spendable, .date = QDate(2026, 5, 10),
            .remark = QStringLiteral("现金"), .operatorName = QStringLiteral("管理员")};
}

// The next number of the day on the connection given, as the dialog's
// number routine finds it on its own.
std::function<QString()> numbersOn(Connection &connection)
{
    return [&connection] {
        const QString stored =
            connection.scalar("select max(djh) from dd_khczb where djh like 'CZ260510001%'").toString();
        const int sequence = stored.isEmpty() ? 0 : stored.right(4).toInt();
        return "CZ260510001" + QString::number(sequence + 1).rightJustified(4, '0');
    };
}

// Every stored recharge: number, member, qje, bcje, kxhje, hje.
QStringList recharges()
{
    QSqlQuery rows = db().run("select djh,khbh,qje,bcje,kxhje,hje from dd_khczb order by djh");
    QStringList text;
    while (rows.next())
        text << QString("%1 %2 %3/%4/%5/%6")
                    .arg(rows.value(0).toString(), rows.value(1).toString())
                    .arg(rows.value(2).toDouble())
                    .arg(rows.value(3).toDouble())
                    .arg(rows.value(4).toDouble())
                    .arg(rows.value(5).toDouble());
    return text;
}

qlonglong firstIid()
{
    return db().scalar("select min(iid) from dd_khczb").toLongLong();
}

RechargeChange change(double paid, double spendable)
{
    return {.paid = paid, .spendable = spendable, .date = QDate(2026, 5, 11), .remark = QStringLiteral("改"),
            .operatorName = QStringLiteral("管理员")};
}

}

class TestRechargeStore : public QObject
{
    Q_OBJECT

private slots:
    // The row records the balance around the recharge; the balance is
    // stored rounded to cents, the row as computed.
    void saving_data()
    {
        QTest::addColumn<double>("before");
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("spendable");
        QTest::addColumn<QString>("row");
        QTest::addColumn<double>("balance");
        QTest::newRow("spendable above paid") << 100.5 << 100.0 << 120.0 << "100.5/100/120/220.5" << 220.5;
        QTest::newRow("sub-cent, ties to even") << 0.0 << 1.0 << 0.125 << "0/1/0.125/0.125" << 0.12;
        QTest::newRow("negative below zero") << 10.0 << 5.0 << -30.0 << "10/5/-30/-20" << -20.0;
    }

    void saving()
    {
        QFETCH(double, before);
        QFETCH(double, paid);
        QFETCH(double, spendable);
        DbFixture fixture;
        addMember("K001", before);
        const RechargeSaved saved = SaveRecharge(db(), recharge(paid, spendable), numbersOn(db()));
        QVERIFY(saved.saved);
        QCOMPARE(saved.number, QString("CZ2605100010001"));
        QCOMPARE(saved.before, before);
        QCOMPARE(saved.after, before + spendable);
        QFETCH(QString, row);
        QCOMPARE(recharges(), QStringList{"CZ2605100010001 K001 " + row});
        QTEST(balance(), "balance");
        QSqlQuery stored = db().run("select khmc,fydj,zk,lxdh,drq,bzsm,czy from dd_khczb");
        QVERIFY(stored.next());
        QCOMPARE(stored.value(0).toString(), QStringLiteral("张三"));
        QCOMPARE(stored.value(1).toString(), QStringLiteral("金卡"));
        QCOMPARE(stored.value(2).toDouble(), 8.5);
        QCOMPARE(stored.value(3).toString(), QString("13800000001"));
        QCOMPARE(Sql::toDateTime(stored.value(4)).date(), QDate(2026, 5, 10));
        QCOMPARE(stored.value(5).toString(), QStringLiteral("现金"));
        QCOMPARE(stored.value(6).toString(), QStringLiteral("管理员"));
    }

    // The balance is read when the save runs, not when the member was looked up.
    void aReceiptMeanwhileCounts()
    {
        DbFixture fixture;
        addMember("K001", 300);
        db().execute("update dd_khmcb set ye=ye-50 where khbh='K001'");
        const RechargeSaved saved = SaveRecharge(db(), recharge(100, 120), numbersOn(db()));
        QCOMPARE(saved.before, 250.0);
        QCOMPARE(balance(), 370.0);
    }

    void aCodeNoCustomerHasStoresNothing()
    {
        DbFixture fixture;
        addMember("K001", 300);
        const RechargeSaved saved = SaveRecharge(db(), recharge(100, 120, "K999"), numbersOn(db()));
        QVERIFY(!saved.saved);
        QCOMPARE(recharges(), QStringList());
        QCOMPARE(balance(), 300.0);
    }

    // Another PC stored the number first: the recharge takes the next one.
    void aTakenNumberGivesWay()
    {
        DbFixture fixture;
        addMember("K001", 0);
        db().execute("insert into dd_khczb(djh,khbh,kxhje) values('CZ2605100010001','K002',7)");
        int asked = 0;
        const RechargeSaved saved = SaveRecharge(db(), recharge(10, 10), [&asked] {
            return ++asked == 1 ? QString("CZ2605100010001") : QString("CZ2605100010002");
        });
        QCOMPARE(saved.number, QString("CZ2605100010002"));
        QCOMPARE(balance(), 10.0);
        QCOMPARE(recharges().size(), 2);
    }

    // A statement that fails takes the whole recharge, change or delete back.
    void aFailureWritesNothing_data()
    {
        QTest::addColumn<QString>("work");
        QTest::newRow("recharge") << "save";
        QTest::newRow("change") << "change";
        QTest::newRow("delete") << "delete";
    }

    void aFailureWritesNothing()
    {
        QFETCH(QString, work);
        DbFixture fixture;
        addMember("K001", 100);
        SaveRecharge(db(), recharge(100, 120), numbersOn(db()));
        const QStringList stored = recharges();
        RefuseWrites(db(), "refuse_balance", "update", "dd_khmcb", "new.khbh = 'K001'");
        const auto run = [&] {
            if (work == "save")
                SaveRecharge(db(), recharge(50, 50), numbersOn(db()));
            else if (work == "change")
                ChangeRecharge(db(), firstIid(), change(100, 150));
            else
                DeleteRecharge(db(), firstIid());
        };
        QVERIFY_THROWS_EXCEPTION(AppError, run());
        QCOMPARE(recharges(), stored);
        QCOMPARE(balance(), 220.0);
    }

    // A change moves the balance by the difference of what the row holds;
    // the row records the balance around it as it is now.
    void changing_data()
    {
        QTest::addColumn<double>("drawn");
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("spendable");
        QTest::addColumn<QString>("row");
        QTest::addColumn<double>("balance");
        QTest::newRow("same amounts") << 0.0 << 100.0 << 120.0 << "100/100/120/220" << 220.0;
        QTest::newRow("120 to 150") << 0.0 << 100.0 << 150.0 << "100/100/150/250" << 250.0;
        QTest::newRow("120 to 100") << 0.0 << 100.0 << 100.0 << "100/100/100/200" << 200.0;
        QTest::newRow("paid only") << 0.0 << 90.0 << 120.0 << "100/90/120/220" << 220.0;
        QTest::newRow("50 drawn since") << 50.0 << 100.0 << 120.0 << "50/100/120/170" << 170.0;
        QTest::newRow("emptied to 0") << 0.0 << 100.0 << 0.0 << "100/100/0/100" << 100.0;
    }

    void changing()
    {
        QFETCH(double, drawn);
        QFETCH(double, paid);
        QFETCH(double, spendable);
        DbFixture fixture;
        addMember("K001", 100);
        SaveRecharge(db(), recharge(100, 120), numbersOn(db()));
        db().execute("update dd_khmcb set ye=ye- :d where khbh='K001'", {{"d", drawn}});
        const RechargeChanged changed = ChangeRecharge(db(), firstIid(), change(paid, spendable));
        QVERIFY(changed.changed);
        QFETCH(QString, row);
        QCOMPARE(recharges(), QStringList{"CZ2605100010001 K001 " + row});
        QTEST(balance(), "balance");
        QSqlQuery stored = db().run("select drq,bzsm from dd_khczb");
        QVERIFY(stored.next());
        QCOMPARE(Sql::toDateTime(stored.value(0)).date(), QDate(2026, 5, 11));
        QCOMPARE(stored.value(1).toString(), QStringLiteral("改"));
    }

    // A member's balance stays within the money bound (1亿) that printouts
    // spell: a recharge, or a change of one, that would take the stored
    // balance past it is refused and writes nothing, however the balance got
    // near it; a balance past it already may still come back.
    void theBalanceStaysWithinTheMoneyBound_data()
    {
        QTest::addColumn<double>("stored");        // the balance before the recharge is saved
        QTest::addColumn<double>("spendable");     // of the recharge saved
        QTest::addColumn<double>("changedTo");     // the spendable amount changed to; NaN: not changed
        QTest::addColumn<double>("balance");       // afterwards
        QTest::addColumn<QString>("refused");
        const double unchanged = qQNaN();
        QTest::newRow("recharged up to the bound") << 99999990.0 << 10.0 << unchanged << 100000000.0 << "";
        QTest::newRow("recharged a cent past it")
            << 99999990.0 << 10.01 << unchanged << 99999990.0
            << "充值后会员余额将为100000000.01，不能大于100000000！";
        QTest::newRow("each recharge within bounds, the sum not")
            << 60000000.0 << 50000000.0 << unchanged << 60000000.0
            << "充值后会员余额将为110000000，不能大于100000000！";
        QTest::newRow("changed up to the bound") << 99999800.0 << 100.0 << 200.0 << 100000000.0 << "";
        QTest::newRow("changed past it")
            << 99999800.0 << 100.0 << 250.0 << 99999900.0 << "充值后会员余额将为100000050，不能大于100000000！";
        QTest::newRow("drawn back below it, past the bound before")
            << 150000000.0 << -10.0 << unchanged << 149999990.0 << "";
    }

    void theBalanceStaysWithinTheMoneyBound()
    {
        QFETCH(double, stored);
        QFETCH(double, spendable);
        QFETCH(double, changedTo);
        QFETCH(QString, refused);
        DbFixture fixture;
        addMember("K001", stored);
        const RechargeSaved saved = SaveRecharge(db(), recharge(spendable, spendable), numbersOn(db()));
        if (qIsNaN(changedTo)) {
            QCOMPARE(saved.refused, refused);
            QCOMPARE(saved.saved, refused.isEmpty());
            QCOMPARE(recharges().size(), refused.isEmpty() ? 1 : 0);
        } else {
            QVERIFY(saved.saved);
            const QStringList before = recharges();
            const RechargeChanged changed = ChangeRecharge(db(), firstIid(), change(changedTo, changedTo));
            QCOMPARE(changed.refused, refused);
            QCOMPARE(changed.changed, refused.isEmpty());
            if (!refused.isEmpty())
                QCOMPARE(recharges(), before);
        }
        QTEST(balance(), "balance");
    }

    // Deleting takes the spendable amount off, below zero if need be; a
    // member who is gone only loses the row; a recharge gone changes nothing.
    void deleting_data()
    {
        QTest::addColumn<double>("drawn");
        QTest::addColumn<bool>("memberGone");
        QTest::addColumn<double>("balance");
        QTest::newRow("plain") << 0.0 << false << 100.0;
        QTest::newRow("more than is left") << 200.0 << false << -100.0;
        QTest::newRow("member gone") << 0.0 << true << 0.0;
    }

    void deleting()
    {
        QFETCH(double, drawn);
        QFETCH(bool, memberGone);
        DbFixture fixture;
        addMember("K001", 100);
        SaveRecharge(db(), recharge(100, 120), numbersOn(db()));
        db().execute("update dd_khmcb set ye=ye- :d where khbh='K001'", {{"d", drawn}});
        if (memberGone)
            db().execute("delete from dd_khmcb");
        QVERIFY(DeleteRecharge(db(), firstIid()));
        QCOMPARE(recharges(), QStringList());
        QTEST(balance(), "balance");
        QVERIFY(!DeleteRecharge(db(), firstIid()));
        QVERIFY(!ChangeRecharge(db(), 1, change(1, 1)).changed);
    }

    // Two PCs recharge one member at once: both count.
    void twoPcsRechargeOneMember()
    {
        DbFixture fixture;
        addMember("K001", 100);
        const QStringList outcomes = OnTwoPcsAtOnce([](Connection &pc, int number) {
            const RechargeSaved saved = SaveRecharge(pc, recharge(50, 60 + number * 10), numbersOn(pc));
            return saved.saved ? saved.number : QString("refused");
        });
        QCOMPARE(QSet<QString>(outcomes.begin(), outcomes.end()),
                 (QSet<QString>{"CZ2605100010001", "CZ2605100010002"}));
        QCOMPARE(balance(), 230.0);
        // The second recharge starts from the balance the first left.
        QSqlQuery rows = db().run("select qje,hje from dd_khczb order by djh");
        QVERIFY(rows.next());
        const double firstAfter = rows.value(1).toDouble();
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toDouble(), firstAfter);
        QCOMPARE(rows.value(1).toDouble(), 230.0);
    }

    // Two PCs of one operator recharge two members at once: the PC that
    // finds its number taken takes the next.
    void twoPcsTakeTheSameNumber()
    {
        DbFixture fixture;
        addMember("K001", 0);
        addMember("K002", 0);
        const QStringList outcomes = OnTwoPcsAtOnce([](Connection &pc, int number) {
            return SaveRecharge(pc, recharge(10, 10, number ? "K002" : "K001"), numbersOn(pc)).number;
        });
        QCOMPARE(QSet<QString>(outcomes.begin(), outcomes.end()),
                 (QSet<QString>{"CZ2605100010001", "CZ2605100010002"}));
        QCOMPARE(balance("K001") + balance("K002"), 20.0);
    }

    // Two PCs delete one recharge at once: it comes off once.
    void twoPcsDeleteOneRecharge()
    {
        DbFixture fixture;
        addMember("K001", 100);
        SaveRecharge(db(), recharge(100, 120), numbersOn(db()));
        const qlonglong iid = firstIid();
        const QStringList outcomes = OnTwoPcsAtOnce(
            [iid](Connection &pc, int) { return DeleteRecharge(pc, iid) ? QString("deleted") : QString("gone"); });
        QCOMPARE(outcomes.count("deleted"), 1);
        QCOMPARE(outcomes.count("gone"), 1);
        QCOMPARE(balance(), 100.0);
    }

    // One PC changes a recharge while another deletes it: whichever comes
    // first, the balance ends without the recharge.
    void onePcChangesWhileAnotherDeletes()
    {
        DbFixture fixture;
        addMember("K001", 100);
        SaveRecharge(db(), recharge(100, 120), numbersOn(db()));
        const qlonglong iid = firstIid();
        const QStringList outcomes = OnTwoPcsAtOnce([iid](Connection &pc, int number) {
            if (number == 0)
                return ChangeRecharge(pc, iid, change(100, 150)).changed ? QString("changed") : QString("gone");
            return DeleteRecharge(pc, iid) ? QString("deleted") : QString("gone");
        });
        QCOMPARE(outcomes.value(1), QString("deleted"));
        QCOMPARE(recharges(), QStringList());
        QCOMPARE(balance(), 100.0);
    }

    // Two PCs change one recharge at once: the balance holds the amount the
    // row ends with.
    void twoPcsChangeOneRecharge()
    {
        DbFixture fixture;
        addMember("K001", 100);
        SaveRecharge(db(), recharge(100, 120), numbersOn(db()));
        const qlonglong iid = firstIid();
        OnTwoPcsAtOnce([iid](Connection &pc, int number) {
            ChangeRecharge(pc, iid, change(100, number ? 150 : 90));
            return QString("changed");
        });
        const double kept = db().scalar("select kxhje from dd_khczb").toDouble();
        QVERIFY(kept == 150 || kept == 90);
        QCOMPARE(balance(), 100 + kept);
    }
};

CHENGHE_DB_TEST_MAIN(TestRechargeStore)
#include "tst_rechargestore.moc"
