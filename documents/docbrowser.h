#pragma once

// The document framework's browsing list: stored documents of one kind over
// a date range and the filter fields, the headers in one grid and the chosen
// document's lines (and fees) in the pages below, with exports, the goods
// picture and the record counts.
//
// A kind gives it a DocumentListKind: captions, the header statement, the
// grids over the data module's datasets and which filter fields it shows; it
// may narrow the headers (restrictHeaders) or stage more before the lines
// (beforeLines). Lists that also enter and change documents derive from
// DocumentList (doclist.h); see stock/rkgl.* for the smallest such kind.

#include "documents/docfilter.h"
#include "platform/ui/datagrid.h"

#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>

class DataSet;
class PanelStatusBar;
class PictureView;
class QAction;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QMenu;
class QPushButton;
class QTabWidget;

// What a kind of document list (slips, reservations, stock-in ...) lists and
// how: its captions, the header statement, the grids of headers, lines and
// fees over the data module's datasets, the fields of its filter and the
// counterparty search. The footers are the columns' own.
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
    // The statement's first line, taking the party text in partyParams: the
    // first matches codes beginning with it, the others texts containing it.
    QString headerSql;
    QStringList partyParams{"khbh", "khmc", "pyzjh"};
    DataSet *headers = nullptr;         // qckhzcx
    // Header columns are read-only but for tick boxes, which the operator clicks.
    QList<DataGrid::Column> headerColumns;
    // Lines and fees of one document: statement and the parameter taking its number.
    DataSet *lines = nullptr;           // qckmxcx
    QString linesSql;
    QString linesParam;
    QList<DataGrid::Column> lineColumns;
    // The line grid edits the columns not declared read-only in place;
    // otherwise every line column is read-only.
    bool linesEditable = false;
    DataSet *fees = nullptr;            // qqt; none for some kinds
    QString feesSql;
    QString feesParam;
    QList<DataGrid::Column> feeColumns;
    bool feeMenu = true;                // the fees' context menu N1 "导出其他费用"
    // A page of the detail group before the lines, shown at open (a slip's
    // receipts): its grid DBGridEh2 over `data`, loaded with the others, and
    // below it a panel (firstPanel) for the window's own commands.
    struct FirstPage
    {
        QString title;
        DataSet *data = nullptr;
        QString sql;
        QString param;
        QVariantMap fixedParams;    // the statement's other parameters
        QList<DataGrid::Column> columns;
    };
    std::optional<FirstPage> firstPage;
    DocumentFilter::PartyLookup lookUpParty;   // the ">>>" of the party field
    QString partyName;                  // the chosen row's name field, "khmc"
    DocumentFilter::Options filter;     // which fields, the date caption, required dates
    int openingDays = 180;              // the range shown first ends today and starts this many days before
    bool warehouseBox = true;           // the editing list's cbck
    // The editing list's 新增, 修改/重打印 and 删除; a list that only
    // browses and works on its own commands has none.
    bool documentCommands = true;
    QString hint = QStringLiteral("提示：请先点击“新增”按钮");   // the editing list's Label8
    QString modifyCaption = QStringLiteral("修改/重打印");   // the editing list's spSkinButton6
    // What spSkinButton3 exports: the headers, with spSkinButton7 for the
    // lines; or the lines alone, and there is no spSkinButton7.
    enum class Exports { HeadersAndLines, LinesOnly };
    Exports exports = Exports::HeadersAndLines;
    // Component names where a kind's window names them otherwise: the lines'
    // export (spSkinButton7) and the editing list's hint (Label8).
    QString linesExportName = "spSkinButton7";
    QString hintName = "Label8";
    // Writes a grid to a file; ExportGridToFile when empty.
    std::function<void(DataGrid *grid)> exporter;
    // The goods picture of the clicked line beside the lines.
    bool picture = true;
    // The status bar sb1 under the header grid: this caption and, after each
    // query, the sum of `statusTotalField` over the listed headers; none
    // when the caption is empty.
    QString statusTotalCaption;
    QString statusTotalField;
};

// A column of a list grid; a Text footer reads "合计:".
DataGrid::Column ListColumn(const char *field, const QString &title, int width,
                            DataGrid::Footer footer = DataGrid::Footer::None);
// The line and fee grids of a list of rental documents (slips,
// reservations); the number column is titled `numberTitle`.
QList<DataGrid::Column> RentalLineColumns(const QString &numberTitle, const QString &numberPrefix);
QList<DataGrid::Column> RentalFeeColumns();
// The payment filter of the slip lists: 所有, 已付清 (nothing left unpaid) or
// 未付清; the last two add their condition on wfkje to the header statement.
enum class PaymentFilter { All, Paid, Unpaid };
void RestrictByPayment(DataSet &headers, PaymentFilter filter);

