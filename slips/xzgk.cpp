/*
 * Runs the editor for one rental slip, adding a reservation number, a receivable total and print
 * and design menus to RentalEditor. The working copy is filled as a blank slip by ini, from a
 * stored slip by loadSlip or from a reservation by takeOver. Saving checks the header, gathers the
 * working copy into a SlipRecord and passes it to StoreSlip; printing stages the same copy into
 * the report tables. loadedIid and loadedFlags carry what was loaded through to the save. The data
 * module holds a callback into the editor for as long as it lives.
 */
#include "slips/xzgk.h"

#include "core/CommonFuncs.h"
#include "core/Global.h"
#include "core/HzSpell.h"
#include "core/dbware.h"
#include "core/windowregistry.h"
#include "documents/docprint.h"
#include "masterdata/command.h"
#include "masterdata/masterlookup.h"
#include "platform/base/apperror.h"
#include "platform/base/clock.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/lookupdialog.h"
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

DocumentKind slipKind()
{
    // Starts from the rental defaults over the working tables, not the shared dd_ckmxb and
    // x_qtfyb, and then changes texts only.
    DocumentKind kind = RentalKind("dd_ckmxbls", "x_qtfylsb");
    kind.caption = QStringLiteral("编辑业务单管理");
    // A deletion reaches the working copy alone, so the message reminds the operator to save the
    // whole slip afterwards.
    kind.deletedMessage = QStringLiteral("删除成功，关闭本窗体之前，请点保存“整张业务单”按钮！");
    kind.resetCaption = QStringLiteral("重填业务单");
    kind.saveCaption = QStringLiteral("保存整张业务单");
    kind.designCaption = QStringLiteral("业务单报表设计");
    return kind;
}

// Printing and designing share these names, so a changed design shows in the next print.
const QString SlipTemplate = QStringLiteral("sdgck1w.rmf");
const QString DeliveryNoteTemplate = QStringLiteral("sdgck1w_fh.rmf");

}

TFormxzck::TFormxzck(QWidget *owner)
    : RentalEditor(slipKind(),
                   {.number = QStringLiteral("业务单号"),
                    .numberPrefix = "CK",
                    .start = QStringLiteral("租赁开始日期"),
                    .end = QStringLiteral("租赁到期日期"),
                    .checkedStart = QStringLiteral("租赁开始日期"),
                    .emptyEnd = QStringLiteral("租赁结束日期"),
                    .badEnd = QStringLiteral("租赁结束日期")},
                   owner)
{
    eyddjh = new QLineEdit(this);
    eyddjh->setObjectName("eyddjh");
    ShowDocNosWhole(eyddjh, "DD", 4);
    BitBtn22 = new QPushButton(QStringLiteral("选择预定单"), this);
    BitBtn22->setObjectName("BitBtn22");
    // In a dialog, Qt lets Enter press an auto-default button; this keeps Enter in a field from
    // opening the reservation picker.
    BitBtn22->setAutoDefault(false);
    // placeField takes one widget, so the number and its button share a container without margins.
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
    // The deposit cannot be typed in this editor, and it takes the same palette as the receivable
    // to look alike.
    edjje->setReadOnly(true);
    edjje->setPalette(Edit24->palette());
    // From here on a change of the deposit fills the receivable too, which is why ini, ini2 and
    // ini3 clear it after the base has reset the other amounts.
    chainMoney(ehjyskje);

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
    connect(N5, &QAction::triggered, this, [this] {
        RunCommand(this, [this] { DesignReport(rmkdst, SlipTemplate, this); });
    });
    connect(N7, &QAction::triggered, this, [this] {
        RunCommand(this, [this] { DesignReport(rmkdst, DeliveryNoteTemplate, this); });
    });

    // The data module calls setTotal with the total of the lines; showLineAmounts stays empty, as
    // this editor takes no amounts per line.
    dbhouse->registerSlipEditor({.showLineAmounts = {}, .setTotal = [this](const QString &total) {
                                     Edit24->setText(total);
                                 }});
    Formxzck = this;
}

