/*
 * Edits, saves and prints one reservation; the shared rental editor works the fields, and this
 * code supplies the labels, SQL, templates and deposit rules. Saving goes from checkHeader through
 * the deposit question to saveDocument, whose callback passes the working document to
 * StoreReservation. The reservation is staged for print by stageReservation, while the deposit
 * receipt is built straight from the fields and skips the header check. Both printouts and both
 * design commands share rmkdst. The editor registers with the data module while it lives, because
 * line totals reach Edit24 that way.
 */
#include "reservations/xzgkdd.h"

#include "core/CommonFuncs.h"
#include "core/Global.h"
#include "core/dbware.h"
#include "documents/docprint.h"
#include "masterdata/command.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/ui/dialogs.h"
#include "reservations/reservationstore.h"

#include <QAction>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

TFormxzckdd *Formxzckdd = nullptr;

namespace {

// Starts from the general rental kind over the two working tables, lines first and fees second,
// and then replaces only the texts the operator sees.
DocumentKind reservationKind()
{
    DocumentKind kind = RentalKind("dd_ckmxblsdd", "x_qtfylsbdd");
    kind.caption = QStringLiteral("编辑客户产品预定管理");
    kind.deletedMessage = QStringLiteral("删除成功，关闭本窗体之前，请点保存“整张业务单”按钮！");
    kind.resetCaption = QStringLiteral("重填预定单");
    kind.saveCaption = QStringLiteral("保存整张预定单");
    kind.designCaption = QStringLiteral("报表设计");
    return kind;
}

// Each template name goes both to a print command and to its design command, so the two must keep
// using the same constant for a changed layout to show up in print.
const QString ReservationTemplate = QStringLiteral("sdgck1wdd.rmf");
const QString DepositTemplate = QStringLiteral("stpt2.rmf");

// No hjyskje and no djje: the deposit has a receipt of its own.
const char *const ReservationHeaders =
    "insert into tb_khb(ddbh,khbh,khmc,khdz,pyzjh,lxr,lxdh,ywy,ddsl,ddje,drq,czy,bzsm,htbh,ddzt,zdjh,jedx,gsmc,gsdh,"
    "gsdz,slz,se,jshjje,qtfysm,qtje ,xmmc,xmaddr,xmfzr,xmfzrdh,ts,sffy,fydj,ydjhksrq,yhje,yhhje,zk)"
    " values(:ddbh,:khbh,:khmc,:khdz,:pyzjh,:lxr,:lxdh,:ywy,:ddsl,:ddje,:drq,:czy,:bzsm,:htbh,:ddzt,:zdjh,:jedx,"
    ":gsmc,:gsdh,:gsdz,:slz,:se,:jshjje,:qtfysm,:qtje ,:xmmc,:xmaddr,:xmfzr,:xmfzrdh,:ts,:sffy,:fydj,:ydjhksrq,"
    ":yhje,:yhhje,:zk)";

}

TFormxzckdd::TFormxzckdd(QWidget *owner)
    : RentalEditor(reservationKind(),
                   {.number = QStringLiteral("预定单号"),
                    .numberPrefix = "DD",
                    .start = QStringLiteral("预定开始日期"),
                    .end = QStringLiteral("预定租赁到期日期"),
                    .checkedStart = QStringLiteral("预定计划开始日期"),
                    .emptyEnd = QStringLiteral("结束日期"),
                    .badEnd = QStringLiteral("租赁结束日期")},
                   owner)
{
    chainMoney(nullptr);
    resize(1352, 647);
    connect(BitBtn6, &QPushButton::clicked, this, [this] { RunCommand(this, [this] { BitBtn6Click(); }); });
    popdy = commandMenu(MenuItem1, "MenuItem1", QStringLiteral("打印定单"), MenuItem3, "MenuItem3",
                        QStringLiteral("打印定金收据"));
    popsj = commandMenu(N5, "N5", QStringLiteral("设计预定单"), N7, "N7", QStringLiteral("设计定金打印格式"));
    connect(BitBtn5, &QPushButton::clicked, this, [this] { popdy->popup(QCursor::pos()); });
    connect(BitBtn8, &QPushButton::clicked, this, [this] { popsj->popup(QCursor::pos()); });
    connect(MenuItem1, &QAction::triggered, this, [this] {
        RunCommand(this, [this] {
            printDocument([this] { return stageReservation(); }, rmkdst, ReservationTemplate, 100);
        });
    });
    connect(MenuItem3, &QAction::triggered, this, [this] { RunCommand(this, [this] { MenuItem3Click(); }); });
    connect(N5, &QAction::triggered, this, [this] {
        RunCommand(this, [this] { DesignReport(rmkdst, ReservationTemplate, this); });
    });
    connect(N7, &QAction::triggered, this, [this] {
        RunCommand(this, [this] { DesignReport(rmkdst, DepositTemplate, this); });
    });

    // The callback holds this editor, so the destructor must unregister it. Otherwise a later
    // total would be written to an Edit24 that no longer exists.
    dbhouse->registerReservationEditor({.showLineAmounts = {}, .setTotal = [this](const QString &total) {
                                            Edit24->setText(total);
                                        }});
    Formxzckdd = this;
}

