/*
 * Lists stock counts from dd_ckpdb by goods, date range and warehouse, and offers entry, deletion
 * and export. The first show fills the conditions and runs the query; later queries come from
 * BitBtn1. The rows sit in the shared dataset qpdcx, which the grid shows, the export reads and
 * done closes. DeleteStockCount works on the database alone: it reverses the stock correction of
 * one count and removes the record in the same transaction, after which the window requeries.
 */
#include "stock/ckpdgl.h"

#include "core/FormFrame.h"
#include "core/Global.h"
#include "core/XlsExport.h"
#include "core/dbware.h"
#include "core/kcb.h"
#include "documents/doceditor.h"
#include "documents/docfilter.h"
#include "masterdata/command.h"
#include "platform/base/clock.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "stock/xzpd.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSqlQuery>
#include <QVBoxLayout>

TFormckpdgl *Formckpdgl = nullptr;

namespace {

const QString Every = QStringLiteral("所有");

}

bool DeleteStockCount(Connection &db, qlonglong iid)
{
    bool deleted = false;
    RunInTransaction(db, [&] {
        deleted = false;
        // The difference is read from the locked record rather than from the list, which may be
        // stale. A second PC deleting the same count waits for the lock and then finds no row, so
        // the correction is reversed once.
        QSqlQuery record = db.run(db.forUpdate("select spbh,ckmc,yksl from dd_ckpdb where iid= :iid"), {{"iid", iid}});
        if (!record.next())
            return;
        const QString spbh = record.value(0).toString();
        const QString ckmc = record.value(1).toString();
        const double yksl = record.value(2).toDouble();
        // The values are copied out above, so the result set can be released before the connection
        // is used for the updates.
        record.finish();
        // The sign is turned round to undo the correction: yksl of -2 adds 2 to the stock row,
        // yksl of 3 takes 3 off. A difference of zero, or a null read as zero, leaves stock alone.
        if (yksl != 0)
            StockRows::addIfPresent(db, spbh, ckmc, -yksl);
        db.execute("delete from dd_ckpdb where iid= :iid ", {{"iid", iid}});
        deleted = true;
    });
    return deleted;
}

TFormckpdgl::TFormckpdgl(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("仓库盘点管理"));
    // Without the title bar's close button the window is left by BitBtn4 or Escape. Both go
    // through reject and so reach done.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowCloseButtonHint);
    auto edit = [this](const char *name) {
        auto *field = new QLineEdit(this);
        field->setObjectName(name);
        return field;
    };
    Edit1 = edit("Edit1");
    Edit2 = edit("Edit2");
    Edit3 = edit("Edit3");
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName("ComboBox2");
    ComboBox2->setEditable(true);
    ComboBox2->setMinimumWidth(120);
    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        // In a QDialog, push buttons are auto-default, and Enter in an edit field would click one
        // of them. Switching that off keeps Enter from starting a command by accident.
        b->setAutoDefault(false);
        return b;
    };
    BitBtn1 = button("BitBtn1", QStringLiteral("查询"));
    BitBtn2 = button("BitBtn2", QStringLiteral("盘点数据新增"));
    BitBtn3 = button("BitBtn3", QStringLiteral("删除盘点记录"));
    BitBtn7 = button("BitBtn7", QStringLiteral("导出Excel"));
    BitBtn4 = button("BitBtn4", QStringLiteral("返回"));

    DBGrid2 = new DataGrid(this);
    DBGrid2->setObjectName("DBGrid2");
    // Every column is read-only: a count is corrected by deleting it and entering it anew, never
    // by editing the list.
    auto column = [](const char *field, const QString &title, int width) {
        return DataGrid::Column{.field = field, .title = title, .width = width, .readOnly = true};
    };
    DBGrid2->setColumns({column("spbh", QStringLiteral("商品编号"), 90), column("spmc", QStringLiteral("商品名称"), 150),
                         column("xhgg", QStringLiteral("型号规格"), 100), column("ckmc", QStringLiteral("仓库名称"), 100),
                         column("dw", QStringLiteral("单位"), 50), column("kcsl", QStringLiteral("库存数量"), 80),
                         column("pdsl", QStringLiteral("盘点数量"), 80), column("yksl", QStringLiteral("盈亏数量"), 80),
                         column("drq", QStringLiteral("日期"), 90), column("czy", QStringLiteral("操作员"), 80),
                         column("bzsm", QStringLiteral("备注"), 160)});
    DBGrid2->setDataSet(dbhouse->qpdcx);
    DBGrid2->setRowSelect(true);

    auto *conditions = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *filters = new QGridLayout(conditions);
    filters->addWidget(new QLabel(QStringLiteral("商品编号或名称"), conditions), 0, 0);
    filters->addWidget(Edit1, 0, 1);
    filters->addWidget(new QLabel(QStringLiteral("盘点日期从"), conditions), 0, 2);
    filters->addWidget(Edit2, 0, 3);
    filters->addWidget(new QLabel(QStringLiteral("到"), conditions), 0, 4);
    filters->addWidget(Edit3, 0, 5);
    filters->addWidget(new QLabel(QStringLiteral("仓库名称"), conditions), 0, 6);
    filters->addWidget(ComboBox2, 0, 7);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {BitBtn1, BitBtn2, BitBtn3, BitBtn7, BitBtn4})
        buttons->addWidget(b);
    buttons->addStretch();
    // The button row spans all eight columns used by the four label and field pairs above it.
    filters->addLayout(buttons, 1, 0, 1, 8);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(conditions);
    layout->addWidget(DBGrid2, 1);
    resize(1100, 600);

    connect(BitBtn1, &QPushButton::clicked, this, &TFormckpdgl::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFormckpdgl::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TFormckpdgl::BitBtn3Click);
    connect(BitBtn7, &QPushButton::clicked, this, &TFormckpdgl::BitBtn7Click);
    connect(BitBtn4, &QPushButton::clicked, this, &QDialog::reject);

    Formckpdgl = this;
}

