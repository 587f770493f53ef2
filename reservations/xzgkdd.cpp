#include "reservations/xzgkdd.h"

#include "core/CommonFuncs.h"
#include "core/dbware.h"
#include "masterdata/command.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/ui/dialogs.h"
#include "reservations/reservationstore.h"

#include <QLineEdit>
#include <QPushButton>

TFormxzckdd *Formxzckdd = nullptr;

namespace {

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

}

TFormxzckdd::TFormxzckdd(QWidget *owner)
    : RentalEditor(reservationKind(),
                   {.number = QStringLiteral("预定单号"),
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
    // The reservation's printout and its template are not built yet.
    for (QPushButton *button : {BitBtn5, BitBtn8})
        connect(button, &QPushButton::clicked, this,
                [this] { Dialogs::message(QStringLiteral("此功能尚未提供！"), this); });

    dbhouse->registerReservationEditor({.showLineAmounts = {}, .setTotal = [this](const QString &total) {
                                            Edit24->setText(total);
                                        }});
    Formxzckdd = this;
}

TFormxzckdd::~TFormxzckdd()
{
    dbhouse->unregisterReservationEditor();
    if (Formxzckdd == this)
        Formxzckdd = nullptr;
}

void TFormxzckdd::ini()
{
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
    for (QLineEdit *amount : {Edit24, Edit25, Edit26, Edit27})
        amount->setText("0");
    restartLines();
}

void TFormxzckdd::loadReservation(const QString &number)
{
    EditingReservation = true;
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
    if (esffy->text() != QStringLiteral("是") && values->amount(edjje) == 0
        && !Dialogs::question(QStringLiteral("定金金额为 0 您确定要保存吗？"), this)) {
        edjje->setFocus();
        return;
    }
    saveDocument(QStringLiteral("预定单"), [this, &values] {
        const StoredReservation stored = StoreReservation(
            dbhouse->adoconn,
            {.number = Edit2->text(), .loadedIid = loadedIid, .document = workingDocument(*values, {})});
        return Stored{stored.number, stored.iid};
    });
}
