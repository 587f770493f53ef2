#pragma once

// The document framework's editor: a modal window over the local working
// tables of one open document (its lines, its fees), with the header fields
// the kind lays out itself, the line grid or line panel, totals in the status
// bar, reset, save, print preview and the report design.
//
// A kind gives it a DocumentKind (captions, working tables, which columns
// hold quantity and amount, which buttons it has) and derives from
// DocumentEditor for what only it knows: ini() (the blank document),
// documentNumber()/setDocumentNumber(), lookUpGoods() and its save, which
// hands a record to its store (docstore.h). The smallest kind to copy is the
// stock-in: stock/xzrk.* (editor), stock/stockinstore.* (store),
// stock/rkgl.* (list).

#include "platform/base/numbertext.h"
#include "platform/ui/datagrid.h"

#include <QColor>
#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <initializer_list>
#include <optional>

class DataSet;
class PanelStatusBar;
class PictureView;
class QAction;
class QBoxLayout;
class Report;
class QComboBox;
class QLineEdit;
class QGroupBox;
class QMenu;
class QPushButton;
class QTabWidget;

// The background of the grid columns the operator types into.
inline const QColor EntryBackground{255, 255, 204};

// A working table of a document editor in this PC's local file: the lines or
// fees of the one document open in the editor, padded with blank rows so that
// they are typed straight into the grid over it (none in the line-panel mode,
// which leaves the blank-row members empty).
struct WorkingTable
{
    QString table;                       // "dd_ckmxbls"
    DataSet *data = nullptr;             // the grid's dataset of Tdbhouse (qckbd)
    QString blankRowSql;                 // inserts one blank row
    QVariantMap blankRow;                // its values, but the document number
    QString numberParam;                 // the parameter of blankRowSql that takes the number
    QList<DataGrid::Column> columns;     // the grid, left to right

    bool exists() const { return !table.isEmpty(); }
};

// The line panel of an editor whose lines are not typed into the grid (the
// line-panel mode): the operator fills the kind's fields in the group box and
// adds them as one working row with "输入完一行确定" (BitBtn1); "重填一行"
// (BitBtn2) clears the fields, "修改" (BitBtn3, or a double-click in the grid)
// changes the current row in the kind's own dialog, "删除一行" (BitBtn13)
// deletes it after a question. The working table starts empty and gets no
// blank rows; the grid edits only the columns not marked read-only.
struct LinePanel
{
    QString caption;                     // "输入一行调拨单"
    QStringList hints;                   // the red lines under the buttons
    QString insertSql;                   // adds one working row; its parameters are what `add` gives
    bool downArrowAdds = false;          // Down anywhere in the window also runs BitBtn1
};

// What a kind of document editor (slip, reservation, stock-in ...) consists
// of besides its header: its working tables and how the grids over them take
// the operator's keys.
struct DocumentKind
{
    QString caption;                     // "编辑业务单管理"
    WorkingTable lines;                  // page "租赁明细", grid DBGrid1
    WorkingTable fees;                   // page "其他费用", grid DBGridEh1; none for some kinds
    QString linesPage = QStringLiteral("租赁明细");
    QString goodsColumn = "spbh";        // Enter or the cell's button looks the goods up
    QString lastEntryColumn;             // Enter goes on to the next line; nothing in the columns after it
    QString deletedMessage;              // after a row of either grid was deleted
    QString resetCaption;                // BitBtn4, "重填业务单"
    QString saveCaption;                 // BitBtn6, "保存整张业务单"
    QString designCaption;               // BitBtn8, "业务单报表设计"
    // The page control's tabs; without them the line grid stands alone.
    bool pageTabs = true;
    // The row menu PopupMenu1 of the line grid (删除一行记录, 添加30行空白行).
    bool rowMenu = true;
    // The status bar sb1: per caption a panel holding it and a panel for its
    // total, 150 pixels each ("总数量", "0", "总金额", "0"); none when empty.
    QStringList statusTotals;
    int statusWidth = 150;
    // The lines' quantity and amount, which totals and printouts sum.
    QString quantityColumn = "sl";
    QString amountColumn = "je";               // of each panel of sb1
    // The goods picture right of the header.
    bool picture = true;
    // 打印预览 (BitBtn5) and the report design (BitBtn8).
    bool printing = true;
    // Set for the line-panel mode; the kind then has no fees and no row menu.
    std::optional<LinePanel> panel;
};

