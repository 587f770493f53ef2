/*
 * Maintains the warehouse table dd_ckmcb: lists it, adds rows and deletes them together with stock
 * that no other warehouse of the name needs. The window checks that the fields are filled and asks
 * for confirmation; StoreWarehouse and DeleteWarehouse do the database work in transactions and
 * report a refusal as false. After a successful change the window runs query again on the shared
 * dataset qckcx, which is opened at the first show and closed with the window.
 */
#include "stock/ckmcgl.h"

#include "core/FormFrame.h"
#include "core/dbware.h"
#include "core/kcb.h"
#include "masterdata/command.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSqlQuery>
#include <QVBoxLayout>

TFormckmcgl *Formckmcgl = nullptr;

namespace {

// The one value of sfzck that makes a warehouse the main one. It is compared as exact text, and
// the same constant fills the combo box.
const QString Main = QStringLiteral("是");

}

bool StoreWarehouse(Connection &db, const QString &ckbh, const QString &ckmc, const QString &sfzck)
{
    bool stored = false;
    RunInTransaction(db, [&] {
        // Reset inside the body as well, so the result is that of the latest run should the
        // transaction body be executed again.
        stored = false;
        // Any other text skips both lock and count, since only main warehouses are limited to one.
        if (sfzck == Main) {
            // Held to the commit: another PC's main warehouse waits, then finds this one.
            db.lockTable("dd_ckmcb");
            if (db.scalar("select count(*) as expr1001 from dd_ckmcb where  sfzck= :sfzck  ", {{"sfzck", Main}})
                    .toInt()
                > 0)
                return;
        }
        // The name is not checked for duplicates; several rows may carry the same one, and
        // DeleteWarehouse allows for that.
        db.execute("insert into dd_ckmcb(ckmc,sfzck,ckbh) values(:ckmc,:sfzck,:ckbh)",
                   {{"ckmc", ckmc}, {"sfzck", sfzck}, {"ckbh", ckbh}});
        stored = true;
    });
    return stored;
}

// Deletes by iid but clears stock by name, so the name has to be read before the row goes.
bool DeleteWarehouse(Connection &db, qlonglong iid)
{
    bool deleted = false;
    RunInTransaction(db, [&] {
        deleted = false;
        // Two PCs deleting the two warehouses of one name must not both find the other still there.
        db.lockTable("dd_ckmcb");
        QSqlQuery row = db.run("select ckmc from dd_ckmcb where iid= :iid ", {{"iid", iid}});
        if (!row.next())
            return;
        const QString ckmc = row.value(0).toString();
        // Releases the result set before further statements run on the same connection.
        row.finish();
        db.execute("delete from dd_ckmcb where iid= :iid ", {{"iid", iid}});
        // Counted after the delete, so the row itself no longer takes part. With two rows named A,
        // deleting the first counts 1 and keeps the stock; deleting the second counts 0 and
        // removes it.
        if (db.scalar("select count(*) from dd_ckmcb where ckmc= :ckmc ", {{"ckmc", ckmc}}).toInt() == 0)
            StockRows::removeWarehouse(db, ckmc);
        deleted = true;
    });
    return deleted;
}

