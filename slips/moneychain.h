#pragma once

#include <QObject>

class QLineEdit;

// The money fields of a slip or reservation editor, computing one another
// through their change reactions: the total of lines and fees, less the
// discount amount, is the amount after discount (for a member also times the
// discount in tenths, rounded to 2 decimals); the tax on it and the total with
// tax follow, and a slip's receivable is that total less the deposit.
//
// A change of the total runs the discount and the tax step; of the discount
// amount or the tenths the discount step; of the amount after discount or the
// tax rate the tax step; of the total with tax or the deposit the receivable
// step. A field set to the text it holds changes nothing. Each step ends
// silently at a text that is no number, leaving the fields after it as they
// were; it first puts the neutral value into an empty field it reads (which
// runs that field's own step), except into the discount amount, where empty
// counts as 0.
class MoneyChain : public QObject
{
    Q_OBJECT

public:
    struct Fields
    {
        QLineEdit *total;              // Edit24 不含税金额合计
        QLineEdit *discountAmount;     // eyhje 优惠金额
        QLineEdit *member;             // esffy 是否会员: "是" for a member
        QLineEdit *tenths;             // ezk 打几折: 10 = no discount
        QLineEdit *afterDiscount;      // eyhhje 优惠后金额
        QLineEdit *taxRate;            // Edit25 税率, a factor
        QLineEdit *tax;                // Edit26 税费
        QLineEdit *totalWithTax;       // Edit27 含税合计金额
        QLineEdit *deposit = nullptr;      // edjje 定金金额; with receivable only
        QLineEdit *receivable = nullptr;   // ehjyskje 合计应收款金额; none on a reservation
    };

    MoneyChain(const Fields &fields, QObject *parent);

    void discountStep();
    void taxStep();
    void receivableStep();

private:
    Fields m_fields;
};