// The shared steps on working tables, on the local file's datasets of
// Tdbhouse. Every failure throws AppError.

// "delete from <table> ".
void EmptyWorkingTable(const WorkingTable &working);
// Appends `count` blank rows carrying the document number, all in one transaction.
void AddBlankRows(const WorkingTable &working, const QString &number, int count);
// Re-opens the grid's dataset on all rows in iid order; it stands on the first.
void ReopenWorkingTable(const WorkingTable &working);
// How a print cuts its lines into page groups: `perGroup` lines to a group
// in iid order (1 or less: each line alone), group n named number + "_" + n.
struct PageGrouping
{
    QString number;
    int perGroup = 0;
};

// The header stamp before a save or a print: one update writing these
// column values into every row of the table, and for a print each row's page
// group into zdjh.
void StampHeader(const QString &table, const QList<QPair<QString, QVariant>> &values,
                 const std::optional<PageGrouping> &groups = std::nullopt);
// Copies the stored rows of one document into a working table, in their
// stored order, in one transaction on the local file: `select` (its one
// parameter takes the number) reads them on the shared database, `insert`
// writes each; its parameters take the stored columns of the same names,
// texts and numbers read as such (NULL as "" and 0), flags as true or false,
// dates and integers as stored, unless `fixed` gives them.
void CopyStoredRows(const QString &select, const QString &number, const QString &insert,
                    const QVariantMap &fixed = {});
// The blank-row purge before a save or a print: lines without a goods name or
// without a quantity, fee rows without an amount.
void PurgeBlankLines(const QString &table);
void PurgeBlankFees(const QString &table);

// The exact sums of quantity and amount over a table of working lines; 0 without rows.
struct LineTotals
{
    Decimal quantity;
    Decimal amount;
};
LineTotals SumWorkingLines(const QString &table, const QString &quantity = "sl", const QString &amount = "je");

// Every row of a working table in iid order, as its columns by lower-case
// name, read as a save stores them: texts and numbers as such (NULL as ""
// and 0), flags as true or false, integers as numbers, dates as dates (NULL
// stays NULL).
QList<QVariantMap> ReadWorkingRows(const QString &table);

// The warehouse names in the order of dd_ckmcb's names, as the editors and
// lists offer them.
QStringList WarehouseNames();

// The numbers of every row of a working table, each against its grid
// column's rule: AppError "<title>不能为空！" for an empty one, or the
// column's refusal ("数量不能小于0！"), before anything is stored or staged.
void CheckWorkingNumbers(const WorkingTable &working);

// What a save and a print do first to the working tables: the blank-row
// purge of the lines and, when the kind has them, the fees (none in the
// line-panel mode, which adds no blank rows), the numbers of the rows kept
// checked (CheckWorkingNumbers), and the header stamp of every line kept
// (for a print with its page group). The grids'
// datasets still hold the rows from before: the caller reopens them, or rolls
// its local transaction back. Gives the totals of the lines before the purge:
// a quantity without a goods name still counts, as it counts in the editor's
// total.
LineTotals StampAndPurge(const DocumentKind &kind, const QList<QPair<QString, QVariant>> &header,
                         const std::optional<PageGrouping> &groups = std::nullopt);

// The document editor: a modal form with a header (the kind's own), the
// goods picture at the header's right, the page control pg1 with the line
// grid and, when the kind has fees, the fee grid, and the command column.
// The grids edit the working tables in place; a row is posted whenever its
// grid changes column or loses the focus (the data module then recomputes
// the line amount and the totals), and errors of such posts are swallowed,
// leaving the row as typed.
//
// In the line-panel mode (DocumentKind::panel) the line panel stands between
// the header and the grid (the transfer editor TFormxzdb uses it whole). The
// kind names the panel, and the editor's constructor hands over its fields
// and what the buttons do:
//
//     kind.panel = LinePanel{.caption = "输入一行调拨单", .hints = {...},
//                            .insertSql = "insert into dd_dbbls(spbh,dbsl) values(:spbh,:dbsl)",
//                            .downArrowAdds = true};
//     ...
//     setLinePanel(fields, {.add = [this] { return panelLine(); },   // nullopt: refused, operator told
//                           .clear = [this] { Edit6->clear(); ... },
//                           .change = [this] { TFormdbxg dialog(this); ...
//                                              changeCurrentLine("update dd_dbbls set dbsl= :sl where iid= :iid ",
//                                                                {{"sl", quantity}}); }});
//
// and refreshes its view of the rows with refreshLines(), which also shows
// the sum of the quantity column as the first total of sb1, when it has one.
class DocumentEditor : public QDialog
{
    Q_OBJECT

public:
    ~DocumentEditor() override;

