/*
 * Keeps the document being entered in local working tables, which the operator fills through grids
 * or a line panel and which are checked, stamped, printed from or stored. What is typed sits in a
 * grid's dataset until postEntries writes it, so the commands that read the tables by SQL post
 * first and reopen the datasets afterwards. The helpers share the statement objects qcx, qupbd and
 * qinsbd: setting a new statement replaces the last one, so a loop over one of them must not call
 * something that uses the same one. Printing and saving each run inside a local transaction, so
 * that a failure brings the typed rows back.
 */
#include "documents/doceditor.h"

#include "core/FormFrame.h"
#include "core/Global.h"
#include "core/KeyPress.h"
#include "core/dbware.h"
#include "documents/docprint.h"
#include "masterdata/command.h"
#include "masterdata/goodspicture.h"
#include "platform/base/apperror.h"
#include "platform/base/numbertext.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/schema.h"
#include "platform/imaging/pictureview.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formbehaviour.h"
#include "platform/ui/panelstatusbar.h"
#include "platform/ui/wholeentriescombo.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

// ---- Working tables ----------------------------------------------------------

void EmptyWorkingTable(const WorkingTable &working)
{
    // The delete has no condition and goes past the grid's dataset, which shows the old rows until
    // ReopenWorkingTable reads the table again.
    DataSet &qupbd = *dbhouse->qupbd;
    qupbd.setSql("delete from " + working.table + " ");
    qupbd.execute();
}

// Inserts the same blank row `count` times under one document number. Statement and parameters are
// set once and only the execution repeats, so 30 rows cost 30 executions. The transaction makes it
// all or nothing, and it may run inside the one printDocument has already begun.
void AddBlankRows(const WorkingTable &working, const QString &number, int count)
{
    DataSet &qinsbd = *dbhouse->qinsbd;
    Transaction transaction(dbhouse->adobd);
    qinsbd.setSql(working.blankRowSql);
    for (auto it = working.blankRow.cbegin(); it != working.blankRow.cend(); ++it)
        qinsbd.setParam(it.key(), it.value());
    qinsbd.setParam(working.numberParam, number);
    for (int i = 0; i < count; ++i)
        qinsbd.execute();
    transaction.commit();
}

// Reads the table anew in iid order, the order StampHeader counts its lines in and ReadWorkingRows
// returns them in. The cursor ends on the first row, so a caller that relies on the current row
// must use it before this.
void ReopenWorkingTable(const WorkingTable &working)
{
    DataSet &rows = *working.data;
    rows.setSql("select * from " + working.table + " order by iid ");
    rows.open();
    rows.first();
}

// A print names the page groups in the stamp's own update: group n begins at
// the line after the first (n - 1) * perGroup lines, so one pass over the
// iids finds where each begins.
void StampHeader(const QString &table, const QList<QPair<QString, QVariant>> &values,
                 const std::optional<PageGrouping> &groups)
{
    // A column's name serves as its parameter's name too, so a column sl becomes "sl= :sl". At
    // least one value or a grouping must be given, or the update would have nothing after its
    // "set".
    QStringList assignments;
    for (const auto &[column, value] : values)
        assignments.append(column + "= :" + column);
    QVariantMap parameters;
    for (const auto &[column, value] : values)
        parameters.insert(column, value);
    if (groups) {
        // A group size of zero or less counts as 1, which puts each line in a group of its own and
        // keeps the remainder below from dividing by zero.
        const int perGroup = std::max(groups->perGroup, 1);
        QStringList starts;
        int line = 0;
        int group = 1;
        // Lines are counted by position, so gaps in the iids do no harm. With perGroup 2 and iids
        // 11, 12, 15, 16, 20, the third line gives start2 = 15 and "when iid< :start2 then 1", the
        // fifth gives start3 = 20 and "when iid< :start3 then 2", and the rest fall to "else 3". A
        // start is noted only at a line that exists, so four lines make two groups and no empty
        // third.
        for (QSqlQuery lines = dbhouse->adobd.run("select iid from " + table + " order by iid "); lines.next(); ++line)
            if (line > 0 && line % perGroup == 0) {
                const QString start = QString("start%1").arg(++group);
                starts.append(QString("when iid< :%1 then %2").arg(start).arg(group - 1));
                parameters.insert(start, lines.value(0));
            }
        // A table that fits one group has no starts, and a "case" without a "when" is not valid
        // SQL, so the plain number 1 stands there instead. The branches are in ascending order
        // because the first one that holds decides.
        const QString number = starts.isEmpty() ? QString::number(group)
                                                : "case " + starts.join(' ') + " else " + QString::number(group) + " end";
        // The group number is appended in SQL to the prefix: document number A7 gives A7_1 for the
        // first group and A7_2 for the second.
        assignments.append("zdjh= :groupprefix || (" + number + ")");
        parameters.insert("groupprefix", groups->number + "_");
    }
    DataSet &qupbd = *dbhouse->qupbd;
    // There is no where clause: the header values go into every row of the table, whatever its
    // group.
    qupbd.setSql("update " + table + " set " + assignments.join(',') + " ");
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        qupbd.setParam(it.key(), it.value());
    qupbd.execute();
}

