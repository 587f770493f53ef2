/*
 * Drives the reservation list through its window and checks the outcome in the database, from
 * opening and filtering to new, change, delete and export. A test builds a fixture and a pinned
 * clock, stores reservations in the shared tables, and only then opens the list, which queries on
 * opening. Clicks go to the real buttons, with a scripted responder standing in for the operator
 * at message boxes and a callback working inside the modal editor. The shared database (adoconn)
 * holds what is stored, while the local one (adobd) holds the editor's working copy. Both are read
 * back directly, so a test does not depend on the screen alone.
 */
#include "core/dbware.h"
#include "core/main.h"
#include "dbfixture.h"
#include "formdriver.h"
#include "mainwindowfixture.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/formbehaviour.h"
#include "reservations/ckgldd.h"
#include "reservations/reservationstore.h"
#include "reservations/reservationwindows.h"
#include "reservations/xzgkdd.h"
#include "responder.h"
#include "testmain.h"
#include "tests/slips/editordriver.h"
#include "tests/slips/slipeditor.h"
#include "tests/slips/sliptest.h"
#include "twopcs.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>

#include <algorithm>

using namespace SlipTest;
using namespace EditorDriver;

namespace {

// The reservation list as the main window shows it.
struct ListWindow
{
    // A QPointer because the form may be destroyed by its own close; it then turns null by itself
    // and the destructor has nothing left to delete.
    QPointer<TFormckgldd> form = new TFormckgldd;

    // The form must be the active window before keys and clicks are sent to it. A failure to
    // activate is only warned about, so a later focus failure in the same test may have its cause
    // here.
    ListWindow()
    {
        form->resize(1200, 760);
        form->show();
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form))
            qWarning("the reservation list did not become active");
    }
    // Closing first runs the form's own close handling. If that already destroyed the form, the
    // delete acts on a null pointer and does nothing; if it only scheduled the deletion, the
    // delete carries it out now, before the fixture declared earlier goes away.
    ~ListWindow()
    {
        if (form) {
            form->close();
            delete form;
        }
    }
    // Gives the tests the form's widgets as window->Edit1, whereas listed() and current() read the
    // data set in dbhouse that the grid works on.
    TFormckgldd *operator->() const { return form; }
    QStringList listed() const { return numbers(*dbhouse->qckhzcx); }
    QString current() const { return dbhouse->qckhzcx->text("xsdh"); }

    // Clicks the middle of the cell, found by field name so that column order does not matter.
    // Nothing is scrolled here, so the row and column must already be in view at the size the
    // constructor sets.
    void click(DataGrid *grid, int row, const QString &field) const
    {
        const QRect cell = grid->visualRect(grid->model()->index(row, grid->columnOf(field)));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
};

// Takes the first column only, one text per row, so a query that selects more loses the rest. No
// rows give an empty list.
QStringList shared(const QString &sql)
{
    QStringList values;
    QSqlQuery rows = dbhouse->adoconn.run(sql);
    while (rows.next())
        values << DataSet::textOf(rows.value(0));
    return values;
}

// What a reservation leaves in the shared tables, per table its numbers in order.
QStringList storedReservations()
{
    // The numbers repeat once per row, so a reservation with two lines shows its number twice
    // under dd_ddmxb, and a lost or doubled line changes the text. An empty table leaves just its
    // name and the colon.
    return {"dd_ddhzb: " + shared("select xsdh from dd_ddhzb order by xsdh").join(','),
            "dd_ddmxb: " + shared("select xsdh from dd_ddmxb order by xsdh, iid").join(','),
            "x_qtfybdd: " + shared("select djh from x_qtfybdd order by djh, iid").join(','),
            "dd_ckwjb: " + shared("select xsdh from dd_ckwjb order by xsdh, iid").join(',')};
}

// Two reservations with a file each: DD2605070010001 of 3 days ago, taken
// over by a slip, and DD2605080010001 of 2 days ago.
void addTwoReservations()
{
    // The pinned day is 2026-05-10, so 3 and 2 days back give the 0507 and 0508 in the numbers.
    // The older one is listed first and is therefore the current row when the list opens.
    addReservation("DD2605070010001", 3, QStringLiteral("是"));
    addReservation("DD2605080010001", 2);
    insert("dd_ckwjb", {{"xsdh", "DD2605070010001"}, {"wjmc", QStringLiteral("合同")}});
    insert("dd_ckwjb", {{"xsdh", "DD2605080010001"}, {"wjmc", QStringLiteral("合同")}});
}

}

