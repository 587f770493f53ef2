#include "masterdata/dcgystqb.h"

#include "core/dbware.h"
#include "masterdata/command.h"
#include "masterdata/xzddgys.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"

#include <QLineEdit>
#include <QPushButton>

TFormdcgystqb *Formdcgystqb = nullptr;

namespace {

const QString SearchSql =
    "select * from dd_gysmcb where gysbh like :gysbh or gysmc like :gysmc or pyzjh like :pyzjh order by gysmc ";

void findSuppliers(DataSet &qkhcx, const QString &text)
{
    qkhcx.close();
    qkhcx.setSql(SearchSql);
    for (const char *field : {"gysbh", "gysmc", "pyzjh"})
        qkhcx.setParam(field, text + "%");
    qkhcx.open();
}

}

TFormdcgystqb::TFormdcgystqb(QWidget *owner)
    : MasterLookupDialog(QStringLiteral("供货商信息"), QStringLiteral("输入供货商编号或名称或助记符"),
                         QStringLiteral("选择"), dbhouse->qkhcx, "dd_gysmcb", "jf_qybgys", owner)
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

    grid()->setColumns({{.field = "gysbh", .title = QStringLiteral("供货商编号"), .width = 80, .readOnly = true},
                        {.field = "gysmc", .title = QStringLiteral("名称"), .width = 160, .readOnly = true},
                        {.field = "gysdz", .title = QStringLiteral("地址"), .width = 160, .readOnly = true},
                        {.field = "lxr", .title = QStringLiteral("联系人"), .width = 70, .readOnly = true},
                        {.field = "lxdh", .title = QStringLiteral("联系方式"), .width = 100, .readOnly = true},
                        {.field = "pyzjh", .title = QStringLiteral("拼音助记符"), .width = 80, .readOnly = true},
                        {.field = "bzsm", .title = QStringLiteral("备注说明"), .width = 160, .readOnly = true}});
    setFixedSize(900, 560);

    connect(BitBtn4, &QPushButton::clicked, this, &TFormdcgystqb::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TFormdcgystqb::BitBtn5Click);

    Formdcgystqb = this;
}

TFormdcgystqb::~TFormdcgystqb()
{
    if (Formdcgystqb == this)
        Formdcgystqb = nullptr;
}

void TFormdcgystqb::search()
{
    RunCommand(this, [this] { findSuppliers(data(), Edit1->text()); });
}

void TFormdcgystqb::BitBtn4Click()
{
    const std::optional<CategoryValues> category = categories->categoryForNew(QStringLiteral("请先选择一个类别"));
    if (!category)
        return;
    TFormxzddgys editor(this);
    editor.ini();
    editor.setCategory(*category);
    editor.exec();
}

void TFormdcgystqb::BitBtn5Click()
{
    if (!data().isActive() || data().isEmpty())
        return;
    TFormxzddgys editor(this);
    editor.ini();
    editor.fillFrom(data());
    editor.exec();
}

namespace {

int runLookup(QWidget *owner, bool withEditing)
{
    TFormdcgystqb dialog(owner);
    dialog.BitBtn4->setVisible(withEditing);
    dialog.BitBtn5->setVisible(withEditing);
    return dialog.exec();
}

}

LookupOutcome LookUpSupplier(const QString &text, QWidget *owner, const std::function<void(const DataSet &)> &take)
{
    DataSet &qkhcx = *dbhouse->qkhcx;
    findSuppliers(qkhcx, text);
    return SearchFirst(qkhcx, LookupRule::TakeSingleMatch, [owner] { return runLookup(owner, false); }, take);
}

LookupOutcome ChooseOrAddSupplier(QWidget *owner, const std::function<void(const DataSet &)> &take)
{
    DataSet &qkhcx = *dbhouse->qkhcx;
    qkhcx.close();
    qkhcx.setSql("select * from dd_gysmcb  order by gysmc ");
    qkhcx.open();
    return SearchFirst(qkhcx, LookupRule::AlwaysShow, [owner] { return runLookup(owner, true); }, take);
}
