/*
 * Configures the shared list window for customers and adds a search and the setting of opening
 * points. customers() supplies the table, columns and texts, and the constructor connects buttons
 * and menu items to inherited commands or to the handlers here. The handlers work on qkhcx, the
 * dataset behind the grid, so a search replaces the rows in view. After a modification or a change
 * of points the list goes back to the customer whose code was last clicked.
 */
#include "masterdata/khgl.h"

#include "core/dbware.h"
#include "core/numberkinds.h"
#include "masterdata/command.h"
#include "masterdata/xgqcjf.h"
#include "masterdata/xzddkh.h"
#include "platform/base/abridged.h"
#include "platform/base/apperror.h"
#include "platform/base/numbertext.h"
#include "platform/db/dataset.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

TFormkhgl *Formkhgl = nullptr;

namespace {

// The data pointer is taken from dbhouse while the base class is being constructed, so dbhouse
// must be set up before this window.
MasterListSetup customers()
{
    auto column = [](const char *field, const QString &title, int width) {
        return DataGrid::Column{.field = field, .title = title, .width = width};
    };
    MasterListSetup setup;
    setup.caption = QStringLiteral("客户管理");
    setup.table = "dd_khmcb";
    setup.categoryTable = "jf_qyb";
    setup.codeField = "khbh";
    setup.data = dbhouse->qkhcx;
    setup.columns = {column("khbh", QStringLiteral("客户编号"), 80),
                     column("khmc", QStringLiteral("名称"), 160),
                     column("khdz", QStringLiteral("地址"), 160),
                     column("lxr", QStringLiteral("联系人"), 70),
                     column("lxdh", QStringLiteral("联系方式"), 100),
                     column("czhm", QStringLiteral("传真号"), 90),
                     column("khyh", QStringLiteral("开户银行"), 100),
                     column("gszh", QStringLiteral("公司帐号"), 110),
                     column("gssh", QStringLiteral("税号"), 110),
                     column("bzsm", QStringLiteral("备注说明"), 140),
                     column("sffy", QStringLiteral("是否会员"), 60),
                     column("fydj", QStringLiteral("会员等级"), 70),
                     column("zk", QStringLiteral("打几折"), 50),
                     column("pyzjh", QStringLiteral("拼音助记符"), 80)};
    setup.noCategoryForNew = QStringLiteral("请先选择一个类别(到本窗体左边的树形列表中选择 )");
    setup.deleteStatements = {"delete from dd_khmcb where iid= :iid "};
    return setup;
}

}

TFormkhgl::TFormkhgl(QWidget *parent)
    : MasterListWindow(customers(), parent)
{
    BitBtn9 = addCommand("BitBtn9", QStringLiteral("新增客户"));
    BitBtn1 = addCommand("BitBtn1", QStringLiteral("修改客户"));
    BitBtn2 = addCommand("BitBtn2", QStringLiteral("删除客户"));
    BitBtn6 = addCommand("BitBtn6", QStringLiteral("查询"));
    BitBtn3 = addCommand("BitBtn3", QStringLiteral("导出Excel"));
    BitBtn4 = addCommand("BitBtn4", QStringLiteral("返回"));
    // Second names for buttons that the base window created and connected.
    BitBtn8 = expandButton;
    BitBtn7 = collapseButton;
    N9 = gridMenu->addAction(QStringLiteral("修改期初积分"));
    N9->setObjectName("N9");
    N3 = gridMenu->addAction(QStringLiteral("删除一条客户"));
    N3->setObjectName("N3");

    connect(BitBtn9, &QPushButton::clicked, this, &TFormkhgl::BitBtn9Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormkhgl::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFormkhgl::deleteCurrent);
    connect(BitBtn6, &QPushButton::clicked, this, &TFormkhgl::BitBtn6Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TFormkhgl::exportToXls);
    connect(BitBtn4, &QPushButton::clicked, this, &TFormkhgl::closeWindow);
    connect(N9, &QAction::triggered, this, &TFormkhgl::N9Click);
    connect(N3, &QAction::triggered, this, &TFormkhgl::deleteCurrent);

    // From here on other code can reach the open list through the global pointer.
    Formkhgl = this;
}

TFormkhgl::~TFormkhgl()
{
    // Closing only schedules the deletion, so a second customer list may already be registered;
    // its pointer must survive this destructor.
    if (Formkhgl == this)
        Formkhgl = nullptr;
}

void TFormkhgl::BitBtn9Click()
{
    const std::optional<CategoryValues> category = categoryForNew();
    if (!category)
        return;
    TFormxzddkh editor(this);
    editor.ini();
    editor.setCategory(*category);
    editor.exec();
}

void TFormkhgl::BitBtn1Click()
{
    modifyCurrent([this] {
        TFormxzddkh editor(this);
        editor.ini();
        editor.fillFrom(data(), true);
        // The code identifies the record to update. Were it editable, a changed code would be
        // saved as another customer.
        editor.Edit1->setReadOnly(true);
        editor.SpeedButton1->setEnabled(false);
        editor.exec();
    });
}

void TFormkhgl::BitBtn6Click()
{
    searchWithPrompt(QStringLiteral("输入客户编号或名称或助记符"), SearchCustomers);
}

void SearchCustomers(DataSet &qkhcx, const QString &text)
{
    // The old result is closed before the statement changes, and the parameters follow setSql()
    // because they belong to the new statement.
    qkhcx.close();
    qkhcx.setSql("select * from dd_khmcb where khbh like :khbh or khmc like :khmc   or pyzjh like :pyzjh "
                 "order by khbh,khmc ");
    // For the text "ab" the code must match "ab%", while name and initials match "%ab%". Empty
    // text turns all three patterns into a match for whatever is not null.
    qkhcx.setParam("khbh", text + "%");
    qkhcx.setParam("khmc", "%" + text + "%");
    qkhcx.setParam("pyzjh", "%" + text + "%");
    qkhcx.open();
}

void TFormkhgl::N9Click()
{
    if (!data().isActive() || data().isEmpty())
        return;
    TFormxgqcjf dialog(this);
    // The dialog works on copies of the row's values; nothing is stored until it is confirmed.
    dialog.Edit1->setText(data().text("khbh"));
    dialog.Edit2->setText(data().text("khmc"));
    dialog.Edit3->setText(data().text("jf"));
    if (dialog.exec() != TFormxgqcjf::Confirmed)
        return;
    RunCommand(this, [this, &dialog] {
        // The optional separates text that is not a number from the number 0: zero passes this
        // test and goes on to the range check.
        const std::optional<double> points = ParseNumber(dialog.Edit3->text());
        if (!points)
            throw AppError(QStringLiteral("“%1”不是有效的积分！").arg(Quoted(dialog.Edit3->text())));
        // An empty refusal means the value is acceptable; any other text becomes the error message
        // and ends the command before the update.
        if (const QString refusal = NumberRefusal(NumberKind::Points, QStringLiteral("积分"), *points);
            !refusal.isEmpty())
            throw AppError(refusal);
        // The entered value replaces the stored one and is not added to it: with 100 stored and 30
        // entered, jf becomes 30.
        dbhouse->adoconn.execute("update dd_khmcb set jf= :t0 where khbh= :khbh ",
                                 {{"t0", *points}, {"khbh", dialog.Edit1->text()}});
        // The grid shows the new points after the rows are read again. Reading them again can move
        // the current row, hence the return to the selected code.
        data().requery();
        returnToSelectedKey();
    });
}
