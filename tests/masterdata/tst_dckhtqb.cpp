/*
 * Drives the customer lookup dialog through simulated mouse and keyboard input and checks both
 * what the caller gets back and what ends up in the database. Each test builds its own DbFixture,
 * fills it, and opens the dialog through withModal, which takes one lambda for the operator's
 * actions and one that opens the dialog. The dialog lists its rows from the shared dataset
 * dbhouse->qkhcx, so the operator lambda reads that dataset while the dialog is still up. What it
 * sees is stored in locals captured by reference and mostly compared after withModal has returned.
 */
#include "core/dbware.h"
#include "customertest.h"
#include "dbfixture.h"
#include "formdriver.h"
#include "masterdata/dckhtqb.h"
#include "masterdata/xzddkh.h"
#include "platform/ui/datagrid.h"
#include "responder.h"
#include "testmain.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace CustomerTest;

// QTest keeps the values of data columns in QVariant, so both types must be declared before
// addColumn and QFETCH can use them.
Q_DECLARE_METATYPE(LookupOutcome)
Q_DECLARE_METATYPE(CustomerMatch)

namespace {

// What the caller of a lookup gets.
struct Pick
{
    LookupOutcome outcome;
    // The khbh of the row handed to the callback; stays empty when the callback never runs, which
    // is how a cancelled lookup is told apart from a taken row.
    QString taken;
};

// The operator's side of the dialog while it is open; null when none opens.
using Operate = std::function<void(TFormdckhtqb &)>;

// Runs LookUpCustomer as the caller's part of withModal. An empty operate is replaced by a
// function that does nothing, because calling an empty std::function would throw. The return value
// of withModal, whether the dialog came up, goes to shown if the test asked for it.
Pick lookUp(const QString &text, CustomerMatch match, const Operate &operate, bool *shown = nullptr)
{
    Pick pick{};
    const bool wasShown = withModal(Formdckhtqb, operate ? operate : Operate([](TFormdckhtqb &) {}), [&] {
        // The code is copied out inside the callback, while the row is current: the dataset is
        // expected to be closed once the lookup has returned.
        pick.outcome = LookUpCustomer(text, match, nullptr,
                                      [&pick](const DataSet &row) { pick.taken = row.text("khbh"); });
    });
    if (shown)
        *shown = wasShown;
    return pick;
}

// Works on its own copy, so the caller's list keeps its order. Used where a test cares which
// customers are listed but not how the store orders their names.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

void doubleClickRow(DataGrid *grid, int row)
{
    // visualRect gives viewport coordinates, so the events must go to the viewport and not to the
    // grid itself.
    const QPoint at = grid->visualRect(grid->model()->index(row, 1)).center();
    // A plain click first, as with a real mouse, so the row is already the current one when the
    // double click arrives.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

// The operator clicks the row of the customer.
bool clickCustomer(DataGrid *grid, const QString &code)
{
    const int row = codes(*grid->dataSet()).indexOf(code);
    // indexOf gives -1 for a code that is not in the dataset; there is no cell to click then.
    if (row < 0)
        return false;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(row, grid->columnOf("khbh"))).center());
    // True only if the dataset moved to the clicked customer as well. Later steps act on the
    // dataset's current row, so a click that missed must not go unnoticed.
    return grid->dataSet()->text("khbh") == code;
}

}

