#pragma once

#include <optional>

#include "core/numberkinds.h"
#include "documents/doceditor.h"

#include <QDateTime>
#include <QHash>

#include <functional>

#include <optional>

class DataSet;
class MoneyChain;
class Report;
class QComboBox;
class QGridLayout;
class QLineEdit;

// The captions in which the slip and the reservation editor differ.
struct RentalCaptions
{
    QString number;       // "业务单号"
    QString numberPrefix; // "CK", the letters its numbers begin with
    QString start;        // "租赁开始日期"
    QString end;          // "租赁到期日期"
    // How a save names the rental period when it refuses it.
    QString checkedStart; // "租赁开始日期": "…不能为空！", "…格式不对，…"
    QString emptyEnd;     // "租赁结束日期": "…不能为空！"
    QString badEnd;       // "租赁结束日期": "…格式不对，…"
};

// The end of a rental of `days` days from `start`: a fraction of a day adds
// its hours (1.5 days from midnight end at noon of the next day).
QDateTime EndOfRent(const QDateTime &start, double days);

// The kind of the slip and the reservation editor: their working tables of
// lines and fees, with the grids' columns. The caller adds the captions.
DocumentKind RentalKind(const QString &linesTable, const QString &feesTable);

// A rental document read from the working copy for storing: the header
// columns of the stored header, and per kept line and fee the columns of the
// stored lines and fees, every value converted. The number is not in them.
struct RentalDocument
{
    QVariantMap header;
    QList<QVariantMap> lines;
    QList<QVariantMap> fees;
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

    // Header values the editor carries without showing them, from a loaded
    // document into the save.
    QString ddbh;              // source number
    QString htbh;              // contract number
    QString skfs;              // payment method, "现金" after every reset

protected:
    // 使用天数 as a number of days, fractions included; nothing for a text that
    // is no number of days (NumberKind::Days).
    std::optional<double> typedDays() const;
    // Tells the operator why 使用天数 is no number of days and puts the focus there.
    void refuseDays();
    RentalEditor(const DocumentKind &kind, const RentalCaptions &captions, QWidget *owner);

    // A further field of the kind's own in the header grid, at a place the
    // shared fields leave free: row 0 and row 7, pairs 2 and 3.
    void placeField(int row, int pair, const QString &caption, QWidget *field);
    // Starts the money chain; a slip's receivable is the total with tax less the deposit.
    void chainMoney(QLineEdit *receivable);
    // Before a stored document is loaded: dates, amounts and the option lists
    // reset; the number, the customer, the project and the working tables are
    // left to the load.
    virtual void ini2() = 0;
    // The reset of the lines before a rental category's goods replace them.
    virtual void ini3() = 0;

    // The steps of ini that every kind shares (the caller draws the number
    // first, so that the shared database failing there leaves the fields as
    // they were): a new document under `number`,
    // today's dates, no customer, amounts reset, 100 blank lines and 30 blank
    // fee rows, the option lists refilled. 使用天数 keeps its text.
    void startNew(const QString &number);
    // The steps of ini2 that every kind shares.
    void startStored();
    // The steps of ini3 that every kind shares, after the kind reset its
    // amounts: 登记日期 today, the warehouse, the lists of salesmen and
    // grades (the customer's grade stays selected). The lines are left to the category's load, which replaces them
    // all in the same transaction.
    void restartLines();
    void refillLists();
    // A stored document into the editor: `header` reads its header, `fees`
    // and `lines` its rows (each takes the number as its one parameter); its
    // fees and lines, followed by 30 and 90 blank rows, and its header, then
    // what `own` takes of the kind's own from the stored header. Throws
    // AppError with `vanished` when the header is no longer stored.
    void loadDocument(const QString &header, const QString &fees, const QString &lines, const QString &number,
                      const QString &vanished, const std::function<void(const DataSet &)> &own = {});