    QTabWidget *pg1;
    QWidget *TabSheet1;          // the lines
    QWidget *TabSheet2;          // "其他费用"
    DataGrid *DBGrid1;
    DataGrid *DBGridEh1;
    QMenu *PopupMenu1;
    QAction *N8;                 // 删除一行记录 (lines)
    QAction *N301;               // 添加30行空白行 (lines)
    QMenu *PopupMenu2;
    QAction *N9;                 // 删除一行记录 (fees)
    QAction *N302;               // 添加30行空白行 (fees)
    QGroupBox *GroupBox4;        // 商品图片; null without the picture
    PictureView *image88;
    QPushButton *BitBtn4;        // reset (重填…)
    QPushButton *BitBtn5;        // 打印预览; null without printing
    QPushButton *BitBtn6;        // save (保存整张…)
    QPushButton *BitBtn8;        // report design; null without printing
    QPushButton *BitBtn9;        // 返回
    PanelStatusBar *sb1;         // the kind's totals; null without them
    // The line panel; all null outside the line-panel mode.
    QGroupBox *GroupBox1;
    QPushButton *BitBtn1;        // 输入完一行确定
    QPushButton *BitBtn2;        // 重填一行
    QPushButton *BitBtn3;        // 修改
    QPushButton *BitBtn13;       // 删除一行

    const DocumentKind &kind() const { return m_kind; }

    // A new, empty document with the next number (BitBtn4, and after a save).
    virtual void ini() = 0;

protected:
    DocumentEditor(const DocumentKind &kind, QWidget *owner);

    // The header goes above the grids, left of the picture.
    void setHeader(QWidget *header);
    // Header fields, named as their components; created in the order the
    // focus takes through the header.
    QLineEdit *headerEdit(const char *name, bool readOnly = false);
    QPushButton *headerButton(const char *name, const QString &caption);
    QComboBox *headerChoice(const char *name);   // 22 rows open, each entry whole
    // A field with buttons (">>>" ...) right of it.
    static QWidget *fieldRow(QWidget *first, std::initializer_list<QWidget *> rest);
    // Enter in the field runs `onEnter` and types nothing.
    static void enterMoves(QWidget *field, const std::function<void()> &onEnter);
    // A field the operator reads but does not type into.
    static void greyed(QWidget *field);
    // Fills a list with the one column of a select's rows, nothing chosen.
    static void fillChoices(QComboBox *box, const QString &sql);
    // Fills a warehouse list and selects the operator's warehouse, or none.
    static void fillWarehouses(QComboBox *box);
    // Fills a unit list with the pick list "商品单位", nothing chosen or typed.
    static void fillUnits(QComboBox *box);
    // Sets an option of a drop-down list, none when it is not in the list.
    static void selectItem(QComboBox *box, const QString &item);
    // Shows the text of a total in the panel after its caption.
    void showTotal(int caption, const QString &total);
    // A pop-up menu of two commands, named as their components, with a
    // separator between them.
    QMenu *commandMenu(QAction *&first, const char *firstName, const QString &firstCaption, QAction *&second,
                       const char *secondName, const QString &secondCaption);
    // What the panel's buttons do, besides what the editor does itself.
    struct PanelCommands
    {
        // The values of a new working row (the parameters of the kind's
        // insertSql), or nothing when a check refused it; the operator was told.
        std::function<std::optional<QVariantMap>()> add;
        // Empties the fields and puts the focus where the next line begins;
        // the editor then refreshes the lines.
        std::function<void()> clear;
        // Runs only when there is a current row.
        std::function<void()> change;
    };
    // Puts the kind's fields into the line panel, above its buttons.
    void setLinePanel(QWidget *fields, const PanelCommands &commands);
    // BitBtn1: the panel added as a working row, then the panel cleared.
    void addPanelLine();
    // One working row of the kind's insertSql, from values the kind made
    // itself (goods picked several at once); the caller refreshes the lines.
    void insertPanelRow(const QVariantMap &values);
    // BitBtn2: the panel cleared, the lines refreshed.
    void clearPanel();
    // Runs `update` on the working table with `values` and the current row's
    // iid as "iid", then refreshes the lines.
    void changeCurrentLine(const QString &update, QVariantMap values);
    // The grid re-read in iid order and the total quantity shown.
    void refreshLines();

