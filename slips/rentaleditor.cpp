/*
 * Holds the header, the rental period, the goods lines and the loading and saving checks that
 * rental document editors share. RentalKind describes the two working tables, the constructor
 * builds and wires the header, and startNew or copyIn fills both. Shared data is read over
 * adoconn, while the lines being edited live in tables on the local connection adobd, where
 * refills of several steps run in a transaction. A save calls checkHeader first, because
 * workingDocument takes its dates and amounts from the HeaderValues returned there. The amounts
 * follow one another only once chainMoney has run.
 */
#include "slips/rentaleditor.h"

#include "core/CommonFuncs.h"
#include "core/Global.h"
#include "core/HzSpell.h"
#include "core/KeyPress.h"
#include "core/Pickdate.h"
#include "core/dbware.h"
#include "core/numberkinds.h"
#include "documents/docprint.h"
#include "masterdata/command.h"
#include "masterdata/dckcxx.h"
#include "masterdata/dckhtqb.h"
#include "platform/base/apperror.h"
#include "platform/base/clock.h"
#include "platform/base/numbertext.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/fieldbutton.h"
#include "platform/ui/formbehaviour.h"
#include "slips/moneychain.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStyle>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStringListModel>

#include <cmath>
#include <memory>
#include <utility>

namespace {

// A format for Qt's date functions, not a date; it writes the first of September 2028 as
// 2028-09-01.
const QString Today = QStringLiteral("yyyy-MM-dd");
const QString BadDateForm = QStringLiteral("格式不对，格式如：2028-09-01");
const QString BadStartDate = QStringLiteral("租赁开始日期格式不对，格式如：2028-09-01");
const QString DaysCaption = QStringLiteral("使用天数");

// Returns the message that refuses a text as a number of days, or an empty string if the text is
// acceptable. typedDays() tests the result and refuseDays() shows it, so the check and its message
// come from one place.
QString daysRefusal(const QString &text)
{
    if (text.trimmed().isEmpty())
        return DaysCaption + QStringLiteral("不能为空！");
    return NumberRefusal(NumberKind::Days, DaysCaption, text);
}
const QString ReplaceLinesQuestion =
    QStringLiteral("选择租赁项目类别将用该类别的商品替换已录入的租赁明细，您确定要继续吗？");

// Whether the focus is with a control of `window` (or a pop-up of one of
// them), and not on `closing`, the button that closes it.
bool FocusStaysIn(const QWidget *window, const QWidget *closing)
{
    const QWidget *focus = QApplication::focusWidget();
    // A null focus widget means that no widget of this application has the focus, and an invisible
    // window is no longer being worked in. Neither counts as a move to another field.
    if (!focus || focus == closing || !window->isVisible())
        return false;
    for (; focus; focus = focus->parentWidget())
        if (focus == window)
            return true;
    return false;
}

// The rental categories' names for the header list of the slip and
// reservation editors, read once and kept: a shop's grow to thousands, and
// reading them for each new document cost more than the rest of 新增. They
// are read again when the table changed (a category stored, changed or
// deleted on any PC changes its count or its highest iid, which is never
// given twice) or the connection was opened again.
QStringList rentalCategoryNames()
{
    static QStringList names;
    static quint64 session = 0;
    static QVariantList state;
    const Connection &db = dbhouse->adoconn;
    // With 3 categories and a highest iid of 9, deleting one and storing another gives 3 and 10,
    // so the count alone would miss the change. Deleting one that is not the highest leaves the
    // iid at 9, and there the count tells.
    QVariantList now;
    {
        QSqlQuery table = db.run("select count(*), max(iid) from dd_hzb ");
        if (table.next())
            now = {table.value(0), table.value(1)};
    }
    if (session == db.session() && state == now)
        return names;
    // Read into a list of its own first: if a read throws, the kept names and the state that
    // describes them still belong together.
    QStringList read;
    RowReader rows(db, "select khmc from dd_hzb  order by khmc  ");
    while (rows.next())
        read.append(rows.text(0));
    names = read;
    session = db.session();
    state = now;
    return names;
}

// An editable list whose entries are offered but never completed or added to.
void freeText(QComboBox *box)
{
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
}

// Refills a working table with lines built here and opens the grid's dataset
// on its first screen: a category brings thousands of lines, and the grid
// reads the others from the table as it scrolls. The values every line
// shares are given once, those of each line to add(); the columns neither
// gives hold the table's defaults. Runs in the caller's transaction on the
// local file.
class WorkingRows
{
public:
    WorkingRows(const WorkingTable &working, const QVariantMap &shared, const QStringList &perLine)
        : m_working(working)
    {
        EmptyWorkingTable(working);
        // The per-line columns come first in the insert, so add() can address them by position
        // from 0. The shared ones follow them.
        QStringList written = perLine;
        // A column named in both lists is written once, with the per-line value. The comparison
        // ignores case because SQL column names do.
        for (auto it = shared.cbegin(); it != shared.cend(); ++it)
            if (!written.contains(it.key(), Qt::CaseInsensitive))
                written.append(it.key());
        m_lines.emplace(dbhouse->adobd, working.table, written);
        // Set once for the whole refill. The inserter has to keep these values from row to row,
        // since add() sets only the leading columns.
        for (qsizetype column = perLine.size(); column < written.size(); ++column)
            m_lines->set(column, shared.value(written.at(column)));
    }

    // A line: the values of `perLine`, in its order.
    void add(std::initializer_list<QVariant> values)
    {
        // The values are matched by position alone, so a call must give exactly as many as perLine
        // has names.
        qsizetype column = 0;
        for (const QVariant &value : values)
            m_lines->set(column++, value);
        m_lines->addRow();
    }

    // Blank rows after the lines, as AddBlankRows adds them.
    void addBlank(const QString &number, int count)
    {
        // The inserter of the lines is finished before a second one writes into the same table, so
        // the goods must all have been added by now.
        m_lines->finish();
        QStringList columns = m_working.blankRow.keys();
        columns.append(m_working.numberParam);
        RowInserter blank(dbhouse->adobd, m_working.table, columns);
        // The document number's column was appended last, so the loop stops one short of it and
        // the number is set separately. numberParam serves here as a column name as well as a
        // parameter name.
        for (qsizetype column = 0; column + 1 < columns.size(); ++column)
            blank.set(column, m_working.blankRow.value(columns.at(column)));
        blank.set(columns.size() - 1, number);
        for (int i = 0; i < count; ++i)
            blank.addRow();
        blank.finish();
    }

    // The grid's dataset on the first screen of the lines, standing on the first.
    void finish()
    {
        DataSet &rows = *m_working.data;
        rows.setSql("select * from " + m_working.table + " order by iid ");
        // The page size is meant for this one open. The guard sets it back to 0 even if open()
        // throws, because the dataset belongs to the data module and is used again elsewhere.
        rows.setPageRows(DataGrid::ScreenRows);
        const auto whole = qScopeGuard([&rows] { rows.setPageRows(0); });
        rows.open();
        rows.first();
    }

private:
    // Only a reference is kept, so the WorkingTable must outlive this object.
    const WorkingTable &m_working;
    // Optional because the column list has to be put together in the constructor body before the
    // inserter can be made.
    std::optional<RowInserter> m_lines;
};

}

