/*
 * Drives the rights editor with simulated keys and mouse clicks against a test database and checks
 * the yhqxb rows that come out of it. Helpers seed operators and rights directly through dbhouse
 * and read them back as "name*count" strings, so a duplicate row shows up as a difference. Two
 * tests go through the main window and a real login; the others open the editor on its own through
 * RightsWindow. The globals dbhouse, Formmain, userfm and yhsqglfm are shared, so a test builds
 * its fixture first, then stores the operators, then opens the editor. Message boxes are collected
 * by a ScriptedResponder, whose list is compared at the end.
 */
#include "core/Dialog.h"
#include "core/corewindows.h"
#include "core/dbware.h"
#include "core/initdb.h"
#include "core/main.h"
#include "core/user.h"
#include "core/yhsqgl.h"
#include "dbfixture.h"
#include "formdriver.h"
#include "mainwindowfixture.h"
#include "responder.h"
#include "testmain.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QToolTip>

namespace {

// Picks a code in the drop-down list with the arrow keys.
bool chooseCode(Tyhsqglfm *form, const QString &code)
{
    // Focus starts in the box so that a later click on a list is a real focus change, which
    // several tests rely on to refresh or to switch the buttons.
    form->ComboBox1->setFocus();
    // Moves downwards only, so a code above the current entry is not found. The bound allows
    // count() + 1 presses, enough to start from no selection: with two entries, two presses reach
    // the last one. It also ends the loop when the code is not in the list.
    for (int step = 0; step <= form->ComboBox1->count() && form->ComboBox1->currentText() != code; ++step)
        QTest::keyClick(form->ComboBox1, Qt::Key_Down);
    // Compared again because the loop may have stopped at its bound instead of at the code.
    return form->ComboBox1->currentText() == code;
}

// The rights editor as the main window opens it, closed and gone at the end.
struct RightsWindow
{
    // A QPointer turns null when the form is deleted elsewhere, for example after its own close
    // button, so the destructor does not delete it twice.
    QPointer<Tyhsqglfm> form = new Tyhsqglfm;

    // The window has to be active for focus changes to reach its widgets. A timeout gives only a
    // warning here; the test goes on and its own checks decide.
    RightsWindow()
    {
        form->show();
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form))
            qWarning("the rights editor did not become active");
    }
    // Closing first runs the form's close handling, and the explicit delete then frees it at once
    // instead of leaving it to a later event loop. If close() has already destroyed it, form is
    // null and the delete does nothing.
    ~RightsWindow()
    {
        if (form) {
            form->close();
            delete form;
        }
    }
    // Gives null once the form is gone, so do not reach through it after a step that may have
    // destroyed the form.
    Tyhsqglfm *operator->() const { return form; }

    bool choose(const QString &code) const { return chooseCode(form, code); }
};

// Inserts the row directly, past the operator window, so the code is stored exactly as passed,
// blanks included. The operator starts without any rights.
void addOperator(const QString &code, const QString &name, const QString &id)
{
    dbhouse->adoconn.execute("insert into userk (dm, loginuser, userid, pd, grant1, ckmc) "
                             "values (:dm, :name, :id, '1', '所有', '')",
                             {{"dm", code}, {"name", name}, {"id", id}});
}

// Does not look for an existing row: calling it twice with the same item stores a duplicate, which
// grantsEverything uses on purpose.
void addRight(const QString &code, const QString &item, const QString &caption)
{
    dbhouse->adoconn.execute("insert into yhqxb (loginuser, funcename, funccname) values (:u, :f, :c)",
                             {{"u", code}, {"f", item}, {"c", caption}});
}

// The operator's rights as "name*count", sorted.
QStringList rights(const QString &code)
{
    // Counting per item exposes duplicates that a plain list of names could hide: two N3 rows come
    // back as "N3*2".
    QSqlQuery query = dbhouse->adoconn.run(
        "select funcename, count(*) from yhqxb where loginuser = :u group by funcename", {{"u", code}});
    QStringList found;
    while (query.next())
        found.append(query.value(0).toString() + "*" + query.value(1).toString());
    // The query sets no order, so sorting here is what makes the lists comparable.
    found.sort();
    return found;
}

