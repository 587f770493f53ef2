#pragma once

#include "dbfixture.h"

#include <QString>

#include <functional>

class QWidget;
class Tloginfm;

// A DbFixture with the program's main window `Formmain` on it, not yet shown.
// The settings file names the fixture's shared database, so that the login
// reconnects to it with the server text an operator would type (server()).
class MainWindowFixture : public DbFixture
{
public:
    MainWindowFixture();
    ~MainWindowFixture();

    QString server() const { return m_server; }
    // Makes the login's connection fail: a missing SQLite file, or a closed port.
    void makeSharedDatabaseUnreachable();
    // Shows the main window (its show step runs); the test runs the login
    // when it wants (RunLogin).
    void show();

private:
    QString m_server;
};

// Fires the main window's login timer; `operate` gets the login dialog once it
// is shown modally. A dialog still open afterwards is left with "退出".
void RunLogin(const std::function<void(Tloginfm &)> &operate);

// The operator fills the three fields and clicks "登录".
void TypeAndLogIn(Tloginfm &login, const QString &server, const QString &user, const QString &password);

// RunLogin with the fixture's server and the operator's code and password.
void LogIn(const MainWindowFixture &fixture, const QString &user, const QString &password);

// Shows the main window, logs in as admin and gives `command`: a main-menu
// action or a navigation button, by its name.
void LogInAsAdminAndRun(MainWindowFixture &fixture, const QString &command);

// Whether the main window's one child window is `form`, maximized.
bool IsTheMaximizedChild(const QWidget *form);