namespace {

// Lists the names after a colon in the order they appear, a repeated one repeatedly, which merely
// sets it twice. It does not know string literals: a text such as '10:30' in a statement would
// yield a parameter named 30.
QStringList parametersOf(const QString &statement)
{
    static const QRegularExpression parameter(":(\\w+)");
    QStringList names;
    for (const QRegularExpressionMatch &match : parameter.globalMatch(statement))
        names.append(match.captured(1));
    return names;
}

// Reads a column by its declared kind for binding to the insert. A column the stored row lacks
// gives an invalid QVariant instead of an error, so an insert may name columns that the select
// does not return. Kinds without a case of their own pass on the raw value.
QVariant storedValue(const DataSet &row, const QString &column)
{
    if (!row.hasField(column))
        return {};
    switch (row.fieldKind(column)) {
    case Schema::Kind::Text:
        return row.text(column);
    case Schema::Kind::Number:
        return row.number(column);
    case Schema::Kind::Boolean:
        return row.boolean(column);
    default:
        return row.value(column);
    }
}

}

// Copies rows into the local table by name: each parameter of `insert` takes the column of that
// name from the row read, unless `fixed` has a value for it. Every parameter of `select` receives
// the document number, so the select can have no other kind of parameter. The inserts form one
// transaction, and qcx stays open through the loop and is closed at the end.
void CopyStoredRows(const QString &select, const QString &number, const QString &insert, const QVariantMap &fixed)
{
    DataSet &qcx = *dbhouse->qcx;
    qcx.setSql(select);
    for (const QString &key : parametersOf(select))
        qcx.setParam(key, number);
    qcx.open();
    DataSet &qinsbd = *dbhouse->qinsbd;
    qinsbd.setSql(insert);
    const QStringList columns = parametersOf(insert);
    Transaction transaction(dbhouse->adobd);
    for (qcx.first(); !qcx.eof(); qcx.next()) {
        // The test is whether `fixed` contains the name, not whether its value is set, so a null
        // in `fixed` also replaces the stored value.
        for (const QString &column : columns)
            qinsbd.setParam(column, fixed.contains(column) ? fixed.value(column) : storedValue(qcx, column));
        qinsbd.execute();
    }
    transaction.commit();
    qcx.close();
}

namespace {

// The condition is pasted into the statement as it stands, so values belong in `parameters`, under
// the names the condition uses.
void purge(const QString &table, const QString &condition, const QVariantMap &parameters = {})
{
    DataSet &qupbd = *dbhouse->qupbd;
    qupbd.setSql("delete from " + table + " where " + condition);
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        qupbd.setParam(it.key(), it.value());
    qupbd.execute();
}

}

// Checks the table itself, not the grid, so typed cells must have been posted before. Columns
// without a number rule are skipped. It throws at the first bad value, going down the rows and
// across the columns within a row, and changes nothing.
void CheckWorkingNumbers(const WorkingTable &working)
{
    QStringList fields;
    QList<const DataGrid::Column *> checked;
    for (const DataGrid::Column &column : working.columns)
        if (column.number) {
            fields.append(column.field);
            checked.append(&column);
        }
    // Without a column to check, the select list would be empty and the statement invalid.
    if (checked.isEmpty())
        return;
    QSqlQuery rows = dbhouse->adobd.run("select " + fields.join(',') + " from " + working.table + " order by iid ");
    while (rows.next())
        for (int i = 0; i < int(checked.size()); ++i) {
            // `fields` and `checked` were filled together, so result column i belongs to rule i.
            const DataGrid::Column &column = *checked.at(i);
            const QVariant value = rows.value(i);
            if (value.isNull())
                throw AppError(column.messageCaption() + QStringLiteral("不能为空！"));
            if (const QString refusal = NumberRefusal(column.messageCaption(), value.toDouble(), *column.number);
                !refusal.isEmpty())
                throw AppError(refusal);
        }
}

// One pass over the table each.
void PurgeBlankLines(const QString &table)
{
    // One missing part is enough: a line with a goods name but quantity 0 is deleted, and so is
    // one with a quantity but no name. Nulls are tested separately because in SQL a comparison
    // with null is not true.
    purge(table, "spmc= :spmc or spmc is null or sl= :sl or sl is null ", {{"spmc", QString("")}, {"sl", 0}});
}

// Looks at the amount alone: a fee row with other fields filled in but the amount 0 or null goes
// too, while a negative amount stays.
void PurgeBlankFees(const QString &table)
{
    purge(table, "je= :je or je is null ", {{"je", 0}});
}

// The sums come back in the order the columns are passed, so quantity must stay first and amount
// second.
LineTotals SumWorkingLines(const QString &table, const QString &quantity, const QString &amount)
{
    const QList<Decimal> sums = WorkingSums(table, {quantity, amount});
    return {sums.at(0), sums.at(1)};
}

