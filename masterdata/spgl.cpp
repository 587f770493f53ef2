/*
 * Sets up the goods list on the shared master list window: goods() describes the table, columns
 * and delete statements, and the constructor ties the command buttons to inherited or local
 * handlers. Adding and modifying go through a TFormxzsp editor on the stack, while single and bulk
 * deletion share the rule in deleteRecord that a goods item's stock rows go with it. The database
 * work runs on the connection of dbhouse.
 */
#include "masterdata/spgl.h"

#include "core/dbware.h"
#include "core/kcb.h"
#include "masterdata/command.h"
#include "masterdata/dcsptqb.h"
#include "masterdata/goodspicture.h"
#include "masterdata/xzsp.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/ui/dialogs.h"

#include <QLineEdit>
#include <QPushButton>

TFormspgl *Formspgl = nullptr;

namespace {

// Reads dbhouse, and runs before the base class is constructed, so dbhouse must exist before the
// window is created.
MasterListSetup goods()
{
    auto column = [](const char *field, const QString &title, int width) {
        return DataGrid::Column{.field = field, .title = title, .width = width};
    };
    MasterListSetup setup;
    setup.caption = QStringLiteral("产品管理");
    setup.table = "dd_spmcb";
    setup.categoryTable = "jf_qybsp";
    setup.codeField = "spbh";
    setup.data = dbhouse->qspcx;
    setup.columns = {column("spbh", QStringLiteral("产品编号"), 80),
                     column("spmc", QStringLiteral("产品名称"), 160),
                     column("xhgg", QStringLiteral("型号规格 "), 110),
                     column("dw", QStringLiteral("单位"), 50),
                     column("jhdj", QStringLiteral("进货价"), 70),
                     column("xsdj", QStringLiteral("租赁单价"), 70),
                     column("pyzjh", QStringLiteral("拼音助记符"), 80),
                     column("bzsm", QStringLiteral("备注说明"), 160)};
    // The default name BitBtn8 belongs to the search button in this window, so the tree buttons
    // get names of their own.
    setup.expandButton = "BitBtn10";
    setup.collapseButton = "BitBtn11";
    setup.noCategoryForNew = QStringLiteral("请先选择一个类别(到本窗体左边的树形列表中选择 )");
    // The picture files stay: other goods may name the same file.
    setup.deleteStatements = {"delete from dd_sptpb where spbh= :spbh ", "delete from dd_spmcb where iid= :iid "};
    return setup;
}

}

TFormspgl::TFormspgl(QWidget *parent)
    : MasterListWindow(goods(), parent)
{
    BitBtn9 = addCommand("BitBtn9", QStringLiteral("新增产品"));
    BitBtn1 = addCommand("BitBtn1", QStringLiteral("修改"));
    BitBtn2 = addCommand("BitBtn2", QStringLiteral("删除"));
    BitBtn6 = addCommand("BitBtn6", QStringLiteral("全部删除"));
    BitBtn8 = addCommand("BitBtn8", QStringLiteral("查询"));
    BitBtn3 = addCommand("BitBtn3", QStringLiteral("导出Excel"));
    BitBtn4 = addCommand("BitBtn4", QStringLiteral("返回"));
    BitBtn10 = expandButton;
    BitBtn11 = collapseButton;

    addRightPanel(GoodsPictureBox(QStringLiteral("设备图片"), image88, this));

    connect(BitBtn9, &QPushButton::clicked, this, &TFormspgl::BitBtn9Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormspgl::BitBtn1Click);
    // The inherited commands are protected in the base class, so their addresses can be taken only
    // through TFormspgl.
    connect(BitBtn2, &QPushButton::clicked, this, &TFormspgl::deleteCurrent);
    connect(BitBtn6, &QPushButton::clicked, this, &TFormspgl::BitBtn6Click);
    connect(BitBtn8, &QPushButton::clicked, this, &TFormspgl::BitBtn8Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TFormspgl::exportToXls);
    connect(BitBtn4, &QPushButton::clicked, this, &TFormspgl::closeWindow);
    connect(dbgrid3, &DataGrid::cellClicked, this, [this] { ShowCurrentGoodsPicture(image88, data(), this); });

    Formspgl = this;
}

TFormspgl::~TFormspgl()
{
    // Cleared only if no later window has replaced it.
    if (Formspgl == this)
        Formspgl = nullptr;
}

void TFormspgl::BitBtn9Click()
{
    const std::optional<CategoryValues> category = categoryForNew();
    if (!category)
        return;
    TFormxzsp editor(this);
    editor.ini();
    editor.setCategory(*category);
    editor.exec();
}

void TFormspgl::BitBtn1Click()
{
    // The editor lives inside the callback, so it is destroyed before modifyCurrent moves back to
    // the selected row. Edit1 and SpeedButton1 are locked after ini and fillFrom, and for this
    // command only; a new item leaves them as the editor sets them.
    modifyCurrent([this] {
        TFormxzsp editor(this);
        editor.ini();
        editor.fillFrom(data());
        editor.Edit1->setReadOnly(true);
        editor.SpeedButton1->setEnabled(false);
        editor.exec();
    });
}

// Removes the item's stock rows by its code, then lets the base class run the setup's statements:
// first the dd_sptpb rows, then the dd_spmcb row. All of it uses the caller's connection, so the
// caller's transaction covers the three steps, and this method must not commit.
void TFormspgl::deleteRecord(Connection &db, int row)
{
    StockRows::removeGoods(db, data().value(row, "spbh").toString());
    MasterListWindow::deleteRecord(db, row);
}

// Every goods item the list shows, in one transaction: all go or none.
void TFormspgl::BitBtn6Click()
{
    if (!data().isActive() || data().isEmpty())
        return;
    if (!Dialogs::question(QStringLiteral("您确定要删除全部商品记录吗？"), this))
        return;
    RunCommand(this, [this] {
        Connection &db = dbhouse->adoconn;
        {
            // The inner block ends the transaction before the list is read again. An exception in
            // any row skips the commit.
            Transaction transaction(db);
            // The deletions go to the database as statements and leave the dataset's rows in
            // place, so the row numbers hold throughout the loop; the requery afterwards brings
            // the list up to date.
            for (int row = 0; row < data().recordCount(); ++row)
                deleteRecord(db, row);
            transaction.commit();
        }
        data().requery();
    });
}

void TFormspgl::BitBtn8Click()
{
    // SearchGoods takes the text alone, so the dataset offered by the prompt is left unused.
    searchWithPrompt(QStringLiteral("输入商品编号或名称或规格或助记符"),
                     [](DataSet &, const QString &text) { SearchGoods(text); });
}

// Goods carry their category's name: those filed in the renamed category and
// below it take the new one.
void TFormspgl::categoryRenamed(const QString &name, int id)
{
    QVariantMap parameters{{"lb", name}};
    // Each placeholder has its own name, so the one id is bound nine times. An item filed in
    // category 30 under parent 12 has jiid 30 and fid 12: renaming 30 finds it by jiid, renaming
    // 12 by fid, and higher ancestors match through fid2 to fid8. In each case its lb becomes the
    // new name.
    for (const char *column : {"fid", "jiid", "fid2", "fid3", "fid4", "fid5", "fid6", "fid7", "fid8"})
        parameters.insert(column, id);
    dbhouse->adoconn.execute("update dd_spmcb  set lb= :lb  where ( fid= :fid or jiid= :jiid or fid2= :fid2 or "
                             "fid3= :fid3 or fid4= :fid4 or fid5= :fid5 or fid6= :fid6 or fid7= :fid7 or "
                             "fid8= :fid8 )    ",
                             parameters);
}
