/*
 * Runs a window with a list of documents above and the lines and fees of one document below, for
 * whichever kind a subclass describes. The first show fills in dates and warehouses and starts
 * query, which reads the headers and hands the first number to loadDetails. A click on a header
 * loads that document's details, and the buttons call the virtual hooks for adding, changing and
 * deleting before the list is read again. SQL, columns and data sets come from m_kind. The data
 * sets are borrowed, so they are closed here but not deleted.
 */
#include "slips/doclist.h"

#include "core/FormFrame.h"
#include "core/dbware.h"
#include "masterdata/command.h"
#include "masterdata/goodspicture.h"
#include "platform/base/clock.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/imaging/pictureview.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/gridexport.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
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

// Serves as the first entry of the warehouse box and as the text query compares with; when it is
// chosen, no warehouse condition is added.
const QString AllWarehouses = QStringLiteral("所有");

DataGrid *listGrid(QWidget *parent, const char *name, QList<DataGrid::Column> columns, DataSet *data,
                   int fontPixels)
{
    auto *grid = new DataGrid(parent);
    grid->setObjectName(name);
    // columns is a copy, so making every column read only leaves the caller's description
    // unchanged.
    for (DataGrid::Column &column : columns)
        column.readOnly = true;
    QFont font = grid->font();
    font.setPixelSize(fontPixels);
    grid->setFont(font);
    grid->setColumns(columns);
    grid->setDataSet(data);
    grid->setRowSelect(true);
    return grid;
}

}

// The description is copied into m_kind because queries need it long after construction; a
// temporary such as the result of SlipListKind() may therefore be passed. The data set pointers in
// it must stay valid until the window has closed.
DocumentList::DocumentList(const DocumentListKind &kind, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kind.caption);

    GroupBox1 = new QGroupBox(QStringLiteral("查询条件"), this);
    GroupBox1->setObjectName("GroupBox1");
    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, GroupBox1);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    createFilter(GroupBox1, kind.lookUpParty, kind.partyName);
    cbck = new QComboBox(GroupBox1);
    cbck->setObjectName("cbck");
    // The operator may type a name that is not in the list. NoInsert keeps Enter from adding it as
    // an entry, and removing the completer keeps Qt from extending a typed "A1" to "A10".
    cbck->setEditable(true);
    cbck->setInsertPolicy(QComboBox::NoInsert);
    cbck->setCompleter(nullptr);
    cbck->setMaxVisibleItems(12);
    spSkinButton5 = button("spSkinButton5", QStringLiteral("查询"));
    spSkinButton2 = button("spSkinButton2", QStringLiteral("新增"));
    spSkinButton6 = button("spSkinButton6", QStringLiteral("修改/重打印"));
    spSkinButton3 = button("spSkinButton3", kind.headerExport);
    spSkinButton7 = button("spSkinButton7", QStringLiteral("导出明细"));
    spSkinButton1 = button("spSkinButton1", QStringLiteral("删除"));
    spSkinButton4 = button("spSkinButton4", QStringLiteral("返回"));
    Label8 = new QLabel(QStringLiteral("提示：请先点击“新增”按钮"), GroupBox1);
    Label8->setObjectName("Label8");
    Label8->setStyleSheet("color: red");

    auto *filters = new QGridLayout(GroupBox1);
    placeFilter(filters, 0, kind.partyLabel, kind.numberLabel);
    filters->addWidget(new QLabel(QStringLiteral("仓库名"), GroupBox1), 1, 4, Qt::AlignRight);
    filters->addWidget(cbck, 1, 5);
    auto *commands = new QHBoxLayout;
    for (QPushButton *command :
         {spSkinButton5, spSkinButton2, spSkinButton6, spSkinButton3, spSkinButton7, spSkinButton1, spSkinButton4})
        commands->addWidget(command);
    commands->addWidget(Label8);
    commands->addStretch(1);
    filters->addLayout(commands, 2, 0, 1, 6);

    GroupBox2 = new QGroupBox(kind.headerGroup, this);
    GroupBox2->setObjectName("GroupBox2");
    dbgrid3 = listGrid(GroupBox2, "dbgrid3", kind.headerColumns, kind.headers, 12);
    (new QVBoxLayout(GroupBox2))->addWidget(dbgrid3);

    GroupBox3 = new QGroupBox(kind.detailGroup, this);
    GroupBox3->setObjectName("GroupBox3");
    pg1 = new QTabWidget(GroupBox3);
    pg1->setObjectName("pg1");
    auto *linesPage = new QWidget(pg1);
    linesPage->setObjectName("TabSheet1");
    DBGrid2 = listGrid(linesPage, "DBGrid2", kind.lineColumns, kind.lines, 12);
    // The cast is not checked at run time, so GoodsPictureBox has to return a QGroupBox. It also
    // sets image88, which DBGrid2CellClick needs later.
    GroupBox4 = static_cast<QGroupBox *>(
        GoodsPictureBox(QStringLiteral("商品图片(点击左边一行商品记录会显示出图片)"), image88, linesPage));
    GroupBox4->setObjectName("GroupBox4");
    auto *linesLayout = new QHBoxLayout(linesPage);
    linesLayout->addWidget(DBGrid2, 1);
    linesLayout->addWidget(GroupBox4);
    pg1->addTab(linesPage, kind.linesPage);
    // Stays null for a kind without fees; setFooters and the connections below test for that
    // before they use the grid.
    DBGridEh1 = nullptr;
    if (kind.fees) {
        auto *feesPage = new QWidget(pg1);
        feesPage->setObjectName("TabSheet2");
        DBGridEh1 = listGrid(feesPage, "DBGridEh1", kind.feeColumns, kind.fees, 14);
        // The fee grid departs from listGrid's default here: single cells are selected, not whole
        // rows.
        DBGridEh1->setRowSelect(false);
        DBGridEh1->setWheelMovesRows(false);
        (new QVBoxLayout(feesPage))->addWidget(DBGridEh1);
        pg1->addTab(feesPage, QStringLiteral("其他费用"));
    }
    PopupMenu1 = new QMenu(this);
    N1 = PopupMenu1->addAction(QStringLiteral("导出其他费用"));
    N1->setObjectName("N1");
    (new QVBoxLayout(GroupBox3))->addWidget(pg1);

    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(GroupBox2);
    split->addWidget(GroupBox3);
    // The splitter treats these as proportions: with about 1050 pixels to share, the headers get
    // about 600 and the details about 450.
    split->setSizes({400, 300});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(split, 1);

    connect(spSkinButton5, &QPushButton::clicked, this, &DocumentList::BitBtn1Click);
    connect(dbgrid3, &DataGrid::cellClicked, this, &DocumentList::dbgrid3CellClick);
    connect(DBGrid2, &DataGrid::cellClicked, this, &DocumentList::DBGrid2CellClick);
    connect(spSkinButton2, &QPushButton::clicked, this, &DocumentList::spSkinButton2Click);
    connect(spSkinButton6, &QPushButton::clicked, this, &DocumentList::spSkinButton6Click);
    connect(spSkinButton1, &QPushButton::clicked, this, &DocumentList::spSkinButton1Click);
    connect(spSkinButton3, &QPushButton::clicked, this, [this] { exportGrid(dbgrid3); });
    connect(spSkinButton7, &QPushButton::clicked, this, [this] { exportGrid(DBGrid2); });
    connect(spSkinButton4, &QPushButton::clicked, this, [this] { CloseChildWindow(this); });
    // Without a fee grid the menu and its action still exist, but nothing opens them.
    if (DBGridEh1) {
        connect(N1, &QAction::triggered, this, [this] { exportGrid(DBGridEh1); });
        connect(DBGridEh1, &DataGrid::contextMenuRequested, this,
                [this](int, const QString &, const QPoint &at) { PopupMenu1->popup(at); });
    }
}

