#pragma once

#include "finance/rechargestore.h"
#include "masterdata/smalldialog.h"

class QLineEdit;
class QPushButton;

// "修改会员充值": the amounts, remark and date of a stored recharge. The
// recharge list presets the fields from the recharge; 确定修改 (6) closes the
// dialog only once what is typed can be stored, so a refusal loses nothing;
// 返回 gives 7.
class TFormxgykcz : public SmallDialog
{
    Q_OBJECT

public:
    explicit TFormxgykcz(QWidget *owner = nullptr);
    ~TFormxgykcz() override;

    QLineEdit *Edit1;        // 客户编号
    QLineEdit *Edit2;        // 客户名称
    QLineEdit *efydj;        // 会员等级
    QLineEdit *ezk;          // 打几折
    QLineEdit *Edit3;        // 充值前余额
    QLineEdit *Edit4;        // 本次充值金额
    QLineEdit *ekxhje;       // 本次可消费金额
    QLineEdit *Edit5;        // 备注
    QLineEdit *Edit7;        // 充值日期
    QPushButton *BitBtn3;    // >>> date

    // What 确定修改 confirmed, converted (operator left empty).
    RechargeChange change;

    void done(int result) override;

private:
    bool checkAndConvert();
    void refuse(const QString &message, QLineEdit *field);
};

// The dialog while the recharge list holds it; null otherwise.
extern TFormxgykcz *Formxgykcz;
