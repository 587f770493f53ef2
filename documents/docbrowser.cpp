/*
 * Shows a list of documents with the details of one of them, driven by a DocumentListKind that
 * supplies the datasets, statements, columns and captions. The first show presets the dates and
 * runs the query, which fills the header grid and then loads lines, fees and an optional first
 * page for the first document; a click on a header row loads them for that one. restrictHeaders
 * and beforeLines are the hooks for special lists. Controls a kind doesn't ask for stay null, so
 * code using them must test first. The datasets come from the kind and are closed with the window.
 */
#include "documents/docbrowser.h"

#include "core/CommonFuncs.h"
#include "core/FormFrame.h"
#include "core/dbware.h"
#include "masterdata/command.h"
#include "masterdata/goodspicture.h"
#include "platform/base/clock.h"
#include "platform/db/dataset.h"
#include "platform/imaging/pictureview.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/panelstatusbar.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Nothing locks every column, TickBoxes leaves just the check box columns open, and Declared keeps
// the readOnly flags the columns came with.
enum class Editable { Nothing, TickBoxes, Declared };

// Takes the columns by value, so the flags changed here don't reach the caller's list. Whole rows
// are selected except with Declared, where single cells are edited.
DataGrid *listGrid(QWidget *parent, const char *name, QList<DataGrid::Column> columns, DataSet *data,
                   int fontPixels, Editable editable)
{
    auto *grid = new DataGrid(parent);
    grid->setObjectName(name);
    for (DataGrid::Column &column : columns)
        if (editable == Editable::Nothing || (editable == Editable::TickBoxes && !column.checkBox))
            column.readOnly = true;
    QFont font = grid->font();
    font.setPixelSize(fontPixels);
    grid->setFont(font);
    grid->setColumns(columns);
    grid->setDataSet(data);
    grid->setRowSelect(editable != Editable::Declared);
    grid->setEditing(editable == Editable::Declared);
    return grid;
}

}

namespace {

// The statement stays set from one document to the next: reopened with the
// new number, the grid over the dataset is reset once, not closed and opened.
void reopenFor(DataSet &data, const QString &sql, const QVariantMap &params)
{
    // A closed dataset or a different statement gets the text set anew; otherwise only the
    // parameters change before the reopening.
    if (!data.isActive() || data.sql() != sql)
        data.setSql(sql);
    for (auto param = params.cbegin(); param != params.cend(); ++param)
        data.setParam(param.key(), param.value());
    data.open();
}

}

// Only a Text footer gets the label 合计:. A Sum footer has an empty text here.
DataGrid::Column ListColumn(const char *field, const QString &title, int width, DataGrid::Footer footer)
{
    return {.field = field, .title = title, .width = width, .footer = footer,
            .footerText = footer == DataGrid::Footer::Text ? QStringLiteral("合计:") : QString()};
}

// The field names are fixed, so a statement for these lines must deliver them under these names;
// only the title and prefix of the document number vary. The footer labels the first column and
// totals je.
QList<DataGrid::Column> RentalLineColumns(const QString &numberTitle, const QString &numberPrefix)
{
    using Footer = DataGrid::Footer;
    return {
        ShowDocNosWhole(ListColumn("xsdh", numberTitle, 135, Footer::Text), numberPrefix, 4),
        ListColumn("ph", QStringLiteral("设备类别"), 80),
        ListColumn("spbh", QStringLiteral("设备编号"), 80),
        ListColumn("spmc", QStringLiteral("设备名称"), 140),
        ListColumn("xhgg", QStringLiteral("型号规格"), 90),
        ListColumn("dw", QStringLiteral("单位"), 50),
        ListColumn("sl", QStringLiteral("数量"), 60),
        ListColumn("dj", QStringLiteral("租赁单价/天"), 80),
        ListColumn("ts", QStringLiteral("天数"), 50),
        ListColumn("je", QStringLiteral("金额"), 90, Footer::Sum),
        ListColumn("ckmc", QStringLiteral("仓库名称"), 80),
    };
}

QList<DataGrid::Column> RentalFeeColumns()
{
    using Footer = DataGrid::Footer;
    return {
        ListColumn("fymc", QStringLiteral("其他费用名称"), 200, Footer::Text),
        ListColumn("je", QStringLiteral("金额"), 90, Footer::Sum),
        ListColumn("bzsm", QStringLiteral("备注"), 240),
    };
}

