/*
 * Fills, changes, saves and prints one transfer on top of DocumentEditor. transferKind describes
 * the grid, the working table and the panel to the base class, and the constructor hands over
 * panelLine, clearPanelFields and changeLine as the panel's actions. Goods go from the lookup or
 * the keyboard into the panel and from there into dd_dbbls; saving turns those rows into a
 * TransferRecord for StoreTransfer, while printing passes them to StageDocument. reset prepares
 * the fields for new and loaded transfers alike, and loadedIid tells the save which of the two it
 * has.
 */
#include "stock/xzdb.h"

#include "core/CommonFuncs.h"
#include "core/Global.h"
#include "core/Pickdate.h"
#include "core/dbware.h"
#include "core/numberkinds.h"
#include "documents/docprint.h"
#include "masterdata/command.h"
#include "masterdata/dckcxx.h"
#include "platform/base/apperror.h"
#include "platform/base/clock.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/fieldbutton.h"
#include "stock/dbxg.h"
#include "stock/transferstore.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFormxzdb *Formxzdb = nullptr;

namespace {

const QString Lines = QStringLiteral("dd_dbbls");
const QString Today = QStringLiteral("yyyy-MM-dd");

// Runs while the base class is being constructed, so it can't use the form's widgets, and dbhouse
// has to exist by then because its qdbbd dataset is taken here. The function of the same name in
// transferstore.cpp describes the stored tables; this one describes the screen and the working
// table.
DocumentKind transferKind()
{
    DocumentKind kind;
    kind.caption = QStringLiteral("调拨单管理");
    const auto column = [](const char *field, const QString &title, int width) {
        return DataGrid::Column{.field = field, .title = title, .width = width, .readOnly = true};
    };
    kind.lines = {.table = Lines,
                  .data = dbhouse->qdbbd,
                  .blankRowSql = {},
                  .blankRow = {},
                  .numberParam = {},
                  .columns = {column("spbh", QStringLiteral("商品编号"), 170),
                              column("spmc", QStringLiteral("商品名称"), 208),
                              column("xhgg", QStringLiteral("型号规格"), 167),
                              column("dw", QStringLiteral("单位"), 70),
                              {.field = "dbsl", .title = QStringLiteral("调拨数量"), .width = 127, .readOnly = true,
                               .number = RuleOf(NumberKind::SignedQuantity)}}};
    kind.resetCaption = QStringLiteral("重填调拨单");
    kind.saveCaption = QStringLiteral("保存整张单据");
    kind.designCaption = QStringLiteral("报表设计");
    kind.pageTabs = false;
    kind.rowMenu = false;
    kind.picture = false;
    kind.statusTotals = {QStringLiteral("总数量")};
    kind.statusWidth = 140;
    kind.quantityColumn = "dbsl";
    kind.amountColumn = "dbje";
    // The placeholders of insertSql have to match the keys of the map that panelLine returns: a
    // column added here needs an entry there.
    kind.panel = LinePanel{
        .caption = QStringLiteral("输入一行调拨单"),
        .hints = {QStringLiteral("提示:输入一行记录后，点“输入完一行确定”"),
                  QStringLiteral("按钮整张单录入完后点“保存整张单据”按钮！")},
        .insertSql = "insert into dd_dbbls(djh,drckmc,dcckmc,spbh,spmc,xhgg,dw,scrq,yxrq,ph,pzwh,sccj,dbsl,dbdj,dbje,"
                     "drq,czy,sfzx)"
                     " values(:djh,:drckmc,:dcckmc,:spbh,:spmc,:xhgg,:dw,:scrq,:yxrq,:ph,:pzwh,:sccj,:dbsl,:dbdj,:dbje,"
                     ":drq,:czy,:sfzx )",
        .downArrowAdds = true,
    };
    return kind;
}

// The header map in stageTransfer has no entry for ddsl, zdjh, gsmc, gsdh and gsdz, so their
// values have to come from StageDocument.
const char *const TransferHeaders =
    "insert into tb_khb(ddbh,khbh,khmc,khdz,pyzjh,lxr,lxdh,ywy,ddsl,ddje,drq,czy,bzsm,htbh,ddzt,zdjh,jedx,gsmc,gsdh,"
    "gsdz,drckmc,dcckmc) values(:ddbh,:khbh,:khmc,:khdz,:pyzjh,:lxr,:lxdh,:ywy,:ddsl,:ddje,:drq,:czy,:bzsm,:htbh,"
    ":ddzt,:zdjh,:jedx,:gsmc,:gsdh,:gsdz,:drckmc,:dcckmc )";

// Every transfer sheet holds 200 lines, whatever the print settings say.
constexpr int LinesPerSheet = 200;

// With nothing selected the box's text is empty, which is what the warehouse check refuses on
// saving.
QString textOf(const QComboBox *box)
{
    return Sql::text(box->currentText());
}

// A carried date as the row stores it: NULL when there is none.
QVariant carriedDate(const QLineEdit *field)
{
    // Text that doesn't read as a date is stored as NULL as well, just like an empty field.
    const QDateTime date = Sql::toDateTime(field->text());
    return date.isValid() ? QVariant(date) : QVariant();
}

// The counterpart of carriedDate: NULL becomes an empty field, so a line without a date passes
// through the change dialog and comes back as NULL.
QString dateText(const QVariant &value)
{
    return value.isNull() ? QString() : DateTimeToStr(Sql::toDateTime(value));
}
}

