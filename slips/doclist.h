#pragma once

#include "slips/docfilter.h"
#include "platform/ui/datagrid.h"

#include <QString>
#include <QWidget>


class Connection;
class DataSet;
class PictureView;
class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;

// What a kind of document list (slips, reservations, stock-in ...) lists and
// how: its captions, the header statement, the grids of headers, lines and
// fees over the data module's datasets, and the counterparty search of its
// filter.
struct DocumentListKind
{
    QString caption;                    // "业务单管理"
    QString partyLabel;                 // "客户编号或名称"
    QString numberLabel;                // "业务单号"
    QString headerGroup;                // "业务单汇总列表"
    QString detailGroup;                // "业务单明细列表"
    QString linesPage;                  // "业务单明细记录"
    QString headerExport;               // "导出汇总"
    QString numberField;                // "xsdh": the document number, filtered, ordered and remembered
    // The statement's first line, with :khbh, :khmc and :pyzjh for the party text.
    QString headerSql;
    DataSet *headers = nullptr;         // qckhzcx
    QList<DataGrid::Column> headerColumns;
    // Lines and fees of one document: statement and the parameter taking its number.
    DataSet *lines = nullptr;           // qckmxcx
    QString linesSql;
    QString linesParam;
    QList<DataGrid::Column> lineColumns;
    DataSet *fees = nullptr;            // qqt; none for some kinds
    QString feesSql;
    QString feesParam;
    QList<DataGrid::Column> feeColumns;
    DocumentFilter::PartyLookup lookUpParty;   // the ">>>" of the party field
    QString partyName;                  // the chosen row's name field, "khmc"
};

// The list window of stored documents of one kind: a filter bar (party,
// registration dates, remark, number, warehouse), the header grid dbgrid3,
// and below it the lines (DBGrid2, with the picture of the clicked line's
// goods) and the fees (DBGridEh1) of the header row clicked last. 新增,
// 修改/重打印 and 删除 are the kind's own (the hooks below); the list queries
// again after each, and after 修改/重打印 returns to SelectedDocNo.
//
// Commands that find no row to work on end silently.
class DocumentList : public QWidget, public DocumentFilter
{
    Q_OBJECT

public:
    ~DocumentList() override;

    QGroupBox *GroupBox1;           // 查询条件
    QComboBox *cbck;                // 仓库名: "所有" or a warehouse, typed or picked
    QLabel *Label8;                 // the hint
    QPushButton *spSkinButton5;     // 查询
    QPushButton *spSkinButton2;     // 新增
    QPushButton *spSkinButton6;     // 修改/重打印
    QPushButton *spSkinButton3;     // export of the headers
    QPushButton *spSkinButton1;     // 删除
    QPushButton *spSkinButton4;     // 返回
    QPushButton *spSkinButton7;     // 导出明细
    QGroupBox *GroupBox2;           // the header group
    DataGrid *dbgrid3;
    QGroupBox *GroupBox3;           // the detail group
    QTabWidget *pg1;
    DataGrid *DBGrid2;
    QGroupBox *GroupBox4;           // 商品图片
    PictureView *image88;
    DataGrid *DBGridEh1;            // null when the kind has no fees
    QMenu *PopupMenu1;
    QAction *N1;                    // 导出其他费用

    const DocumentListKind &kind() const { return m_kind; }

    // The query of the filters (the hidden BitBtn1 of the list).
    void BitBtn1Click();

protected:
    DocumentList(const DocumentListKind &kind, QWidget *parent);

    // 新增: the editor on a new document, shown modally and freed.
    virtual void newDocument() = 0;
    // 修改/重打印: the stored document in the editor, shown modally and freed.
    virtual void modifyDocument(const QString &number) = 0;
    // Why the document may not be deleted, or empty.
    virtual QString deleteRefusal(const QString &number);
    // 删除: reverses the document's effects and deletes its rows through the
    // document store; `iid` is the header row the operator chose.
    virtual void deleteDocument(const QString &number, qlonglong iid) = 0;

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormShow();
    void query();
    void loadDetails(const QString &number);
    void setFooters(bool active, bool headers);
    bool hasHeaderRow() const;
    void dbgrid3CellClick();
    void DBGrid2CellClick();
    void spSkinButton2Click();
    void spSkinButton6Click();
    void spSkinButton1Click();
    void exportGrid(DataGrid *grid);

    DocumentListKind m_kind;
    bool m_shown = false;
};
