#pragma once

#include <QDate>
#include <QIcon>
#include <QMainWindow>

#include <functional>

class DesktopPopUp;
class PanelStatusBar;
class QMdiArea;
class QMenuBar;
class QTimer;

namespace WindowRegistry {
struct Entry;
}

// The main window: a frame for the child windows with the main menu, the
// navigation panel and the status bar. It brings up the login, announces the
// due slips and reservations, opens every window from its commands (through
// the WindowRegistry) and backs the local working file up when it closes.
class TFormmain : public QMainWindow
{
    Q_OBJECT

public:
    // The caller stores it in Formmain; the destructor clears that.
    explicit TFormmain(QWidget *parent = nullptr);
    ~TFormmain() override;

    QMenuBar *MainMenu1;
    QWidget *ExPanel1;          // "导航向导"
    QMdiArea *MdiArea;          // the client area, with the background picture
    PanelStatusBar *sb1;        // 操作员名 | operator | 日期 | login day
    QTimer *Timer3;             // brings up the login
    QTimer *tdq;                // the due reminders after the login
    DesktopPopUp *MSNPopUp;     // due rent-out slips
    DesktopPopUp *MSNPopUp2;    // due reservations

    // Asks every window but this one to close (child windows free themselves).
    void CloseOtherForms();

    // Event handlers, public so that tests can fire the timers at once.
    void Timer3Timer();
    void tdqTimer();
    void MSNPopUpClick();
    void MSNPopUp2Click();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    enum class DueList { Slips, Reservations };

    void createMenu();
    void createNavigation();
    void FormShow();
    void FormClose();
    void N12Click();
    void N6Click();
    void navigate(const QString &checks, const std::function<void()> &open);
    void openWindow(const QString &form);
    QWidget *openChild(const WindowRegistry::Entry &entry);
    void runDialog(const WindowRegistry::Entry &entry);
    void openDueList(DueList list, bool fromPopUp);
    void announce(DesktopPopUp *popUp, const QString &title, qlonglong count);

    bool m_shown = false;
    bool m_localFileOpened = false;
};

extern TFormmain *Formmain;

// The program's icon, in the colours of the main window's background: "澄"
// on blue, drawn at the sizes window managers ask for.
QIcon ProgramIcon();

