#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// "修改操作员姓名": the operator's code (read-only) and a new name.
class TFormxgxm : public QDialog
{
    Q_OBJECT

public:
    explicit TFormxgxm(QWidget *owner = nullptr);
    ~TFormxgxm() override;

    QLineEdit *Edit1;      // 员工编号
    QLineEdit *Edit2;      // 员工姓名
    QPushButton *BitBtn1;  // 确定
    QPushButton *BitBtn2;  // 取消

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BitBtn1Click();
};

// The dialog while a caller holds it; null otherwise.
extern TFormxgxm *Formxgxm;
