/*
 * Checks that storing, changing and deleting a slip keep the stock, the member's balance, the
 * receipts and the fees in step. One test lets two threads, each with its own connection, act on
 * the same slip at the same moment and works out from the messages which one won. The other
 * deletes a slip whose receipt would lift the balance up to or past the money bound. Results are
 * read back through dbhouse->adoconn and compared with figures recomputed from the stored rows.
 */
#include "core/dbware.h"
#include "dbfixture.h"
#include "platform/base/apperror.h"
#include "platform/db/connection.h"
#include "sliptest.h"
#include "documents/docstore.h"
#include "slips/slipstore.h"
#include "testmain.h"

#include <atomic>
#include <functional>
#include <thread>

using namespace SlipTest;

namespace {

const QString Number = "CK2605100010001";
// The stock of each of the three goods before a slip is stored. Together with the balance of 300
// and the receipt of 50 it gives the figures to expect, such as 300 - 50 = 250 while the slip
// stands.
const double Opening = 1000;
const double OpeningBalance = 300;
const double Receipt = 50;
// The unguarded store lost the race in 15 to 19 of 20 rounds.
const int Rounds = 12;

// Quantities of 80001, 80002 and 80003. The three lists share no number, so the stored quantities
// alone show whose change was kept.
const QList<double> Stored = {1, 2, 3};
const QList<double> ChangeA = {4, 5, 6};
const QList<double> ChangeB = {7, 8, 9};

using Move = std::function<void(Connection &)>;

// Two PCs, each on a connection of its own, released at the same moment;
// what each was told, "" when it succeeded.
QPair<QString, QString> race(const Move &a, const Move &b)
{
    // ready counts the PCs that have finished connecting and go releases them together. Without
    // this the first thread could be done before the second had connected, and there would be no
    // race.
    std::atomic<int> ready = 0;
    std::atomic<bool> go = false;
    const auto pc = [&](const Move &move, QString &told, const QString &name) {
        try {
            Connection db(name);
            try {
                db.openLike(dbhouse->adoconn);
            } catch (...) {
                // A failed connection has to count as ready too, or the main thread would wait for
                // it forever. The rethrown error then reaches the outer handler and becomes that
                // PC's message.
                ++ready;
                throw;
            }
            ++ready;
            while (!go)
                std::this_thread::yield();
            move(db);
        } catch (const AppError &error) {
            told = error.message();
        }
    };
    QString toldA, toldB;
    std::thread first(pc, std::cref(a), std::ref(toldA), QStringLiteral("pc_a"));
    std::thread second(pc, std::cref(b), std::ref(toldB), QStringLiteral("pc_b"));
    while (ready < 2)
        std::this_thread::yield();
    go = true;
    // Both threads must be joined before the messages are read, since they write into toldA and
    // toldB and use the moves by reference.
    first.join();
    second.join();
    return {toldA, toldB};
}

double number(const QString &sql, const QVariantMap &parameters = {})
{
    return dbhouse->adoconn.scalar(sql, parameters).toDouble();
}

// The stored slip's quantities of 80001..80003, empty when it is gone.
QList<double> storedQuantities()
{
    // The sum is null when no line matches, and such goods are skipped, so a deleted slip gives an
    // empty list and not three zeros.
    QList<double> quantities;
    for (const char *goods : {"80001", "80002", "80003"})
        if (const QVariant sl = dbhouse->adoconn.scalar(
                "select sum(sl) from dd_ckmxb where xsdh= :x and spbh= :s", {{"x", Number}, {"s", goods}});
            !sl.isNull())
            quantities << sl.toDouble();
    return quantities;
}

// Stock is the opening less what the stored lines took, and the member's
// balance the opening less the stored receipts drawn on it, each once.
void checkInvariants()
{
    // For the quantities 1, 2 and 3 the stock must be 999, 998 and 997. A slip taken off twice, or
    // given back twice, breaks the equation.
    for (const char *goods : {"80001", "80002", "80003"}) {
        const double taken = number("select coalesce(sum(sl),0) from dd_ckmxb where spbh= :s", {{"s", goods}});
        QCOMPARE(number("select kcsl from dd_kcb where spbh= :s and ckmc= :c", {{"s", goods}, {"c", QStringLiteral("总仓")}}),
                 Opening - taken);
    }
    const double drawn = number("select coalesce(sum(hkje),0) from dd_hkb where khbh='K001' and sffy= :y",
                                {{"y", QStringLiteral("是")}});
    QCOMPARE(number("select ye from dd_khmcb where khbh='K001'"), OpeningBalance - drawn);
    // At most one slip may exist, and it must have exactly one fee row and one receipt. The check
    // therefore fits only after the receipt is stored, or once the slip is gone again.
    const int headers = int(number("select count(*) from dd_ckhzb"));
    QVERIFY(headers <= 1);
    QCOMPARE(int(number("select count(*) from x_qtfyb")), headers);
    QCOMPARE(int(number("select count(*) from dd_hkb")), headers);
}

}

