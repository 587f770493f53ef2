#pragma once

#include <QChar>
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// "对话输入框": asks for the password of the operator named on Label3.
// 确定 accepts, 取消 and Esc reject.
class TDialogfm : public QDialog
{
    Q_OBJECT

public:
    explicit TDialogfm(QWidget *owner = nullptr);
    ~TDialogfm() override;

    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;        // the caller writes "用户代号：" and the code here
    QLineEdit *Edit1;      // the password, masked, at most 7 characters
    QPushButton *BitBtn1;  // 确定
    QPushButton *BitBtn2;  // 取消

private:
    void Edit1KeyPress(QChar &key);
};

// The prompt while a caller holds it; null otherwise.
extern TDialogfm *Dialogfm;

// Key rule of the password fields: digits, Backspace and Esc pass; any other
// key is refused with a message. Enter is left to the caller.
void PasswordKeyPress(QChar &key, QWidget *owner);

// The refusal of that rule, also given when a pasted password breaks it.
extern const QString PasswordRule;
// A password the rule allows: at most 7 digits (empty too).
bool IsPasswordText(const QString &text);