TFormxzdb::TFormxzdb(QWidget *owner)
    : DocumentEditor(transferKind(), owner)
{
    Formxzdb = this;
    resize(976, 586);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowCloseButtonHint);

    // Created in the order the focus takes through the header and the panel.
    Edit1 = headerEdit("Edit1");
    BitBtn12 = headerButton("BitBtn12", ">>>");
    BitBtn12->hide();
    Edit2 = headerEdit("Edit2", true);
    ShowDocNosWhole(Edit2, "DB", 4);
    ComboBox1 = headerChoice("ComboBox1");
    ComboBox2 = headerChoice("ComboBox2");
    Edit4 = headerEdit("Edit4");
    Edit6 = headerEdit("Edit6");
    BitBtn11 = headerButton("BitBtn11", ">>>");
    BitBtn11->hide();
    Edit7 = headerEdit("Edit7");
    Edit8 = headerEdit("Edit8");
    ComboBox3 = headerChoice("ComboBox3");
    // Units outside the list can be typed. The lookup and clearPanelFields also depend on this, as
    // setEditText has no effect on a box that isn't editable.
    ComboBox3->setEditable(true);
    Edit12 = headerEdit("Edit12");
    // Checks the number when the field is left; panelLine checks it again before it builds a line.
    RefuseBadNumberOnLeaving(Edit12, QStringLiteral("数量"), NumberKind::SignedQuantity);
    Edit15 = headerEdit("Edit15");
    Edit15->setMaxLength(235);
    Edit11 = headerEdit("Edit11");
    eyxrq = headerEdit("eyxrq");
    eph = headerEdit("eph");
    epzwh = headerEdit("epzwh");
    // These fields only carry values: lookUpGoods fills them, panelLine reads them and
    // clearPanelFields empties them. Without the emptying, the batch and dates of one item would
    // pass to the next one typed by hand.
    for (QLineEdit *carried : {Edit11, eyxrq, eph, epzwh})
        carried->hide();

    auto *header = new QWidget(this);
    auto *grid = new QGridLayout(header);
    grid->setContentsMargins(0, 0, 0, 0);
    // Each pair takes two grid columns, caption then field: pair 2 puts its caption in column 4
    // and its field in column 5.
    const auto place = [](QWidget *owner, QGridLayout *grid, int row, int pair, const QString &caption,
                          QWidget *field) {
        grid->addWidget(new QLabel(caption, owner), row, 2 * pair, Qt::AlignRight);
        grid->addWidget(field, row, 2 * pair + 1);
    };
    place(this, grid, 0, 0, QStringLiteral("日期"), fieldRow(Edit1, {BitBtn12}));
    place(this, grid, 0, 1, QStringLiteral("调拨单号"), Edit2);
    place(this, grid, 1, 0, QStringLiteral("调出仓库"), ComboBox1);
    place(this, grid, 1, 1, QStringLiteral("调入仓库"), ComboBox2);
    place(this, grid, 2, 0, QStringLiteral("备注说明"), Edit4);
    setHeader(header);

    auto *fields = new QWidget(this);
    auto *panel = new QGridLayout(fields);
    panel->setContentsMargins(0, 0, 0, 0);
    place(fields, panel, 0, 0, QStringLiteral("商品编号"), fieldRow(Edit6, {BitBtn11}));
    place(fields, panel, 0, 1, QStringLiteral("商品名称"), Edit7);
    place(fields, panel, 0, 2, QStringLiteral("型号规格"), Edit8);
    place(fields, panel, 1, 0, QStringLiteral("单位"), ComboBox3);
    place(fields, panel, 1, 1, QStringLiteral("数量"), Edit12);
    place(fields, panel, 1, 2, QStringLiteral("备注"), Edit15);
    // The base class gets the panel's widgets together with the three actions that work on them,
    // so it needs no knowledge of the single fields.
    setLinePanel(fields, {.add = [this] { return panelLine(); },
                          .clear = [this] { clearPanelFields(); },
                          .change = [this] { changeLine(); }});

    ShowButtonWhileFocused(Edit1, BitBtn12);
    ShowButtonWhileFocused(Edit6, BitBtn11);
    // The focus moves on to the from-warehouse only when a date was taken.
    connect(BitBtn12, &QPushButton::clicked, this, [this] {
        if (PickDate(Edit1, this))
            ComboBox1->setFocus();
    });
    connect(BitBtn11, &QPushButton::clicked, this, [this] {
        RunCommand(this, [this] { lookUpGoods(); });
        BitBtn11->hide();
    });
    connect(BitBtn5, &QPushButton::clicked, this, [this] { RunCommand(this, [this] { BitBtn5Click(); }); });
    connect(BitBtn6, &QPushButton::clicked, this, [this] { RunCommand(this, [this] { BitBtn6Click(); }); });
    connect(BitBtn8, &QPushButton::clicked, this,
            [this] { RunCommand(this, [this] { DesignReport(rmkdst, "db.rmf", this); }); });
}

