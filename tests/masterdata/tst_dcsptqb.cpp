/*
 * Drives the goods lookup dialog in its two modes, picking one item and picking several by tick
 * boxes, and checks the result, the ticks and the messages. pickOne and pickSeveral first run
 * SearchGoods, which fills the shared dataset dbhouse->qspcx, and then open the dialog over those
 * rows while an operator lambda clicks and types. Much of the testing concerns where ticks live:
 * they belong to the open dialog, survive a change of category, and must never show up in the
 * table dd_spmcb. Each test starts from a fresh DbFixture filled by addShop.
 */
#include "core/dbware.h"
#include "dbfixture.h"
#include "formdriver.h"
#include "goodstest.h"
#include "masterdata/dcsptqb.h"
#include "platform/imaging/pictureview.h"
#include "platform/ui/datagrid.h"
#include "responder.h"
#include "testmain.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

using namespace GoodsTest;
using CustomerTest::clickNode;
using CustomerTest::codes;
using CustomerTest::treeLoaded;

// Lets LookupOutcome be used as a QTest data column, whose values are held in QVariant.
Q_DECLARE_METATYPE(LookupOutcome)

namespace {

using Operate = std::function<void(TFormdcsptqb &)>;

// The column is found by field name, so hidden or rearranged columns do not break the clicks. The
// point is in viewport coordinates and is valid only until the grid scrolls.
QPoint cellCentre(DataGrid *grid, int row, const QString &field)
{
    return grid->visualRect(grid->model()->index(row, grid->columnOf(field))).center();
}

// The operator clicks a cell of the goods item's row; false when it is not listed.
bool clickCell(DataGrid *grid, const QString &code, const QString &field)
{
    // Goods are addressed by code; the position in the dataset serves as the row number in the
    // grid.
    const int row = codes(*grid->dataSet(), "spbh").indexOf(code);
    if (row < 0)
        return false;
    // The row has to be in view first, as a click on a point outside the viewport would miss it.
    // cellCentre is therefore worked out after scrolling. The cast calls scrollTo through the
    // public interface of QAbstractItemView, whatever DataGrid declares under that name.
    static_cast<QAbstractItemView *>(grid)->scrollTo(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, row, field));
    return true;
}

// Clicks the tick box cell, so it toggles: a second call for the same item takes the tick off
// again. The result says that the row was found, not that it is ticked now.
bool tick(DataGrid *grid, const QString &code)
{
    return clickCell(grid, code, "sfxz");
}

// The codes the list shows ticked, in its order.
QStringList shownTicked(const DataGrid *grid)
{
    QStringList ticked;
    const DataSet &rows = *grid->dataSet();
    // Asks the model for the check state, which is what the operator sees, and not the table. Rows
    // of a long list that the grid does not hold yet are not counted.
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        if (grid->model()->index(row, grid->columnOf("sfxz")).data(Qt::CheckStateRole).toInt() == Qt::Checked)
            ticked << rows.value(row, "spbh").toString();
    return ticked;
}

// Keeps the order of the rows, so comparing the result also checks the order in which goods were
// taken.
QStringList codesOf(const QList<QVariantMap> &rows)
{
    QStringList all;
    for (const QVariantMap &row : rows)
        all << row.value("spbh").toString();
    return all;
}

// A single pick after the callers' search for `text`.
struct SinglePick
{
    // Value-initialised, so the outcome is defined even if a test fails before the lookup has
    // returned.
    LookupOutcome outcome{};
    QString taken;
    bool shown = false;
};

// The search has to come before the lookup, as LookUpGoods offers what SearchGoods left in the
// dataset. The preset is handed on to the lookup and lets a test adjust the dialog the way a
// caller would; by default it is empty.
SinglePick pickOne(const QString &text, const Operate &operate, const GoodsLookupPreset &preset = {})
{
    SinglePick pick;
    pick.shown = withModal(Formdcsptqb, operate, [&] {
        SearchGoods(text);
        pick.outcome = LookUpGoods(nullptr, preset, [&pick](const DataSet &row) { pick.taken = row.text("spbh"); });
    });
    return pick;
}

