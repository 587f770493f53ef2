#pragma once

#include "documents/doceditor.h"
#include "platform/report/report.h"

#include <QDateTime>

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

// "编辑进货入库": writes or changes one stock-in, goods received from a
// supplier into one warehouse. Its lines are typed into the grid over the
// working table dd_rkmxbls of this PC's file; the data module prices each
// posted line and sends the totals into the status bar sb1. Goods come from
// the goods lookup, several at once by their ticks.
//
// The list creates it with itself as owner and, for a new stock-in, runs
// ini; for a stored one it runs loadStockIn, which remembers the stored
// header it loaded: saving replaces that one only, and is refused when
// another PC changed or deleted it meanwhile. A new stock-in never replaces
// a stored one; when another PC stored its number meanwhile, the save takes
// the next. Saving adds each line's quantity to the stock of the header's
// warehouse.
class TFormxzrk : public DocumentEditor
{
    Q_OBJECT

public:
    explicit TFormxzrk(QWidget *owner = nullptr);
    ~TFormxzrk() override;

    QLineEdit *Edit1;          // 日期
    QPushButton *BitBtn12;     // >>> date picker of Edit1
    QLineEdit *Edit2;          // 入库单号, read-only
    QLineEdit *Edit21;         // 供货商编号
    QPushButton *BitBtn10;     // >>> supplier lookup, shown while Edit21 has the focus
    QPushButton *BitBtn7;      // 先添加供货商
    QLineEdit *Edit3;          // 供货商名
    QLineEdit *Edit4;          // 联系人
    QLineEdit *Edit16;         // 电话
    QLineEdit *Edit5;          // 地址
    QComboBox *ComboBox1;      // 仓库名称, picked from the list only
    QLineEdit *Edit20;         // 备注说明
    // Carried from a loaded stock-in into its save, never shown.
    QLineEdit *Edit9;          // purchase number cgdh
    QLineEdit *Edit19;         // contract number htbh
    QComboBox *ComboBox4;      // salesman ywy
    QComboBox *ComboBox5;      // settlement method skfs, "现金" for a new one
    Report rmkdst;

    // A new stock-in: today, the next number, no supplier, the operator's
    // warehouse, 100 blank lines.
    void ini() override;
    // Before a stored stock-in is loaded: today, the contact fields and the
    // remark emptied, the warehouses refilled; the number, the supplier and
    // the working table are left to the load.
    void ini2();
    // The stored stock-in to be changed or printed again: its lines in their
    // stored order followed by 100 blank lines, and its header. Throws
    // AppError when it is no longer stored.
    void loadStockIn(const QString &number);

    // The template of the stock-in printout that the print settings name
    // ("sdgrk1w.rmf" ...); empty for a paper layout the program has none for.
    static QString StockInTemplate();

    // The staging of a print from the working copy, in the caller's
    // transaction on the local file: the header checked and converted, the
    // lines stamped, purged and cut into page groups, tb_mxb and tb_khb
    // filled. False when a value is missing or wrong (the operator was told)
    // or no line is left to print.
    bool stageStockIn();

    void BitBtn5Click();       // 打印预览
    void BitBtn6Click();       // 保存整张入库单

protected:
    QString documentNumber() const override;
    void setDocumentNumber(const QString &number) override;
    void lookUpGoods() override;

private:
    void BitBtn10Click();
    void BitBtn7Click();
    void takeSupplier(const DataSet &row);
    void BitBtn8Click();
    void showTotals();
    // Every goods ticked in the lookup into a line: the current one first,
    // then the blank lines after it, blank lines added when they run out.
    void fillPicked(const QList<QVariantMap> &goods);
    // The date of the header, and the messages when it is missing or no date.
    std::optional<QDateTime> documentDate(const QString &empty);
    QList<QPair<QString, QVariant>> headerStamp(const QDateTime &date, const QString &warehouse) const;
};

// The editor while its list holds it; null otherwise.
extern TFormxzrk *Formxzrk;