// Read straight from the local file: a dataset would look each field up by
// name, row after row.
QList<QVariantMap> ReadWorkingRows(const QString &table)
{
    // A table the schema does not know gives null here, and its columns are then all read as text,
    // as is a single column missing from a known table.
    const Schema::Table *columns = Schema::table(table);
    QSqlQuery rows = dbhouse->adobd.run("select * from " + table + " order by iid ");
    const QSqlRecord record = rows.record();
    QList<QPair<QString, Schema::Kind>> kinds;
    for (int i = 0; i < record.count(); ++i) {
        // The names are lowered, so the returned maps must be asked for lower-case keys. Kinds are
        // settled once before the rows are read, so no row needs a schema lookup.
        const QString name = record.fieldName(i).toLower();
        const Schema::Column *column = columns ? columns->column(name) : nullptr;
        kinds.append({name, column ? column->kind : Schema::Kind::Text});
    }
    QList<QVariantMap> read;
    while (rows.next()) {
        QVariantMap row;
        for (int i = 0; i < int(kinds.size()); ++i) {
            const QVariant value = rows.value(i);
            QVariant converted;
            switch (kinds[i].second) {
            case Schema::Kind::Text:
                converted = Sql::text(value.toString());
                break;
            case Schema::Kind::Number:
                // A null number becomes 0, as a null integer does, and a null boolean becomes
                // false; callers cannot tell these from entered values. A null date stays null.
                converted = value.toDouble();
                break;
            case Schema::Kind::Boolean:
                converted = value.toBool();
                break;
            case Schema::Kind::Integer:
            case Schema::Kind::AutoId:
                converted = value.toLongLong();
                break;
            case Schema::Kind::DateTime:
                converted = value.isNull() ? QVariant() : QVariant(Sql::toDateTime(value));
                break;
            case Schema::Kind::Blob:
                converted = value;
                break;
            }
            row.insert(kinds[i].first, converted);
        }
        read.append(row);
    }
    return read;
}

// Uses and closes the shared qcx, so a caller that is still reading from qcx loses its row. This
// is one reason why loadStored reads its header a second time.
QStringList WarehouseNames()
{
    DataSet &qcx = *dbhouse->qcx;
    qcx.setSql("select * from dd_ckmcb order by ckmc ");
    qcx.open();
    QStringList names;
    for (qcx.first(); !qcx.eof(); qcx.next())
        names.append(qcx.text("ckmc"));
    qcx.close();
    return names;
}

// The stamp changes neither quantities nor amounts, nor what the purge looks
// at: purging first spares stamping the rows that go.
LineTotals StampAndPurge(const DocumentKind &kind, const QList<QPair<QString, QVariant>> &header,
                         const std::optional<PageGrouping> &groups)
{
    const LineTotals totals = SumWorkingLines(kind.lines.table, kind.quantityColumn, kind.amountColumn);
    // Lines of a kind with a panel are not purged, as they come in through the panel's own insert
    // and not as blank rows in the grid.
    if (!kind.panel)
        PurgeBlankLines(kind.lines.table);
    if (kind.fees.exists())
        PurgeBlankFees(kind.fees.table);
    // The check follows the purge because a blank row with a null number would otherwise be
    // refused as empty. It precedes the stamp, so a refused table is not stamped. The purge has
    // already happened by then; a caller that wants the blank rows back must roll back, as
    // printDocument and saveDocument do.
    CheckWorkingNumbers(kind.lines);
    if (kind.fees.exists())
        CheckWorkingNumbers(kind.fees);
    StampHeader(kind.lines.table, header, groups);
    return totals;
}

// ---- The editor --------------------------------------------------------------

namespace {

// Builds the grid and gives the page its layout, so a page can be passed once only. The grid works
// directly on the working table's dataset, which is why edits need posting before SQL sees them.
DataGrid *entryGrid(QWidget *page, const WorkingTable &working, const char *name)
{
    auto *grid = new DataGrid(page);
    grid->setObjectName(name);
    grid->setEditing(true);
    grid->setRowSelect(false);
    grid->setColumns(working.columns);
    grid->setDataSet(working.data);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid);
    return grid;
}

// The question before a row is deleted.
const QString DeleteQuestion = QStringLiteral("您确定要删除你选择的这条记录吗");

// Both the tab's title and the prefix in messages, so that a refusal names the page as the
// operator sees it.
const QString FeesPage = QStringLiteral("其他费用");

// A fee column titled as a line column is named with its page in messages
// ("其他费用的金额不是有效的数字！"), which would else read as about the lines.
void NameByPage(QList<DataGrid::Column> &fees, const QList<DataGrid::Column> &lines)
{
    for (DataGrid::Column &fee : fees)
        if (std::any_of(lines.begin(), lines.end(),
                        [&fee](const DataGrid::Column &line) { return line.title == fee.title; }))
            fee.caption = FeesPage + QStringLiteral("的") + fee.messageCaption();
}

}

