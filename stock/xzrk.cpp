/*
 * Runs the stock-in entry form: the constructor builds the header fields, while the grid and the
 * buttons below it come from the base editor, set up by a DocumentKind. A document starts either
 * in ini, with a fresh number and blank lines, or in loadStockIn, which copies a stored one into
 * the working table. The supplier and goods lookups then fill header and lines. Saving and
 * printing both stamp the header onto that one working table and read the lines back from it, so
 * each changes what the grid is showing. Bulk changes to the table are followed by
 * ReopenWorkingTable, because the data set does not see them by itself.
 */
#include "stock/xzrk.h"

#include "core/CommonFuncs.h"
#include "core/Global.h"
#include "core/HzSpell.h"
#include "core/Pickdate.h"
#include "core/dbware.h"
#include "core/numberkinds.h"
#include "documents/docprint.h"
#include "masterdata/command.h"
#include "masterdata/dcgystqb.h"
#include "masterdata/dcsptqb.h"
#include "platform/base/apperror.h"
#include "platform/base/clock.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/fieldbutton.h"
#include "stock/stockinstore.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFormxzrk *Formxzrk = nullptr;

namespace {

// The SQL texts in stockInKind and loadStockIn spell this table name out, so a rename has to reach
// them too.
const QString Lines = QStringLiteral("dd_rkmxbls");
// What ini writes in this format is read back from Edit1 by documentDate, so it has to stay a form
// that Sql::toDateTime accepts.
const QString Today = QStringLiteral("yyyy-MM-dd");
// The settlement method both ini and ini2 start from; loading a stored stock-in replaces it with
// the stored skfs.
const QString Cash = QStringLiteral("现金");

// Reads dbhouse->qrkbd while the form is being constructed, so the data module must exist before
// the first editor is created.
DocumentKind stockInKind()
{
    DocumentKind kind;
    kind.caption = QStringLiteral("编辑进货入库");
    // Each placeholder of blankRowSql has its value in blankRow, except :ddbh, which numberParam
    // names; a column added to one must be added to the other. sl and dj start as null and not as
    // 0, because blankLine takes a number that is not null for an entry.
    kind.lines = {
        .table = Lines,
        .data = dbhouse->qrkbd,
        .blankRowSql = "insert into dd_rkmxbls(ddbh,cgdh,spbh,spmc,xhgg,sppyzjh,dw,sl,dj,je,czy,drq,bzsm,jhdj,sfzx,"
                       "scrq,qx,qxdw,yxrq,ph,pzwh,slz,se)"
                       " values(:ddbh,:cgdh,:spbh,:spmc,:xhgg,:sppyzjh,:dw,:sl,:dj,:je,:czy,:drq,:bzsm,:jhdj,:sfzx,"
                       ":scrq,:qx,:qxdw,:yxrq,:ph,:pzwh,:slz,:se)",
        .blankRow = {{"cgdh", QString("")}, {"spbh", QString("")}, {"spmc", QString("")}, {"xhgg", QString("")},
                     {"sppyzjh", QString("")}, {"dw", QString("")}, {"czy", QString("")}, {"bzsm", QString("")},
                     {"qxdw", QString("")}, {"ph", QString("")}, {"pzwh", QString("")}, {"sl", QVariant()},
                     {"dj", QVariant()}, {"je", QVariant()}, {"drq", QVariant()}, {"scrq", QVariant()},
                     {"yxrq", QVariant()}, {"sfzx", false}, {"jhdj", 0.0}, {"qx", 1}, {"slz", 0.0}, {"se", 0.0}},
        .numberParam = "ddbh",
        .columns = {{.field = "spbh", .title = QStringLiteral("商品编号"), .width = 90, .ellipsisButton = true,
                     .background = EntryBackground},
                    {.field = "spmc", .title = QStringLiteral("商品名称"), .width = 160, .readOnly = true},
                    {.field = "xhgg", .title = QStringLiteral("型号规格"), .width = 100, .readOnly = true},
                    {.field = "ph", .title = QStringLiteral("设备类别"), .width = 80},
                    {.field = "dw", .title = QStringLiteral("单位"), .width = 50, .readOnly = true},
                    {.field = "sl", .title = QStringLiteral("数量"), .width = 70, .background = EntryBackground,
                     .number = RuleOf(NumberKind::SignedQuantity)},
                    {.field = "dj", .title = QStringLiteral("单价"), .width = 80, .background = EntryBackground,
                     .number = RuleOf(NumberKind::Price)},
                    {.field = "je", .title = QStringLiteral("金额"), .width = 90, .number = RuleOf(NumberKind::Total)},
                    {.field = "bzsm", .title = QStringLiteral("备注"), .width = 160, .readOnly = true}},
    };
    kind.linesPage = QStringLiteral("入库明细");
    kind.lastEntryColumn = "bzsm";
    kind.resetCaption = QStringLiteral("重填入库单");
    kind.saveCaption = QStringLiteral("保存整张入库单");
    kind.designCaption = QStringLiteral("报表设计");
    kind.pageTabs = false;
    kind.rowMenu = false;
    // The order matters: showTotal addresses these by position, 0 for the quantity and 1 for the
    // amount.
    kind.statusTotals = {QStringLiteral("总数量"), QStringLiteral("总金额")};
    return kind;
}

// stageStockIn passes no values for ddsl, ddje, zdjh, jedx, gsmc, gsdh and gsdz, so those
// placeholders are left to StageDocument.
const char *const StockInHeaders =
    "insert into tb_khb(ddbh,khbh,khmc,khdz,pyzjh,lxr,lxdh,ywy,ddsl,ddje,drq,czy,bzsm,htbh,ddzt,zdjh,jedx,gsmc,gsdh,"
    "gsdz) values(:ddbh,:khbh,:khmc,:khdz,:pyzjh,:lxr,:lxdh,:ywy,:ddsl,:ddje,:drq,:czy,:bzsm,:htbh,:ddzt,:zdjh,:jedx,"
    ":gsmc,:gsdh,:gsdz)";

// A line nobody has typed into: the multi-pick may fill it.
bool blankLine(const DataSet &lines, int row)
{
    // A null text reads as an empty string here, so null and "" both count as untouched.
    for (const char *field : {"spbh", "spmc"})
        if (!lines.value(row, field).toString().isEmpty())
            return false;
    // Numbers are tested for null and not for zero: a line without goods but with a typed quantity
    // of 0 is taken, and the multi-pick passes it by.
    for (const char *field : {"sl", "dj"})
        if (!lines.value(row, field).isNull())
            return false;
    return true;
}

// Finds the present row of a line by its iid, which still identifies the line after a reopen.
// Gives -1 when no row has it; fillPicked uses the result unchecked, so it must pass ids read from
// this same data set.
int rowOf(const DataSet &lines, qlonglong iid)
{
    for (int row = 0; row < lines.recordCount(); ++row)
        if (lines.value(row, "iid").toLongLong() == iid)
            return row;
    return -1;
}

// Works for the picked warehouse and for the editable boxes alike, since currentText is the edit
// text of an editable box.
QString textOf(const QComboBox *box)
{
    return Sql::text(box->currentText());
}

}

