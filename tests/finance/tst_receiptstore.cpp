/*
 * Checks SaveReceipt and DeleteReceipt against the three places a receipt touches: its own row in
 * dd_hkb, the paid and unpaid amounts of its slip in dd_ckhzb, and the customer's balance in
 * dd_khmcb. Tests store one slip and one customer K001, save or delete receipts, and compare the
 * texts of money() and receipts(). Throughout, paid plus unpaid equals the slip's total, and a
 * member's receipt draws its amount from the balance. Later tests run the same calls on several
 * connections at once, where the final amounts must not depend on who came first.
 */
#include "core/dbware.h"
#include "dbfixture.h"
#include "finance/receiptstore.h"
#include "otherpc.h"
#include "platform/base/apperror.h"
#include "platform/db/connection.h"
#include "slips/slipstore.h"
#include "testmain.h"
#include "twopcs.h"

#include <QSqlQuery>

using Outcome = ReceiptSaved::Outcome;
// Lets a data table carry an Outcome in a column, whose cells QTest handles through the metatype
// system.
Q_DECLARE_METATYPE(Outcome)

class TestReceiptStore : public QObject
{
    Q_OBJECT

    static Connection &db() { return dbhouse->adoconn; }

    // `due` goes into both the total and the unpaid amount, with nothing paid. The customer is
    // K001, the one that addCustomer stores.
    static void addSlip(const QString &xsdh, double due)
    {
        db().execute("insert into dd_ckhzb(xsdh,khbh,khmc,hjyskje,yfkje,wfkje) values(:x,'K001',:m,:d,0,:d)",
                     {{"x", xsdh}, {"m", QStringLiteral("红星剧团")}, {"d", due}});
    }

    // `sffy` is 是 for a member and 否 for others. It is independent of the flag a receipt carries,
    // which the tests of deleting rely on.
    static void addCustomer(const QString &sffy, double ye)
    {
        db().execute("insert into dd_khmcb(khbh,khmc,sffy,fydj,ye) values('K001',:m,:s,:g,:ye)",
                     {{"m", QStringLiteral("红星剧团")}, {"s", sffy}, {"g", QStringLiteral("金卡")}, {"ye", ye}});
    }

    // Matches the slip and customer that the tests store. `member` sets the receipt's own flag,
    // whatever the customer row says. With settledUnpaid empty, the receipt is saved without
    // comparing the slip's unpaid amount to an expected one.
    static ReceiptRecord receipt(double amount, bool member, const QString &number = "CW2605100010001")
    {
        return {.number = number, .handNumber = "S-1", .slip = "CK2605100010001", .customer = "K001",
                .customerName = QStringLiteral("红星剧团"), .phone = "0571-1", .summary = QStringLiteral("首付"),
                .method = QStringLiteral("现金"), .amount = amount, .date = QDate(2026, 5, 10),
                .operatorCode = "admin", .member = member ? QStringLiteral("是") : QStringLiteral("否"), .grade = QStringLiteral("金卡"),
                .settledUnpaid = std::nullopt};
    }

    // The fallback SaveReceipt asks for when the receipt's number is taken. It ends in 9, unlike
    // the numbers the tests pass in, so its use shows in the result.
    static QString nextNumber() { return "CW2605100010009"; }

    // The slip's paid and unpaid amounts and the balance, as stored.
    static QString money()
    {
        // Reads as "300/507 ye 200": paid, unpaid, balance. A missing slip or customer gives a
        // text of its own, so the refusal tests can compare before and after even when the slip is
        // deleted.
        QSqlQuery slip = db().run("select yfkje,wfkje from dd_ckhzb where xsdh='CK2605100010001'");
        QString text = slip.next() ? QString("%1/%2").arg(slip.value(0).toDouble()).arg(slip.value(1).toDouble())
                                   : QString("no slip");
        const QVariant ye = db().scalar("select ye from dd_khmcb where khbh='K001'");
        return text + " ye " + (ye.isValid() ? QString::number(ye.toDouble()) : QString("none"));
    }