// Builds the window from the kind but reads no rows; that waits for the first show. Parts a kind
// lacks stay null (the fee grid, picture, print buttons, panel and status bar), so code that uses
// one must test for it or be connected only where it exists.
DocumentEditor::DocumentEditor(const DocumentKind &kind, QWidget *owner)
    : QDialog(owner)
    , m_kind(kind)
{
    KeepOpenOnEscape(this);
    setWindowTitle(kind.caption);

    pg1 = new QTabWidget(this);
    pg1->setObjectName("pg1");
    pg1->tabBar()->setVisible(kind.pageTabs);
    TabSheet1 = new QWidget(pg1);
    TabSheet1->setObjectName("TabSheet1");
    pg1->addTab(TabSheet1, kind.linesPage);
    DBGrid1 = entryGrid(TabSheet1, kind.lines, "DBGrid1");
    DBGrid1->setEnterMovesOn(false);
    TabSheet2 = new QWidget(pg1);
    TabSheet2->setObjectName("TabSheet2");
    DBGridEh1 = nullptr;
    if (kind.fees.exists()) {
        pg1->addTab(TabSheet2, FeesPage);
        // Renames in the editor's own copy of the kind, not in the caller's. It has to come before
        // the grid is built from these columns, and CheckWorkingNumbers gets the same names when
        // it is passed m_kind.fees.
        NameByPage(m_kind.fees.columns, m_kind.lines.columns);
        DBGridEh1 = entryGrid(TabSheet2, m_kind.fees, "DBGridEh1");
    } else {
        // The page exists without fees too, but as a bare child of the tab widget; unless hidden
        // it would be drawn over the tabs.
        TabSheet2->hide();
    }

    // Both menus are made for every kind, so their four actions can be connected below without a
    // test. The operator reaches a menu only where a grid takes it as its context menu.
    PopupMenu1 = commandMenu(N8, "N8", QStringLiteral("删除一行记录"), N301, "N301", QStringLiteral("添加30行空白行"));
    PopupMenu2 = commandMenu(N9, "N9", QStringLiteral("删除一行记录"), N302, "N302", QStringLiteral("添加30行空白行"));

    GroupBox4 = nullptr;
    image88 = nullptr;
    if (kind.picture) {
        GroupBox4 = new QGroupBox(QStringLiteral("商品图片"), this);
        GroupBox4->setObjectName("GroupBox4");
        image88 = new PictureView(GroupBox4);
        image88->setObjectName("image88");
        image88->setFit(true);
        image88->setSelectable(false);
        auto *pictureLayout = new QVBoxLayout(GroupBox4);
        pictureLayout->addWidget(image88);
        GroupBox4->setFixedWidth(220);
    }

    auto command = [this](const char *name, const QString &caption) {
        auto *button = new QPushButton(caption, this);
        button->setObjectName(name);
        // In a dialog, Enter presses an auto-default button. Here Enter moves between fields and
        // cells, so the buttons must not take it.
        button->setAutoDefault(false);
        return button;
    };
    BitBtn4 = command("BitBtn4", kind.resetCaption);
    BitBtn5 = kind.printing ? command("BitBtn5", QStringLiteral("打印预览")) : nullptr;
    BitBtn6 = command("BitBtn6", kind.saveCaption);
    BitBtn8 = kind.printing ? command("BitBtn8", kind.designCaption) : nullptr;
    BitBtn9 = command("BitBtn9", QStringLiteral("返回"));
    auto *commands = new QVBoxLayout;
    for (QPushButton *button : {BitBtn4, BitBtn5, BitBtn6, BitBtn8, BitBtn9})
        if (button)
            commands->addWidget(button);
    commands->addStretch(1);

    m_top = new QHBoxLayout;
    if (GroupBox4)
        m_top->addWidget(GroupBox4);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(pg1, 1);
    bottom->addLayout(commands);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_top);

    GroupBox1 = nullptr;
    BitBtn1 = BitBtn2 = BitBtn3 = BitBtn13 = nullptr;
    if (kind.panel) {
        GroupBox1 = new QGroupBox(kind.panel->caption, this);
        GroupBox1->setObjectName("GroupBox1");
        BitBtn1 = command("BitBtn1", QStringLiteral("输入完一行确定"));
        BitBtn2 = command("BitBtn2", QStringLiteral("重填一行"));
        BitBtn3 = command("BitBtn3", QStringLiteral("修改"));
        BitBtn13 = command("BitBtn13", QStringLiteral("删除一行"));
        auto *panelLayout = new QVBoxLayout(GroupBox1);
        auto *buttons = new QHBoxLayout;
        for (QPushButton *button : {BitBtn1, BitBtn2, BitBtn3, BitBtn13}) {
            button->setParent(GroupBox1);
            buttons->addWidget(button);
        }
        buttons->addStretch(1);
        panelLayout->addLayout(buttons);
        for (const QString &hint : kind.panel->hints) {
            auto *label = new QLabel(hint, GroupBox1);
            QPalette red = label->palette();
            red.setColor(QPalette::WindowText, Qt::red);
            label->setPalette(red);
            panelLayout->addWidget(label);
        }
        layout->addWidget(GroupBox1);
        DBGrid1->setToolTip(QStringLiteral("双击可以修改一条记录"));
        connect(BitBtn1, &QPushButton::clicked, this, [this] { RunCommand(this, [this] { addPanelLine(); }); });
        connect(BitBtn2, &QPushButton::clicked, this, [this] { RunCommand(this, [this] { clearPanel(); }); });
        connect(BitBtn3, &QPushButton::clicked, this, &DocumentEditor::BitBtn3Click);
        connect(BitBtn13, &QPushButton::clicked, this,
                [this] { RunCommand(this, [this] { deleteCurrentRow(); }); });
        // Goes through the button's click, so a double click and the button run the same checks in
        // BitBtn3Click.
        connect(DBGrid1, &DataGrid::cellDoubleClicked, BitBtn3, &QPushButton::click);
        if (kind.panel->downArrowAdds)
            qApp->installEventFilter(this);
    }

    layout->addLayout(bottom, 1);
    sb1 = nullptr;
    if (!kind.statusTotals.isEmpty()) {
        sb1 = new PanelStatusBar(this);
        sb1->setObjectName("sb1");
        sb1->setSizeGripEnabled(false);
        for (const QString &caption : kind.statusTotals) {
            // Each total takes two panels, the caption and then its value, and showTotal counts on
            // this pairing.
            sb1->addPanel(kind.statusWidth, caption);
            sb1->addPanel(kind.statusWidth, "0");
        }
        layout->addWidget(sb1);
    }

    connect(BitBtn4, &QPushButton::clicked, this, [this] { RunCommand(this, [this] { ini(); }); });
    connect(BitBtn9, &QPushButton::clicked, this, &QDialog::reject);
    // Typed values are posted on leaving a column or the grid, not just on leaving the row, so the
    // table keeps up with the grid while a row is being entered.
    connect(DBGrid1, &DataGrid::columnChanged, this, &DocumentEditor::postCurrentLine);
    connect(DBGrid1, &DataGrid::focusLeft, this, &DocumentEditor::postCurrentLine);
    if (image88)
        connect(DBGrid1, &DataGrid::cellClicked, this, &DocumentEditor::DBGrid1CellClick);
    // Lines typed into the grid: Enter walks along them, the goods cell looks
    // the goods up, and the row menu adds blank rows.
    if (!kind.panel) {
        connect(DBGrid1, &DataGrid::enterPressed, this, &DocumentEditor::DBGrid1KeyPress);
        connect(DBGrid1, &DataGrid::ellipsisClicked, this, [this] { RunCommand(this, [this] { lookUpGoods(); }); });
        if (kind.rowMenu)
            DBGrid1->setContextMenu(PopupMenu1);
    }
    if (DBGridEh1) {
        connect(DBGridEh1, &DataGrid::cellClicked, this, &DocumentEditor::postCurrentFee);
        connect(DBGridEh1, &DataGrid::columnChanged, this, &DocumentEditor::postCurrentFee);
        connect(DBGridEh1, &DataGrid::focusLeft, this, &DocumentEditor::postCurrentFee);
        DBGridEh1->setContextMenu(PopupMenu2);
    }
    for (QAction *remove : {N8, N9})
        connect(remove, &QAction::triggered, this, [this] { RunCommand(this, [this] { deleteCurrentRow(); }); });
    connect(N301, &QAction::triggered, this, &DocumentEditor::N301Click);
    connect(N302, &QAction::triggered, this, &DocumentEditor::N302Click);
}

