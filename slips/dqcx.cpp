/*
 * Describes the due-rental list for the shared reminder window and keeps the global pointer to the
 * open one. dueSlips() is evaluated before the base constructor runs, so dbhouse and its qdqcx
 * must exist by then.
 */
#include "slips/dqcx.h"

#include "core/CommonFuncs.h"
#include "core/dbware.h"

TFormdqcx *Formdqcx = nullptr;

namespace {

DueListKind dueSlips()
{
    DueListKind kind;
    kind.caption = QStringLiteral("租赁业务到期查询");
    kind.panel = "GroupBox16";
    kind.panelCaption = QStringLiteral("查询条件");
    kind.hint = QStringLiteral("提示：当前没有租赁到期记录，如果有到期记录，软件开启登录后会自动弹窗提醒！");
    kind.due = dbhouse->qdqcx;
    kind.columns = {
        DueColumn("xmmc", QStringLiteral("项目名称"), 140),
        DueColumn("xmdz", QStringLiteral("项目地址"), 140),
        DueColumn("jsrq", QStringLiteral("租赁结束日期"), 120),
        DueColumn("khbh", QStringLiteral("客户编号"), 80),
        DueColumn("khmc", QStringLiteral("客户名称"), 140),
        DueColumn("lxr", QStringLiteral("联系人"), 70),
        DueColumn("xmfzr", QStringLiteral("项目负责人"), 80),
        DueColumn("xmfzrdh", QStringLiteral("项目负责人电话"), 100),
        DueColumn("ksrq", QStringLiteral("租赁开始日期"), 120),
        DueColumn("ts", QStringLiteral("天数"), 50),
        DueColumn("zllb", QStringLiteral("租赁项目类别"), 100),
        DueColumn("bzsm", QStringLiteral("备注说明"), 160),
        ShowDocNosWhole(DueColumn("xsdh", QStringLiteral("业务单号"), 135), "CK", 4),
    };
    return kind;
}

}

TFormdqcx::TFormdqcx()
    : DueList(dueSlips(), nullptr)
{
    Formdqcx = this;
}

TFormdqcx::~TFormdqcx()
{
    // A second window may have taken the pointer over in the meantime, so a window clears it only
    // while it still points to that window.
    if (Formdqcx == this)
        Formdqcx = nullptr;
}