DocumentList::~DocumentList() = default;

void DocumentList::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Keeps a later show from resetting the dates and the warehouse the operator has chosen.
    if (!FirstShow(event, m_shown))
        return;
    FormShow();
}

void DocumentList::closeEvent(QCloseEvent *event)
{
    // Footers go off before any data set is closed. The loop tests each pointer because a kind
    // without fees has a null one.
    setFooters(false, true);
    for (DataSet *data : {m_kind.headers, m_kind.lines, m_kind.fees})
        if (data)
            data->close();
    QWidget::closeEvent(event);
}

// Opens on the documents of the last 180 days in every warehouse.
void DocumentList::FormShow()
{
    const QDate today = Clock::today();
    Edit2->setText(today.addDays(-180).toString("yyyy-MM-dd"));
    Edit3->setText(today.toString("yyyy-MM-dd"));
    // Runs as a command of its own, ahead of the first search. The entry for all warehouses is
    // added before the database is read, so it always comes first in the box.
    RunCommand(this, [this] {
        cbck->clear();
        cbck->addItem(AllWarehouses);
        DataSet &qcx = *dbhouse->qcx;
        qcx.setSql("select * from dd_ckmcb order by ckmc ");
        qcx.open();
        for (qcx.first(); !qcx.eof(); qcx.next())
            cbck->addItem(qcx.text("ckmc"));
        // qcx belongs to the data module and not to this window, so it is closed as soon as the
        // names are copied.
        qcx.close();
        // Selects the entry for all warehouses, so the first search is not narrowed to one of
        // them.
        cbck->setCurrentIndex(0);
    });
    BitBtn1Click();
}

// headers says whether the upper grid is included. loadDetails passes false, so the totals of the
// document list stay up while only the lower grids are reloaded.
void DocumentList::setFooters(bool active, bool headers)
{
    if (headers)
        dbgrid3->setFootersActive(active);
    DBGrid2->setFootersActive(active);
    if (DBGridEh1)
        DBGridEh1->setFootersActive(active);
}

// Tests isActive first, because after a failed search the data set may be closed; the button
// handlers rely on this before they read the current row.
bool DocumentList::hasHeaderRow() const
{
    return m_kind.headers->isActive() && !m_kind.headers->isEmpty();
}

void DocumentList::BitBtn1Click()
{
    RunCommand(this, [this] { query(); });
}