TFormxzck::~TFormxzck()
{
    // The registered callback holds this pointer. Left in place, it would write into a destroyed
    // Edit24 at the next total.
    dbhouse->unregisterSlipEditor();
    // A second editor opened before this one closes has already put itself into Formxzck; that
    // pointer must survive.
    if (Formxzck == this)
        Formxzck = nullptr;
}

// 合计应收款金额 ends empty, after the deposit's change has filled it.
void TFormxzck::ini()
{
    // commit is the last step, so an exception while the blank rows are being written leaves the
    // transaction uncommitted.
    Transaction transaction(dbhouse->adobd);
    startNew(NextSlipNo());
    ehjyskje->clear();
    eyddjh->clear();
    transaction.commit();
}

void TFormxzck::ini2()
{
    startStored();
    // Both fields are filled again by the load, so this has to run before loadSlip or takeOver
    // sets them.
    ehjyskje->clear();
    eyddjh->clear();
}

// The deposit goes with the amounts; the member fields are the customer's,
// who stays, and so do the grade and the discount it gives.
void TFormxzck::ini3()
{
    // Unlike ini and ini2, this leaves eyddjh alone: the slip still belongs to its reservation,
    // and saving it must mark that one ended.
    resetAmounts();
    ehjyskje->clear();
    restartLines();
}

// ---- Reservation takeover ------------------------------------------------

void TFormxzck::BitBtn22Click()
{
    // The picker is found by its registered name; if no such window is registered, the button does
    // nothing.
    const WindowRegistry::Entry *picker = WindowRegistry::find("TFormdcydcx");
    if (!picker)
        return;
    const int result = WindowRegistry::runDialog(*picker, this);
    // The picker hands back its choice as the current row of this shared dataset, so the row is
    // read before anything else can query it. A closed or empty dataset counts as no choice.
    DataSet &reservations = *dbhouse->qckhzcx2;
    if (result != LookupDialog::Chosen || !reservations.isActive() || reservations.isEmpty())
        return;
    takeOver(reservations.text("xsdh"));
}

// The reservation is read before the working copy changes: one deleted on
// another PC meanwhile leaves the typed lines and fees as they were.
void TFormxzck::takeOver(const QString &reservation)
{
    // Switched off before the lines are copied, because the data module sends totals to Edit24
    // only while this is false.
    EditingReservation = false;
    // Fees come from x_qtfybdd, the reservations' own fee table. eyddjh is set from the row that
    // was read, so a reservation that has vanished never gets its number into the field.
    copyIn("select * from dd_ddhzb where xsdh= :xsdh ", "select * from x_qtfybdd where djh= :djh order by iid ",
           "select * from dd_ddmxb where xsdh= :xsdh order by iid ", reservation,
           QStringLiteral("预定单%1已不存在，可能已被删除！").arg(reservation),
           [this](const DataSet &stored) { eyddjh->setText(stored.text("xsdh")); });
}

// ---- A stored slip -------------------------------------------------------

void TFormxzck::loadSlip(const QString &number)
{
    // Cleared for the same reason as in takeOver: the total of the loaded lines has to reach
    // Edit24.
    EditingReservation = false;
    loadDocument("select * from dd_ckhzb where xsdh= :xsdh ", "select * from x_qtfyb where djh= :djh order by iid ",
                 "select * from dd_ckmxb where xsdh= :xsdh order by iid ", number,
                 QStringLiteral("业务单%1已不存在，可能已被删除！").arg(number), [this](const DataSet &stored) {
                     // The receivable is shown as it was stored, not worked out again from the
                     // other amounts.
                     ehjyskje->setText(FloatToStr(stored.number("hjyskje")));
                     loadedFlags = {{"sfwc", stored.text("sfwc")}, {"jszt", stored.text("jszt")}};
                     // Kept, so that saving the slip again keeps it taken over and deleting it reopens it.
                     eyddjh->setText(stored.text("yddjh"));
                 });
}

// ---- Save and print ------------------------------------------------------