TFormxzdb::~TFormxzdb()
{
    // If another editor has taken over the pointer meanwhile, it stays as it is.
    if (Formxzdb == this)
        Formxzdb = nullptr;
}

QString TFormxzdb::documentNumber() const
{
    return Edit2->text();
}

void TFormxzdb::setDocumentNumber(const QString &number)
{
    Edit2->setText(number);
}

// ---- New and stored transfers ------------------------------------------------

void TFormxzdb::ini()
{
    const QString number = NextTransferNo();   // first: a failure there leaves the fields as they were
    Edit2->setText(number);
    // 0 marks the transfer as new, so that saving it replaces no stored one.
    loadedIid = 0;
    reset(false);
}

// Leaves Edit2 and loadedIid alone. loadTransfer hands this to loadStored as the step that
// prepares the fields.
void TFormxzdb::ini2()
{
    reset(true);
}

// Shared by ini and ini2. It sets the date, empties the remark and the panel and refills the
// warehouse and unit lists; keepLines decides whether the working rows survive.
void TFormxzdb::reset(bool keepLines)
{
    Edit1->setText(Clock::today().toString(Today));
    Edit4->clear();
    clearPanelFields();
    // Read afresh each time, so warehouses added since the last transfer appear in both boxes.
    const QStringList warehouses = WarehouseNames();
    for (QComboBox *box : {ComboBox1, ComboBox2}) {
        box->clear();
        box->addItems(warehouses);
    }
    // Skipped for a stored transfer, whose lines are the load's business; the grid is refreshed in
    // both cases.
    if (!keepLines)
        EmptyWorkingTable(kind().lines);
    refreshLines();
    fillUnits(ComboBox3);
    selectItem(ComboBox1, MainWarehouse);
    // Adding items to an empty box makes the first one current. Removing that selection makes the
    // operator choose the to-warehouse, since a save without one is refused.
    ComboBox2->setCurrentIndex(-1);
}