// Builds the expected value for rights(): {"s_khgl", "m_jcsjgl"} becomes {"m_jcsjgl*1",
// "s_khgl*1"}. It works on its own copy, so the caller's list stays as it was.
QStringList once(QStringList names)
{
    for (QString &name : names)
        name += "*1";
    names.sort();
    return names;
}

// Reads the names from both catalogs instead of fixing them here, so the expectations follow the
// test data. Duplicates are kept, so comparing once() of this list with rights() needs names that
// are distinct across fcd and scd.
QStringList allMenuNames()
{
    QStringList names;
    for (const char *sql : {"select ownerename from fcd", "select funcename from scd"}) {
        QSqlQuery query = dbhouse->adoconn.run(sql);
        while (query.next())
            names.append(query.value(0).toString());
    }
    return names;
}

// Reads the model and not the painted view, so rows scrolled out of sight count too.
QStringList shown(QListView *list)
{
    QStringList texts;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        texts.append(list->model()->index(row, 0).data().toString());
    return texts;
}

// Looks the action up in the current Formmain on each call, because logInAgain replaces that
// window and its actions. An unknown name gives null, which the callers do not check.
QAction *menuItem(const QString &name)
{
    return Formmain->MainMenu1->findChild<QAction *>(name);
}

// A fresh run of the main window up to a login (the login runs once per run).
void logInAgain(const MainWindowFixture &fixture, const QString &user, const QString &password)
{
    // Actions or subwindows fetched from the old main window are dangling after this.
    delete Formmain;
    Formmain = new TFormmain;
    // Stopped before the window is shown and the login runs, so that it does not fire in the
    // middle of the test.
    Formmain->Timer3->stop();
    Formmain->show();
    LogIn(fixture, user, password);
}

// The top menu m_jcsjgl followed by the seven items granted together with it, eight rows in all.
const QStringList BasicData = {"m_jcsjgl", "s_khgl", "s_gysgl", "s_spsz", "N42", "s_ywygl", "N2", "s_jcsz"};

}

