#include "masterdata/dckhtqb.h"

#include "core/dbware.h"
#include "masterdata/command.h"
#include "masterdata/xzddkh.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"

#include <QLineEdit>
#include <QPushButton>

TFormdckhtqb *Formdckhtqb = nullptr;

TFormdckhtqb::TFormdckhtqb(QWidget *owner)
    : MasterLookupDialog(QStringLiteral("客户资料查询"), QStringLiteral("输入客户编号名称或助记符或电话"),
                         QStringLiteral("选择"), dbhouse->qkhcx, "dd_khmcb", "jf_qyb", owner)
{
    BitBtn1 = chooseButton();
    BitBtn1->setObjectName("BitBtn1");
    BitBtn2 = cancelButton();
    BitBtn2->setObjectName("BitBtn2");
    Edit1 = searchEdit();
    Edit1->setObjectName("Edit1");
    BitBtn3 = searchButton();
    BitBtn3->setObjectName("BitBtn3");
    BitBtn8 = expandButton;
    BitBtn8->setObjectName("BitBtn8");
    BitBtn7 = collapseButton;
    BitBtn7->setObjectName("BitBtn7");
    BitBtn4 = addEditingButton("BitBtn4", QStringLiteral("新增"));
    BitBtn5 = addEditingButton("BitBtn5", QStringLiteral("修改"));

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

    connect(BitBtn4, &QPushButton::clicked, this, &TFormdckhtqb::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TFormdckhtqb::BitBtn5Click);

    Formdckhtqb = this;
}

TFormdckhtqb::~TFormdckhtqb()
{
    if (Formdckhtqb == this)
        Formdckhtqb = nullptr;
}

void TFormdckhtqb::search()
{
    RunCommand(this, [this] {
        const QString text = Edit1->text();
        DataSet &qkhcx = data();
        qkhcx.close();
        qkhcx.setSql("select * from dd_khmcb where (khbh like :khbh or khmc like :khmc or pyzjh like :pyzjh or "
                     "lxdh like :lxdh)  ");
        qkhcx.setParam("khbh", text + "%");
        for (const char *field : {"khmc", "pyzjh", "lxdh"})
            qkhcx.setParam(field, "%" + text + "%");
        if (!esffy.isEmpty()) {
            qkhcx.addSql(" and sffy= :sffy ");
            qkhcx.setParam("sffy", esffy);
        }
        qkhcx.addSql("  order by khmc ");
        qkhcx.open();
    });
}

void TFormdckhtqb::BitBtn4Click()
{
    const std::optional<CategoryValues> category =
        categories->categoryForNew(QStringLiteral("请先选择一个类别(到本窗体左边的树形列表中选择 )"));
    if (!category)
        return;
    TFormxzddkh editor(this);
    editor.ini();
    editor.setCategory(*category);
    editor.exec();
}

void TFormdckhtqb::BitBtn5Click()
{
    if (!data().isActive() || data().isEmpty())
        return;
    TFormxzddkh editor(this);
    editor.ini();
    editor.fillFrom(data(), false);
    editor.exec();
}

namespace {

int runLookup(QWidget *owner, bool withEditing)
{
    TFormdckhtqb dialog(owner);
    dialog.BitBtn4->setVisible(withEditing);
    dialog.BitBtn5->setVisible(withEditing);
    return dialog.exec();
}

}

LookupOutcome LookUpCustomer(const QString &text, CustomerMatch match, QWidget *owner,
                             const std::function<void(const DataSet &)> &take)
{
    DataSet &qkhcx = *dbhouse->qkhcx;
    qkhcx.close();
    qkhcx.setSql("select * from dd_khmcb where khbh like :khbh or khmc like :khmc or pyzjh like :pyzjh order by khmc ");
    const QString anywhere = match == CustomerMatch::Editor ? "%" + text + "%" : text + "%";
    qkhcx.setParam("khbh", text + "%");
    qkhcx.setParam("khmc", anywhere);
    qkhcx.setParam("pyzjh", anywhere);
    qkhcx.open();
    return SearchFirst(qkhcx, LookupRule::TakeSingleMatch, [owner] { return runLookup(owner, false); }, take);
}

LookupOutcome ChooseOrAddCustomer(QWidget *owner, const std::function<void(const DataSet &)> &take)
{
    DataSet &qkhcx = *dbhouse->qkhcx;
    qkhcx.close();
    qkhcx.setSql("select * from dd_khmcb order by khmc ");
    qkhcx.open();
    return SearchFirst(qkhcx, LookupRule::AlwaysShow, [owner] { return runLookup(owner, true); }, take);
}