// Gives each of the two working tables its insert statement, blank-row values and grid columns.
// dbhouse must exist, since the datasets are taken from it. The keys of blankRow together with
// numberParam have to match the parameters of blankRowSql, and WorkingRows::addBlank() uses the
// same keys as column names. Blank lines hold NULL, not 0, as quantity, which linesTyped() relies
// on.
DocumentKind RentalKind(const QString &linesTable, const QString &feesTable)
{
    DocumentKind kind;
    kind.lines = {
        .table = linesTable,
        .data = dbhouse->qckbd,
        .blankRowSql = "insert into " + linesTable
                       + "(ddbh,xsdh,spbh,spmc,xhgg,sppyzjh,dw,sl,dj,je,czy,drq,bzsm,jhdj,sfzx,"
                         "scrq,qx,qxdw,yxrq,ph,pzwh,ts)"
                         " values(:ddbh,:xsdh,:spbh,:spmc,:xhgg,:sppyzjh,:dw,:sl,:dj,:je,:czy,:drq,:bzsm,:jhdj,:sfzx,"
                         ":scrq,:qx,:qxdw,:yxrq,:ph,:pzwh,:ts )",
        .blankRow = {{"ddbh", QString("")}, {"spbh", QString("")}, {"spmc", QString("")}, {"xhgg", QString("")},
                     {"sppyzjh", QString("")}, {"dw", QString("")}, {"czy", QString("")}, {"bzsm", QString("")},
                     {"qxdw", QString("")}, {"ph", QString("")}, {"pzwh", QString("")}, {"sl", QVariant()},
                     {"dj", QVariant()}, {"je", QVariant()}, {"jhdj", QVariant()}, {"ts", QVariant()},
                     {"drq", QVariant()}, {"scrq", QVariant()}, {"yxrq", QVariant()}, {"sfzx", false}, {"qx", 1}},
        .numberParam = "xsdh",
        .columns = {{.field = "spbh", .title = QStringLiteral("商品编号"), .width = 90, .ellipsisButton = true,
                     .background = EntryBackground},
                    {.field = "spmc", .title = QStringLiteral("商品名称"), .width = 160},
                    {.field = "xhgg", .title = QStringLiteral("型号规格"), .width = 100},
                    {.field = "ph", .title = QStringLiteral("类别"), .width = 80},
                    {.field = "dw", .title = QStringLiteral("单位"), .width = 50},
                    {.field = "sl", .title = QStringLiteral("数量"), .width = 60, .background = EntryBackground,
                     .number = RuleOf(NumberKind::Quantity)},
                    {.field = "dj", .title = QStringLiteral("租赁单价/天"), .width = 80,
                     .number = RuleOf(NumberKind::Price)},
                    {.field = "ts", .title = QStringLiteral("天数"), .width = 60, .background = EntryBackground,
                     .number = RuleOf(NumberKind::Days)},
                    {.field = "je", .title = QStringLiteral("金额"), .width = 80, .number = RuleOf(NumberKind::Amount)},
                    {.field = "bzsm", .title = QStringLiteral("备注"), .width = 160}},
    };
    // A fee row carries its document's number in djh, where a goods line has it in xsdh.
    kind.fees = {
        .table = feesTable,
        .data = dbhouse->qqtls,
        .blankRowSql = "insert into " + feesTable + "(djh,fymc,je,bzsm) values(:djh,:fymc,:je,:bzsm )",
        .blankRow = {{"fymc", QString("")}, {"je", QVariant()}, {"bzsm", QString("")}},
        .numberParam = "djh",
        .columns = {{.field = "fymc", .title = QStringLiteral("其他费用名称"), .width = 200},
                    {.field = "je", .title = QStringLiteral("金额"), .width = 90, .number = RuleOf(NumberKind::Amount)},
                    {.field = "bzsm", .title = QStringLiteral("备注"), .width = 240}},
    };
    kind.lastEntryColumn = "ts";
    return kind;
}