// BitBtn5, BitBtn6, BitBtn8 and DBGrid1 are used below without being created here: the base
// constructor has to have made them.
TFormxzrk::TFormxzrk(QWidget *owner)
    : DocumentEditor(stockInKind(), owner)
{
    Formxzrk = this;
    resize(1192, 624);

    // Created in the order the focus takes through the header.
    Edit1 = headerEdit("Edit1");
    BitBtn12 = headerButton("BitBtn12", ">>>");
    Edit2 = headerEdit("Edit2", true);
    ShowDocNosWhole(Edit2, "RK", 4);
    Edit21 = headerEdit("Edit21");
    BitBtn10 = headerButton("BitBtn10", ">>>");
    BitBtn10->hide();
    BitBtn7 = headerButton("BitBtn7", QStringLiteral("先添加供货商"));
    Edit3 = headerEdit("Edit3");
    Edit4 = headerEdit("Edit4");
    Edit16 = headerEdit("Edit16");
    Edit5 = headerEdit("Edit5");
    ComboBox1 = headerChoice("ComboBox1");
    Edit20 = headerEdit("Edit20");
    Edit9 = headerEdit("Edit9");
    Edit19 = headerEdit("Edit19");
    ComboBox4 = headerChoice("ComboBox4");
    ComboBox5 = headerChoice("ComboBox5");
    // setEditText has no effect on a box that is not editable, and the loaded salesman and
    // settlement method are put in that way without being list items.
    for (QComboBox *carried : {ComboBox4, ComboBox5})
        carried->setEditable(true);
    // These four are never placed in the grid below. They only hold values between loadStockIn and
    // the save, so removing one as unused would lose its column from a stock-in that is saved
    // again.
    for (QWidget *carried : std::initializer_list<QWidget *>{Edit9, Edit19, ComboBox4, ComboBox5})
        carried->hide();

    auto *header = new QWidget(this);
    auto *grid = new QGridLayout(header);
    grid->setContentsMargins(0, 0, 0, 0);
    // Each caption and field pair takes two grid columns: pair 0 uses columns 0 and 1, pair 1 uses
    // 2 and 3.
    const auto place = [this, grid](int row, int pair, const QString &caption, QWidget *field) {
        grid->addWidget(new QLabel(caption, this), row, 2 * pair, Qt::AlignRight);
        grid->addWidget(field, row, 2 * pair + 1);
    };
    place(0, 0, QStringLiteral("日期"), fieldRow(Edit1, {BitBtn12}));
    place(0, 1, QStringLiteral("入库单号"), Edit2);
    place(1, 0, QStringLiteral("供货商编号"), fieldRow(Edit21, {BitBtn10, BitBtn7}));
    place(1, 1, QStringLiteral("供货商名"), Edit3);
    place(2, 0, QStringLiteral("联系人"), Edit4);
    place(2, 1, QStringLiteral("电话"), Edit16);
    place(3, 0, QStringLiteral("地址"), Edit5);
    place(3, 1, QStringLiteral("仓库名称"), ComboBox1);
    place(4, 0, QStringLiteral("备注说明"), Edit20);
    // Row 5 is empty and takes the spare height, which keeps rows 0 to 4 together at the top.
    grid->setRowStretch(5, 1);
    setHeader(header);

    ShowButtonWhileFocused(Edit21, BitBtn10);
    connect(BitBtn12, &QPushButton::clicked, this, [this] {
        if (PickDate(Edit1, this))
            Edit21->setFocus();
    });
    connect(BitBtn10, &QPushButton::clicked, this, &TFormxzrk::BitBtn10Click);
    connect(BitBtn7, &QPushButton::clicked, this, &TFormxzrk::BitBtn7Click);
    // These three handlers are wrapped in RunCommand here; the two supplier handlers above call it
    // themselves and are connected directly.
    connect(BitBtn5, &QPushButton::clicked, this, [this] { RunCommand(this, [this] { BitBtn5Click(); }); });
    connect(BitBtn6, &QPushButton::clicked, this, [this] { RunCommand(this, [this] { BitBtn6Click(); }); });
    connect(BitBtn8, &QPushButton::clicked, this, [this] { RunCommand(this, [this] { BitBtn8Click(); }); });

    // Enter moves along the header; 供货商编号 looks the supplier up.
    enterMoves(Edit21, [this] { BitBtn10Click(); });
    enterMoves(Edit3, [this] { Edit4->setFocus(); });
    enterMoves(Edit4, [this] { Edit16->setFocus(); });
    enterMoves(Edit16, [this] { Edit5->setFocus(); });
    enterMoves(Edit5, [this] { Edit20->setFocus(); });
    // With no current cell the row is -1, and std::max turns that into row 0, so the focus still
    // lands in a goods code cell.
    enterMoves(Edit20, [this] {
        DBGrid1->setFocus();
        DBGrid1->setCurrentCell(std::max(0, DBGrid1->currentIndex().row()), this->kind().goodsColumn);
    });

    // The callback keeps a bare pointer to this form, so it must be unregistered before the form
    // is gone; the destructor does that. It delivers the totals as finished texts, in the same two
    // positions that showTotals fills.
    dbhouse->registerStockInEditor([this](const QString &quantity, const QString &amount) {
        showTotal(0, quantity);
        showTotal(1, amount);
    });
}

