/*
 * Configures the shared list window for suppliers. suppliers() describes the table, columns and
 * texts, and the constructor connects the buttons either to commands inherited from
 * MasterListWindow or to the three handlers here. Those handlers run a modal editor or import
 * dialog that lives on the stack for the length of one click. Modifying goes through
 * modifyCurrent(), which adds the check for a current row and the return to the selected supplier
 * afterwards.
 */
#include "masterdata/gysgl.h"

#include "core/dbware.h"
#include "masterdata/drgys.h"
#include "masterdata/xzddgys.h"
#include "platform/ui/dialogs.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

TFormgysgl *Formgysgl = nullptr;

namespace {

// Evaluated as the argument of the base constructor, so dbhouse must exist before the window is
// created.
MasterListSetup suppliers()
{
    auto column = [](const char *field, const QString &title, int width) {
        return DataGrid::Column{.field = field, .title = title, .width = width};
    };
    MasterListSetup setup;
    setup.caption = QStringLiteral("供应商管理");
    setup.table = "dd_gysmcb";
    setup.categoryTable = "jf_qybgys";
    setup.codeField = "gysbh";
    setup.data = dbhouse->qgyscx;
    setup.columns = {column("gysbh", QStringLiteral("供应商编号"), 80),
                     column("gysmc", QStringLiteral("名称"), 160),
                     column("gysdz", QStringLiteral("地址"), 160),
                     column("lxr", QStringLiteral("联系人"), 70),
                     column("lxdh", QStringLiteral("联系方式"), 100),
                     column("czhm", QStringLiteral("传真号"), 90),
                     column("khyh", QStringLiteral("开户行"), 100),
                     column("gszh", QStringLiteral("公司帐号"), 110),
                     column("gssh", QStringLiteral("税号"), 110),
                     column("bzsm", QStringLiteral("备注说明"), 140),
                     column("pyzjh", QStringLiteral("拼音助记符"), 80)};
    setup.noCategoryForNew = QStringLiteral("请先选择一个类别");
    // deleteRecord() offers the values iid and gysbh by name; this statement picks the row by iid.
    setup.deleteStatements = {"delete from dd_gysmcb where iid= :iid "};
    // 删除类别 looks for suppliers in the lookups' dataset: the list stays as it is.
    setup.categoryCheck = dbhouse->qkhcx;
    return setup;
}

}

TFormgysgl::TFormgysgl(QWidget *parent)
    : MasterListWindow(suppliers(), parent)
{
    // addCommand() appends to the command row, so the order of these calls is the order on screen.
    BitBtn9 = addCommand("BitBtn9", QStringLiteral("新增"));
    BitBtn1 = addCommand("BitBtn1", QStringLiteral("修改"));
    BitBtn2 = addCommand("BitBtn2", QStringLiteral("删除"));
    BitBtn5 = addCommand("BitBtn5", QStringLiteral("导入供货商"));
    BitBtn3 = addCommand("BitBtn3", QStringLiteral("导出Excel"));
    BitBtn4 = addCommand("BitBtn4", QStringLiteral("返回"));
    // These are the base window's own buttons under a second name; their clicks are already
    // connected there.
    BitBtn8 = expandButton;
    BitBtn7 = collapseButton;
    N3 = gridMenu->addAction(QStringLiteral("删除一条供应商"));
    N3->setObjectName("N3");

    connect(BitBtn9, &QPushButton::clicked, this, &TFormgysgl::BitBtn9Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormgysgl::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFormgysgl::deleteCurrent);
    connect(BitBtn5, &QPushButton::clicked, this, &TFormgysgl::BitBtn5Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TFormgysgl::exportToXls);
    connect(BitBtn4, &QPushButton::clicked, this, &TFormgysgl::closeWindow);
    connect(N3, &QAction::triggered, this, &TFormgysgl::deleteCurrent);

    Formgysgl = this;
}

TFormgysgl::~TFormgysgl()
{
    // The window is deleted some time after it closes, so a newer one may have registered itself
    // by then. The comparison keeps the old window from clearing the new one's pointer.
    if (Formgysgl == this)
        Formgysgl = nullptr;
}

void TFormgysgl::BitBtn9Click()
{
    const std::optional<CategoryValues> category = categoryForNew();
    if (!category)
        return;
    TFormxzddgys editor(this);
    editor.ini();
    editor.setCategory(*category);
    editor.exec();
}

void TFormgysgl::BitBtn1Click()
{
    modifyCurrent([this] {
        TFormxzddgys editor(this);
        // ini() empties every field, so it has to run before fillFrom().
        editor.ini();
        editor.fillFrom(data());
        // The save uses the code to find the stored record. With the field and the generator
        // locked, the operator cannot turn a modification into a new supplier.
        editor.Edit1->setReadOnly(true);
        editor.SpeedButton1->setEnabled(false);
        editor.exec();
    });
}

void TFormgysgl::BitBtn5Click()
{
    // The import takes the tree's current values directly; an empty caption counts as no category
    // chosen and stops here, before the dialog is created.
    const CategoryValues &category = categories->values();
    if (category.lblNodeCaption.isEmpty()) {
        Dialogs::message(QStringLiteral("请先点击窗体左边类别树型表，选择好类别"), this);
        return;
    }
    TFormdrgys import(this);
    import.setCategory(category);
    import.exec();
}