RentalEditor::RentalEditor(const DocumentKind &kind, const RentalCaptions &captions, QWidget *owner)
    : DocumentEditor(kind, owner)
    , skfs(QStringLiteral("现金"))
    , m_captions(captions)
{
    const auto edit = [this](const char *name, bool readOnly = false) { return headerEdit(name, readOnly); };
    const auto button = [this](const char *name, const QString &caption) { return headerButton(name, caption); };
    const auto choice = [this](const char *name) { return headerChoice(name); };

    // Created in the order the focus takes through the header.
    Edit1 = edit("Edit1");
    BitBtn12 = button("BitBtn12", ">>>");
    Edit2 = edit("Edit2", true);
    // A document number shown whole, its prefix letters too.
    ShowDocNosWhole(Edit2, captions.numberPrefix, 4);
    Edit22 = edit("Edit22");
    Edit21 = edit("Edit21");
    // A customer's code whole, of the five digits the program gives, beside
    // its buttons on the smallest screen too: the ">>>" shown while it has
    // the focus no wider than its caption.
    ShowWhole(Edit21, WithWidestDigits(QStringLiteral("80001"), Edit21->fontMetrics()));
    BitBtn10 = button("BitBtn10", ">>>");
    BitBtn10->setMaximumWidth(BitBtn10->fontMetrics().horizontalAdvance(BitBtn10->text())
                              + 2 * BitBtn10->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, BitBtn10));
    BitBtn10->hide();
    BitBtn7 = button("BitBtn7", QStringLiteral("先添加客户"));
    Edit3 = edit("Edit3");
    Edit4 = edit("Edit4");
    Edit16 = edit("Edit16");
    esffy = edit("esffy", true);
    eye = edit("eye", true);
    cbfydj = choice("cbfydj");
    greyed(cbfydj);
    ezk = edit("ezk", true);
    Edit5 = edit("Edit5");
    ComboBox4 = choice("ComboBox4");
    freeText(ComboBox4);
    Edit17 = edit("Edit17");
    Edit20 = edit("Edit20");
    eksrq = edit("eksrq");
    BitBtn21 = button("BitBtn21", ">>>");
    Edit23 = edit("Edit23");
    // Set before textChanged is connected further down, so this default moves no end date.
    Edit23->setText("1");
    ejsrq = edit("ejsrq");
    BitBtn19 = button("BitBtn19", QStringLiteral("修改天数后重新计算金额"));
    BitBtn19->setStyleSheet("color: red");
    ComboBox2 = choice("ComboBox2");
    freeText(ComboBox2);
    // A shop's categories grow to thousands: the header's width is not
    // measured over every name on each open of the editor; the open list
    // measures them when it opens.
    ComboBox2->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboBox2->setMinimumContentsLength(12);
    ComboBox1 = choice("ComboBox1");
    Edit24 = edit("Edit24", true);
    eyhje = edit("eyhje");
    eyhhje = edit("eyhhje");
    Edit25 = edit("Edit25");
    Edit26 = edit("Edit26", true);
    Edit27 = edit("Edit27", true);
    edjje = edit("edjje");

    auto *header = new QWidget(this);
    m_header = new QGridLayout(header);
    m_header->setContentsMargins(0, 0, 0, 0);
    // fieldRow is a static member, so the plain pointer can be called without an object.
    const auto row = &DocumentEditor::fieldRow;
    placeField(0, 0, QStringLiteral("登记日期"), row(Edit1, {BitBtn12}));
    placeField(0, 1, captions.number, Edit2);
    placeField(0, 3, QStringLiteral("项目名称"), Edit22);
    placeField(1, 0, QStringLiteral("客户编号"), row(Edit21, {BitBtn10, BitBtn7}));
    placeField(1, 1, QStringLiteral("客户名称"), Edit3);
    placeField(1, 2, QStringLiteral("联系人"), Edit4);
    placeField(1, 3, QStringLiteral("电话"), Edit16);
    placeField(2, 0, QStringLiteral("是否会员"), esffy);
    placeField(2, 1, QStringLiteral("会员余额"), eye);
    placeField(2, 2, QStringLiteral("会员等级"), cbfydj);
    placeField(2, 3, QStringLiteral("打几折"), ezk);
    placeField(3, 0, QStringLiteral("地址"), Edit5);
    placeField(3, 1, QStringLiteral("项目负责人"), ComboBox4);
    placeField(3, 2, QStringLiteral("负责人电话"), Edit17);
    placeField(3, 3, QStringLiteral("备注说明"), Edit20);
    placeField(4, 0, captions.start, row(eksrq, {BitBtn21}));
    placeField(4, 1, QStringLiteral("使用天数"), Edit23);
    placeField(4, 2, captions.end, ejsrq);
    // Row 4 has only three caption and field pairs, so the button takes the column in which the
    // fourth field would stand.
    m_header->addWidget(BitBtn19, 4, 7);
    placeField(5, 0, QStringLiteral("租赁项目类别"), ComboBox2);
    placeField(5, 1, QStringLiteral("仓库名称"), ComboBox1);
    placeField(5, 2, QStringLiteral("不含税金额合计"), Edit24);
    placeField(5, 3, QStringLiteral("优惠金额"), eyhje);
    placeField(6, 0, QStringLiteral("优惠后金额"), eyhhje);
    placeField(6, 1, QStringLiteral("税率"), Edit25);
    placeField(6, 2, QStringLiteral("税费"), Edit26);
    placeField(6, 3, QStringLiteral("含税合计金额"), Edit27);
    placeField(7, 0, QStringLiteral("定金金额"), edjje);
    setHeader(header);
    // headerAmounts() reads the field pointers, so this loop must stay below their creation.
    // Entries without a number kind are not checked on leaving the field; eyhhje is one of them
    // although it can be typed into, and checkHeader() looks at it on a save.
    for (const AmountField &amount : headerAmounts())
        if (amount.kind)
            RefuseBadNumberOnLeaving(amount.field, amount.caption, *amount.kind);

    ShowButtonWhileFocused(Edit21, BitBtn10);
    ShowButtonWhileFocused(eksrq, BitBtn21);

    connect(BitBtn10, &QPushButton::clicked, this, &RentalEditor::BitBtn10Click);
    connect(BitBtn7, &QPushButton::clicked, this, &RentalEditor::BitBtn7Click);
    connect(BitBtn12, &QPushButton::clicked, this, &RentalEditor::BitBtn12Click);
    connect(BitBtn21, &QPushButton::clicked, this, &RentalEditor::BitBtn21Click);
    // RunCommand is given the whole action, so an error that the recalculation lets through is
    // raised inside it and not in Qt's signal delivery.
    connect(BitBtn19, &QPushButton::clicked, this, [this] { RunCommand(this, [this] { BitBtn19Click(); }); });
    connect(Edit23, &QLineEdit::textChanged, this, &RentalEditor::Edit23Change);
    // The lists react to the operator only, not to texts the program sets.
    connect(ComboBox4->lineEdit(), &QLineEdit::textEdited, this, &RentalEditor::ComboBox4Change);
    connect(ComboBox4, &QComboBox::activated, this, &RentalEditor::ComboBox4Change);
    // A name clicked in the list, or left for another control of this editor,
    // counts as picked; the editor closing (返回, the close box) loads nothing.
    auto clickedInList = std::make_shared<bool>(false);
    // The press comes before activated, so the flag is already set when that handler runs.
    // std::exchange reads and clears it in one step, so a later choice by keyboard is judged by
    // the focus alone. Both handlers share the flag, which lives as long as one of them does.
    connect(ComboBox2->view(), &QAbstractItemView::pressed, this, [clickedInList] { *clickedInList = true; });
    connect(ComboBox2, &QComboBox::activated, this, [this, clickedInList] {
        if (std::exchange(*clickedInList, false) || FocusStaysIn(this, BitBtn9))
            RunCommand(this, [this] { ComboBox2Change(); });
    });

    // Enter moves along the header; 客户编号 looks the customer up.
    enterMoves(Edit21, [this] { BitBtn10Click(); });
    enterMoves(Edit3, [this] { Edit4->setFocus(); });
    enterMoves(Edit4, [this] { Edit16->setFocus(); });
    enterMoves(Edit16, [this] { Edit5->setFocus(); });
    enterMoves(Edit5, [this] { ComboBox4->setFocus(); });
    enterMoves(ComboBox4->lineEdit(), [this] { Edit20->setFocus(); });
    enterMoves(Edit20, [this] {
        DBGrid1->setFocus();
        // The row is -1 while no cell is current, hence the lower bound of 0.
        DBGrid1->setCurrentCell(std::max(0, DBGrid1->currentIndex().row()), this->kind().goodsColumn);
    });
    // Replacing the key by a null character drops it; 8 is Backspace and 27 is Escape. The filter
    // sees single keys only, so 1.2.3 can still be typed, and typedDays() judges the text as a
    // whole.
    OnKeyPress(Edit23, [](QChar &key) {
        if (!key.isDigit() && key != QChar('.') && key != QChar(8) && key != QChar(27))
            key = QChar();
    });
}

RentalEditor::~RentalEditor() = default;

// A pair p takes grid column 2p for its caption and 2p + 1 for its field, so pair 3 stands in
// columns 6 and 7.
void RentalEditor::placeField(int row, int pair, const QString &caption, QWidget *field)
{
    m_header->addWidget(new QLabel(caption, field->parentWidget()), row, 2 * pair, Qt::AlignRight);
    m_header->addWidget(field, row, 2 * pair + 1);
}

// Links the amount fields of the header. A null receivable leaves the deposit out of the chain
// too. The chain is a child of the editor and is freed with it. Call this once: a second chain on
// the same fields would run each step twice.
void RentalEditor::chainMoney(QLineEdit *receivable)
{
    money = new MoneyChain({.total = Edit24,
                            .discountAmount = eyhje,
                            .member = esffy,
                            .tenths = ezk,
                            .afterDiscount = eyhhje,
                            .taxRate = Edit25,
                            .tax = Edit26,
                            .totalWithTax = Edit27,
                            .deposit = receivable ? edjje : nullptr,
                            .receivable = receivable},
                           this);
}

QString RentalEditor::documentNumber() const
{
    return Edit2->text();
}

void RentalEditor::setDocumentNumber(const QString &number)
{
    Edit2->setText(number);
}

// ---- Resets ------------------------------------------------------------------

void RentalEditor::resetDates()
{
    // Read once, so that the three dates agree even if midnight passes in between. On 2028-09-01
    // the rental ends on 2028-09-02. The end is written directly because setting the start moves
    // nothing.
    const QDate today = Clock::today();
    Edit1->setText(today.toString(Today));
    eksrq->setText(today.toString(Today));
    ejsrq->setText(today.addDays(1).toString(Today));
}

void RentalEditor::resetMoney()
{
    resetAmounts();
    eye->setText("0");
    ezk->setText("10");
    esffy->clear();
    cbfydj->setCurrentIndex(-1);
}

void RentalEditor::resetAmounts()
{
    // Each change may run the money chain, so the amounts can pass through other values. With 50
    // still in eyhje, a total of 0 makes the amount after discount -50 for a non-member, until
    // eyhje is cleared in its turn. Once the loop is through, the listed fields are all at 0.
    for (QLineEdit *amount : {Edit24, Edit25, Edit26, Edit27, eyhje, eyhhje, edjje})
        amount->setText("0");
}

// A NULL zk becomes 10 tenths, which is the full price. A stored 0 is kept, and in the money chain
// it brings a member's amount to 0.
QString RentalEditor::discountOf(const DataSet &row)
{
    return row.value("zk").isNull() ? QStringLiteral("10") : FloatToStr(row.number("zk"));
}