// An editor destroyed while shown hides on the way out, and the focus
// leaving its field then emits that field's signals (an edited list's
// `activated`, a grid's `focusLeft`). By then the kind's part of the editor is
// gone: none of its controls may reach it any more. This is the last of the
// editor's own destructors, and none before it moves the focus.
DocumentEditor::~DocumentEditor()
{
    // The search goes through all levels of children. The lambdas are cut off as well, since they
    // were connected with the editor as their context. Connections between two children remain.
    for (QObject *control : findChildren<QObject *>())
        disconnect(control, nullptr, this, nullptr);
}

void DocumentEditor::setHeader(QWidget *header)
{
    // Placed to the left of the picture, taking the width that the picture's fixed 220 leaves.
    m_top->insertWidget(0, header, 1);
}

void DocumentEditor::greyed(QWidget *field)
{
    QPalette colours = field->palette();
    colours.setColor(QPalette::Base, colours.color(QPalette::Window));
    field->setPalette(colours);
}

QLineEdit *DocumentEditor::headerEdit(const char *name, bool readOnly)
{
    auto *field = new QLineEdit(this);
    field->setObjectName(name);
    if (readOnly) {
        field->setReadOnly(true);
        greyed(field);
    }
    return field;
}

QPushButton *DocumentEditor::headerButton(const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

QComboBox *DocumentEditor::headerChoice(const char *name)
{
    auto *box = new WholeEntriesComboBox(this);
    box->setObjectName(name);
    box->setMaxVisibleItems(22);
    return box;
}

QWidget *DocumentEditor::fieldRow(QWidget *first, std::initializer_list<QWidget *> rest)
{
    // The box takes over the parent of `first`, so `first` needs one already, or the box would be
    // a window of its own. The layout then moves the widgets into the box, and `first` gets the
    // spare width.
    auto *box = new QWidget(first->parentWidget());
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(first, 1);
    for (QWidget *widget : rest)
        line->addWidget(widget);
    return box;
}

void DocumentEditor::enterMoves(QWidget *field, const std::function<void()> &onEnter)
{
    OnKeyPress(field, [onEnter](QChar &key) {
        if (key != '\r')
            return;
        // The key is cleared before onEnter runs, so the Enter is already used up if onEnter moves
        // the focus or opens a window. The callback is held by value and may be a temporary.
        key = QChar();
        onEnter();
    });
}

// Every new document refills its lists, and a shop's rental categories grow
// with the years: only the names are read, and added to the list at once.
void DocumentEditor::fillChoices(QComboBox *box, const QString &sql)
{
    // The names are read completely before the box is touched, so a failing query leaves the old
    // list in place.
    QStringList choices;
    RowReader rows(dbhouse->adoconn, sql);
    while (rows.next())
        choices.append(rows.text(0));
    box->clear();
    box->addItems(choices);
    // A combo box selects the first entry when items are added to an empty list; this takes that
    // back, so that nothing counts as chosen until the operator chooses.
    box->setCurrentIndex(-1);
    if (box->isEditable())
        box->setEditText({});
}

void DocumentEditor::fillWarehouses(QComboBox *box)
{
    box->clear();
    box->addItems(WarehouseNames());
    selectItem(box, Settings->str_ckmc);
}

void DocumentEditor::fillUnits(QComboBox *box)
{
    box->clear();
    // Reads through qy, so a caller's open read in qcx is left alone.
    DataSet &qy = *dbhouse->qy;
    qy.setSql("select * from dd_fzb where bz= :bz order by nr ");
    qy.setParam("bz", QStringLiteral("商品单位"));
    qy.open();
    for (qy.first(); !qy.eof(); qy.next())
        box->addItem(qy.text("nr"));
    qy.close();
    box->setCurrentIndex(-1);
    box->setEditText({});
}

void DocumentEditor::selectItem(QComboBox *box, const QString &item)
{
    // The match is on the whole text and case-sensitive. A name not in the list gives -1, which
    // leaves the box without a selection.
    box->setCurrentIndex(box->findText(item));
}

void DocumentEditor::showTotal(int caption, const QString &total)
{
    // Total n has its value in panel 2n + 1: total 0 in panel 1, total 1 in panel 3. Kinds without
    // a status bar ignore the call.
    if (sb1)
        sb1->panel(2 * caption + 1)->setText(total);
}

QMenu *DocumentEditor::commandMenu(QAction *&first, const char *firstName, const QString &firstCaption,
                                   QAction *&second, const char *secondName, const QString &secondCaption)
{
    auto *menu = new QMenu(this);
    first = menu->addAction(firstCaption);
    first->setObjectName(firstName);
    menu->addSeparator();
    second = menu->addAction(secondCaption);
    second->setObjectName(secondName);
    return menu;
}

void DocumentEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. The flag is set before FormShow, so a show event arriving while that runs cannot
    // start it again.
    if (event->spontaneous() || m_shown)
        return;
    m_shown = true;
    CentreOnScreen(this);
    FormShow();
}