void TFormxzdb::loadTransfer(const QString &number)
{
    // The lines are read by iid, which keeps their stored order in the grid. Through `fixed` the
    // working rows get price and amount 0 and the current user as operator.
    const StoredDocument stored{
        .header = "select * from dd_dbhzb where djh= :djh ",
        .lines = "select * from dd_dbmxb where djh= :djh order by iid ",
        .insert = "insert into dd_dbbls(djh,drckmc,dcckmc,spbh,spmc,xhgg,dw,scrq,yxrq,ph,pzwh,sccj,dbsl,dbdj,dbje,"
                  "drq,czy,sfzx)"
                  " values(:djh,:drckmc,:dcckmc,:spbh,:spmc,:xhgg,:dw,:scrq,:yxrq,:ph,:pzwh,:sccj,:dbsl,:dbdj,"
                  ":dbje,:drq,:czy,:sfzx )",
        .fixed = {{"dbdj", 0.0}, {"dbje", 0.0}, {"czy", Sql::text(CurrentUserName)}},
        .vanished = QStringLiteral("调拨单%1已不存在，可能已被删除！").arg(number),
    };
    // The header values have to be set after ini2, which clears the remark and resets the date and
    // both warehouses; they would be lost the other way round.
    loadStored(stored, number, [this] { ini2(); }, [this](const DataSet &header) {
        Edit1->setText(DateTimeToStr(header.dateTime("drq")));
        Edit2->setText(header.text("djh"));
        Edit4->setText(header.text("bzsm"));
        // ComboBox1 is the from-warehouse and belongs to dcckmc, ComboBox2 the to-warehouse and
        // belongs to drckmc. panelLine, the save and the print keep the same pairing; swapping it
        // in one place would reverse the transfer there.
        selectItem(ComboBox1, header.text("dcckmc"));
        selectItem(ComboBox2, header.text("drckmc"));
    });
}

// ---- The line panel ----------------------------------------------------------

// Stock rows of every warehouse, by warehouse: the line moves goods between
// the header's warehouses whichever row was picked.
void TFormxzdb::lookUpGoods()
{
    SearchStockRows(Edit6->text(), AllWarehouses, std::nullopt, StockRowOrder::Warehouse);
    const LookupOutcome outcome = LookUpStockRow(this, [this](const DataSet &row) {
        Edit6->setText(row.text("spbh"));
        Edit7->setText(row.text("spmc"));
        Edit8->setText(row.text("xhgg"));
        ComboBox3->setEditText(row.text("dw"));
        Edit11->setText(dateText(row.value("scrq")));
        eyxrq->setText(dateText(row.value("yxrq")));
        eph->setText(row.text("ph"));
        // The stock row's cd lands in the remark field and so ends up in the line's sccj unless
        // the operator changes it.
        Edit15->setText(row.text("cd"));
        epzwh->setText(row.text("pzwh"));
    });
    if (outcome == LookupOutcome::NoMatch) {
        Edit7->setFocus();   // goods not in stock are typed by hand
        return;
    }
    if (outcome == LookupOutcome::Taken) {
        // A picked row starts with quantity 1, whatever stood there before, and the focus goes to
        // the field so that it can be overtyped.
        Edit12->setText("1");
        Edit12->setFocus();
        refreshLines();
    }
}

// Checks the date, the goods and the quantity and stops at the first refusal. An empty result
// means there is no line to add: the operator has been told and the focus is in the field
// concerned. The warehouses aren't checked here but on saving, which takes them from the header
// and not from the lines.
std::optional<QVariantMap> TFormxzdb::panelLine()
{
    const auto refuse = [this](const QString &message, QWidget *field) -> std::optional<QVariantMap> {
        Dialogs::message(message, this);
        field->setFocus();
        return std::nullopt;
    };
    if (Edit1->text().isEmpty())
        return refuse(QStringLiteral("日期不能为空！"), Edit1);
    if (Edit6->text().isEmpty())
        return refuse(QStringLiteral("商品编号不能为空！"), Edit6);
    if (Edit7->text().isEmpty())
        return refuse(QStringLiteral("商品名称不能为空！"), Edit7);
    if (const QString refusal = TransferDateRefusal(Edit1->text()); !refusal.isEmpty())
        return refuse(refusal, Edit1);
    // An empty quantity counts as 0, and the field shows it.
    if (Edit12->text().isEmpty())
        Edit12->setText("0");
    if (const QString refusal = NumberRefusal(NumberKind::SignedQuantity, QStringLiteral("数量"), Edit12->text());
        !refusal.isEmpty())
        return refuse(refusal, Edit12);
    const std::optional<double> quantity = StrToFloat(Edit12->text());

    DataSet &qy = *dbhouse->qy;
    qy.setSql("select * from dd_spmcb where spbh= :spbh ");
    qy.setParam("spbh", Edit6->text());
    qy.open();
    // Goods without a record in dd_spmcb, such as ones typed by hand, get price 0. With jhdj 2.5
    // and quantity 4 the line gets dbdj 2.5 and dbje 10. These two stay in the working table: the
    // save doesn't pass them on and the store writes 0.
    const double price = qy.isEmpty() ? 0.0 : qy.number("jhdj");
    // qy is a dataset of dbhouse and not of this form, so it is closed as soon as the price is
    // read.
    qy.close();

    using Sql::text;
    return QVariantMap{{"djh", text(Edit2->text())},
                       {"drckmc", textOf(ComboBox2)},
                       {"dcckmc", textOf(ComboBox1)},
                       {"spbh", text(Edit6->text())},
                       {"spmc", text(Edit7->text())},
                       {"xhgg", text(Edit8->text())},
                       {"dw", textOf(ComboBox3)},
                       {"scrq", carriedDate(Edit11)},
                       {"yxrq", carriedDate(eyxrq)},
                       {"ph", text(eph->text())},
                       {"pzwh", text(epzwh->text())},
                       {"sccj", text(Edit15->text())},
                       {"dbsl", *quantity},
                       {"dbdj", price},
                       {"dbje", *quantity * price},
                       {"drq", Sql::toDateTime(Edit1->text().trimmed())},
                       {"czy", text(CurrentUserName)},
                       {"sfzx", false}};
}