TFormxzrk::~TFormxzrk()
{
    // If a second editor was created meanwhile, Formxzrk and the registration belong to that one,
    // and the older form must leave both alone when it goes.
    if (Formxzrk == this) {
        Formxzrk = nullptr;
        dbhouse->unregisterStockInEditor();
    }
}

// The number is kept nowhere else in this class: the text of Edit2 is the document number that
// saving and printing use.
QString TFormxzrk::documentNumber() const
{
    return Edit2->text();
}

void TFormxzrk::setDocumentNumber(const QString &number)
{
    Edit2->setText(number);
}

// Sums the working table itself, for the moments when lines changed in bulk; between those the
// registered callback keeps the status bar current.
void TFormxzrk::showTotals()
{
    const LineTotals totals = SumWorkingLines(Lines);
    showTotal(0, totals.quantity.text());
    showTotal(1, totals.amount.text());
}

// ---- New and stored stock-ins ------------------------------------------------

// The number is drawn first, so that the shared database failing there
// leaves the fields as they were.
void TFormxzrk::ini()
{
    const QString number = NextStockInNo();
    Edit1->setText(Clock::today().toString(Today));
    Edit2->setText(number);
    // Zero means that no stored header is loaded. The save hands this value to StoreStockIn, so a
    // leftover id from an earlier load would make a new stock-in pass for a changed one.
    loadedIid = 0;
    for (QLineEdit *field : {Edit3, Edit4, Edit16, Edit5, Edit20, Edit21, Edit9, Edit19})
        field->clear();
    fillWarehouses(ComboBox1);
    // Emptying comes first, so that no line of the previous document stays among the blank ones;
    // the reopen then brings the new rows into the grid before they are summed.
    EmptyWorkingTable(kind().lines);
    addBlankLines(100);
    ReopenWorkingTable(kind().lines);
    showTotals();
    ComboBox4->clear();
    ComboBox4->setEditText({});
    ComboBox5->setEditText(Cash);
}