// Slots ending in _data supply the rows for the slot of the same name, which then runs once for
// each row. No state is kept between slots, so they can run in any order.
class TestDckhtqb : public QObject
{
    Q_OBJECT

private slots:
    // No customer found: no dialog; one: taken at once; several: the dialog
    // shows exactly those and the operator's choice is taken.
    void theCallerSearchesFirst_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<CustomerMatch>("match");
        QTest::addColumn<QString>("action");   // in the dialog
        QTest::addColumn<LookupOutcome>("outcome");
        // Doubles as the expectation whether a dialog opens: an empty list means that none may
        // appear.
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<int>("takenRow");     // of the offered rows; -1 for the only match
        QTest::addColumn<QString>("taken");
        const QStringList all{"K001", "K002", "K003", "K004"};
        QTest::newRow("none") << "nobody" << CustomerMatch::Editor << "" << LookupOutcome::NoMatch << QStringList{}
                              << -1 << "";
        QTest::newRow("one by code") << "K002" << CustomerMatch::Editor << "" << LookupOutcome::Taken
                                     << QStringList{} << -1 << "K002";
        QTest::newRow("one by name inside") << "四" << CustomerMatch::Editor << "" << LookupOutcome::Taken
                                            << QStringList{} << -1 << "K002";
        QTest::newRow("one by initials inside") << "zs" << CustomerMatch::Editor << "" << LookupOutcome::Taken
                                                << QStringList{} << -1 << "K001";
        // Same text as "one by name inside", which finds K002 with the Editor match. With
        // ListFilter a name is not found by a part from its middle, so the outcome turns into
        // NoMatch.
        QTest::newRow("name inside, list filter") << "四" << CustomerMatch::ListFilter << "" << LookupOutcome::NoMatch
                                                  << QStringList{} << -1 << "";
        // Row 1 means one press of Down before Enter. The taken column is left empty here because
        // the expected code is read from the rows the dialog shows.
        QTest::newRow("several, Enter") << "K00" << CustomerMatch::Editor << "enter" << LookupOutcome::Taken << all
                                        << 1 << "";
        QTest::newRow("several, double click") << "" << CustomerMatch::ListFilter << "double" << LookupOutcome::Taken
                                               << all << 2 << "";
        QTest::newRow("several, 选择") << "z" << CustomerMatch::Editor << "choose" << LookupOutcome::Taken
                                       << QStringList{"K001", "K004"} << 0 << "";
        // With -1 no row is looked up, so the empty string in the last column stays the
        // expectation: nothing may be taken.
        QTest::newRow("several, 取消") << "K00" << CustomerMatch::Editor << "cancel" << LookupOutcome::NotTaken
                                       << all << -1 << "";
        QTest::newRow("several, window closed") << "K00" << CustomerMatch::Editor << "close"
                                                << LookupOutcome::NotTaken << all << -1 << "";
    }

    void theCallerSearchesFirst()
    {
        QFETCH(QString, text);
        QFETCH(CustomerMatch, match);
        QFETCH(QString, action);
        QFETCH(LookupOutcome, outcome);
        QFETCH(QStringList, offered);
        QFETCH(int, takenRow);
        QFETCH(QString, taken);
        DbFixture fixture;
        addShop();
        QStringList shownRows;
        QString shownTitle;
        // Starts as true so that the check at the end passes only if the operator lambda really
        // ran and found both buttons hidden.
        bool editingShown = true;
        bool shown = false;
        const Pick pick = lookUp(text, match, [&](TFormdckhtqb &dialog) {
            shownTitle = dialog.windowTitle();
            shownRows = codes(*dbhouse->qkhcx);
            editingShown = dialog.BitBtn4->isVisible() || dialog.BitBtn5->isVisible();
            // The focus widget is only meaningful once the window is active. A check that fails in
            // here returns from the lambda, not from the test; the failure is still recorded.
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            QCOMPARE(QApplication::focusWidget(), dialog.grid());
            // Moves down from the first row: a takenRow of 2 presses Down twice and ends on the
            // third row.
            for (int row = 0; row < qMax(0, takenRow); ++row)
                QTest::keyClick(dialog.grid(), Qt::Key_Down);
            // The expected code comes from the list as shown, since the order of the names depends
            // on the store. For rows K001 to K004 in that order, a takenRow of 1 would expect
            // K002.
            if (takenRow >= 0)
                taken = shownRows.value(takenRow);
            if (action == "enter")
                QTest::keyClick(dialog.grid(), Qt::Key_Return);
            else if (action == "double")
                doubleClickRow(dialog.grid(), takenRow);
            else if (action == "choose")
                dialog.BitBtn1->click();
            else if (action == "cancel")
                dialog.BitBtn2->click();
            else
                dialog.close();
        }, &shown);
        QCOMPARE(shown, !offered.isEmpty());
        QCOMPARE(pick.outcome, outcome);
        QCOMPARE(pick.taken, taken);
        // Also covers the cases without a dialog: shownRows was never filled then and must equal
        // the empty offered list.
        QCOMPARE(sorted(shownRows), offered);
        if (shown) {
            QCOMPARE(shownTitle, QString("客户资料查询"));
            QVERIFY(!editingShown);
        }
        // The lookup has to close the shared dataset on each way out, whether a row was taken, the
        // dialog was cancelled or nothing was found.
        QVERIFY(!dbhouse->qkhcx->isActive());
    }

    // Every customer matches an empty code: the dialog opens on the first
    // screen of them and reads on as the operator scrolls, in name order with
    // customers of one name in the order they were filed; the last one can be
    // taken, and the shared dataset reads whole again afterwards.
    void aLongListComesAScreenAtATime()
    {
        DbFixture fixture;
        // More than two screens, so the first read cannot already hold the whole list, whatever
        // ScreenRows is set to.
        const int customers = DataGrid::ScreenRows * 2 + 30;
        {
            Transaction transaction(dbhouse->adoconn);
            const QStringList names{QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五"),
                                    QStringLiteral("赵六"), QStringLiteral("阿七")};
            // Multiplying by 37 scatters the codes, so filing order and code order differ and a
            // list sorted by code would be caught. 37 is prime, so the codes stay distinct as long
            // as the number of customers is not a multiple of 37. Five names in rotation give many
            // customers of one name, which makes the second sort key matter.
            for (int n = 0; n < customers; ++n)
                addCustomer({{"khbh", QString("C%1").arg((n * 37) % customers, 4, 10, QChar('0'))},
                             {"khmc", names.at(n % names.size())}, {"pyzjh", "x"}});
            transaction.commit();
        }
        QStringList whole;
        // The expected order is read straight from the table, with iid settling the order within
        // one name.
        QSqlQuery ordered = dbhouse->adoconn.run("select khbh from dd_khmcb order by khmc,iid");
        while (ordered.next())
            whole << ordered.value(0).toString();
        QCOMPARE(whole.size(), customers);
        int firstRead = 0;
        bool more = false;
        QStringList listed;
        QString last;
        const Pick pick = lookUp("", CustomerMatch::Editor, [&](TFormdckhtqb &dialog) {
            // Both paging values are taken before codes(), which walks the whole list and would
            // read the remaining rows.
            firstRead = dbhouse->qkhcx->fetchedCount();
            more = dbhouse->qkhcx->hasMore();
            listed = codes(*dbhouse->qkhcx);
            // Ctrl+End jumps to the last customer, far beyond the first screen, and Enter then has
            // to take that one.
            QTest::keyClick(dialog.grid(), Qt::Key_End, Qt::ControlModifier);
            last = dbhouse->qkhcx->text("khbh");
            QTest::keyClick(dialog.grid(), Qt::Key_Return);
        });
        QCOMPARE(firstRead, int(DataGrid::ScreenRows));
        QVERIFY(more);
        QCOMPARE(listed, whole);
        QCOMPARE(last, whole.last());
        QCOMPARE(pick.outcome, LookupOutcome::Taken);
        QCOMPARE(pick.taken, whole.last());
        QCOMPARE(dbhouse->qkhcx->pageRows(), 0);
    }

    // The dialog's own search: the code by its beginning; name, initials and
    // phone anywhere; members only with the member filter; all on no text.
    void theDialogsOwnSearch_data()
    {
        QTest::addColumn<QString>("members");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("empty text") << "" << "" << QStringList{"K001", "K002", "K003", "K004"};
        QTest::newRow("phone inside") << "" << "8888" << QStringList{"K003"};
        // K begins all four codes. The next row is its counterpart: 003 is part of K003 but does
        // not begin it, so nothing is listed.
        QTest::newRow("code inside") << "" << "K" << QStringList{"K001", "K002", "K003", "K004"};
        QTest::newRow("code not at its start") << "" << "003" << QStringList{};
        QTest::newRow("members, empty text") << "是" << "" << QStringList{"K001", "K003"};
        QTest::newRow("members by phone") << "是" << "138" << QStringList{"K001"};
    }

    void theDialogsOwnSearch()
    {
        QFETCH(QString, members);
        QFETCH(QString, text);
        QFETCH(QStringList, listed);
        DbFixture fixture;
        addShop();
        // Stands in for the caller's own search. With K004 alone in the dataset, the first check
        // shows that the dialog opens on the rows it is given and searches only when asked.
        dbhouse->qkhcx->setSql("select * from dd_khmcb where khbh = 'K004'");
        dbhouse->qkhcx->open();
        TFormdckhtqb dialog;
        // Must be set before exec, as the search run inside the dialog depends on it.
        dialog.esffy = members;
        QStringList before, after;
        QVERIFY(withModal(Formdckhtqb, [&](TFormdckhtqb &shown) {
            before = codes(*dbhouse->qkhcx);
            typeText(shown.Edit1, text);
            shown.BitBtn3->click();
            after = codes(*dbhouse->qkhcx);
        }, [&] { dialog.exec(); }));
        QCOMPARE(before, QStringList{"K004"});
        QCOMPARE(sorted(after), listed);
        // In name order, as this store orders names.
        QStringList byName;
        // The database is asked for the order because sorting QStrings compares character codes,
        // which need not agree with how the store sorts Chinese names. The loop keeps just the
        // codes this data row expects.
        QSqlQuery ordered = dbhouse->adoconn.run("select khbh from dd_khmcb order by khmc");
        while (ordered.next())
            if (listed.contains(ordered.value(0).toString()))
                byName << ordered.value(0).toString();
        QCOMPARE(after, byName);
    }

    // A category lists its customers and those below it, members or not.
    void aCategoryIgnoresTheMemberFilter()
    {
        DbFixture fixture;
        addShop();
        dbhouse->qkhcx->setSql("select * from dd_khmcb where khbh like 'K%' order by khmc ");
        dbhouse->qkhcx->open();
        TFormdckhtqb dialog;
        dialog.esffy = "是";
        QStringList listed;
        QVERIFY(withModal(Formdckhtqb, [&](TFormdckhtqb &shown) {
            // The category nodes must be in the tree before one can be clicked.
            QVERIFY(treeLoaded(shown.tree1, 2));
            QVERIFY(clickNode(shown.tree1, {"男装"}));
            listed = codes(*dbhouse->qkhcx);
            // An empty path selects the node above the categories, which brings back the full
            // list.
            QVERIFY(clickNode(shown.tree1, {}));
            listed << codes(*dbhouse->qkhcx);
        }, [&] { dialog.exec(); }));
        // Two listings in a row: two codes for the category, then four for everything. K002 is the
        // telling one, as the member filter leaves it out in theDialogsOwnSearch.
        QCOMPARE(listed, (QStringList{"K001", "K002", "K001", "K002", "K003", "K004"}));
    }

    // "先添加客户": the dialog also with no customer at all; a customer added
    // in a category shows in the list and is chosen.
    void aCustomerAddedInTheLookupIsChosen()
    {
        DbFixture fixture;
        addCategory(1, 0, "男装");
        ScriptedResponder responder;
        Pick pick{};
        bool editorShown = false;
        const bool shown = withModal(Formdckhtqb, [&](TFormdckhtqb &dialog) {
            QVERIFY(dialog.BitBtn4->isVisible());
            QVERIFY(dialog.BitBtn5->isVisible());
            QVERIFY(codes(*dbhouse->qkhcx).isEmpty());
            // No category is selected yet, so the button must open no editor and give a message
            // instead; that message is the first text checked below.
            QVERIFY(!withModal(Formxzddkh, [](TFormxzddkh &) {}, [&] { dialog.BitBtn4->click(); }));
            QVERIFY(treeLoaded(dialog.tree1, 1));
            QVERIFY(clickNode(dialog.tree1, {"男装"}));
            editorShown = withModal(Formxzddkh, [](TFormxzddkh &editor) {
                QCOMPARE(editor.lblNodeCaption->text(), QString("男装"));
                // No code is typed. The button is pressed in its place, and the new customer is
                // expected to be filed as 80001.
                editor.SpeedButton1->click();
                typeText(editor.Edit2, "新客户");
                editor.Edit5->setText("0755");
                choose(editor.cbfy, "是");
                editor.BitBtn1->click();
                editor.BitBtn2->click();
            }, [&] { dialog.BitBtn4->click(); });
            // The new customer is already listed when the editor has closed, without another
            // search, so Enter can take it directly.
            QCOMPARE(codes(*dbhouse->qkhcx), QStringList{"80001"});
            QTest::keyClick(dialog.grid(), Qt::Key_Return);
        }, [&] {
            pick.outcome = ChooseOrAddCustomer(nullptr, [&pick](const DataSet &row) { pick.taken = row.text("khbh"); });
        });
        QVERIFY(shown);
        QVERIFY(editorShown);
        QCOMPARE(responder.texts(),
                 (QStringList{"请先选择一个类别(到本窗体左边的树形列表中选择 )", "新增成功！"}));
        QCOMPARE(pick.outcome, LookupOutcome::Taken);
        QCOMPARE(pick.taken, QString("80001"));
        const QVariantMap row = customer("80001");
        // 1 is the id given to addCategory above, so the customer was filed under the category
        // selected in the tree.
        QCOMPARE(row.value("jiid").toInt(), 1);
        QCOMPARE(row.value("zdkhbh").toString(), QString("80001"));
        QVERIFY(!dbhouse->qkhcx->isActive());
    }

    // 修改 in the lookup edits the highlighted customer with an editable code
    // and without the member fields, which must be chosen again.
    void aCustomerChangedInTheLookup()
    {
        DbFixture fixture;
        addShop();
        ScriptedResponder responder;
        // The answer is queued in advance for the question about updating the existing record,
        // which comes up at the second save.
        responder.answer(true);
        QStringList seen;
        const bool shown = withModal(Formdckhtqb, [&](TFormdckhtqb &dialog) {
            QVERIFY(clickCustomer(dialog.grid(), "K001"));
            QVERIFY(withModal(Formxzddkh, [&](TFormxzddkh &editor) {
                // Read before anything is changed. The two empty strings expected below are cbfy
                // and cbfydj; the other fields come filled from the record.
                seen = QStringList{editor.Edit1->text(), editor.Edit2->text(), editor.Edit10->text(),
                                   editor.cbfy->currentText(), editor.cbfydj->currentText(), editor.ezk->text()};
                QVERIFY(!editor.Edit1->isReadOnly());
                QVERIFY(editor.SpeedButton1->isEnabled());
                QVERIFY(!editor.lblNodeCaption->isVisible());
                editor.Edit4->setText("深圳");
                // This first save must be refused because cbfy is still empty. The editor stays
                // open, and the save is repeated after a choice has been made.
                editor.BitBtn1->click();
                choose(editor.cbfy, "是");
                editor.BitBtn1->click();
            }, [&] { dialog.BitBtn5->click(); }));
            dialog.BitBtn2->click();
        }, [] { ChooseOrAddCustomer(nullptr, [](const DataSet &) {}); });
        QVERIFY(shown);
        QCOMPARE(seen, (QStringList{"K001", "张三", "120", "", "", "10"}));
        QCOMPARE(responder.texts(), (QStringList{"是否会员不能为空！", "存在相同的客户编号，您确定要更新原来的记录吗？",
                                                 "修改成功！"}));
        // Reads the record back to see what the save touched: the address is new, while zk and jf
        // still match the 10 and 120 the editor showed. fydj is empty because cbfydj was never
        // chosen.
        const QVariantMap row = customer("K001");
        QCOMPARE(row.value("khdz").toString(), QString("深圳"));
        QCOMPARE(row.value("zk").toDouble(), 10.0);
        QCOMPARE(row.value("fydj").toString(), QString());
        QCOMPARE(row.value("jf").toDouble(), 120.0);
        QCOMPARE(row.value("jiid").toInt(), 4);
    }
};

// Supplies the main function for this test class. The moc file has to be included after it, as a
// Q_OBJECT class defined in a .cpp file needs its generated code in the same translation unit.
CHENGHE_DB_TEST_MAIN(TestDckhtqb)
#include "tst_dckhtqb.moc"
