/*
 * Finds customers in dd_khmcb through the shared dataset dbhouse->qkhcx, either from the dialog's
 * own search or from free functions for callers. Each free function closes qkhcx, opens it with
 * its own statement and hands it to SearchFirst with a rule and a lambda that runs the dialog when
 * one is needed. The dialog works on that same dataset, so it starts with the rows the function
 * found, and a new search in it replaces them.
 */
#include "masterdata/dckhtqb.h"

#include "core/dbware.h"
#include "masterdata/command.h"
#include "masterdata/xzddkh.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"

#include <QLineEdit>
#include <QScopeGuard>

TFormdckhtqb *Formdckhtqb = nullptr;

TFormdckhtqb::TFormdckhtqb(QWidget *owner)
    : PartyLookupDialog(QStringLiteral("客户资料查询"), QStringLiteral("输入客户编号名称或助记符或电话"),
                        dbhouse->qkhcx, "dd_khmcb", "jf_qyb",
                        QStringLiteral("请先选择一个类别(到本窗体左边的树形列表中选择 )"), owner)
{
    grid()->setColumns({{.field = "sffy", .title = QStringLiteral("是否会员"), .width = 60, .readOnly = true},
                        {.field = "khbh", .title = QStringLiteral("客户编号"), .width = 80, .readOnly = true},
                        {.field = "khmc", .title = QStringLiteral("名称"), .width = 160, .readOnly = true},
                        {.field = "khdz", .title = QStringLiteral("地址"), .width = 160, .readOnly = true},
                        {.field = "lxr", .title = QStringLiteral("联系人"), .width = 70, .readOnly = true},
                        {.field = "lxdh", .title = QStringLiteral("联系方式"), .width = 100, .readOnly = true},
                        {.field = "fydj", .title = QStringLiteral("会员等级"), .width = 70, .readOnly = true},
                        {.field = "zk", .title = QStringLiteral("打几折"), .width = 50, .readOnly = true},
                        {.field = "pyzjh", .title = QStringLiteral("拼音助记符"), .width = 80, .readOnly = true},
                        {.field = "bzsm", .title = QStringLiteral("备注说明"), .width = 160, .readOnly = true}});
    resize(980, 560);

    Formdckhtqb = this;
}

TFormdckhtqb::~TFormdckhtqb()
{
    // A dialog built later takes over the pointer, so an older one being destroyed must not clear
    // it.
    if (Formdckhtqb == this)
        Formdckhtqb = nullptr;
}

void TFormdckhtqb::search()
{
    RunCommand(this, [this] {
        const QString text = Edit1->text();
        DataSet &qkhcx = data();
        qkhcx.close();
        // The parentheses keep the four alternatives together; without them the sffy condition
        // added below would bind only to the lxdh term, and non-members matching by code or name
        // would be listed too.
        qkhcx.setSql("select * from dd_khmcb where (khbh like :khbh or khmc like :khmc or pyzjh like :pyzjh or "
                     "lxdh like :lxdh)  ");
        qkhcx.setParam("khbh", text + "%");
        for (const char *field : {"khmc", "pyzjh", "lxdh"})
            qkhcx.setParam(field, "%" + text + "%");
        // With esffy empty, neither the condition nor its parameter is added; the parameter is set
        // only once the statement names it.
        if (!esffy.isEmpty()) {
            qkhcx.addSql(" and sffy= :sffy ");
            qkhcx.setParam("sffy", esffy);
        }
        // iid decides between customers of the same name, which khmc alone would leave in no fixed
        // order.
        qkhcx.addSql("  order by khmc,iid ");
        qkhcx.open();
    });
}

std::unique_ptr<MasterEditor> TFormdckhtqb::createEditor()
{
    return std::make_unique<TFormxzddkh>(this);
}

LookupOutcome LookUpCustomer(const QString &text, CustomerMatch match, QWidget *owner,
                             const std::function<void(const DataSet &)> &take)
{
    DataSet &qkhcx = *dbhouse->qkhcx;
    qkhcx.close();
    // An empty code matches every customer: the dialog reads a screen at a
    // time, in a complete order. The dataset is shared, so the paging ends
    // with the lookup.
    qkhcx.setPageRows(DataGrid::ScreenRows);
    // The guard runs as the function returns, after SearchFirst has finished, so the paging holds
    // for the whole lookup and is undone also when an exception leaves it.
    const auto wholeAgain = qScopeGuard([&qkhcx] { qkhcx.setPageRows(0); });
    qkhcx.setSql("select * from dd_khmcb where khbh like :khbh or khmc like :khmc or pyzjh like :pyzjh "
                 "order by khmc,iid ");
    // For the text 01, Editor looks for %01% in khmc and pyzjh while ListFilter looks for 01%;
    // khbh gets 01% in both cases.
    const QString anywhere = match == CustomerMatch::Editor ? "%" + text + "%" : text + "%";
    qkhcx.setParam("khbh", text + "%");
    qkhcx.setParam("khmc", anywhere);
    qkhcx.setParam("pyzjh", anywhere);
    qkhcx.open();
    return SearchFirst(qkhcx, LookupRule::TakeSingleMatch, [owner] { return RunPartyLookup<TFormdckhtqb>(owner, false); }, take);
}

LookupOutcome LookUpMember(const QString &text, QWidget *owner, const std::function<void(const DataSet &)> &take)
{
    const QString member = QStringLiteral("是");
    DataSet &qkhcx = *dbhouse->qkhcx;
    qkhcx.close();
    qkhcx.setSql("select * from dd_khmcb where (khbh like :khbh or khmc like :khmc or pyzjh like :pyzjh or lxdh like "
                 ":lxdh ) and sffy= :sffy order by khmc ");
    qkhcx.setParam("khbh", text + "%");
    for (const char *field : {"khmc", "pyzjh", "lxdh"})
        qkhcx.setParam(field, "%" + text + "%");
    qkhcx.setParam("sffy", member);
    qkhcx.open();
    return SearchFirst(
        qkhcx, LookupRule::TakeSingleMatch,
        [owner, &member] {
            // Built here rather than through RunPartyLookup because esffy must be set before
            // exec(), so that a new search typed in the dialog stays limited to members.
            TFormdckhtqb dialog(owner);
            dialog.showEditing(false);
            dialog.esffy = member;
            return dialog.exec();
        },
        take);
}

LookupOutcome ChooseOrAddCustomer(QWidget *owner, const std::function<void(const DataSet &)> &take)
{
    DataSet &qkhcx = *dbhouse->qkhcx;
    qkhcx.close();
    qkhcx.setSql("select * from dd_khmcb order by khmc ");
    qkhcx.open();
    // The true passed here, where LookUpCustomer passes false, is what offers adding and changing
    // customers.
    return SearchFirst(qkhcx, LookupRule::AlwaysShow, [owner] { return RunPartyLookup<TFormdckhtqb>(owner, true); }, take);
}
