/*
 * Checks the login step by typing into the real dialog and then reading what it left behind. A
 * test builds the fixture and a scripted responder, which collects the messages shown, puts rows
 * into the shared database through `dbhouse->adoconn`, and calls `fixture.show()` before it logs
 * in. The outcome is read from program-wide state (`LoggedIn`, the `CurrentUser` variables,
 * `Settings`, `Formmain`) and from the settings file on disk. Rows, rights and the pinned clock
 * must therefore be in place before the login that is meant to see them.
 */
#include "core/Global.h"
#include "core/dbware.h"
#include "core/initdb.h"
#include "core/login.h"
#include "core/main.h"
#include "mainwindowfixture.h"
#include "platform/base/clock.h"
#include "platform/files/inifile.h"
#include "platform/ui/panelstatusbar.h"
#include "responder.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>

class TestLogin : public QObject
{
    Q_OBJECT

    static void addOperator(const QString &code, const QString &password, const QString &id,
                            const QString &name, const QString &warehouse)
    {
        // The password goes in exactly as given, and the tests type the same characters back.
        // `loginuser` holds the display name in this table, while the code is in `dm`.
        dbhouse->adoconn.execute("insert into userk (dm, pd, userid, loginuser, grant1, ckmc) "
                                 "values (:dm, :pd, :id, :name, '所有', :ckmc)",
                                 {{"dm", code}, {"pd", password}, {"id", id}, {"name", name}, {"ckmc", warehouse}});
    }

    // Adds one row per menu item; an empty list adds none, which `rights()` uses for its
    // start-state case. Here `loginuser` takes the operator's code, not the display name that
    // `addOperator` puts in the column of the same name.
    static void grant(const QString &code, const QStringList &items)
    {
        for (const QString &item : items)
            dbhouse->adoconn.execute("insert into yhqxb (loginuser, funcename) values (:u, :f)",
                                     {{"u", code}, {"f", item}});
    }

    static QString savedSetting(const QString &key)
    {
        // A new `IniFile` reads the disk, so the result shows what was really saved and not what
        // `Settings` holds in memory. The fallback text tells an absent key from one saved empty.
        return IniFile(Settings->IniFileName).readString("judge", key, "(missing)");
    }

    // Looks one level below the menu bar and skips separators. Top menus themselves are never
    // listed, so a granted top menu such as `m_ddgl` does not show up in the result. Sorting makes
    // the comparison independent of menu order; the expected list must be sorted too.
    static QStringList enabledItems()
    {
        QStringList names;
        for (QAction *top : Formmain->MainMenu1->actions())
            for (QAction *item : top->menu()->actions())
                if (!item->isSeparator() && item->isEnabled())
                    names.append(item->objectName());
        names.sort();
        return names;
    }

private slots:
    // Qt Test calls this after each test and each data row, even when a check failed and returned
    // early, so a pinned time cannot reach the next one.
    void cleanup()
    {
        Clock::unpin();
    }

