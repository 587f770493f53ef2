/*
 * Finds suppliers and lets the operator pick one, in the dialog or through two functions that open
 * it when needed. They share the one data set qkhcx: the functions fill it first, then SearchFirst
 * works on those rows. The dialog's search and the lookup by text run the same statement, so both
 * find the same suppliers.
 */
#include "masterdata/dcgystqb.h"

#include "core/dbware.h"
#include "masterdata/command.h"
#include "masterdata/xzddgys.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"

#include <QLineEdit>

TFormdcgystqb *Formdcgystqb = nullptr;

namespace {

const QString SearchSql =
    "select * from dd_gysmcb where gysbh like :gysbh or gysmc like :gysmc or pyzjh like :pyzjh order by gysmc ";

void findSuppliers(DataSet &qkhcx, const QString &text)
{
    qkhcx.close();
    qkhcx.setSql(SearchSql);
    // The wildcard stands only at the end: "ab" becomes "ab%" and finds "abc" but not "cab"; an
    // empty text becomes "%" and narrows nothing.
    for (const char *field : {"gysbh", "gysmc", "pyzjh"})
        qkhcx.setParam(field, text + "%");
    qkhcx.open();
}

}

TFormdcgystqb::TFormdcgystqb(QWidget *owner)
    : PartyLookupDialog(QStringLiteral("供货商信息"), QStringLiteral("输入供货商编号或名称或助记符"),
                        dbhouse->qkhcx, "dd_gysmcb", "jf_qybgys", QStringLiteral("请先选择一个类别"), owner)
{
    grid()->setColumns({{.field = "gysbh", .title = QStringLiteral("供货商编号"), .width = 80, .readOnly = true},
                        {.field = "gysmc", .title = QStringLiteral("名称"), .width = 160, .readOnly = true},
                        {.field = "gysdz", .title = QStringLiteral("地址"), .width = 160, .readOnly = true},
                        {.field = "lxr", .title = QStringLiteral("联系人"), .width = 70, .readOnly = true},
                        {.field = "lxdh", .title = QStringLiteral("联系方式"), .width = 100, .readOnly = true},
                        {.field = "pyzjh", .title = QStringLiteral("拼音助记符"), .width = 80, .readOnly = true},
                        {.field = "bzsm", .title = QStringLiteral("备注说明"), .width = 160, .readOnly = true}});
    setFixedSize(900, 560);

    Formdcgystqb = this;
}

TFormdcgystqb::~TFormdcgystqb()
{
    // A dialog created later has taken the pointer over and must keep it when this one goes.
    if (Formdcgystqb == this)
        Formdcgystqb = nullptr;
}

void TFormdcgystqb::search()
{
    RunCommand(this, [this] { findSuppliers(data(), Edit1->text()); });
}

std::unique_ptr<MasterEditor> TFormdcgystqb::createEditor()
{
    return std::make_unique<TFormxzddgys>(this);
}

LookupOutcome LookUpSupplier(const QString &text, QWidget *owner, const std::function<void(const DataSet &)> &take)
{
    DataSet &qkhcx = *dbhouse->qkhcx;
    // Not run through RunCommand, so a failing query reaches the caller instead of ending in a
    // message here.
    findSuppliers(qkhcx, text);
    return SearchFirst(
        qkhcx, LookupRule::TakeSingleMatch, [owner] { return RunPartyLookup<TFormdcgystqb>(owner, false); }, take);
}

LookupOutcome ChooseOrAddSupplier(QWidget *owner, const std::function<void(const DataSet &)> &take)
{
    DataSet &qkhcx = *dbhouse->qkhcx;
    // The data set is shared, so rows of an earlier lookup are dropped before the full list is
    // loaded.
    qkhcx.close();
    qkhcx.setSql("select * from dd_gysmcb  order by gysmc ");
    qkhcx.open();
    return SearchFirst(
        qkhcx, LookupRule::AlwaysShow, [owner] { return RunPartyLookup<TFormdcgystqb>(owner, true); }, take);
}
