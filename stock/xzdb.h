#pragma once

#include "documents/doceditor.h"
#include "platform/report/report.h"

#include <QDateTime>

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

// "调拨单管理": writes or changes one transfer, goods moved on one date from
// the from-warehouse (调出仓库) to the to-warehouse (调入仓库). The operator
// fills the line panel, by hand or from the stock-row lookup, and adds it as
// a row of the working table dd_dbbls of this PC's file; the grid only shows
// the rows, which are changed in TFormdbxg or deleted.
//
// The list creates it with itself as owner and, for a new transfer, runs
// ini; for a stored one it runs loadTransfer, which remembers the stored
// header it loaded: saving replaces that one only, and is refused when
// another PC changed or deleted it meanwhile. A new transfer never replaces
// a stored one; when another PC stored its number meanwhile, the save takes
// the next.
class TFormxzdb : public DocumentEditor
{
    Q_OBJECT

public:
    explicit TFormxzdb(QWidget *owner = nullptr);
    ~TFormxzdb() override;

    QLineEdit *Edit1;          // 日期
    QPushButton *BitBtn12;     // >>> date picker, shown while Edit1 has the focus
    QLineEdit *Edit2;          // 调拨单号, read-only
    QComboBox *ComboBox1;      // 调出仓库, picked from the list only
    QComboBox *ComboBox2;      // 调入仓库, picked from the list only
    QLineEdit *Edit4;          // 备注说明
    // The line panel 输入一行调拨单.
    QLineEdit *Edit6;          // 商品编号
    QPushButton *BitBtn11;     // >>> stock-row lookup, shown while Edit6 has the focus
    QLineEdit *Edit7;          // 商品名称
    QLineEdit *Edit8;          // 型号规格
    QComboBox *ComboBox3;      // 单位, the unit list or typed
    QLineEdit *Edit12;         // 数量
    QLineEdit *Edit15;         // 备注, stored in the line's sccj
    // Carried from the lookup into the line, never shown.
    QLineEdit *Edit11;         // production date scrq
    QLineEdit *eyxrq;          // expiry date yxrq
    QLineEdit *eph;            // batch number ph
    QLineEdit *epzwh;          // approval number pzwh
    Report rmkdst;

    // A new transfer: today, the next number, the main warehouse as the
    // from-warehouse, no line.
    void ini() override;
    // Before a stored transfer is loaded: as ini, but the number and the
    // working table are left to the load.
    void ini2();
    // The stored transfer to be changed: its lines in their stored order and
    // its header. Throws AppError when it is no longer stored.
    void loadTransfer(const QString &number);

    void BitBtn5Click();       // 打印预览
    void BitBtn6Click();       // 保存整张单据

    // The staging of a print from the working copy, in the caller's
    // transaction on the local file: the header checked and converted and
    // stamped into the lines, the lines cut into page groups of 200, tb_mxb
    // and tb_khb filled. False when a value is missing or wrong (the
    // operator was told). The warehouses need not be chosen.
    bool stageTransfer();

protected:
    QString documentNumber() const override;
    void setDocumentNumber(const QString &number) override;
    void lookUpGoods() override;   // BitBtn11

private:
    void reset(bool keepLines);
    std::optional<QVariantMap> panelLine();
    void clearPanelFields();
    void changeLine();
};

// The editor while its list holds it; null otherwise.
extern TFormxzdb *Formxzdb;