// Unlike ini it draws no number and does not empty the working table. Whatever it leaves in the
// fields, the header step of loadStockIn overwrites each of them afterwards.
void TFormxzrk::ini2()
{
    Edit1->setText(Clock::today().toString(Today));
    for (QLineEdit *field : {Edit16, Edit5, Edit20, Edit19})
        field->clear();
    fillWarehouses(ComboBox1);
    ReopenWorkingTable(kind().lines);
    showTotals();
    ComboBox4->clear();
    ComboBox4->setEditText({});
    ComboBox5->setEditText(Cash);
}

void TFormxzrk::loadStockIn(const QString &number)
{
    // The insert leaves out iid, so the copies get ids of their own in the working table; reading
    // the stored lines in iid order is what keeps their sequence.
    const StoredDocument stored{
        .header = "select * from dd_rkhzb where ddbh= :ddbh ",
        .lines = "select * from dd_rkmxb where ddbh= :ddbh order by iid ",
        .insert = "insert into dd_rkmxbls(ddbh,cgdh,khbh,khmc,khdz,khpyzjh,lxr,lxdh,ywy,spbh,spmc,xhgg,sppyzjh,dw,"
                  "sl,dj,je  ,czy,drq,bzsm,jhdj,htbh,ddzt,sfzx,scrq,qx,qxdw,yxrq,ph,pzwh,ckmc,slz,se )"
                  " values(:ddbh,:cgdh,:khbh,:khmc,:khdz,:khpyzjh,:lxr,:lxdh,:ywy,:spbh,:spmc,:xhgg,:sppyzjh,:dw,"
                  ":sl,:dj,:je,:czy,:drq,:bzsm,:jhdj,:htbh,:ddzt,:sfzx,:scrq,:qx,:qxdw,:yxrq,:ph,:pzwh,:ckmc,:slz,"
                  ":se  )",
        .vanished = StockInGoneMessage(number),
    };
    // The first callback readies the form, the second copies the stored header into it. The hidden
    // fields are filled as well, since the save takes cgdh, htbh, ywy and skfs from them.
    loadStored(stored, number, [this] { ini2(); }, [this](const DataSet &header) {
        Edit9->setText(header.text("cgdh"));
        // This text comes from DateTimeToStr and not from the format ini uses, so documentDate has
        // to be able to read both.
        Edit1->setText(DateTimeToStr(header.dateTime("drq")));
        Edit2->setText(header.text("ddbh"));
        Edit21->setText(header.text("khbh"));
        Edit3->setText(header.text("khmc"));
        Edit4->setText(header.text("lxr"));
        Edit16->setText(header.text("lxdh"));
        Edit5->setText(header.text("khdz"));
        Edit19->setText(header.text("htbh"));
        Edit20->setText(header.text("bzsm"));
        ComboBox4->setEditText(header.text("ywy"));
        ComboBox5->setEditText(header.text("skfs"));
        selectItem(ComboBox1, header.text("ckmc"));
    });
    // Added after the stored lines, so that they stand below them: a stock-in of 3 lines opens
    // with 103 rows. fillPicked searches downwards for blank lines and depends on this.
    addBlankLines(100);
    ReopenWorkingTable(kind().lines);
    showTotals();
}