TFormckpdgl::~TFormckpdgl()
{
    // Another instance may have taken over the pointer since, and then it must be left as it is.
    if (Formckpdgl == this)
        Formckpdgl = nullptr;
}

void TFormckpdgl::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centring happens at each show, whereas the conditions are set up at the first one only and
    // keep the operator's input afterwards.
    CentreOnScreen(this);
    if (FirstShow(event, m_shown))
        FormShow();
}

// accept and reject both end in QDialog::done, so overriding this one method closes the dataset on
// either way out.
void TFormckpdgl::done(int result)
{
    dbhouse->qpdcx->close();
    QDialog::done(result);
}

bool TFormckpdgl::hasRows() const
{
    // The active test comes first because a closed dataset has no rows to ask about, for example
    // after a query that failed.
    return dbhouse->qpdcx->isActive() && !dbhouse->qpdcx->isEmpty();
}

// Prepares the conditions for today and the operator's own warehouse, then queries. The order
// matters, since BitBtn1Click reads the fields.
void TFormckpdgl::FormShow()
{
    Edit1->clear();
    const QString today = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    Edit2->setText(today);
    Edit3->setText(today);
    RunCommand(this, [this] {
        ComboBox2->clear();
        ComboBox2->addItem(Every);
        ComboBox2->addItems(WarehouseNames());
        // An operator whose warehouse is not listed chooses one first.
        ComboBox2->setCurrentIndex(ComboBox2->findText(Settings->str_ckmc));
    });
    // Stands outside the command above because BitBtn1Click brings its own RunCommand.
    BitBtn1Click();
}

// 查询
void TFormckpdgl::BitBtn1Click()
{
    RunCommand(this, [this] {
        DataSet &qpdcx = *dbhouse->qpdcx;
        qpdcx.close();
        // The brackets keep the three "or" tests together; without them the date and warehouse
        // conditions added below would bind to the last test alone.
        qpdcx.setSql("select * from dd_ckpdb where (spbh like :spbh or  spmc like :spmc or xhgg like :xhgg ) ");
        for (const char *field : {"spbh", "spmc", "xhgg"})
            qpdcx.setParam(field, Edit1->text() + "%");
        // Each date limit applies only if filled in, so the range may be open at either end.
        if (!Edit2->text().isEmpty()) {
            qpdcx.addSql(" and drq>= :rq0 ");
            // The flag tells DateBound which end of the range is wanted: false for the start here,
            // true for the end below.
            qpdcx.setParam("rq0", DateBound(Edit2->text(), false));
        }
        if (!Edit3->text().isEmpty()) {
            qpdcx.addSql(" and drq<= :rq1 ");
            qpdcx.setParam("rq1", DateBound(Edit3->text(), true));
        }
        // Just the exact text 所有 lifts this condition. The box is editable, so a typed name is
        // compared as it stands, and an empty box still adds the condition.
        if (ComboBox2->currentText() != Every) {
            qpdcx.addSql(" and ckmc= :ckmc ");
            qpdcx.setParam("ckmc", ComboBox2->currentText());
        }
        // Comes last because conditions can no longer be appended after the order clause. Counts
        // appear in the order of their iid.
        qpdcx.addSql(" order by iid ");
        qpdcx.open();
    });
}

// 盘点数据新增
void TFormckpdgl::BitBtn2Click()
{
    RunCommand(this, [this] {
        // The dialog lives on the stack: ini prepares it before exec shows it, and it is destroyed
        // when exec returns.
        TFormxzpd entry(this);
        entry.ini();
        entry.exec();
    });
}

// 删除盘点记录
void TFormckpdgl::BitBtn3Click()
{
    if (!hasRows())
        return;
    if (!Dialogs::question(QStringLiteral("您确定删除此条盘点记录吗？"), this))
        return;
    RunCommand(this, [this] {
        // False means the record was gone before the lock was obtained; in that case no stock was
        // changed here.
        if (!DeleteStockCount(dbhouse->adoconn, dbhouse->qpdcx->integer("iid")))
            Dialogs::message(QStringLiteral("此盘点记录已被其他电脑删除！"), this);
        // Runs after success and after the message alike, so a row deleted elsewhere also leaves
        // the list. The conditions of the last query stay in force.
        dbhouse->qpdcx->requery();
    });
}

// 导出Excel
void TFormckpdgl::BitBtn7Click()
{
    // Exports the rows of the last query, not of conditions typed since, and uses the grid for the
    // column layout. With no rows nothing happens.
    if (hasRows())
        ExportDataSetToXls(*dbhouse->qpdcx, *DBGrid2);
}
