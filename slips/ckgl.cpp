#include "slips/ckgl.h"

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

DataGrid::Column shown(const char *field, const QString &title, int width, Footer footer = Footer::None)
{
    return {.field = field, .title = title, .width = width, .footer = footer,
            .footerText = footer == Footer::Text ? QStringLiteral("合计:") : QString()};
}

DocumentListKind slipListKind()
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
    kind.headerSql = "select * from dd_ckhzb where  (khbh like :khbh or khmc like :khmc or pyzjh like :pyzjh )";
    kind.headers = dbhouse->qckhzcx;
    kind.headerColumns = {
        shown("sfwc", QStringLiteral("是否结束"), 60, Footer::Text),
        shown("xsdh", QStringLiteral("业务单号"), 135),
        shown("khbh", QStringLiteral("客户编号"), 80),
        shown("khmc", QStringLiteral("客户名称"), 140),
        shown("lxr", QStringLiteral("联系人"), 70),
        shown("sffy", QStringLiteral("是否会员"), 60),
        shown("fydj", QStringLiteral("会员等级"), 70),
        shown("zk", QStringLiteral("打几折"), 50),
        shown("xmmc", QStringLiteral("项目名称"), 140),
        shown("xmdz", QStringLiteral("项目地址"), 140),
        shown("xmfzr", QStringLiteral("项目负责人"), 80),
        shown("xmfzrdh", QStringLiteral("项目负责人电话"), 100),
        shown("ksrq", QStringLiteral("租赁开始日期"), 120),
        shown("jsrq", QStringLiteral("租赁结束日期"), 120),
        shown("ts", QStringLiteral("天数"), 50),
        shown("zllb", QStringLiteral("租赁项目类别"), 100),
        shown("dzje", QStringLiteral("不含税金额合计"), 100, Footer::Sum),
        shown("yhje", QStringLiteral("优惠金额"), 80, Footer::Sum),
        shown("yhhje", QStringLiteral("优惠后金额"), 90, Footer::Sum),
        shown("djje", QStringLiteral("定金金额"), 80, Footer::Sum),
        shown("slz", QStringLiteral("税率"), 50),
        shown("se", QStringLiteral("税额"), 80, Footer::Sum),
        shown("jshjje", QStringLiteral("含税合计金额"), 100, Footer::Sum),
        shown("hjyskje", QStringLiteral("应收款金额"), 90, Footer::Sum),
        shown("yfkje", QStringLiteral("已收款金额"), 90, Footer::Sum),
        shown("wfkje", QStringLiteral("未收款金额"), 90, Footer::Sum),
        shown("ckmc", QStringLiteral("仓库名称"), 80),
        shown("drq", QStringLiteral("登记日期"), 120),
        shown("bzsm", QStringLiteral("备注说明"), 160),
    };
    kind.lines = dbhouse->qckmxcx;
    kind.linesSql = "select * from dd_ckmxb where xsdh= :xsdh order by iid ";
    kind.linesParam = "xsdh";
    kind.lineColumns = {
        shown("xsdh", QStringLiteral("业务单号"), 135, Footer::Text),
        shown("ph", QStringLiteral("设备类别"), 80),
        shown("spbh", QStringLiteral("设备编号"), 80),
        shown("spmc", QStringLiteral("设备名称"), 140),
        shown("xhgg", QStringLiteral("型号规格"), 90),
        shown("dw", QStringLiteral("单位"), 50),
        shown("sl", QStringLiteral("数量"), 60),
        shown("dj", QStringLiteral("租赁单价/天"), 80),
        shown("ts", QStringLiteral("天数"), 50),
        shown("je", QStringLiteral("金额"), 90, Footer::Sum),
        shown("ckmc", QStringLiteral("仓库名称"), 80),
    };
    kind.fees = dbhouse->qqt;
    kind.feesSql = "select * from x_qtfyb where djh= :djh order by iid ";
    kind.feesParam = "djh";
    kind.feeColumns = {
        shown("fymc", QStringLiteral("其他费用名称"), 200, Footer::Text),
        shown("je", QStringLiteral("金额"), 90, Footer::Sum),
        shown("bzsm", QStringLiteral("备注"), 240),
    };
    kind.lookUpParty = [](const QString &text, QWidget *owner, const std::function<void(const DataSet &)> &take) {
        return LookUpCustomer(text, CustomerMatch::ListFilter, owner, take);
    };
    kind.partyName = "khmc";
    return kind;
}

// The editor of one job, owned by the list and freed when it closes.
std::unique_ptr<TFormxzck> slipEditor(QWidget *owner)
{
    EditingReservation = false;
    return std::make_unique<TFormxzck>(owner);
}

}

TFormckgl::TFormckgl()
    : DocumentList(slipListKind(), nullptr)
{
    Formckgl = this;
}

TFormckgl::~TFormckgl()
{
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
    editor->loadSlip(number);
    editor->exec();
}

// Deleting gives each line's quantity back to stock; after a put-back that
// stock is back already. The store asks again under its lock.
QString TFormckgl::deleteRefusal(const QString &number)
{
    const QVariant putBack =
        dbhouse->adoconn.scalar("select sfzdrk from dd_ckhzb where xsdh= :xsdh ", {{"xsdh", number}});
    return SlipDeleteRefusal(number, putBack.toString());
}

void TFormckgl::deleteDocument(const QString &number, qlonglong iid)
{
    DeleteSlip(dbhouse->adoconn, number, iid);
}
