/*
 * Drives the operator window and its password and rename dialogs by keys and clicks, then checks
 * the rows left in userk and yhqxb. The window edits through the shared dataset dbhouse->quserk,
 * whose Insert, Edit or Browse state shows where an edit stands. Saving runs in steps: the typed
 * fields are checked, the password prompt opens, and the row is stored once that prompt is
 * confirmed. withModal performs the action that should open a dialog, hands the dialog to a
 * callback and returns whether it appeared. A DbFixture must exist before the window, and
 * ScriptedResponder records the messages shown meanwhile.
 */
#include "core/Dialog.h"
#include "core/dbware.h"
#include "core/initdb.h"
#include "core/mmlr1.h"
#include "core/user.h"
#include "core/xgxm.h"
#include "dbfixture.h"
#include "errorof.h"
#include "formdriver.h"
#include "otherpc.h"
#include "refusewrites.h"
#include "responder.h"
#include "testdb.h"
#include "testmain.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

#include <optional>

namespace {

// The operator window as the main window opens it, closed and gone at the end.
struct OperatorWindow
{
    // A QPointer, because the form can be deleted by other code before this struct ends; the
    // destructor then finds null and does nothing.
    QPointer<Tuserfm> form = new Tuserfm;

    OperatorWindow()
    {
        form->show();
        form->activateWindow();
        // Focus checks need an active window. A timeout is only reported as a warning, and the
        // case goes on.
        if (!QTest::qWaitForWindowActive(form))
            qWarning("the operator window did not become active");
    }
    ~OperatorWindow()
    {
        if (form) {
            // Closed before it is deleted, so that the form's own closing code runs as it would
            // for an operator.
            form->close();
            delete form;
        }
    }
    Tuserfm *operator->() const { return form; }
};

// Writes past the form and its checks. The warehouse is filled on purpose: the editing case can
// then show that a save empties it.
void addOperator(const QString &code, const QString &name, const QString &id, const QString &password)
{
    dbhouse->adoconn.execute("insert into userk (dm, loginuser, userid, pd, grant1, ckmc) "
                             "values (:dm, :name, :id, :pd, '所有', 'A库')",
                             {{"dm", code}, {"name", name}, {"id", id}, {"pd", password}});
}

// In yhqxb the column loginuser holds the operator's code, while in userk the column of that name
// holds the person's name.
void addRight(const QString &code, const QString &item)
{
    dbhouse->adoconn.execute("insert into yhqxb (loginuser, funcename, funccname) values (:u, :f, :f)",
                             {{"u", code}, {"f", item}});
}

// The code is compared exactly. Without a matching row the map is empty and each value reads as an
// empty string, so an expected empty value alone does not prove that the row exists.
QVariantMap operatorRow(const QString &code)
{
    QSqlQuery query = dbhouse->adoconn.run("select dm, loginuser, userid, pd, grant1, ckmc from userk where dm = :dm",
                                           {{"dm", code}});
    QVariantMap row;
    if (query.next())
        for (const char *field : {"dm", "loginuser", "userid", "pd", "grant1", "ckmc"})
            row.insert(field, query.value(field).toString());
    return row;
}

// The statement has to yield a single number; a null result counts as 0.
int count(const QString &sql, const QVariantMap &parameters = {})
{
    return dbhouse->adoconn.scalar(sql, parameters).toInt();
}

// Answers the password prompt with `password` and 确定.
std::function<void(TDialogfm &)> confirmPassword(const QString &password, QString *label = nullptr)
{
    // The password is copied into the callback, which runs after this function has returned. label
    // is a plain pointer, so the caller's string must live until the dialog has been answered. It
    // is filled before the click, which may close the prompt.
    return [password, label](TDialogfm &prompt) {
        if (label)
            *label = prompt.Label3->text();
        typeText(prompt.Edit1, password);
        prompt.BitBtn1->click();
    };
}

// Goes through the key filters like real typing, and does not save. It expects the window to stand
// on the new row, as it does after opening.
void enterNewOperator(const OperatorWindow &window, const QString &code, const QString &name, const QString &id)
{
    typeText(window->DBEdit1, code);
    typeText(window->DBEdit2, name);
    typeText(window->DBEdit3, id);
}

}

class TestUser : public QObject
{
    Q_OBJECT

private slots:
    void opensReadyForANewOperator()
    {
        DbFixture fixture;
        OperatorWindow window;
        QCOMPARE(window->windowTitle(), QString("用户管理"));
        // The unsaved row counts in the grid's model although the table holds just admin.
        QCOMPARE(window->DBGridEh1->model()->rowCount(), 2);   // admin and the new row
        // The new row is marked as one, not numbered as a stored operator.
        const QAbstractItemModel *rows = window->DBGridEh1->model();
        QCOMPARE(rows->headerData(0, Qt::Vertical).toString(), QString("1"));
        QCOMPARE(rows->headerData(1, Qt::Vertical).toString(), QString("*"));
        QCOMPARE(window->DBEdit1->text(), QString());
        QVERIFY(!window->DBEdit1->isReadOnly());
        QVERIFY(!window->DBEdit2->isReadOnly());
        QCOMPARE(dbhouse->quserk->state(), DataSet::State::Insert);
    }

