#pragma once

#include "platform/report/report.h"

#include <QDialog>

class DataSet;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "新增应收款": one receipt against a slip. The opener presets the slip and
// its customer (loadSlip); 保存 stores the receipt in one transaction that
// works from what the slip and the member's balance hold when it runs, so a
// receipt or recharge of another PC meanwhile counts, a member's balance is
// never overdrawn and a slip deleted meanwhile takes no receipt. 打印预览
// prints the receipt as typed, before it is stored.
class TFormxzysk : public QDialog
{
    Q_OBJECT

public:
    explicit TFormxzysk(QWidget *owner = nullptr);
    ~TFormxzysk() override;

    // Presets the fields from the current row of `slips` and its customer,
    // with the next receipt number and today's date.
    void loadSlip(const DataSet &slips);

    QLabel *Label1, *Label9;
    QLineEdit *Edit1;           // slip number
    QLineEdit *Edit3;           // customer code
    QLineEdit *Edit2;           // customer name
    QLineEdit *Edit11;          // phone
    QLineEdit *esffy, *eye, *efydj;
    QLineEdit *Edit4;           // 本张单据总欠
    QLineEdit *Edit5;           // 本张单据已收款
    QLineEdit *Edit6;           // 自动单号
    QLineEdit *Edit7;           // 手填单号
    QComboBox *ComboBox5;       // 结算方式
    QLineEdit *Edit9;           // the amount
    QPushButton *BitBtn2;       // 结清
    QLineEdit *Edit8;           // 收款摘要
    QPushButton *BitBtn4;       // 选择
    QLineEdit *Edit10;          // 登记日期
    QPushButton *BitBtn1;       // >>>
    QPushButton *spSkinButton3; // 打印预览
    QPushButton *spSkinButton1; // 保存
    QPushButton *spSkinButton2; // 返回
    Report rmkdst;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void BitBtn2Click();
    void BitBtn4Click();
    void spSkinButton1Click();
    void spSkinButton3Click();
    void refuse(const QString &message, QLineEdit *field);
    bool member() const;

    bool m_shown = false;
    bool m_settled = false;     // 结清 copied the unpaid amount shown
};

// The editor while the receivables window holds it; null otherwise.
extern TFormxzysk *Formxzysk;
