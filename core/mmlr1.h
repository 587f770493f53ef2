#pragma once

#include <QChar>
#include <QDialog>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

// "密码录入框": the old password, the new one and its confirmation. Accepted
// only when all three are filled and the two new ones agree; Esc (退出)
// closes it without confirming.
class Tmmlr1_fm : public QDialog
{
    Q_OBJECT

public:
    explicit Tmmlr1_fm(QWidget *owner = nullptr);
    ~Tmmlr1_fm() override;

    // Valid after the dialog was accepted.
    QString OldPassword() const;
    QString NewPassword() const;

    QLineEdit *Edit1;      // old password
    QLineEdit *Edit2;      // new password
    QLineEdit *Edit3;      // confirmation
    QLabel *Label4;        // hint
    QLabel *Label5;        // the default password
    QPushButton *BitBtn1;  // 确定
    QMenu *PopupMenu1;
    QAction *N1;           // 退出

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Edit1KeyPress(QChar &key);
    void Edit2KeyPress(QChar &key);
    void Edit3KeyPress(QChar &key);
    void BitBtn1Click();
};

// The dialog while a caller holds it; null otherwise.
extern Tmmlr1_fm *mmlr1_fm;