    // 返回 takes the window's frame in the main window along.
    void returnClosesTheWindowWithItsFrame()
    {
        DbFixture fixture;
        QMdiArea area;
        area.show();
        // Shown inside an MDI frame instead of an OperatorWindow, because the frame is what has to
        // disappear with the form.
        QMdiSubWindow *frame = area.addSubWindow(new Tuserfm);
        frame->setAttribute(Qt::WA_DeleteOnClose);
        frame->show();
        QVERIFY(userfm);
        // A half-typed code shows that leaving stores nothing: the count at the end is still 1.
        typeText(userfm->DBEdit1, "zhou");
        userfm->BitBtn7->click();
        // Deletion on close is posted as an event. It has to be delivered by hand here, or the
        // frame and userfm would still exist when they are checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(area.subWindowList().isEmpty());
        QVERIFY(!userfm);
        QCOMPARE(count("select count(*) from userk"), 1);
    }

    // Enter walks code -> name -> ID and runs 保存 from the ID field, whose
    // keys pass the numeric filter: "1a-2" arrives as "1-2", a valid ID.
    void savesANewOperatorFromTheKeyboard()
    {
        DbFixture fixture;
        ScriptedResponder responder;
        OperatorWindow window;
        window->DBEdit1->setFocus();
        typeText(window->DBEdit1, "li");
        QTest::keyClick(window->DBEdit1, Qt::Key_Return);
        QVERIFY(window->DBEdit2->hasFocus());
        typeText(window->DBEdit2, "李四");
        QTest::keyClick(window->DBEdit2, Qt::Key_Return);
        QVERIFY(window->DBEdit3->hasFocus());
        typeText(window->DBEdit3, "1a-2");
        QCOMPARE(window->DBEdit3->text(), QString("1-2"));

        QString label;
        // Return in the ID field is the action that opens the prompt; no button is clicked.
        QVERIFY(withModal(Dialogfm, confirmPassword("4711", &label),
                          [&] { QTest::keyClick(window->DBEdit3, Qt::Key_Return); }));
        QCOMPARE(label, QString("用户代号：li"));
        QCOMPARE(responder.requests.size(), 0);
        const QVariantMap stored = operatorRow("li");
        QCOMPARE(stored.value("loginuser").toString(), QString("李四"));
        QCOMPARE(stored.value("userid").toString(), QString("1-2"));
        QCOMPARE(stored.value("pd").toString(), QString("4711"));
        QCOMPARE(stored.value("grant1").toString(), QString("所有"));
        // The new operator gets no warehouse, while the data scope is filled in without being
        // typed.
        QCOMPARE(stored.value("ckmc").toString(), QString());
        // Back in Browse, the former new row is an ordinary one: numbered 2 instead of "*", and
        // its name locked again until an edit is begun.
        QCOMPARE(dbhouse->quserk->state(), DataSet::State::Browse);
        QCOMPARE(dbhouse->quserk->recordCount(), 2);
        QCOMPARE(window->DBGridEh1->model()->headerData(1, Qt::Vertical).toString(), QString("2"));
        QVERIFY(window->DBEdit2->isReadOnly());
    }