// Adds a condition beginning with "and", so the statement must already have a where clause and no
// order by yet. An open amount of 0 or less counts as paid, 0.01 as unpaid, and a null amount
// meets neither condition. All adds neither text nor parameter.
void RestrictByPayment(DataSet &headers, PaymentFilter filter)
{
    if (filter == PaymentFilter::All)
        return;
    headers.addSql(filter == PaymentFilter::Paid ? " and wfkje<= :wfkje " : " and wfkje> :wfkje ");
    headers.setParam("wfkje", 0.0);
}

DocumentBrowser::DocumentBrowser(const DocumentListKind &kind, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kind.caption);

    GroupBox1 = new QGroupBox(QStringLiteral("查询条件"), this);
    GroupBox1->setObjectName("GroupBox1");
    createFilter(GroupBox1, kind.lookUpParty, kind.partyName, kind.filter);
    spSkinButton5 = command("spSkinButton5", QStringLiteral("查询"));
    spSkinButton3 = command("spSkinButton3", kind.headerExport);
    const bool linesOnly = kind.exports == DocumentListKind::Exports::LinesOnly;
    // Stays null when a list exports only its lines; placeCommands skips null entries.
    spSkinButton7 = nullptr;
    if (!linesOnly) {
        spSkinButton7 = command("spSkinButton7", QStringLiteral("导出明细"));
        // Replaces the object name just given by command(), as this name depends on the kind.
        spSkinButton7->setObjectName(kind.linesExportName);
    }
    spSkinButton4 = command("spSkinButton4", QStringLiteral("返回"));

    auto *filterBar = new QVBoxLayout(GroupBox1);
    filterGrid = new QGridLayout;
    placeFilter(filterGrid, 0, kind.partyLabel, kind.numberLabel);
    filterBar->addLayout(filterGrid);
    m_commands = new QHBoxLayout;
    filterBar->addLayout(m_commands);
    placeCommands({spSkinButton5, spSkinButton3, spSkinButton7, spSkinButton4});

    GroupBox2 = new QGroupBox(kind.headerGroup, this);
    GroupBox2->setObjectName("GroupBox2");
    dbgrid3 = listGrid(GroupBox2, "dbgrid3", kind.headerColumns, kind.headers, 12, Editable::TickBoxes);
    auto *headerLayout = new QVBoxLayout(GroupBox2);
    headerLayout->addWidget(dbgrid3);
    // Without a caption for the total there is no status bar, and query() then skips the sum.
    // Panel 0 holds the caption, panel 1 the figure.
    sb1 = nullptr;
    if (!kind.statusTotalCaption.isEmpty()) {
        sb1 = new PanelStatusBar(GroupBox2);
        sb1->setObjectName("sb1");
        sb1->setSizeGripEnabled(false);
        sb1->addPanel(200, kind.statusTotalCaption);
        sb1->addPanel(200, "0");
        headerLayout->addWidget(sb1);
    }

    GroupBox3 = new QGroupBox(kind.detailGroup, this);
    GroupBox3->setObjectName("GroupBox3");
    pg1 = new QTabWidget(GroupBox3);
    pg1->setObjectName("pg1");
    auto *linesPage = new QWidget(pg1);
    linesPage->setObjectName("TabSheet1");
    DBGrid2 = listGrid(linesPage, "DBGrid2", kind.lineColumns, kind.lines, 12,
                       kind.linesEditable ? Editable::Declared : Editable::Nothing);
    auto *linesLayout = new QHBoxLayout(linesPage);
    linesLayout->addWidget(DBGrid2, 1);
    GroupBox4 = nullptr;
    // Stays null for a kind without pictures; the click handler of the lines grid is connected
    // only when it is set.
    image88 = nullptr;
    if (kind.picture) {
        GroupBox4 = static_cast<QGroupBox *>(
            GoodsPictureBox(QStringLiteral("商品图片(点击左边一行商品记录会显示出图片)"), image88, linesPage));
        GroupBox4->setObjectName("GroupBox4");
        linesLayout->addWidget(GroupBox4);
    }
    DBGridEh2 = nullptr;
    firstPanel = nullptr;
    // Added before the lines page, so it is the leftmost tab and the one shown at first.
    if (kind.firstPage) {
        auto *page = new QWidget(pg1);
        page->setObjectName("TabSheet0");
        DBGridEh2 = listGrid(page, "DBGridEh2", kind.firstPage->columns, kind.firstPage->data, 12, Editable::Nothing);
        DBGridEh2->setWheelMovesRows(false);
        firstPanel = new QWidget(page);
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->addWidget(DBGridEh2, 1);
        pageLayout->addWidget(firstPanel);
        pg1->addTab(page, kind.firstPage->title);
    }
    pg1->addTab(linesPage, kind.linesPage);
    DBGridEh1 = nullptr;
    N1 = nullptr;
    PopupMenu1 = new QMenu(this);
    if (kind.fees) {
        auto *feesPage = new QWidget(pg1);
        feesPage->setObjectName("TabSheet2");
        DBGridEh1 = listGrid(feesPage, "DBGridEh1", kind.feeColumns, kind.fees, 14, Editable::Nothing);
        // Overrides the row selection that listGrid turns on for read-only grids.
        DBGridEh1->setRowSelect(false);
        DBGridEh1->setWheelMovesRows(false);
        (new QVBoxLayout(feesPage))->addWidget(DBGridEh1);
        pg1->addTab(feesPage, QStringLiteral("其他费用"));
        if (kind.feeMenu) {
            N1 = PopupMenu1->addAction(QStringLiteral("导出其他费用"));
            N1->setObjectName("N1");
            connect(N1, &QAction::triggered, this, [this] { exportGrid(DBGridEh1); });
            DBGridEh1->setContextMenu(PopupMenu1);
        }
    }
    (new QVBoxLayout(GroupBox3))->addWidget(pg1);

    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(GroupBox2);
    split->addWidget(GroupBox3);
    split->setSizes({400, 300});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(split, 1);

    connect(spSkinButton5, &QPushButton::clicked, this, &DocumentBrowser::BitBtn1Click);
    connect(dbgrid3, &DataGrid::cellClicked, this, &DocumentBrowser::dbgrid3CellClick);
    if (image88)
        connect(DBGrid2, &DataGrid::cellClicked, this, &DocumentBrowser::DBGrid2CellClick);
    // With LinesOnly the single export button writes the lines grid; otherwise it writes the
    // headers and spSkinButton7 writes the lines.
    if (linesOnly) {
        // The lines of the listed document, none without a listed one.
        connect(spSkinButton3, &QPushButton::clicked, this, [this] {
            if (hasHeaderRow())
                exportGrid(DBGrid2);
        });
    } else {
        connect(spSkinButton3, &QPushButton::clicked, this, [this] { exportGrid(dbgrid3); });
        connect(spSkinButton7, &QPushButton::clicked, this, [this] { exportGrid(DBGrid2); });
    }
    connect(spSkinButton4, &QPushButton::clicked, this, [this] { CloseChildWindow(this); });
}