// ---- Supplier ----------------------------------------------------------------

void TFormxzrk::BitBtn10Click()
{
    RunCommand(this, [this] {
        // A supplier that is taken needs no focus handling here, as takeSupplier moves on to the
        // remark itself.
        const LookupOutcome outcome =
            LookUpSupplier(Edit21->text(), this, [this](const DataSet &row) { takeSupplier(row); });
        if (outcome == LookupOutcome::NoMatch)
            Edit3->setFocus();   // a supplier who is not on file is typed there
    });
    BitBtn10->hide();
}

void TFormxzrk::BitBtn7Click()
{
    RunCommand(this, [this] { ChooseOrAddSupplier(this, [this](const DataSet &row) { takeSupplier(row); }); });
}

// Shared by both supplier buttons. It replaces all five fields, also with empty values, so nothing
// of the previous supplier stays behind, and then skips the contact fields and goes on at the
// remark.
void TFormxzrk::takeSupplier(const DataSet &row)
{
    Edit21->setText(row.text("gysbh"));
    Edit3->setText(row.text("gysmc"));
    Edit4->setText(row.text("lxr"));
    Edit16->setText(row.text("lxdh"));
    Edit5->setText(row.text("gysdz"));
    Edit20->setFocus();
}

// ---- Goods -------------------------------------------------------------------

// The goods are found by what the operator typed into the code cell; the
// ticks stay in the lookup on this PC.
void TFormxzrk::lookUpGoods()
{
    DataSet &lines = *kind().lines.data;
    if (!lines.isActive() || lines.isEmpty())
        return;
    // Kept from before the dialog opens, so that a lookup without a result can return the operator
    // to the same code cell.
    const int row = lines.row();
    SearchGoods(lines.text(kind().goodsColumn));
    // Column xsdj is hidden for this form; fillPicked takes the price of the line from jhdj.
    const GoodsPicks picks =
        PickSeveralGoods(this, [](TFormdcsptqb &dialog) { dialog.dbgrid3->setColumnHidden("xsdj", true); });
    DBGrid1->setFocus();
    // Only a taken pick goes further: fillPicked reads the first element at once and must not get
    // an empty list.
    if (picks.outcome != LookupOutcome::Taken) {
        DBGrid1->setCurrentCell(row, kind().goodsColumn);
        return;
    }
    fillPicked(picks.rows);
}

