/*
 * Shows the reservations that have come due, by handing DueList a description of the data set, the
 * columns and the texts. The rows are taken from dbhouse->qyddqcx, which is neither queried nor
 * closed here.
 */
#include "reservations/yddqcx.h"

#include "core/CommonFuncs.h"
#include "core/dbware.h"

TFormyddqcx *Formyddqcx = nullptr;

namespace {

// dbhouse must exist before the list is constructed, because its data set pointer is copied here.
DueListKind dueReservations()
{
    DueListKind kind;
    kind.caption = QStringLiteral("产品预定日到了提醒");
    kind.panel = "Panel1";
    kind.hint = QStringLiteral("提示：当前没有预定到期记录，如果有到期记录，软件开启登录后会自动弹窗提醒！");
    kind.due = dbhouse->qyddqcx;
    // "DD" is also the number prefix the reservation editor passes to its base, so a change of
    // prefix has to be made in both places.
    kind.columns = {
        ShowDocNosWhole(DueColumn("xsdh", QStringLiteral("预定单号"), 135), "DD", 4),
        DueColumn("ksrq", QStringLiteral("预定计划开始日期"), 120),
        DueColumn("xmmc", QStringLiteral("项目名称"), 140),
        DueColumn("xmdz", QStringLiteral("项目地址"), 140),
        DueColumn("khbh", QStringLiteral("客户编号"), 80),
        DueColumn("khmc", QStringLiteral("客户名称"), 140),
        DueColumn("lxr", QStringLiteral("联系人"), 70),
        DueColumn("sffy", QStringLiteral("是否会员"), 60),
        DueColumn("fydj", QStringLiteral("会员等级"), 70),
        DueColumn("fyye", QStringLiteral("会员余额"), 80),
        DueColumn("djje", QStringLiteral("定金金额"), 80),
        DueColumn("xmfzr", QStringLiteral("项目负责人"), 80),
        DueColumn("xmfzrdh", QStringLiteral("项目负责人电话"), 100),
        DueColumn("jsrq", QStringLiteral("结束日期"), 120),
        DueColumn("ts", QStringLiteral("天数"), 50),
        DueColumn("zllb", QStringLiteral("租赁项目类别"), 100),
        DueColumn("drq", QStringLiteral("登记日期"), 120),
        DueColumn("bzsm", QStringLiteral("备注说明"), 160),
    };
    return kind;
}

}

TFormyddqcx::TFormyddqcx()
    : DueList(dueReservations(), nullptr)
{
    Formyddqcx = this;
}

TFormyddqcx::~TFormyddqcx()
{
    // Only the list the pointer names may clear it; an older one leaves a newer one registered.
    if (Formyddqcx == this)
        Formyddqcx = nullptr;
}
