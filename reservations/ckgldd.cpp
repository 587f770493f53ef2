/*
 * Describes the reservation list to the generic DocumentList and supplies its three commands. The
 * description names the queries, columns and captions for headers, lines and fees; the base class
 * works from it. New and modify each open a modal editor that lives for one call, while delete
 * goes straight to the reservation store. The datasets belong to the data module dbhouse, which
 * must exist before the list is constructed.
 */
#include "reservations/ckgldd.h"

#include "core/CommonFuncs.h"
#include "core/dbware.h"
#include "masterdata/dckhtqb.h"
#include "platform/ui/formbehaviour.h"
#include "reservations/reservationstore.h"
#include "reservations/xzgkdd.h"

#include <QComboBox>
#include <QLineEdit>

#include <memory>

// The list now open, or null; set by the constructor and cleared by the destructor.
TFormckgldd *Formckgldd = nullptr;

namespace {

using Footer = DataGrid::Footer;

DocumentListKind reservationListKind()
{
    DocumentListKind kind;
    kind.caption = QStringLiteral("客户产品预定管理");
    kind.partyLabel = QStringLiteral("客户编号或名称");
    kind.numberLabel = QStringLiteral("预订单号");
    kind.headerGroup = QStringLiteral("产品预订单汇总列表");
    kind.detailGroup = QStringLiteral("产品预定单明细列表");
    kind.linesPage = QStringLiteral("业务单明细记录");
    kind.headerExport = QStringLiteral("导出汇总");
    kind.numberField = "xsdh";
    kind.filter.numberPrefix = "DD";
    // The brackets hold the three alternatives together, so that a condition added after them with
    // "and" would apply to them all.
    kind.headerSql = "select * from dd_ddhzb where  (khbh like :khbh or khmc like :khmc or pyzjh like :pyzjh )";
    kind.headers = dbhouse->qckhzcx;
    // Only amounts of money carry Footer::Sum. The days ts and the tax rate slz have none, since
    // their totals would mean nothing.
    kind.headerColumns = {
        ListColumn("sfwc", QStringLiteral("是否已租赁"), 70, Footer::Text),
        ShowDocNosWhole(ListColumn("xsdh", QStringLiteral("预定单号"), 135), "DD", 4),
        ListColumn("khbh", QStringLiteral("客户编号"), 80),
        ListColumn("khmc", QStringLiteral("客户名称"), 140),
        ListColumn("lxr", QStringLiteral("联系人"), 70),
        ListColumn("sffy", QStringLiteral("是否会员"), 60),
        ListColumn("fydj", QStringLiteral("会员等级"), 70),
        ListColumn("djje", QStringLiteral("定金金额"), 80, Footer::Sum),
        ListColumn("xmmc", QStringLiteral("项目名称"), 140),
        ListColumn("xmdz", QStringLiteral("项目地址"), 140),
        ListColumn("xmfzr", QStringLiteral("项目负责人"), 80),
        ListColumn("xmfzrdh", QStringLiteral("项目负责人电话"), 100),
        ListColumn("ksrq", QStringLiteral("预定计划开始日期"), 120),
        ListColumn("jsrq", QStringLiteral("结束日期"), 120),
        ListColumn("ts", QStringLiteral("天数"), 50),
        ListColumn("zllb", QStringLiteral("租赁项目类别"), 100),
        ListColumn("dzje", QStringLiteral("不含税金额合计"), 100, Footer::Sum),
        ListColumn("yhje", QStringLiteral("优惠金额"), 80, Footer::Sum),
        ListColumn("yhhje", QStringLiteral("优惠后金额"), 90, Footer::Sum),
        ListColumn("slz", QStringLiteral("税率"), 50),
        ListColumn("se", QStringLiteral("税额"), 80, Footer::Sum),
        ListColumn("jshjje", QStringLiteral("含税合计金额"), 100, Footer::Sum),
        ListColumn("ckmc", QStringLiteral("仓库名称"), 80),
        ListColumn("drq", QStringLiteral("登记日期"), 120),
        ListColumn("bzsm", QStringLiteral("备注说明"), 160),
    };
    kind.lines = dbhouse->qckmxcx;
    // The placeholder in the statement and the name in linesParam must stay the same, here xsdh;
    // the fees below pair djh in the same way. Ordering by iid keeps the rows in a fixed order.
    kind.linesSql = "select * from dd_ddmxb where xsdh= :xsdh order by iid ";
    kind.linesParam = "xsdh";
    kind.lineColumns = RentalLineColumns(QStringLiteral("预定单号"), "DD");
    kind.fees = dbhouse->qqt;
    kind.feesSql = "select * from x_qtfybdd where djh= :djh order by iid ";
    kind.feesParam = "djh";
    kind.feeColumns = RentalFeeColumns();
    // Passes the typed text and the `take` callback on to the customer lookup; ListFilter selects
    // the matching meant for a list's filter.
    kind.lookUpParty = [](const QString &text, QWidget *owner, const std::function<void(const DataSet &)> &take) {
        return LookUpCustomer(text, CustomerMatch::ListFilter, owner, take);
    };
    kind.partyName = "khmc";
    return kind;
}

// The editor of one reservation, owned by the list and freed when it closes.
// The data module's line events total into it from the start.
std::unique_ptr<TFormxzckdd> reservationEditor(QWidget *owner)
{
    // Must be set before the editor is constructed, because line events may already fire during
    // its construction.
    EditingReservation = true;
    return std::make_unique<TFormxzckdd>(owner);
}

}

TFormckgldd::TFormckgldd()
    : DocumentList(reservationListKind(), nullptr)
{
    // The base constructor has run by now, so the fields named here exist.
    GiveTabOrder({Edit2, Edit3, Edit4, Edit5, Edit1, cbck});
    Formckgldd = this;
}

TFormckgldd::~TFormckgldd()
{
    // Clears the pointer only if it still means this list: when a second list was constructed
    // before this one is destroyed, the pointer already belongs to the second and must stay.
    if (Formckgldd == this)
        Formckgldd = nullptr;
}

void TFormckgldd::newDocument()
{
    const std::unique_ptr<TFormxzckdd> editor = reservationEditor(this);
    // Prepares the empty reservation before the editor is shown; exec() returns when it closes,
    // and the editor is then freed.
    editor->ini();
    editor->exec();
}

// A reservation another PC deleted meanwhile is refused before the working
// copy changes.
void TFormckgldd::modifyDocument(const QString &number)
{
    const std::unique_ptr<TFormxzckdd> editor = reservationEditor(this);
    // Loading comes before exec(): if it throws, the editor is never shown and the unique_ptr
    // still frees it.
    editor->loadReservation(number);
    editor->exec();
}

void TFormckgldd::deleteDocument(const QString &number, qlonglong iid)
{
    // The iid goes along with the number, so the deletion can be tied to the row the operator saw
    // in the list.
    DeleteReservation(dbhouse->adoconn, number, iid);
}