// A line the operator typed is never overwritten: the picks after the first
// go into blank lines below it.
void TFormxzrk::fillPicked(const QList<QVariantMap> &goods)
{
    DataSet &lines = *kind().lines.data;
    // Writes into the current row of the data set, so the cursor has to stand on the target line
    // first. The post makes the data module price the line and send new totals.
    const auto fill = [&lines](const QVariantMap &picked) {
        lines.edit();
        for (const char *field : {"spbh", "spmc", "xhgg", "dw"})
            lines.setValue(field, DataSet::textOf(picked.value(field)));
        // A missing purchase price becomes 0.0 and not null, so the filled line has a price either
        // way.
        lines.setValue("dj", picked.value("jhdj").toDouble());
        lines.setValue("ph", DataSet::textOf(picked.value("lb")));
        lines.post();
    };
    // Targets are kept as iids because row positions may not outlast the reopen below. The current
    // line comes first even when it is not blank. With three picks at row 2, where row 3 is blank,
    // row 4 typed and row 5 blank, the targets are rows 2, 3 and 5.
    QList<qlonglong> targets = {lines.integer("iid")};
    for (int row = lines.row() + 1; row < lines.recordCount() && targets.size() < goods.size(); ++row)
        if (blankLine(lines, row))
            targets.append(lines.value(row, "iid").toLongLong());
    // Has to run before the reopen below, while the cursor still stands on the line the lookup was
    // started from.
    fill(goods.first());
    if (targets.size() < goods.size()) {
        // The highest iid before lines are added tells old rows from new ones: with 250 as the
        // highest, rows with 251 and up are the added ones. This relies on new rows getting higher
        // ids than all those present.
        qlonglong last = 0;
        for (int row = 0; row < lines.recordCount(); ++row)
            last = std::max(last, lines.value(row, "iid").toLongLong());
        // Adds just the shortfall: 5 picks with 3 targets found give 2 new lines.
        addBlankLines(int(goods.size() - targets.size()));
        ReopenWorkingTable(kind().lines);
        for (int row = 0; row < lines.recordCount(); ++row)
            if (lines.value(row, "iid").toLongLong() > last)
                targets.append(lines.value(row, "iid").toLongLong());
    }
    // Starts at 1 because pick 0 is already in the current line. targets and goods run in
    // parallel, so pick n goes into target n.
    for (int pick = 1; pick < goods.size(); ++pick) {
        lines.moveTo(rowOf(lines, targets.at(pick)));
        fill(goods.at(pick));
    }
    // After a single pick the quantity is the next thing to type, so the cursor goes there and not
    // to the next line.
    const int first = rowOf(lines, targets.first());
    if (goods.size() == 1) {
        DBGrid1->setCurrentCell(first, "sl");
        return;
    }
    // After several picks the cursor goes to the code cell below the last one filled. When that
    // one is the final row, say row 99 of 100, after is 100 and std::min brings it back to 99.
    const int after = rowOf(lines, targets.at(goods.size() - 1)) + 1;
    DBGrid1->setCurrentCell(std::min(after, lines.recordCount() - 1), kind().goodsColumn);
}

// ---- Save and print ----------------------------------------------------------

std::optional<QDateTime> TFormxzrk::documentDate(const QString &empty)
{
    // An empty refusal means the date is good; the text for an empty field is left to the caller.
    QString refusal;
    const QDateTime date = Sql::toDateTime(Edit1->text());
    if (Edit1->text().isEmpty())
        refusal = empty;
    else if (!date.isValid())
        refusal = QStringLiteral("日期格式不对，格式如：2028-09-01");
    // A caller that passes an empty text must have ruled out an empty Edit1 beforehand, as
    // stageStockIn does; otherwise an invalid date would be returned as if it were good.
    if (refusal.isEmpty())
        return date;
    Dialogs::message(refusal, this);
    Edit1->setFocus();
    return std::nullopt;
}