// The browsing half of a document list: a filter bar (GroupBox1), the header
// grid dbgrid3, and below it the lines (DBGrid2, with the picture of the
// clicked line's goods) and the fees (DBGridEh1) of the header row clicked
// last; 查询 spSkinButton5, the exports spSkinButton3 and spSkinButton7, 返回
// spSkinButton4. It opens on the kind's date range and queries. Commands that
// find no row to work on end silently. A window of its own derives from it,
// adds its widgets and commands, and overrides the hooks it needs:
//
//     class TFormywjscxz : public DocumentBrowser
//     {
//     public:
//         TFormywjscxz() : DocumentBrowser(settledKind(), nullptr)
//         {
//             spSkinButton2 = command("spSkinButton2", QStringLiteral("结算状态设置"));
//             ComboBox1 = new QComboBox(GroupBox1);
//             filterGrid->addWidget(ComboBox1, 1, 5);
//             placeCommands({spSkinButton5, spSkinButton2, spSkinButton3, spSkinButton7, spSkinButton4});
//         }
//     protected:
//         void restrictHeaders(DataSet &headers) override
//         {
//             if (ComboBox1->currentText() != QStringLiteral("所有")) {
//                 headers.addSql(" and jszt= :jszt ");
//                 headers.setParam("jszt", ComboBox1->currentText());
//             }
//         }
//     };
//
// The ticks of a header grid stay in its dataset on this PC (the data module
// keeps the tick field local); a window reads them from there and sets all
// of them at once with DataSet::setLocalValues.
class DocumentBrowser : public QWidget, public DocumentFilter
{
    Q_OBJECT

public:
    ~DocumentBrowser() override;

    QGroupBox *GroupBox1;           // 查询条件
    QPushButton *spSkinButton5;     // 查询
    QPushButton *spSkinButton3;     // export of the headers, or of the lines alone
    QPushButton *spSkinButton7;     // 导出明细; null when spSkinButton3 exports the lines
    QPushButton *spSkinButton4;     // 返回
    QGroupBox *GroupBox2;           // the header group
    DataGrid *dbgrid3;
    QGroupBox *GroupBox3;           // the detail group
    QTabWidget *pg1;
    DataGrid *DBGrid2;
    QGroupBox *GroupBox4;           // 商品图片; null without the picture
    PictureView *image88;
    PanelStatusBar *sb1;            // the kind's status total; null without it
    DataGrid *DBGridEh1;            // null when the kind has no fees
    DataGrid *DBGridEh2;            // the first page's grid; null without one
    QWidget *firstPanel;            // under DBGridEh2; null without it
    QMenu *PopupMenu1;
    QAction *N1;                    // 导出其他费用; null without fees or menu

    const DocumentListKind &kind() const { return m_kind; }

    // The query of the filters (the hidden BitBtn1 of the list).
    void BitBtn1Click();

protected:
    DocumentBrowser(const DocumentListKind &kind, QWidget *parent);

    // Opening: the kind's date range, then the query.
    virtual void FormShow();
    // Conditions of the window's own fields, added after the filter's and
    // before the order.
    virtual void restrictHeaders(DataSet &headers);
    // Runs before the lines and fees of a listed document load: after a query
    // on its first document, and on a click.
    virtual void beforeLines(const QString &number);

    void showEvent(QShowEvent *event) override;
    // Footers off and the three datasets closed when the window closes (not
    // when it is freed later, by which time another window may use them).
    void closeEvent(QCloseEvent *event) override;

    // A command button of the filter bar, placed by placeCommands.
    QPushButton *command(const char *name, const QString &caption);
    // Lays the commands (and hints) out in one row under the filters, in
    // this order; a null one (a command the kind has not) is left out.
    void placeCommands(const QList<QWidget *> &commands);
    QGridLayout *filterGrid;        // the filter fields in rows 0 and 1, columns 0 to 5
    void presetDates();
    void query();
    // Queries again and returns to the document `number` where it is listed.
    void requeryAt(const QString &number);
    void loadDetails(const QString &number);
    void setFooters(bool active, bool headers);
    bool hasHeaderRow() const;
    void exportGrid(DataGrid *grid);

private:
    void dbgrid3CellClick();
    void DBGrid2CellClick();

    DocumentListKind m_kind;
    QHBoxLayout *m_commands;
    bool m_shown = false;
};
