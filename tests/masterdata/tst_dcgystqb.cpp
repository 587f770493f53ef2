/*
 * Drives the supplier lookup dialog the way an operator would, entered either with a search text
 * or with none. Test functions create their own DbFixture, file S001 to S004 and hand a lambda to
 * lookUp or chooseOrAdd, which run it while the modal dialog is open. The lambda clicks, types and
 * copies rows out of the shared query dbhouse->qkhcx. The captured values are mostly compared
 * after the dialog has gone, together with the outcome and the code the caller's callback
 * received.
 */
#include "core/dbware.h"
#include "dbfixture.h"
#include "formdriver.h"
#include "masterdata/dcgystqb.h"
#include "masterdata/xzddgys.h"
#include "platform/ui/datagrid.h"
#include "responder.h"
#include "suppliertest.h"
#include "testmain.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace CustomerTest;
using namespace SupplierTest;

// Lets addColumn and QFETCH carry the outcome as test data. The macro has to stand at global
// scope, so it cannot move into the unnamed namespace below.
Q_DECLARE_METATYPE(LookupOutcome)

namespace {

struct Pick
{
    LookupOutcome outcome;
    // Stays empty unless the lookup calls back with a chosen row.
    QString taken;
};

using Operate = std::function<void(TFormdcgystqb &)>;

// `shown` reports whether the dialog appeared at all. With no match or a single one it does not,
// and `operate` is then never run.
Pick lookUp(const QString &text, const Operate &operate, bool *shown)
{
    // The braces matter: `outcome` has no initializer of its own and would otherwise start
    // indeterminate.
    Pick pick{};
    *shown = withModal(Formdcgystqb, operate, [&] {
        pick.outcome = LookUpSupplier(text, nullptr, [&pick](const DataSet &row) { pick.taken = row.text("gysbh"); });
    });
    return pick;
}

Pick chooseOrAdd(const Operate &operate)
{
    Pick pick{};
    // The result of withModal is dropped here. Callers notice a dialog that never opened because
    // the lists they capture stay empty and fail their comparison.
    withModal(Formdcgystqb, operate, [&] {
        pick.outcome = ChooseOrAddSupplier(nullptr, [&pick](const DataSet &row) { pick.taken = row.text("gysbh"); });
    });
    return pick;
}

// Takes a copy, so the caller's list keeps its order. Used where the order of the rows is not part
// of the test.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// The operator clicks the supplier's row.
bool clickSupplier(DataGrid *grid, const QString &code)
{
    // The position in the data set serves as the grid row; indexOf gives -1 for a supplier that is
    // not listed.
    const int row = codes(*grid->dataSet(), "gysbh").indexOf(code);
    if (row < 0)
        return false;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(row, grid->columnOf("gysbh"))).center());
    // The click counts only if it also moved the data set's current row, which is what the
    // dialog's buttons act on.
    return grid->dataSet()->text("gysbh") == code;
}

}

