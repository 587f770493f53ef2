/*
 * Takes the operator from the login fields to a main window ready for work. A click on 登录, or
 * Enter in the password field, reopens the shared connection on the typed server and tests the
 * store; logIn then checks the operator, fills the global operator state, applies the rights and
 * runs the first queries. The outcome is left in LoggedIn, which the main window reads once the
 * dialog has ended. A refused connection ends the dialog, whereas a wrong code or password, or a
 * failure inside logIn, leaves it open for another try.
 */
#include "core/login.h"
#include "core/FormFrame.h"

#include "core/Global.h"
#include "core/dbware.h"
#include "core/initdb.h"
#include "core/main.h"
#include "platform/base/abridged.h"
#include "platform/base/apperror.h"
#include "platform/base/clock.h"
#include "platform/db/connection.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/panelstatusbar.h"

#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// First line of both failure messages; the reason follows on the next line.
const QString ConnectionRefused = QStringLiteral("SQL数据库连接不对！");

}

// These window flags give a title bar without a close button, so the operator leaves through the
// buttons or with Escape.
Tloginfm::Tloginfm(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    // Escape rejects the dialog without passing through BitBtn2Click, so the flag has to be false
    // before the first try.
    LoggedIn = false;
    setWindowTitle(QStringLiteral("用户登录"));

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName("Edit2");
    Edit3 = new QLineEdit(this);
    Edit3->setObjectName("Edit3");
    Edit3->setEchoMode(QLineEdit::Password);
    // The style property takes a character code; 42 is the asterisk.
    Edit3->setStyleSheet("lineedit-password-character: 42");

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("服务器电脑名称或IP"), Edit1);
    fields->addRow(QStringLiteral("用户代码："), Edit2);
    fields->addRow(QStringLiteral("口    令:"), Edit3);

    auto *defaultOperator = new QLabel(
        QStringLiteral("默认用户代码：admin    默认口令：%1").arg(DefaultAdminPassword()), this);
    defaultOperator->setObjectName("Label4");

    BitBtn1 = new QPushButton(QStringLiteral("登录"), this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn2 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn2->setObjectName("BitBtn2");
    // Enter belongs to the fields (see Edit2KeyPress, Edit3KeyPress), not to a default button.
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch();

    auto *hint1 = new QLabel(
        QStringLiteral("提示：请先开启数据库，电脑桌面上有一个开启数据库图标，双击它就可以"), this);
    auto *hint2 = new QLabel(QStringLiteral("开启数据库，数据库开启后，再登录本软件！"), this);
    hint1->setObjectName("Label5");
    hint2->setObjectName("Label6");

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(defaultOperator);
    layout->addLayout(buttons);
    layout->addWidget(hint1);
    layout->addWidget(hint2);
    // The window keeps the size its layout asks for and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Edit2, &QLineEdit::returnPressed, this, &Tloginfm::Edit2KeyPress);
    connect(Edit3, &QLineEdit::returnPressed, this, &Tloginfm::Edit3KeyPress);
    connect(BitBtn1, &QPushButton::clicked, this, &Tloginfm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tloginfm::BitBtn2Click);
    // The user code field takes the focus once more when the window has settled.
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setSingleShot(true);
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, [this] { Edit2->setFocus(); });
    Timer1->start();
}

void Tloginfm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored; filling the fields again then would overwrite what the operator has typed.
    if (!event->spontaneous())
        FormShow();
}

void Tloginfm::FormShow()
{
    LoggedIn = false;
    Edit2->setText(Settings->str_jczy);
    Edit1->setText(Settings->str_server);
    Edit2->setFocus();
    CentreOnScreen(this);
}

void Tloginfm::Edit2KeyPress()
{
    if (!Edit2->text().isEmpty())
        Edit3->setFocus();
}

void Tloginfm::Edit3KeyPress()
{
    // Enter with a field still empty does nothing, while a click on the button in that state shows
    // a message.
    if (!Edit2->text().isEmpty() && !Edit3->text().isEmpty())
        BitBtn1Click();
}

void Tloginfm::BitBtn1Click()
{
    if (Edit3->text().isEmpty() || Edit2->text().isEmpty()) {
        LoggedIn = false;
        Dialogs::message(QStringLiteral("请输和用户名和密码"), this);
        Edit2->setFocus();
        return;
    }
    // The name goes before the connection is touched, so a failed try leaves none from an earlier
    // one.
    CurrentUserName.clear();
    // Blanks around the typed server are no part of its name, nor are line breaks a paste brought.
    const QString server = SingleLine(Edit1->text()).trimmed();
    QString problem;
    try {
        // An earlier try with a wrong password leaves the connection open, perhaps on another
        // server.
        dbhouse->adoconn.close();
        dbhouse->adoconn.openShared(DatabaseSettings::fromIniFile(Settings->IniFileName), server);
        // A store that opens but is unfit gives a text here, and one that does not open gives the
        // text of its error, so a single branch below handles both.
        problem = StoreProblem(dbhouse->adoconn, false);
    } catch (const AppError &error) {
        problem = error.message();
    }
    if (!problem.isEmpty()) {
        dbhouse->adoconn.close();
        LoggedIn = false;
        Dialogs::message(ConnectionRefused + '\n' + Abridged(problem, 400), this);
        reject();   // the main window ends the program
        return;
    }
    try {
        // A wrong code or password is no exception: logIn shows its own message and returns. What
        // is caught below is a failing database or settings file.
        logIn(server);
    } catch (const AppError &error) {
        // A store that fails half way (gone, locked): the reason, not the statement that met it.
        LoggedIn = false;
        Dialogs::message(AppError(ConnectionRefused + '\n' + error.message().section('\n', 0, 0), error.detail()), this);
    }
}

