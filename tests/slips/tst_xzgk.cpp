/*
 * Drives the slip form TFormxzck through its own widgets with Qt Test and compares what they show
 * with what the database holds. A test sets up the fixture, the pinned clock and the master data
 * first and builds the editor last, so the form finds its lists filled. Keystrokes and clicks go
 * through the widgets into the working tables dd_ckmxbls (lines) and x_qtfylsb (fees), and the
 * totals are read back from the header fields. Pickers are handled by withModal, whose first
 * callback acts inside the dialog and whose second opens it. Messages and questions go to a
 * ScriptedResponder, which records them and gives the scripted answers. The datasets behind the
 * grids and pickers are reached through the shared dbhouse.
 */
#include "core/Pickdate.h"
#include "core/dbware.h"
#include "dbfixture.h"
#include "editordriver.h"
#include "fitcheck.h"
#include "formdriver.h"
#include "masterdata/dckcxx.h"
#include "masterdata/dckhtqb.h"
#include "platform/db/dataset.h"
#include "platform/imaging/pictureview.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/windowtitles.h"
#include "reservations/dcydcx.h"
#include "reservations/reservationwindows.h"
#include "numbercases.h"
#include "responder.h"
#include "slipeditor.h"
#include "sliptest.h"
#include "slips/xzgk.h"
#include "testmain.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <cmath>
#include <memory>

using namespace SlipTest;
using namespace EditorDriver;

