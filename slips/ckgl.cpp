/*
 * Lists the stored rent-out slips and lets the operator add, change or delete them, by describing
 * the tables to DocumentList and overriding its hooks. The base runs the queries from SlipListKind
 * and calls the hooks from its buttons. Adding and changing each create a fresh editor and run it
 * modally, so control returns to the list only after the editor has closed. Deleting first asks
 * deleteRefusal for an objection and reaches DeleteSlip once the operator has agreed.
 */
#include "slips/ckgl.h"

#include "core/CommonFuncs.h"
#include "core/dbware.h"
#include "masterdata/dckhtqb.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "slips/slipstore.h"
#include "slips/xzgk.h"

#include <memory>

TFormckgl *Formckgl = nullptr;

namespace {

using Footer = DataGrid::Footer;

}

// Built anew on each call, because it copies data set pointers out of dbhouse, which must exist by
// then.
DocumentListKind SlipListKind()
{
    DocumentListKind kind;
    kind.caption = QStringLiteral("业务单管理");
    kind.partyLabel = QStringLiteral("客户编号或名称");
    kind.numberLabel = QStringLiteral("业务单号");
    kind.headerGroup = QStringLiteral("业务单汇总列表");
    kind.detailGroup = QStringLiteral("业务单明细列表");
    kind.linesPage = QStringLiteral("业务单明细记录");
    kind.headerExport = QStringLiteral("导出汇总");
    kind.numberField = "xsdh";
    kind.filter.numberPrefix = "CK";
    // The parentheses matter because DocumentList appends further "and" conditions. Without them
    // "a or b or c and ckmc= x" would tie the warehouse to the last comparison alone, and slips
    // from other warehouses would appear. The three placeholder names are the ones its query
    // binds.
    kind.headerSql = "select * from dd_ckhzb where  (khbh like :khbh or khmc like :khmc or pyzjh like :pyzjh )";
    kind.headers = dbhouse->qckhzcx;
    // Footer::Sum stands on the amounts only. Discount zk, days ts and tax rate slz have no
    // footer, since adding them up across slips gives no useful figure.
    kind.headerColumns = {
        ListColumn("sfwc", QStringLiteral("是否结束"), 60, Footer::Text),
        ShowDocNosWhole(ListColumn("xsdh", QStringLiteral("业务单号"), 135), "CK", 4),
        ListColumn("khbh", QStringLiteral("客户编号"), 80),
        ListColumn("khmc", QStringLiteral("客户名称"), 140),
        ListColumn("lxr", QStringLiteral("联系人"), 70),
        ListColumn("sffy", QStringLiteral("是否会员"), 60),
        ListColumn("fydj", QStringLiteral("会员等级"), 70),
        ListColumn("zk", QStringLiteral("打几折"), 50),
        ListColumn("xmmc", QStringLiteral("项目名称"), 140),
        ListColumn("xmdz", QStringLiteral("项目地址"), 140),
        ListColumn("xmfzr", QStringLiteral("项目负责人"), 80),
        ListColumn("xmfzrdh", QStringLiteral("项目负责人电话"), 100),
        ListColumn("ksrq", QStringLiteral("租赁开始日期"), 120),
        ListColumn("jsrq", QStringLiteral("租赁结束日期"), 120),
        ListColumn("ts", QStringLiteral("天数"), 50),
        ListColumn("zllb", QStringLiteral("租赁项目类别"), 100),
        ListColumn("dzje", QStringLiteral("不含税金额合计"), 100, Footer::Sum),
        ListColumn("yhje", QStringLiteral("优惠金额"), 80, Footer::Sum),
        ListColumn("yhhje", QStringLiteral("优惠后金额"), 90, Footer::Sum),
        ListColumn("djje", QStringLiteral("定金金额"), 80, Footer::Sum),
        ListColumn("slz", QStringLiteral("税率"), 50),
        ListColumn("se", QStringLiteral("税额"), 80, Footer::Sum),
        ListColumn("jshjje", QStringLiteral("含税合计金额"), 100, Footer::Sum),
        ListColumn("hjyskje", QStringLiteral("应收款金额"), 90, Footer::Sum),
        ListColumn("yfkje", QStringLiteral("已收款金额"), 90, Footer::Sum),
        ListColumn("wfkje", QStringLiteral("未收款金额"), 90, Footer::Sum),
        ListColumn("ckmc", QStringLiteral("仓库名称"), 80),
        ListColumn("drq", QStringLiteral("登记日期"), 120),
        ListColumn("bzsm", QStringLiteral("备注说明"), 160),
    };
    kind.lines = dbhouse->qckmxcx;
    kind.linesSql = "select * from dd_ckmxb where xsdh= :xsdh order by iid ";
    kind.linesParam = "xsdh";
    kind.lineColumns = RentalLineColumns(QStringLiteral("业务单号"), "CK");
    kind.fees = dbhouse->qqt;
    kind.feesSql = "select * from x_qtfyb where djh= :djh order by iid ";
    // The fee table holds the slip number as djh where the lines use xsdh. Each parameter name
    // must match the placeholder in its own SQL, since the same number is bound to both.
    kind.feesParam = "djh";
    kind.feeColumns = RentalFeeColumns();
    kind.lookUpParty = [](const QString &text, QWidget *owner, const std::function<void(const DataSet &)> &take) {
        return LookUpCustomer(text, CustomerMatch::ListFilter, owner, take);
    };
    kind.partyName = "khmc";
    return kind;
}

namespace {

// The editor of one job, owned by the list and freed when it closes.
std::unique_ptr<TFormxzck> slipEditor(QWidget *owner)
{
    // Must be off before a slip is edited: the flag is shared with the reservation editor, which
    // leaves it on after loading, and totals would go on being sent to that editor's field.
    EditingReservation = false;
    // The list is also the Qt parent, yet the editor is freed only once, because a deleted child
    // takes itself off its parent.
    return std::make_unique<TFormxzck>(owner);
}

}

TFormckgl::TFormckgl()
    : DocumentList(SlipListKind(), nullptr)
{
    Formckgl = this;
}

TFormckgl::~TFormckgl()
{
    // A list closed after a newer one was opened must not clear the newer one's pointer.
    if (Formckgl == this)
        Formckgl = nullptr;
}

void TFormckgl::newDocument()
{
    const std::unique_ptr<TFormxzck> editor = slipEditor(this);
    editor->ini();
    editor->exec();
}

void TFormckgl::modifyDocument(const QString &number)
{
    const std::unique_ptr<TFormxzck> editor = slipEditor(this);
    // Loading comes before exec, so if loadSlip throws, the editor is freed without having been
    // shown.
    editor->loadSlip(number);
    editor->exec();
}

// Deleting gives each line's quantity back to stock; after a put-back that
// stock is back already. The store asks again under its lock.
QString TFormckgl::deleteRefusal(const QString &number)
{
    const QVariant putBack =
        dbhouse->adoconn.scalar("select sfzdrk from dd_ckhzb where xsdh= :xsdh ", {{"xsdh", number}});
    // The flag is passed on as text, and a null value becomes an empty string. SlipDeleteRefusal
    // makes the decision, and an empty answer from it lets the deletion go on.
    return SlipDeleteRefusal(number, putBack.toString());
}

void TFormckgl::deleteDocument(const QString &number, qlonglong iid)
{
    // The iid is the one the list read with the row, so the store can tell that row from another
    // bearing the same number.
    DeleteSlip(dbhouse->adoconn, number, iid);
}
