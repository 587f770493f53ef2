#include "slips/xzgk.h"

#include "core/CommonFuncs.h"
#include "core/dbware.h"
#include "core/windowregistry.h"
#include "masterdata/command.h"
#include "masterdata/masterlookup.h"
#include "platform/base/apperror.h"
#include "platform/base/clock.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/ui/lookupdialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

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

    resize(1340, 647);
    connect(BitBtn22, &QPushButton::clicked, this, [this] { RunCommand(this, [this] { BitBtn22Click(); }); });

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

void TFormxzck::ini()
{
    resetDates();
    Edit2->setText(NextSlipNo());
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
    copyDocument("select * from x_qtfyb where djh= :djh order by iid ",
                 "select * from dd_ckmxb where xsdh= :xsdh order by iid ", number);
    EditingReservation = false;
    ini2();
    readHeader();   // the resets read their lists through the same dataset
    Edit2->setText(qcx.text("xsdh"));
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
