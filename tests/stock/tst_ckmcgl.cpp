/*
 * Runs the warehouse window through its own widgets and checks what it leaves in the database, in
 * its list and in the messages it shows. A test sets up the database, seeds rows by plain SQL,
 * opens the window, then types an entry or picks a row and presses a button. A scripted responder
 * stands in for the operator, so it has to exist before a button that asks or refuses is pressed.
 * The last tests leave the window out and run StoreWarehouse and DeleteWarehouse from two
 * connections at once, where the outcome must hold whichever PC comes first.
 */
#include "core/dbware.h"
#include "dbfixture.h"
#include "formdriver.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"
#include "responder.h"
#include "stock/ckmcgl.h"
#include "testmain.h"
#include "twopcs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>

namespace {

// Seeding and checking go through the connection held by dbhouse, the object whose qckcx feeds the
// list, so a test needs its DbFixture before calling this.
Connection &shared()
{
    return dbhouse->adoconn;
}

// Goes past the window's checks, so a test can seed what it likes, such as two warehouses of one
// name.
void addWarehouse(const QString &code, const QString &name, const QString &mark)
{
    shared().execute("insert into dd_ckmcb (ckbh, ckmc, sfzck) values (:b, :m, :z)",
                     {{"b", code}, {"m", name}, {"z", mark}});
}

// Stock names its warehouse by ckmc, not by ckbh. Two warehouses of one name therefore share their
// stock rows, which the delete tests depend on.
void addStock(const QString &code, const QString &warehouse, double quantity)
{
    shared().execute("insert into dd_kcb (spbh, ckmc, kcsl) values (:s, :c, :q)",
                     {{"s", code}, {"c", warehouse}, {"q", quantity}});
}

// Every warehouse as "code name mark", in iid order.
QStringList warehouses()
{
    QStringList all;
    // The query starts before the first row, so calling next() in the condition also copes with an
    // empty table. It lives no longer than the loop, which leaves no open result on the shared
    // connection.
    for (QSqlQuery row = shared().run("select ckbh, ckmc, sfzck from dd_ckmcb order by iid"); row.next();)
        all << row.value(0).toString() + " " + row.value(1).toString() + " " + row.value(2).toString();
    return all;
}

// Every stock row as "goods@warehouse", sorted.
QStringList stock()
{
    QStringList all;
    for (QSqlQuery row = shared().run("select spbh, ckmc from dd_kcb"); row.next();)
        all << row.value(0).toString() + "@" + row.value(1).toString();
    // The select has no order of its own, so sorting here is what makes the comparison with a
    // fixed list possible. Quantities are left out: these tests ask whether a row survives.
    all.sort();
    return all;
}

// Owns the open window for one test. Declare it after the DbFixture: locals are destroyed in
// reverse order, so the form then closes while the fixture still stands.
struct Window
{
    QPointer<TFormckmcgl> form = new TFormckmcgl;

    Window()
    {
        form->resize(900, 500);
        form->show();
        form->activateWindow();
        // A missing activation is a warning and not a failure, so a test can still go on where the
        // desktop gives no focus.
        if (!QTest::qWaitForWindowActive(form))
            qWarning("the warehouse window did not become active");
    }
    ~Window()
    {
        if (form) {
            // If closing already destroyed the form, the QPointer is null by the next line and the
            // delete does nothing; otherwise that delete frees it.
            form->close();
            delete form;
        }
    }
    TFormckmcgl *operator->() const { return form; }

    // Enters a whole warehouse and presses store. The fields are cleared first because a refused
    // entry keeps its text, and new typing would otherwise join it. The mark is set as edit text
    // so that values such as "x" or "主" can be tried too.
    void type(const QString &code, const QString &name, const QString &mark)
    {
        form->Edit2->clear();
        typeText(form->Edit2, code);
        form->Edit1->clear();
        typeText(form->Edit1, name);
        form->ComboBox1->setEditText(mark);
        form->BitBtn1->click();
    }
    // Reads the dataset rather than the painted grid, in the dataset's row order, so the result
    // also shows how the list is sorted.
    QStringList listed() const
    {
        QStringList names;
        const DataSet &rows = *dbhouse->qckcx;
        for (int row = 0; row < rows.recordCount(); ++row)
            names << rows.value(row, "ckmc").toString();
        return names;
    }
    // The operator clicks the row of the warehouse with this code.
    void pick(const QString &code)
    {
        // A failed QVERIFY returns from this helper alone. The test is marked as failed but
        // carries on with whatever row was current.
        QVERIFY(clickRow(form->DBGrid1, code));
    }
};

}

