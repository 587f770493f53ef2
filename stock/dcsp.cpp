/*
 * Lets the user pick a stock row from dbhouse->qdcsp, the data set that the grid, the search and
 * the caller share. showEvent refills the warehouse box and does not itself touch qdcsp, so rows
 * opened beforehand stay visible until search replaces them. The choice is passed on as the data
 * set's current row, which is why choose falls back to reject when there are no rows.
 */
#include "stock/dcsp.h"

#include "core/FormFrame.h"
#include "core/Global.h"
#include "core/dbware.h"
#include "documents/doceditor.h"
#include "masterdata/command.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

TFormdcsp *Formdcsp = nullptr;

namespace {

const QString Every = QStringLiteral("所有");

}

TFormdcsp::TFormdcsp(QWidget *owner)
    : LookupDialog(QStringLiteral("商品信息"), QStringLiteral("请输入商品编号或名称"), QStringLiteral("确定"), owner)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    Edit1 = searchEdit();
    Edit1->setObjectName("Edit1");
    BitBtn3 = searchButton();
    BitBtn3->setObjectName("BitBtn3");
    BitBtn1 = chooseButton();
    BitBtn1->setObjectName("BitBtn1");
    BitBtn2 = cancelButton();
    BitBtn2->setObjectName("BitBtn2");
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName("ComboBox2");
    ComboBox2->setEditable(true);
    ComboBox2->setMinimumWidth(120);
    searchRow()->insertWidget(2, new QLabel(QStringLiteral("仓库名称"), this));
    searchRow()->insertWidget(3, ComboBox2);
    DBGrid1 = grid();
    DBGrid1->setObjectName("DBGrid1");
    auto column = [](const char *field, const QString &title, int width) {
        return DataGrid::Column{.field = field, .title = title, .width = width, .readOnly = true};
    };
    DBGrid1->setColumns({column("spbh", QStringLiteral("商品编号"), 90), column("spmc", QStringLiteral("名称"), 150),
                         column("xhgg", QStringLiteral("型号规格"), 100), column("ckmc", QStringLiteral("仓库名称"), 100),
                         column("dw", QStringLiteral("单位"), 50), column("kcsl", QStringLiteral("库存数量"), 80)});
    DBGrid1->setDataSet(dbhouse->qdcsp);
    resize(760, 480);
    Formdcsp = this;
}

TFormdcsp::~TFormdcsp()
{
    if (Formdcsp == this)
        Formdcsp = nullptr;
}

void TFormdcsp::showEvent(QShowEvent *event)
{
    LookupDialog::showEvent(event);
    // Spontaneous shows come from the window system, for example on restoring a minimised window;
    // handling them would recentre the dialog and reset the warehouse the user had chosen.
    if (event->spontaneous())
        return;
    CentreOnScreen(this);
    RunCommand(this, [this] {
        ComboBox2->clear();
        ComboBox2->addItem(Every);
        ComboBox2->addItems(WarehouseNames());
        ComboBox2->setCurrentIndex(ComboBox2->findText(Settings->str_ckmc));
    });
}

// 查询
void TFormdcsp::search()
{
    RunCommand(this, [this] {
        DataSet &qdcsp = *dbhouse->qdcsp;
        qdcsp.close();
        // The parentheses keep the three likes together: "and" binds tighter than "or", so without
        // them the warehouse condition would restrict only the xhgg match.
        qdcsp.setSql("select * from dd_kcb where (spbh like :spbh or spmc like :spmc or xhgg like :xhgg  ) ");
        // The text "A1" becomes "%A1%" and finds "XA12"; empty text becomes "%%", which matches
        // every non-null value.
        for (const char *field : {"spbh", "spmc", "xhgg"})
            qdcsp.setParam(field, "%" + Edit1->text() + "%");
        if (ComboBox2->currentText() != Every) {
            qdcsp.addSql(" and ckmc= :ckmc ");
            qdcsp.setParam("ckmc", ComboBox2->currentText());
        }
        // Has to come after the optional warehouse condition, as SQL allows no further "and"
        // condition once the order by has begun.
        qdcsp.addSql("  order by spbh,spmc,xhgg ");
        qdcsp.open();
    });
}

void TFormdcsp::choose()
{
    if (dbhouse->qdcsp->isActive() && !dbhouse->qdcsp->isEmpty())
        LookupDialog::choose();
    else
        reject();
}