// Qt Test runs the private slots as tests and calls a slot ending in _data first to build the rows
// for the slot of the same name. No test relies on another: each builds its own fixture and
// editor, so one can be run alone or moved.
class TestXzgk : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot by its name, once, before the first test. Renamed, it would run as
    // an ordinary test and no longer be sure to come first.
    void initTestCase()
    {
        RegisterReservationWindows();
        KeepWindowTitlesWhole();
    }

    // ---- Form, working tables, resets ---------------------------------------

    void aNewSlipIsNumberedAndPaddedWithBlankRows()
    {
        // These locals are destroyed in reverse order: the editor first, then the clock, then the
        // database fixture. Keep the fixture on top, so that the form is gone before the database
        // it works on.
        DbFixture fixture;
        PinnedClock clock;
        // The master data goes in before the editor is built. The list counts and default choices
        // below are read straight after construction, with no reload in between.
        addShop();
        Editor editor;
        TFormxzck &f = editor.form;

        QCOMPARE(f.windowTitle(), QStringLiteral("编辑业务单管理"));
        // The pinned day shows in the number: 2026-05-10 becomes 260510 after CK. Without the
        // pinned clock this text and the dates below would change from day to day.
        QCOMPARE(f.Edit2->text(), QString("CK2605100010001"));
        VERIFY_NOTHING_CUT(&f);
        QCOMPARE(f.Edit1->text(), QString("2026-05-10"));
        QCOMPARE(f.eksrq->text(), QString("2026-05-10"));
        // The end is the start plus the one day in Edit23: 05-10 + 1 = 05-11. This default is a
        // bare date, while an end worked out from typed days also carries a time.
        QCOMPARE(f.ejsrq->text(), QString("2026-05-11"));
        QCOMPARE(f.Edit23->text(), QString("1"));
        for (QLineEdit *amount : {f.Edit24, f.eyhje, f.eyhhje, f.Edit25, f.Edit26, f.Edit27, f.edjje, f.eye})
            QCOMPARE(amount->text(), QString("0"));
        QCOMPARE(f.ezk->text(), QString("10"));
        QCOMPARE(f.ehjyskje->text(), QString());      // empty, not "0"
        QCOMPARE(f.esffy->text(), QString());
        // Index -1 means that no grade is chosen, though the list is filled with two of them.
        QCOMPARE(f.cbfydj->currentIndex(), -1);
        QCOMPARE(f.cbfydj->count(), 2);
        QCOMPARE(f.ComboBox1->currentText(), QStringLiteral("总仓"));
        QCOMPARE(f.ComboBox1->count(), 2);
        QCOMPARE(f.ComboBox4->currentText(), QString());
        QCOMPARE(f.ComboBox4->count(), 2);
        QCOMPARE(f.skfs, QStringLiteral("现金"));

        QCOMPARE(count("dd_ckmxbls"), 100);
        // Blank rows already carry the slip number. The name is an empty string but quantity and
        // days are NULL, and the difference matters: in SQL a NULL name would not match spmc = '',
        // so the count would fall below 100.
        QCOMPARE(count("dd_ckmxbls", "xsdh = 'CK2605100010001' and spmc = '' and sl is null and ts is null "
                                     "and qx = 1 and sfzx = 0 and drq is null"),
                 100);
        QCOMPARE(count("x_qtfylsb"), 30);
        QCOMPARE(count("x_qtfylsb", "djh = 'CK2605100010001' and fymc = '' and je is null"), 30);
        // The count above came from the table; this one comes from the dataset behind the grid.
        // Both are checked because rows could be written without the dataset being reopened.
        QCOMPARE(dbhouse->qckbd->recordCount(), 100);
        QCOMPARE(dbhouse->qckbd->row(), 0);
        QCOMPARE(dbhouse->qqtls->recordCount(), 30);
        QCOMPARE(f.DBGrid1->model()->rowCount(), 100);
        QCOMPARE(f.BitBtn10->isVisible(), false);
        QCOMPARE(f.BitBtn21->isVisible(), true);
    }

    // 重填业务单 throws the working copy away; the days stay, the end is tomorrow again.
    void refillingKeepsTheDaysOnly()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        Editor editor;
        TFormxzck &f = editor.form;
        // These values stand for a half-filled slip. ddbh and htbh are plain members with no field
        // on the screen, so a reset that only empties the widgets would miss them.
        f.Edit21->setText("K9");
        f.Edit3->setText(QStringLiteral("散客"));
        f.eyddjh->setText("DD1");
        f.ddbh = "X";
        f.htbh = "Y";
        // Typing the days recalculates the end: 05-10 + 3 = 05-13, now with a time part. This
        // gives the refill below an end date that it has to set back.
        typeAndEnter(f.Edit23, "3");
        QCOMPARE(f.ejsrq->text(), QString("2026-05-13 00:00:00"));
        typeCell(f.DBGrid1, 0, "spmc", QStringLiteral("自带道具"));
        // Tab leaves the cell, so the name has gone into the line before the refill is asked to
        // remove it.
        pressInGrid(Qt::Key_Tab);
        // Changed after the editor was built, so the refill has to read the setting again. A name
        // that is not in the list must leave nothing selected rather than keep the earlier
        // warehouse.
        Settings->str_ckmc = QStringLiteral("不存在的仓库");

        f.BitBtn4->click();
        QCOMPARE(f.Edit23->text(), QString("3"));
        QCOMPARE(f.ejsrq->text(), QString("2026-05-11"));
        QCOMPARE(f.Edit21->text(), QString());
        QCOMPARE(f.Edit3->text(), QString());
        QCOMPARE(f.eyddjh->text(), QString());
        QCOMPARE(f.ddbh, QString());
        QCOMPARE(f.htbh, QString());
        // Exactly 100 rows shows that the old ones were removed before the new blanks were
        // written; adding without removing would give 200.
        QCOMPARE(count("dd_ckmxbls"), 100);
        QCOMPARE(count("dd_ckmxbls", "spmc <> ''"), 0);
        QCOMPARE(f.ComboBox1->currentIndex(), -1);   // the operator's warehouse is not among them
    }

    // N301 extends the lines and N302 the fees, each by thirty and without touching the other
    // table: 100 + 30 = 130 lines, 30 + 30 = 60 fees. The new rows carry the slip number, as the
    // filtered counts show.
    void thirtyMoreBlankRows()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        Editor editor;
        TFormxzck &f = editor.form;
        // The cursor is moved well away from the top first; otherwise row 0 after the action would
        // prove nothing about the cursor being set back.
        f.DBGrid1->setCurrentCell(40, "spmc");
        f.N301->trigger();
        QCOMPARE(count("dd_ckmxbls", "xsdh = 'CK2605100010001'"), 130);
        QCOMPARE(dbhouse->qckbd->recordCount(), 130);
        QCOMPARE(dbhouse->qckbd->row(), 0);
        f.N302->trigger();
        QCOMPARE(count("x_qtfylsb", "djh = 'CK2605100010001'"), 60);
        QCOMPARE(dbhouse->qqtls->recordCount(), 60);
        QCOMPARE(count("dd_ckmxbls"), 130);
        QCOMPARE(f.Edit24->text(), QString("0"));
    }

    // ---- Customer ----------------------------------------------------------

    void theCustomerIsSearchedFirst_data()
    {
        // The columns hold what is typed, which row to choose if a dialog opens, and the header
        // expected afterwards. A single match is taken without a dialog, several matches open one,
        // and no match leaves the typed text standing.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("dialogRow");     // -1: no dialog is expected
        QTest::addColumn<QString>("code");      // what 客户编号 holds afterwards
        QTest::addColumn<QString>("member");
        // The discount is counted in tenths of the price: 10 means the full price, and 8.5 means
        // that 85 % is paid, so 950 becomes 807.5.
        QTest::addColumn<QString>("tenths");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("grade");
        QTest::addColumn<QString>("focus");
        QTest::newRow("initials, one match") << "zs" << -1 << "K001" << QStringLiteral("是") << "8.5" << "300"
                                             << QStringLiteral("金卡") << "Edit22";
        QTest::newRow("code, no member") << "K002" << -1 << "K002" << QStringLiteral("否") << "10" << "0" << ""
                                         << "Edit22";
        QTest::newRow("member without discount") << QStringLiteral("王") << -1 << "K003" << QStringLiteral("是")
                                                 << "10" << "50" << QStringLiteral("银卡") << "Edit22";
        // Row 1 counts from zero, so it is the second customer offered. The list is K001, K004,
        // which makes the choice K004.
        QTest::newRow("several, chosen") << QStringLiteral("张") << 1 << "K004" << QStringLiteral("否") << "10"
                                         << "0" << "" << "Edit22";
        // With no match the member field stays empty and the focus goes to Edit3, the customer's
        // name, instead of on to Edit22.
        QTest::newRow("none") << "nobody" << -1 << "nobody" << "" << "10" << "0" << "" << "Edit3";
    }

    // Enter in 客户编号 starts the search. withModal returns whether the dialog appeared, so one body
    // serves both the direct match and the choice from a list.
    void theCustomerIsSearchedFirst()
    {
        QFETCH(QString, typed);
        QFETCH(int, dialogRow);
        QFETCH(QString, code);
        QFETCH(QString, member);
        QFETCH(QString, tenths);
        QFETCH(QString, balance);
        QFETCH(QString, grade);
        QFETCH(QString, focus);
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        Editor editor;
        TFormxzck &f = editor.form;
        QStringList offered;
        const bool shown = withModal(Formdckhtqb, [&](TFormdckhtqb &dialog) {
            for (DataSet &rows = *dbhouse->qkhcx; rows.row() < rows.recordCount() && !rows.eof(); rows.next())
                offered << rows.text("khbh");
            // Reading the list above moved the dataset's cursor through the rows, so the wanted
            // row has to be selected after the loop and just before the confirming click.
            dialog.grid()->setCurrentCell(dialogRow, "khbh");
            dialog.BitBtn1->click();
        }, [&] { typeAndEnter(f.Edit21, typed); });

        // A dialog for a single match, or none for several, fails here before the fields are
        // compared.
        QCOMPARE(shown, dialogRow >= 0);
        if (shown)
            QCOMPARE(offered, (QStringList{"K001", "K004"}));   // ordered by name: 张三, 张小明
        QCOMPARE(f.Edit21->text(), code);
        QCOMPARE(f.esffy->text(), member);
        QCOMPARE(f.ezk->text(), tenths);
        QCOMPARE(f.eye->text(), balance);
        QCOMPARE(f.cbfydj->currentText(), grade);
        QCOMPARE(f.focusWidget()->objectName(), focus);   // the window may not be active again yet
        // The lookup's dataset has to be closed on each route: direct match, choice and no match.
        QVERIFY(!dbhouse->qkhcx->isActive());
        QVERIFY(!f.BitBtn10->isVisible());
        // Contact, phone and address are compared for K001 only; the other rows check the code,
        // the member data and the focus.
        if (code == "K001") {
            QCOMPARE(f.Edit3->text(), QStringLiteral("张三"));
            QCOMPARE(f.Edit4->text(), QStringLiteral("张先生"));
            QCOMPARE(f.Edit16->text(), QString("13800000001"));
            QCOMPARE(f.Edit5->text(), QStringLiteral("东街1号"));
        }
    }

    void aCancelledCustomerLookupChangesNothing()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        Editor editor;
        TFormxzck &f = editor.form;
        // The QVERIFY around withModal proves that the dialog opened. Without it the unchanged
        // fields below would also pass if the search had never run.
        QVERIFY(withModal(Formdckhtqb, [](TFormdckhtqb &dialog) { dialog.BitBtn2->click(); },
                          [&] { typeAndEnter(f.Edit21, QStringLiteral("张")); }));
        QCOMPARE(f.Edit21->text(), QStringLiteral("张"));
        QCOMPARE(f.Edit3->text(), QString());
        QCOMPARE(f.ezk->text(), QString("10"));
        QVERIFY(!f.BitBtn10->isVisible());
    }

    // A choice from a list the operator searched empty takes no customer.
    void aChoiceFromAnEmptyCustomerListTakesNothing()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        Editor editor;
        TFormxzck &f = editor.form;
        // A name is put in beforehand, so that taking over an empty record would show as a lost
        // name.
        f.Edit3->setText(QStringLiteral("已填的名称"));
        QVERIFY(withModal(Formdckhtqb, [](TFormdckhtqb &dialog) {
            // The order matters: the search empties the list while the dialog is open, and only
            // then is the choice confirmed. The confirmation therefore has no current customer
            // behind it.
            dialog.Edit1->setText("nobody");
            dialog.BitBtn3->click();
            dialog.BitBtn1->click();
        }, [&] { typeAndEnter(f.Edit21, QStringLiteral("张")); }));
        QCOMPARE(f.Edit21->text(), QStringLiteral("张"));
        QCOMPARE(f.Edit3->text(), QStringLiteral("已填的名称"));
        QCOMPARE(f.esffy->text(), QString());
    }

    // 先添加客户 lists every customer with 新增 and 修改, and takes the choice.
    void aCustomerCanBeAddedFirst()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        Editor editor;
        TFormxzck &f = editor.form;
        int offered = 0;
        bool editing = false;
        QVERIFY(withModal(Formdckhtqb, [&](TFormdckhtqb &dialog) {
            // Counted inside the dialog, because the dataset is closed once the choice has been
            // taken, as the last check of this test shows.
            offered = dbhouse->qkhcx->recordCount();
            editing = dialog.BitBtn4->isVisible() && dialog.BitBtn5->isVisible();
            QVERIFY(dbhouse->qkhcx->locate("khbh", "K003"));
            dialog.BitBtn1->click();
        }, [&] { f.BitBtn7->click(); }));
        // Four is the whole customer list, K001 to K004: this button searches for nothing, unlike
        // Enter in 客户编号.
        QCOMPARE(offered, 4);
        QVERIFY(editing);
        QCOMPARE(f.Edit21->text(), QString("K003"));
        QCOMPARE(f.Edit3->text(), QStringLiteral("王五"));
        QCOMPARE(f.ezk->text(), QString("10"));
        QVERIFY(!dbhouse->qkhcx->isActive());
    }

    // The ">>>" shows while 客户编号 has the focus, and runs the same lookup.
    void theCustomerButtonFollowsTheFocus()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        Editor editor;
        TFormxzck &f = editor.form;
        f.Edit21->setFocus();
        QVERIFY(f.BitBtn10->isVisible());
        f.Edit3->setFocus();
        QVERIFY(!f.BitBtn10->isVisible());
        f.Edit21->setFocus();
        f.Edit21->setText("ls");
        // Giving the button the focus takes it away from 客户编号. The button must stay visible then,
        // or it would vanish under the click that is meant to press it. After the lookup it is
        // hidden again.
        f.BitBtn10->setFocus();
        QVERIFY(f.BitBtn10->isVisible());
        f.BitBtn10->click();
        QCOMPARE(f.Edit3->text(), QStringLiteral("李四"));
        QVERIFY(!f.BitBtn10->isVisible());
    }

    // ---- Header keys, salesman, dates -------------------------------------

    void enterMovesAlongTheHeader()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        Editor editor;
        TFormxzck &f = editor.form;
        // Each pair names the field where Enter is pressed and the object name of the field that
        // must have the focus next. The loop sets the focus itself, so one broken step does not
        // shift the later ones.
        const QList<QPair<QWidget *, QString>> chain = {
            {f.Edit3, "Edit4"}, {f.Edit4, "Edit16"}, {f.Edit16, "Edit5"}, {f.Edit5, "ComboBox4"}};
        for (const auto &[from, to] : chain) {
            from->setFocus();
            QTest::keyClick(from, Qt::Key_Return);
            QWidget *now = focused();
            // An editable combo box hands the focus to its inner line edit, which has another
            // object name, so that case is translated before the comparison.
            QCOMPARE(now == f.ComboBox4->lineEdit() ? QString("ComboBox4") : now->objectName(), to);
        }
        QTest::keyClick(f.ComboBox4->lineEdit(), Qt::Key_Return);
        QCOMPARE(focused(), f.Edit20);
        QTest::keyClick(f.Edit20, Qt::Key_Return);
        QCOMPARE(focused(), f.DBGrid1);
        // The last Enter leaves the header for the grid and must land in the goods code column,
        // where entering a line begins.
        QCOMPARE(f.DBGrid1->currentField(), QString("spbh"));
    }

    // Keys that are neither a digit nor a point are dropped one by one: from "a-2x.5" the a, the
    // minus and the x disappear, leaving 2.5. The earlier content is selected first, so the typed
    // text replaces the default 1.
    void theDaysTakeOnlyDigitsAndAPoint()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        Editor editor;
        TFormxzck &f = editor.form;
        f.Edit23->setFocus();
        f.Edit23->selectAll();
        typeText(f.Edit23, "a-2x.5\r");
        QCOMPARE(f.Edit23->text(), QString("2.5"));
    }

    // The phone follows the name only when the operator edits it: a known name fills the phone,
    // while an unknown or emptied one clears it. A name set by the program leaves it alone, which
    // the takeover and reset code can rely on.
    void theProjectManagerBringsHisPhone()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        Editor editor;
        TFormxzck &f = editor.form;
        typeName(f.ComboBox4, QStringLiteral("李经理"));
        QCOMPARE(f.Edit17->text(), QString("13900002222"));
        f.ComboBox4->setFocus();
        f.ComboBox4->lineEdit()->selectAll();
        typeText(f.ComboBox4->lineEdit(), QStringLiteral("外聘"));
        QCOMPARE(f.Edit17->text(), QString());             // no such salesman
        // A phone is put in by hand, so that the clearing below is seen to come from emptying the
        // name and not from the step before.
        f.Edit17->setText("123");
        QTest::keyClick(f.ComboBox4->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(f.ComboBox4->lineEdit(), Qt::Key_Backspace);
        QCOMPARE(f.Edit17->text(), QString());             // emptied with the name
        f.Edit17->setText("123");
        f.ComboBox4->setEditText(QStringLiteral("王经理"));  // written by the program: no reaction
        QCOMPARE(f.Edit17->text(), QString("123"));
    }

    // The program quitting ends an editor's exec() with the editor still
    // shown, and destroying it hides it: a salesman's or a category's name
    // typed into its list then leaves the list with the editor half gone.
    // The list's reaction runs no more (the phone is not looked up, no
    // category is loaded, nothing is asked).
    void anEditorDestroyedWhileShownLeavesItsListsAlone_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("name");
        QTest::newRow("项目负责人") << "ComboBox4" << QStringLiteral("李经理");
        QTest::newRow("租赁项目类别") << "ComboBox2" << QStringLiteral("婚礼套装");
    }

    // The editor is destroyed while the typed list still has the focus, and the test then looks
    // for traces of a reaction: a changed phone, a message or question, a loaded line.
    void anEditorDestroyedWhileShownLeavesItsListsAlone()
    {
        QFETCH(QString, list);
        QFETCH(QString, name);
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        addCategories();
        // Held by pointer so that the editor can be destroyed in mid-test while the fixture, the
        // clock and the responder live on.
        auto editor = std::make_unique<Editor>();
        TFormxzck &f = editor->form;
        // The customer is filled in, so a category reaction could not stop early at the missing
        // customer; it would get as far as loading lines.
        typeAndEnter(f.Edit21, "ls");
        auto *box = f.findChild<QComboBox *>(list);
        QVERIFY(box);
        box->setFocus();
        box->lineEdit()->selectAll();
        typeText(box->lineEdit(), name);
        QVERIFY(box->lineEdit()->hasFocus());
        // Typing the name may already have filled the phone. It is cleared before the recorder is
        // connected, so that only changes made during the destruction are collected.
        f.Edit17->clear();
        QStringList phones;
        QObject seen;
        connect(f.Edit17, &QLineEdit::textChanged, &seen, [&phones](const QString &text) { phones << text; });
        ScriptedResponder responder;
        // From here f and box refer to destroyed objects. The checks below may use only the
        // recorded phones, the responder and the database.
        editor.reset();
        QCOMPARE(phones, QStringList());
        QCOMPARE(responder.requests.size(), 0);
        QCOMPARE(count("dd_ckmxbls", "spmc <> ''"), 0);
    }

    // The end is start plus days, fractions included: 05-01 + 2 = 05-03, and 05-01 + 1.5 = 05-02
    // at 12:00. Where the days or the start cannot be read, the end keeps its default 2026-05-11.
    void theEndFollowsTheDays_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("message");
        QTest::newRow("two days") << "2026-05-01" << "2" << "2026-05-03 00:00:00" << "";
        QTest::newRow("a day and a half") << "2026-05-01" << "1.5" << "2026-05-02 12:00:00" << "";
        // The x is dropped on typing, so the field holds 15 and 05-01 + 15 gives 05-16.
        QTest::newRow("a letter is no key of it") << "2026-05-01" << "1x5" << "2026-05-16 00:00:00" << "";
        // A time in the start is carried along: one day after 08:00 is 08:00 on the next day.
        QTest::newRow("start with a time") << "2026-05-01 08:00:00" << "1" << "2026-05-02 08:00:00" << "";
        QTest::newRow("days emptied") << "2026-05-01" << "" << "2026-05-11" << "";
        // A point alone is not a number yet but may become one, so it moves nothing and brings no
        // message.
        QTest::newRow("a lone point") << "2026-05-01" << "." << "2026-05-11" << "";
        QTest::newRow("bad start") << "5/1/2026" << "2" << "2026-05-11"
                                   << QStringLiteral("租赁开始日期格式不对，格式如：2028-09-01");
    }

    // The start is set first and the days are typed last, because only the days set off the
    // calculation. No Enter follows, so the end has to react to the typing itself.
    void theEndFollowsTheDays()
    {
        QFETCH(QString, start);
        QFETCH(QString, days);
        QFETCH(QString, end);
        QFETCH(QString, message);
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        Editor editor;
        TFormxzck &f = editor.form;
        ScriptedResponder responder;
        f.eksrq->setText(start);
        QCOMPARE(f.ejsrq->text(), QString("2026-05-11"));   // a new start alone moves nothing
        f.Edit23->setFocus();
        f.Edit23->selectAll();
        QTest::keyClick(f.Edit23, Qt::Key_Backspace);
        typeText(f.Edit23, days);
        QCOMPARE(f.ejsrq->text(), end);
        // value(0) yields an empty string when nothing was said, so the rows without a message
        // need no branch of their own.
        QCOMPARE(responder.texts().value(0), message);
    }

    // Each of the two date buttons opens the same picker but writes to its own field and passes
    // the focus on: BitBtn21 to the days, BitBtn12 to 客户编号. Cancelling keeps the date that was
    // there.
    void theStartDateButton()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        Editor editor;
        TFormxzck &f = editor.form;
        QVERIFY(f.BitBtn21->isVisible());
        QVERIFY(withModal(BrDateForm, [](TBrDateForm &picker) {
            picker.Calendar->setSelectedDate(QDate(2026, 6, 1));
            picker.OKBtn->click();
        }, [&] { f.BitBtn21->click(); }));
        QCOMPARE(f.eksrq->text(), QString("2026-06-01"));
        QCOMPARE(f.ejsrq->text(), QString("2026-05-11"));   // waits for the days
        QCOMPARE(f.focusWidget(), f.Edit23);
        QVERIFY(!f.BitBtn21->isVisible());
        // The editor must be the active window again after the modal picker. Without that, setting
        // the focus below need not deliver the focus event that shows the button.
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        f.eksrq->setFocus();
        QVERIFY(f.BitBtn21->isVisible());

        QVERIFY(withModal(BrDateForm, [](TBrDateForm &picker) {
            picker.Calendar->setSelectedDate(QDate(2026, 5, 8));
            picker.OKBtn->click();
        }, [&] { f.BitBtn12->click(); }));
        QCOMPARE(f.Edit1->text(), QString("2026-05-08"));
        QCOMPARE(f.focusWidget(), f.Edit21);
        QVERIFY(withModal(BrDateForm, [](TBrDateForm &picker) { picker.cancelBtn->click(); },
                          [&] { f.BitBtn12->click(); }));
        QCOMPARE(f.Edit1->text(), QString("2026-05-08"));
    }

    // ---- Lines and fees ------------------------------------------------------

    // Three goods picked, quantities, prices and days typed: the line amounts
    // and 不含税金额合计 follow each move of the cursor; fees count in the total.
    void linesFollowTheOperator()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        addGoods();
        Editor editor;
        TFormxzck &f = editor.form;
        QStringList offered;
        QVERIFY(withModal(Formdckcxx, [&](TFormdckcxx &dialog) {
            // Collected while the dialog is open, since the lookup's dataset is closed afterwards.
            // Code and warehouse are joined because the same goods can have a stock row in more
            // than one warehouse.
            for (int row = 0; row < dbhouse->qdckc->recordCount(); ++row)
                offered << dbhouse->qdckc->value(row, "spbh").toString() + "@" + dbhouse->qdckc->value(row, "ckmc").toString();
            chooseStockRow(dialog, "80002", QStringLiteral("总仓"));
        }, [&] {
            // "8000" is a common beginning and brings four stock rows: 80001 in two warehouses,
            // 80002 and 80003. The list is sorted below, so the test does not depend on the order
            // in which they are offered.
            typeCell(f.DBGrid1, 0, "spbh", "8000");
            pressInGrid(Qt::Key_Return);
        }));
        offered.sort();
        QCOMPARE(offered, (QStringList{QStringLiteral("80001@分仓"), QStringLiteral("80001@总仓"),
                                       QStringLiteral("80002@总仓"), QStringLiteral("80003@总仓")}));
        QCOMPARE(line(0, "spbh"), QString("80002"));
        QCOMPARE(line(0, "spmc"), QStringLiteral("裤子"));
        QCOMPARE(line(0, "xhgg"), QString("M"));
        QCOMPARE(line(0, "dw"), QStringLiteral("件"));
        QCOMPARE(line(0, "ph"), QStringLiteral("服装"));
        // A chosen stock row starts with quantity 1 and one day, so the amount is 1 x 20 x 1 = 20
        // before anything else is typed.
        QCOMPARE(line(0, "sl"), QString("1"));
        QCOMPARE(line(0, "dj"), QString("20"));
        QCOMPARE(line(0, "ts"), QString("1"));
        QCOMPARE(line(0, "je"), QString("20"));          // posted on the way to 数量
        QCOMPARE(f.DBGrid1->currentField(), QString("sl"));
        QCOMPARE(f.Edit24->text(), QString("20"));
        QVERIFY(!dbhouse->qdckc->isActive());

        typeCell(f.DBGrid1, 0, "sl", "3");
        pressInGrid(Qt::Key_Return);                      // to 租赁单价/天
        QCOMPARE(f.DBGrid1->currentField(), QString("dj"));
        // The line is now 3 x 20 x 1 = 60. The total follows as the cursor moves on; no save is
        // needed.
        QCOMPARE(f.Edit24->text(), QString("60"));

        // The same goods from the other warehouse, by the ellipsis button; two days.
        backTo(f);
        f.DBGrid1->setCurrentCell(1, "spbh");
        // The signal is emitted directly in place of a click on the cell's button. It has to open
        // the same lookup as Enter does, here without any code typed.
        QVERIFY(withModal(Formdckcxx, [](TFormdckcxx &dialog) { chooseStockRow(dialog, "80001", QStringLiteral("分仓")); },
                          [&] { emit f.DBGrid1->ellipsisClicked("spbh"); }));
        typeCell(f.DBGrid1, 1, "ts", "2");
        pressInGrid(Qt::Key_Return);                      // 天数: on to the next line's 商品编号
        QCOMPARE(f.DBGrid1->currentIndex().row(), 2);
        QCOMPARE(f.DBGrid1->currentField(), QString("spbh"));
        for (const char *still : {"je", "bzsm"}) {                 // Enter there does nothing
            f.DBGrid1->setCurrentCell(1, still);
            QTest::keyClick(f.DBGrid1, Qt::Key_Return);
            QCOMPARE(f.DBGrid1->currentIndex().row(), 1);
            QCOMPARE(f.DBGrid1->currentField(), QString(still));
        }
        // Quantity 1, rent 12.5 and 2 days give 25; with the 60 of the first line the total is 85.
        QCOMPARE(line(1, "je"), QString("25"));
        QCOMPARE(f.Edit24->text(), QString("85"));

        // One stock row still shows the lookup; a price typed over the goods' rent.
        QVERIFY(withModal(Formdckcxx, [](TFormdckcxx &dialog) { chooseStockRow(dialog, "80003", QStringLiteral("总仓")); },
                          [&] {
                              typeCell(f.DBGrid1, 2, "spbh", "80003");
                              pressInGrid(Qt::Key_Return);
                          }));
        typeCell(f.DBGrid1, 2, "sl", "2");
        pressInGrid(Qt::Key_Tab);
        typeCell(f.DBGrid1, 2, "dj", "7.333");
        pressInGrid(Qt::Key_Tab);
        typeCell(f.DBGrid1, 2, "ts", "3");
        pressInGrid(Qt::Key_Tab);
        // 2 x 7.333 x 3 = 43.998, stored as 44. The total adds the stored amounts, 60 + 25 + 44 =
        // 129, so it agrees with the lines as displayed.
        QCOMPARE(line(2, "je"), QString("44"));          // 43.998 rounded
        QCOMPARE(f.Edit24->text(), QString("129"));
        // With nothing taken off and 10 tenths, the amount after discount equals the total.
        QCOMPARE(f.eyhhje->text(), QString("129"));

        // Fees count as typed.
        backTo(f);
        f.pg1->setCurrentWidget(f.TabSheet2);
        typeCell(f.DBGridEh1, 0, "fymc", QStringLiteral("运费"));
        pressInGrid(Qt::Key_Tab);
        typeCell(f.DBGridEh1, 0, "je", "10.5");
        pressInGrid(Qt::Key_Tab);
        // The fee is added to the line amounts: 129 + 10.5 = 139.5.
        QCOMPARE(f.Edit24->text(), QString("139.5"));
        QCOMPARE(count("x_qtfylsb", "fymc = '运费' and je = 10.5"), 1);

        // Moving through a blank line posts it and leaves it blank.
        QCOMPARE(count("dd_ckmxbls", "je = 0 and spmc = ''"), 0);
        backTo(f);
        f.pg1->setCurrentWidget(f.TabSheet1);
        f.DBGrid1->setFocus();
        f.DBGrid1->setCurrentCell(5, "spmc");
        f.DBGrid1->setCurrentCell(5, "xhgg");
        QCOMPARE(count("dd_ckmxbls", "je = 0 and spmc = '' and sl is null"), 1);
        QCOMPARE(f.Edit24->text(), QString("139.5"));
    }

    // A click on a line shows its goods' picture; a line without one clears the view.
    void aClickedLineShowsItsGoodsPicture()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        addGoods();
        // The picture is stored below the fixture's folder, while the table holds a relative path
        // with backslashes. The form has to join the folder and the path and cope with the
        // separators.
        QDir(fixture.folder()).mkpath("path/80001");
        QImage picture(8, 6, QImage::Format_RGB32);
        // JPEG is lossy, so the test compares the size, 8 x 6, and not the colour.
        picture.fill(Qt::red);
        QVERIFY(picture.save(fixture.file("path/80001/1.jpg"), "JPEG"));
        insert("dd_sptpb", {{"spbh", "80001"}, {"strpath", "path\\80001\\1.jpg"}});
        Editor editor;
        TFormxzck &f = editor.form;
        typeCell(f.DBGrid1, 0, "spbh", "80001");
        // Tab leaves the code as typed. Enter would open the stock lookup, as in the test of the
        // lines, and no dialog is wanted here.
        pressInGrid(Qt::Key_Tab);
        typeCell(f.DBGrid1, 1, "spbh", "80002");
        pressInGrid(Qt::Key_Tab);
        const auto click = [&f](int row) {
            // visualRect gives viewport coordinates, so the clicks have to be sent to the
            // viewport; sent to the grid itself they would be off by its headers and frame.
            const QModelIndex cell = f.DBGrid1->model()->index(row, f.DBGrid1->columnOf("spmc"));
            QTest::mouseClick(f.DBGrid1->viewport(), Qt::LeftButton, {}, f.DBGrid1->visualRect(cell).center());
            QTest::mouseClick(f.DBGrid1->viewport(), Qt::LeftButton, {}, f.DBGrid1->visualRect(cell).center());
        };
        click(0);
        QCOMPARE(f.image88->image().size(), QSize(8, 6));
        // The second line has goods without a picture. The view must be emptied, or it would go on
        // showing the goods clicked before.
        click(1);
        QVERIFY(f.image88->isEmpty());
    }

    // No stock row found, or the lookup cancelled or chosen from an empty
    // list: the line stays as it was, and the cursor in the code column.
    void aLookupWithoutAChoiceLeavesTheLine_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("shown");
        // The search finds nothing, so no dialog opens and its callback does not run.
        QTest::newRow("no stock row") << QStringLiteral("鞋") << "" << false;
        QTest::newRow("取消") << "8000" << "cancel" << true;
        QTest::newRow("确定 on an empty list") << "8000" << "empty" << true;
    }

    // The three ways of ending without a choice share one body. The result of withModal is
    // compared with the expected value, so a dialog that opens needlessly fails just as one that
    // is missing.
    void aLookupWithoutAChoiceLeavesTheLine()
    {
        QFETCH(QString, typed);
        QFETCH(QString, action);
        QFETCH(bool, shown);
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        addGoods();
        Editor editor;
        TFormxzck &f = editor.form;
        QCOMPARE(withModal(Formdckcxx, [&](TFormdckcxx &dialog) {
                     if (action == "cancel") {
                         dialog.BitBtn2->click();
                         return;
                     }
                     dialog.Edit1->setText(QStringLiteral("没有这种商品"));
                     dialog.BitBtn3->click();
                     dialog.BitBtn1->click();
                 }, [&] {
                     typeCell(f.DBGrid1, 0, "spbh", typed);
                     pressInGrid(Qt::Key_Return);
                 }),
                 shown);
        backTo(f);
        // Moving to the next line posts the first one, so the counts below see what was really
        // stored.
        f.DBGrid1->setCurrentCell(1, "spbh");
        // The typed code stays in the line, but name and quantity are not filled in, so the line
        // counts for nothing in the total.
        QCOMPARE(count("dd_ckmxbls", "spbh = '" + typed + "'"), 1);
        QCOMPARE(count("dd_ckmxbls", "spmc <> '' or sl is not null"), 0);
        QCOMPARE(f.Edit24->text(), QString("0"));
    }

    // Deleting acts on the page in front: on the lines page a line goes, on the fees page a fee.
    // The total follows both times: 10 + 10 + 5 = 25, then 15 without the second line, then 10
    // without the fee.
    void aRowIsDeletedFromThePageShown()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        Editor editor;
        TFormxzck &f = editor.form;
        for (int row : {0, 1}) {
            typeCell(f.DBGrid1, row, "spmc", QStringLiteral("道具%1").arg(row));
            pressInGrid(Qt::Key_Tab);
            typeCell(f.DBGrid1, row, "sl", "1");
            pressInGrid(Qt::Key_Tab);
            typeCell(f.DBGrid1, row, "dj", "10");
            pressInGrid(Qt::Key_Tab);
            typeCell(f.DBGrid1, row, "ts", "1");
            pressInGrid(Qt::Key_Tab);
        }
        f.pg1->setCurrentWidget(f.TabSheet2);
        typeCell(f.DBGridEh1, 0, "je", "5");
        pressInGrid(Qt::Key_Tab);
        QCOMPARE(f.Edit24->text(), QString("25"));

        f.pg1->setCurrentWidget(f.TabSheet1);
        f.DBGrid1->setCurrentCell(1, "spmc");
        {
            // The braces end each responder's life before the next one is made, so every question
            // is counted and answered by its own.
            ScriptedResponder responder;
            responder.answer(false);
            f.N8->trigger();
            QCOMPARE(responder.texts(), QStringList{QStringLiteral("您确定要删除你选择的这条记录吗")});
            QCOMPARE(responder.requests.first().kind, Dialogs::Kind::Question);
            // A "no" must leave all 100 rows in place.
            QCOMPARE(count("dd_ckmxbls"), 100);
        }
        {
            ScriptedResponder responder;
            responder.answer(true);
            f.N8->trigger();
            QCOMPARE(responder.texts(), (QStringList{QStringLiteral("您确定要删除你选择的这条记录吗"),
                                                     QStringLiteral("删除成功，关闭本窗体之前，请点保存“整张业务单”按钮！")}));
        }
        // The row is removed, not blanked: 99 remain and no new one is added to fill the gap.
        QCOMPARE(count("dd_ckmxbls"), 99);
        QCOMPARE(count("dd_ckmxbls", "spmc = '道具1'"), 0);
        QCOMPARE(f.Edit24->text(), QString("15"));
        QCOMPARE(dbhouse->qckbd->row(), 0);

        // The fee page shown: the fee goes, the lines stay.
        f.pg1->setCurrentWidget(f.TabSheet2);
        f.DBGridEh1->setCurrentCell(0, "je");
        {
            ScriptedResponder responder;
            responder.answer(true);
            f.N9->trigger();
        }
        QCOMPARE(count("x_qtfylsb"), 29);
        QCOMPARE(count("dd_ckmxbls"), 99);
        QCOMPARE(f.Edit24->text(), QString("10"));
    }

    // A number pasted into a line's 数量 is kept as that number or refused by
    // the column's caption; the line never holds infinity, NaN or NULL.
    void quantityCellsKeepANumberOrRefuse_data()
    {
        // Each row gives the pasted text and the number expected to be kept. An empty expectation
        // means that the text must be refused.
        NumberCases::addRows();
    }

    void quantityCellsKeepANumberOrRefuse()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        Editor editor;
        TFormxzck &f = editor.form;
        // The line is completed first with quantity 2 and price 10. A refused text must leave that
        // 2 standing, so there has to be a good value to fall back on.
        for (const auto &[field, typed] : QList<QPair<QString, QString>>{{"spmc", QStringLiteral("上衣")},
                                                                          {"sl", "2"}, {"dj", "10"}}) {
            typeCell(f.DBGrid1, 0, field, typed);
            pressInGrid(Qt::Key_Tab);
        }
        ScriptedResponder responder;
        f.DBGrid1->setCurrentCell(0, "sl");
        f.DBGrid1->edit(f.DBGrid1->currentIndex());
        auto *cell = qobject_cast<QLineEdit *>(focused());
        QVERIFY(cell);
        // setText puts the whole text in at once and so passes by any filter on single keys; the
        // check on leaving the cell has to catch it.
        cell->setText(text);   // pasted
        pressInGrid(Qt::Key_Tab);
        // Tab leaves the cell, and going to another line posts the row. The events are then
        // processed, so that a message still waiting is recorded before the comparison.
        f.DBGrid1->setCurrentCell(1, "spmc");
        QCoreApplication::processEvents();
        QCOMPARE(responder.texts().value(0), kept.isEmpty() ? QStringLiteral("数量不是有效的数字！") : QString());
        const QVariantMap line = working("dd_ckmxbls").value(0);
        QCOMPARE(DataSet::textOf(line.value("sl")), kept.isEmpty() ? QString("2") : kept);
        // NULL has to be asked for separately, because a NULL value converts to 0, which is
        // finite.
        QVERIFY(std::isfinite(line.value("je").toDouble()) && !line.value("je").isNull());
        QVERIFY(std::isfinite(f.Edit24->text().toDouble()));
    }

    // A refused 数量 keeps the cell: told once, the text as typed and
    // selected, and the digit typed next lands in 数量, not in the price.
    void aRefusedQuantityKeepsTheCell_data()
    {
        // The quantity must lie between 0 and 100000. 1e15 is a valid number, so it is refused for
        // its size and not as unreadable. Both ways of leaving the cell are covered, with and
        // without a message that takes the focus.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("leave");
        QTest::addColumn<bool>("realBox");
        QTest::addColumn<QString>("told");
        const QString below = QStringLiteral("数量不能小于0！"), above = QStringLiteral("数量不能大于100000！");
        QTest::newRow("-5, Enter") << "-5" << int(Qt::Key_Return) << false << below;
        QTest::newRow("1e15, Enter") << "1e15" << int(Qt::Key_Return) << false << above;
        QTest::newRow("-5, Tab") << "-5" << int(Qt::Key_Tab) << false << below;
        QTest::newRow("1e15, Tab") << "1e15" << int(Qt::Key_Tab) << false << above;
        QTest::newRow("-5, Enter, the box on the screen") << "-5" << int(Qt::Key_Return) << true << below;
        QTest::newRow("1e15, Tab, the box on the screen") << "1e15" << int(Qt::Key_Tab) << true << above;
    }

    // After the refusal the cell has to be open for editing again, with the refused text selected.
    // The test then corrects it with one digit and checks both quantity and price, since a lost
    // focus would put the digit into the wrong column.
    void aRefusedQuantityKeepsTheCell()
    {
        QFETCH(QString, typed);
        QFETCH(int, leave);
        QFETCH(bool, realBox);
        QFETCH(QString, told);
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        Editor editor;
        TFormxzck &f = editor.form;
        for (const auto &[field, value] : QList<QPair<QString, QString>>{{"spmc", QStringLiteral("上衣")},
                                                                         {"sl", "2"}, {"dj", "10"}}) {
            typeCell(f.DBGrid1, 0, field, value);
            pressInGrid(Qt::Key_Tab);
        }
        ScriptedResponder responder;
        // With this set, the message takes the focus from the grid, as a box on the screen does,
        // so the form has to bring the focus back into the cell.
        responder.messagesTakeTheFocus = realBox;
        typeCell(f.DBGrid1, 0, "sl", typed);
        pressInGrid(leave);
        // The message and the return of the window may need the event loop, so these two checks
        // are repeated until they hold or time out.
        QTRY_COMPARE(responder.texts(), QStringList{told});
        QTRY_VERIFY(f.isActiveWindow());
        QCOMPARE(f.DBGrid1->currentField(), QString("sl"));
        auto *cell = qobject_cast<QLineEdit *>(focused());
        // The focused line edit has to lie inside the grid; a header field with the focus would be
        // a line edit too.
        QVERIFY(cell && f.DBGrid1->isAncestorOf(cell));
        QCOMPARE(cell->selectedText(), typed);

        // The refused text is selected, so the digit replaces it: the result is 3, not -53. The
        // list of messages stays at one entry afterwards.
        typeText(focused(), "3");
        pressInGrid(Qt::Key_Return);
        QCOMPARE(responder.texts(), QStringList{told});
        QCOMPARE(f.DBGrid1->currentField(), QString("dj"));
        const QVariantMap line = working("dd_ckmxbls").value(0);
        QCOMPARE(DataSet::textOf(line.value("sl")), QString("3"));
        QCOMPARE(DataSet::textOf(line.value("dj")), QString("10"));
    }

    // The first line is 1 x 10 x 2 days = 20. With 3 days it becomes 30 and with half a day 5. The
    // second line has no quantity and stays at 0, and the blank one stays empty. A refused number
    // of days changes none of them.
    void theDaysGoIntoEveryLineWithAQuantity_data()
    {
        QTest::addColumn<QString>("days");
        QTest::addColumn<QStringList>("told");   // where typed, then by the command
        QTest::addColumn<QStringList>("amounts");
        const QStringList unchanged{"20", "0", ""};
        const QString bad = QStringLiteral("使用天数不是有效的数字！");
        const QString zero = QStringLiteral("使用天数不能为0！");
        const QString above = QStringLiteral("使用天数不能大于3650！");
        QTest::newRow("three days") << "3" << QStringList{} << QStringList{"30", "0", ""};
        QTest::newRow("empty") << "" << QStringList{QStringLiteral("使用天数不能为空！")} << unchanged;
        QTest::newRow("zero, told by the command") << "0" << QStringList{zero} << unchanged;
        QTest::newRow("-0") << "-0" << QStringList{zero} << unchanged;
        QTest::newRow("half a day") << "0.5" << QStringList{} << QStringList{"5", "0", ""};
        QTest::newRow("a lone point, told by the command") << "." << QStringList{bad} << unchanged;
        // Refused twice, once on being pasted and once by the command. An empty field, a zero or a
        // lone point is told only once.
        QTest::newRow("inf") << "inf" << QStringList{bad, bad} << unchanged;
        QTest::newRow("ten years and a day") << "3651" << QStringList{above, above} << unchanged;
    }

    // The days are put in first, then BitBtn19 copies them into the lines. Success puts the cursor
    // on the first line; a refusal puts the focus back into the days.
    void theDaysGoIntoEveryLineWithAQuantity()
    {
        QFETCH(QString, days);
        QFETCH(QStringList, told);
        QFETCH(QStringList, amounts);
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        Editor editor;
        TFormxzck &f = editor.form;
        // A line with quantity, one with goods but no quantity, and a blank one.
        const QList<QStringList> typed = {{"spmc", QStringLiteral("上衣"), "sl", "1", "dj", "10", "ts", "2"},
                                          {"spmc", QStringLiteral("帽子"), "dj", "8", "ts", "2"}};
        for (int row = 0; row < typed.size(); ++row) {
            // The entries alternate between field name and value, hence the step of two.
            for (int i = 0; i < typed[row].size(); i += 2) {
                typeCell(f.DBGrid1, row, typed[row][i], typed[row][i + 1]);
                pressInGrid(Qt::Key_Tab);
            }
        }
        ScriptedResponder responder;
        // Pasting gets past the filter on typed keys, which would drop the minus of -0 and the
        // letters of inf.
        pasteText(f.Edit23, days);
        f.BitBtn19->click();
        QCOMPARE(responder.texts(), told);
        const QList<QVariantMap> lines = working("dd_ckmxbls");
        QCOMPARE(column(lines, "je").mid(0, 3), amounts);
        // Only the line with a quantity takes the new days. The one without keeps its 2 and the
        // blank one stays empty, so the command adds no days to unused rows.
        QCOMPARE(column(lines, "ts").mid(0, 3),
                 (QStringList{told.isEmpty() ? days : "2", "2", ""}));
        if (told.isEmpty())
            QCOMPARE(dbhouse->qckbd->row(), 0);
        else
            QCOMPARE(f.focusWidget(), f.Edit23);
    }

    // ---- Rental category ---------------------------------------------------

    void aRentalCategoryNeedsTheCustomer()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        addCategories();
        Editor editor;
        TFormxzck &f = editor.form;
        ScriptedResponder responder;
        pick(f.ComboBox2, QStringLiteral("婚礼套装"));
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("客户编号不能为空！")});
        // Setting the code directly runs no search, so the name stays empty and the second check,
        // on the name, is reached.
        f.Edit21->setText("K002");
        pick(f.ComboBox2, QStringLiteral("婚礼套装"));
        QCOMPARE(responder.lastText(), QStringLiteral("客户名称不能为空！"));
        QCOMPARE(count("dd_ckmxbls"), 100);
        // The refusal leaves the chosen category showing, although none of its goods were loaded.
        QCOMPARE(f.ComboBox2->currentText(), QStringLiteral("婚礼套装"));
    }

    // A category name typed and the editor closed: nothing is loaded, asked
    // or written. Left for another field of the editor, the name counts as picked.
    void aTypedCategoryLoadsOnlyWhenLeftForTheEditor_data()
    {
        // The rows combine two states of the slip with three ways of leaving the list. Only a move
        // to another field makes the name count: without a customer it brings the refusal, with
        // customer and line the question.
        QTest::addColumn<bool>("customer");
        QTest::addColumn<QString>("leaving");
        QTest::addColumn<QStringList>("told");
        const QStringList nothing;
        const QStringList question{QStringLiteral("选择租赁项目类别将用该类别的商品替换已录入的租赁明细，您确定要继续吗？")};
        const QStringList noCustomer{QStringLiteral("客户编号不能为空！")};
        QTest::newRow("返回, no customer") << false << "返回" << nothing;
        QTest::newRow("返回, customer and a line") << true << "返回" << nothing;
        QTest::newRow("close box, no customer") << false << "close" << nothing;
        QTest::newRow("close box, customer and a line") << true << "close" << nothing;
        QTest::newRow("another field, no customer") << false << "field" << noCustomer;
        QTest::newRow("another field, customer and a line") << true << "field" << question;
    }

    void aTypedCategoryLoadsOnlyWhenLeftForTheEditor()
    {
        QFETCH(bool, customer);
        QFETCH(QString, leaving);
        QFETCH(QStringList, told);
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        addCategories();
        Editor editor;
        TFormxzck &f = editor.form;
        if (customer) {
            typeAndEnter(f.Edit21, "ls");
            typeCell(f.DBGrid1, 0, "spmc", QStringLiteral("自带道具"));
            pressInGrid(Qt::Key_Tab);
            backTo(f);
        }
        ScriptedResponder responder;
        // The question is answered with no, so the typed line must survive in the row where it is
        // asked as well.
        responder.answer(false);
        f.ComboBox2->setFocus();
        f.ComboBox2->lineEdit()->selectAll();
        typeText(f.ComboBox2->lineEdit(), QStringLiteral("婚礼套装"));
        QCOMPARE(responder.requests.size(), 0);
        if (leaving == "返回")
            QTest::mouseClick(f.BitBtn9, Qt::LeftButton);
        else if (leaving == "close")
            f.close();
        else
            QTest::mouseClick(f.Edit22, Qt::LeftButton);
        QCOMPARE(responder.texts(), told);
        // The two ways of closing must really close the form; a question or refusal could have
        // held it open.
        QCOMPARE(f.isVisible(), leaving == "field");
        QCOMPARE(count("dd_ckmxbls"), 100);
        QCOMPARE(count("dd_ckmxbls", "spmc = '自带道具'"), customer ? 1 : 0);
        QCOMPARE(count("dd_ckmxbls", "spbh = '80001'"), 0);
        // This looks at the stored slips, not at the working copy: closing the editor must not
        // have written a slip.
        QCOMPARE(dbhouse->adoconn.scalar("select count(*) from dd_ckhzb").toInt(), 0);
    }

    // Typing a name runs nothing; picking it replaces the lines (after asking
    // when some were typed) and keeps the fees.
    void aRentalCategoryBecomesTheLines()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        addCategories();
        Editor editor;
        TFormxzck &f = editor.form;
        QCOMPARE(f.ComboBox2->count(), 2);
        typeAndEnter(f.Edit21, "ls");
        // From here to the fee, values are set that differ from the defaults, so that the checks
        // at the end can tell the fields that are reset from those that are kept.
        f.Edit1->setText("2026-05-01");
        f.eyddjh->setText("DD-X");
        f.ComboBox1->setCurrentIndex(f.ComboBox1->findText(QStringLiteral("分仓")));
        f.ComboBox4->setEditText(QStringLiteral("王经理"));
        f.Edit17->setText("13900001111");
        f.Edit25->setText("0.1");
        f.Edit23->setText("3");
        typeCell(f.DBGrid1, 0, "spmc", QStringLiteral("自带道具"));
        pressInGrid(Qt::Key_Tab);
        f.pg1->setCurrentWidget(f.TabSheet2);
        typeCell(f.DBGridEh1, 0, "je", "100");
        pressInGrid(Qt::Key_Tab);

        ScriptedResponder responder;
        backTo(f);
        f.ComboBox2->setFocus();
        typeText(f.ComboBox2->lineEdit(), QStringLiteral("婚礼"));
        QCOMPARE(responder.requests.size(), 0);             // half a name runs nothing
        f.ComboBox2->setEditText({});
        responder.answer(false);
        pick(f.ComboBox2, QStringLiteral("婚礼套装"));
        QCOMPARE(responder.requests.size(), 1);
        QCOMPARE(responder.requests.first().kind, Dialogs::Kind::Question);
        QCOMPARE(count("dd_ckmxbls", "spmc = '自带道具'"), 1);
        QCOMPARE(count("dd_ckmxbls"), 100);

        responder.answer(true);
        // The typed line is still there, so this choice asks and the yes replaces it. The next
        // choice finds blank lines only and asks nothing, which keeps the count of requests at 2.
        pick(f.ComboBox2, QStringLiteral("空类别"));
        pick(f.ComboBox2, QStringLiteral("婚礼套装"));
        QCOMPARE(responder.requests.size(), 2);             // 空类别 left no typed line to ask about
        const QList<QVariantMap> lines = working("dd_ckmxbls");
        // Two goods of the category and 70 blank lines after them. The 100 rows of a new slip are
        // replaced, not added to.
        QCOMPARE(lines.size(), 72);
        QCOMPARE(column(lines, "spbh").mid(0, 3), (QStringList{"80001", "80003", ""}));
        QCOMPARE(column(lines, "sppyzjh").mid(0, 2), (QStringList{"sy", "mz"}));
        QCOMPARE(column(lines, "sl").mid(0, 3), (QStringList{"1", "1", ""}));
        QCOMPARE(column(lines, "dj").mid(0, 2), (QStringList{"12.5", "7.333"}));
        QCOMPARE(column(lines, "ts").mid(0, 2), (QStringList{"3", "3"}));
        // Quantity 1 and the 3 days of the header: 12.5 x 3 = 37.5 and 7.333 x 3 = 21.999, stored
        // as 22. The 37.5 shows that amounts are not rounded to whole numbers.
        QCOMPARE(column(lines, "je").mid(0, 2), (QStringList{"37.5", "22"}));   // 21.999 rounded
        QCOMPARE(column(lines, "ph").mid(0, 2), (QStringList{QStringLiteral("服装"), QStringLiteral("配饰")}));
        QCOMPARE(column(lines, "czy").mid(0, 2), (QStringList{QStringLiteral("管理员"), QStringLiteral("管理员")}));
        QCOMPARE(column(lines, "drq").mid(0, 2), (QStringList{"2026-05-10 00:00:00", "2026-05-10 00:00:00"}));
        QCOMPARE(column(lines, "sfwc").mid(0, 2), (QStringList{QStringLiteral("否"), QStringLiteral("否")}));
        QCOMPARE(count("dd_ckmxbls", "xsdh = 'CK2605100010001'"), 72);
        QCOMPARE(dbhouse->qckbd->recordCount(), 72);
        QCOMPARE(dbhouse->qckbd->row(), 0);
        // 37.5 + 22 + the kept fee of 100 = 159.5. With the tax rate back at 0, Edit27 shows the
        // same figure.
        QCOMPARE(f.Edit24->text(), QString("159.5"));
        // The reset before: today, the operator's warehouse, no tax, no salesman; the rest stays.
        QCOMPARE(f.Edit1->text(), QString("2026-05-10"));
        QCOMPARE(f.ComboBox1->currentText(), QStringLiteral("总仓"));
        QCOMPARE(f.Edit25->text(), QString("0"));
        QCOMPARE(f.Edit27->text(), QString("159.5"));
        QCOMPARE(f.ComboBox4->currentText(), QString());
        // The phone stays although the salesman is emptied, because a name set by the program does
        // not set off the phone lookup.
        QCOMPARE(f.Edit17->text(), QString("13900001111"));
        QCOMPARE(f.eyddjh->text(), QString("DD-X"));
        QCOMPARE(f.Edit21->text(), QString("K002"));
        QCOMPARE(f.Edit23->text(), QString("3"));
        QCOMPARE(f.ComboBox2->currentText(), QStringLiteral("婚礼套装"));
        QCOMPARE(count("x_qtfylsb"), 30);
    }

    // The grid shows a category's lines without reading them back: what it
    // holds is what the working table holds, field by field; a line typed
    // into is written to its own row, and blank rows added later come after.
    void aCategoryShowsTheStoredLines()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        addCategories();
        Editor editor;
        TFormxzck &f = editor.form;
        typeAndEnter(f.Edit21, "ls");
        f.Edit23->setText("3");
        ScriptedResponder responder;
        pick(f.ComboBox2, QStringLiteral("婚礼套装"));
        QCOMPARE(responder.texts(), QStringList());

        // A second dataset reads the working table afresh. Ordering by iid gives the rows in the
        // order in which they were added, so row n here can be compared with row n of the grid.
        DataSet stored("stored", &dbhouse->adobd);
        stored.setSql("select * from dd_ckmxbls order by iid ");
        stored.open();
        const DataSet &shown = *dbhouse->qckbd;
        QCOMPARE(shown.recordCount(), 72);
        QCOMPARE(shown.recordCount(), stored.recordCount());
        for (const QString &field : stored.fieldNames()) {
            // The field kinds are compared as well as the values: a copy built in memory could
            // hold the right text under another type and then behave differently when edited.
            QCOMPARE(shown.fieldKind(field), stored.fieldKind(field));
            for (int row = 0; row < stored.recordCount(); ++row)
                QVERIFY2(shown.value(row, field) == stored.value(row, field),
                         qPrintable(QString("%1 of line %2: %3 shown, %4 stored")
                                        .arg(field).arg(row + 1)
                                        .arg(DataSet::textOf(shown.value(row, field)),
                                             DataSet::textOf(stored.value(row, field)))));
        }

        typeCell(f.DBGrid1, 1, "sl", "4");
        // Enter posts the line. If the shown rows did not know their stored counterparts, the 4
        // would end up in another row or in none; the checks read the table to see that only the
        // second line changed.
        pressInGrid(Qt::Key_Return);
        const QList<QVariantMap> lines = working("dd_ckmxbls");
        QCOMPARE(column(lines, "sl").mid(0, 3), (QStringList{"1", "4", ""}));
        QCOMPARE(column(lines, "je").mid(0, 3), (QStringList{"37.5", "88", ""}));   // 87.996 rounded
        // 37.5 + 88 = 125.5.
        QCOMPARE(f.Edit24->text(), QString("125.5"));

        f.N301->trigger();
        QCOMPARE(column(working("dd_ckmxbls"), "spbh").mid(0, 2), (QStringList{"80001", "80003"}));
        QCOMPARE(dbhouse->qckbd->recordCount(), 102);
        QCOMPARE(count("dd_ckmxbls", "xsdh = 'CK2605100010001'"), 102);
    }

    // A category with no goods still replaces the lines and leaves only the 70 blank ones. Days
    // left empty are set to 1 in doing so.
    void aCategoryWithoutLinesLeavesBlankLines()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        addCategories();
        Editor editor;
        TFormxzck &f = editor.form;
        typeAndEnter(f.Edit21, "ls");
        f.Edit23->clear();
        typeName(f.ComboBox2, QStringLiteral("空类别"));   // a whole name typed and left counts as picked
        QCOMPARE(count("dd_ckmxbls"), 70);
        QCOMPARE(f.Edit23->text(), QString("1"));
        QCOMPARE(f.Edit24->text(), QString("0"));
    }

    // ---- Reservation takeover ----------------------------------------------

    // Header, lines and fees come from the chosen reservation; the slip keeps
    // its number and the amounts end as the reservation's own.
    void aReservationIsTakenOver()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        addGoods();
        addCategories();
        // The number after the code is the age in days, seen from the pinned 2026-05-10: 3 gives
        // 05-07, 2 gives 05-08 and 70 gives 03-01, matching the dates in the codes. The picker's
        // first list leaves out the one that is 70 days old.
        addReservation("DD2605070010001", 3);
        addReservation("DD2605080010001", 2, QStringLiteral("是"));
        addReservation("DD2603010010001", 70);
        Editor editor;
        TFormxzck &f = editor.form;
        typeCell(f.DBGrid1, 0, "spmc", QStringLiteral("自带道具"));
        pressInGrid(Qt::Key_Tab);
        // Set to true on purpose, so that the check after the takeover shows the flag being
        // cleared rather than merely never set.
        EditingReservation = true;
        QStringList listed;
        QVERIFY(withModal(Formdcydcx, [&](TFormdcydcx &picker) {
            for (int row = 0; row < dbhouse->qckhzcx2->recordCount(); ++row)
                listed << dbhouse->qckhzcx2->value(row, "xsdh").toString();
            QVERIFY(dbhouse->qckhzcx2->locate("xsdh", "DD2605070010001"));
            picker.BitBtn5->click();
        }, [&] { f.BitBtn22->click(); }));
        QCOMPARE(listed, (QStringList{"DD2605070010001", "DD2605080010001"}));
        QVERIFY(!EditingReservation);

        QCOMPARE(f.Edit2->text(), QString("CK2605100010001"));
        QCOMPARE(f.eyddjh->text(), QString("DD2605070010001"));
        QCOMPARE(f.Edit1->text(), QString("2026-05-07"));
        // These members have no widget, so they are compared directly; a takeover that filled only
        // the visible fields would show here.
        QCOMPARE(f.ddbh, QString("Y-01"));
        QCOMPARE(f.htbh, QString("HT-9"));
        QCOMPARE(f.skfs, QStringLiteral("转账"));
        QCOMPARE(f.Edit21->text(), QString("K001"));
        QCOMPARE(f.Edit3->text(), QStringLiteral("张三"));
        QCOMPARE(f.Edit4->text(), QStringLiteral("张先生"));
        QCOMPARE(f.Edit16->text(), QString("13800000001"));
        QCOMPARE(f.Edit5->text(), QStringLiteral("大剧院"));    // the project's address, not the customer's
        QCOMPARE(f.Edit20->text(), QStringLiteral("婚礼"));
        QCOMPARE(f.ComboBox4->currentText(), QStringLiteral("王经理"));
        QCOMPARE(f.Edit22->text(), QStringLiteral("周年演出"));
        QCOMPARE(f.Edit17->text(), QString("13900001111"));
        QCOMPARE(f.Edit23->text(), QString("2"));
        QCOMPARE(f.ComboBox2->currentText(), QStringLiteral("婚礼套装"));
        // Setting the category name during the takeover must not count as picking it, or its goods
        // would replace the reservation's two lines.
        QCOMPARE(count("dd_ckmxbls", "spbh <> ''"), 2);          // the category did not load
        QCOMPARE(f.esffy->text(), QStringLiteral("是"));
        QCOMPARE(f.cbfydj->currentText(), QStringLiteral("金卡"));
        QCOMPARE(f.ezk->text(), QString("8.5"));
        QCOMPARE(f.eye->text(), QString("300"));
        QCOMPARE(f.eksrq->text(), QString("2026-05-20"));
        // The reservation's own period, 05-20 plus 2 days, and not a new one reckoned from the
        // pinned day.
        QCOMPARE(f.ejsrq->text(), QString("2026-05-22"));
        QCOMPARE(f.ComboBox1->currentText(), QStringLiteral("分仓"));
        // 1000 less 50, 8.5 tenths for the member, 6 % tax, 200 deposit.
        QCOMPARE(f.Edit24->text(), QString("1000"));
        // The chain runs: 500 + 400 from the lines + 100 fee = 1000; less 50 = 950; x 0.85 =
        // 807.5; x 0.06 = 48.45 tax; together 855.95; less 200 deposit = 655.95.
        QCOMPARE(f.eyhje->text(), QString("50"));
        QCOMPARE(f.eyhhje->text(), QString("807.5"));
        QCOMPARE(f.Edit25->text(), QString("0.06"));
        QCOMPARE(f.Edit26->text(), QString("48.45"));
        QCOMPARE(f.Edit27->text(), QString("855.95"));
        QCOMPARE(f.edjje->text(), QString("200"));
        QCOMPARE(f.ehjyskje->text(), QString("655.95"));

        const QList<QVariantMap> lines = working("dd_ckmxbls");
        // Two lines taken over plus 90 blank ones. The fees work the same way further down: one
        // taken over plus 30 blank makes 31.
        QCOMPARE(lines.size(), 92);
        QCOMPARE(column(lines, "spbh").mid(0, 3), (QStringList{"80001", "80002", ""}));
        // Lines taken over still carry the reservation's number while the blank ones carry the
        // slip's. A query on the slip number alone would miss the first two.
        QCOMPARE(column(lines, "xsdh").mid(0, 3), (QStringList{"DD2605070010001", "DD2605070010001", "CK2605100010001"}));
        QCOMPARE(column(lines, "sl").mid(0, 2), (QStringList{"20", "10"}));
        QCOMPARE(column(lines, "je").mid(0, 2), (QStringList{"500", "400"}));
        QCOMPARE(column(lines, "jhdj").mid(0, 2), (QStringList{"0", "0"}));   // empty becomes 0
        QCOMPARE(column(lines, "drq").mid(0, 2), (QStringList{"2026-05-07 00:00:00", ""}));   // an empty one stays empty
        QCOMPARE(column(lines, "xslx").mid(0, 2), (QStringList{QStringLiteral("批发"), QStringLiteral("批发")}));
        QCOMPARE(column(lines, "bzsm").mid(0, 2), (QStringList{"", QStringLiteral("加长")}));
        QCOMPARE(column(lines, "ckmc").mid(0, 2), (QStringList{QStringLiteral("分仓"), ""}));
        const QList<QVariantMap> fees = working("x_qtfylsb");
        QCOMPARE(fees.size(), 31);
        QCOMPARE(column(fees, "djh").mid(0, 2), (QStringList{"DD2605070010001", "CK2605100010001"}));
        QCOMPARE(column(fees, "fymc").first(), QStringLiteral("运费"));
        QCOMPARE(column(fees, "je").first(), QString("100"));
        QCOMPARE(dbhouse->qckbd->recordCount(), 92);
        QCOMPARE(dbhouse->qqtls->recordCount(), 31);
    }

    // A reservation another PC deleted after the picker listed it is not
    // taken over: the operator is told, and the typed line, the fee and the
    // header stay.
    void aReservationDeletedMeanwhileIsNotTakenOver()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        addReservation("DD2605070010001", 3);
        Editor editor;
        TFormxzck &f = editor.form;
        f.Edit21->setText("K002");
        // A line, a fee and a customer code are there beforehand, so that a takeover which clears
        // the slip before it notices the missing reservation would be caught.
        typeLine(0, {{"spmc", QStringLiteral("自带道具")}, {"sl", 2}});
        typeFee(0, {{"fymc", QStringLiteral("运费")}, {"je", 30}});
        ScriptedResponder responder;
        QVERIFY(withModal(Formdcydcx, [&](TFormdcydcx &picker) {
            // Deleted while the picker is open: its list still shows the reservation, so the
            // choice is made on a row whose source is gone. The check has to happen on taking
            // over, not on listing.
            dbhouse->adoconn.execute("delete from dd_ddhzb");
            picker.BitBtn5->click();
        }, [&] { f.BitBtn22->click(); }));
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("预定单DD2605070010001已不存在，可能已被删除！")});
        QCOMPARE(f.Edit21->text(), QString("K002"));
        QCOMPARE(f.eyddjh->text(), QString());
        QCOMPARE(column(working("dd_ckmxbls", "spmc <> ''"), "spmc"), QStringList{QStringLiteral("自带道具")});
        QCOMPARE(count("dd_ckmxbls"), 100);
        QCOMPARE(column(working("x_qtfylsb", "je is not null"), "fymc"), QStringList{QStringLiteral("运费")});
    }

    // A reservation already taken over may be taken again; 返回 or a choice
    // from an empty list leaves the slip as it was.
    void thePickersAnswer_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("taken");
        QTest::newRow("确定 on a taken-over reservation") << "taken" << true;
        QTest::newRow("返回") << "back" << false;
        QTest::newRow("close box") << "close" << false;
        QTest::newRow("确定 on an empty list") << "empty" << false;
    }

    // The four answers share one body. K002 is set beforehand, so a takeover shows as K001 and an
    // untouched slip as K002; the line count confirms it with 92 against 100.
    void thePickersAnswer()
    {
        QFETCH(QString, action);
        QFETCH(bool, taken);
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        addReservation("DD2605080010001", 2, QStringLiteral("是"));
        Editor editor;
        TFormxzck &f = editor.form;
        f.Edit21->setText("K002");
        QVERIFY(withModal(Formdcydcx, [&](TFormdcydcx &picker) {
            if (action == "back")
                picker.BitBtn6->click();
            else if (action == "close")
                picker.close();
            else {
                // Only this case searches first. "taken" goes straight to the confirmation, with
                // the listed reservation current.
                if (action == "empty") {
                    picker.Edit1->setText("nothing");
                    picker.BitBtn1->click();
                }
                picker.BitBtn5->click();
            }
        }, [&] { f.BitBtn22->click(); }));
        QCOMPARE(f.Edit21->text(), taken ? QString("K001") : QString("K002"));
        QCOMPARE(f.eyddjh->text(), taken ? QString("DD2605080010001") : QString());
        QCOMPARE(count("dd_ckmxbls"), taken ? 92 : 100);
    }
};

// The moc include that follows is needed because the class with Q_OBJECT is declared in a .cpp;
// without it the class's meta-object code would be missing at link time.
CHENGHE_DB_TEST_MAIN(TestXzgk)
#include "tst_xzgk.moc"
