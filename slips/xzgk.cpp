#include "slips/xzgk.h"

#include "core/CommonFuncs.h"
#include "core/Global.h"
#include "core/HzSpell.h"
#include "core/dbware.h"
#include "core/windowregistry.h"
#include "masterdata/command.h"
#include "masterdata/masterlookup.h"
#include "platform/base/apperror.h"
#include "platform/base/clock.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/lookupdialog.h"
#include "slips/docprint.h"
#include "slips/slipstore.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>

TFormxzck *Formxzck = nullptr;

namespace {

const QColor EntryColumn(255, 255, 204);

DocumentKind slipKind()
{
    DocumentKind kind;
    kind.caption = QStringLiteral("编辑业务单管理");
    kind.lines = {
        .table = "dd_ckmxbls",
        .data = dbhouse->qckbd,
        .blankRowSql = "insert into dd_ckmxbls(ddbh,xsdh,spbh,spmc,xhgg,sppyzjh,dw,sl,dj,je,czy,drq,bzsm,jhdj,sfzx,"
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
                     .background = EntryColumn},
                    {.field = "spmc", .title = QStringLiteral("商品名称"), .width = 160},
                    {.field = "xhgg", .title = QStringLiteral("型号规格"), .width = 100},
                    {.field = "ph", .title = QStringLiteral("类别"), .width = 80},
                    {.field = "dw", .title = QStringLiteral("单位"), .width = 50},
                    {.field = "sl", .title = QStringLiteral("数量"), .width = 60, .background = EntryColumn},
                    {.field = "dj", .title = QStringLiteral("租赁单价/天"), .width = 80},
                    {.field = "ts", .title = QStringLiteral("天数"), .width = 60, .background = EntryColumn},
                    {.field = "je", .title = QStringLiteral("金额"), .width = 80},
                    {.field = "bzsm", .title = QStringLiteral("备注"), .width = 160}},
    };
    kind.fees = {
        .table = "x_qtfylsb",
        .data = dbhouse->qqtls,
        .blankRowSql = "insert into x_qtfylsb(djh,fymc,je,bzsm) values(:djh,:fymc,:je,:bzsm )",
        .blankRow = {{"fymc", QString("")}, {"je", QVariant()}, {"bzsm", QString("")}},
        .numberParam = "djh",
        .columns = {{.field = "fymc", .title = QStringLiteral("其他费用名称"), .width = 200},
                    {.field = "je", .title = QStringLiteral("金额"), .width = 90},
                    {.field = "bzsm", .title = QStringLiteral("备注"), .width = 240}},
    };
    kind.lastEntryColumn = "ts";
    kind.deletedMessage = QStringLiteral("删除成功，关闭本窗体之前，请点保存“整张业务单”按钮！");
    kind.resetCaption = QStringLiteral("重填业务单");
    kind.saveCaption = QStringLiteral("保存整张业务单");
    kind.designCaption = QStringLiteral("业务单报表设计");
    return kind;
}

const QString Cash = QStringLiteral("现金");
const QString SlipTemplate = QStringLiteral("sdgck1w.rmf");
const QString DeliveryNoteTemplate = QStringLiteral("sdgck1w_fh.rmf");

}

