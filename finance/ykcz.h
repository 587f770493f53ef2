#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// "会员充值管理": recharges of members one after another. The operator finds
// the member (Enter or ">>>" in 客户编号), types the amount paid and the
// amount made spendable, and saves; the recharge and the member's new balance
// are stored together from what the balance holds when the save runs, so a
// receipt or recharge of another PC meanwhile counts. The recharge list opens
// it with today's date preset.
class TFormykcz : public QDialog
{
    Q_OBJECT

public:
    explicit TFormykcz(QWidget *owner = nullptr);
    ~TFormykcz() override;

    QLineEdit *Edit1;               // 客户编号, also the search text
    QLineEdit *Edit2;               // 客户名称
    QLineEdit *efydj;               // 会员等级
    QLineEdit *ezk;                 // 打几折
    QLineEdit *elxdh;               // 联系电话
    QLineEdit *Edit3;               // 充值前余额
    QLineEdit *Edit4;               // 本次充值金额
    QLineEdit *ekxhje;              // 本次可消费金额
    QLineEdit *Edit5;               // 备注
    QLineEdit *Edit7;               // 充值日期
    QPushButton *BitBtn2;           // >>> member
    QPushButton *BitBtn3;           // >>> date
    QPushButton *BitBtn1;           // the save, hidden
    QPushButton *spSkinButton2;     // 确定
    QPushButton *spSkinButton1;     // 返回

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn1Click();
    void ekxhjeEnter();
    void clearMember();
    void refuse(const QString &message, QLineEdit *field);

    bool m_shown = false;
};

// The dialog while the recharge list holds it; null otherwise.
extern TFormykcz *Formykcz;