    // One entry for each receipt: number, amount, balance before, balance after and member flag.
    // An empty text means that no receipt is stored.
    static QString receipts()
    {
        QSqlQuery rows = db().run("select zddh,hkje,qye,hye,sffy from dd_hkb order by zddh");
        QStringList text;
        while (rows.next())
            text << QString("%1 %2 %3 %4 %5")
                        .arg(rows.value(0).toString())
                        .arg(rows.value(1).toDouble())
                        .arg(rows.value(2).toDouble())
                        .arg(rows.value(3).toDouble())
                        .arg(rows.value(4).toString());
        return text.join("; ");
    }

private slots:
    // A receipt against a slip of 807 of a customer holding 500.
    void saving_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("member");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("money");
        QTest::addColumn<QString>("receipts");
        const Outcome saved = Outcome::Saved;
        // A non-member's receipt settles the slip but leaves the balance of 500 alone, and records
        // 0 as balance before and after.
        QTest::newRow("non-member") << 300.0 << false << saved << "300/507 ye 500"
                                    << QStringLiteral("CW2605100010001 300 0 0 否");
        QTest::newRow("member draws the balance") << 300.0 << true << saved << "300/507 ye 200"
                                                  << QStringLiteral("CW2605100010001 300 500 200 是");
        QTest::newRow("zero") << 0.0 << true << saved << "0/807 ye 500" << QStringLiteral("CW2605100010001 0 500 500 是");
        // A negative amount runs both sums backwards: unpaid 807 + 20 = 827 and balance 500 + 20 =
        // 520.
        QTest::newRow("negative gives back") << -20.0 << true << saved << "-20/827 ye 520"
                                             << QStringLiteral("CW2605100010001 -20 500 520 是");
        // The whole balance may be drawn. The limit is passed by the next row, where 500.01
        // exceeds 500 and nothing is written.
        QTest::newRow("amount = balance") << 500.0 << true << saved << "500/307 ye 0"
                                          << QStringLiteral("CW2605100010001 500 500 0 是");
        QTest::newRow("one cent short") << 500.01 << true << Outcome::ShortOfBalance << "0/807 ye 500" << "";
        // The receipt keeps 0.125 and 499.875 unrounded, while the slip and the customer hold
        // whole cents. Both halves land on the even cent: 0.125 becomes 0.12, leaving 806.88
        // unpaid, and 499.875 becomes 499.88.
        QTest::newRow("sub-cent") << 0.125 << true << saved << "0.12/806.88 ye 499.88"
                                  << QStringLiteral("CW2605100010001 0.125 500 499.875 是");
    }

    void saving()
    {
        QFETCH(double, amount);
        QFETCH(bool, member);
        QFETCH(Outcome, outcome);
        DbFixture fixture;
        addSlip("CK2605100010001", 807);
        addCustomer(member ? QStringLiteral("是") : QStringLiteral("否"), 500);
        const ReceiptSaved saved = SaveReceipt(db(), receipt(amount, member), nextNumber);
        QCOMPARE(saved.outcome, outcome);
        QTEST(money(), "money");
        QTEST(receipts(), "receipts");
        // A refusal for lack of balance also returns the stored balance, here untouched at 500.
        if (outcome == Outcome::ShortOfBalance)
            QCOMPARE(saved.balance, 500.0);
    }

    // Above the unpaid amount the slip goes negative: it counts as paid.
    void aReceiptAboveTheUnpaidAmount()
    {
        DbFixture fixture;
        addSlip("CK2605100010001", 807);
        addCustomer(QStringLiteral("否"), 0);
        QCOMPARE(SaveReceipt(db(), receipt(1000, false), nextNumber).outcome, Outcome::Saved);
        QCOMPARE(money(), QString("1000/-193 ye 0"));
    }

    void theStoredRowAsWritten()
    {
        DbFixture fixture;
        addSlip("CK2605100010001", 807);
        addCustomer(QStringLiteral("否"), 0);
        ReceiptRecord undated = receipt(50, false);
        // An empty date has to arrive in djrq as null, not as an empty text.
        undated.date = QString();
        SaveReceipt(db(), undated, nextNumber);
        QSqlQuery row = db().run("select * from dd_hkb");
        QVERIFY(row.next());
        QCOMPARE(row.value("qkdh").toString(), QString("CK2605100010001"));
        QCOMPARE(row.value("sgdh").toString(), QString("S-1"));
        // receipt() sets no such text, yet the stored row carries it. The row planted in
        // aTakenNumberGivesWay has the same mark.
        QCOMPARE(row.value("bz").toString(), QStringLiteral("应收款"));
        QCOMPARE(row.value("czy").toString(), QString("admin"));
        QCOMPARE(row.value("skfs").toString(), QStringLiteral("现金"));
        QVERIFY(row.value("djrq").isNull());
        QVERIFY(row.value("kprq").isNull());
        QCOMPARE(row.value("sfkp").toString(), QString(""));
    }

    // What another PC did meanwhile refuses the receipt and nothing is written.
    void refusals_data()
    {
        // The statement runs after the receipt was prepared and before it is saved, in place of
        // the other PC.
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<Outcome>("outcome");
        QTest::newRow("slip deleted") << "delete from dd_ckhzb" << Outcome::SlipGone;
        // Paid and unpaid still add up to 807, but the unpaid amount is no longer the 807 that the
        // receipt expects.
        QTest::newRow("another receipt before 结清") << "update dd_ckhzb set yfkje=100,wfkje=707"
                                                  << Outcome::UnpaidChanged;
        // The slip still matches, so the check of the balance decides: 300 is more than 50.
        QTest::newRow("balance spent") << "update dd_khmcb set ye=50" << Outcome::ShortOfBalance;
    }

    void refusals()
    {
        QFETCH(QString, meanwhile);
        QFETCH(Outcome, outcome);
        DbFixture fixture;
        addSlip("CK2605100010001", 807);
        addCustomer(QStringLiteral("是"), 500);
        ReceiptRecord settled = receipt(300, true);
        // The unpaid amount the user settled on. SaveReceipt compares it with the stored one and
        // refuses when they differ.
        settled.settledUnpaid = 807;
        db().execute(meanwhile);
        // Taken after the other PC's statement, which itself changes these amounts; what counts is
        // that SaveReceipt adds nothing to that.
        const QString before = money();
        const ReceiptSaved saved = SaveReceipt(db(), settled, nextNumber);
        QCOMPARE(saved.outcome, outcome);
        QCOMPARE(money(), before);
        QCOMPARE(receipts(), QString());
        // The refusal hands back the amounts now stored, so the caller can see what the slip has
        // become.
        if (outcome == Outcome::UnpaidChanged) {
            QCOMPARE(saved.paid, 100.0);
            QCOMPARE(saved.unpaid, 707.0);
        }
    }

    // The counterpart to the refusals: an expected unpaid amount that still matches lets the
    // receipt through, and the slip ends with nothing unpaid.
    void aSettledAmountStillStoredIsSaved()
    {
        DbFixture fixture;
        addSlip("CK2605100010001", 807);
        addCustomer(QStringLiteral("否"), 0);
        ReceiptRecord settled = receipt(807, false);
        settled.settledUnpaid = 807;
        QCOMPARE(SaveReceipt(db(), settled, nextNumber).outcome, Outcome::Saved);
        QCOMPARE(money(), QString("807/0 ye 0"));
    }

    // The number was stored meanwhile: the receipt takes the next one.
    void aTakenNumberGivesWay()
    {
        DbFixture fixture;
        addSlip("CK2605100010001", 807);
        addCustomer(QStringLiteral("否"), 0);
        // The planted receipt of 7 does not touch the slip's own amounts, which stay at 0 paid.
        // The result of 307 paid shows that the paid amount is summed from the slip's stored
        // receipts, not added to the old figure: 7 + 300 = 307, and 807 - 307 = 500.
        db().execute("insert into dd_hkb(zddh,qkdh,bz,hkje) values('CW2605100010001','CK2605100010001',:bz,7)",
                     {{"bz", QStringLiteral("应收款")}});
        const ReceiptSaved saved = SaveReceipt(db(), receipt(300, false), nextNumber);
        QCOMPARE(saved.number, QString("CW2605100010009"));
        QCOMPARE(money(), QString("307/500 ye 0"));
    }

    // A failing statement after the receipt's insert takes it back.
    void aFailureWritesNothing()
    {
        DbFixture fixture;
        addSlip("CK2605100010001", 807);
        addCustomer(QStringLiteral("是"), 500);
        // Takes away a column that the update of the slip needs, so the save fails partway. The
        // name is put back afterwards, as the next save needs it.
        db().execute("alter table dd_ckhzb rename column hjyskje to hjyskje_gone");
        QVERIFY_THROWS_EXCEPTION(AppError, SaveReceipt(db(), receipt(300, true), nextNumber));
        db().execute("alter table dd_ckhzb rename column hjyskje_gone to hjyskje");
        QCOMPARE(receipts(), QString());
        QCOMPARE(money(), QString("0/807 ye 500"));

        // The same for deleting: with a receipt stored, the failing delete must leave the receipt,
        // the slip and the balance as this save made them.
        SaveReceipt(db(), receipt(300, true), nextNumber);
        db().execute("alter table dd_ckhzb rename column hjyskje to hjyskje_gone");
        QVERIFY_THROWS_EXCEPTION(AppError, DeleteReceipt(db(), "CW2605100010001"));
        db().execute("alter table dd_ckhzb rename column hjyskje_gone to hjyskje");
        QCOMPARE(receipts(), QStringLiteral("CW2605100010001 300 500 200 是"));
        QCOMPARE(money(), QString("300/507 ye 200"));
    }

    // Deleting gives back what the stored receipt did, whatever the customer
    // is now: its own member flag decides the refund.
    void deleting_data()
    {
        QTest::addColumn<bool>("memberReceipt");
        QTest::addColumn<QString>("customerNow");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("money");
        QTest::newRow("member receipt") << true << QStringLiteral("是") << 300.0 << "0/807 ye 500";
        // Saving drew nothing, so deleting must give nothing back. Going by the customer's present
        // flag would raise the balance to 800.
        QTest::newRow("non-member receipt of a member now") << false << QStringLiteral("是") << 300.0 << "0/807 ye 500";
        // The receipt drew 300 while the customer was a member. Going by the present flag would
        // leave the balance at 200.
        QTest::newRow("member receipt of a former member") << true << QStringLiteral("否") << 300.0 << "0/807 ye 500";
        // Saving leaves a balance of 499.88, and adding back 0.125 makes 500.005, so the refund
        // has to be brought to whole cents to end at 500.
        QTest::newRow("sub-cent leaves no residue") << true << QStringLiteral("是") << 0.125 << "0/807 ye 500";
    }

    void deleting()
    {
        QFETCH(bool, memberReceipt);
        QFETCH(QString, customerNow);
        QFETCH(double, amount);
        DbFixture fixture;
        addSlip("CK2605100010001", 807);
        addCustomer(QStringLiteral("是"), 500);
        SaveReceipt(db(), receipt(amount, memberReceipt), nextNumber);
        // Changes the customer between saving and deleting; the flag stored with the receipt stays
        // as it was.
        db().execute("update dd_khmcb set sffy= :s", {{"s", customerNow}});
        DeleteReceipt(db(), "CW2605100010001");
        QTEST(money(), "money");
        QCOMPARE(receipts(), QString());
    }

    // The amount given back never takes the balance past the money bound:
    // such a delete is refused and the receipt stays.
    void deletingNearTheMoneyBound()
    {
        DbFixture fixture;
        addSlip("CK2605100010001", 807);
        addCustomer(QStringLiteral("是"), 500);
        SaveReceipt(db(), receipt(300, true), nextNumber);
        // Giving back 300 would make 100000100.5, which is above the bound of 100000000.
        db().execute("update dd_khmcb set ye= 99999800.5");
        try {
            DeleteReceipt(db(), "CW2605100010001");
            QFAIL("deleted past the money bound");
        } catch (const AppError &error) {
            QCOMPARE(error.message(), QStringLiteral("删除收款记录后会员余额将为100000100.5，不能大于100000000！"));
        }
        QCOMPARE(receipts(), QStringLiteral("CW2605100010001 300 500 200 是"));
        // Compared as a number, because money() formats to six significant digits and would lose
        // the end of a balance this large.
        QCOMPARE(db().scalar("select ye from dd_khmcb").toDouble(), 99999800.5);
    }

    void aReceiptGoneIsNotDeleted()
    {
        DbFixture fixture;
        addSlip("CK2605100010001", 807);
        addCustomer(QStringLiteral("是"), 500);
        QVERIFY_THROWS_EXCEPTION(AppError, DeleteReceipt(db(), "CW2605100010001"));
        // The call above checks the type of the exception and this one its message. Since the
        // first refusal wrote nothing, the second meets the same state.
        try {
            DeleteReceipt(db(), "CW2605100010001");
        } catch (const AppError &error) {
            QCOMPARE(error.message(), ReceiptGoneMessage());
        }
        QCOMPARE(money(), QString("0/807 ye 500"));
    }

    // A receipt queued behind another PC's saved change of its slip, while a
    // third PC holds the slip: it is booked against the slip as changed.
    void aReceiptFollowsASavedChangeOfItsSlip()
    {
        DbFixture fixture;
        addSlip("CK2605100010001", 807);
        addCustomer(QStringLiteral("否"), 500);
        const qlonglong loaded = db().scalar("select iid from dd_ckhzb where xsdh='CK2605100010001'").toLongLong();
        // Holds the slip's row locked, so the two PCs that join below have to wait, in the order
        // in which they join.
        LockQueue queue(db().forUpdate("select iid from dd_ckhzb where xsdh='CK2605100010001'"));
        queue.join([loaded](Connection &pc) {
            // Raises the slip's total from 807 to 900. loadedIid names the row the editing PC had
            // opened.
            const SlipRecord changed{.number = "CK2605100010001", .loadedIid = loaded, .loadedFlags = {},
                                     .header = {{"khbh", "K001"}, {"khmc", QStringLiteral("红星剧团")}, {"hjyskje", 900}},
                                     .lines = {}, .fees = {}};
            StoreSlip(pc, changed);
            return QString("saved");
        });
        queue.join([](Connection &pc) {
            const ReceiptSaved saved = SaveReceipt(pc, receipt(300, false), nextNumber);
            return saved.outcome == Outcome::Saved ? saved.number : QString("refused");
        });
        // Releasing the lock lets the change through first and the receipt after it; the outcomes
        // come back in the order of joining.
        QCOMPARE(queue.release(), (QStringList{"saved", "CW2605100010001"}));
        // Booked against the new total: 900 - 300 = 600. The receipt is a non-member's, so the
        // balance stays at 500.
        QCOMPARE(money(), QString("300/600 ye 500"));
        // The change stored the slip under a new iid, so a receipt that waited for the old row has
        // to find the slip again by its number.
        QVERIFY(db().scalar("select iid from dd_ckhzb").toLongLong() != loaded);
    }

    // Two PCs receive against one slip from one member at once: both count,
    // each from the balance the other left.
    void twoPcsReceiveAtOnce()
    {
        DbFixture fixture;
        addSlip("CK2605100010001", 807);
        addCustomer(QStringLiteral("是"), 500);
        const QStringList outcomes = OnTwoPcsAtOnce([](Connection &pc, int number) {
            // PC 0 receives 100 and PC 1 receives 200, each under a number of its own, so the
            // fallback is not needed.
            const ReceiptSaved saved = SaveReceipt(
                pc, receipt(100 + number * 100, true, QString("CW260510001000%1").arg(number + 1)), [] {
                    return QString("CW2605100010009");
                });
            return saved.outcome == Outcome::Saved ? saved.number : QString("refused");
        });
        QCOMPARE(outcomes, (QStringList{"CW2605100010001", "CW2605100010002"}));
        QCOMPARE(money(), QString("300/507 ye 200"));
        // Sorted so that the receipt starting from 500 comes first, whichever PC wrote it. It
        // leaves 400 or 300, the other must start from exactly that, and both orders end at 200.
        QSqlQuery rows = db().run("select qye,hye from dd_hkb order by qye desc");
        QVERIFY(rows.next());
        const double firstAfter = rows.value(1).toDouble();
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toDouble(), firstAfter);
        QCOMPARE(rows.value(1).toDouble(), 200.0);
    }

    // Two PCs each draw 80 from 100: one is refused.
    void twoPcsCannotOverdraw()
    {
        DbFixture fixture;
        addSlip("CK2605100010001", 807);
        addCustomer(QStringLiteral("是"), 100);
        // Whoever comes second finds 20 left and is refused. Which PC that is varies, so the
        // outcomes are counted instead of compared by position.
        const QStringList outcomes = OnTwoPcsAtOnce([](Connection &pc, int number) {
            const ReceiptSaved saved = SaveReceipt(pc, receipt(80, true, QString("CW260510001000%1").arg(number + 1)),
                                                   [] { return QString("CW2605100010009"); });
            return saved.outcome == Outcome::Saved ? QString("saved") : QString("refused");
        });
        QCOMPARE(outcomes.count("saved"), 1);
        QCOMPARE(outcomes.count("refused"), 1);
        QCOMPARE(money(), QString("80/727 ye 20"));
    }

    // One PC deletes a receipt while another receives against the same slip
    // and member: the slip and the balance hold both.
    void onePcDeletesWhileAnotherReceives()
    {
        DbFixture fixture;
        addSlip("CK2605100010001", 807);
        addCustomer(QStringLiteral("是"), 500);
        SaveReceipt(db(), receipt(300, true), nextNumber);
        // Both orders lead to the same amounts. Deleting first goes from 500 to 450 by the new
        // receipt; receiving first goes from 200 to 150, and the refund of 300 makes 450. The slip
        // ends with 50 paid either way.
        const QStringList outcomes = OnTwoPcsAtOnce([](Connection &pc, int number) {
            if (number == 0) {
                DeleteReceipt(pc, "CW2605100010001");
                return QString("deleted");
            }
            return SaveReceipt(pc, receipt(50, true, "CW2605100010002"), [] { return QString("CW2605100010009"); })
                .number;
        });
        QCOMPARE(outcomes, (QStringList{"deleted", "CW2605100010002"}));
        QCOMPARE(money(), QString("50/757 ye 450"));
    }

    // Two PCs delete one receipt at once: it is reversed once.
    void twoPcsDeleteOneReceipt()
    {
        DbFixture fixture;
        addSlip("CK2605100010001", 807);
        addCustomer(QStringLiteral("是"), 500);
        SaveReceipt(db(), receipt(300, true), nextNumber);
        // A second receipt stays behind so that a double reversal would show. Before the deletes
        // the balance is 100; one refund makes 400, two would make 700.
        SaveReceipt(db(), receipt(100, true, "CW2605100010002"), nextNumber);
        const QStringList outcomes = OnTwoPcsAtOnce([](Connection &pc, int) {
            DeleteReceipt(pc, "CW2605100010001");
            return QString("deleted");
        });
        QCOMPARE(outcomes.count("deleted"), 1);
        // The PC that comes second gets the exception for a missing receipt, which OnTwoPcsAtOnce
        // returns as a text starting with "error: ".
        QCOMPARE(outcomes.count("error: " + ReceiptGoneMessage()), 1);
        QCOMPARE(money(), QString("100/707 ye 400"));
    }
};

CHENGHE_DB_TEST_MAIN(TestReceiptStore)
#include "tst_receiptstore.moc"