void DocumentEditor::FormShow()
{
    RunCommand(this, [this] {
        if (m_kind.panel)
            refreshLines();
        else if (!m_kind.lines.data->isActive())   // a reset or load has just read the lines
            ReopenWorkingTable(m_kind.lines);
    });
}

// However the editor closes, the line grid's dataset is closed; the working
// tables keep their rows until the next reset or load.
void DocumentEditor::done(int result)
{
    m_kind.lines.data->close();
    QDialog::done(result);
}

void DocumentEditor::addBlankLines(int count)
{
    // Zero or a negative count adds nothing, so printDocument can pass its count on untested. The
    // rows carry the number the editor shows at this moment, so the number must be set first.
    if (count > 0)
        AddBlankRows(m_kind.lines, documentNumber(), count);
}

void DocumentEditor::addBlankFees(int count)
{
    AddBlankRows(m_kind.fees, documentNumber(), count);
}

namespace {

// Posts the current row and swallows a refusal, because it runs on each change of column and loss
// of focus. Only AppError is caught, and callers are not told that a row was refused.
void postQuietly(DataSet &rows)
{
    if (!rows.isActive() || rows.isEmpty())
        return;
    try {
        rows.edit();
        rows.post();
    } catch (const AppError &) {
        // The row stays in the grid as typed; the next post tries again.
    }
}

}

void DocumentEditor::postCurrentLine()
{
    postQuietly(*m_kind.lines.data);
}

void DocumentEditor::postCurrentFee()
{
    // The fees' dataset is not tested for null; the calls here are made only where the fee grid
    // exists.
    postQuietly(*m_kind.fees.data);
}

// Brings the tables up to date with what was typed and has to succeed before they are read or
// rewritten by SQL. The open cell must be finished first, since posting before that would miss its
// text. On false the caller simply returns, as the refusal has been shown already.
bool DocumentEditor::postEntries()
{
    // A refused cell on the page not shown comes to the front with its refusal.
    for (DataGrid *grid : {DBGrid1, DBGridEh1})
        if (grid && !grid->finishEditing())
            return false;
    postCurrentLine();
    if (DBGridEh1)
        postCurrentFee();
    return true;
}

// Enter moves along the line: the goods column looks the goods up, the
// columns up to the last entry column move right, that one to the next line.
void DocumentEditor::DBGrid1KeyPress(const QString &field)
{
    if (field.compare(m_kind.goodsColumn, Qt::CaseInsensitive) == 0) {
        RunCommand(this, [this] { lookUpGoods(); });
        return;
    }
    // Positions are counted among the visible columns, so hidden ones are skipped. With columns 0,
    // 2 and 5 visible and 5 the last entry column, Enter in 2 (position 1 of 2) goes to 5, and
    // Enter in 5 goes to the goods column of the next row.
    const QList<int> shown = DBGrid1->visibleColumns();
    const int here = int(shown.indexOf(DBGrid1->columnOf(field)));
    const int last = int(shown.indexOf(DBGrid1->columnOf(m_kind.lastEntryColumn)));
    const int row = DBGrid1->currentIndex().row();
    // A hidden or unknown column gives -1, and columns after the last entry column are not part of
    // the walk: Enter does nothing in these cases.
    if (here < 0 || last < 0 || here > last)
        return;
    if (here < last)
        DBGrid1->setCurrentCell(row, DBGrid1->column(shown.at(here + 1)).field);
    else
        DBGrid1->setCurrentCell(row + 1, m_kind.goodsColumn);
}

