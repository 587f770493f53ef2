/*
 * Puts the main window on the fixture's open database and works it through its login. The
 * constructor turns the connection already open into the settings for the login, keeping the host
 * aside as the text to type. The login blocks in a modal loop, so the operator's part runs from a
 * timer inside that loop. LogInAsAdminAndRun shows the window, logs in through LogIn, which hands
 * TypeAndLogIn to RunLogin, and then gives the command.
 */
#include "mainwindowfixture.h"

#include "core/Global.h"
#include "core/dbware.h"
#include "core/initdb.h"
#include "core/login.h"
#include "core/main.h"
#include "platform/files/inifile.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTest>
#include <QTimer>

namespace {

void writeDatabaseSection(const QString &iniFile, const QMap<QString, QString> &values)
{
    IniFile ini(iniFile);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        ini.writeString("database", it.key(), it.value());
    ini.save();
}

}

MainWindowFixture::MainWindowFixture()
{
    const QSqlDatabase db = dbhouse->adoconn.database();
    if (dbhouse->adoconn.backend() == Backend::PostgreSQL) {
        writeDatabaseSection(Settings->IniFileName, {{"driver", "postgresql"},
                                                     {"port", QString::number(db.port())},
                                                     {"database", db.databaseName()},
                                                     {"user", db.userName()}});
        m_server = db.hostName();
    } else {
        writeDatabaseSection(Settings->IniFileName, {{"driver", "sqlite"}, {"file", db.databaseName()}});
        m_server = "127.0.0.1";
    }
    Formmain = new TFormmain;
    // The login is each test's to start (RunLogin): left running, the timer
    // opens it on its own in whatever event loop a test waits in a second later.
    Formmain->Timer3->stop();
}

MainWindowFixture::~MainWindowFixture()
{
    // Runs before the DbFixture destructor, so the window goes while the base still stands.
    delete Formmain;
}

void MainWindowFixture::makeSharedDatabaseUnreachable()
{
    // Only this one key is written; the constructor's other entries are not touched. Call it
    // before the login connects.
    if (dbhouse->adoconn.backend() == Backend::PostgreSQL)
        writeDatabaseSection(Settings->IniFileName, {{"port", "1"}});
    else
        writeDatabaseSection(Settings->IniFileName, {{"file", file("dat/missing.db")}});
}

void MainWindowFixture::show()
{
    Formmain->show();
}

void RunLogin(const std::function<void(Tloginfm &)> &operate)
{
    // Waits for the dialog's modal loop, then acts in it.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&poll, &operate] {
        auto *login = qobject_cast<Tloginfm *>(QApplication::activeModalWidget());
        if (!login)
            return;
        // Stopped before operate runs: operate may spin the event loop itself, and another tick
        // there would call it a second time.
        poll.stop();
        operate(*login);
        if (login->isVisible())
            QTest::mouseClick(login->BitBtn2, Qt::LeftButton);
    });
    // Started first, as the call below does not return while the dialog is open.
    poll.start();
    Formmain->Timer3Timer();
}

void TypeAndLogIn(Tloginfm &login, const QString &server, const QString &user, const QString &password)
{
    for (const auto &[field, text] : {std::pair{login.Edit1, server}, {login.Edit2, user}, {login.Edit3, password}}) {
        // keyClicks adds to whatever the field already holds.
        field->clear();
        QTest::keyClicks(field, text);
    }
    QTest::mouseClick(login.BitBtn1, Qt::LeftButton);
}

void LogIn(const MainWindowFixture &fixture, const QString &user, const QString &password)
{
    RunLogin([&](Tloginfm &login) { TypeAndLogIn(login, fixture.server(), user, password); });
}

void LogInAsAdminAndRun(MainWindowFixture &fixture, const QString &command)
{
    fixture.show();
    LogIn(fixture, "admin", DefaultAdminPassword());
    // Menu actions are looked up first; a name found there never reaches the navigation buttons.
    if (QAction *item = Formmain->MainMenu1->findChild<QAction *>(command))
        item->trigger();
    else
        Formmain->ExPanel1->findChild<QPushButton *>(command)->click();
}

bool IsTheMaximizedChild(const QWidget *form)
{
    // value(0) gives null when there is no child window, so the check below answers false.
    const QMdiSubWindow *frame = Formmain->MdiArea->subWindowList().value(0);
    return form && frame && frame->widget() == form && frame->isMaximized();
}