class TestDcgystqb : public QObject
{
    Q_OBJECT

private slots:
    // The caller finds the code, the name or the initials by their
    // beginning: nothing found shows no dialog, one supplier is taken at
    // once, several are offered.
    void theCallerSearchesFirst_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("action");
        QTest::addColumn<LookupOutcome>("outcome");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QString>("taken");
        const QStringList all{"S001", "S002", "S003", "S004"};
        QTest::newRow("none") << "nobody" << "" << LookupOutcome::NoMatch << QStringList{} << "";
        QTest::newRow("one by code") << "s002" << "" << LookupOutcome::Taken << QStringList{} << "S002";
        QTest::newRow("one by name") << "北京" << "" << LookupOutcome::Taken << QStringList{} << "S003";
        // Only shdg (S004) begins with "sh"; hyfz and hzsc share no more than the h and turn up in
        // the "h" row below.
        QTest::newRow("one by initials") << "sh" << "" << LookupOutcome::Taken << QStringList{} << "S004";
        QTest::newRow("name inside only") << "丝绸" << "" << LookupOutcome::NoMatch << QStringList{} << "";
        // "current" is a marker, not a code: the test replaces it with the code highlighted when
        // the choice is made.
        QTest::newRow("several, Enter") << "S00" << "enter" << LookupOutcome::Taken << all << "current";
        QTest::newRow("several, 选择") << "h" << "choose" << LookupOutcome::Taken << QStringList{"S001", "S002"}
                                       << "current";
        QTest::newRow("several, 取消") << "S" << "cancel" << LookupOutcome::NotTaken << all << "";
    }

    void theCallerSearchesFirst()
    {
        QFETCH(QString, text);
        QFETCH(QString, action);
        QFETCH(LookupOutcome, outcome);
        QFETCH(QStringList, offered);
        QFETCH(QString, taken);
        DbFixture fixture;
        addSuppliers();
        QStringList shownRows;
        QString title;
        // Starts as true so that the later check passes only if the lambda really looked at the
        // buttons.
        bool editing = true;
        bool shown = false;
        const Pick pick = lookUp(text, [&](TFormdcgystqb &dialog) {
            title = dialog.windowTitle();
            shownRows = codes(*dbhouse->qkhcx, "gysbh");
            editing = dialog.BitBtn4->isVisible() || dialog.BitBtn5->isVisible();
            QTest::keyClick(dialog.grid(), Qt::Key_Down);
            // Read after the Down key and before the dialog closes, so the expectation follows the
            // highlight whatever order the rows came in.
            if (taken == "current")
                taken = dbhouse->qkhcx->text("gysbh");
            if (action == "enter")
                QTest::keyClick(dialog.grid(), Qt::Key_Return);
            else if (action == "choose")
                dialog.BitBtn1->click();
            else
                dialog.BitBtn2->click();
        }, &shown);
        QCOMPARE(shown, !offered.isEmpty());
        if (shown) {
            QCOMPARE(title, QString("供货商信息"));
            QCOMPARE(sorted(shownRows), offered);
            QVERIFY(!editing);
        }
        QCOMPARE(pick.outcome, outcome);
        QCOMPARE(pick.taken, taken);
        // Whichever way the lookup ended, it must leave the shared query closed.
        QVERIFY(!dbhouse->qkhcx->isActive());
    }

    // The dialog's own search: beginnings of code, name and initials only.
    void theDialogsSearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("empty") << "" << QStringList{"S001", "S002", "S003", "S004"};
        QTest::newRow("code") << "S003" << QStringList{"S003"};
        QTest::newRow("name") << "杭" << QStringList{"S002"};
        QTest::newRow("name inside") << "丝" << QStringList{};
        QTest::newRow("initials") << "hz" << QStringList{"S002"};
        // S002's phone number, 057188886666, does begin with this, so the empty result shows that
        // phones are not searched.
        QTest::newRow("phone") << "0571" << QStringList{};
    }

    void theDialogsSearch()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, listed);
        DbFixture fixture;
        addSuppliers();
        QStringList found, inTree;
        chooseOrAdd([&](TFormdcgystqb &dialog) {
            typeText(dialog.Edit1, text);
            dialog.BitBtn3->click();
            // Copied before the tree click, which refills the same query.
            found = codes(*dbhouse->qkhcx, "gysbh");
            QVERIFY(treeLoaded(dialog.tree1, 2));
            QVERIFY(clickNode(dialog.tree1, {"服装"}));
            inTree = codes(*dbhouse->qkhcx, "gysbh");
            dialog.BitBtn2->click();
        });
        QCOMPARE(sorted(found), listed);
        // The same for every data row: the click on 服装 (1) ignores the text still in Edit1. S001
        // is found through fid2 = 1 and S002 through fid = 1.
        QCOMPARE(inTree, (QStringList{"S001", "S002"}));
    }

    // "先添加供货商": 新增 files a supplier in the dialog's category; the
    // dialog's rows show it only after a search.
    void aNewSupplierFromTheLookup()
    {
        DbFixture fixture;
        addSuppliers();
        ScriptedResponder responder;
        QStringList before, after;
        const Pick pick = chooseOrAdd([&](TFormdcgystqb &dialog) {
            QVERIFY(dialog.BitBtn4->isVisible() && dialog.BitBtn5->isVisible());
            QVERIFY(treeLoaded(dialog.tree1, 2));
            // No category is chosen yet, so this click brings only the message and no editor.
            dialog.BitBtn4->click();
            QCOMPARE(responder.texts(), QStringList{"请先选择一个类别"});
            // Sets the category for the new supplier and also narrows the rows to S003, which is
            // why `before` holds just that one.
            QVERIFY(clickNode(dialog.tree1, {"道具"}));
            QVERIFY(withModal(Formxzddgys, [](TFormxzddgys &editor) {
                QCOMPARE(editor.lblNodeCaption->text(), QString("道具"));
                editor.Edit1->setText("S005");
                typeText(editor.Edit2, "广州道具");
                editor.BitBtn1->click();
                editor.BitBtn2->click();
            }, [&] { dialog.BitBtn4->click(); }));
            before = codes(*dbhouse->qkhcx, "gysbh");
            dialog.BitBtn3->click();
            after = codes(*dbhouse->qkhcx, "gysbh");
            QVERIFY(clickSupplier(dialog.grid(), "S005"));
            dialog.BitBtn1->click();
        });
        QCOMPARE(responder.texts(), (QStringList{"请先选择一个类别", "新增成功！"}));
        QCOMPARE(before, QStringList{"S003"});
        QVERIFY(after.contains("S005"));
        // 道具 is category 2 directly under the root, so jiid is 2 and the eight ancestor columns
        // are 0.
        QCOMPARE(filing("S005"), (QList<int>{2, 0, 0, 0, 0, 0, 0, 0, 0}));
        QCOMPARE(pick.outcome, LookupOutcome::Taken);
        QCOMPARE(pick.taken, QString("S005"));
    }

    // 修改 edits the highlighted supplier, with no supplier list open.
    void modifyEditsTheHighlightedSupplier()
    {
        DbFixture fixture;
        addSuppliers();
        ScriptedResponder responder;
        // Queued ahead of the save: the code stays S003, which matches the supplier's own stored
        // record and raises the overwrite question.
        responder.answer(true);
        QStringList loaded;
        chooseOrAdd([&](TFormdcgystqb &dialog) {
            QVERIFY(clickSupplier(dialog.grid(), "S003"));
            QVERIFY(withModal(Formxzddgys, [&](TFormxzddgys &editor) {
                loaded = QStringList{editor.Edit1->text(), editor.Edit2->text()};
                QVERIFY(!editor.Edit1->isReadOnly());
                QVERIFY(editor.SpeedButton1->isEnabled());
                QVERIFY(!editor.lblNodeCaption->isVisible());
                editor.Edit4->setText("北京市丰台区");
                editor.BitBtn1->click();
            }, [&] { dialog.BitBtn5->click(); }));
            dialog.BitBtn2->click();
        });
        QCOMPARE(loaded, (QStringList{"S003", "北京道具"}));
        QCOMPARE(responder.texts(), (QStringList{"存在相同的供应商编号，您确定要更新原来的记录吗？", "修改成功！"}));
        // Read back from the table, so the new address must have been stored and not just shown.
        QCOMPARE(supplier("S003").value("gysdz").toString(), QString("北京市丰台区"));
        QVERIFY(!dbhouse->qgyscx->isActive());
    }
};

// The class is declared in a .cpp file, so the moc output has to be included after it for its
// Q_OBJECT members to be defined.
CHENGHE_DB_TEST_MAIN(TestDcgystqb)
#include "tst_dcgystqb.moc"