// Texts are used as typed: a field of blanks filters on blanks.
void DocumentList::query()
{
    setFooters(false, true);
    DataSet &headers = *m_kind.headers;
    headers.close();
    headers.setSql(m_kind.headerSql);
    const QString party = Edit4->text();
    // The party code is matched from its start, the other two anywhere. These parameter names are
    // fixed, so the headerSql of every kind must contain :khbh, :khmc and :pyzjh.
    headers.setParam("khbh", party + "%");
    headers.setParam("khmc", "%" + party + "%");
    headers.setParam("pyzjh", "%" + party + "%");
    // Adds its conditions to the SQL with "and", so headerSql must end where one can follow, with
    // its own "or" terms in parentheses.
    restrictQuery(headers, m_kind.numberField);
    // The warehouse is compared for equality, so typing part of a name does not find the
    // warehouses that contain it.
    if (cbck->currentText() != AllWarehouses) {
        headers.addSql(" and ckmc= :ckmc ");
        headers.setParam("ckmc", cbck->currentText());
    }
    // Comes after all conditions, which could not follow it. The first row, whose details are
    // shown next, is thus the one with the lowest number.
    headers.addSql(" order by " + m_kind.numberField + " ");
    headers.open();
    headers.first();
    dbgrid3->setFootersActive(true);
    // Runs for an empty result too, so the lines and fees of the previous search do not stay on
    // screen. SelectedDocNo is left alone, since only a click sets it.
    loadDetails(headers.text(m_kind.numberField));
}

// Replaces the lines and, where the kind has them, the fees with those of one document. Both
// queries bind the same number, each under its own parameter name. The lower footers are off from
// before the first close until both data sets are open.
void DocumentList::loadDetails(const QString &number)
{
    setFooters(false, false);
    DataSet &lines = *m_kind.lines;
    lines.close();
    lines.setSql(m_kind.linesSql);
    lines.setParam(m_kind.linesParam, number);
    lines.open();
    if (DataSet *fees = m_kind.fees) {
        fees->close();
        fees->setSql(m_kind.feesSql);
        fees->setParam(m_kind.feesParam, number);
        fees->open();
    }
    setFooters(true, false);
}

// Only a click loads the lines and fees; the keys and the wheel leave them.
void DocumentList::dbgrid3CellClick()
{
    if (!hasHeaderRow())
        return;
    // Kept as a member because it must survive the next search: spSkinButton6Click uses it to find
    // the row again.
    SelectedDocNo = m_kind.headers->text(m_kind.numberField);
    RunCommand(this, [this] { loadDetails(SelectedDocNo); });
}

void DocumentList::DBGrid2CellClick()
{
    ShowCurrentGoodsPicture(image88, *m_kind.lines, this);
}

void DocumentList::spSkinButton2Click()
{
    RunCommand(this, [this] { newDocument(); });
    // Stands outside the command, so the list is read again whether or not the operator stored
    // anything in the editor.
    BitBtn1Click();
}

// The current row, clicked or reached by the keys; afterwards the list goes
// back to the document clicked last.
void DocumentList::spSkinButton6Click()
{
    if (!hasHeaderRow())
        return;
    // Copied out before the editor runs, because the search afterwards closes the headers it was
    // read from. The lambda may hold it by reference since RunCommand is done before this method
    // goes on.
    const QString number = m_kind.headers->text(m_kind.numberField);
    RunCommand(this, [this, &number] { modifyDocument(number); });
    BitBtn1Click();
    // Tested again, since the new search may have found nothing. If A was clicked and the keys
    // then moved to B, B is edited and the cursor afterwards returns to A.
    if (hasHeaderRow())
        m_kind.headers->locate(m_kind.numberField, SelectedDocNo, true);
}

// An empty text means no objection. A subclass that returns a message stops the deletion before
// the operator is asked.
QString DocumentList::deleteRefusal(const QString &)
{
    return {};
}

void DocumentList::spSkinButton1Click()
{
    if (!hasHeaderRow())
        return;
    // Number and iid are read before the question is shown, so the row deleted is the one that was
    // current when the button was pressed.
    const QString number = m_kind.headers->text(m_kind.numberField);
    const qlonglong iid = m_kind.headers->integer("iid");
    // Lives outside the command to carry the answer out of it. After a refusal or a no, the list
    // stays as it is; after a yes it is read again, even when deleteDocument threw, so it shows
    // what is really stored.
    bool confirmed = false;
    RunCommand(this, [this, &number, iid, &confirmed] {
        if (const QString refusal = deleteRefusal(number); !refusal.isEmpty()) {
            Dialogs::message(refusal, this);
            return;
        }
        confirmed = Dialogs::question(QStringLiteral("您确定要删除你选择的这条记录吗？"), this);
        if (!confirmed)
            return;
        deleteDocument(number, iid);
    });
    if (confirmed)
        BitBtn1Click();
}

// Serves the header, line and fee grids alike. A grid with no data set, a closed one or no rows is
// passed over without a message.
void DocumentList::exportGrid(DataGrid *grid)
{
    const DataSet *data = grid->dataSet();
    if (data && data->isActive() && !data->isEmpty())
        ExportGridToFile(grid);
}