void RentalEditor::fillWarehouses()
{
    DocumentEditor::fillWarehouses(ComboBox1);
}

void RentalEditor::fillSalesmen()
{
    fillChoices(ComboBox4, "select xm from dd_ywyb order by xm ");
}

// The list's entries share the names kept: nothing is copied or added one by one.
void RentalEditor::fillCategories()
{
    // On the first call the box still has its default model, so the cast fails and a string list
    // model takes its place. Later calls only exchange the list.
    auto *entries = qobject_cast<QStringListModel *>(ComboBox2->model());
    if (!entries) {
        entries = new QStringListModel(ComboBox2);
        ComboBox2->setModel(entries);
    }
    entries->setStringList(rentalCategoryNames());
    // Neither this nor setEditText emits activated, so emptying the choice does not start
    // ComboBox2Change().
    ComboBox2->setCurrentIndex(-1);
    ComboBox2->setEditText({});
}

void RentalEditor::fillGrades()
{
    fillChoices(cbfydj, "select fydj from dd_fydjb  order by fydj  ");
}

// ---- Customer ----------------------------------------------------------------

void RentalEditor::BitBtn10Click()
{
    RunCommand(this, [this] {
        // The callback fills the header when a customer is taken and moves the focus on to Edit22
        // itself. Only a search without a match needs the focus set here.
        const LookupOutcome outcome = LookUpCustomer(Edit21->text(), CustomerMatch::Editor, this,
                                                     [this](const DataSet &row) { takeCustomer(row); });
        if (outcome == LookupOutcome::NoMatch)
            Edit3->setFocus();   // a customer who is not on file is typed there
    });
    BitBtn10->hide();
}

void RentalEditor::BitBtn7Click()
{
    RunCommand(this, [this] { ChooseOrAddCustomer(this, [this](const DataSet &row) { takeCustomer(row); }); });
}

// Copies a customer's row into the header. esffy is set before ezk because the member flag starts
// no step of the money chain: the change of the tenths does, and the discount step must already
// see the new flag.
void RentalEditor::takeCustomer(const DataSet &row)
{
    Edit21->setText(row.text("khbh"));
    Edit3->setText(row.text("khmc"));
    Edit4->setText(row.text("lxr"));
    Edit16->setText(row.text("lxdh"));
    Edit5->setText(row.text("khdz"));
    esffy->setText(row.text("sffy"));
    selectItem(cbfydj, row.text("fydj"));
    ezk->setText(discountOf(row));
    eye->setText(FloatToStr(row.number("ye")));
    Edit22->setFocus();
}

void RentalEditor::ComboBox4Change()
{
    // Runs on each keystroke as well as on a pick. The query compares the whole name, so a
    // half-typed one finds its phone number only when it is complete.
    const QString name = ComboBox4->currentText();
    if (name.isEmpty()) {
        Edit17->clear();
        return;
    }
    // The name is captured by reference, which is sound only because the command is finished
    // before this method returns.
    RunCommand(this, [this, &name] {
        DataSet &qdel = *dbhouse->qdel;
        qdel.setSql("select * from dd_ywyb where xm= :xm ");
        qdel.setParam("xm", name);
        qdel.open();
        Edit17->setText(qdel.text("lxdh"));
        qdel.close();
    });
}

// ---- Rental period -----------------------------------------------------------

void RentalEditor::BitBtn12Click()
{
    if (PickDate(Edit1, this))
        Edit21->setFocus();
}

void RentalEditor::BitBtn21Click()
{
    if (PickDate(eksrq, this))
        Edit23->setFocus();
    BitBtn21->hide();
}

// Adds whole days by the calendar and the rest as milliseconds, 86400000 to a day. From 2028-09-01
// 00:00, 1.5 days give one day and 43200000 ms, so the rental ends on 2028-09-02 at 12:00.
QDateTime EndOfRent(const QDateTime &start, double days)
{
    const double whole = std::floor(days);
    return start.addDays(qint64(whole)).addMSecs(qRound64((days - whole) * 86400000.0));
}

// Gives no value for a blank text as well as for a bad one. Callers that accept an empty field
// therefore have to test for it before they ask.
std::optional<double> RentalEditor::typedDays() const
{
    if (!daysRefusal(Edit23->text()).isEmpty())
        return std::nullopt;
    return ParseNumber(Edit23->text());
}

// To be called only after typedDays() gave no value; for an acceptable text the message would be
// empty.
void RentalEditor::refuseDays()
{
    Dialogs::message(daysRefusal(Edit23->text()), this);
    Edit23->setFocus();
}

// The end follows the days, never the start: a new start waits for the days.
// Days that are no number of days move no end date; the operator who typed
// them is told, while days a loaded document brings wait for the save. A
// lone point or a 0 on the way to a fraction ("0.5") waits for its digits.
void RentalEditor::Edit23Change()
{
    if (Edit23->text().isEmpty())
        return;
    const std::optional<double> days = typedDays();
    if (!days) {
        // isModified() is true after typing and false after setText(), which is how the operator's
        // texts are told from those of the program. Typing 0.5 passes through a plain 0, which is
        // refused without a message.
        const bool typing = Edit23->text() == QStringLiteral(".") || ParseNumber(Edit23->text()) == 0.0;
        if (Edit23->isModified() && !typing)
            Dialogs::message(daysRefusal(Edit23->text()), this);
        return;
    }
    if (eksrq->text().isEmpty())
        return;
    const QDateTime start = Sql::toDateTime(eksrq->text());
    if (!start.isValid()) {
        Dialogs::message(BadStartDate, this);
        return;
    }
    // A start of 2028-09-01 and 3 days give 2028-09-04 00:00:00, so the end carries a time of day
    // even when the days are whole.
    ejsrq->setText(EndOfRent(start, *days).toString("yyyy-MM-dd HH:mm:ss"));
}

// Empty days and 0 days have their own messages ("使用天数不能为空！",
// "使用天数不能为0！") among the refusals.
void RentalEditor::BitBtn19Click()
{
    const std::optional<double> days = typedDays();
    if (!days)
        return refuseDays();
    DataSet &lines = *kind().lines.data;
    if (!lines.isActive())
        return;
    // Held until the function returns, so it also covers the move back to the first line.
    const DataGrid::Freeze freeze(DBGrid1);
    for (lines.first(); !lines.eof(); lines.next()) {
        // Lines with a quantity of 0 have nothing to charge for and keep the days they have.
        if (lines.number("sl") == 0)
            continue;
        try {
            lines.edit();
            // Only the days are written here. The line's amount follows when the line is posted,
            // which is why each line is edited and posted instead of updating the table in one
            // statement.
            lines.setValue("ts", *days);
            lines.post();
        } catch (const AppError &) {
            lines.cancel();   // the line keeps its days; the others go on
        }
    }
    lines.first();
}

// ---- Rental category ---------------------------------------------------------

bool RentalEditor::linesTyped() const
{
    DataSet &qsumbd = *dbhouse->qsumbd;
    // Counts the lines in which something was entered. Blank rows hold empty texts and a NULL
    // quantity, and in SQL NULL <> 0 is not true, so they are left out. A line with nothing but a
    // price does not count either, as only code, name and quantity are compared.
    qsumbd.setSql("select count(*) as expr1001 from " + kind().lines.table
                  + " where spbh<> :t0 or spmc<> :t1 or sl<> :t2 ");
    qsumbd.setParam("t0", QString(""));
    qsumbd.setParam("t1", QString(""));
    qsumbd.setParam("t2", 0);
    qsumbd.open();
    const bool typed = qsumbd.number("expr1001") > 0;
    qsumbd.close();
    return typed;
}

