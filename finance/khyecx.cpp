/*
 * Configures the shared master list window for customer balances. balances() describes the table,
 * categories, columns and data set to the base class, which does the listing; the constructor then
 * adds the search, export and return buttons and connects them to base class methods.
 */
#include "finance/khyecx.h"

#include "core/dbware.h"
#include "masterdata/khgl.h"

#include <QPushButton>

TFormkhyecx *Formkhyecx = nullptr;

namespace {

MasterListSetup balances()
{
    const auto column = [](const char *field, const QString &title, int width) {
        return DataGrid::Column{.field = field, .title = title, .width = width};
    };
    DataGrid::Column balance = column("ye", QStringLiteral("余额"), 100);
    // Two decimals at all times: 12.5 shows as 12.50.
    balance.displayFormat = "0.00";
    MasterListSetup setup;
    setup.caption = QStringLiteral("客户余额查询");
    setup.table = "dd_khmcb";
    setup.categoryTable = "jf_qyb";
    setup.codeField = "khbh";
    setup.data = dbhouse->qkhcx;
    setup.columns = {column("sffy", QStringLiteral("是否会员"), 55),   column("khbh", QStringLiteral("客户编号"), 90),
                     column("khmc", QStringLiteral("名称"), 152),      column("khdz", QStringLiteral("地址"), 90),
                     column("lxr", QStringLiteral("联系人"), 62),      column("lxdh", QStringLiteral("联系方式"), 113),
                     column("fydj", QStringLiteral("会员等级"), 110), column("zk", QStringLiteral("打几折"), 89),
                     balance};
    setup.categoryMenu = false;
    return setup;
}

}

// balances() runs before the base class is built and reads dbhouse->qkhcx, so dbhouse must exist
// by then.
TFormkhyecx::TFormkhyecx(QWidget *parent)
    : MasterListWindow(balances(), parent)
{
    // These two buttons are made by the base class; the members only give them a second name.
    BitBtn8 = expandButton;
    BitBtn7 = collapseButton;
    BitBtn6 = addCommand("BitBtn6", QStringLiteral("查询"));
    BitBtn3 = addCommand("BitBtn3", QStringLiteral("导出Excel"));
    BitBtn4 = addCommand("BitBtn4", QStringLiteral("返回"));

    connect(BitBtn6, &QPushButton::clicked, this,
            [this] { searchWithPrompt(QStringLiteral("输入客户编号或名称或助记符"), SearchCustomers); });
    connect(BitBtn3, &QPushButton::clicked, this, &TFormkhyecx::exportToXls);
    connect(BitBtn4, &QPushButton::clicked, this, &TFormkhyecx::closeWindow);

    Formkhyecx = this;
}

TFormkhyecx::~TFormkhyecx()
{
    // Leaves the pointer alone when another window has set it since.
    if (Formkhyecx == this)
        Formkhyecx = nullptr;
}