class TestYhsqgl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        RegisterCoreWindows();
    }

    // Both windows open from the menu 系统维护管理 in the top-left corner; what
    // the rights editor grants is the menu of that operator's next login.
    void aGrantShowsInTheMenuAtTheNextLogin()
    {
        MainWindowFixture fixture;
        addOperator("wang", "王五", "002");
        dbhouse->adoconn.execute("update userk set pd = '2' where dm = 'wang'");
        ScriptedResponder responder;
        fixture.show();
        LogIn(fixture, "wang", "2");
        QVERIFY(LoggedIn);
        // The operator has no rows in yhqxb yet. N42 is enabled in this state but is expected to
        // be disabled after the first grant, so the test covers both the menu without rights and
        // the menu built from them.
        QVERIFY(!menuItem("s_khgl")->isEnabled());
        QVERIFY(menuItem("N42")->isEnabled());
        QVERIFY(!menuItem("N50")->isEnabled());

        // N50, which opens the editor, is disabled for "wang", so the grant has to be made by
        // "admin".
        logInAgain(fixture, "admin", DefaultAdminPassword());
        Formmain->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Formmain));
        menuItem("N49")->trigger();
        QVERIFY(userfm);
        // value(0) gives null for an empty list, so a missing subwindow fails the next check
        // instead of crashing.
        QMdiSubWindow *frame = Formmain->MdiArea->subWindowList().value(0);
        QVERIFY(frame && frame->widget() == userfm);
        QCOMPARE(frame->pos(), QPoint(FormLeftPos, FormTopPos));
        QVERIFY(!frame->isMaximized());

        menuItem("N50")->trigger();
        // Objects passed to deleteLater() are freed only when this event is delivered. Without
        // this call userfm could still be set although opening the second window has closed the
        // first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!userfm);
        QVERIFY(yhsqglfm);
        QCOMPARE(Formmain->MdiArea->subWindowList().size(), 1);
        QVERIFY(chooseCode(yhsqglfm, "wang"));
        QVERIFY(clickRow(yhsqglfm->DBGrid1, "基础数据管理"));
        QVERIFY(clickRow(yhsqglfm->DBGrid2, "客户管理", true));
        // Granting one item also stores the top menu it belongs to.
        QCOMPARE(rights("wang"), once({"m_jcsjgl", "s_khgl"}));
        yhsqglfm->BitBtn5->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!yhsqglfm);
        QVERIFY(Formmain->MdiArea->subWindowList().isEmpty());

        logInAgain(fixture, "wang", "2");
        QVERIFY(menuItem("s_khgl")->isEnabled());
        QVERIFY(!menuItem("N42")->isEnabled());
        QVERIFY(!menuItem("s_gysgl")->isEnabled());
        QCOMPARE(responder.requests.size(), 0);
    }

    // A code is one operator whatever blanks came with it: the operator
    // window stores it trimmed, the rights go under that code, the login finds
    // them, and 全部撤消 takes them all. A code an earlier version stored with
    // blanks is granted and revoked under one code too.
    void blanksAroundACodeNameOneOperator_data()
    {
        QTest::addColumn<bool>("typed");   // typed into the operator window, else stored with blanks
        QTest::newRow("typed with blanks") << true;
        QTest::newRow("stored with blanks") << false;
    }

    void blanksAroundACodeNameOneOperator()
    {
        QFETCH(bool, typed);
        MainWindowFixture fixture;
        ScriptedResponder responder;
        // The text the drop-down list is expected to show: the raw code when the row was inserted
        // directly, the trimmed one when it came through the operator window.
        QString listed = " wang ";
        if (typed) {
            QPointer<Tuserfm> operators = new Tuserfm;
            operators->show();
            typeText(operators->DBEdit1, " wang ");
            typeText(operators->DBEdit2, QStringLiteral("王五"));
            typeText(operators->DBEdit3, "002");
            // The click on BitBtn5 in the second function opens a modal prompt and does not return
            // until it closes, so the first function has to fill it in and confirm it meanwhile.
            QVERIFY(withModal(Dialogfm, [](TDialogfm &prompt) {
                typeText(prompt.Edit1, "2");
                prompt.BitBtn1->click();
            }, [&] { operators->BitBtn5->click(); }));
            delete operators;
            QCOMPARE(dbhouse->adoconn.scalar("select dm from userk where userid = '002'").toString(), QString("wang"));
            listed = "wang";
        } else {
            addOperator(" wang ", QStringLiteral("王五"), "002");
        }
        {
            // The block closes this editor before the login and before the second editor opens, so
            // the second one has to load the stored rights afresh.
            RightsWindow window;
            QVERIFY(window.choose(listed));
            QVERIFY(clickRow(window->DBGrid1, "基础数据管理"));
            QVERIFY(clickRow(window->DBGrid2, "客户管理", true));
            QCOMPARE(rights("wang"), once({"m_jcsjgl", "s_khgl"}));
            QCOMPARE(shown(window->DBGrid3).size(), 2);
        }
        if (typed) {
            fixture.show();
            // The login name carries the blanks as well, though the stored code does not.
            LogIn(fixture, " wang ", "2");
            QVERIFY(LoggedIn);
            QVERIFY(menuItem("s_khgl")->isEnabled());
            QVERIFY(!menuItem("s_gysgl")->isEnabled());
        }
        RightsWindow window;
        QVERIFY(window.choose(listed));
        QVERIFY(clickRow(window->DBGrid3, "客户管理"));
        window->BitBtn3->click();
        QCOMPARE(responder.texts(), QStringList{"用户权限删除成功！"});
        QCOMPARE(rights("wang"), QStringList());
        // Both spellings are checked, since a row left under either one would be a right that was
        // not revoked.
        QCOMPARE(rights(" wang "), QStringList());
    }

    void opensWithTheOperatorsAndCatalogs()
    {
        DbFixture fixture;
        addOperator("wang", "王五", "002");
        {
            RightsWindow window;
            QCOMPARE(window->windowTitle(), QString("用户授权管理"));
            // The operator that comes with the fixture, "admin", plus "wang". None is selected at
            // first, hence the empty text below.
            QCOMPARE(window->ComboBox1->count(), 2);
            QCOMPARE(window->ComboBox1->currentText(), QString());
            QVERIFY(shown(window->DBGrid1).contains("基础数据管理"));
            QCOMPARE(shown(window->DBGrid1).size(), 6);
            QVERIFY(shown(window->DBGrid3).isEmpty());
            for (QPushButton *button : {window->BitBtn1, window->BitBtn2, window->BitBtn3, window->BitBtn4})
                QVERIFY(!button->isEnabled());
            QVERIFY(window->BitBtn5->isEnabled());
            // The tooltip palette belongs to the whole application, so it is checked again after
            // the block, when the editor is gone, to see that white is back.
            QCOMPARE(QToolTip::palette().color(QPalette::ToolTipBase), QColor(221, 26, 99));
            window->BitBtn5->click();
            // Checked through dbhouse and not through the window, which may no longer exist after
            // the click.
            QVERIFY(!dbhouse->funk->isActive());
            QVERIFY(!dbhouse->yhgrant->isActive());
        }
        QCOMPARE(QToolTip::palette().color(QPalette::ToolTipBase), QColor(Qt::white));
    }

    // The name is that of exactly the chosen code, not of one starting alike;
    // leaving the list shows rights stored meanwhile.
    void choosingACodeShowsItsNameAndRights()
    {
        DbFixture fixture;
        // Stored before "wang" on purpose: a lookup by prefix could stop at this row and show 王五
        // instead of 王二.
        addOperator("wangwu", "王五", "002");
        addOperator("wang", "王二", "003");
        addRight("wang", "s_khgl", "客户管理");
        RightsWindow window;
        QVERIFY(window.choose("wang"));
        QCOMPARE(window->Edit1->text(), QString("王二"));
        QCOMPARE(shown(window->DBGrid3), QStringList{"客户管理"});

        // Stored behind the editor's back. The click moves the focus out of the drop-down list,
        // which reloads the rights, so two rows appear instead of one.
        addRight("wang", "N1", "产品入库管理");
        QVERIFY(clickRow(window->DBGrid1, "会员管理"));
        QCOMPARE(shown(window->DBGrid3).size(), 2);
    }

    void enteringAListChoosesTheCommands()
    {
        DbFixture fixture;
        addOperator("wang", "王五", "002");
        RightsWindow window;
        QVERIFY(window.choose("wang"));
        QVERIFY(clickRow(window->DBGrid1, "会员管理"));
        QVERIFY(window->BitBtn1->isEnabled() && window->BitBtn4->isEnabled());
        QVERIFY(!window->BitBtn2->isEnabled() && !window->BitBtn3->isEnabled());
        QVERIFY(window->Label3->styleSheet().contains("red"));
        QStringList items = shown(window->DBGrid2);
        // The order of the items is not under test; the expected list is written in sorted order
        // to match.
        items.sort();
        QCOMPARE(items, QStringList({"会员余额查询", "会员充值", "会员等级设置"}));

        // Focus alone, without a click, has to switch the buttons and the label colours.
        window->DBGrid3->setFocus();
        QVERIFY(!window->BitBtn1->isEnabled() && !window->BitBtn4->isEnabled());
        QVERIFY(window->BitBtn2->isEnabled() && window->BitBtn3->isEnabled());
        QVERIFY(window->Label5->styleSheet().contains("red"));
        QVERIFY(window->Label3->styleSheet().contains("black"));
    }

    void grants_data()
    {
        QTest::addColumn<QString>("item");   // empty: the whole top menu
        QTest::addColumn<bool>("button");    // 授 权 instead of a double-click
        QTest::addColumn<QStringList>("granted");
        QTest::newRow("top menu, double-click") << "" << false << BasicData;
        QTest::newRow("top menu, button") << "" << true << BasicData;
        // An item brings its top menu along, so two names are expected for one choice.
        QTest::newRow("item, double-click") << "供应商管理" << false << QStringList({"m_jcsjgl", "s_gysgl"});
        QTest::newRow("item, button") << "供应商管理" << true << QStringList({"m_jcsjgl", "s_gysgl"});
    }

    // Granting twice leaves one row per item: each grant replaces the earlier one.
    void grants()
    {
        QFETCH(QString, item);
        QFETCH(bool, button);
        QFETCH(QStringList, granted);
        DbFixture fixture;
        addOperator("wang", "王五", "002");
        ScriptedResponder responder;
        RightsWindow window;
        QVERIFY(window.choose("wang"));
        for (int round = 0; round < 2; ++round) {
            // The last argument asks for a double-click, which grants at once. It is true only for
            // the row without an item and without the button; in the other cases this click just
            // selects the top menu so that its items are listed.
            QVERIFY(clickRow(window->DBGrid1, "基础数据管理", item.isEmpty() && !button));
            if (!item.isEmpty())
                QVERIFY(clickRow(window->DBGrid2, item, !button));
            if (button)
                window->BitBtn1->click();
            QCOMPARE(rights("wang"), once(granted));
        }
        QCOMPARE(shown(window->DBGrid3).size(), granted.size());
        QCOMPARE(responder.requests.size(), 0);
        // The operator "admin" holds every menu name from the start, so an unchanged number shows
        // that the grants did not touch its rights.
        QCOMPARE(rights("admin").size(), allMenuNames().size());
    }

    // Takes three rights away in three ways, each starting from what the last one left: a
    // double-click leaves two, BitBtn2 removes the selected one and leaves one, BitBtn3 removes
    // the rest.
    void revokes()
    {
        DbFixture fixture;
        addOperator("wang", "王五", "002");
        addRight("wang", "s_khgl", "客户管理");
        addRight("wang", "N1", "产品入库管理");
        addRight("wang", "N3", "库存管理");
        ScriptedResponder responder;
        RightsWindow window;
        QVERIFY(window.choose("wang"));
        QVERIFY(clickRow(window->DBGrid3, "客户管理", true));
        QCOMPARE(rights("wang"), once({"N1", "N3"}));
        QVERIFY(clickRow(window->DBGrid3, "库存管理"));
        window->BitBtn2->click();
        QCOMPARE(rights("wang"), once({"N1"}));
        QCOMPARE(shown(window->DBGrid3), QStringList{"产品入库管理"});

        window->BitBtn3->click();
        // The list holds every message since the start, so this also shows that the two single
        // revokes gave none.
        QCOMPARE(responder.texts(), QStringList{"用户权限删除成功！"});
        QCOMPARE(rights("wang"), QStringList());
        QVERIFY(shown(window->DBGrid3).isEmpty());
    }

    void theSuperUserKeepsItsRights_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("double-click") << "double-click";
        QTest::newRow("撤 消") << "BitBtn2";
        QTest::newRow("全部撤消") << "BitBtn3";
    }

    void theSuperUserKeepsItsRights()
    {
        QFETCH(QString, command);
        DbFixture fixture;
        ScriptedResponder responder;
        RightsWindow window;
        QVERIFY(window.choose("admin"));
        const QStringList before = rights("admin");
        // Selects a right and, by entering the list, enables the revoke buttons. In the
        // double-click case this is already the whole command.
        QVERIFY(clickRow(window->DBGrid3, "客户管理", command == "double-click"));
        if (command != "double-click")
            window->findChild<QPushButton *>(command)->click();
        QCOMPARE(responder.texts(), QStringList{"超级用户不能修改!"});
        QCOMPARE(rights("admin"), before);
    }

    // Only "admin" and "ADMIN" are protected here.
    void anOperatorCodedAdminInOtherCaseCanLoseItsRights()
    {
        DbFixture fixture;
        // Renames the operator in userk only and leaves yhqxb alone. The click on 客户管理 below
        // succeeds only if the editor lists that right for the new spelling.
        dbhouse->adoconn.execute("update userk set dm = 'Admin' where dm = 'admin'");
        ScriptedResponder responder;
        RightsWindow window;
        QVERIFY(window.choose("Admin"));
        QVERIFY(clickRow(window->DBGrid3, "客户管理"));
        window->BitBtn3->click();
        QCOMPARE(responder.texts(), QStringList{"用户权限删除成功！"});
        QCOMPARE(rights("Admin"), QStringList());
    }

    // Every top menu and item goes straight to the chosen operator; an
    // operator coded "K" keeps exactly its own rights.
    void grantsEverything_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("an operator") << "wang";
        QTest::newRow("admin too") << "admin";
        QTest::newRow("an operator coded K") << "K";
    }

    void grantsEverything()
    {
        QFETCH(QString, code);
        DbFixture fixture;
        addOperator("wang", "王五", "002");
        addOperator("K", "凯", "003");
        addRight("K", "N3", "库存管理");
        // Two equal rows serve two purposes. When "wang" is chosen, granting everything must bring
        // N3 down to one row; when another operator is chosen, "N3*2" must survive, which shows
        // that the other operator's rows were neither cleared nor rewritten.
        addRight("wang", "N3", "库存管理");
        addRight("wang", "N3", "库存管理");
        ScriptedResponder responder;
        RightsWindow window;
        QVERIFY(window.choose(code));
        QVERIFY(clickRow(window->DBGrid1, "基础数据管理"));
        window->BitBtn4->click();
        QCOMPARE(responder.requests.size(), 0);
        QCOMPARE(rights(code), once(allMenuNames()));
        QCOMPARE(shown(window->DBGrid3).size(), allMenuNames().size());
        // The operators that were not chosen must be unchanged; for "admin" both this check and
        // the next one run.
        if (code != "K")
            QCOMPARE(rights("K"), once({"N3"}));
        if (code != "wang")
            QCOMPARE(rights("wang"), QStringList{"N3*2"});
    }

    void aCodeMustBeChosen_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("主要功能") << "DBGrid1";
        QTest::newRow("相关子功能") << "DBGrid2";
        QTest::newRow("当前使用功能") << "DBGrid3";
    }

    void aCodeMustBeChosen()
    {
        QFETCH(QString, list);
        DbFixture fixture;
        ScriptedResponder responder;
        RightsWindow window;
        auto *view = window->findChild<QListView *>(list);
        // Aims at a fixed point instead of a named row because DBGrid3 is empty while no code is
        // chosen. The event goes to the viewport, which is where an item view receives its mouse
        // input.
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(responder.texts(), QStringList{"代号不能为空！"});
        QCOMPARE(rights("admin").size(), allMenuNames().size());
    }

    void nothingToGrantWithoutCatalogs()
    {
        DbFixture fixture;
        dbhouse->adoconn.execute("delete from scd");
        dbhouse->adoconn.execute("delete from fcd");
        addOperator("wang", "王五", "002");
        ScriptedResponder responder;
        RightsWindow window;
        QVERIFY(window.choose("wang"));
        // With both catalogs empty there is no row to hit, so each double-click lands on blank
        // space and must be refused with its own message, giving two equal entries.
        for (QListView *view : {window->DBGrid1, window->DBGrid2})
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(responder.texts(), QStringList({"没有选择权限等级，操作无效!", "没有选择权限等级，操作无效!"}));
        QCOMPARE(responder.requests.first().title, QString("提示"));
        QCOMPARE(rights("wang"), QStringList());
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in this source file and
// not in a header.
CHENGHE_DB_TEST_MAIN(TestYhsqgl)
#include "tst_yhsqgl.moc"