// The operator state changes only once the password matched.
void Tloginfm::logIn(const QString &server)
{
    // The server is saved before the password is checked, because the connection to it has already
    // worked; the next start offers it even if this login fails. ss_scml is the same name behind
    // two backslashes.
    Settings->str_server = server;
    Settings->ss_scml = "\\\\" + server;
    Settings->SaveSettings();

    DataSet &user = *dbhouse->userk;
    user.close();
    user.setSql("select * from userk where dm=:tj1 ");
    // Operator codes are stored without blanks around them.
    user.setParam("tj1", Edit2->text().trimmed());
    user.open();
    if (user.isEmpty()) {
        LoggedIn = false;
        Dialogs::message(QStringLiteral("用户或密码输入不对！"), this);
        user.close();
        return;
    }
    // The password must match exactly, blanks and case included, while the code was trimmed for
    // the query.
    if (user.text("pd") != Edit3->text()) {
        LoggedIn = false;
        Dialogs::message(QStringLiteral("口令错误!,请核对后重新输入！"), this);
        return;
    }
    // The code is taken from the row found, and must be set before ApplyUserRights, which looks up
    // the rights by it.
    CurrentUserCode = user.text("dm").trimmed();
    CurrentUserPassword = user.text("pd");
    CurrentUserId = user.text("userid");
    CurrentUserName = user.text("loginuser");
    Settings->str_ckmc = user.text("ckmc");
    // Set ahead of the remaining queries; if one of them throws, BitBtn1Click sets it back to
    // false.
    LoggedIn = true;

    ApplyUserRights();
    // Override cursors form a stack and each call removes one, so the loop runs until the normal
    // pointer is back.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();

    // The main window's reminder uses this data set too, so each query here closes it when done.
    DataSet &qy = *dbhouse->qy;
    qy.close();
    qy.setSql("select * from dd_jfcsb ");
    qy.open();
    Settings->strjf1 = FloatToStr(qy.number("jfbl1"));
    Settings->strjf2 = FloatToStr(qy.number("jfbl2"));
    qy.close();

    DataSet &qup = *dbhouse->qup;
    qup.close();
    // Each successful login raises negative values to 0 for all rows: -15 becomes 0, 20 stays, and
    // NULL stays because the comparison does not match it.
    qup.setSql("update dd_khmcb set jf= :t0 where jf< :t1  ");
    qup.setParam("t0", 0);
    qup.setParam("t1", 0);
    qup.execute();

    qy.setSql("select * from dd_ckmcb where sfzck= :sfzck ");
    qy.setParam("sfzck", QStringLiteral("是"));
    qy.open();
    MainWarehouse = qy.text("ckmc");
    qy.close();

    // The earlier save still held the old code, so the next start offers the last code that logged
    // in, not one that was refused.
    Settings->str_jczy = SingleLine(Edit2->text());
    Settings->SaveSettings();
    // The status bar names an operator only once nothing of the login can fail any more.
    Formmain->sb1->panel(1)->setText(CurrentUserName);
    // Panels 0 and 2 carry the captions set by the main window; 1 and 3 take the values.
    Formmain->sb1->panel(3)->setText(Clock::today().toString("yyyy-MM-dd"));
    accept();
}

void Tloginfm::BitBtn2Click()
{
    LoggedIn = false;
    reject();   // the main window ends the program
}

// Rights rows name main-menu components. The first pass opens each granted
// top menu and clears the items of the five business menus; the second
// enables the granted items there and in 帮助. 退出管理 is never touched.
void Tloginfm::ApplyUserRights()
{
    DataSet &pub = *dbhouse->pub;
    pub.close();
    pub.setSql("select * from yhqxb where loginuser= :tjq1");
    pub.setParam("tjq1", CurrentUserCode);
    pub.open();
    const QList<QAction *> tops = Formmain->MainMenu1->actions();
    for (pub.first(); !pub.eof(); pub.next()) {
        const QString granted = pub.text("funcename");
        // The bounds rely on the order of the top menus: with seven of them this pass covers 0 to
        // 4 and the second 0 to 5, so the last one is left out of both.
        for (int i = 0; i < tops.size() - 2; ++i) {
            if (granted == tops[i]->objectName())
                tops[i]->setEnabled(true);
            // The items are cleared again for every rights row. Enabling them in this same pass
            // would let the next row wipe out what the previous one granted, hence the second
            // pass.
            for (QAction *item : tops[i]->menu()->actions())
                item->setEnabled(false);
        }
    }
    // The same result is read again from its first row, without a new query.
    for (pub.first(); !pub.eof(); pub.next()) {
        const QString granted = pub.text("funcename");
        for (int i = 0; i < tops.size() - 1; ++i) {
            if (granted == tops[i]->objectName())
                tops[i]->setEnabled(true);
            for (QAction *item : tops[i]->menu()->actions())
                if (item->objectName() == granted)
                    item->setEnabled(true);
        }
    }
    pub.close();
}