// The working copy read into the record the store takes.
SlipRecord TFormxzck::workingSlip(const HeaderValues &values)
{
    const QString reservation = Sql::text(eyddjh->text());
    // yddjh travels as an extra header column; store reads it there to find the reservation to
    // mark ended, and an empty one marks none.
    RentalDocument document = workingDocument(values, {{"yddjh", reservation}});
    // Added here because the field belongs to this editor, not to RentalEditor. It is stored with
    // the header, and RecomputeSlipPaid takes it as the amount due.
    document.header.insert("hjyskje", values.amount(ehjyskje));
    return {.number = Edit2->text(), .loadedIid = loadedIid, .loadedFlags = loadedFlags, .header = document.header,
            .lines = document.lines, .fees = document.fees};
}

// Every value is checked before anything is written.
void TFormxzck::BitBtn6Click()
{
    // An empty receivable counts as 0, which matters because ini leaves the field empty. No result
    // means a value was refused, and nothing is stored.
    const std::optional<HeaderValues> values = checkHeader({{ehjyskje, QStringLiteral("合计应收款金额"), "0"}});
    if (!values)
        return;
    // The callback returns the number and iid actually stored, which may differ from Edit2 for a
    // new slip, so the editor goes on with the stored slip and a second save replaces it.
    saveDocument(QStringLiteral("业务单"), [this, &values] {
        const StoreResult stored = StoreSlip(dbhouse->adoconn, workingSlip(*values));
        return Stored{stored.number, stored.iid};
    });
}

namespace {

// Each placeholder needs its key in the header map: printedHeader provides the common ones, and
// stageSlip adds hjyskje and djje for this statement alone.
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
    // An amount not filled in prints as 0.
    QList<AmountField> amounts = {{Edit24, QStringLiteral("不含税金额合计"), "0"},
                                  {Edit25, QStringLiteral("税率"), "0", NumberKind::Rate},
                                  {Edit26, QStringLiteral("税费"), "0"},
                                  {Edit23, QStringLiteral("使用天数"), "1", NumberKind::Days},
                                  {Edit27, QStringLiteral("含税合计金额"), {}}};
    // These fields are checked for the business slip only, so a wrong discount or deposit does not
    // stop a delivery note from printing.
    if (!deliveryNote)
        amounts += {{eyhje, QStringLiteral("优惠金额"), {}, NumberKind::Amount},
                    {eyhhje, QStringLiteral("优惠后金额"), {}},
                    {ehjyskje, QStringLiteral("合计应收款金额"), {}},
                    {edjje, QStringLiteral("定金金额"), {}, NumberKind::Amount}};
    const std::optional<HeaderValues> values = checkPrint(amounts, !deliveryNote);
    if (!values)
        return false;

    using Sql::text;
    QVariantMap header = printedHeader(*values, !deliveryNote);
    // insert replaces a ts already in the map: the business slip prints days and period as one
    // text, such as "30;(开始 A截止 B)" for 30 days from A to B.
    if (!deliveryNote)
        header.insert({{"ts", text(Edit23->text()) + ";(开始 " + eksrq->text() + "截止 " + ejsrq->text() + ")"},
                       {"hjyskje", values->amount(ehjyskje)},
                       {"djje", values->amount(edjje)}});
    // Unit prices get 2 decimals when ss_ws is "2" and 3 for any other setting. The statement and
    // the map are chosen by the same flag and have to match.
    StageDocument(kind(), {.stamp = headerStamp(values->registered),
                           .number = Edit2->text(),
                           .registered = values->registered,
                           .priceDecimals = Settings->ss_ws == "2" ? 2 : 3,
                           .sources = {},
                           .headerSql = deliveryNote ? DeliveryNoteHeaders : SlipHeaders,
                           .header = header});
    return true;
}

// Both prints stage the working copy, not the stored slip, and store nothing.
void TFormxzck::printSlip(bool deliveryNote)
{
    // The staging goes in as a callback whose false result says that the operator has already been
    // told what is wrong.
    printDocument([this, deliveryNote] { return stageSlip(deliveryNote); }, rmkdst,
                  deliveryNote ? DeliveryNoteTemplate : SlipTemplate, 100);
}