TFormxzck::TFormxzck(QWidget *owner)
    : RentalEditor(slipKind(),
                   {QStringLiteral("业务单号"), QStringLiteral("租赁开始日期"), QStringLiteral("租赁到期日期")}, owner)
{
    eyddjh = new QLineEdit(this);
    eyddjh->setObjectName("eyddjh");
    BitBtn22 = new QPushButton(QStringLiteral("选择预定单"), this);
    BitBtn22->setObjectName("BitBtn22");
    BitBtn22->setAutoDefault(false);
    auto *reservation = new QWidget(this);
    auto *line = new QHBoxLayout(reservation);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(eyddjh, 1);
    line->addWidget(BitBtn22);
    placeField(0, 2, QStringLiteral("预定单号"), reservation);
    ehjyskje = new QLineEdit(this);
    ehjyskje->setObjectName("ehjyskje");
    ehjyskje->setReadOnly(true);
    ehjyskje->setPalette(Edit24->palette());
    placeField(7, 1, QStringLiteral("合计应收款金额"), ehjyskje);
    edjje->setReadOnly(true);
    edjje->setPalette(Edit24->palette());
    chainMoney(ehjyskje);
    skfs = Cash;

    popdy = commandMenu(MenuItem1, "MenuItem1", QStringLiteral("打印业务单"), MenuItem3, "MenuItem3",
                        QStringLiteral("打印发货单"));
    popsj = commandMenu(N5, "N5", QStringLiteral("设计业务单"), N7, "N7", QStringLiteral("设计发货单"));

    resize(1340, 647);
    connect(BitBtn22, &QPushButton::clicked, this, [this] { RunCommand(this, [this] { BitBtn22Click(); }); });
    connect(BitBtn6, &QPushButton::clicked, this, [this] { RunCommand(this, [this] { BitBtn6Click(); }); });
    connect(BitBtn5, &QPushButton::clicked, this, [this] { popdy->popup(QCursor::pos()); });
    connect(BitBtn8, &QPushButton::clicked, this, [this] { popsj->popup(QCursor::pos()); });
    connect(MenuItem1, &QAction::triggered, this, [this] { RunCommand(this, [this] { printSlip(false); }); });
    connect(MenuItem3, &QAction::triggered, this, [this] { RunCommand(this, [this] { printSlip(true); }); });
    connect(N5, &QAction::triggered, this, [this] { DesignReport(rmkdst, SlipTemplate, this); });
    connect(N7, &QAction::triggered, this, [this] { DesignReport(rmkdst, DeliveryNoteTemplate, this); });

    dbhouse->registerSlipEditor({.showLineAmounts = {}, .setTotal = [this](const QString &total) {
                                     Edit24->setText(total);
                                 }});
    Formxzck = this;
}

TFormxzck::~TFormxzck()
{
    dbhouse->unregisterSlipEditor();
    if (Formxzck == this)
        Formxzck = nullptr;
}

// Amounts and member fields of a reset; 合计应收款金额 ends empty, after the
// deposit's change has filled it.
void TFormxzck::resetAmounts()
{
    resetMoney();
    ehjyskje->clear();
}

void TFormxzck::refillLists()
{
    fillWarehouses();
    fillSalesmen();
    skfs = Cash;
    fillCategories();
    fillGrades();
}

// The working tables are refilled in one transaction on the local file: one
// commit, not one for each step.
void TFormxzck::ini()
{
    Transaction transaction(dbhouse->adobd);
    // First, so that the shared database failing here leaves the fields as they were.
    const QString number = NextSlipNo();
    resetDates();
    m_loadedIid = 0;
    Edit2->setText(number);
    for (QLineEdit *field : {Edit21, Edit3, Edit4, Edit16, Edit5, Edit20, Edit22, Edit17})
        field->clear();
    ddbh.clear();
    htbh.clear();
    resetAmounts();
    eyddjh->clear();
    EmptyWorkingTable(kind().lines);
    addBlankLines(100);
    ReopenWorkingTable(kind().lines);
    refillLists();
    EmptyWorkingTable(kind().fees);
    addBlankFees(30);
    ReopenWorkingTable(kind().fees);
    transaction.commit();
}

void TFormxzck::ini2()
{
    resetDates();
    for (QLineEdit *field : {Edit16, Edit5, Edit20})
        field->clear();
    htbh.clear();
    resetAmounts();
    eyddjh->clear();
    refillLists();
    ReopenWorkingTable(kind().lines);
}

void TFormxzck::ini3()
{
    Edit1->setText(Clock::today().toString("yyyy-MM-dd"));
    resetAmounts();
    fillWarehouses();
    EmptyWorkingTable(kind().lines);
    addBlankLines(50);
    ReopenWorkingTable(kind().lines);
    fillSalesmen();
    skfs = Cash;
    fillGrades();
}

// ---- Reservation takeover ------------------------------------------------

void TFormxzck::BitBtn22Click()
{
    const WindowRegistry::Entry *picker = WindowRegistry::find("TFormdcydcx");
    if (!picker)
        return;
    const int result = WindowRegistry::runDialog(*picker, this);
    DataSet &reservations = *dbhouse->qckhzcx2;
    if (result != LookupDialog::Chosen || !reservations.isActive() || reservations.isEmpty())
        return;
    takeOver(reservations.text("xsdh"));
}