DocumentBrowser::~DocumentBrowser() = default;

QPushButton *DocumentBrowser::command(const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, GroupBox1);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

// Can be called again with another selection or order. Deleting a layout item doesn't delete its
// button, which belongs to GroupBox1. The stretch at the end keeps the buttons to the left and is
// removed with the other items on the next call.
void DocumentBrowser::placeCommands(const QList<QWidget *> &commands)
{
    while (QLayoutItem *item = m_commands->takeAt(0))
        delete item;
    for (QWidget *command : commands)
        if (command)
            m_commands->addWidget(command);
    m_commands->addStretch(1);
}

void DocumentBrowser::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // m_shown carries the state between show events, so the opening query isn't repeated when the
    // window is shown again.
    if (!FirstShow(event, m_shown))
        return;
    FormShow();
}

void DocumentBrowser::closeEvent(QCloseEvent *event)
{
    // The totals are switched off before their datasets are closed. Fees and first page may be
    // missing, hence the null test in the loop.
    setFooters(false, true);
    for (DataSet *data : {m_kind.headers, m_kind.lines, m_kind.fees, m_kind.firstPage ? m_kind.firstPage->data : nullptr})
        if (data)
            data->close();
    QWidget::closeEvent(event);
}

void DocumentBrowser::presetDates()
{
    // Some filters have no date fields.
    if (!Edit2)
        return;
    // Read once, so both ends of the range rest on the same day. With openingDays 7, opening on
    // the 15th gives the 8th to the 15th.
    const QDate today = Clock::today();
    Edit2->setText(today.addDays(-m_kind.openingDays).toString("yyyy-MM-dd"));
    Edit3->setText(today.toString("yyyy-MM-dd"));
}

void DocumentBrowser::FormShow()
{
    presetDates();
    BitBtn1Click();
}

// Hook for further conditions, empty by default. query() calls it after the common filter and
// before the order by, so text added here still belongs to the where clause.
void DocumentBrowser::restrictHeaders(DataSet &)
{
}