class TestWarehouses : public QObject
{
    Q_OBJECT

private slots:
    void theWindowListsByNameAndStartsWithAnEmptyEntry()
    {
        DbFixture fixture;
        addWarehouse("02", QStringLiteral("分仓"), QStringLiteral("否"));
        addWarehouse("01", QStringLiteral("总仓"), QStringLiteral("是"));
        addWarehouse("03", QStringLiteral("东仓"), QStringLiteral("否"));
        Window window;
        // Insert order would give 分仓, 总仓, 东仓 and code order 总仓, 分仓, 东仓, so this result can come
        // from neither: the sort is by name.
        QCOMPARE(window.listed(), (QStringList{QStringLiteral("东仓"), QStringLiteral("分仓"), QStringLiteral("总仓")}));
        QCOMPARE(window->Edit1->text(), QString());
        QCOMPARE(window->ComboBox1->currentText(), QStringLiteral("否"));
    }

    // What each entry comes to, with 总仓 already the main warehouse.
    void marksAndRefusals_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("stored");   // the new row, or none
        // The existing 总仓 is marked 是, so a second 是 is refused although both code and name are
        // new.
        QTest::newRow("a second main warehouse") << "09" << "南仓" << "是" << "存在一个主仓库，不能再保存！" << "";
        // Names need not be unique: the same name is stored again under another code, with no
        // message.
        QTest::newRow("a name that exists") << "09" << "总仓" << "否" << "" << "09 总仓 否";
        QTest::newRow("another mark") << "09" << "南仓" << "x" << "" << "09 南仓 x";
        // The check is for empty text and does not trim. A blank code and a blank name, joined by
        // the two separators, give four spaces before 否.
        QTest::newRow("blanks pass") << " " << " " << "否" << "" << "    否";
        // This row and the two after it leave one field empty apiece, so the message shows which
        // check refused the entry.
        QTest::newRow("no code") << "" << "南仓" << "否" << "分店编号，不能为空" << "";
        QTest::newRow("no name") << "09" << "" << "否" << "分店名称，不能为空" << "";
        QTest::newRow("no mark") << "09" << "南仓" << "" << "是否主仓库，不能为空" << "";
    }

    void marksAndRefusals()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, mark);
        QFETCH(QString, told);
        QFETCH(QString, stored);
        DbFixture fixture;
        addWarehouse("01", QStringLiteral("总仓"), QStringLiteral("是"));
        Window window;
        ScriptedResponder responder;
        window.type(code, name, mark);
        // An empty `told` means that no message at all is expected: a successful store is silent.
        QCOMPARE(responder.texts(), told.isEmpty() ? QStringList() : QStringList{told});
        const QStringList expected = stored.isEmpty() ? QStringList{QStringLiteral("01 总仓 是")}
                                                      : QStringList{QStringLiteral("01 总仓 是"), stored};
        QCOMPARE(warehouses(), expected);
        if (told.isEmpty()) {
            // Stored: the entry is empty, the mark too, and the list shows the new row.
            QCOMPARE(window->Edit1->text(), QString());
            QCOMPARE(window->Edit2->text(), QString());
            QCOMPARE(window->ComboBox1->currentText(), QString());
            QCOMPARE(window.listed().size(), 2);
            // Pressing store again on the emptied entry brings the message about the code, though
            // name and mark are empty as well, so the code is checked first.
            window->BitBtn1->click();
            QCOMPARE(responder.lastText(), QStringLiteral("分店编号，不能为空"));
        } else {
            QCOMPARE(window->Edit1->text(), name);   // a refused entry stays as typed
            QCOMPARE(window->ComboBox1->currentText(), mark);
        }
    }

    // A mark other than "是" is no main warehouse: the first main one is taken.
    void aMainWarehouseOnlyWhileThereIsNone()
    {
        DbFixture fixture;
        Window window;
        ScriptedResponder responder;
        window.type("01", QStringLiteral("分仓"), QStringLiteral("主"));
        window.type("02", QStringLiteral("总仓"), QStringLiteral("是"));
        QCOMPARE(responder.texts(), QStringList());
        // The earlier 主 did not count as a main warehouse, so 02 was taken with 是. Now one exists,
        // and 03 is refused without being stored.
        window.type("03", QStringLiteral("东仓"), QStringLiteral("是"));
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("存在一个主仓库，不能再保存！")});
        QCOMPARE(warehouses(), (QStringList{QStringLiteral("01 分仓 主"), QStringLiteral("02 总仓 是")}));
    }

    // Deleting a warehouse takes its stock with it, unless another warehouse
    // keeps the name; the stock then belongs to that one.
    void deletingKeepsTheStockOfANameThatRemains()
    {
        DbFixture fixture;
        addWarehouse("01", QStringLiteral("总仓"), QStringLiteral("是"));
        addWarehouse("02", QStringLiteral("分仓"), QStringLiteral("否"));
        addWarehouse("03", QStringLiteral("分仓"), QStringLiteral("否"));
        addStock("80001", QStringLiteral("总仓"), 5);
        addStock("80001", QStringLiteral("分仓"), 2);
        addStock("80002", QStringLiteral("分仓"), -1);
        Window window;
        ScriptedResponder responder;

        // Warehouse 02 shares its name with 03. Declining the question must leave all three rows.
        window.pick("02");
        responder.answer(false);
        window->BitBtn4->click();
        QCOMPARE(warehouses().size(), 3);

        // The pick still holds after the declined question, so the second press deletes 02 without
        // another click on the row.
        responder.answer(true);
        window->BitBtn4->click();
        QCOMPARE(responder.requests.last().text, QStringLiteral("您确定要删除你选择的这条记录吗？"));
        QCOMPARE(warehouses(), (QStringList{QStringLiteral("01 总仓 是"), QStringLiteral("03 分仓 否")}));
        // 03 still carries the name 分仓, so both of its stock rows stay, the negative one included.
        QCOMPARE(stock(), (QStringList{QStringLiteral("80001@分仓"), QStringLiteral("80001@总仓"),
                                       QStringLiteral("80002@分仓")}));
        QCOMPARE(window.listed(), (QStringList{QStringLiteral("分仓"), QStringLiteral("总仓")}));

        // 03 is the last warehouse of that name, so now 80001 and 80002 in 分仓 go with it, while
        // the stock of 总仓 is untouched.
        window.pick("03");
        responder.answer(true);
        window->BitBtn4->click();
        QCOMPARE(stock(), QStringList{QStringLiteral("80001@总仓")});

        window.pick("01");
        responder.answer(true);
        window->BitBtn4->click();
        QCOMPARE(warehouses(), QStringList());
        QCOMPARE(stock(), QStringList());
        // Each question found an answer waiting: one no and three yes, which make the four texts
        // counted next.
        QCOMPARE(responder.unanswered, 0);
        QCOMPARE(responder.texts().size(), 4);   // the four questions, nothing else
    }

    // The warehouse and its stock go together or not at all.
    void aFailedStockDeleteKeepsTheWarehouse()
    {
        DbFixture fixture;
        addWarehouse("01", QStringLiteral("总仓"), QStringLiteral("是"));
        Window window;
        // Dropped after the window has opened, so that opening works as usual and it is the stock
        // part of the delete that fails. The warehouse row must then still be there, whichever of
        // the two is deleted first.
        shared().execute("drop table dd_kcb");
        ScriptedResponder responder;
        window.pick("01");
        responder.answer(true);
        window->BitBtn4->click();
        QCOMPARE(responder.texts().size(), 2);   // the question, then what failed
        QCOMPARE(warehouses(), QStringList{QStringLiteral("01 总仓 是")});
    }

    void aWarehouseAnotherPcDeletedIsToldOf()
    {
        DbFixture fixture;
        addWarehouse("01", QStringLiteral("总仓"), QStringLiteral("是"));
        addWarehouse("02", QStringLiteral("分仓"), QStringLiteral("否"));
        addStock("80001", QStringLiteral("分仓"), 2);
        Window window;
        // Picked before the row is removed behind the window's back, so the list still shows 02
        // when delete is pressed.
        window.pick("02");
        shared().execute("delete from dd_ckmcb where ckbh = '02'");
        ScriptedResponder responder;
        responder.answer(true);
        window->BitBtn4->click();
        QCOMPARE(responder.lastText(), QStringLiteral("此仓库已被其他电脑删除！"));
        QCOMPARE(window.listed(), QStringList{QStringLiteral("总仓")});
        // The delete found no warehouse row, so it leaves the stock alone, even though no
        // warehouse named 分仓 remains. The list, however, has been read again.
        QCOMPARE(stock(), QStringList{QStringLiteral("80001@分仓")});
    }

    // Two PCs store a main warehouse at the same moment: one of them is told.
    void twoPcsCannotBothStoreAMainWarehouse()
    {
        DbFixture fixture;
        // The two differ in code and name, so the mark is the sole thing they compete for. Either
        // may win, hence the outcomes are counted rather than compared by position.
        const QStringList outcomes = OnTwoPcsAtOnce([](Connection &db, int pc) {
            const bool stored = StoreWarehouse(db, QString::number(pc), QStringLiteral("仓%1").arg(pc),
                                               QStringLiteral("是"));
            return stored ? QStringLiteral("stored") : QStringLiteral("refused");
        });
        QCOMPARE(outcomes.count("stored"), 1);
        QCOMPARE(outcomes.count("refused"), 1);
        QCOMPARE(shared().scalar("select count(*) from dd_ckmcb").toInt(), 1);
    }

    // Two PCs delete the two warehouses of one name at the same moment: the
    // stock of that name goes with the last of them.
    void twoPcsDeletingTheWarehousesOfOneName()
    {
        DbFixture fixture;
        addWarehouse("02", QStringLiteral("分仓"), QStringLiteral("否"));
        addWarehouse("03", QStringLiteral("分仓"), QStringLiteral("否"));
        addStock("80001", QStringLiteral("分仓"), 2);
        QList<qlonglong> ids;
        for (QSqlQuery row = shared().run("select iid from dd_ckmcb order by iid"); row.next();)
            ids << row.value(0).toLongLong();
        // Here pc, 0 or 1, picks a different row for each side, so both deletes must succeed. If
        // each still saw the other's warehouse, both would spare the stock and a row would be left
        // over.
        const QStringList outcomes = OnTwoPcsAtOnce([&ids](Connection &db, int pc) {
            return DeleteWarehouse(db, ids.at(pc)) ? QStringLiteral("deleted") : QStringLiteral("gone");
        });
        QCOMPARE(outcomes, (QStringList{"deleted", "deleted"}));
        QCOMPARE(warehouses(), QStringList());
        QCOMPARE(stock(), QStringList());
    }

    // Two PCs delete the same warehouse at the same moment: one finds it gone.
    void twoPcsDeletingTheSameWarehouse()
    {
        DbFixture fixture;
        addWarehouse("02", QStringLiteral("分仓"), QStringLiteral("否"));
        addStock("80001", QStringLiteral("分仓"), 2);
        const qlonglong iid = shared().scalar("select iid from dd_ckmcb").toLongLong();
        // Both sides get the same iid. The one that comes second must return false instead of
        // reporting a delete that did nothing.
        const QStringList outcomes = OnTwoPcsAtOnce([iid](Connection &db, int) {
            return DeleteWarehouse(db, iid) ? QStringLiteral("deleted") : QStringLiteral("gone");
        });
        QCOMPARE(outcomes.count("deleted"), 1);
        QCOMPARE(outcomes.count("gone"), 1);
        QCOMPARE(stock(), QStringList());
    }
};

CHENGHE_DB_TEST_MAIN(TestWarehouses)
#include "tst_ckmcgl.moc"