void TFormxzck::takeOver(const QString &reservation)
{
    copyDocument("select * from x_qtfybdd where djh= :djh order by iid ",
                 "select * from dd_ddmxb where xsdh= :xsdh order by iid ", reservation);
    EditingReservation = false;
    ini2();
    DataSet &qcx = *dbhouse->qcx;
    qcx.setSql("select * from dd_ddhzb where xsdh= :xsdh ");
    qcx.setParam("xsdh", reservation);
    qcx.open();
    if (!qcx.isEmpty()) {
        eyddjh->setText(qcx.text("xsdh"));
        fillHeader(qcx);
    }
    qcx.close();
    padLoadedDocument();
}

// ---- A stored slip -------------------------------------------------------

void TFormxzck::loadSlip(const QString &number)
{
    DataSet &qcx = *dbhouse->qcx;
    const auto readHeader = [&qcx, &number] {
        qcx.setSql("select * from dd_ckhzb where xsdh= :xsdh ");
        qcx.setParam("xsdh", number);
        qcx.open();
    };
    readHeader();
    if (qcx.isEmpty())
        throw AppError(QStringLiteral("业务单%1已不存在，可能已被删除！").arg(number));
    const qlonglong loaded = qcx.integer("iid");
    copyDocument("select * from x_qtfyb where djh= :djh order by iid ",
                 "select * from dd_ckmxb where xsdh= :xsdh order by iid ", number);
    EditingReservation = false;
    ini2();
    readHeader();   // the resets read their lists through the same dataset
    Edit2->setText(qcx.text("xsdh"));
    m_loadedIid = loaded;
    fillHeader(qcx);
    ehjyskje->setText(FloatToStr(qcx.number("hjyskje")));
    // Kept, so that saving the slip again keeps it taken over and deleting it reopens it.
    eyddjh->setText(qcx.text("yddjh"));
    qcx.close();
    padLoadedDocument();
}