// Hook that runs with the document number just before its details are loaded, and only when there
// is a document; empty by default.
void DocumentBrowser::beforeLines(const QString &)
{
}

// Switches the totals of all detail grids, and those of the header grid only on request, because
// loading the details of another document leaves the header totals valid.
void DocumentBrowser::setFooters(bool active, bool headers)
{
    if (headers)
        dbgrid3->setFootersActive(active);
    DBGrid2->setFootersActive(active);
    if (DBGridEh1)
        DBGridEh1->setFootersActive(active);
    if (DBGridEh2)
        DBGridEh2->setFootersActive(active);
}

bool DocumentBrowser::hasHeaderRow() const
{
    // isActive is tested first so that a closed dataset isn't asked for its rows.
    return m_kind.headers->isActive() && !m_kind.headers->isEmpty();
}

void DocumentBrowser::BitBtn1Click()
{
    RunCommand(this, [this] { query(); });
}

// Texts are used as typed: a field of blanks filters on blanks.
void DocumentBrowser::query()
{
    // The totals stay off while the datasets are replaced. The header footers return once the
    // headers are open, those of the details at the end of loadDetails.
    setFooters(false, true);
    DataSet &headers = *m_kind.headers;
    headers.close();
    headers.setPageRows(DataGrid::ScreenRows);
    headers.setSql(m_kind.headerSql);
    if (Edit4) {
        const QString party = Edit4->text();
        // The first parameter matches from the start, the others anywhere: "ab" gives "ab%" and
        // "%ab%". An empty field gives "%" and "%%", which accept any text but not null.
        for (const QString &param : m_kind.partyParams)
            headers.setParam(param, param == m_kind.partyParams.first() ? party + "%" : "%" + party + "%");
    }
    restrictQuery(headers, m_kind.numberField);
    restrictHeaders(headers);
    // Must stay the last addition, since conditions can't follow an order by.
    headers.addSql(" order by " + m_kind.numberField + " ");
    headers.open();
    headers.first();
    dbgrid3->setFootersActive(true);
    if (sb1)
        sb1->panel(1)->setText(headers.sum(m_kind.statusTotalField).text());
    const QString number = headers.text(m_kind.numberField);
    if (hasHeaderRow())
        beforeLines(number);
    // Called for an empty result too, so the lines of an earlier document don't remain below an
    // empty list.
    loadDetails(number);
}

void DocumentBrowser::requeryAt(const QString &number)
{
    BitBtn1Click();
    // The query puts the cursor on the first row, so the document is looked up afterwards, and
    // only if the result has rows.
    if (hasHeaderRow())
        m_kind.headers->locate(m_kind.numberField, number, true);
}

void DocumentBrowser::loadDetails(const QString &number)
{
    setFooters(false, false);
    reopenFor(*m_kind.lines, m_kind.linesSql, {{m_kind.linesParam, number}});
    if (DataSet *fees = m_kind.fees)
        reopenFor(*fees, m_kind.feesSql, {{m_kind.feesParam, number}});
    if (const auto &first = m_kind.firstPage) {
        QVariantMap params = first->fixedParams;
        // The number goes into a copy of the fixed parameters, so the kind's own set stays
        // unchanged for the next document.
        params.insert(first->param, number);
        reopenFor(*first->data, first->sql, params);
    }
    setFooters(true, false);
}

// Only a click loads the lines and fees; the keys and the wheel leave them.
void DocumentBrowser::dbgrid3CellClick()
{
    if (!hasHeaderRow())
        return;
    // Both steps below work with this stored number rather than reading the header cursor again.
    SelectedDocNo = m_kind.headers->text(m_kind.numberField);
    RunCommand(this, [this] {
        beforeLines(SelectedDocNo);
        loadDetails(SelectedDocNo);
    });
}

void DocumentBrowser::DBGrid2CellClick()
{
    // Takes the goods from the current row of the lines dataset, which the click has selected.
    ShowCurrentGoodsPicture(image88, *m_kind.lines, this);
}

void DocumentBrowser::exportGrid(DataGrid *grid)
{
    const DataSet *data = grid->dataSet();
    // A grid without data exports nothing and shows no message. Otherwise the kind's own exporter,
    // if set, takes the place of the general one.
    if (!data || !data->isActive() || data->isEmpty())
        return;
    if (m_kind.exporter)
        m_kind.exporter(grid);
    else
        ExportGridToFile(grid);
}