// ---- The line panel ----------------------------------------------------------

void DocumentEditor::setLinePanel(QWidget *fields, const PanelCommands &commands)
{
    // For kinds with a panel only, as GroupBox1 is null without one. It must be called before a
    // panel button is used, since addPanelLine, clearPanel and BitBtn3Click work through these
    // commands. The fields go in at position 0, above the buttons and hints.
    m_panel = commands;
    fields->setParent(GroupBox1);
    static_cast<QBoxLayout *>(GroupBox1->layout())->insertWidget(0, fields);
}

// Loads a stored document for changing: reads its header, replaces the working lines with copies
// of the stored ones, resets the editor and lets `fill` set the header fields. `fill` is handed
// qcx itself, so it must take what it needs before calling something that uses qcx.
void DocumentEditor::loadStored(const StoredDocument &stored, const QString &number,
                                const std::function<void()> &reset,
                                const std::function<void(const DataSet &header)> &fill)
{
    DataSet &qcx = *dbhouse->qcx;
    const auto readHeader = [&] {
        qcx.setSql(stored.header);
        for (const QString &key : parametersOf(stored.header))
            qcx.setParam(key, number);
        qcx.open();
    };
    readHeader();
    // Tested before the working table is emptied, so the lines in the editor survive when the
    // document no longer exists.
    if (qcx.isEmpty())
        throw AppError(stored.vanished);
    const qlonglong loaded = qcx.integer("iid");
    {
        // Emptying and copying belong together: if the copy fails, the commit is not reached and
        // the table is not left empty or half filled.
        Transaction local(dbhouse->adobd);
        EmptyWorkingTable(m_kind.lines);
        CopyStoredRows(stored.lines, number, stored.insert, stored.fixed);
        local.commit();
    }
    reset();
    // Read again because CopyStoredRows has reused and closed qcx, and the reset may use it too
    // when it refills lists.
    readHeader();
    fill(qcx);
    qcx.close();
    // Set last, so the iid does not change when the reset or `fill` throws, and a reset that
    // clears it cannot undo it.
    loadedIid = loaded;
}

void DocumentEditor::refreshLines()
{
    // The total is summed from the table, not the grid, so unposted typing is not in it. Only the
    // first total is set here, and it is the quantity.
    ReopenWorkingTable(m_kind.lines);
    if (sb1)
        showTotal(0, SumWorkingLines(m_kind.lines.table, m_kind.quantityColumn, m_kind.amountColumn).quantity.text());
}

void DocumentEditor::addPanelLine()
{
    if (!postEntries())
        return;
    // No value means the panel refused the entry: nothing is inserted and the fields stay as
    // typed. They also stay if the insert throws, since they are cleared only after it.
    const std::optional<QVariantMap> line = m_panel.add();
    if (!line)
        return;
    insertPanelRow(*line);
    clearPanel();
}

void DocumentEditor::insertPanelRow(const QVariantMap &values)
{
    // The keys of `values` must be the parameter names of the panel's insert. The grid does not
    // show the new row until refreshLines has run.
    DataSet &qinsbd = *dbhouse->qinsbd;
    qinsbd.setSql(m_kind.panel->insertSql);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        qinsbd.setParam(it.key(), it.value());
    qinsbd.execute();
}

void DocumentEditor::clearPanel()
{
    m_panel.clear();
    refreshLines();
}

void DocumentEditor::BitBtn3Click()
{
    DataSet &lines = *m_kind.lines.data;
    // postEntries stands last in the test, so nothing is posted when there is no line to change.
    if (!lines.isActive() || lines.isEmpty() || !postEntries())
        return;
    RunCommand(this, [this] { m_panel.change(); });
}

void DocumentEditor::changeCurrentLine(const QString &update, QVariantMap values)
{
    // The iid comes from the dataset's current row and replaces one the caller may have put in
    // `values`, which is why the map is taken by value. The row must not have moved since the
    // operator chose it, and `update` has to limit itself by :iid.
    values.insert("iid", m_kind.lines.data->integer("iid"));
    DataSet &qupbd = *dbhouse->qupbd;
    qupbd.setSql(update);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        qupbd.setParam(it.key(), it.value());
    qupbd.execute();
    refreshLines();
}

// The window sees each key before the focused control does, which still
// gets it; not while a box of its own is open over it.
bool DocumentEditor::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sits on the application and sees events for all its objects. Comparing with the
    // focus widget picks out one delivery, as an unhandled key also travels up to the parents and
    // would add the line more than once. It also proves that the object is a widget, which the
    // cast after it depends on.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down
        && watched == QApplication::focusWidget() && isActiveWindow()
        && isAncestorOf(static_cast<QWidget *>(watched))) {
        const QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == this)
            BitBtn1->click();
    }
    return QDialog::eventFilter(watched, event);
}