    // Steps of the resets.
    void resetDates();                 // 登记日期 and the start today, the end tomorrow
    void resetMoney();                 // amounts "0", no discount, no member, no grade
    void resetAmounts();               // the amounts alone: a member keeps grade and discount
    void fillWarehouses();             // the operator's warehouse selected
    void fillSalesmen();               // text empty
    void fillCategories();             // text empty
    void fillGrades();                 // nothing selected
    // 打几折 of a customer or a document row: no stored discount is none (10),
    // never 0, which would make a member's rental free.
    static QString discountOf(const DataSet &row);

    QString documentNumber() const override;
    void setDocumentNumber(const QString &number) override;
    void lookUpGoods() override;

    // What loadDocument does, and a reservation taken over into a slip: the
    // stored header read first (AppError with `vanished` when it is gone,
    // before anything changes), then in one local transaction the fees and
    // lines copied, the resets of ini2, `before` and the header fields from
    // the stored header, `after`, and the blank rows.
    void copyIn(const QString &header, const QString &fees, const QString &lines, const QString &number,
                const QString &vanished, const std::function<void(const DataSet &)> &before,
                const std::function<void(const DataSet &)> &after = {});
    void copyDocument(const QString &feesSql, const QString &linesSql, const QString &number);
    void fillHeader(const DataSet &stored);
    void padLoadedDocument();

    // A header amount: its caption for messages, for a save the text an
    // empty one gets first (none for one that follows the others), and the
    // kind of number it holds (none for one the editor only shows).
    struct AmountField
    {
        QLineEdit *field;
        QString caption;
        QString empty;
        std::optional<NumberKind> kind = NumberKind::Total;
    };
    // Tells the operator when the field holds no number of its kind
    // ("<caption>不是有效的数字！", "<caption>不能小于0！" ...) and puts the
    // focus there; an empty field is no number.
    bool refuseAmount(const AmountField &amount);
    // A date the header must hold; tells the operator when it does not.
    std::optional<QDateTime> dateOf(QLineEdit *field, const QString &emptyCaption, const QString &badCaption);
    static QString textOf(const QComboBox *box);
    // 登记日期 converted; tells the operator when it is no date.
    std::optional<QDateTime> registeredDate();

    // The header of a document about to be saved, converted.
    struct HeaderValues
    {
        QDateTime registered, start, end;
        QHash<const QLineEdit *, double> amounts;
        double amount(const QLineEdit *field) const { return amounts.value(field); }
    };
    // Steps before a save writes anything: the required fields, every value
    // that will be converted (the shared amounts and the kind's own), the
    // defaults of empty amounts (whose change reactions recompute the others)
    // and the pending entries of both grids. Tells the operator and gives
    // nothing when a value is missing or wrong.
    std::optional<HeaderValues> checkHeader(const QList<AmountField> &ownAmounts);
    // The header values stamped into every working line before a print; a
    // save adds the warehouse and the member data.
    QList<QPair<QString, QVariant>> headerStamp(const QDateTime &registered) const;
    // Steps before a print stages anything: the fields every printout needs,
    // 登记日期 and, when `withStart`, the start of the rental period
    // converted, and `amounts` converted, an empty one taking its `empty`
    // text first or counting as 0 without one. Tells the operator and gives
    // nothing when a value is missing or wrong; nothing is written then.
    std::optional<HeaderValues> checkPrint(const QList<AmountField> &amounts, bool withStart);
    // The amounts a save converts, with the text an empty one gets first.
    QList<AmountField> headerAmounts() const;
    // The tb_khb values of a printout: the customer, the project, the tax,
    // the days; with `member` also the member, the discount amounts, 打几折
    // for a member only and the planned start.
    QVariantMap printedHeader(const HeaderValues &values, bool member) const;
    // The working copy made ready for storing (header stamp, blank rows
    // purged) and read. `carried` goes into the header and every line.
    RentalDocument workingDocument(const HeaderValues &values, const QVariantMap &carried);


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

    RentalCaptions m_captions;
    QGridLayout *m_header;
};