// The header is left alone, so that several lines can be entered for one date and pair of
// warehouses. The focus ends in the goods number, ready for the next line.
void TFormxzdb::clearPanelFields()
{
    // Only the text is emptied; clear() would drop the list of units too.
    ComboBox3->setEditText({});
    for (QLineEdit *field : {Edit6, Edit7, Edit8, Edit12, Edit15, Edit11, eyxrq, eph, epzwh})
        field->clear();
    Edit6->setFocus();
}

// The change keeps the line's goods; its price and amount become 0.
void TFormxzdb::changeLine()
{
    // The dialog is filled from the working dataset's current row, so the dataset must stand on
    // the line to be changed.
    const DataSet &line = *kind().lines.data;
    TFormdbxg dialog(this);
    fillUnits(dialog.ComboBox1);
    dialog.Edit6->setText(line.text("spbh"));
    dialog.Edit7->setText(line.text("spmc"));
    dialog.Edit8->setText(line.text("xhgg"));
    dialog.ComboBox1->setEditText(line.text("dw"));
    dialog.Edit12->setText(FloatToStr(line.number("dbsl")));
    dialog.Edit15->setText(line.text("sccj"));
    dialog.Edit2->setText(dateText(line.value("scrq")));
    dialog.eyxrq->setText(dateText(line.value("yxrq")));
    dialog.eph->setText(line.text("ph"));
    if (dialog.exec() != SmallDialog::Confirmed)
        return;
    const std::optional<double> quantity = StrToFloat(dialog.Edit12->text());
    // Text that is no number gets the plain message, a number outside the rule gets the one from
    // NumberRefusal. Either way the dialog is already closed and the line stays as it was.
    if (const QString refusal = NumberRefusal(NumberKind::SignedQuantity, QStringLiteral("数量"), dialog.Edit12->text());
        !quantity || !refusal.isEmpty()) {
        Dialogs::message(quantity ? refusal : QStringLiteral("数量不是有效的数字！"), this);
        return;
    }
    // The statement needs an iid that isn't among these values, so changeCurrentLine has to bind
    // it. pzwh isn't in the statement and keeps its value.
    changeCurrentLine("update dd_dbbls set dbsl= :sl,dbdj= :dj ,dbje= :je,sccj= :sccj   "
                      ",scrq= :scrq ,dw= :dw,yxrq= :yxrq,ph= :ph  where iid= :iid ",
                      {{"sl", *quantity},
                       {"dj", 0.0},
                       {"je", 0.0},
                       {"sccj", Sql::text(dialog.Edit15->text())},
                       {"scrq", carriedDate(dialog.Edit2)},
                       {"dw", Sql::text(dialog.ComboBox1->currentText())},
                       {"yxrq", carriedDate(dialog.eyxrq)},
                       {"ph", Sql::text(dialog.eph->text())}});
}

// ---- Save --------------------------------------------------------------------