    // The number in the header that blank rows carry.
    virtual QString documentNumber() const = 0;
    // Enter in the goods column of a line, or the column's button; in the
    // line-panel mode the kind's own lookup into the panel.
    virtual void lookUpGoods() = 0;

    // The number the header shows, after a save stored it under another.
    virtual void setDocumentNumber(const QString &number) = 0;

    void addBlankLines(int count);
    void addBlankFees(int count);
    // Posts the current row, if any, ignoring a failure.
    void postCurrentLine();
    void postCurrentFee();
    // What a command that reads or re-reads the working tables does first:
    // the cells being edited committed and the current rows posted. False
    // when a cell refused its text: the operator was told once, the cursor is
    // back in the cell with its text selected, its page in front, and the
    // command stops.
    bool postEntries();

    // The stored header the editor holds, which its save replaces; 0 for a
    // new document. Kept from the load, and from the commit of a save.
    qlonglong loadedIid = 0;

    // A stored document taken for change: `header` reads its header and
    // `lines` its lines, each with the number as its one parameter, `insert`
    // writes a line into the working table (CopyStoredRows, with `fixed`).
    struct StoredDocument
    {
        QString header;
        QString lines;
        QString insert;
        QVariantMap fixed = {};
        QString vanished;    // the message when it is no longer stored
    };
    // Reads the header into dbhouse->qcx, throwing AppError with `vanished`
    // when there is none; copies the lines into the working table in one
    // local transaction; runs `reset`, reads the header once more (the reset
    // may read through the same dataset) for `fill`, and holds the header.
    void loadStored(const StoredDocument &stored, const QString &number, const std::function<void()> &reset,
                    const std::function<void(const DataSet &header)> &fill);

    // What a store gives back: the number and the header the document was stored under.
    struct Stored
    {
        QString number;
        qlonglong iid = 0;
    };
    // The save after its checks: the cells being edited committed
    // (postEntries, which may stop it), then `store` reads the working copy
    // and stores it in the shared database. The working tables change in one local
    // transaction with the store and the reset onto a new document, so a
    // save that fails or is refused leaves the working copy as it was and
    // nothing stored. Once committed the editor holds the stored document, so
    // that a failing reset never leads to storing it twice. `name` names the
    // kind in the messages ("业务单").
    void saveDocument(const QString &name, const std::function<Stored()> &store);
    // A print of the working copy, which stores nothing: the pending line
    // posted, `stage` (false when it refused, having told the operator, or
    // found nothing to print), the template shown over the staging tables
    // (none when the name is empty), and blank rows again to type into:
    // `blankLines` lines and, when the kind has fees, 30 fee rows. One local
    // transaction lasts until the blank rows are back, so a print that fails
    // or is refused leaves the working copy and the staging tables as they
    // were.
    void printDocument(const std::function<bool()> &stage, Report &report, const QString &templateName,
                       int blankLines);
    // Both working tables re-read, as after a rollback of the local file.
    void reopenWorkingTables();

    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void FormShow();
    void DBGrid1KeyPress(const QString &field);
    void DBGrid1CellClick();     // the goods picture of the clicked line
    void deleteCurrentRow();     // N8Click, N9Click
    void N301Click();
    void N302Click();

    void BitBtn3Click();
    bool eventFilter(QObject *watched, QEvent *event) override;

    DocumentKind m_kind;
    PanelCommands m_panel;
    QBoxLayout *m_top;
    bool m_shown = false;
};