    // The rows run against one operator, `zhang` with password `ab1`, and all but the last break
    // one thing. `AB1` and `ab1` with a trailing blank must both fail: the password is compared
    // exactly, unlike the code, whose outer blanks are ignored. An empty message means that none
    // may appear.
    void loginOutcome_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("loggedIn");
        QTest::newRow("empty user code") << "" << "ab1" << "请输和用户名和密码" << false;
        QTest::newRow("empty password") << "zhang" << "" << "请输和用户名和密码" << false;
        QTest::newRow("unknown user code") << "li" << "ab1" << "用户或密码输入不对！" << false;
        QTest::newRow("wrong password") << "zhang" << "ab2" << "口令错误!,请核对后重新输入！" << false;
        QTest::newRow("password in other case") << "zhang" << "AB1" << "口令错误!,请核对后重新输入！" << false;
        QTest::newRow("password with a blank") << "zhang" << "ab1 " << "口令错误!,请核对后重新输入！" << false;
        QTest::newRow("correct") << "zhang" << "ab1" << "" << true;
    }

    // A failed attempt keeps the dialog open for another; leaving it ends the
    // program. The operator state changes only with a matching password.
    void loginOutcome()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(bool, loggedIn);
        MainWindowFixture fixture;
        ScriptedResponder responder;
        addOperator("zhang", "ab1", "007", "张三", "二号库");
        fixture.show();

        bool stayedOpen = false;
        // Visibility is sampled inside the callback, while the dialog is still there to ask. After
        // `RunLogin` returns it could no longer tell a failed attempt from a successful one.
        RunLogin([&](Tloginfm &login) {
            TypeAndLogIn(login, fixture.server(), user, password);
            stayedOpen = login.isVisible();
        });

        // An empty message becomes an empty list, not a list with one empty text, so an unexpected
        // extra message fails the row as well.
        QCOMPARE(responder.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(stayedOpen, !loggedIn);
        QCOMPARE(LoggedIn, loggedIn);
        QCOMPARE(Formmain->tdq->isActive(), loggedIn);
        QCOMPARE(Formmain->isVisible(), loggedIn);
        // `admin`, `001` and an empty warehouse are the values from before the login; a failed
        // attempt for `zhang` has to leave all three.
        QCOMPARE(CurrentUserCode, loggedIn ? "zhang" : "admin");
        QCOMPARE(CurrentUserId, loggedIn ? "007" : "001");
        QCOMPARE(Settings->str_ckmc, loggedIn ? "二号库" : "");
    }

    void theSeedAdministratorLogsIn()
    {
        MainWindowFixture fixture;
        ScriptedResponder responder;
        fixture.show();
        // A failing check inside the callback returns from the callback only, so the checks after
        // `RunLogin` still run.
        RunLogin([&](Tloginfm &login) {
            QCOMPARE(login.Edit2->text(), QString("admin"));   // str_jczy of a new settings file
            login.Edit3->setFocus();
            QTest::keyClicks(login.Edit3, DefaultAdminPassword());
            QTest::keyClick(login.Edit3, Qt::Key_Return);
        });
        QVERIFY(LoggedIn);
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(Formmain->sb1->panel(1)->text(), QString("admin"));
    }

    void enterMovesOnAndLogsIn()
    {
        MainWindowFixture fixture;
        ScriptedResponder responder;
        addOperator("zhang", "ab1", "007", "张三", "");
        fixture.show();
        RunLogin([&](Tloginfm &login) {
            // Typing starts once the dialog has settled and its own focus step is done.
            QTRY_VERIFY(!login.Timer1->isActive());
            // `hasFocus()` is true only in the active window, so without this the focus checks
            // below could fail although Enter moved on correctly.
            QApplication::setActiveWindow(&login);
            login.Edit1->setText(fixture.server());
            login.Edit2->clear();
            login.Edit2->setFocus();
            QTest::keyClick(login.Edit2, Qt::Key_Return);   // empty: stays
            QVERIFY(login.Edit2->hasFocus());
            QTest::keyClicks(login.Edit2, "zhang");
            QTest::keyClick(login.Edit2, Qt::Key_Return);
            QVERIFY(login.Edit3->hasFocus());
            QTest::keyClick(login.Edit3, Qt::Key_Return);   // empty password: nothing happens
            QVERIFY(login.isVisible());
            QTest::keyClicks(login.Edit3, "ab1");
            QTest::keyClick(login.Edit3, Qt::Key_Return);
        });
        QCOMPARE(responder.texts(), QStringList());
        QVERIFY(LoggedIn);
        QCOMPARE(CurrentUserName, QString("张三"));
    }

    // The server is stored trimmed before the operator is checked; the code
    // offered next time is written only by a successful login.
    void settingsWrittenByTheLogin()
    {
        MainWindowFixture fixture;
        ScriptedResponder responder;
        addOperator("zhang", "ab1", "007", "张三", "");
        fixture.show();
        RunLogin([&](Tloginfm &login) {
            // The first attempt names an unknown operator on purpose: the server is saved although
            // the login fails, and `str_jczy` keeps `admin`. The second attempt, in the same
            // dialog, then changes it to `zhang`.
            TypeAndLogIn(login, "  " + fixture.server() + "  ", "li", "1");
            QCOMPARE(responder.lastText(), QString("用户或密码输入不对！"));
            QCOMPARE(savedSetting("str_server"), fixture.server());
            // The literal is two backslashes, so a server `pc1` gives `\\pc1`, built from the
            // trimmed name.
            QCOMPARE(savedSetting("ss_scml"), "\\\\" + fixture.server());
            QCOMPARE(savedSetting("str_jczy"), QString("admin"));
            TypeAndLogIn(login, fixture.server(), "zhang", "ab1");
        });
        QVERIFY(LoggedIn);
        QCOMPARE(savedSetting("str_jczy"), QString("zhang"));
    }

    void successfulLoginSideEffects_data()
    {
        QTest::addColumn<bool>("filled");
        QTest::newRow("points ratios and a main warehouse") << true;
        QTest::newRow("no ratios row, no main warehouse") << false;
    }

    void successfulLoginSideEffects()
    {
        QFETCH(bool, filled);
        MainWindowFixture fixture;
        ScriptedResponder responder;
        Clock::pin(QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
        addOperator("zhang", "ab1", "007", "张三", "");
        Connection &db = dbhouse->adoconn;
        // One negative, one positive and one zero balance: the login raises -3 to 0 and leaves 5
        // and 0 alone.
        db.execute("insert into dd_khmcb (khbh, khmc, jf) values ('K1', '甲', -3), ('K2', '乙', 5), ('K3', '丙', 0)");
        // This warehouse is present in both rows but not marked as the main one. With `filled`
        // false, `MainWarehouse` must stay empty, which shows that the mark decides and not mere
        // presence.
        db.execute("insert into dd_ckmcb (ckmc, sfzck) values ('一号库', '否')");
        if (filled) {
            // An update, so it relies on the new database already holding a ratios row; the other
            // branch deletes that row to get the "0" defaults.
            db.execute("update dd_jfcsb set jfbl1 = 20, jfbl2 = 2.5");
            db.execute("insert into dd_ckmcb (ckmc, sfzck) values ('总库', '是')");
        } else {
            db.execute("delete from dd_jfcsb");
        }
        fixture.show();
        LogIn(fixture, "zhang", "ab1");

        QVERIFY(LoggedIn);
        QCOMPARE(Formmain->sb1->panel(0)->text(), QString("操作员名"));
        QCOMPARE(Formmain->sb1->panel(1)->text(), QString("张三"));
        QCOMPARE(Formmain->sb1->panel(3)->text(), QString("2024-03-05"));
        QCOMPARE(Settings->strjf1, filled ? "20" : "0");
        QCOMPARE(Settings->strjf2, filled ? "2.5" : "0");
        QCOMPARE(MainWarehouse, filled ? "总库" : "");
        QSqlQuery q = db.run("select jf from dd_khmcb order by khbh");
        QList<double> values;
        while (q.next())
            values.append(q.value(0).toDouble());
        QCOMPARE(values, (QList<double>{0, 5, 0}));
    }

    void rights_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("grants");
        QTest::addColumn<QStringList>("enabled");
        // These four are expected in every row, whatever was granted.
        const QStringList helpAndExit = {"N12", "N6", "N14", "N11"};
        // Without any rights row, `N42`, `N2` and `N5` stay enabled. A single grant replaces that
        // state: with only `s_ckdgl` granted, those three are off.
        QTest::newRow("no rights rows: the start state")
            << "zhang" << QStringList() << QStringList{"N42", "N2", "N5"} + helpAndExit;
        QTest::newRow("one granted item") << "zhang" << QStringList{"s_ckdgl"} << QStringList{"s_ckdgl"} + helpAndExit;
        QTest::newRow("a top menu and two items")
            << "zhang" << QStringList{"m_ddgl", "N1", "N3", "m_xtwh", "N50"}
            << QStringList{"N1", "N3", "N50"} + helpAndExit;
        QTest::newRow("only a help item") << "zhang" << QStringList{"N6"} << helpAndExit;
        QStringList all;
        for (const char *name : {"s_khgl", "s_gysgl", "s_spsz", "N42", "s_ywygl", "N2", "s_jcsz", "N25", "N23",
                                 "N24", "N1", "N20", "s_ckdgl", "N9", "N5", "N3", "N18", "N19", "N49", "N50"})
            all.append(name);
        // The administrator gets all 20 items plus the four constant ones, with no rights rows at
        // all.
        QTest::newRow("the seed administrator") << "admin" << QStringList() << all + helpAndExit;
    }

    void rights()
    {
        QFETCH(QString, user);
        QFETCH(QStringList, grants);
        QFETCH(QStringList, enabled);
        MainWindowFixture fixture;
        ScriptedResponder responder;
        addOperator("zhang", "ab1", "007", "张三", "");
        grant("zhang", grants);
        grant("wang", {"s_khgl"});   // someone else's rights change nothing
        fixture.show();
        LogIn(fixture, user, user == "admin" ? DefaultAdminPassword() : "ab1");
        QVERIFY(LoggedIn);
        enabled.sort();
        QCOMPARE(enabledItems(), enabled);
        // Top menus stay enabled in every row, including those where no top menu was granted;
        // rights act on the items below them.
        for (QAction *top : Formmain->MainMenu1->actions())
            QVERIFY2(top->isEnabled(), qPrintable(top->objectName()));
    }

    void connectionRefusedOrCancelledEndsWithTheBackup_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("connection refused") << true;
        QTest::newRow("退出") << false;
    }

    void connectionRefusedOrCancelledEndsWithTheBackup()
    {
        QFETCH(bool, refused);
        MainWindowFixture fixture;
        ScriptedResponder responder;
        // The backup name takes date and hour only, so 16:45 on 5 March 2024 gives the prefix
        // `2024030516`.
        Clock::pin(QDateTime(QDate(2024, 3, 5), QTime(16, 45)));
        if (refused)
            fixture.makeSharedDatabaseUnreachable();
        fixture.show();
        bool closedByRefusal = false;
        // With `refused` false the callback does nothing, so the dialog ends without any login
        // attempt and no message is expected.
        RunLogin([&](Tloginfm &login) {
            if (refused) {
                TypeAndLogIn(login, fixture.server(), "admin", DefaultAdminPassword());
                closedByRefusal = !login.isVisible();
            }
        });
        QCOMPARE(closedByRefusal, refused);
        QCOMPARE(responder.texts().size(), refused ? 1 : 0);
        if (refused)
            QVERIFY(responder.lastText().startsWith(QStringLiteral("SQL数据库连接不对！\n")));
        QVERIFY(!LoggedIn);
        QVERIFY(!Formmain->isVisible());
        QVERIFY(!Formmain->tdq->isActive());
        QVERIFY(QFileInfo::exists(fixture.file("backup/2024030516djdb.mdb")));
    }

    // A pasted server name with a line break: the name is one line, the file keeps its shape.
    void aServerWithALineBreakLeavesTheSettingsFileWhole()
    {
        MainWindowFixture fixture;
        ScriptedResponder responder;
        addOperator("zhang", "ab1", "007", "张三", "");
        fixture.show();
        // Read after `show()`, because the show step itself rewrites `strdyhs`; a value taken
        // earlier would differ for that reason alone.
        const QString before = savedSetting("strdyhs");
        RunLogin([&](Tloginfm &login) {
            // Saved unchanged, this text would put a line `strdyhs=1` of its own into the settings
            // file and so change another setting.
            login.Edit1->setText(fixture.server() + "\nstrdyhs=1\n");   // pasted
            login.Edit2->setText("zhang");
            login.Edit3->setText("ab1");
            login.BitBtn1->click();
        });
        QVERIFY(LoggedIn);
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(savedSetting("str_server"), fixture.server());
        QCOMPARE(savedSetting("strdyhs"), before);
        // A second `TGlobal` parses the file from scratch, as a new start would, so damage hidden
        // by the values in memory would show here.
        const TGlobal reread(Settings->IniFileName);
        QCOMPARE(reread.str_server, fixture.server());
        QCOMPARE(reread.str_jczy, QString("zhang"));
    }

    // The operator's code is looked up as stored: without blanks around it.
    void blanksAroundTheCodeFindTheOperator()
    {
        MainWindowFixture fixture;
        ScriptedResponder responder;
        addOperator("zhang", "ab1", "007", "张三", "");
        // `s_khgl` is not among the items enabled without rights, so finding it enabled proves
        // that the rights too were looked up under `zhang` without the blanks.
        grant("zhang", {"s_khgl"});
        fixture.show();
        LogIn(fixture, " zhang ", "ab1");
        QVERIFY(LoggedIn);
        QCOMPARE(CurrentUserCode, QString("zhang"));
        QVERIFY(enabledItems().contains("s_khgl"));
    }

    // The two database files are checked before anyone works in them: the
    // local file at start ("bd_data2 error"), the shared one at login. The
    // message gives the reason under it, never a statement; nothing is written.
    void unusableDatabaseFiles_data()
    {
        QTest::addColumn<bool>("local");
        QTest::addColumn<QString>("fault");   // "garbage", "empty", "read-only", "missing"
        QTest::addColumn<QString>("reason");
        QTest::newRow("shared: not a database") << false << "garbage" << QStringLiteral("数据库文件已损坏或不是数据库文件。");
        QTest::newRow("shared: an empty file") << false << "empty" << QStringLiteral("数据库中没有本系统的表");
        QTest::newRow("shared: read-only") << false << "read-only" << QStringLiteral("数据库文件是只读的，不能保存数据。");
        QTest::newRow("shared: vanished") << false << "missing" << QStringLiteral("数据库文件不存在");
        // A local file that vanished or broke is made again (see tst_workingfile).
        QTest::newRow("local: read-only") << true << "read-only" << QStringLiteral("数据库文件是只读的，不能保存数据。");
    }

    void unusableDatabaseFiles()
    {
        QFETCH(bool, local);
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        MainWindowFixture fixture;
        // A database server has no file to spoil, so the shared rows are skipped there; the local
        // row runs on either backend.
        if (!local && dbhouse->adoconn.backend() != Backend::SQLite)
            QSKIP("the shared database is a server here, not a file");
        ScriptedResponder responder;
        Clock::pin(QDateTime(QDate(2024, 3, 5), QTime(16, 45)));
        // The shared store of the test is a copy made for it; the local one is the program's own.
        QString path = fixture.file(local ? "dat/djdb.mdb" : "dat/shared.db");
        if (local) {
            // The working file is closed first, so that it is altered while no connection holds
            // it.
            dbhouse->adobd.close();
        } else {
            // The login is pointed at this copy through the settings file, and the database the
            // fixture itself works on is not damaged. `QFile::copy` does not overwrite, so the
            // target must not exist yet.
            QVERIFY(QFile::copy(dbhouse->adoconn.database().databaseName(), path));
            IniFile ini(Settings->IniFileName);
            ini.writeString("database", "file", path);
            ini.save();
        }
        // Stays empty for the "empty" fault, where opening with `Truncate` alone leaves a file of
        // zero bytes. For "garbage" it becomes 18 bytes of UTF-8 repeated 200 times, 3600 in all.
        QByteArray bytes;
        if (fault == "garbage")
            bytes = QByteArray("这不是数据库").repeated(200);
        if (fault == "garbage" || fault == "empty") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        } else if (fault == "read-only") {
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        } else {
            QVERIFY(QFile::remove(path));
        }
        // The content after the fault was applied, for comparison at the end. A missing file also
        // reads as empty here, so the separate existence check is what catches a login that
        // creates a new empty file.
        const QByteArray stored = [&] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        // The local file is checked in this step, so its row needs no login afterwards.
        fixture.show();
        // The start writes the settings file once; the login must leave it as it is.
        const QString serverBefore = savedSetting("str_server");
        if (!local) {
            // The server name differs from the saved one, so storing it before the database was
            // found usable would be noticed below. With a usable database the name is stored even
            // if the operator is then rejected.
            RunLogin([&](Tloginfm &login) { TypeAndLogIn(login, "  otherserver  ", "admin", DefaultAdminPassword()); });
        }
        const QString specified = local ? QStringLiteral("bd_data2 error") : QStringLiteral("SQL数据库连接不对！");
        QCOMPARE(responder.texts().size(), 1);
        const QString told = responder.lastText();
        QVERIFY2(told.startsWith(specified + '\n' + reason), qPrintable(told));
        QVERIFY2(!told.contains("select", Qt::CaseInsensitive), qPrintable(told));
        QVERIFY(!LoggedIn);
        QCOMPARE(Formmain->sb1->panel(1)->text(), QString());
        QCOMPARE(savedSetting("str_server"), serverBefore);
        QFile file(path);
        QCOMPARE(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(), stored);
        QCOMPARE(QFileInfo::exists(path), fault != "missing");
        // Gives the owner write access again after the read-only rows. The result is ignored,
        // since in the "missing" row there is no file to change.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }
};

// The `.moc` include that follows is needed because the `Q_OBJECT` class is declared in a source
// file; without it the class's meta-object code would be missing at link time.
CHENGHE_DB_TEST_MAIN(TestLogin)
#include "tst_login.moc"