// Every value is checked and converted before anything is written; the store
// reverses a loaded transfer and stores this one in one transaction.
void TFormxzdb::BitBtn6Click()
{
    DataSet &lines = *kind().lines.data;
    // Without a line there is nothing to save, and the click passes without a message.
    if (!lines.isActive() || lines.isEmpty())
        return;
    // The names are read once, so that the values checked are the very ones stored.
    const QString from = textOf(ComboBox1);
    const QString to = textOf(ComboBox2);
    if (const QString refusal = TransferRefusal(Edit1->text(), from, to); !refusal.isEmpty()) {
        Dialogs::message(refusal, this);
        return;
    }
    saveDocument(QStringLiteral("调拨单"), [this, &from, &to] {
        // The store turns dbsl into a double without a check of its own, so the working numbers
        // are checked before the rows are read.
        CheckWorkingNumbers(kind().lines);
        TransferRecord record{.number = Edit2->text(),
                              .loadedIid = loadedIid,
                              .from = from,
                              .to = to,
                              .date = Sql::toDateTime(Edit1->text().trimmed()),
                              .remark = Sql::text(Edit4->text()),
                              .operatorName = Sql::text(CurrentUserName),
                              .lines = {}};
        // Only the eleven goods columns are passed on. The number, warehouses, date and operator
        // in a working row date from when it was added, and the header may have changed since; the
        // store takes these from the record instead.
        for (const QVariantMap &row : ReadWorkingRows(Lines)) {
            QVariantMap line;
            for (const char *column :
                 {"spbh", "spmc", "xhgg", "dw", "scrq", "yxrq", "ph", "pzwh", "sccj", "dbsl", "sfzx"})
                line.insert(column, row.value(column));
            record.lines.append(line);
        }
        const StoreResult stored = StoreTransfer(dbhouse->adoconn, record);
        // The store may have settled on another number than the one in Edit2, so the stored number
        // and iid are handed back, not the ones sent.
        return Stored{stored.number, stored.iid};
    });
}

// ---- Print -------------------------------------------------------------------

// The print stages the working copy and stores nothing.
void TFormxzdb::BitBtn5Click()
{
    // The report and layout file are the same ones the design button opens.
    printDocument([this] { return stageTransfer(); }, rmkdst, "db.rmf", 0);
}

bool TFormxzdb::stageTransfer()
{
    const auto refuse = [this](const QString &message) {
        Dialogs::message(message, this);
        return false;
    };
    if (Edit1->text().isEmpty())
        return refuse(QStringLiteral("日期不能为空！"));
    if (Edit2->text().isEmpty())
        return refuse(QStringLiteral("单号不能为空！"));
    if (const QString refusal = TransferDateRefusal(Edit1->text()); !refusal.isEmpty())
        return refuse(refusal);
    using Sql::text;
    // Trimmed as in TransferDateRefusal above, so the text converted here is the text that was
    // checked.
    const QDateTime date = Sql::toDateTime(Edit1->text().trimmed());
    const QString from = textOf(ComboBox1);
    const QString to = textOf(ComboBox2);
    QVariantMap header{{"ddbh", text(Edit2->text())}, {"ddje", QString("0")}, {"jedx", QString("")},
                       {"drq", date}, {"czy", text(CurrentUserName)}, {"drckmc", to}, {"dcckmc", from}};
    // TransferHeaders binds each of these names, so columns a transfer has no value for still need
    // an entry.
    for (const char *empty : {"khbh", "khmc", "khdz", "pyzjh", "lxr", "lxdh", "ywy", "bzsm", "htbh", "ddzt"})
        header.insert(empty, QString(""));
    // The lines print their quantity and remark, no price and no party.
    StagingSources sources{{"ddsl", "dbsl"}, {"bzsm", "sccj"}};
    // In this map the key is the staged column and the value the working column it is read from,
    // as with ddsl from dbsl; an empty value means that no working column stands behind it.
    for (const char *empty : {"ddbh", "khbh", "khmc", "khdz", "khpyzjh", "lxr", "lxdh", "ywy", "sppyzjh", "dj", "ddje",
                              "jhdj", "qx", "qxdw", "ts"})
        sources.insert(empty, QString());
    // The stamp gives the lines the header's present date, warehouses and number, which may have
    // changed since a line was added. With 200 lines to a group, 201 lines make two groups, the
    // second holding one line.
    StageDocument(kind(), {.stamp = {{"drq", date}, {"drckmc", to}, {"dcckmc", from}, {"djh", text(Edit2->text())}},
                           .number = Edit2->text(),
                           .registered = date,
                           .priceDecimals = 2,
                           .sources = sources,
                           .headerSql = TransferHeaders,
                           .header = header,
                           .perGroup = LinesPerSheet});
    return true;
}