// The counterpart of pickOne for several goods. The rows come back as a list of maps, so they can
// still be examined when the shared dataset has been closed.
GoodsPicks pickSeveral(const QString &text, const Operate &operate, bool *shown = nullptr)
{
    GoodsPicks picks{};
    const bool wasShown = withModal(Formdcsptqb, operate, [&] {
        SearchGoods(text);
        picks = PickSeveralGoods(nullptr);
    });
    if (shown)
        *shown = wasShown;
    return picks;
}

}

// The ticking tests name goods by code rather than by row number, so they keep working when the
// list is filtered or read in parts.
class TestDcsptqb : public QObject
{
    Q_OBJECT

private slots:
    // Goods are always offered in the dialog, one found as well as several;
    // choosing (button, Enter, double click) takes the highlighted one.
    void aSinglePickShowsTheDialogForAnyMatch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<LookupOutcome>("outcome");
        QTest::addColumn<QString>("taken");
        const QStringList all{"80001", "80002", "80003", "80004"};
        QTest::newRow("none") << "nothing" << "" << QStringList{} << LookupOutcome::NoMatch << "";
        // A single match still opens the dialog, unlike the customer lookup, which takes a single
        // match at once.
        QTest::newRow("one, 选择") << "80002" << "choose" << QStringList{"80002"} << LookupOutcome::Taken << "80002";
        QTest::newRow("name inside, Enter") << "衬" << "enter" << QStringList{"80001"} << LookupOutcome::Taken
                                            << "80001";
        QTest::newRow("model inside, double click") << "X" << "double" << QStringList{"80001"}
                                                            << LookupOutcome::Taken << "80001";
        QTest::newRow("all, second row") << "" << "second" << all << LookupOutcome::Taken << "80002";
        QTest::newRow("all, 取消") << "" << "cancel" << all << LookupOutcome::NotTaken << "";
        QTest::newRow("all, window closed") << "" << "close" << all << LookupOutcome::NotTaken << "";
        // The offered column describes the list at opening. The operator then empties it, and
        // choosing from nothing must end as NotTaken.
        QTest::newRow("emptied list, 选择") << "" << "empty" << all << LookupOutcome::NotTaken << "";
    }

    void aSinglePickShowsTheDialogForAnyMatch()
    {
        QFETCH(QString, text);
        QFETCH(QString, action);
        QFETCH(QStringList, offered);
        QFETCH(LookupOutcome, outcome);
        QFETCH(QString, taken);
        DbFixture fixture;
        addShop();
        ScriptedResponder responder;
        QStringList shownRows;
        const SinglePick pick = pickOne(text, [&](TFormdcsptqb &dialog) {
            QCOMPARE(dialog.windowTitle(), QString("商品资料查询"));
            // Taken before any action, so the case that empties the list is still compared with
            // what was first offered.
            shownRows = codes(*dbhouse->qspcx, "spbh");
            // Key presses such as Enter and Down need the dialog to be the active window.
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            if (action == "choose") {
                dialog.BitBtn5->click();
            } else if (action == "enter") {
                QTest::keyClick(dialog.dbgrid3, Qt::Key_Return);
            } else if (action == "double") {
                // Row 0 is enough, as the double click case offers one item. The single click
                // makes the row current before the double click chooses it.
                const QPoint at = cellCentre(dialog.dbgrid3, 0, "spmc");
                QTest::mouseClick(dialog.dbgrid3->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(dialog.dbgrid3->viewport(), Qt::LeftButton, {}, at);
            } else if (action == "second") {
                QTest::keyClick(dialog.dbgrid3, Qt::Key_Down);
                dialog.BitBtn5->click();
            } else if (action == "cancel") {
                dialog.BitBtn6->click();
            } else if (action == "empty") {
                // A search without a match leaves the dataset open but empty, and the choose
                // button is pressed in that state.
                typeText(dialog.Edit1, "nothing");
                dialog.BitBtn7->click();
                QVERIFY(dbhouse->qspcx->isEmpty());
                dialog.BitBtn5->click();
            } else {
                dialog.close();
            }
        });
        QCOMPARE(pick.shown, !offered.isEmpty());
        QCOMPARE(shownRows, offered);
        QCOMPARE(pick.outcome, outcome);
        QCOMPARE(pick.taken, taken);
        QVERIFY(!dbhouse->qspcx->isActive());
        // None of the cases may bring up a message, not even choosing from an emptied list.
        QCOMPARE(responder.texts(), QStringList());
    }

    // The dialog's own search: the code by its beginning; name, initials and
    // model anywhere; everything, by code, for no text.
    void theDialogsOwnSearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("no text") << "" << QStringList{"80001", "80002", "80003", "80004"};
        QTest::newRow("code begins") << "8000" << QStringList{"80001", "80002", "80003", "80004"};
        // 0003 is part of 80003 but does not begin it, and neither a name nor a model contains it.
        QTest::newRow("code inside is no match") << "0003" << QStringList{};
        QTest::newRow("initials inside") << "w" << QStringList{"80002"};
        QTest::newRow("name inside") << "裙" << QStringList{"80003"};
        // Written in small letters on purpose: the same item is found by a capital X in the single
        // pick test.
        QTest::newRow("model inside, any case") << "xl" << QStringList{"80001"};
    }

    void theDialogsOwnSearch()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, listed);
        DbFixture fixture;
        addShop();
        QStringList before, after;
        // The caller's search leaves 80003 alone in the list, so any other code seen later must
        // come from the dialog's own search.
        pickOne("80003", [&](TFormdcsptqb &dialog) {
            before = codes(*dbhouse->qspcx, "spbh");
            typeText(dialog.Edit1, text);
            dialog.BitBtn7->click();
            after = codes(*dbhouse->qspcx, "spbh");
        });
        // Also fails if the dialog never opened, as the list would then still be empty.
        QCOMPARE(before, QStringList{"80003"});
        // Compared without sorting, because the order by code is part of what is expected.
        QCOMPARE(after, listed);
    }

    // Several goods are taken as ticked, in the list's order. The ticks never
    // reach the shared table: what another PC ticked there is neither shown
    // nor taken here, and stays as it was.
    void severalGoodsAreTakenExactlyAsTicked()
    {
        DbFixture fixture;
        addShop();
        // Plays the other PC: 80002 is already ticked in the shared table before the dialog opens.
        dbhouse->adoconn.execute("update dd_spmcb set sfxz = :t where spbh = '80002'", {{"t", true}});
        ScriptedResponder responder;
        QStringList shownAtStart, shownAfterTicking;
        bool shown = false;
        const GoodsPicks picks = pickSeveral("", [&](TFormdcsptqb &dialog) {
            shownAtStart = shownTicked(dialog.dbgrid3);
            // Ticked out of order, 80003 before 80001, so the result shows that goods are returned
            // in list order and not in the order of the clicks.
            QVERIFY(tick(dialog.dbgrid3, "80003"));
            QVERIFY(tick(dialog.dbgrid3, "80001"));
            QVERIFY(tick(dialog.dbgrid3, "80004"));
            QVERIFY(tick(dialog.dbgrid3, "80004"));   // ticked again: off
            shownAfterTicking = shownTicked(dialog.dbgrid3);
            // Still 1, the tick set on 80002 at the start. The clicks above have not been written
            // to the table.
            QCOMPARE(tickedInTable(), 1);
            // Makes 80002 the current row without ticking it. It must not be taken, since a pick
            // of several goes by the ticks and not by the highlighted row.
            QVERIFY(clickCell(dialog.dbgrid3, "80002", "spmc"));
            dialog.BitBtn5->click();
        }, &shown);
        QVERIFY(shown);
        QCOMPARE(shownAtStart, QStringList());
        QCOMPARE(shownAfterTicking, (QStringList{"80001", "80003"}));
        QCOMPARE(picks.outcome, LookupOutcome::Taken);
        QCOMPARE(codesOf(picks.rows), (QStringList{"80001", "80003"}));
        // Index 1 is 80003. The rows carry the other fields of the goods as well, which callers
        // can use without another query.
        QCOMPARE(picks.rows.at(1).value("spmc").toString(), QString("红裙"));
        QCOMPARE(picks.rows.at(0).value("jhdj").toDouble(), 50.0);
        QCOMPARE(picks.rows.at(0).value("lb").toString(), QString("衬衫"));
        // The other PC's tick is neither cleared nor joined by new ones.
        QCOMPARE(column("select spbh from dd_spmcb where sfxz = :t", {{"t", true}}), QStringList{"80002"});
        QVERIFY(!dbhouse->qspcx->isActive());
        QCOMPARE(responder.texts(), QStringList());
    }

    // Two picks at once on one shared table (two PCs) keep their own ticks.
    void twoPicksKeepTheirOwnTicks()
    {
        DbFixture fixture;
        addShop();
        QList<QVariantMap> first;
        const GoodsPicks second = pickSeveral("", [&](TFormdcsptqb &outer) {
            QVERIFY(tick(outer.dbgrid3, "80001"));
            // Another pick runs over its own rows meanwhile and takes only its tick.
            DataSet other("qspcx", &dbhouse->adoconn);
            // Declaring sfxz a local field keeps it in this dataset. The post below therefore
            // leaves the table alone, which the final count of 0 confirms.
            other.setLocalFields({"sfxz"});
            other.setSql("select * from dd_spmcb order by spbh");
            other.open();
            other.locate("spbh", "80002");
            other.edit();
            other.setValue("sfxz", true);
            other.post();
            // Read right after the other pick has posted its tick on 80002: the dialog must still
            // know of 80001 alone.
            first = outer.tickedRows();
            QVERIFY(tick(outer.dbgrid3, "80003"));
            outer.BitBtn5->click();
        });
        QCOMPARE(codesOf(first), QStringList{"80001"});
        QCOMPARE(codesOf(second.rows), (QStringList{"80001", "80003"}));
        QCOMPARE(tickedInTable(), 0);
    }

    // 查询 clears every tick; a category click keeps the ticks of the goods
    // it lists again; 全选 ticks and unticks the listed rows only.
    void ticksFollowTheListing()
    {
        DbFixture fixture;
        addShop();
        QStringList afterCategory, afterAll, afterBack, afterUncheck, afterSearch;
        const GoodsPicks picks = pickSeveral("", [&](TFormdcsptqb &dialog) {
            QVERIFY(treeLoaded(dialog.tree1, 2));
            // The ticks to follow: 80001 is in the category chosen next, 80003 is not.
            QVERIFY(tick(dialog.dbgrid3, "80001"));
            QVERIFY(tick(dialog.dbgrid3, "80003"));
            QVERIFY(clickNode(dialog.tree1, {"男装"}));
            afterCategory = shownTicked(dialog.dbgrid3);
            // The category lists 80001 and 80002, so one tick is kept and one is added. 80003 is
            // out of sight and stays ticked.
            dialog.cb1->click();   // 全选 on: 80001, 80002
            afterAll = shownTicked(dialog.dbgrid3);
            // With the whole list back, the tick on 80003 shows again beside the two from the
            // category, giving three.
            QVERIFY(clickNode(dialog.tree1, {}));
            afterBack = shownTicked(dialog.dbgrid3);
            dialog.cb1->click();   // off: every listed row
            afterUncheck = shownTicked(dialog.dbgrid3);
            QVERIFY(tick(dialog.dbgrid3, "80004"));
            // The text begins all four codes, so the same goods stay listed. That the tick on
            // 80004 is gone is due to the search and not to the row dropping out.
            typeText(dialog.Edit1, "800");
            dialog.BitBtn7->click();
            afterSearch = shownTicked(dialog.dbgrid3);
            // The box must go back to unchecked together with the ticks, or its next click would
            // untick instead of tick.
            QVERIFY(!dialog.cb1->isChecked());
            // A tick set after the search counts as usual, and it is the only one in the result.
            QVERIFY(tick(dialog.dbgrid3, "80002"));
            dialog.BitBtn5->click();
        });
        QCOMPARE(afterCategory, QStringList{"80001"});
        QCOMPARE(afterAll, (QStringList{"80001", "80002"}));
        QCOMPARE(afterBack, (QStringList{"80001", "80002", "80003"}));
        QCOMPARE(afterUncheck, QStringList());
        QCOMPARE(afterSearch, QStringList());
        QCOMPARE(codesOf(picks.rows), QStringList{"80002"});
        QCOMPARE(tickedInTable(), 0);
    }

    // A long list shows its first screen and reads on as the operator
    // scrolls; the ticks are kept by goods code, so a row ticked far down,
    // a category listed and the whole list again keep them, and 全选 ticks
    // rows not read yet. What is taken is the ticked goods in the list's order.
    void ticksOfALongListAreKeptByCode_data()
    {
        QTest::addColumn<bool>("tickAll");
        QTest::newRow("ticked one by one") << false;
        QTest::newRow("全选") << true;
    }

    void ticksOfALongListAreKeptByCode()
    {
        QFETCH(bool, tickAll);
        DbFixture fixture;
        addShop();
        // Has to be large enough that the list does not fit in the first read; the check on
        // firstScreen below fails if it is not.
        constexpr int More = 150;
        // Pads the number to four digits: 1 becomes 90001 and 150 becomes 90150. These codes sort
        // behind the 8000x goods of the shop, so code(More) is the last row.
        const auto code = [](int i) { return QString("9%1").arg(i, 4, 10, QChar('0')); };
        // Filed under a category other than the one clicked later, so none of them shows up there.
        for (int i = 1; i <= More; ++i)
            addGoods(code(i), QStringLiteral("长裙%1").arg(i), "cq", "M", QStringLiteral("女装"), {2, 0});
        // 150 added goods and the 4 of the shop, 154 in all.
        const int listed = More + 4;
        int firstScreen = 0;
        QStringList inCategory, backToAll;
        const GoodsPicks picks = pickSeveral("", [&](TFormdcsptqb &dialog) {
            QVERIFY(treeLoaded(dialog.tree1, 2));
            // Taken before any click, while the list holds no more than its first read.
            firstScreen = dbhouse->qspcx->fetchedCount();
            if (tickAll) {
                dialog.cb1->click();
                // Ticking all must not force the rest of the list to be read; the ticks also have
                // to count for the rows still missing.
                QCOMPARE(dbhouse->qspcx->fetchedCount(), firstScreen);
            } else {
                QVERIFY(tick(dialog.dbgrid3, "80002"));
                QVERIFY(tick(dialog.dbgrid3, code(More)));   // scrolls to it, reading on
            }
            QVERIFY(clickNode(dialog.tree1, {"男装"}));
            inCategory = shownTicked(dialog.dbgrid3);
            QVERIFY(clickNode(dialog.tree1, {}));
            // Returning to the whole list starts again with a partial read, even in the case that
            // had scrolled down to the last row.
            QVERIFY(dbhouse->qspcx->fetchedCount() < listed);
            backToAll = shownTicked(dialog.dbgrid3);
            dialog.BitBtn5->click();
        });
        // Guards the test itself: if the first read already held all the goods, nothing about
        // unread rows would have been tested.
        QVERIFY(firstScreen < listed);
        QCOMPARE(picks.outcome, LookupOutcome::Taken);
        if (tickAll) {
            QCOMPARE(inCategory, (QStringList{"80001", "80002"}));
            // All 154 are taken, although fewer rows had been read when the button was pressed.
            // The last one is 90150.
            QCOMPARE(picks.rows.size(), listed);
            QCOMPARE(picks.rows.last().value("spbh").toString(), code(More));
        } else {
            QCOMPARE(inCategory, QStringList{"80002"});
            QCOMPARE(codesOf(picks.rows), (QStringList{"80002", code(More)}));
        }
        // Just the rows read so far can show a tick, so what was seen is compared with the start
        // of what was taken, cut to the same length. With two single ticks, 90150 may still be
        // unread and 80002 alone visible.
        QCOMPARE(backToAll, codesOf(picks.rows).mid(0, backToAll.size()));
        QVERIFY(!dbhouse->qspcx->isActive());
        QCOMPARE(tickedInTable(), 0);
    }

    // Enter ticks the row it stands on and chooses; it never unticks. A
    // double click chooses without ticking, so a pick of several without any
    // tick is refused, while a pick of one takes the row.
    void enterTicksAndDoubleClickOnlyChooses_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<LookupOutcome>("outcome");
        QTest::addColumn<QStringList>("taken");
        // The messages shown to the operator, in order; an empty list means that none may appear.
        QTest::addColumn<QStringList>("told");
        QTest::newRow("Enter on an unticked row") << "enter" << LookupOutcome::Taken << QStringList{"80002"}
                                                  << QStringList{};
        QTest::newRow("Enter on a ticked row") << "tick, enter" << LookupOutcome::Taken
                                               << QStringList{"80002"} << QStringList{};
        // The row is highlighted but not ticked. In a pick of several that leaves nothing to take,
        // so the message asks for at least one tick.
        QTest::newRow("double click, no tick") << "double" << LookupOutcome::NotTaken << QStringList{}
                                               << QStringList{"至少要钩先一条记录！"};
        // Unlike the missing tick above, an empty list ends the pick without a message.
        QTest::newRow("选择 on an emptied list") << "empty" << LookupOutcome::NotTaken << QStringList{}
                                                << QStringList{};
    }

    void enterTicksAndDoubleClickOnlyChooses()
    {
        QFETCH(QString, action);
        QFETCH(LookupOutcome, outcome);
        QFETCH(QStringList, taken);
        QFETCH(QStringList, told);
        DbFixture fixture;
        addShop();
        ScriptedResponder responder;
        const GoodsPicks picks = pickSeveral("", [&](TFormdcsptqb &dialog) {
            // Puts the highlight on 80002 through its name cell, which leaves the tick box
            // untouched.
            QVERIFY(clickCell(dialog.dbgrid3, "80002", "spmc"));
            // The action "tick, enter" meets both this condition and the next, so the row is
            // ticked first and Enter then finds it ticked.
            if (action.startsWith("tick"))
                QVERIFY(tick(dialog.dbgrid3, "80002"));
            if (action.endsWith("enter")) {
                QTest::keyClick(dialog.dbgrid3, Qt::Key_Return);
            } else if (action == "double") {
                // Row 1 is 80002, as the list is ordered by code. The click above has already made
                // it current, so the double click follows directly.
                QTest::mouseDClick(dialog.dbgrid3->viewport(), Qt::LeftButton, {},
                                   cellCentre(dialog.dbgrid3, 1, "spmc"));
            } else {
                dialog.Edit1->setText("nothing");
                dialog.BitBtn7->click();
                dialog.BitBtn5->click();
            }
        });
        QCOMPARE(picks.outcome, outcome);
        QCOMPARE(codesOf(picks.rows), taken);
        QCOMPARE(responder.texts(), told);
    }

    // A caller may hide a column; the picture of the clicked goods item shows
    // at the right, and nothing for goods without a picture.
    void theClickedGoodsPictureShows()
    {
        DbFixture fixture;
        addShop();
        addPicture("80003", "path\\80003\\8000320250402150709.jpg", picture(3));
        // Starts as false, so the check at the end needs the operator lambda to have run and found
        // the column hidden.
        bool rentHidden = false;
        QImage shownFor3, shownFor1;
        const SinglePick pick = pickOne("", [&](TFormdcsptqb &dialog) {
            // The column is already hidden when the operator gets the dialog, so the preset passed
            // as the last argument has run by then.
            rentHidden = dialog.dbgrid3->isColumnHidden(dialog.dbgrid3->columnOf("xsdj"));
            // No picture may show before a row has been clicked.
            QVERIFY(dialog.image88->isEmpty());
            QVERIFY(clickCell(dialog.dbgrid3, "80003", "spbh"));
            shownFor3 = dialog.image88->image();
            // Clicked after 80003 on purpose: the picture of the previous item must be cleared,
            // not left standing beside goods that have none.
            QVERIFY(clickCell(dialog.dbgrid3, "80001", "spbh"));
            shownFor1 = dialog.image88->image();
            dialog.BitBtn6->click();
        }, [](TFormdcsptqb &dialog) { dialog.dbgrid3->setColumnHidden("xsdj", true); });
        QVERIFY(pick.shown);
        QVERIFY(rentHidden);
        QVERIFY(sameColour(shownFor3, picture(3)));
        QVERIFY(shownFor1.isNull());
    }
};

// Supplies main for this class. The moc include has to follow the class, since its Q_OBJECT code
// is generated for a class defined in this .cpp file.
CHENGHE_DB_TEST_MAIN(TestDcsptqb)
#include "tst_dcsptqb.moc"