class TestDocStore : public QObject
{
    Q_OBJECT

private slots:
    // Two PCs delete, change, or change and delete the same stored slip at
    // once: one wins, the other is told and writes nothing, and stock and
    // balances count the slip exactly once.
    void twoPcsOnOneSlip_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("delete/delete") << "delete" << "delete";
        QTest::newRow("change/change") << "change A" << "change B";
        QTest::newRow("change/delete") << "change A" << "delete";
    }

    void twoPcsOnOneSlip()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        addGoods();
        Connection &db = dbhouse->adoconn;
        db.execute("update dd_kcb set kcsl = :k where ckmc = :c", {{"k", Opening}, {"c", QStringLiteral("总仓")}});
        db.execute("update dd_khmcb set ye = :ye where khbh = 'K001'", {{"ye", OpeningBalance}});
        // The expected texts come from the store's own functions, so the test checks which message
        // is given and not how it is worded.
        const QString changed = DocumentStore::changedMessage(QStringLiteral("业务单"), Number);
        const QString gone = DocumentStore::goneMessage(QStringLiteral("业务单"), Number);
        const QString changedBeforeDelete = DocumentStore::changedBeforeDeleteMessage(QStringLiteral("业务单"), Number);

        for (int round = 0; round < Rounds; ++round) {
            // The iid of the slip just stored goes into both moves, so each PC acts on the same
            // stored state and the slower one finds it replaced or gone.
            const qlonglong iid = StoreSlip(db, memberSlip(Number, Stored)).iid;
            // A member's receipt against the slip, drawn on the balance.
            RunInTransaction(db, [&] {
                // The columns khbh and sffy are what checkInvariants sums by, so the receipt
                // counts as drawn on the balance. The balance is lowered in the same transaction,
                // which keeps the two figures from ever being stored apart.
                insert("dd_hkb", {{"zddh", QString("CW%1").arg(round)}, {"qkdh", Number}, {"bz", QStringLiteral("应收款")},
                                  {"khbh", "K001"}, {"hkje", Receipt}, {"sffy", QStringLiteral("是")}});
                db.execute("update dd_khmcb set ye = ye - :r where khbh = 'K001'", {{"r", Receipt}});
            });
            checkInvariants();

            // Turns a name from the test table into a move. The iid and quantities are captured by
            // value, so the move doesn't depend on locals of this lambda.
            const auto move = [&](const QString &what) -> Move {
                if (what == "delete")
                    return [iid](Connection &pc) { DeleteSlip(pc, Number, iid); };
                const QList<double> quantities = what == "change A" ? ChangeA : ChangeB;
                return [iid, quantities](Connection &pc) { StoreSlip(pc, memberSlip(Number, quantities, iid)); };
            };
            const auto [toldFirst, toldSecond] = race(move(first), move(second));
            checkInvariants();

            // Exactly one lost; the stored slip is the winner's.
            QVERIFY2(toldFirst.isEmpty() != toldSecond.isEmpty(), qPrintable(toldFirst + " / " + toldSecond));
            const QString winner = toldFirst.isEmpty() ? first : second;
            const QString told = toldFirst.isEmpty() ? toldSecond : toldFirst;
            // When both did the same, the action alone fixes the loser's message: gone for
            // deletes, changed for changes. In the mixed case the winner decides: after a delete
            // the loser was changing and is told changed, and after a change the loser was
            // deleting and gets the message for a delete.
            if ((first == "delete") == (second == "delete"))
                QCOMPARE(told, first == "delete" ? gone : changed);
            else
                QCOMPARE(told, winner == "delete" ? changed : changedBeforeDelete);
            const QList<double> expected =
                winner == "delete" ? QList<double>{} : winner == "change A" ? ChangeA : ChangeB;
            QCOMPARE(storedQuantities(), expected);
            // A delete takes the receipt with it, while a change keeps it, and the new header must
            // still show the 50 as paid.
            QCOMPARE(number("select count(*) from dd_hkb"), winner == "delete" ? 0.0 : 1.0);
            if (winner != "delete")
                QCOMPARE(number("select yfkje from dd_ckhzb"), Receipt);

            // Clears the winner's slip so that the next round can store the same number again. The
            // balance must then be back at 300 and the stock at 3000, or errors would add up from
            // round to round.
            if (!expected.isEmpty())
                DeleteSlip(db, Number);
            checkInvariants();
            QCOMPARE(number("select ye from dd_khmcb where khbh='K001'"), OpeningBalance);
            QCOMPARE(number("select sum(kcsl) from dd_kcb where ckmc = :c", {{"c", QStringLiteral("总仓")}}), 3 * Opening);
        }
    }

    // Deleting a slip gives a member's receipts back to the balance, but
    // never past the money bound (1亿) that printouts spell: such a delete is
    // refused and leaves the slip, its receipts, stock and balance as stored.
    void deletingKeepsTheBalanceWithinTheMoneyBound_data()
    {
        QTest::addColumn<double>("balance");   // when the slip is deleted
        QTest::addColumn<double>("receipt");
        QTest::addColumn<QString>("refused");
        // 99999950 + 50 lands exactly on 100000000 and is still allowed; a cent more is refused.
        // An empty third value means the delete goes through.
        QTest::newRow("back up to the bound") << 99999950.0 << 50.0 << "";
        QTest::newRow("a cent past it") << 99999950.01 << 50.0
                                        << "删除业务单后会员余额将为100000000.01，不能大于100000000！";
        QTest::newRow("well past it") << 99999950.0 << 100.0
                                      << "删除业务单后会员余额将为100000050，不能大于100000000！";
    }

    void deletingKeepsTheBalanceWithinTheMoneyBound()
    {
        QFETCH(double, balance);
        QFETCH(double, receipt);
        QFETCH(QString, refused);
        DbFixture fixture;
        addShop();
        addGoods();
        Connection &db = dbhouse->adoconn;
        db.execute("update dd_kcb set kcsl = :k where ckmc = :c", {{"k", Opening}, {"c", QStringLiteral("总仓")}});
        StoreSlip(db, memberSlip(Number, Stored));
        insert("dd_hkb", {{"zddh", "CW1"}, {"qkdh", Number}, {"bz", QStringLiteral("应收款")}, {"khbh", "K001"},
                          {"hkje", receipt}, {"sffy", QStringLiteral("是")}});
        // Sets the balance outright after the receipt is stored, without taking the receipt off
        // it, so the row's figure is exactly what the delete starts from.
        db.execute("update dd_khmcb set ye = :ye where khbh = 'K001'", {{"ye", balance}});
        // Stays empty when nothing is thrown, so one comparison covers both the allowed and the
        // refused delete.
        QString told;
        try {
            DeleteSlip(db, Number);
        } catch (const AppError &error) {
            told = error.message();
        }
        QCOMPARE(told, refused);
        QCOMPARE(number("select ye from dd_khmcb where khbh='K001'"), refused.isEmpty() ? balance + receipt : balance);
        QCOMPARE(storedQuantities(), refused.isEmpty() ? QList<double>{} : Stored);
        QCOMPARE(number("select count(*) from dd_hkb"), refused.isEmpty() ? 0.0 : 1.0);
        // A refused delete must leave the 1 + 2 + 3 = 6 pieces taken, so the stock stays at 2994;
        // otherwise it returns to 3000.
        QCOMPARE(number("select sum(kcsl) from dd_kcb where ckmc = :c", {{"c", QStringLiteral("总仓")}}),
                 3 * Opening - (refused.isEmpty() ? 0 : 6));
    }
};

CHENGHE_DB_TEST_MAIN(TestDocStore)
#include "tst_docstore.moc"