// Runs when the operator picks a category (or leaves the list on a name it
// holds), not while a name is typed: a half-typed name would throw the lines away.
void RentalEditor::ComboBox2Change()
{
    if (Edit21->text().isEmpty()) {
        Dialogs::message(QStringLiteral("客户编号不能为空！"), this);
        return;
    }
    if (Edit3->text().isEmpty()) {
        Dialogs::message(QStringLiteral("客户名称不能为空！"), this);
        return;
    }
    const QString name = ComboBox2->currentText();
    if (name.isEmpty())
        return;
    // An empty days field counts as one day. The 1 is written into the field only after the
    // operator has agreed to lose the lines, so a cancelled choice leaves the header as it was.
    const std::optional<double> days = Edit23->text().isEmpty() ? 1.0 : typedDays();
    if (!days)
        return refuseDays();
    // An entry still open in a grid is not in the table yet. It has to be posted before
    // linesTyped() counts, or the lines could be replaced without the question.
    if (!postEntries())
        return;
    if (linesTyped() && !Dialogs::question(ReplaceLinesQuestion, this))
        return;
    // The reset and the load in one transaction on the local file: a load
    // that fails leaves the lines as they were, not emptied.
    Transaction local(dbhouse->adobd);
    try {
        ini3();
        if (Edit23->text().isEmpty())
            Edit23->setText("1");
        loadCategory(name, *days);
        local.commit();
    } catch (const AppError &) {
        // The rollback restores the table but not what the open dataset has already read. The
        // dataset is reopened and the totals are pushed again before the error goes on to the
        // caller.
        local.rollback();
        ReopenWorkingTable(kind().lines);
        dbhouse->pushDocumentTotals();
        throw;
    }
}

// Replaces the working lines by the goods of one category, each with quantity 1 for the given
// days. At 12.5 a day and 3 days a line's amount is 37.5; the quantity needs no factor because it
// is 1. It opens no transaction of its own, so the caller must hold one on the local connection,
// as WorkingRows empties the table at once.
void RentalEditor::loadCategory(const QString &name, double days)
{
    const QString number = documentNumber();
    const QVariantMap shared{{"ddbh", QString("")}, {"xsdh", number}, {"sl", 1}, {"czy", CurrentUserName},
                             {"drq", Sql::toDateTime(Edit1->text())}, {"bzsm", QString("")}, {"jhdj", 0},
                             {"sfzx", false}, {"scrq", QVariant()}, {"qx", 1}, {"qxdw", QString("")},
                             {"yxrq", QVariant()}, {"pzwh", QString("")}, {"ts", days},
                             {"sfwc", QStringLiteral("否")}, {"jszt", QStringLiteral("否")}};
    // The names listed here fix the order in which add() takes its values below. The two have to
    // be changed together, since a swapped pair would be stored in the wrong columns without an
    // error.
    WorkingRows lines(kind().lines, shared, {"spbh", "spmc", "xhgg", "sppyzjh", "dw", "dj", "je", "ph"});
    // Only what a line takes: a category has thousands of lines.
    RowReader goods(dbhouse->adoconn, "select spbh,spmc,xhgg,dw,dj,ph from dd_mxb where khmc= :khmc order by iid ",
                    {{"khmc", name}});
    // The enumerators are the column positions of the select above and must keep its order.
    enum { spbh, spmc, xhgg, dw, dj, ph };
    while (goods.next()) {
        const QString goodsName = goods.text(spmc);
        const double price = goods.number(dj);
        // Rounded like every line amount, not only at the line's next post.
        lines.add({goods.text(spbh), goodsName, goods.text(xhgg), PinyinInitials(goodsName), goods.text(dw), price,
                   RoundDecimals(2, days * price), goods.text(ph)});
    }
    // The blank rows come after the goods, because the grid shows the lines by iid and they should
    // stand below.
    lines.addBlank(number, 70);
    lines.finish();
    // The rows went in through an inserter and not through posts of the grid's dataset, so the
    // totals are pushed explicitly.
    dbhouse->pushDocumentTotals();
}

// ---- Goods -------------------------------------------------------------------

// The goods of a line come from its stock rows, found by what the operator
// typed into the code cell; the line then has quantity 1 at the goods' daily
// rent for the header's days, and its amount is computed on the way to 数量.
void RentalEditor::lookUpGoods()
{
    DataSet &lines = *kind().lines.data;
    if (!lines.isActive() || lines.isEmpty())
        return;
    // An empty field passes and becomes 1 once a goods row is taken, while days that are refused
    // stop here. This is what allows the callback below to use typedDays() without testing it.
    if (!Edit23->text().isEmpty() && !typedDays())
        return refuseDays();
    // Kept before the lookup, so that the cursor can come back to the line it started from.
    const int row = lines.row();
    SearchStockRows(lines.text(kind().goodsColumn));
    const LookupOutcome outcome = LookUpStockRow(this, [this, &lines](const DataSet &goods) {
        // The callback leaves the line in edit mode; nothing here posts it.
        lines.edit();
        for (const char *field : {"spbh", "spmc", "xhgg", "dw"})
            lines.setValue(field, goods.text(field));
        // The stock row uses other names than the line: its xsdj becomes dj and its lb becomes ph.
        lines.setValue("dj", goods.number("xsdj"));
        lines.setValue("ph", goods.text("lb"));
        lines.setValue("sl", 1);
        if (Edit23->text().isEmpty())
            Edit23->setText("1");
        lines.setValue("ts", *typedDays());
    });
    DBGrid1->setFocus();
    // After a choice the cursor goes on to the quantity. Otherwise it returns to the code cell,
    // where the operator can try another text.
    DBGrid1->setCurrentCell(row, outcome == LookupOutcome::Taken ? "sl" : kind().goodsColumn);
}

// ---- New and stored documents ------------------------------------------------

void RentalEditor::refillLists()
{
    fillWarehouses();
    fillSalesmen();
    // The header laid out here has no field for skfs, so a new or reset document gets this value
    // unless fillHeader() reads a stored one.
    skfs = QStringLiteral("现金");
    fillCategories();
    fillGrades();
}

// The working tables are refilled in the caller's transaction on the local
// file: one commit, not one for each step.
void RentalEditor::startNew(const QString &number)
{
    // Brings the editor to an empty document with the given number. The number is put into Edit2
    // before blank rows are added, since documentNumber() reads it there. Each working table is
    // emptied, padded and only then reopened, so that its grid shows the new rows.
    resetDates();
    // An iid of 0 marks a document that was not loaded from the store; loadDocument() puts the
    // stored row's iid here.
    loadedIid = 0;
    Edit2->setText(number);
    for (QLineEdit *field : {Edit21, Edit3, Edit4, Edit16, Edit5, Edit20, Edit22, Edit17})
        field->clear();
    ddbh.clear();
    htbh.clear();
    resetMoney();
    EmptyWorkingTable(kind().lines);
    addBlankLines(100);
    ReopenWorkingTable(kind().lines);
    refillLists();
    EmptyWorkingTable(kind().fees);
    addBlankFees(30);
    ReopenWorkingTable(kind().fees);
}

// Resets the header for a stored document whose values are still to come. Unlike startNew() it
// empties no working table and adds no blank rows, so lines copied in beforehand stay and are only
// read again.
void RentalEditor::startStored()
{
    resetDates();
    for (QLineEdit *field : {Edit16, Edit5, Edit20})
        field->clear();
    htbh.clear();
    resetMoney();
    refillLists();
    ReopenWorkingTable(kind().lines);
}