// Each test with a _data partner runs once per row added there, and the fixture inside the test is
// built anew for every row.
class TestCkgldd : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, so both set-ups hold for the whole run.
    void initTestCase()
    {
        RegisterReservationWindows();
        InstallFormBehaviour();   // as the program runs: Tab as the form reads where no order is given
    }

    // Tab and Shift+Tab take the filters in the order Edit2, Edit3, Edit4,
    // Edit5, Edit1, cbck, in the window as the main window opens it.
    void theFiltersTabInTheirOrder()
    {
        MainWindowFixture fixture;
        PinnedClock clock;
        addShop();
        ScriptedResponder responder;
        LogInAsAdminAndRun(fixture, "N20");
        // The list was opened by the main window, not by the test, so it is reached through the
        // global Formckgldd.
        QPointer<TFormckgldd> form = Formckgldd;
        QVERIFY(form);
        // The list is a child inside the main window's MDI area, so it is the main window that has
        // to be active for Tab to move the focus.
        Formmain->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Formmain));
        const QStringList order{"Edit2", "Edit3", "Edit4", "Edit5", "Edit1", "cbck"};
        // The walk reports the starting field as well, so 5 key presses give the 6 names.
        QCOMPARE(tabWalk(form->Edit2, 5), order);
        QStringList back = order;
        std::reverse(back.begin(), back.end());
        QCOMPARE(tabWalk(form->cbck, 5, true), back);
        form->close();
    }

    void opensFromTheMainWindowAndReturnCloses_data()
    {
        // The same window is reached by two routes, the menu entry and the navigation button, and
        // must look the same from both.
        QTest::addColumn<QString>("command");
        QTest::newRow("menu 产品预定管理") << "N20";
        QTest::newRow("navigation 产品预定管理") << "spSkinButton15";
    }

    // It opens on the reservations registered in the last 180 days, taken
    // over or not, in every warehouse.
    void opensFromTheMainWindowAndReturnCloses()
    {
        QFETCH(QString, command);
        MainWindowFixture fixture;
        PinnedClock clock;
        addShop();
        // 180 days before 2026-05-10 is 2025-11-11, the first day still inside the range; the next
        // reservation, 181 days back, falls just outside it. The third is marked as taken over and
        // must be listed all the same.
        addReservation("DD2511110010001", 180);
        addReservation("DD2511100010001", 181);
        addReservation("DD2605070010001", 3, QStringLiteral("是"));
        ScriptedResponder responder;
        LogInAsAdminAndRun(fixture, command);

        QVERIFY(Formckgldd);
        QPointer<TFormckgldd> form = Formckgldd;
        QVERIFY(IsTheMaximizedChild(form));
        QCOMPARE(form->windowTitle(), QStringLiteral("客户产品预定管理"));
        QCOMPARE(form->GroupBox2->title(), QStringLiteral("产品预订单汇总列表"));
        QCOMPARE(form->Edit2->text(), QString("2025-11-11"));
        QCOMPARE(form->Edit3->text(), QString("2026-05-10"));
        QCOMPARE(form->cbck->currentText(), QStringLiteral("所有"));
        QCOMPARE(numbers(*dbhouse->qckhzcx), (QStringList{"DD2511110010001", "DD2605070010001"}));
        QStringList titles;
        for (const char *field : {"sfwc", "xsdh", "djje", "ksrq", "jsrq", "bzsm"})
            titles << form->dbgrid3->columns().at(form->dbgrid3->columnOf(field)).title;
        QCOMPARE(titles, (QStringList{QStringLiteral("是否已租赁"), QStringLiteral("预定单号"),
                                      QStringLiteral("定金金额"), QStringLiteral("预定计划开始日期"),
                                      QStringLiteral("结束日期"), QStringLiteral("备注说明")}));
        // The first column carries the label and djje the sum, 400 over the two listed rows.
        QCOMPARE(form->dbgrid3->footerText(form->dbgrid3->columnOf("sfwc")), QStringLiteral("合计:"));
        QCOMPARE(form->dbgrid3->footerText(form->dbgrid3->columnOf("djje")), QString("400"));
        // The first reservation's lines and fee.
        QCOMPARE(numbers(*dbhouse->qckmxcx, "spbh"), (QStringList{"80001", "80002"}));
        QCOMPARE(numbers(*dbhouse->qqt, "fymc"), QStringList{QStringLiteral("运费")});

        form->spSkinButton4->click();
        // A deferred deletion waits for the event loop, which does not run between these lines.
        // Sending those events by hand lets the form be destroyed now, so that the pointer checks
        // below can hold.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(form.isNull());
        QVERIFY(!Formckgldd);
        QVERIFY(Formmain->MdiArea->subWindowList().isEmpty());
        QCOMPARE(responder.texts(), QStringList());
    }

    // The reservation's own filters: its number, remark and warehouse.
    void theFiltersSelect_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QStringList>("listed");
        const QString all = QStringLiteral("所有");
        QTest::newRow("number anywhere") << "0508" << "" << all << QStringList{"DD2605080010001"};
        QTest::newRow("remark inside") << "" << QStringLiteral("寿") << all << QStringList{"DD2605080010001"};
        QTest::newRow("a warehouse") << "" << "" << QStringLiteral("分仓") << QStringList{"DD2605070010001"};
        // 仓 is part of 分仓 and 总仓, yet nothing may be listed: the warehouse is compared as a whole
        // name, unlike the number and the remark, which match anywhere inside.
        QTest::newRow("a name that is no warehouse") << "" << "" << QStringLiteral("仓") << QStringList{};
    }

    void theFiltersSelect()
    {
        QFETCH(QString, number);
        QFETCH(QString, remark);
        QFETCH(QString, warehouse);
        QFETCH(QStringList, listed);
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        addTwoReservations();
        // Only the second reservation gets the remark and 总仓, so each filter has one reservation
        // to keep and one to drop.
        dbhouse->adoconn.execute("update dd_ddhzb set bzsm= :b, ckmc= :c where xsdh= :x",
                                 {{"b", QStringLiteral("祝寿")}, {"c", QStringLiteral("总仓")}, {"x", "DD2605080010001"}});
        ListWindow window;
        QCOMPARE(window.listed(), (QStringList{"DD2605070010001", "DD2605080010001"}));
        window->Edit1->setText(number);
        window->Edit5->setText(remark);
        // Sets the text as if typed, which also allows a name that is not among the choices.
        window->cbck->setEditText(warehouse);
        // The filters take effect with this click; filling the fields alone is not expected to
        // change the list.
        window->spSkinButton5->click();
        QCOMPARE(window.listed(), listed);
    }

    // ---- New, change and reprint ---------------------------------------------

    // 新增 opens the editor on a new reservation, totalling into it; what it
    // saves is listed when it closes.
    void newWritesAReservationThatIsListed()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        addGoods();
        ListWindow window;
        // Set to the opposite first, so that the check inside the editor proves the button
        // switched it on and not an earlier test.
        EditingReservation = false;
        ScriptedResponder responder;
        QString total;
        // The last argument opens the editor and the callback works in it while that click is
        // still waiting for the modal window. The callback must therefore end by closing the
        // editor with BitBtn9, or the click never returns.
        QVERIFY(withModal(Formxzckdd, [&](TFormxzckdd &editor) {
            QVERIFY(EditingReservation);
            QCOMPARE(editor.Edit2->text(), QString("DD2605100010001"));
            QCOMPARE(dbhouse->qckbd->recordCount(), 100);
            typeAndEnter(editor.Edit21, "ls");
            editor.edjje->setText("100");
            // 2 pieces at 12.5 for 3 days make 75, the total expected below.
            typeLine(0, {{"spbh", "80001"}, {"spmc", QStringLiteral("上衣")}, {"sl", 2}, {"dj", 12.5}, {"ts", 3}});
            total = editor.Edit24->text();
            editor.BitBtn6->click();
            editor.BitBtn9->click();
        }, [&] { window->spSkinButton2->click(); }));
        QCOMPARE(total, QString("75"));
        QCOMPARE(responder.texts(), QStringList());
        QVERIFY(!Formxzckdd);
        QCOMPARE(window.listed(), QStringList{"DD2605100010001"});
        QCOMPARE(shared("select khmc from dd_ddhzb"), QStringList{QStringLiteral("李四")});
        QCOMPARE(shared("select djje from dd_ddhzb"), QStringList{"100"});
    }

    // The current row's reservation opens with its 12 lines and 2 fees first,
    // then 90 and 30 blank rows; every line becomes 批发 and a date that is
    // none stays none. Closing without saving changes nothing; saving
    // replaces it under its number. The list returns to the row clicked last.
    void changeLoadsTheStoredReservation_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("closed without saving") << false;
        QTest::newRow("saved") << true;
    }

    void changeLoadsTheStoredReservation()
    {
        QFETCH(bool, save);
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        addGoods();
        addTwoReservations();
        const QString number = "DD2605080010001";
        for (int line = 3; line <= 12; ++line)
            insert("dd_ddmxb", {{"xsdh", number}, {"spbh", "80003"}, {"spmc", QStringLiteral("帽子")}, {"sl", line},
                                {"dj", 8}, {"ts", 2}, {"je", 16 * line}, {"xslx", QStringLiteral("零售")},
                                {"scrq", at(30)}});
        insert("x_qtfybdd", {{"djh", number}, {"fymc", QStringLiteral("清洗费")}, {"je", 20.5}});
        ListWindow window;
        // The click lands on the first row and the Down key then moves to the second. The row
        // clicked last and the current row now differ, which the end of the test relies on.
        window.click(window->dbgrid3, 0, "khmc");
        window->dbgrid3->setFocus();
        QTest::keyClick(window->dbgrid3, Qt::Key_Down);
        QCOMPARE(window.current(), number);

        int lineRows = 0, feeRows = 0;
        QList<QVariantMap> lines;
        QString shownNumber, shownTotal;
        ScriptedResponder responder;
        QVERIFY(withModal(Formxzckdd, [&](TFormxzckdd &editor) {
            QVERIFY(EditingReservation);
            // Read while the editor is open, before anything is typed, so these values show what
            // loading alone produced.
            lineRows = dbhouse->qckbd->recordCount();
            feeRows = dbhouse->qqtls->recordCount();
            lines = working("dd_ckmxblsdd");
            shownNumber = editor.Edit2->text();
            shownTotal = editor.Edit24->text();
            if (save) {
                typeLine(0, {{"sl", 30}});
                editor.BitBtn6->click();
            }
            editor.BitBtn9->click();
        }, [&] { window->spSkinButton6->click(); }));
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(shownNumber, number);
        // This is not a sum over the lines: the ten added above come to 16 times 75, or 1200, on
        // their own.
        QCOMPARE(shownTotal, QString("1000"));
        QCOMPARE(lineRows, 102);
        QCOMPARE(feeRows, 32);
        QCOMPARE(column(lines, "spbh").mid(0, 3), (QStringList{"80001", "80002", "80003"}));
        // Index 12 is the thirteenth row, the first blank one after the 12 stored lines.
        QCOMPARE(column(lines, "spbh").at(12), QString());
        QCOMPARE(column(lines, "xslx").mid(0, 12), QStringList(12, QStringLiteral("批发")));
        // The second line was stored without a date and must stay null, while the third keeps the
        // date it was given.
        QVERIFY(lines.at(1).value("scrq").isNull());
        QCOMPARE(Sql::toDateTime(lines.at(2).value("scrq")), at(30));

        const QString stored =
            shared("select sl from dd_ddmxb where xsdh = 'DD2605080010001' and spbh = '80001'").join(',');
        QCOMPARE(stored, save ? QString("30") : QString("20"));
        // The blank rows of the editor must not be stored: still 12 lines and not 102, 2 fees and
        // not 32, and no second header under the same number.
        QCOMPARE(shared("select count(*) from dd_ddmxb where xsdh = 'DD2605080010001'"), QStringList{"12"});
        QCOMPARE(shared("select count(*) from x_qtfybdd where djh = 'DD2605080010001'"), QStringList{"2"});
        QCOMPARE(shared("select count(*) from dd_ddhzb"), QStringList{"2"});
        QCOMPARE(window.listed(), (QStringList{"DD2605070010001", number}));
        // The 0507 row was the one clicked, though the 0508 row was the one edited.
        QCOMPARE(window.current(), QString("DD2605070010001"));
    }

    // A reservation deleted by another PC after the list showed it is not
    // opened, and one whose lines cannot be read is not half copied: the
    // operator is told and the working copy stays as it was.
    void aReservationThatCannotBeOpenedLeavesTheWorkingCopy_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("deleted meanwhile") << true;
        QTest::newRow("its lines unreadable") << false;
    }

    void aReservationThatCannotBeOpenedLeavesTheWorkingCopy()
    {
        QFETCH(bool, deleted);
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        addReservation("DD2605080010001", 2);
        ListWindow window;
        // Marker rows in the working copy, under a number of their own. If opening cleared or
        // refilled the tables before it had read the whole reservation, these rows would be gone
        // or have company.
        dbhouse->adobd.execute("insert into dd_ckmxblsdd (xsdh, spmc) values ('DD2605100010001', '自带道具')");
        dbhouse->adobd.execute("insert into x_qtfylsbdd (djh, fymc, je) values ('DD2605100010001', '搬运费', 5)");
        // Without its header the reservation is not found at all. With only the lines table out of
        // reach the header can still be read, so the failure comes part-way through.
        if (deleted)
            dbhouse->adoconn.execute("delete from dd_ddhzb");
        else
            dbhouse->adoconn.execute("alter table dd_ddmxb rename to dd_ddmxb_away");
        ScriptedResponder responder;
        QVERIFY(!withModal(Formxzckdd, [](TFormxzckdd &) {}, [&] { window->spSkinButton6->click(); }));
        // The table gets its name back before the checks, since a failing check ends the test at
        // once.
        if (!deleted)
            dbhouse->adoconn.execute("alter table dd_ddmxb_away rename to dd_ddmxb");
        if (deleted)
            QCOMPARE(responder.texts(), QStringList{QStringLiteral("预定单DD2605080010001已不存在，可能已被删除！")});
        else
            QVERIFY(responder.requests.last().detail.contains("dd_ddmxb"));
        QCOMPARE(column(working("dd_ckmxblsdd"), "spmc"), QStringList{QStringLiteral("自带道具")});
        QCOMPARE(column(working("x_qtfylsbdd"), "fymc"), QStringList{QStringLiteral("搬运费")});
        // The deleted reservation has also left the list, so the failed opening queried it again.
        QCOMPARE(window.listed(), deleted ? QStringList() : QStringList{"DD2605080010001"});
    }

    // ---- Delete --------------------------------------------------------------

    // A reservation goes with its files, lines and fees, also one a slip took
    // over; the other stays. Nothing changes when the operator says no, when
    // a statement fails part-way, or when another PC deleted or changed it
    // after the list showed it.
    void aDeleteTakesTheReservationAway_data()
    {
        // The last column tells whether this click removes the reservation. It is false for
        // "deleted" too, because there the other PC had already done so.
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QStringList>("told");
        QTest::addColumn<bool>("deleted");
        const QString question = QStringLiteral("您确定要删除你选择的这条记录吗？");
        QTest::newRow("yes") << "yes" << QStringList{question} << true;
        QTest::newRow("no") << "no" << QStringList{question} << false;
        QTest::newRow("the last statement fails") << "failing" << QStringList{question} << false;
        QTest::newRow("deleted meanwhile")
            << "deleted" << QStringList{question, QStringLiteral("预定单DD2605070010001已被其他电脑删除！")} << false;
        QTest::newRow("saved again meanwhile")
            << "changed"
            << QStringList{question, QStringLiteral("预定单DD2605070010001已被其他电脑修改，请重新查询后再删除！")}
            << false;
    }

    void aDeleteTakesTheReservationAway()
    {
        QFETCH(QString, situation);
        QFETCH(QStringList, told);
        QFETCH(bool, deleted);
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        addTwoReservations();
        ListWindow window;
        QCOMPARE(window.current(), QString("DD2605070010001"));
        // Taken before the other PC acts, this is the iid the open list still holds for its row.
        const qlonglong iid = dbhouse->qckhzcx->integer("iid");
        if (situation == "deleted") {
            DeleteReservation(dbhouse->adoconn, "DD2605070010001", iid);
        } else if (situation == "changed") {
            // Saved again under the same number with the iid the list knows, so this save is
            // accepted. The list still holds the row from before it, and its delete must be
            // refused.
            ReservationRecord again{.number = "DD2605070010001", .loadedIid = iid, .document = {}};
            again.document.header = {{"khbh", "K001"}, {"khmc", QStringLiteral("张三")}};
            StoreReservation(dbhouse->adoconn, again);
        }
        // Taken after the other PC's action, so the comparison at the end measures the operator's
        // click alone.
        const QStringList before = storedReservations();
        // With the fee table out of reach the delete fails after other rows are already gone, and
        // those must come back.
        if (situation == "failing")
            dbhouse->adoconn.execute("alter table x_qtfybdd rename to x_qtfybdd_gone");
        ScriptedResponder responder;
        // The answer has to be ready before the click, because the question is asked while the
        // click is being handled.
        responder.answer(situation != "no");
        window->spSkinButton1->click();
        if (situation == "failing") {
            // storedReservations() reads this table too, so it must be back before the comparison.
            dbhouse->adoconn.execute("alter table x_qtfybdd_gone rename to x_qtfybdd");
            QVERIFY(responder.requests.size() > told.size());   // the database's refusal follows
            QCOMPARE(responder.texts().mid(0, told.size()), told);
        } else {
            QCOMPARE(responder.texts(), told);
        }
        QCOMPARE(responder.requests.first().title, QStringLiteral("询问"));
        if (deleted) {
            QCOMPARE(storedReservations(),
                     (QStringList{"dd_ddhzb: DD2605080010001", "dd_ddmxb: DD2605080010001,DD2605080010001",
                                  "x_qtfybdd: DD2605080010001", "dd_ckwjb: DD2605080010001"}));
            QCOMPARE(window.listed(), QStringList{"DD2605080010001"});
        } else {
            QCOMPARE(storedReservations(), before);
        }
    }

    // Two PCs delete the same reservation at the same moment: one takes it
    // away, the other is told it is gone; nothing else changes.
    void twoPcsDeleteOneReservation()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        // The outcome depends on timing, so the race is run eight times, each with its own number
        // from DD2605070010001 to DD2605070010008.
        for (int round = 1; round <= 8; ++round) {
            const QString number = QString("DD26050700100%1").arg(round, 2, 10, QChar('0'));
            addReservation(number, 3);
            insert("dd_ckwjb", {{"xsdh", number}, {"wjmc", QStringLiteral("合同")}});
            addReservation("DD2605080010001", 2);
            // Both PCs are given this same iid, as if both lists had been loaded before either
            // deleted.
            const qlonglong iid =
                dbhouse->adoconn.scalar("select iid from dd_ddhzb where xsdh= :x", {{"x", number}}).toLongLong();
            // Each PC works through the connection it is handed; using dbhouse->adoconn here would
            // put both on one. A refusal comes back as text starting with "error: ".
            const QStringList outcomes = OnTwoPcsAtOnce([&](Connection &db, int) {
                DeleteReservation(db, number, iid);
                return QString("deleted");
            });
            // Which PC wins is open, so the outcomes are counted and not compared by position.
            QCOMPARE(outcomes.count("deleted"), 1);
            QCOMPARE(outcomes.count("error: " + QStringLiteral("预定单%1已被其他电脑删除！").arg(number)), 1);
            QCOMPARE(storedReservations(),
                     (QStringList{"dd_ddhzb: DD2605080010001", "dd_ddmxb: DD2605080010001,DD2605080010001",
                                  "x_qtfybdd: DD2605080010001", "dd_ckwjb: "}));
            // Clears the reservation that stayed, as the next round adds it again under the same
            // number. dd_ckwjb needs no clearing, since its only row went with the deleted
            // reservation.
            dbhouse->adoconn.execute("delete from dd_ddhzb");
            dbhouse->adoconn.execute("delete from dd_ddmxb");
            dbhouse->adoconn.execute("delete from x_qtfybdd");
        }
    }

    // ---- Export --------------------------------------------------------------

    // Each grid exports its rows: the headers, the lines, the fees.
    void theGridsExport_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("shows");
        QTest::newRow("导出汇总") << "spSkinButton3" << QStringLiteral("预定计划开始日期");
        QTest::newRow("导出明细") << "spSkinButton7" << QStringLiteral("裤子");
        QTest::newRow("导出其他费用") << "N1" << QStringLiteral("送货");
    }

    void theGridsExport()
    {
        QFETCH(QString, command);
        QFETCH(QString, shows);
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        addReservation("DD2605080010001", 2);
        ListWindow window;
        ScriptedResponder responder;
        // Answers the export's first request with a file in the fixture's folder; the success
        // message is the second request, hence index 1 below.
        responder.answer(QVariantList{fixture.file("out.csv"), 3});
        // N1 is triggered as an action, while the other two commands are buttons looked up by
        // their object name.
        if (command == "N1")
            window->N1->trigger();
        else
            window->findChild<QPushButton *>(command)->click();
        QCOMPARE(responder.requests.at(1).text, QStringLiteral("导出成功  "));
        QFile file(fixture.file("out.csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(file.readAll());
        QVERIFY2(written.contains(shows), qPrintable(written));
        // The exported headers and lines carry the reservation number; the fee export is not
        // required to.
        QVERIFY(written.contains("DD2605080010001") || command == "N1");
    }
};

CHENGHE_DB_TEST_MAIN(TestCkgldd)
#include "tst_ckgldd.moc"