TFormxzckdd::~TFormxzckdd()
{
    dbhouse->unregisterReservationEditor();
    // Guards against clearing the pointer of a newer editor. If A and then B were created, the
    // pointer names B, and destroying A must leave it as it is.
    if (Formxzckdd == this)
        Formxzckdd = nullptr;
}

void TFormxzckdd::ini()
{
    // The commit comes last, so an exception from NextReservationNo or startNew leaves the
    // transaction uncommitted.
    Transaction transaction(dbhouse->adobd);
    startNew(NextReservationNo());
    transaction.commit();
}

void TFormxzckdd::ini2()
{
    startStored();
}

// Only the sums and the tax are reset: a member keeps the discount, and the
// deposit and the discount amount stay as typed.
void TFormxzckdd::ini3()
{
    // Edit24 is also the field the registered setTotal callback writes, so this 0 lasts only until
    // the next total arrives.
    for (QLineEdit *amount : {Edit24, Edit25, Edit26, Edit27})
        amount->setText("0");
    restartLines();
}

void TFormxzckdd::loadReservation(const QString &number)
{
    // Switched on before the load because the data module goes by this flag when it sends totals
    // to Edit24. The slip list switches it off before it creates a slip editor.
    EditingReservation = true;
    // The queries read header, fees and lines in that order, all by the same number, which the fee
    // table calls djh. Sorting by iid gives fees and lines a fixed order on every load.
    loadDocument("select * from dd_ddhzb where xsdh= :xsdh ", "select * from x_qtfybdd where djh= :djh order by iid ",
                 "select * from dd_ddmxb where xsdh= :xsdh order by iid ", number,
                 QStringLiteral("预定单%1已不存在，可能已被删除！").arg(number));
}

// Every value is checked before anything is written; a customer who is no
// member is asked about a reservation without deposit.
void TFormxzckdd::BitBtn6Click()
{
    const std::optional<HeaderValues> values = checkHeader({});
    if (!values)
        return;
    // Any text but 是 counts as no member. With 是 a deposit of 0 is saved without a question;
    // without it, 0 asks and 50 does not. Answering no puts the cursor in the deposit field and
    // leaves before saveDocument runs.
    if (esffy->text() != QStringLiteral("是") && values->amount(edjje) == 0
        && !Dialogs::question(QStringLiteral("定金金额为 0 您确定要保存吗？"), this)) {
        edjje->setFocus();
        return;
    }
    // values is captured by reference, so the callback has to run before this method returns.
    saveDocument(QStringLiteral("预定单"), [this, &values] {
        // The number and iid come back from the store and are not read from Edit2 again, since a
        // new reservation may have been stored under a later number than the one on screen.
        const StoredReservation stored = StoreReservation(
            dbhouse->adoconn,
            {.number = Edit2->text(), .loadedIid = loadedIid, .document = workingDocument(*values, {})});
        return Stored{stored.number, stored.iid};
    });
}

// Every value is checked before anything is staged. The lines print without
// a warehouse and the member data stay out of them.
bool TFormxzckdd::stageReservation()
{
    const std::optional<HeaderValues> values = checkPrint(headerAmounts(), true);
    if (!values)
        return false;
    QList<QPair<QString, QVariant>> stamp = headerStamp(values->registered);
    stamp.append({"ckmc", QString("")});
    // The lines were stamped with the same registered value that is passed here, so both must come
    // from this one check. Prices get 2 decimals only when ss_ws is exactly "2"; every other
    // setting gives 3.
    StageDocument(kind(), {.stamp = stamp,
                           .number = Edit2->text(),
                           .registered = values->registered,
                           .priceDecimals = Settings->ss_ws == "2" ? 2 : 3,
                           .sources = {},
                           .headerSql = ReservationHeaders,
                           .header = printedHeader(*values, true)});
    return true;
}

// The receipt of the deposit as typed; the working copy stays as it is.
void TFormxzckdd::MenuItem3Click()
{
    // Returns nothing, so a check can tell the operator and leave in one step with return
    // refuse(...).
    const auto refuse = [this](const QString &message) {
        Dialogs::message(message, this);
        edjje->setFocus();
    };
    const QString typed = edjje->text();
    if (typed.isEmpty())
        return refuse(QStringLiteral("金额不能为空！"));
    // This has to come before the conversion: *deposit is read below without a test of its own and
    // relies on NumberRefusal having turned away text that is no number.
    if (const QString refusal = NumberRefusal(NumberKind::Amount, QStringLiteral("定金金额"), typed);
        !refusal.isEmpty())
        return refuse(refusal);
    const std::optional<double> deposit = StrToFloat(typed);
    // The comparison is made on the converted number, so "0" and "0.00" are both refused.
    if (*deposit == 0)
        return refuse(QStringLiteral("定金金额为 0 不能打印"));
    StageReceipt({.date = Edit1->text(),
                  .payer = Edit3->text(),
                  .customer = Edit21->text(),
                  .number = Edit2->text(),
                  .amount = *deposit,
                  .summary = QStringLiteral("产品预定租赁定金"),
                  .method = {},
                  .member = esffy->text(),
                  .grade = {},
                  .before = 0,
                  .after = 0});
    PreviewReport(rmkdst, DepositTemplate, this);
}