// Refreshes the registration date and the lists while the customer, the amounts and the rental
// period stay. The categories are not refilled, because fillCategories() would clear the name
// chosen in ComboBox2.
void RentalEditor::restartLines()
{
    Edit1->setText(Clock::today().toString(Today));
    fillWarehouses();
    fillSalesmen();
    skfs = QStringLiteral("现金");
    // Refilling the list would lose the chosen grade, so its text is kept and selected again
    // afterwards.
    const QString grade = textOf(cbfydj);
    fillGrades();
    selectItem(cbfydj, grade);
}

// Loads a stored document under its own number. The number and the iid are taken over in the step
// that copyIn() runs before the header and the blank rows are filled in; own runs after the
// header, for whatever the particular editor adds. vanished is the text of the error raised when
// the document no longer exists.
void RentalEditor::loadDocument(const QString &header, const QString &fees, const QString &lines,
                                const QString &number, const QString &vanished,
                                const std::function<void(const DataSet &)> &own)
{
    copyIn(header, fees, lines, number, vanished,
           [this](const DataSet &stored) {
               Edit2->setText(stored.text("xsdh"));
               loadedIid = stored.integer("iid");
           },
           own);
}

// The header is read first, into a dataset of its own that the resets leave
// alone. The working tables change in one local transaction: one commit for
// the copy and the blank rows, and a failure leaves them as they were.
void RentalEditor::copyIn(const QString &header, const QString &fees, const QString &lines, const QString &number,
                          const QString &vanished, const std::function<void(const DataSet &)> &before,
                          const std::function<void(const DataSet &)> &after)
{
    // The dataset is a local one because the resets and list refills further down use shared
    // datasets, while the stored row must stay readable until the header has been filled from it.
    DataSet stored("qcxhz", &dbhouse->adoconn);
    stored.setSql(header);
    stored.setParam("xsdh", number);
    stored.open();
    // Raised before the local transaction begins, so a document that has vanished leaves the
    // working tables and the header fields alone.
    if (stored.isEmpty())
        throw AppError(vanished);
    // Both grids stay frozen until the function is left, also when it is left by an error.
    const DataGrid::Freeze frozenLines(DBGrid1), frozenFees(DBGridEh1);
    Transaction local(dbhouse->adobd);
    try {
        copyDocument(fees, lines, number);
        ini2();
        // before is required, since calling an empty std::function throws; after may be left out.
        before(stored);
        fillHeader(stored);
        if (after)
            after(stored);
        padLoadedDocument();
        local.commit();
    } catch (const AppError &) {
        // Only the tables are rolled back. The header fields may already hold values of the
        // document that failed to load, and they are not put back. Both datasets are reopened so
        // that the grids show the restored rows.
        local.rollback();
        ReopenWorkingTable(kind().lines);
        ReopenWorkingTable(kind().fees);
        throw;
    }
}

// The copied rows first, then blank rows to type more into.
void RentalEditor::padLoadedDocument()
{
    addBlankLines(90);
    addBlankFees(30);
    ReopenWorkingTable(kind().fees);
    ReopenWorkingTable(kind().lines);
}


// Replaces the working fees and lines by stored rows. copyIn() already holds a transaction on the
// same connection when it calls this, so the one opened here is nested inside it. The blank rows
// are not added here but by padLoadedDocument(), after the copy.
void RentalEditor::copyDocument(const QString &feesSql, const QString &linesSql, const QString &number)
{
    Transaction transaction(dbhouse->adobd);
    EmptyWorkingTable(kind().fees);
    CopyStoredRows(feesSql, number,
                   "insert into " + kind().fees.table + "(djh,fymc,je,bzsm ) values(:djh,:fymc,:je,:bzsm )");
    EmptyWorkingTable(kind().lines);
    CopyStoredRows(linesSql, number,
                   "insert into " + kind().lines.table
                       + "(ddbh,xsdh,khbh,khmc,khdz,khpyzjh,lxr,lxdh,ywy,spbh,spmc,xhgg,sppyzjh,"
                         "dw,sl,dj,je  ,czy,drq,bzsm,jhdj,htbh,ddzt,sfzx,scrq,qx,qxdw,skfs,xslx,yxrq,ph,pzwh,ckmc,ts,"
                         "sfwc,jszt) values(:ddbh,:xsdh,:khbh,:khmc,:khdz,:khpyzjh,:lxr,:lxdh,:ywy,:spbh,:spmc,:xhgg,"
                         ":sppyzjh,:dw,:sl,:dj,:je,:czy,:drq,:bzsm,:jhdj,:htbh,:ddzt,:sfzx,:scrq,:qx,:qxdw,:skfs,:xslx,"
                         ":yxrq,:ph,:pzwh,:ckmc,:ts,:sfwc,:jszt )",
                   {{"xslx", QStringLiteral("批发")}});
    transaction.commit();
}

// The fields take the stored values in an order in which the amounts their
// changes recompute are written afterwards, so that they end as stored. The
// lists' texts start no reaction: the category's goods are not loaded.
void RentalEditor::fillHeader(const DataSet &stored)
{
    // Every stored date and number reaches its field through these two helpers, so all fields use
    // the same text forms.
    const auto date = [&stored](const char *column) { return DateTimeToStr(stored.dateTime(column)); };
    const auto amount = [&stored](const char *column) { return FloatToStr(stored.number(column)); };
    Edit1->setText(date("drq"));
    ddbh = stored.text("ddbh");
    Edit21->setText(stored.text("khbh"));
    Edit3->setText(stored.text("khmc"));
    Edit4->setText(stored.text("lxr"));
    Edit16->setText(stored.text("lxdh"));
    htbh = stored.text("htbh");
    Edit20->setText(stored.text("bzsm"));
    skfs = stored.text("skfs");
    Edit22->setText(stored.text("xmmc"));
    // Edit5 takes the stored xmdz here, while takeCustomer() fills the same field from the
    // customer's khdz.
    Edit5->setText(stored.text("xmdz"));
    // setEditText does not emit textEdited, so no phone number is looked up and the stored one set
    // next remains.
    ComboBox4->setEditText(stored.text("xmfzr"));
    Edit17->setText(stored.text("xmfzrdh"));
    Edit23->setText(amount("ts"));
    ComboBox2->setEditText(stored.text("zllb"));
    // This starts the money chain while the old discount and tax rate are still in place. The
    // amounts it works out are overwritten below: eyhhje is written after the total, the tenths
    // and the discount amount that change it, and Edit26 and Edit27 after the tax rate.
    Edit24->setText(amount("dzje"));
    esffy->setText(stored.text("sffy"));
    selectItem(cbfydj, stored.text("fydj"));
    ezk->setText(discountOf(stored));
    eyhje->setText(amount("yhje"));
    eyhhje->setText(amount("yhhje"));
    edjje->setText(amount("djje"));
    eye->setText(amount("fyye"));
    Edit25->setText(amount("slz"));
    Edit26->setText(amount("se"));
    Edit27->setText(amount("jshjje"));
    // The change of Edit23 above has worked out an end from whatever start the field held then.
    // The start has no reaction of its own, and writing the stored end last puts it right, also
    // where it does not equal start plus days.
    eksrq->setText(date("ksrq"));
    ejsrq->setText(date("jsrq"));
    selectItem(ComboBox1, stored.text("ckmc"));
}

// ---- Checks and the working copy for a save ----------------------------------

bool RentalEditor::refuseAmount(const AmountField &amount)
{
    // Returns true if the text is refused; the operator has then been told and the focus is on the
    // field. A blank text is refused as well, so callers that allow it test first. An entry
    // without a number kind is held to a default NumberRule.
    const QString text = amount.field->text();
    const QString refusal = text.trimmed().isEmpty()
                                ? amount.caption + QStringLiteral("不是有效的数字！")
                                : NumberRefusal(amount.caption, text, amount.kind ? RuleOf(*amount.kind) : NumberRule{});
    if (refusal.isEmpty())
        return false;
    Dialogs::message(refusal, this);
    amount.field->setFocus();
    return true;
}