void TFormxzck::copyDocument(const QString &feesSql, const QString &linesSql, const QString &number)
{
    Transaction transaction(dbhouse->adobd);
    EmptyWorkingTable(kind().fees);
    CopyStoredRows(feesSql, number, "insert into x_qtfylsb(djh,fymc,je,bzsm ) values(:djh,:fymc,:je,:bzsm )");
    EmptyWorkingTable(kind().lines);
    CopyStoredRows(linesSql, number,
                   "insert into dd_ckmxbls(ddbh,xsdh,khbh,khmc,khdz,khpyzjh,lxr,lxdh,ywy,spbh,spmc,xhgg,sppyzjh,"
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
void TFormxzck::fillHeader(const DataSet &stored)
{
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
    Edit5->setText(stored.text("xmdz"));
    ComboBox4->setEditText(stored.text("xmfzr"));
    Edit17->setText(stored.text("xmfzrdh"));
    Edit23->setText(amount("ts"));
    ComboBox2->setEditText(stored.text("zllb"));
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
    eksrq->setText(date("ksrq"));
    ejsrq->setText(date("jsrq"));
    selectItem(ComboBox1, stored.text("ckmc"));
}

// The copied rows first, then blank rows to type more into.
void TFormxzck::padLoadedDocument()
{
    addBlankLines(90);
    addBlankFees(30);
    ReopenWorkingTable(kind().fees);
    ReopenWorkingTable(kind().lines);
}

// ---- Save and print ------------------------------------------------------

namespace {

const QString BadDateForm = QStringLiteral("格式不对，格式如：2028-09-01");

// A header amount: its caption for messages and, for a save, the text an
// empty one gets first (none for the total with tax, which follows the others).
struct AmountField
{
    QLineEdit *field;
    QString caption;
    QString empty;
};

void notANumber(const AmountField &amount, QWidget *owner)
{
    Dialogs::message(amount.caption + QStringLiteral("不是有效的数字！"), owner);
    amount.field->setFocus();
}

// A date the header must hold; tells the operator when it does not.
std::optional<QDateTime> dateOf(QLineEdit *field, const QString &caption, QWidget *owner)
{
    if (field->text().isEmpty()) {
        Dialogs::message(caption + QStringLiteral("不能为空！"), owner);
        return std::nullopt;
    }
    const QDateTime moment = Sql::toDateTime(field->text());
    if (!moment.isValid()) {
        Dialogs::message(caption + BadDateForm, owner);
        return std::nullopt;
    }
    return moment;
}

QString textOf(const QComboBox *box)
{
    return Sql::text(box->currentText());
}

}

// The header values stamped into every working line before a print; a save
// adds the warehouse and the member data.
QList<QPair<QString, QVariant>> TFormxzck::headerStamp(const QDateTime &registered) const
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

// The header of a slip about to be saved, converted.
struct TFormxzck::SlipValues
{
    QDateTime registered, start, end;
    QHash<const QLineEdit *, double> amounts;
};

// Steps before a save writes anything: the required fields, every value that
// will be converted, the defaults of empty amounts (whose change reactions
// recompute the others) and the pending entries of both grids. Tells the
// operator and gives nothing when a value is missing or wrong.
std::optional<TFormxzck::SlipValues> TFormxzck::checkSlip()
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
    SlipValues values;
    if (const std::optional<QDateTime> start = dateOf(eksrq, QStringLiteral("租赁开始日期"), this))
        values.start = *start;
    else
        return std::nullopt;
    if (!dateOf(ejsrq, QStringLiteral("租赁结束日期"), this))
        return std::nullopt;
    values.registered = Sql::toDateTime(Edit1->text());
    if (!values.registered.isValid()) {
        refuse(QStringLiteral("登记日期") + BadDateForm);
        Edit1->setFocus();
        return std::nullopt;
    }
    const QList<AmountField> amounts = {
        {Edit24, QStringLiteral("不含税金额合计"), "0"}, {Edit25, QStringLiteral("税率"), "0"},
        {Edit26, QStringLiteral("税费"), "0"},           {Edit23, QStringLiteral("使用天数"), "1"},
        {ezk, QStringLiteral("打几折"), "10"},           {eyhje, QStringLiteral("优惠金额"), "0"},
        {eyhhje, QStringLiteral("优惠后金额"), "0"},     {edjje, QStringLiteral("定金金额"), "0"},
        {eye, QStringLiteral("会员余额"), "0"},          {ehjyskje, QStringLiteral("合计应收款金额"), "0"},
        {Edit27, QStringLiteral("含税合计金额"), {}}};
    for (const AmountField &amount : amounts)
        if (!amount.field->text().isEmpty() && !StrToFloat(amount.field->text())) {
            notANumber(amount, this);
            return std::nullopt;
        }

    for (const AmountField &amount : amounts)
        if (!amount.empty.isEmpty() && amount.field->text().isEmpty())
            amount.field->setText(amount.empty);
    postCurrentLine();
    postCurrentFee();
    for (const AmountField &amount : amounts) {
        const std::optional<double> number = StrToFloat(amount.field->text());
        if (!number) {
            notANumber(amount, this);
            return std::nullopt;
        }
        values.amounts.insert(amount.field, *number);
    }
    values.end = Sql::toDateTime(ejsrq->text());   // the days' default may have moved it
    return values;
}

// The working copy made ready (header stamp, blank rows purged) and read into
// the record the store takes.
SlipRecord TFormxzck::workingSlip(const SlipValues &values)
{
    using Sql::text;
    const QString warehouse = textOf(ComboBox1);
    const QString member = text(esffy->text());
    const QString grade = textOf(cbfydj);
    const QString reservation = text(eyddjh->text());
    QList<QPair<QString, QVariant>> stamp = headerStamp(values.registered);
    stamp += {{"ckmc", warehouse}, {"sffy", member}, {"fydj", grade}};
    const LineTotals totals = StampAndPurge(kind(), stamp);

    SlipRecord slip{.number = Edit2->text(), .loadedIid = m_loadedIid, .header = {}, .lines = {}, .fees = {}};
    // Read straight from the local file: a dataset would look each field up
    // by name, row after row.
    QSqlQuery rows = dbhouse->adobd.run("select * from dd_ckmxbls order by iid ");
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
    const QVariantMap fromHeader = {{"drq", values.registered}, {"skfs", text(skfs)}, {"ckmc", warehouse},
                                    {"sffy", member},           {"fydj", grade},      {"yddjh", reservation}};
    while (rows.next()) {
        QVariantMap line = fromHeader;
        for (const auto &[column, index] : texts)
            line.insert(column, text(rows.value(index).toString()));
        for (const auto &[column, index] : numbers)
            line.insert(column, rows.value(index).toDouble());
        line.insert("sfzx", rows.value(sfzx).toBool());
        line.insert("scrq", rows.value(scrq));
        line.insert("yxrq", rows.value(yxrq));
        line.insert("qx", rows.value(qx).toLongLong());
        slip.lines.append(line);
    }
    rows = dbhouse->adobd.run("select fymc,je,bzsm from x_qtfylsb order by iid ");
    while (rows.next())
        slip.fees.append({{"fymc", text(rows.value(0).toString())}, {"je", rows.value(1).toDouble()},
                          {"bzsm", text(rows.value(2).toString())}});

    // Every line carries the stamped source number and the first line's status.
    const QString source = slip.lines.isEmpty() ? QString("") : text(ddbh);
    const QString status = slip.lines.isEmpty() ? QString("") : slip.lines.first().value("ddzt").toString();
    // The header holds what was stamped into the lines (its pinyin initials
    // as pyzjh), and the rest of the slip.
    for (const auto &[column, value] : stamp)
        slip.header.insert(column == "khpyzjh" ? QStringLiteral("pyzjh") : column, value);
    const auto amount = [&values](const QLineEdit *field) { return values.amounts.value(field); };
    slip.header.insert({{"ddbh", source},
                        {"sl", totals.quantity},
                        {"je", totals.amount},
                        {"bzsm", text(Edit20->text())},
                        {"ddzt", status},
                        {"skfs", text(skfs)},
                        {"xmmc", text(Edit22->text())},
                        {"xmdz", text(Edit5->text())},
                        {"xmfzr", textOf(ComboBox4)},
                        {"xmfzrdh", text(Edit17->text())},
                        {"ts", amount(Edit23)},
                        {"zllb", textOf(ComboBox2)},
                        {"slz", amount(Edit25)},
                        {"se", amount(Edit26)},
                        {"jshjje", amount(Edit27)},
                        {"dzje", amount(Edit24)},
                        {"ksrq", values.start},
                        {"jsrq", values.end},
                        {"djje", amount(edjje)},
                        {"zk", amount(ezk)},
                        {"yhje", amount(eyhje)},
                        {"yhhje", amount(eyhhje)},
                        {"hjyskje", amount(ehjyskje)},
                        {"yddjh", reservation},
                        {"fyye", amount(eye)}});
    return slip;
}

// Every value is checked before anything is written; the working tables
// change in one local transaction with the store in the shared database and
// the reset, so a save that fails or is refused leaves the working copy as it
// was and nothing stored.
void TFormxzck::BitBtn6Click()
{
    const std::optional<SlipValues> values = checkSlip();
    if (!values)
        return;
    const QString number = Edit2->text();
    // The grids show the outcome once, not each step of it.
    const DataGrid::Freeze lines(DBGrid1), fees(DBGridEh1);
    Transaction local(dbhouse->adobd);
    const auto restore = [this, &local] {
        local.rollback();
        ReopenWorkingTable(kind().lines);
        ReopenWorkingTable(kind().fees);
    };
    StoreResult stored;
    try {
        stored = StoreSlip(dbhouse->adoconn, workingSlip(*values));
    } catch (const AppError &) {
        restore();
        throw;
    }
    // Committed: the editor holds the stored slip from here on, so that
    // saving again after a failing reset replaces it rather than storing it
    // a second time.
    Edit2->setText(stored.number);
    m_loadedIid = stored.iid;
    try {
        ini();
        local.commit();
    } catch (const AppError &error) {
        restore();
        Edit2->setText(stored.number);
        m_loadedIid = stored.iid;
        throw AppError(QStringLiteral("业务单%1已保存，但重填业务单时出错：%2").arg(stored.number, error.message()));
    }
    if (stored.number != number)
        Dialogs::message(
            QStringLiteral("业务单号%1已被其他电脑保存，本单已改存为业务单号%2！").arg(number, stored.number), this);
}

namespace {

const char *const SlipHeaders =
    "insert into tb_khb(ddbh,khbh,khmc,khdz,pyzjh,lxr,lxdh,ywy,ddsl,ddje,drq,czy,bzsm,htbh,ddzt,zdjh,jedx,gsmc,gsdh,"
    "gsdz,slz,se,jshjje,qtfysm,qtje ,xmmc,xmaddr,xmfzr,xmfzrdh,ts,sffy,fydj,ydjhksrq,yhje,yhhje,hjyskje,djje,zk)"
    " values(:ddbh,:khbh,:khmc,:khdz,:pyzjh,:lxr,:lxdh,:ywy,:ddsl,:ddje,:drq,:czy,:bzsm,:htbh,:ddzt,:zdjh,:jedx,"
    ":gsmc,:gsdh,:gsdz,:slz,:se,:jshjje,:qtfysm,:qtje ,:xmmc,:xmaddr,:xmfzr,:xmfzrdh,:ts,:sffy,:fydj,:ydjhksrq,"
    ":yhje,:yhhje,:hjyskje,:djje,:zk)";

// The delivery note leaves the member, discount, deposit and receivable out.
const char *const DeliveryNoteHeaders =
    "insert into tb_khb(ddbh,khbh,khmc,khdz,pyzjh,lxr,lxdh,ywy,ddsl,ddje,drq,czy,bzsm,htbh,ddzt,zdjh,jedx,gsmc,gsdh,"
    "gsdz,slz,se,jshjje,qtfysm,qtje ,xmmc,xmaddr,xmfzr,xmfzrdh,ts)"
    " values(:ddbh,:khbh,:khmc,:khdz,:pyzjh,:lxr,:lxdh,:ywy,:ddsl,:ddje,:drq,:czy,:bzsm,:htbh,:ddzt,:zdjh,:jedx,"
    ":gsmc,:gsdh,:gsdz,:slz,:se,:jshjje,:qtfysm,:qtje ,:xmmc,:xmaddr,:xmfzr,:xmfzrdh,:ts)";

}

// Every value is checked before anything is written, so a refused print
// leaves the working tables as they were.
bool TFormxzck::stageSlip(bool deliveryNote)
{
    const auto refuse = [this](const QString &message) {
        Dialogs::message(message, this);
        return false;
    };
    if (Edit1->text().isEmpty())
        return refuse(QStringLiteral("日期不能为空！"));
    if (Edit2->text().isEmpty())
        return refuse(QStringLiteral("订单号不能为空！"));
    if (Edit21->text().isEmpty())
        return refuse(QStringLiteral("客户编号不能为空！"));
    if (Edit3->text().isEmpty())
        return refuse(QStringLiteral("客户名称不能为空！"));
    for (QLineEdit *amount : {Edit24, Edit25, Edit26})
        if (amount->text().isEmpty())
            amount->setText("0");
    if (Edit23->text().isEmpty())
        Edit23->setText("1");

    const QDateTime registered = Sql::toDateTime(Edit1->text());
    if (!registered.isValid()) {
        refuse(QStringLiteral("登记日期") + BadDateForm);
        Edit1->setFocus();
        return false;
    }
    std::optional<QDateTime> start;
    if (!deliveryNote && !(start = dateOf(eksrq, QStringLiteral("租赁开始日期"), this)))
        return false;
    // An amount not filled in prints as 0.
    QList<AmountField> amounts = {{Edit25, QStringLiteral("税率"), {}},
                                  {Edit26, QStringLiteral("税费"), {}},
                                  {Edit27, QStringLiteral("含税合计金额"), {}}};
    if (!deliveryNote)
        amounts += {{eyhje, QStringLiteral("优惠金额"), {}},
                    {eyhhje, QStringLiteral("优惠后金额"), {}},
                    {ehjyskje, QStringLiteral("合计应收款金额"), {}},
                    {edjje, QStringLiteral("定金金额"), {}}};
    QHash<const QLineEdit *, double> value;
    for (const AmountField &amount : amounts) {
        const std::optional<double> number =
            amount.field->text().isEmpty() ? std::optional<double>(0) : StrToFloat(amount.field->text());
        if (!number) {
            notANumber(amount, this);
            return false;
        }
        value.insert(amount.field, *number);
    }

    using Sql::text;
    StampAndPurge(kind(), headerStamp(registered), PageGrouping{text(Edit2->text()), LinesPerPageGroup()});
    EmptyStaging();
    StageLines(kind().lines.table, registered, Settings->ss_ws == "2" ? 2 : 3);

    QString feeList = "";
    double feeTotal = 0;
    DataSet &fees = *dbhouse->qcxbd;
    fees.setSql("select * from x_qtfylsb order by iid ");
    fees.open();
    for (fees.first(); !fees.eof(); fees.next()) {
        feeList += fees.text("fymc") + "(" + FloatToStr(fees.number("je")) + ")" + ";";
        feeTotal += fees.number("je");
    }
    fees.close();

    const PrintTotals totals = PrintedTotals(kind().lines.table);
    const Company company = OwnCompany();
    QVariantMap header = {{"ddbh", text(Edit2->text())}, {"khbh", text(Edit21->text())},
                          {"khmc", text(Edit3->text())}, {"khdz", text(Edit5->text())},
                          {"pyzjh", QString("")}, {"lxr", text(Edit4->text())},
                          {"lxdh", text(Edit16->text())}, {"ywy", textOf(ComboBox4)},
                          {"ddsl", totals.quantity}, {"ddje", totals.amount},
                          {"drq", registered}, {"czy", text(CurrentUserName)},
                          {"bzsm", text(Edit20->text())}, {"htbh", text(htbh)},
                          {"ddzt", QString("")}, {"jedx", text(AmountInCapitals(totals.amountText))},
                          {"gsmc", company.gsmc}, {"gsdh", company.gsdh}, {"gsdz", company.gsdz},
                          {"slz", value[Edit25]}, {"se", value[Edit26]}, {"jshjje", value[Edit27]},
                          {"qtfysm", feeList}, {"qtje", feeTotal}, {"xmmc", text(Edit22->text())},
                          {"xmaddr", text(Edit5->text())}, {"xmfzr", textOf(ComboBox4)},
                          {"xmfzrdh", text(Edit17->text())}, {"ts", text(Edit23->text())}};
    if (!deliveryNote) {
        header["ts"] = text(Edit23->text()) + ";(开始 " + eksrq->text() + "截止 " + ejsrq->text() + ")";
        // A non-member's slip shows no discount, whatever 打几折 says.
        const bool isMember = esffy->text() == QStringLiteral("是");
        header.insert({{"sffy", text(esffy->text())}, {"fydj", textOf(cbfydj)}, {"ydjhksrq", *start},
                       {"yhje", value[eyhje]}, {"yhhje", value[eyhhje]}, {"hjyskje", value[ehjyskje]},
                       {"djje", value[edjje]}, {"zk", isMember ? text(ezk->text()) : QString("")}});
    }
    StageHeaders(kind().lines.table, deliveryNote ? DeliveryNoteHeaders : SlipHeaders, header);
    return true;
}

// Both prints stage the working copy, not the stored slip, and store
// nothing. The local transaction lasts until the blank rows are back after
// the preview: a print that fails leaves the working copy and the staging
// tables as they were.
void TFormxzck::printSlip(bool deliveryNote)
{
    DataSet &lines = *kind().lines.data;
    if (!lines.isActive() || lines.isEmpty())
        return;
    postCurrentLine();   // what was typed last counts, also when the print is refused
    Transaction local(dbhouse->adobd);
    try {
        if (!stageSlip(deliveryNote))
            return;
        PreviewReport(rmkdst, deliveryNote ? DeliveryNoteTemplate : SlipTemplate, this);
        addBlankLines(100);
        addBlankFees(30);
        local.commit();
    } catch (const AppError &) {
        local.rollback();
        ReopenWorkingTable(kind().lines);
        ReopenWorkingTable(kind().fees);
        throw;
    }
    ReopenWorkingTable(kind().lines);
    ReopenWorkingTable(kind().fees);
}
