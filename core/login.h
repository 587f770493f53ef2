#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// "用户登录": connects to the shared database on the server the operator
// names, checks the operator's code and password, sets the operator state,
// applies the operator's rights to the main menu and writes the settings the
// next start offers. Shown once by the main window, which reads LoggedIn.
class Tloginfm : public QDialog
{
    Q_OBJECT

public:
    explicit Tloginfm(QWidget *owner = nullptr);

    // Enables exactly the granted items of the five business menus of
    // Formmain's main menu; an operator without rights keeps the start state.
    void ApplyUserRights();

    QLineEdit *Edit1;        // 服务器电脑名称或IP
    QLineEdit *Edit2;        // 用户代码
    QLineEdit *Edit3;        // 口令
    QPushButton *BitBtn1;    // 登录
    QPushButton *BitBtn2;    // 退出

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void Edit2KeyPress();
    void Edit3KeyPress();
    void BitBtn1Click();
    void BitBtn2Click();
    void logIn(const QString &server);
};