// The header values that are repeated in every working line, so each key must be a column of
// dd_rkmxbls. The header remark is left out because bzsm in the lines is the remark of the line
// itself.
QList<QPair<QString, QVariant>> TFormxzrk::headerStamp(const QDateTime &date, const QString &warehouse) const
{
    using Sql::text;
    return {{"khbh", text(Edit21->text())},
            {"khmc", text(Edit3->text())},
            {"khdz", text(Edit5->text())},
            {"khpyzjh", text(PinyinInitials(Edit3->text()))},
            {"lxr", text(Edit4->text())},
            {"lxdh", text(Edit16->text())},
            {"ywy", textOf(ComboBox4)},
            {"htbh", text(Edit19->text())},
            {"drq", date},
            {"ddbh", text(Edit2->text())},
            {"cgdh", text(Edit9->text())},
            {"czy", text(CurrentUserName)},
            {"ckmc", text(warehouse)}};
}

// Every value is checked and converted before anything is written. The
// header's totals are those of the lines kept, so that it agrees with them
// and with the printout.
void TFormxzrk::BitBtn6Click()
{
    const std::optional<QDateTime> date = documentDate(QStringLiteral("日期不能为空！"));
    if (!date)
        return;
    if (Edit21->text().isEmpty()) {
        Dialogs::message(QStringLiteral("供货商编号不能为空！"), this);
        return;
    }
    if (Edit3->text().isEmpty()) {
        Dialogs::message(QStringLiteral("供货商名称不能为空！"), this);
        return;
    }
    // Taken once, so that the stamp, the lines and the stored header all carry the same warehouse
    // text.
    const QString warehouse = textOf(ComboBox1);
    if (warehouse.isEmpty()) {
        Dialogs::message(QStringLiteral("仓库名称不能为空！"), this);
        ComboBox1->setFocus();
        return;
    }
    DataSet &lines = *kind().lines.data;
    if (!lines.isActive() || lines.isEmpty())
        return;
    saveDocument(QStringLiteral("入库单"), [this, &date, &warehouse] {
        // The purge has to come before the sum and before the rows are read: both must see the
        // same remaining lines, or the header would disagree with them.
        StampAndPurge(kind(), headerStamp(*date, warehouse));
        const LineTotals totals = SumWorkingLines(Lines);
        StockInRecord record{.number = Edit2->text(), .loadedIid = loadedIid, .header = {}, .lines = {}};
        // Inserting a map overwrites equal keys, so the date and warehouse of the header win over
        // whatever a line held. skfs is added here because neither the stamp nor the inserts into
        // the working table fill it.
        const QVariantMap fromHeader = {{"drq", *date}, {"ckmc", warehouse}, {"skfs", textOf(ComboBox5)}};
        for (QVariantMap line : ReadWorkingRows(Lines)) {
            line.insert(fromHeader);
            record.lines.append(line);
        }
        using Sql::text;
        // The pinyin column is pyzjh in the header but khpyzjh in the lines. ddzt has no field on
        // the form: it is taken from the first remaining line and is empty when the purge left
        // none.
        record.header = {{"cgdh", text(Edit9->text())},
                         {"khbh", text(Edit21->text())},
                         {"khmc", text(Edit3->text())},
                         {"khdz", text(Edit5->text())},
                         {"pyzjh", text(PinyinInitials(Edit3->text()))},
                         {"lxr", text(Edit4->text())},
                         {"lxdh", text(Edit16->text())},
                         {"ywy", textOf(ComboBox4)},
                         {"sl", totals.quantity.toDouble()},
                         {"je", totals.amount.toDouble()},
                         {"drq", *date},
                         {"czy", text(CurrentUserName)},
                         {"bzsm", text(Edit20->text())},
                         {"htbh", text(Edit19->text())},
                         {"ddzt", record.lines.isEmpty() ? QString("") : record.lines.first().value("ddzt").toString()},
                         {"ckmc", warehouse},
                         {"se", 0.0},
                         {"skfs", textOf(ComboBox5)}};
        // The number that comes back can differ from the one in Edit2, when another PC has stored
        // that number meanwhile, so the result is passed on and not the number on the form.
        const StoreResult stored = StoreStockIn(dbhouse->adoconn, record);
        return Stored{stored.number, stored.iid};
    });
    // The save has purged the working table, so the status bar is summed again from what is left.
    showTotals();
}

