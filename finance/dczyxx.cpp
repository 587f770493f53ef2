/*
 * Runs a phrase picker over the shared data set dbhouse->qcwzy. The constructor binds the grid to
 * that set, search() replaces its query and reopens it, and the delete button removes the current
 * row by its iid and reads the set again. The dialog itself does not close the set when it ends,
 * so its current row stays readable for the caller.
 */
#include "finance/dczyxx.h"

#include "core/dbware.h"
#include "masterdata/command.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFormdczyxx *Formdczyxx = nullptr;

TFormdczyxx::TFormdczyxx(QWidget *owner)
    : LookupDialog(QStringLiteral("摘要信息查询"), QStringLiteral("摘要名称"), QStringLiteral("选择"), owner)
{
    Formdczyxx = this;
    searchEdit()->setObjectName("Edit1");
    searchButton()->setObjectName("spSkinButton1");
    chooseButton()->setObjectName("BitBtn1");
    cancelButton()->setObjectName("BitBtn2");
    grid()->setObjectName("DBGrid1");
    searchRow()->addWidget(new QLabel(QStringLiteral("(支持模糊查询)"), this));
    BitBtn3 = new QPushButton(QStringLiteral("删除"), this);
    BitBtn3->setObjectName("BitBtn3");
    // An auto-default button in a dialog can be pressed by Enter; this one deletes, so it must be
    // clicked.
    BitBtn3->setAutoDefault(false);
    buttonRow()->insertWidget(0, BitBtn3);
    grid()->setColumns({{.field = "zymc", .title = QStringLiteral("摘要名称"), .width = 300}});
    grid()->setDataSet(dbhouse->qcwzy);
    grid()->setRowSelect(false);
    grid()->setEditing(true);
    connect(BitBtn3, &QPushButton::clicked, this, &TFormdczyxx::BitBtn3Click);
}

TFormdczyxx::~TFormdczyxx()
{
    // A newer dialog may have taken the pointer over; only its current holder clears it.
    if (Formdczyxx == this)
        Formdczyxx = nullptr;
}

void TFormdczyxx::search()
{
    RunCommand(this, [this] {
        DataSet &qcwzy = *dbhouse->qcwzy;
        qcwzy.close();
        qcwzy.setSql("select * from x_zyb where zymc like :zymc order by zymc ");
        // Text "ab" becomes "%ab%"; an empty box gives "%%", which lists every row with a phrase.
        qcwzy.setParam("zymc", "%" + searchEdit()->text() + "%");
        qcwzy.open();
    });
}

void TFormdczyxx::BitBtn3Click()
{
    DataSet &qcwzy = *dbhouse->qcwzy;
    if (!qcwzy.isActive() || qcwzy.isEmpty())
        return;
    if (!Dialogs::question(QStringLiteral("您确定要删除你选择的这条记录吗？"), this))
        return;
    RunCommand(this, [&qcwzy] {
        const qlonglong iid = qcwzy.integer("iid");
        dbhouse->adoconn.execute("delete from x_zyb where iid= :iid ", {{"iid", iid}});
        qcwzy.requery();
    });
}