    void saveValidations_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("message");
        // Tells on which side of the password prompt a check stands. The field rules and the ID's
        // uniqueness come before it; a taken code is found only after the password has been given.
        QTest::addColumn<bool>("prompted");
        QTest::newRow("no code") << "" << "张三" << "005" << "请输入用户代号!" << false;
        QTest::newRow("blank code") << "  " << "张三" << "005" << "请输入用户代号!" << false;
        QTest::newRow("no name") << "zhang" << "" << "005" << "请输入用户姓名!" << false;
        QTest::newRow("no ID") << "zhang" << "张三" << "" << "请输入用户ID号!" << false;
        // The two length rows sit on either side of the allowed 3 characters: "05" has 2 and
        // "0005" has 4.
        QTest::newRow("ID of 2") << "zhang" << "张三" << "05" << "输入用户ID号长度应为3位!" << false;
        QTest::newRow("ID of 4") << "zhang" << "张三" << "0005" << "输入用户ID号长度应为3位!" << false;
        QTest::newRow("ID of admin") << "zhang" << "张三" << "001" << "用户ID不能重复！" << false;
        QTest::newRow("ID of another") << "zhang" << "张三" << "002" << "用户ID不能重复！" << false;
        QTest::newRow("code taken") << "wang" << "张三" << "005" << "用户重复，请重新输入!" << true;
        // Codes that differ just in letter case count as the same operator.
        QTest::newRow("code taken, other case") << "WANG" << "张三" << "005" << "用户重复，请重新输入!" << true;
    }

    void saveValidations()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, id);
        QFETCH(QString, message);
        QFETCH(bool, prompted);
        DbFixture fixture;
        addOperator("wang", "王五", "002", "5");
        ScriptedResponder responder;
        OperatorWindow window;
        enterNewOperator(window, code, name, id);
        // The callback is passed for each row but runs only where the prompt opens, and the
        // returned flag is what gets compared.
        QCOMPARE(withModal(Dialogfm, confirmPassword("9"), [&] { window->BitBtn5->click(); }), prompted);
        QCOMPARE(responder.texts(), QStringList{message});
        QCOMPARE(responder.requests.first().title, QString("提示"));
        // admin and wang, with no third row; the password check that follows shows that wang was
        // not overwritten either.
        QCOMPARE(count("select count(*) from userk"), 2);
        QCOMPARE(operatorRow("wang").value("pd").toString(), QString("5"));
    }

    void aTakenCodeLeavesNoPasswordInTheServerLog_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("a new operator under a stored code") << "adding";
        QTest::newRow("an operator renamed to a stored code") << "renaming";
        QTest::newRow("another PC stores the code during the save") << "racing";
    }

    // With statement logging on, the server writes each statement with the
    // values the driver put into it, a failed one too: no statement of a save
    // that loses to a taken code carries the password typed for it.
    void aTakenCodeLeavesNoPasswordInTheServerLog()
    {
        QFETCH(QString, how);
        if (TestDb::backend() != Backend::PostgreSQL)
            QSKIP("a server's log");
        DbFixture fixture;
        addOperator("wang", "王五", "002", "5");
        addOperator("li", "李四", "003", "6");
        const auto logSize = [] {
            // The path is relative to the server's data folder. The second argument makes an
            // absent file give null instead of an error, and null becomes 0, which the check on
            // before catches.
            return dbhouse->adoconn.scalar("select (pg_stat_file('server.log', true)).size").toLongLong();
        };
        // Marks where the log ends now; just the part written after this point is read later.
        const qint64 before = logSize();
        QVERIFY2(before > 0, "the test server logs into server.log of its data folder (tools/servers.sh)");
        // Only a superuser may turn it on for a session; the tests' role is one.
        dbhouse->adoconn.execute("set log_statement = 'all'");
        ScriptedResponder responder;
        OperatorWindow window;
        // Only the racing row needs the other PC, and it has to start while the prompt is open, so
        // it is created inside the callback.
        std::optional<OtherPcCommit> otherPc;
        if (how == "renaming") {
            QVERIFY(clickRow(window->DBGridEh1, "li"));
            window->BitBtn2->click();
            window->DBEdit1->clear();
            // Differs from the stored "wang" in letter case alone.
            typeText(window->DBEdit1, "Wang");
        } else {
            // "zhao" is still free at this moment; in the racing row it is taken while the
            // password is being typed.
            enterNewOperator(window, how == "adding" ? "WANG" : "zhao", "张三", "005");
        }
        // While the operator types the password, another PC stores the code
        // and commits only once this PC's insert waits for it.
        const auto typePassword = [&](TDialogfm &prompt) {
            if (how == "racing")
                otherPc.emplace("insert into userk (dm, loginuser, userid, pd) values ('ZHAO', '赵六', '009', '3')");
            confirmPassword("6051937")(prompt);
        };
        QVERIFY(withModal(Dialogfm, typePassword, [&] { window->BitBtn5->click(); }));
        // Has to come before the checks: one of the queries below contains the password itself and
        // would otherwise put it into the log that is searched.
        dbhouse->adoconn.execute("reset log_statement");
        if (otherPc)
            QCOMPARE(otherPc->finish(), QString());
        QCOMPARE(responder.texts(), QStringList{"用户重复，请重新输入!"});
        // admin, wang and li make 3; in the racing row the other PC's operator is the fourth.
        QCOMPARE(count("select count(*) from userk"), how == "racing" ? 4 : 3);
        QCOMPARE(operatorRow("li").value("pd").toString(), QString("6"));
        QCOMPARE(count("select count(*) from userk where pd = '6051937'"), 0);

        // A statement that fails shows that the log read is the one written.
        QVERIFY(!errorOf([] { dbhouse->adoconn.run("select 1 from no_table_for_the_log"); }).isEmpty());
        // Reads from the marked offset and just as many bytes as have been added since, so entries
        // of earlier cases do not count.
        const QString log = dbhouse->adoconn
                                .scalar("select pg_read_file('server.log', :from, :length)",
                                        {{"from", before}, {"length", logSize() - before}})
                                .toString();
        QVERIFY2(log.contains("no_table_for_the_log"), qPrintable(log));
        // The statements of the save were logged, the losing insert among them.
        QVERIFY2(log.contains("from userk where dm"), qPrintable(log));
        // Only the race gets as far as the insert, which then fails on the unique key. The log
        // must show that statement, still without the password.
        if (how == "racing")
            QVERIFY2(log.contains("insert into userk") && log.contains("duplicate key"), qPrintable(log));
        // The offending lines are collected first so that a failure prints them.
        const QStringList telling = log.split('\n').filter("6051937");
        QVERIFY2(telling.isEmpty(), qPrintable(telling.join('\n')));
    }

    // A save the database refuses for another reason than a taken code (a
    // full disk, a lost server) is told as such, not as a taken code; the
    // operator typed stays, and 保存 stores it once the database takes it.
    void aRefusedSaveIsToldAndKeepsTheTypedOperator()
    {
        DbFixture fixture;
        ScriptedResponder responder;
        OperatorWindow window;
        // The refusal outlasts this statement: it stays in the database as a trigger until it is
        // dropped by name further down.
        RefuseWrites(dbhouse->adoconn, "refuse_operators", "insert", "userk", "true");
        enterNewOperator(window, "zhou", "周七", "007");
        QVERIFY(withModal(Dialogfm, confirmPassword("88"), [&] { window->BitBtn5->click(); }));
        QCOMPARE(responder.texts().size(), 1);
        QVERIFY2(!responder.texts().constFirst().contains("用户重复"), qPrintable(responder.texts().constFirst()));
        QCOMPARE(count("select count(*) from userk where dm = 'zhou'"), 0);
        // The new row is still open with its texts, which is what makes a second save possible
        // without typing them again.
        QCOMPARE(dbhouse->quserk->state(), DataSet::State::Insert);
        QCOMPARE(window->DBEdit1->text(), QString("zhou"));
        QCOMPARE(window->DBEdit2->text(), QString("周七"));

        // PostgreSQL wants the table named when a trigger is dropped; SQLite takes the name alone.
        dbhouse->adoconn.execute(TestDb::backend() == Backend::SQLite
                                     ? "drop trigger refuse_operators"
                                     : "drop trigger refuse_operators on userk");
        QVERIFY(withModal(Dialogfm, confirmPassword("88"), [&] { window->BitBtn5->click(); }));
        // Still the one message from the refused attempt: the second save went through silently.
        QCOMPARE(responder.texts().size(), 1);
        QCOMPARE(operatorRow("zhou").value("pd").toString(), QString("88"));
        QCOMPARE(operatorRow("zhou").value("loginuser").toString(), QString("周七"));
    }

    // Pasting skips the key rules; saving applies them again, with their messages.
    void pastedValuesMeetTheKeyRules_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("password");
        // An empty message means that the row must be accepted.
        QTest::addColumn<QString>("message");
        QTest::newRow("letters as ID") << "abc" << "9" << "用户ID只能由数字、“-”和“.”组成!";
        // Three characters long, so the length rule lets it pass and the character rule has to
        // refuse it.
        QTest::newRow("blanks in the ID") << " 1 " << "9" << "用户ID只能由数字、“-”和“.”组成!";
        QTest::newRow("letters in the password") << "005" << "12a" << "密码为数字，且最长为7位";
        QTest::newRow("a line break in the password") << "005" << "1\n2" << "密码为数字，且最长为7位";
        QTest::newRow("a digit, a hyphen and a digit") << "1-2" << "9" << "";
    }

    void pastedValuesMeetTheKeyRules()
    {
        QFETCH(QString, id);
        QFETCH(QString, password);
        QFETCH(QString, message);
        DbFixture fixture;
        ScriptedResponder responder;
        OperatorWindow window;
        // The blanks around the code are trimmed on saving: the row is looked up as "zhang" below.
        enterNewOperator(window, " zhang ", QStringLiteral("张三"), "");
        pasteText(window->DBEdit3, id);
        const auto paste = [&](TDialogfm &prompt) {
            // setText goes past the key filter just as pasting does, so the rule has to be applied
            // again on confirmation.
            prompt.Edit1->setText(password);
            prompt.BitBtn1->click();
        };
        // The result is not checked, because a refused ID may end the save before the prompt
        // opens.
        withModal(Dialogfm, paste, [&] { window->BitBtn5->click(); });
        QCOMPARE(responder.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(count("select count(*) from userk where dm = :dm", {{"dm", "zhang"}}), message.isEmpty() ? 1 : 0);
        // The total shows that a refused row was not stored under some other code either.
        QCOMPARE(count("select count(*) from userk"), message.isEmpty() ? 2 : 1);
        if (message.isEmpty())
            QCOMPARE(operatorRow("zhang").value("userid").toString(), id);
    }

    void pastedPasswordsAreRefusedByTheChangeDialog_data()
    {
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        // The object name of the field that must have the focus afterwards, which is the one to be
        // corrected.
        QTest::addColumn<QString>("focus");
        QTest::newRow("old with letters") << "x1" << "2" << "Edit1";
        QTest::newRow("new with letters") << "1" << "abc" << "Edit2";
        QTest::newRow("new with a line break") << "1" << "2\n3" << "Edit2";
    }

    void pastedPasswordsAreRefusedByTheChangeDialog()
    {
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, focus);
        ScriptedResponder responder;
        // The dialog checks its fields by itself, so it is tested without a window or a database
        // behind it.
        Tmmlr1_fm dialog;
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Set directly to get letters and a line break past the key filter.
        dialog.Edit1->setText(oldPassword);
        dialog.Edit2->setText(newPassword);
        dialog.Edit3->setText(newPassword);
        dialog.BitBtn1->click();
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("密码为数字，且最长为7位")});
        QVERIFY(dialog.isVisible());
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    }

    void cancelAtThePasswordPromptStoresNothing()
    {
        DbFixture fixture;
        addOperator("wang", "王五", "002", "5");
        ScriptedResponder responder;
        OperatorWindow window;
        enterNewOperator(window, "zhao", "赵六", "006");
        const auto cancel = [](TDialogfm &prompt) {
            typeText(prompt.Edit1, "12");
            prompt.BitBtn2->click();
        };
        QVERIFY(withModal(Dialogfm, cancel, [&] { window->BitBtn5->click(); }));
        QCOMPARE(count("select count(*) from userk where dm = 'zhao'"), 0);
        QCOMPARE(window->DBEdit1->text(), QString("zhao"));   // still there to save again

        // An edited operator keeps the password.
        window->BitBtn4->click();
        QVERIFY(clickRow(window->DBGridEh1, "wang"));
        window->BitBtn2->click();
        window->DBEdit2->clear();
        typeText(window->DBEdit2, "王老五");
        // Cancelling drops the whole edit: neither the password nor the changed name reaches the
        // table.
        QVERIFY(withModal(Dialogfm, cancel, [&] { window->BitBtn5->click(); }));
        QCOMPARE(operatorRow("wang").value("pd").toString(), QString("5"));
        QCOMPARE(operatorRow("wang").value("loginuser").toString(), QString("王五"));
        // Cancelling is silent in both halves of this case.
        QCOMPARE(responder.requests.size(), 0);
    }

    // Editing always sets a new password, a data scope of 所有 and no warehouse.
    void editsAnOperator()
    {
        DbFixture fixture;
        addOperator("wang", "王五", "002", "5");
        ScriptedResponder responder;
        OperatorWindow window;
        QVERIFY(clickRow(window->DBGridEh1, "wang"));
        QCOMPARE(window->DBEdit2->text(), QString("王五"));
        // Clicking a row only shows it. The dataset goes to Edit once the edit button has been
        // used and a field changes.
        QCOMPARE(dbhouse->quserk->state(), DataSet::State::Browse);
        window->BitBtn2->click();
        window->DBEdit2->clear();
        typeText(window->DBEdit2, "王老五");
        QCOMPARE(dbhouse->quserk->state(), DataSet::State::Edit);
        QVERIFY(withModal(Dialogfm, confirmPassword("88"), [&] { window->BitBtn5->click(); }));
        QCOMPARE(responder.requests.size(), 0);
        const QVariantMap stored = operatorRow("wang");
        QCOMPARE(stored.value("loginuser").toString(), QString("王老五"));
        // The ID was not touched and is accepted although it is already stored, since it belongs
        // to this same row.
        QCOMPARE(stored.value("userid").toString(), QString("002"));
        QCOMPARE(stored.value("pd").toString(), QString("88"));
        QCOMPARE(stored.value("ckmc").toString(), QString());
        QCOMPARE(count("select count(*) from userk"), 2);
    }

    // Two operators with one ID would draw the same document numbers.
    void editedIdMustStayUnique()
    {
        DbFixture fixture;
        addOperator("wang", "王五", "002", "5");
        addOperator("li", "李四", "003", "6");
        ScriptedResponder responder;
        OperatorWindow window;
        QVERIFY(clickRow(window->DBGridEh1, "li"));
        window->BitBtn2->click();
        window->DBEdit3->clear();
        typeText(window->DBEdit3, "002");
        // The duplicate is found before the password is asked for, so the prompt must not open.
        QVERIFY(!withModal(Dialogfm, confirmPassword("7"), [&] { window->BitBtn5->click(); }));
        QCOMPARE(responder.texts(), QStringList{"用户ID不能重复！"});
        QCOMPARE(operatorRow("li").value("userid").toString(), QString("003"));

        // Its own ID is no duplicate, and neither is its own ID under a new code.
        window->DBEdit3->clear();
        typeText(window->DBEdit3, "003");
        window->DBEdit1->clear();
        // Code changed and ID kept: the uniqueness check has to exclude the row as it was stored
        // under its old code.
        typeText(window->DBEdit1, "lisi");
        QVERIFY(withModal(Dialogfm, confirmPassword("7"), [&] { window->BitBtn5->click(); }));
        // Still the one message from the first attempt.
        QCOMPARE(responder.requests.size(), 1);
        QCOMPARE(operatorRow("lisi").value("userid").toString(), QString("003"));
        // The row was renamed, not copied: nothing is left under the old code.
        QCOMPARE(count("select count(*) from userk where dm = 'li'"), 0);
    }

    void theSuperUserKeepsItsCode()
    {
        DbFixture fixture;
        // With a second operator present, the delete at the end is refused because the row is the
        // super user's and not because it is the last one.
        addOperator("wang", "王五", "002", "5");
        ScriptedResponder responder;
        OperatorWindow window;
        QVERIFY(clickRow(window->DBGridEh1, "admin"));
        QVERIFY(window->DBEdit1->isReadOnly());
        window->BitBtn2->click();
        QCOMPARE(responder.texts(), QStringList{"超级用户不能修改！"});
        QVERIFY(window->DBEdit1->isReadOnly());

        // The grid row last clicked counts even when the field shows another code.
        window->BitBtn1->click();
        QCOMPARE(window->DBEdit1->text(), QString());
        window->BitBtn2->click();
        QCOMPARE(responder.lastText(), QString("超级用户不能修改！"));

        QVERIFY(clickRow(window->DBGridEh1, "wang"));
        QVERIFY(!window->DBEdit1->isReadOnly());
        window->BitBtn1->click();
        // The field locks as soon as its text reads as the super user's code, with the leading
        // blank and the letter case ignored.
        typeText(window->DBEdit1, " AdMin");
        QVERIFY(window->DBEdit1->isReadOnly());

        // Yes is queued so that a question would be agreed to: what keeps the row must be the
        // refusal, not a missing answer.
        responder.answer(true);
        window->BitBtn4->click();
        QVERIFY(clickRow(window->DBGridEh1, "admin"));
        window->BitBtn3->click();
        QCOMPARE(responder.lastText(), QString("超级用户，不能删除!"));
        QCOMPARE(count("select count(*) from userk where dm = 'admin'"), 1);
    }

    // However the cursor reaches the super user's row, nothing typed there is
    // stored: neither a key in a field nor 保存 with a password.
    void theSuperUserRowTakesNoChange_data()
    {
        QTest::addColumn<bool>("byKeyboard");
        QTest::addColumn<QString>("field");
        QTest::newRow("Up twice from the new row, name") << true << "DBEdit2";
        QTest::newRow("Up twice from the new row, ID") << true << "DBEdit3";
        QTest::newRow("clicked, name") << false << "DBEdit2";
        QTest::newRow("clicked, ID") << false << "DBEdit3";
    }

    void theSuperUserRowTakesNoChange()
    {
        QFETCH(bool, byKeyboard);
        QFETCH(QString, field);
        DbFixture fixture;
        addOperator("wang", "王五", "002", "5");
        addRight("wang", "N49");
        // The whole row is kept for comparison, so a change to any of its six fields would be
        // noticed.
        const QVariantMap before = operatorRow("admin");
        ScriptedResponder responder;
        OperatorWindow window;
        if (byKeyboard) {
            // An empty text picks the new row, whose code is still blank; the Insert state
            // confirms it.
            QVERIFY(clickRow(window->DBGridEh1, QString()));
            QCOMPARE(dbhouse->quserk->state(), DataSet::State::Insert);
            // The rows are admin, wang and the new one, so two steps up lead from the new row past
            // wang to admin.
            QTest::keyClick(window->DBGridEh1, Qt::Key_Up);
            QTest::keyClick(window->DBGridEh1, Qt::Key_Up);
        } else {
            QVERIFY(clickRow(window->DBGridEh1, "admin"));
        }
        QCOMPARE(window->DBEdit1->text(), QString("admin"));
        QVERIFY(window->DBEdit1->isReadOnly());

        // Found by object name, which therefore has to match the names in the test data.
        auto *edit = window->findChild<QLineEdit *>(field);
        const QString shown = edit->text();
        typeText(edit, "9");
        QCOMPARE(responder.lastText(), QString("超级用户不能修改！"));
        QCOMPARE(edit->text(), shown);
        // The refused key did not even begin an edit, so there is nothing that a later move could
        // store.
        QCOMPARE(dbhouse->quserk->state(), DataSet::State::Browse);

        // The refusal comes before the prompt, so the password offered here is not asked for.
        QVERIFY(!withModal(Dialogfm, confirmPassword("999"), [&] { window->BitBtn5->click(); }));
        QCOMPARE(responder.lastText(), QString("超级用户不能修改！"));
        QCOMPARE(operatorRow("admin"), before);
        QCOMPARE(count("select count(*) from userk"), 2);

        // The grid offers no in-place editing of that row either.
        const QModelIndex cell = window->DBGridEh1->model()->index(dbhouse->quserk->row(), 1);
        QVERIFY(!(cell.flags() & Qt::ItemIsEditable));

        // Another operator's row is still changed the ordinary way.
        QTest::keyClick(window->DBGridEh1, Qt::Key_Down);
        QCOMPARE(window->DBEdit1->text(), QString("wang"));
        // Typed behind the existing name without clearing it: 王五 and 六 give 王五六. On this row,
        // typing alone starts the edit.
        typeText(window->DBEdit2, "六");
        QVERIFY(withModal(Dialogfm, confirmPassword("999"), [&] { window->BitBtn5->click(); }));
        QCOMPARE(operatorRow("wang").value("loginuser").toString(), QString("王五六"));
        QCOMPARE(operatorRow("admin"), before);
    }

    // "Admin" reads as the super user where the code is upper-cased (修改) but
    // not where it is compared exactly (删除).
    void anOperatorCodedAdminInOtherCase()
    {
        DbFixture fixture;
        // Changes the stored admin itself, so there is no second super user; wang is added so that
        // the delete below is not stopped by the rule about the last operator.
        dbhouse->adoconn.execute("update userk set dm = 'Admin' where dm = 'admin'");
        addOperator("wang", "王五", "002", "5");
        addRight("Admin", "N49");
        ScriptedResponder responder;
        OperatorWindow window;
        QVERIFY(clickRow(window->DBGridEh1, "Admin"));
        window->BitBtn2->click();
        QCOMPARE(responder.texts(), QStringList{"超级用户不能修改！"});
        responder.answer(true);
        window->BitBtn3->click();
        QCOMPARE(responder.lastText(), QString("您确定要删除该记录吗？!"));
        QCOMPARE(count("select count(*) from userk where dm = 'Admin'"), 0);
        QCOMPARE(count("select count(*) from yhqxb where loginuser = 'Admin'"), 0);
    }

    void deletesAnOperatorWithTheirRights()
    {
        DbFixture fixture;
        addOperator("wang", "王五", "002", "5");
        addRight("wang", "m_jcsjgl");
        addRight("wang", "s_khgl");
        ScriptedResponder responder;
        OperatorWindow window;
        QVERIFY(clickRow(window->DBGridEh1, "wang"));
        // No first, then yes for the same row: the question is asked each time, and the first
        // answer must leave the operator in place.
        responder.answer(false);
        window->BitBtn3->click();
        QCOMPARE(count("select count(*) from userk where dm = 'wang'"), 1);

        responder.answer(true);
        window->BitBtn3->click();
        QCOMPARE(responder.texts(), QStringList({"您确定要删除该记录吗？!", "您确定要删除该记录吗？!"}));
        QCOMPARE(count("select count(*) from userk where dm = 'wang'"), 0);
        QCOMPARE(count("select count(*) from yhqxb where loginuser = 'wang'"), 0);
        // The delete has to be limited to this operator's rights; admin's are still there.
        QVERIFY(count("select count(*) from yhqxb where loginuser = 'admin'") > 0);
        // admin alone: the window does not open a new row after a delete.
        QCOMPARE(window->DBGridEh1->model()->rowCount(), 1);
    }

    void theLastOperatorStays()
    {
        DbFixture fixture;
        ScriptedResponder responder;
        OperatorWindow window;
        QVERIFY(clickRow(window->DBGridEh1, "admin"));
        window->BitBtn3->click();
        // admin is both the super user and the last operator here. The message shows that the
        // count is checked before the code.
        QCOMPARE(responder.texts(), QStringList{"系统至少要有一条用户登录记录!"});
        QCOMPARE(count("select count(*) from userk"), 1);
    }

    // Leaving a half-typed row by the grid would store it unchecked.
    void aTypedRowIsNotStoredByLeavingIt()
    {
        DbFixture fixture;
        ScriptedResponder responder;
        OperatorWindow window;
        typeText(window->DBEdit1, "zhou");
        // The click itself succeeds, so this is true, but the form stays on the typed row. This
        // click and the next button each bring one refusal.
        QVERIFY(clickRow(window->DBGridEh1, "admin"));
        window->BitBtn1->click();
        QCOMPARE(responder.texts(),
                 QStringList({"请先保存或取消正在编辑的用户！", "请先保存或取消正在编辑的用户！"}));
        QCOMPARE(window->DBEdit1->text(), QString("zhou"));
        QCOMPARE(count("select count(*) from userk"), 1);

        // Discards the typed row, and the grid goes from two rows to one. Closing afterwards finds
        // nothing left to store.
        window->BitBtn4->click();
        QCOMPARE(window->DBGridEh1->model()->rowCount(), 1);
        window->close();
        QCOMPARE(count("select count(*) from userk"), 1);
    }

    void changesAPassword_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("message");
        // The password expected in the table afterwards: 314 when the change is accepted, the old
        // 5 when it is refused.
        QTest::addColumn<QString>("stored");
        QTest::newRow("right old password") << "wang" << "5" << "密码成功更改！" << "314";
        QTest::newRow("wrong old password") << "wang" << "6" << "原密码输入不对！" << "5";
        // The super user's row is locked against editing, but its password can be changed through
        // this dialog.
        QTest::newRow("admin may change it") << "admin" << DefaultAdminPassword() << "密码成功更改！" << "314";
    }

    void changesAPassword()
    {
        QFETCH(QString, code);
        QFETCH(QString, oldPassword);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        DbFixture fixture;
        addOperator("wang", "王五", "002", "5");
        ScriptedResponder responder;
        OperatorWindow window;
        QVERIFY(clickRow(window->DBGridEh1, code));
        const auto change = [&](Tmmlr1_fm &dialog) {
            typeText(dialog.Edit1, oldPassword);
            typeText(dialog.Edit2, "314");
            typeText(dialog.Edit3, "314");
            dialog.BitBtn1->click();
        };
        // The old password is compared with the stored one only after the dialog has accepted its
        // fields, so even the wrong one closes the dialog and is answered by a message.
        QVERIFY(withModal(mmlr1_fm, change, [&] { window->BitBtn6->click(); }));
        QCOMPARE(responder.texts(), QStringList{message});
        QCOMPARE(operatorRow(code).value("pd").toString(), stored);
    }

    void passwordChangeDialogChecks_data()
    {
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // Each row breaks one rule, and the focus has to land on the field to be filled in again.
        // The fields are checked from top to bottom.
        QTest::newRow("no old") << "" << "2" << "2" << "系统" << "请重输新密码！" << "Edit1";
        QTest::newRow("no new") << "1" << "" << "2" << "系统" << "请输入新确认密码！" << "Edit2";
        QTest::newRow("no confirmation") << "1" << "2" << "" << "密码录入" << "请重输确认密码！" << "Edit3";
        QTest::newRow("differ") << "1" << "2" << "3" << "密码录入" << "新密码与确认密码不相符,请重输！" << "Edit3";
    }

    void passwordChangeDialogChecks()
    {
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, confirmation);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        ScriptedResponder responder;
        Tmmlr1_fm dialog;
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        typeText(dialog.Edit1, oldPassword);
        typeText(dialog.Edit2, newPassword);
        typeText(dialog.Edit3, confirmation);
        // Return in the last field confirms the dialog like its button.
        QTest::keyClick(dialog.Edit3, Qt::Key_Return);
        QCOMPARE(responder.texts(), QStringList{message});
        QCOMPARE(responder.requests.first().title, title);
        // A failed check keeps the dialog open with what has been typed.
        QVERIFY(dialog.isVisible());
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    }

    void passwordKeys()
    {
        ScriptedResponder responder;
        Tmmlr1_fm dialog;
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.Edit1->setFocus();
        // The letter is dropped with one message and the digits on both sides of it stay, giving
        // "12".
        typeText(dialog.Edit1, "1x2");
        QCOMPARE(dialog.Edit1->text(), QString("12"));
        QCOMPARE(responder.texts(), QStringList{"密码为数字，且最长为7位"});
        // Seven more digits after "12" would make nine; the field stops at 7, which leaves
        // "1234567".
        typeText(dialog.Edit1, "3456789");
        QCOMPARE(dialog.Edit1->text(), QString("1234567"));   // at most 7
        QTest::keyClick(dialog.Edit1, Qt::Key_Return);
        QVERIFY(dialog.Edit2->hasFocus());
        QTest::keyClick(dialog.Edit2, Qt::Key_Return);   // empty: stays
        QVERIFY(dialog.Edit2->hasFocus());
        typeText(dialog.Edit2, "9");
        QTest::keyClick(dialog.Edit2, Qt::Key_Return);
        QVERIFY(dialog.Edit3->hasFocus());
        typeText(dialog.Edit3, "a9");   // the numeric filter drops silently
        QCOMPARE(dialog.Edit3->text(), QString("9"));
        // Still the one message from the first field: the letter typed into Edit3 raised none.
        QCOMPARE(responder.requests.size(), 1);
        QTest::keyClick(dialog.Edit3, Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.OldPassword(), QString("1234567"));
        QCOMPARE(dialog.NewPassword(), QString("9"));

        // The prompt for a single password follows the same key rule. It is opened with show, not
        // exec, so that the keys can be sent from here.
        TDialogfm prompt;
        prompt.show();
        typeText(prompt.Edit1, "-");
        QCOMPARE(responder.lastText(), QString("密码为数字，且最长为7位"));
        QTest::keyClick(prompt.Edit1, Qt::Key_Return);   // empty: no answer yet
        QVERIFY(prompt.isVisible());
        typeText(prompt.Edit1, "5");
        QTest::keyClick(prompt.Edit1, Qt::Key_Return);
        QCOMPARE(prompt.result(), int(QDialog::Accepted));
    }

    void escapeLeavesThePasswordAlone()
    {
        DbFixture fixture;
        ScriptedResponder responder;
        OperatorWindow window;
        QVERIFY(clickRow(window->DBGridEh1, "admin"));
        const auto escape = [](Tmmlr1_fm &dialog) {
            typeText(dialog.Edit1, "1");
            typeText(dialog.Edit2, "2");
            typeText(dialog.Edit3, "2");
            QTest::keyClick(dialog.Edit3, Qt::Key_Escape);
            // Escape closes the dialog at once although its three fields were filled in correctly.
            QVERIFY(!dialog.isVisible());
        };
        // The menu entry opens the same dialog as the button BitBtn6.
        QVERIFY(withModal(mmlr1_fm, escape, [&] { window->N1->trigger(); }));
        QCOMPARE(responder.requests.size(), 0);
        QCOMPARE(operatorRow("admin").value("pd").toString(), DefaultAdminPassword());
    }

    void renamesAnOperator_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("stored");
        QTest::newRow("renamed") << "wang" << true << "王老五";
        QTest::newRow("admin too") << "admin" << true << "王老五";
        QTest::newRow("cancelled") << "wang" << false << "王五";
    }

    void renamesAnOperator()
    {
        QFETCH(QString, code);
        QFETCH(bool, confirm);
        QFETCH(QString, stored);
        DbFixture fixture;
        addOperator("wang", "王五", "002", "5");
        // admin gets the same name as wang. The dialog check then holds for both codes, and the
        // rename has to find its row by code, not by name.
        dbhouse->adoconn.execute("update userk set loginuser = '王五' where dm = 'admin'");
        ScriptedResponder responder;
        OperatorWindow window;
        QVERIFY(clickRow(window->DBGridEh1, code));
        QString shownCode;
        const auto rename = [&](TFormxgxm &dialog) {
            // Copied out here because the dialog may be gone once the button has been clicked.
            shownCode = dialog.Edit1->text();
            QVERIFY(dialog.Edit1->isReadOnly());
            QCOMPARE(dialog.Edit2->text(), QString("王五"));
            dialog.Edit2->clear();
            typeText(dialog.Edit2, "王老五");
            (confirm ? dialog.BitBtn1 : dialog.BitBtn2)->click();
        };
        QVERIFY(withModal(Formxgxm, rename, [&] { window->BitBtn8->click(); }));
        QCOMPARE(shownCode, code);
        QCOMPARE(operatorRow(code).value("loginuser").toString(), stored);
        // Renaming leaves the password alone, unlike an edit in the window, which sets a new one.
        QCOMPARE(operatorRow(code).value("pd").toString(), code == "admin" ? DefaultAdminPassword() : "5");
        QCOMPARE(responder.requests.size(), 0);
    }

    void aNameIsRequiredWhenRenaming()
    {
        ScriptedResponder responder;
        TFormxgxm dialog;
        // Only the code is filled in; the name in Edit2 stays empty, which is what the dialog has
        // to refuse.
        dialog.Edit1->setText("wang");
        dialog.show();
        dialog.BitBtn1->click();
        QCOMPARE(responder.texts(), QStringList{"员工姓名不能为空！"});
        QVERIFY(dialog.isVisible());
    }
};

CHENGHE_DB_TEST_MAIN(TestUser)
#include "tst_user.moc"