QString TFormxzrk::StockInTemplate()
{
    static const QHash<QString, QString> layouts = {{"1", "1"}, {"2", "2"}, {"3", ""}};
    // Layout "3" has an empty suffix, which value() alone could not tell from an unknown layout;
    // hence the separate test.
    if (!layouts.contains(Settings->strdyxz))
        return {};
    // A "w" is added unless the goods code setting is 是: layout "2" gives "sdgrk2w.rmf" without it
    // and "sdgrk2.rmf" with it, and layout "3" with it gives plain "sdgrk.rmf".
    const QString codes = Settings->strdyspbh == QStringLiteral("是") ? QString() : QStringLiteral("w");
    return "sdgrk" + layouts.value(Settings->strdyxz) + codes + ".rmf";
}

// The print stages the working copy and stores nothing; a stock-in with no
// line to print shows nothing and keeps its lines as they were.
void TFormxzrk::BitBtn5Click()
{
    printDocument([this] { return stageStockIn(); }, rmkdst, StockInTemplate(), 80);
    // Staging stamps and purges the working lines as the save does, so the totals are taken afresh
    // afterwards.
    showTotals();
}

bool TFormxzrk::stageStockIn()
{
    // Returns false itself, so that each check below can show its message and leave in one
    // statement.
    const auto refuse = [this](const QString &message) {
        Dialogs::message(message, this);
        return false;
    };
    if (Edit1->text().isEmpty())
        return refuse(QStringLiteral("日期不能为空！"));
    if (Edit2->text().isEmpty())
        return refuse(QStringLiteral("入库单号不能为空！"));
    if (Edit21->text().isEmpty())
        return refuse(QStringLiteral("供商商编号不能为空！"));
    if (Edit3->text().isEmpty())
        return refuse(QStringLiteral("供商商名称不能为空！"));
    // The empty date was refused above, so only the message about a wrong format can still appear
    // here.
    const std::optional<QDateTime> date = documentDate({});
    if (!date)
        return false;
    using Sql::text;
    // The warehouse is stamped as empty, so a stock-in can be printed before one is chosen, while
    // the save insists on it. Prices get 2 decimals when ss_ws is "2" and 3 for any other setting.
    StageDocument(kind(), {.stamp = headerStamp(*date, QString("")),
                           .number = Edit2->text(),
                           .registered = *date,
                           .priceDecimals = Settings->ss_ws == "2" ? 2 : 3,
                           .sources = {{"ddbh", "cgdh"}, {"ts", ""}},
                           .headerSql = StockInHeaders,
                           .header = {{"ddbh", text(Edit2->text())}, {"khbh", text(Edit21->text())},
                                      {"khmc", text(Edit3->text())}, {"khdz", text(Edit5->text())},
                                      {"pyzjh", QString("")}, {"lxr", text(Edit4->text())},
                                      {"lxdh", text(Edit16->text())}, {"ywy", textOf(ComboBox4)},
                                      {"drq", *date}, {"czy", text(CurrentUserName)},
                                      {"bzsm", text(Edit20->text())}, {"htbh", text(Edit19->text())},
                                      {"ddzt", QString("")}}});
    // Asked after staging, because the purge decides which lines remain; without any page group
    // there is nothing to print and the result is false.
    return !PageGroups(Lines).isEmpty();
}

void TFormxzrk::BitBtn8Click()
{
    // Opens the same report and template name that BitBtn5Click prints with; for a layout without
    // a template the click does nothing.
    if (const QString name = StockInTemplate(); !name.isEmpty())
        DesignReport(rmkdst, name, this);
}
