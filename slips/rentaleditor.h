#pragma once

#include <optional>

#include "slips/doceditor.h"

class DataSet;
class MoneyChain;
class QComboBox;
class QGridLayout;
class QLineEdit;

// The captions in which the slip and the reservation editor differ.
struct RentalCaptions
{
    QString number;   // "业务单号"
    QString start;    // "租赁开始日期"
    QString end;      // "租赁到期日期"
};

// The header the slip and the reservation editor share: the customer (search
// first, then the customer lookup), the project, the rental period, the
// rental category whose goods become the lines, the warehouse, and the money
// chain. Header values live only in the controls' texts. Lines get their
// goods from the stock-row lookup.
class RentalEditor : public DocumentEditor
{
    Q_OBJECT

public:
    ~RentalEditor() override;

    QLineEdit *Edit1;          // 登记日期
    QPushButton *BitBtn12;     // >>> date picker of Edit1
    QLineEdit *Edit2;          // the document number, read-only
    QLineEdit *Edit22;         // 项目名称
    QLineEdit *Edit21;         // 客户编号
    QPushButton *BitBtn10;     // >>> customer lookup, shown while Edit21 has the focus
    QPushButton *BitBtn7;      // 先添加客户
    QLineEdit *Edit3;          // 客户名称
    QLineEdit *Edit4;          // 联系人
    QLineEdit *Edit16;         // 电话
    QLineEdit *esffy;          // 是否会员, read-only
    QLineEdit *eye;            // 会员余额, read-only
    QComboBox *cbfydj;         // 会员等级
    QLineEdit *ezk;            // 打几折, read-only
    QLineEdit *Edit5;          // 地址
    QComboBox *ComboBox4;      // 项目负责人: a salesman's name, or typed
    QLineEdit *Edit17;         // 负责人电话
    QLineEdit *Edit20;         // 备注说明
    QLineEdit *eksrq;          // start of the rental period
    QPushButton *BitBtn21;     // >>> date picker of eksrq
    QLineEdit *Edit23;         // 使用天数: digits only
    QLineEdit *ejsrq;          // end of the rental period
    QPushButton *BitBtn19;     // 修改天数后重新计算金额
    QComboBox *ComboBox2;      // 租赁项目类别: a category's name, or typed
    QComboBox *ComboBox1;      // 仓库名称
    QLineEdit *Edit24;         // 不含税金额合计, read-only: lines plus fees
    QLineEdit *eyhje;          // 优惠金额
    QLineEdit *eyhhje;         // 优惠后金额
    QLineEdit *Edit25;         // 税率
    QLineEdit *Edit26;         // 税费, read-only
    QLineEdit *Edit27;         // 含税合计金额, read-only
    QLineEdit *edjje;          // 定金金额
    MoneyChain *money = nullptr;

protected:
    // 使用天数 as a whole number of days from 1 to 3650; nothing for any other text.
    std::optional<qlonglong> typedDays() const;
    // Tells the operator that 使用天数 is no number of days and puts the focus there.
    void refuseDays();
    RentalEditor(const DocumentKind &kind, const RentalCaptions &captions, QWidget *owner);

    // A further field of the kind's own in the header grid, at a place the
    // shared fields leave free: row 0 and row 7, pairs 2 and 3.
    void placeField(int row, int pair, const QString &caption, QWidget *field);
    // Starts the money chain; a slip's receivable is the total with tax less the deposit.
    void chainMoney(QLineEdit *receivable);
    // The reset of the lines before a rental category's goods replace them.
    virtual void ini3() = 0;

    // Steps of the resets.
    void resetDates();                 // 登记日期 and the start today, the end tomorrow
    void resetMoney();                 // amounts "0", no discount, no member, no grade
    void fillWarehouses();             // the operator's warehouse selected
    void fillSalesmen();               // text empty
    void fillCategories();             // text empty
    void fillGrades();                 // nothing selected
    // Sets an option of a drop-down list, none when it is not in the list.
    static void selectItem(QComboBox *box, const QString &item);
    // 打几折 of a customer or a document row: no stored discount is none (10),
    // never 0, which would make a member's rental free.
    static QString discountOf(const DataSet &row);

    QString documentNumber() const override;
    void lookUpGoods() override;

private:
    void BitBtn10Click();
    void BitBtn7Click();
    void takeCustomer(const DataSet &row);
    void BitBtn12Click();
    void BitBtn21Click();
    void ComboBox4Change();
    void ComboBox2Change();
    void Edit23Change();
    void BitBtn19Click();
    void loadCategory(const QString &name, double days);
    bool linesTyped() const;

    QGridLayout *m_header;
};