// Returns the moment in the field, or no value after a message that also moves the focus there.
// The two captions allow an empty and a malformed date to be named differently.
std::optional<QDateTime> RentalEditor::dateOf(QLineEdit *field, const QString &emptyCaption,
                                              const QString &badCaption)
{
    QString refusal;
    const QDateTime moment = Sql::toDateTime(field->text());
    if (field->text().isEmpty())
        refusal = emptyCaption + QStringLiteral("不能为空！");
    else if (!moment.isValid())
        refusal = badCaption + BadDateForm;
    if (refusal.isEmpty())
        return moment;
    Dialogs::message(refusal, this);
    field->setFocus();
    return std::nullopt;
}

// Has no message of its own for an empty date: both checkHeader() and checkPrint() turn that away
// before they call it.
std::optional<QDateTime> RentalEditor::registeredDate()
{
    const QDateTime registered = Sql::toDateTime(Edit1->text());
    if (registered.isValid())
        return registered;
    Dialogs::message(QStringLiteral("登记日期") + BadDateForm, this);
    Edit1->setFocus();
    return std::nullopt;
}

QString RentalEditor::textOf(const QComboBox *box)
{
    return Sql::text(box->currentText());
}

// 含税合计金额 follows the others.
QList<RentalEditor::AmountField> RentalEditor::headerAmounts() const
{
    // The third value is the text that the checks write into an empty field: 10 tenths mean no
    // discount, and the days become 1. Edit27 has none, because the money chain fills it when the
    // others change; if it is still empty after that, checkHeader() refuses the save.
    return {{Edit24, QStringLiteral("不含税金额合计"), "0"},
            {Edit25, QStringLiteral("税率"), "0", NumberKind::Rate},
            {Edit26, QStringLiteral("税费"), "0"},
            {Edit23, DaysCaption, "1", NumberKind::Days},
            {ezk, QStringLiteral("打几折"), "10", NumberKind::Discount},
            {eyhje, QStringLiteral("优惠金额"), "0", NumberKind::Amount},
            {eyhhje, QStringLiteral("优惠后金额"), "0"},
            {edjje, QStringLiteral("定金金额"), "0", NumberKind::Amount},
            {eye, QStringLiteral("会员余额"), "0", std::nullopt},
            {Edit27, QStringLiteral("含税合计金额"), {}}};
}

// Checks the header for a save and returns its parsed dates and amounts, or no value. Each refusal
// comes with a message, except that a closed or empty lines dataset and entries that cannot be
// posted end it here without one. ownAmounts are the fields a particular editor adds; they are
// treated like the common ones and come after them.
std::optional<RentalEditor::HeaderValues> RentalEditor::checkHeader(const QList<AmountField> &ownAmounts)
{
    DataSet &lines = *kind().lines.data;
    if (!lines.isActive() || lines.isEmpty())
        return std::nullopt;
    const auto refuse = [this](const QString &message) {
        Dialogs::message(message, this);
        return std::nullopt;
    };
    if (Edit1->text().isEmpty())
        return refuse(QStringLiteral("日期不能为空！"));
    if (Edit21->text().isEmpty())
        return refuse(QStringLiteral("客户编号不能为空！"));
    if (Edit3->text().isEmpty())
        return refuse(QStringLiteral("客户名称不能为空！"));
    if (ComboBox1->currentText().isEmpty()) {
        refuse(QStringLiteral("仓库名称不能为空！"));
        ComboBox1->setFocus();
        return std::nullopt;
    }
    // Days are checked before the dates: bad days never moved the end date.
    if (!Edit23->text().isEmpty() && !typedDays()) {
        refuseDays();
        return std::nullopt;
    }
    HeaderValues values;
    if (const std::optional<QDateTime> start = dateOf(eksrq, m_captions.checkedStart, m_captions.checkedStart))
        values.start = *start;
    else
        return std::nullopt;
    if (!dateOf(ejsrq, m_captions.emptyEnd, m_captions.badEnd))
        return std::nullopt;
    if (const std::optional<QDateTime> registered = registeredDate())
        values.registered = *registered;
    else
        return std::nullopt;
    const QList<AmountField> amounts = headerAmounts() + ownAmounts;
    // The first pass lets empty fields through and only refuses bad texts, so nothing in the
    // header is changed while there is still something for the operator to correct.
    for (const AmountField &amount : amounts)
        if (!amount.field->text().isEmpty() && refuseAmount(amount))
            return std::nullopt;

    for (const AmountField &amount : amounts)
        if (!amount.empty.isEmpty() && amount.field->text().isEmpty())
            amount.field->setText(amount.empty);
    // Entries still open in the grids are posted before the amounts are taken, since they may
    // change the totals of the header.
    if (!postEntries())
        return std::nullopt;
    // Checked a second time, because filling empty fields has run the money chain and posted
    // entries may have changed the totals. The StrToFloat result below is used untested on the
    // strength of this check. The amounts are keyed by the field's pointer, by which
    // values.amount() finds them.
    for (const AmountField &amount : amounts) {
        if (refuseAmount(amount))
            return std::nullopt;
        values.amounts.insert(amount.field, *StrToFloat(amount.field->text()));
    }
    values.end = Sql::toDateTime(ejsrq->text());   // the days' default may have moved it
    return values;
}

// Lists the header values that go into every working line as pairs of column and value.
// workingDocument() adds three more, hands the list to StampAndPurge and then builds the
// document's header from the same list, so lines and header cannot differ in these columns.
QList<QPair<QString, QVariant>> RentalEditor::headerStamp(const QDateTime &registered) const
{
    using Sql::text;
    return {{"khbh", text(Edit21->text())},
            {"khmc", text(Edit3->text())},
            {"khdz", text(Edit5->text())},
            {"khpyzjh", text(PinyinInitials(Edit3->text()))},
            {"lxr", text(Edit4->text())},
            {"lxdh", text(Edit16->text())},
            {"ywy", textOf(ComboBox4)},
            {"htbh", text(htbh)},
            {"drq", registered},
            {"xsdh", text(Edit2->text())},
            {"ddbh", text(ddbh)},
            {"czy", text(CurrentUserName)}};
}

// A lighter check than the one for a save: it asks for no warehouse, days or end date and posts no
// entries. Only the fields in amounts get a value, so they must include those that printedHeader()
// reads, which are Edit25 to Edit27 and, for a member print, eyhje and eyhhje. Pass withStart as
// true for a member print too, because that prints values.start.
std::optional<RentalEditor::HeaderValues> RentalEditor::checkPrint(const QList<AmountField> &amounts,
                                                                  bool withStart)
{
    const auto refuse = [this](const QString &message) {
        Dialogs::message(message, this);
        return std::nullopt;
    };
    if (Edit1->text().isEmpty())
        return refuse(QStringLiteral("日期不能为空！"));
    if (Edit2->text().isEmpty())
        return refuse(QStringLiteral("订单号不能为空！"));
    if (Edit21->text().isEmpty())
        return refuse(QStringLiteral("客户编号不能为空！"));
    if (Edit3->text().isEmpty())
        return refuse(QStringLiteral("客户名称不能为空！"));
    HeaderValues values;
    if (const std::optional<QDateTime> registered = registeredDate())
        values.registered = *registered;
    else
        return std::nullopt;
    if (withStart) {
        if (const std::optional<QDateTime> start = dateOf(eksrq, m_captions.checkedStart, m_captions.checkedStart))
            values.start = *start;
        else
            return std::nullopt;
    }
    for (const AmountField &amount : amounts)
        if (!amount.field->text().isEmpty() && refuseAmount(amount))
            return std::nullopt;
    for (const AmountField &amount : amounts) {
        if (amount.field->text().isEmpty() && !amount.empty.isEmpty())
            amount.field->setText(amount.empty);
        // An amount that is empty and has no text to fill in counts as 0 here, where checkHeader()
        // would refuse it.
        values.amounts.insert(amount.field, StrToFloat(amount.field->text()).value_or(0));
    }
    return values;
}