TFormckmcgl::TFormckmcgl(QWidget *parent)
    : QWidget(parent)
{
    // Closing deletes the window, so it must be created with new, and callers must not use their
    // pointer after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("仓库名称设置"));

    Edit2 = new QLineEdit(this);
    Edit2->setObjectName("Edit2");
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setMaxLength(220);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setEditable(true);
    ComboBox1->addItems({Main, QStringLiteral("否")});
    // Index 1 is 否, so a new warehouse is not a main one unless the operator says so.
    ComboBox1->setCurrentIndex(1);
    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        return b;
    };
    BitBtn1 = button("BitBtn1", QStringLiteral("保存"));
    BitBtn3 = button("BitBtn3", QStringLiteral("刷新所有记录"));
    BitBtn4 = button("BitBtn4", QStringLiteral("删除"));
    BitBtn5 = button("BitBtn5", QStringLiteral("返回"));

    DBGrid1 = new DataGrid(this);
    DBGrid1->setObjectName("DBGrid1");
    DBGrid1->setColumns({{.field = "ckbh", .title = QStringLiteral("仓库编号"), .width = 120, .readOnly = true},
                         {.field = "ckmc", .title = QStringLiteral("仓库名称"), .width = 260, .readOnly = true},
                         {.field = "sfzck", .title = QStringLiteral("是否主仓库"), .width = 100, .readOnly = true}});
    DBGrid1->setDataSet(dbhouse->qckcx);
    DBGrid1->setRowSelect(true);

    auto *entry = new QGroupBox(QStringLiteral("名称设置"), this);
    auto *row = new QHBoxLayout(entry);
    row->addWidget(new QLabel(QStringLiteral("仓库编号"), entry));
    row->addWidget(Edit2);
    row->addWidget(new QLabel(QStringLiteral("仓库名称"), entry));
    row->addWidget(Edit1, 1);
    row->addWidget(new QLabel(QStringLiteral("是否主仓库"), entry));
    row->addWidget(ComboBox1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {BitBtn1, BitBtn3, BitBtn4, BitBtn5})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(entry);
    layout->addLayout(buttons);
    layout->addWidget(DBGrid1, 1);

    connect(BitBtn1, &QPushButton::clicked, this, &TFormckmcgl::BitBtn1Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TFormckmcgl::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TFormckmcgl::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, [this] { CloseChildWindow(this); });

    Formckmcgl = this;
}

TFormckmcgl::~TFormckmcgl()
{
    if (Formckmcgl == this)
        Formckmcgl = nullptr;
}

void TFormckmcgl::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Later show events stop here, so text being typed and the selected row survive hiding and
    // showing again.
    if (!FirstShow(event, m_shown))
        return;
    Edit1->clear();
    BitBtn3Click();
}

void TFormckmcgl::closeEvent(QCloseEvent *event)
{
    // qckcx lives in dbhouse and outlasts the window, so it is closed here rather than left open.
    dbhouse->qckcx->close();
    QWidget::closeEvent(event);
}

// Rereads the whole table. The callers run it inside RunCommand, which is where a database error
// is dealt with.
void TFormckmcgl::query()
{
    DataSet &qckcx = *dbhouse->qckcx;
    qckcx.close();
    qckcx.setSql("select * from dd_ckmcb order by ckmc ");
    qckcx.open();
}

// 保存
void TFormckmcgl::BitBtn1Click()
{
    // The texts are taken once, so what was checked is exactly what is stored.
    const QString ckbh = Edit2->text(), ckmc = Edit1->text(), sfzck = ComboBox1->currentText();
    if (ckbh.isEmpty())
        return Dialogs::message(QStringLiteral("分店编号，不能为空"), this);
    if (ckmc.isEmpty())
        return Dialogs::message(QStringLiteral("分店名称，不能为空"), this);
    if (sfzck.isEmpty())
        return Dialogs::message(QStringLiteral("是否主仓库，不能为空"), this);
    RunCommand(this, [&] {
        if (!StoreWarehouse(dbhouse->adoconn, ckbh, ckmc, sfzck)) {
            // On refusal the fields keep their text, so the operator can switch to 否 and save
            // again.
            Dialogs::message(QStringLiteral("存在一个主仓库，不能再保存！"), this);
            return;
        }
        Edit1->clear();
        Edit2->clear();
        // No entry is selected after a save, unlike at opening. The empty text is refused above,
        // so the next warehouse needs a deliberate choice.
        ComboBox1->setCurrentIndex(-1);
        ComboBox1->setEditText({});
        query();
    });
}

// 刷新所有记录
void TFormckmcgl::BitBtn3Click()
{
    RunCommand(this, [this] { query(); });
}

// 删除
void TFormckmcgl::BitBtn4Click()
{
    DataSet &qckcx = *dbhouse->qckcx;
    if (!qckcx.isActive() || qckcx.isEmpty())
        return;
    if (!Dialogs::question(QStringLiteral("您确定要删除你选择的这条记录吗？"), this))
        return;
    RunCommand(this, [this, &qckcx] {
        // The iid comes from the current grid row, which may be out of date. A row already gone
        // gives a message, and the list is reread in either case so that it disappears.
        if (!DeleteWarehouse(dbhouse->adoconn, qckcx.integer("iid")))
            Dialogs::message(QStringLiteral("此仓库已被其他电脑删除！"), this);
        query();
    });
}
