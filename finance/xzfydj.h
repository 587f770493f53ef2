#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// "新增会员等级": adds grades one after another; a name stored already is
// replaced by the new grade. Each save re-opens the list's qywycx and
// empties the fields for the next grade; 返回 closes the dialog.
class TFormxzfydj : public QDialog
{
    Q_OBJECT

public:
    explicit TFormxzfydj(QWidget *owner = nullptr);
    ~TFormxzfydj() override;

    QLineEdit *Edit1;        // 会员等级
    QLineEdit *Edit2;        // 打几折
    QPushButton *BitBtn1;    // 保存
    QPushButton *BitBtn2;    // 返回

    void iniClick();

private:
    void BitBtn1Click();
};

// The dialog while the grade list holds it; null otherwise.
extern TFormxzfydj *Formxzfydj;