// Builds the named values of the printed header. The document's own number goes in as ddbh, not
// the source number kept in the member of that name, and Edit5 is printed both as khdz and as
// xmaddr. The days are printed as typed, while the amounts come parsed from values.
QVariantMap RentalEditor::printedHeader(const HeaderValues &values, bool member) const
{
    using Sql::text;
    QVariantMap header = {{"ddbh", text(Edit2->text())},    {"khbh", text(Edit21->text())},
                          {"khmc", text(Edit3->text())},    {"khdz", text(Edit5->text())},
                          {"pyzjh", QString("")},           {"lxr", text(Edit4->text())},
                          {"lxdh", text(Edit16->text())},   {"ywy", textOf(ComboBox4)},
                          {"drq", values.registered},       {"czy", text(CurrentUserName)},
                          {"bzsm", text(Edit20->text())},   {"htbh", text(htbh)},
                          {"ddzt", QString("")},            {"slz", values.amount(Edit25)},
                          {"se", values.amount(Edit26)},    {"jshjje", values.amount(Edit27)},
                          {"xmmc", text(Edit22->text())},   {"xmaddr", text(Edit5->text())},
                          {"xmfzr", textOf(ComboBox4)},     {"xmfzrdh", text(Edit17->text())},
                          {"ts", text(Edit23->text())}};
    if (member) {
        // A non-member's printout shows no discount, whatever 打几折 says.
        const bool isMember = esffy->text() == QStringLiteral("是");
        header.insert({{"sffy", text(esffy->text())}, {"fydj", textOf(cbfydj)}, {"ydjhksrq", values.start},
                       {"yhje", values.amount(eyhje)}, {"yhhje", values.amount(eyhhje)},
                       {"zk", isMember ? text(ezk->text()) : QString("")}});
    }
    return header;
}

// Turns the working tables into the document to be stored. values must come from a successful
// checkHeader(). The working lines are changed on the way, because they are stamped with the
// header's values before they are read. carried holds further columns that the caller wants in the
// lines and in the header.
RentalDocument RentalEditor::workingDocument(const HeaderValues &values, const QVariantMap &carried)
{
    using Sql::text;
    const QString warehouse = textOf(ComboBox1);
    const QString member = text(esffy->text());
    const QString grade = textOf(cbfydj);
    QList<QPair<QString, QVariant>> stamp = headerStamp(values.registered);
    stamp += {{"ckmc", warehouse}, {"sffy", member}, {"fydj", grade}};
    // Has to come before the lines are read below, which take columns such as khbh and czy from
    // the table and not from the fields. The totals returned here become the header's sl and je.
    const LineTotals totals = StampAndPurge(kind(), stamp);

    RentalDocument document;
    // Read straight from the local file: a dataset would look each field up
    // by name, row after row.
    QSqlQuery rows = dbhouse->adobd.run("select * from " + kind().lines.table + " order by iid ");
    // Positions are looked up once by name, since select * promises no order. A name the table
    // does not have gives -1, whose value reads as an empty text or 0.
    const QSqlRecord record = rows.record();
    const auto columns = [&record](std::initializer_list<const char *> names) {
        QList<QPair<QString, int>> found;
        for (const char *name : names)
            found.append({QString::fromLatin1(name), record.indexOf(QString::fromLatin1(name))});
        return found;
    };
    const auto texts = columns({"ddbh", "khbh", "khmc", "khdz", "khpyzjh", "lxr", "lxdh", "ywy", "czy", "htbh", "spbh",
                                "spmc", "xhgg", "sppyzjh", "dw", "bzsm", "ddzt", "qxdw", "ph", "pzwh"});
    const auto numbers = columns({"sl", "dj", "je", "jhdj", "ts"});
    const int sfzx = record.indexOf("sfzx"), scrq = record.indexOf("scrq"), yxrq = record.indexOf("yxrq"),
              qx = record.indexOf("qx");
    QVariantMap fromHeader = {{"drq", values.registered}, {"skfs", text(skfs)}, {"ckmc", warehouse},
                              {"sffy", member},           {"fydj", grade}};
    // Replaces equal keys of the header's values, but the columns read from the table are inserted
    // later and win over both.
    fromHeader.insert(carried);
    while (rows.next()) {
        QVariantMap line = fromHeader;
        for (const auto &[column, index] : texts)
            line.insert(column, text(rows.value(index).toString()));
        // A NULL quantity, price or amount becomes 0 here, while the dates scrq and yxrq below are
        // passed on as they are and stay NULL.
        for (const auto &[column, index] : numbers)
            line.insert(column, rows.value(index).toDouble());
        line.insert("sfzx", rows.value(sfzx).toBool());
        line.insert("scrq", rows.value(scrq));
        line.insert("yxrq", rows.value(yxrq));
        line.insert("qx", rows.value(qx).toLongLong());
        document.lines.append(line);
    }
    // The query object is reused, which ends the read of the lines. The positions 0 to 2 below
    // follow the order of this select.
    rows = dbhouse->adobd.run("select fymc,je,bzsm from " + kind().fees.table + " order by iid ");
    while (rows.next())
        document.fees.append({{"fymc", text(rows.value(0).toString())}, {"je", rows.value(1).toDouble()},
                              {"bzsm", text(rows.value(2).toString())}});

    // Every line carries the stamped source number and the first line's status.
    const QString source = document.lines.isEmpty() ? QString("") : text(ddbh);
    // The test for an empty list also protects first(), which must not be called on one.
    const QString status = document.lines.isEmpty() ? QString("") : document.lines.first().value("ddzt").toString();
    // The header holds what was stamped into the lines (its pinyin initials
    // as pyzjh), and the rest of the document.
    for (const auto &[column, value] : stamp)
        document.header.insert(column == "khpyzjh" ? QStringLiteral("pyzjh") : column, value);
    // Later entries replace earlier ones, so the stamped ddbh gives way to source, which is empty
    // for a document without lines. zk is stored as entered for a non-member too, unlike in
    // printedHeader().
    document.header.insert({{"ddbh", source},
                            {"sl", totals.quantity.toDouble()},
                            {"je", totals.amount.toDouble()},
                            {"bzsm", text(Edit20->text())},
                            {"ddzt", status},
                            {"skfs", text(skfs)},
                            {"xmmc", text(Edit22->text())},
                            {"xmdz", text(Edit5->text())},
                            {"xmfzr", textOf(ComboBox4)},
                            {"xmfzrdh", text(Edit17->text())},
                            {"ts", values.amount(Edit23)},
                            {"zllb", textOf(ComboBox2)},
                            {"slz", values.amount(Edit25)},
                            {"se", values.amount(Edit26)},
                            {"jshjje", values.amount(Edit27)},
                            {"dzje", values.amount(Edit24)},
                            {"ksrq", values.start},
                            {"jsrq", values.end},
                            {"djje", values.amount(edjje)},
                            {"zk", values.amount(ezk)},
                            {"yhje", values.amount(eyhje)},
                            {"yhhje", values.amount(eyhhje)},
                            {"fyye", values.amount(eye)}});
    // Inserted last, so in the header a carried value wins over each of those above.
    document.header.insert(carried);
    return document;
}