void DocumentEditor::DBGrid1CellClick()
{
    DataSet &lines = *m_kind.lines.data;
    if (!lines.isActive() || lines.isEmpty())
        return;
    RunCommand(this, [this, &lines] { ShowGoodsPicture(image88, lines.text(m_kind.goodsColumn)); });
}

// Acts on the grid of the page shown.
void DocumentEditor::deleteCurrentRow()
{
    // TabSheet2 exists even for kinds without fees, so the fee grid is tested first.
    const bool fees = DBGridEh1 && pg1->currentWidget() == TabSheet2;
    const WorkingTable &working = fees ? m_kind.fees : m_kind.lines;
    DataSet &rows = *working.data;
    if (!rows.isActive() || rows.isEmpty())
        return;
    if (!Dialogs::question(DeleteQuestion, this))
        return;
    rows.remove();
    if (m_kind.panel)
        refreshLines();
    else
        ReopenWorkingTable(working);
    if (!m_kind.deletedMessage.isEmpty())
        Dialogs::message(m_kind.deletedMessage, this);
}

void DocumentEditor::N301Click()
{
    // The reopening below reads the table afresh, so what is typed has to be in it first or it
    // would be lost.
    if (!postEntries())
        return;
    RunCommand(this, [this] {
        addBlankLines(30);
        ReopenWorkingTable(m_kind.lines);
    });
}

void DocumentEditor::N302Click()
{
    if (!postEntries())
        return;
    RunCommand(this, [this] {
        addBlankFees(30);
        ReopenWorkingTable(m_kind.fees);
    });
}

void DocumentEditor::reopenWorkingTables()
{
    // With a panel the lines go through refreshLines, so the status total follows the rows, also
    // after a rollback.
    if (m_kind.panel)
        refreshLines();
    else
        ReopenWorkingTable(m_kind.lines);
    if (m_kind.fees.exists())
        ReopenWorkingTable(m_kind.fees);
}

void DocumentEditor::printDocument(const std::function<bool()> &stage, Report &report, const QString &templateName,
                                   int blankLines)
{
    DataSet &lines = *m_kind.lines.data;
    // What was typed last counts, also when the print is refused.
    if (!lines.isActive() || lines.isEmpty() || !postEntries())
        return;
    Transaction local(dbhouse->adobd);
    try {
        // On false it leaves at once: nothing is previewed, committed or read again. `stage`
        // reports its own reason.
        if (!stage())
            return;
        // Without a template name the preview is skipped, but the staging is still committed and
        // the blank rows are added.
        if (!templateName.isEmpty())
            PreviewReport(report, templateName, this);
        // Blank rows are added after the preview call, so the operator can go on entering without
        // their being part of what was staged for the print.
        addBlankLines(blankLines);
        if (m_kind.fees.exists())
            addBlankFees(30);
        local.commit();
    } catch (const AppError &) {
        // Rolled back by hand before the tables are read again; left to the end of the scope, the
        // grids would show rows that are about to be undone.
        local.rollback();
        reopenWorkingTables();
        throw;
    }
    reopenWorkingTables();
}

void DocumentEditor::saveDocument(const QString &name, const std::function<Stored()> &store)
{
    if (!postEntries())
        return;
    // Remembered from before storing, because `store` may return another number. If 12 was shown
    // and 13 comes back, the message at the end tells the operator about both.
    const QString number = documentNumber();
    // The grids show the outcome once, not each step of it.
    const DataGrid::Freeze lines(DBGrid1), fees(DBGridEh1);
    // Covers the working tables from the storing to the reset, so either failure brings back the
    // lines as they were typed.
    Transaction local(dbhouse->adobd);
    const auto restore = [this, &local] {
        local.rollback();
        reopenWorkingTables();
    };
    Stored stored;
    try {
        stored = store();
    } catch (const AppError &) {
        // Nothing counts as stored at this point, so the document number and loadedIid are left as
        // they were.
        restore();
        throw;
    }
    // Committed: the editor holds the stored document from here on, so that
    // saving again after a failing reset replaces it rather than storing it
    // a second time.
    setDocumentNumber(stored.number);
    loadedIid = stored.iid;
    try {
        // The reset shares the transaction with the staging done by `store`, and the commit
        // follows only when both have succeeded.
        ini();
        local.commit();
    } catch (const AppError &error) {
        restore();
        // Set a second time because the reset may have changed both before it failed, and a
        // rollback restores tables, not members.
        setDocumentNumber(stored.number);
        loadedIid = stored.iid;
        // The message says first that the document is saved, and under which number, so that the
        // failure of the reset is not taken for a failure to save. The final message about a
        // changed number is not reached on this path.
        throw AppError(QStringLiteral("%1%2已保存，但%3时出错：%4")
                           .arg(name, stored.number, m_kind.resetCaption, error.message()),
                       error.detail());
    }
    if (stored.number != number)
        Dialogs::message(QStringLiteral("%1号%2已被其他电脑保存，本单已改存为%1号%3！").arg(name, number, stored.number),
                         this);
}
