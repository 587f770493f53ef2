#include "masterdata/dckcxx.h"

#include "core/dbware.h"
#include "masterdata/command.h"
#include "masterdata/goodspicture.h"
#include "platform/base/apperror.h"
#include "platform/db/dataset.h"
#include "platform/db/ddl.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

TFormdckcxx *Formdckcxx = nullptr;
const QString AllWarehouses = QStringLiteral("所有");

TFormdckcxx::TFormdckcxx(QWidget *owner)
    : MasterLookupDialog(QStringLiteral("设备资料查询"), QStringLiteral("输入商品编号名称或规格"),
                         QStringLiteral("确定"), dbhouse->qdckc, "dd_spmcb", "jf_qybsp", owner)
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
    BitBtn4 = collapseButton;
    BitBtn4->setObjectName("BitBtn4");
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setMaxVisibleItems(22);
    ComboBox1->setMinimumWidth(120);
    searchRow()->insertWidget(2, new QLabel(QStringLiteral("仓库名称"), this));
    searchRow()->insertWidget(3, ComboBox1);
    dbgrid1 = grid();
    dbgrid1->setObjectName("dbgrid1");

    addRightPanel(GoodsPictureBox(QStringLiteral("商品图片"), image88, this));

    auto column = [](const char *field, const QString &title, int width) {
        return DataGrid::Column{.field = field, .title = title, .width = width, .readOnly = true};
    };
    dbgrid1->setColumns({column("lb", QStringLiteral("设备类别"), 90),
                         column("spbh", QStringLiteral("商品编号"), 80),
                         column("spmc", QStringLiteral("商品名称"), 150),
                         column("xhgg", QStringLiteral("型号规格"), 100),
                         column("dw", QStringLiteral("单位"), 50),
                         column("kcsl", QStringLiteral("库存数量"), 70),
                         column("ckmc", QStringLiteral("仓库名称"), 90)});
    resize(1100, 600);

    connect(dbgrid1, &DataGrid::cellClicked, this, [this] { ShowCurrentGoodsPicture(image88, data(), this); });

    Formdckcxx = this;
}

TFormdckcxx::~TFormdckcxx()
{
    if (Formdckcxx == this)
        Formdckcxx = nullptr;
}

void TFormdckcxx::showEvent(QShowEvent *event)
{
    MasterLookupDialog::showEvent(event);
    if (event->spontaneous())
        return;
    try {
        fillWarehouses();
    } catch (const AppError &error) {
        // Without the warehouses there is nothing sound to search by.
        Dialogs::message(error, this);
        QTimer::singleShot(0, this, &TFormdckcxx::reject);
    }
}

void TFormdckcxx::fillWarehouses()
{
    DataSet &qcx = *dbhouse->qcx;
    qcx.close();
    qcx.setSql("select * from dd_ckmcb order by ckmc ");
    qcx.open();
    ComboBox1->clear();
    ComboBox1->addItem(AllWarehouses);
    for (qcx.first(); !qcx.eof(); qcx.next())
        ComboBox1->addItem(qcx.text("ckmc"));
    qcx.close();
    ComboBox1->setCurrentIndex(0);
}

void TFormdckcxx::search()
{
    RunCommand(this, [this] { SearchStockRows(Edit1->text(), ComboBox1->currentText()); });
}

void TFormdckcxx::treeClicked()
{
    const std::optional<TNodeData> category = categories->clickedCategory();
    if (!category)
        return;
    std::optional<int> id;
    if (category->Caption != QStringLiteral("所有"))
        id = category->ID;
    SearchStockRows(Edit1->text(), ComboBox1->currentText(), id);
}

void TFormdckcxx::choose()
{
    chooseRowOrCancel();
}

namespace {

// A trigram needs three characters typed without a wildcard between them.
bool TrigramSearch(const QString &text)
{
    return text.toUcs4().size() >= 3 && !text.contains('%') && !text.contains('_');
}

const char *const StockRowColumns =
    "select dd_spmcb.xsdj,dd_spmcb.lb,dd_kcb.ckmc,dd_spmcb.spbh,dd_spmcb.jhdj,dd_spmcb.spmc,"
    "dd_spmcb.xhgg,dd_spmcb.dw,dd_kcb.kcsl, (dd_kcb.kcsl*dd_spmcb.jhdj) as expr1001 ,dd_kcb.kczt,"
    "dd_kcb.sx,dd_kcb.xx,dd_spmcb.qx,dd_spmcb.qxdw ,dd_kcb.scrq,dd_kcb.yxrq,dd_kcb.ph,dd_spmcb.pzwh,dd_spmcb.cd,"
    "dd_kcb.iid ";

// On PostgreSQL, for a text a trigram finds: the goods walked one by one
// with their stock rows beside them, each goods taken when it matches or
// holds a stock row of a matching batch (the batch numbers' trigram index
// names those goods at once), and of its stock rows all when the goods
// matches, else those of that batch. The same rows as the plain like over the
// join; the server may now either walk the goods in code order and stop at
// the first screen, or gather the few goods a rare text names, whichever
// costs less, where a condition on the whole join made it gather and sort
// every matching stock row first. Offset 0 keeps each goods' rows read
// through the (spbh, ckmc) index.
const char *const GoodsFirstFrom =
    " from dd_spmcb cross join lateral (select * from dd_kcb where dd_kcb.spbh = dd_spmcb.spbh and ("
    "dd_spmcb.spbh::text like :spbh2 or dd_spmcb.spmc::text like :spmc2 or dd_spmcb.xhgg::text like :xhgg2 or "
    "dd_spmcb.pyzjh::text like :pyzjh2 or dd_kcb.ph::text like :ph2) offset 0) dd_kcb "
    "where (dd_spmcb.spbh::text like :spbh or dd_spmcb.spmc::text like :spmc or dd_spmcb.xhgg::text like :xhgg or "
    "dd_spmcb.pyzjh::text like :pyzjh or dd_spmcb.spbh = any(array(select spbh from dd_kcb where ph::text like :ph))) ";

// The condition on the join of dd_spmcb and dd_kcb elsewhere, with the
// parameters spbh (the text + "%"), spmc, xhgg, ph and pyzjh ("%" + the text +
// "%"): a stock row matches when its goods' code begins with the parameter or
// any of the other columns holds it. A shorter text or one holding % or _ is
// searched the plain way, which for an empty text walks the stock rows' index
// in the list's order and stops at the first screen.
QString StockRowsMatching(const Connection &db, const QString &text)
{
    const bool narrowed = TrigramSearch(text) && Ddl::hasSearchTable(db, "dd_spmcb") && Ddl::hasSearchTable(db, "dd_kcb");
    if (!narrowed)
        return " and (dd_spmcb.spbh like :spbh or dd_spmcb.spmc like :spmc or dd_spmcb.xhgg like :xhgg or "
               "dd_kcb.ph like :ph  or dd_spmcb.pyzjh like :pyzjh  ) ";
    // The same rows as the plain like over the join, found through the trigram
    // tables: the goods matching on one side, the batch numbers on the other.
    const QString goods = Ddl::searchTable("dd_spmcb");
    return " and dd_kcb.iid in (select dd_kcb.iid from dd_kcb where dd_kcb.spbh in (select spbh from dd_spmcb "
           "where iid in (select rowid from " + goods + " where spbh like :spbh union select rowid from " + goods
        + " where spmc like :spmc union select rowid from " + goods + " where xhgg like :xhgg union select rowid from "
        + goods + " where pyzjh like :pyzjh)) union all select rowid from " + Ddl::searchTable("dd_kcb")
        + " where ph like :ph) ";
}

}

void SearchStockRows(const QString &text, const QString &warehouse, std::optional<int> categoryId,
                     StockRowOrder order)
{
    DataSet &qdckc = *dbhouse->qdckc;
    const bool goodsFirst = qdckc.connection()->backend() == Backend::PostgreSQL && TrigramSearch(text);
    qdckc.clearSql();
    qdckc.setPageRows(DataGrid::ScreenRows);
    qdckc.addSql(StockRowColumns);
    if (goodsFirst) {
        qdckc.addSql(GoodsFirstFrom);
    } else {
        qdckc.addSql(" from dd_spmcb,dd_kcb where   dd_spmcb.spbh=dd_kcb.spbh ");
        qdckc.addSql(StockRowsMatching(*qdckc.connection(), text));
    }
    QStringList suffixes{QString()};
    if (goodsFirst)
        suffixes << "2";
    for (const QString &suffix : suffixes) {
        qdckc.setParam("spbh" + suffix, text + "%");
        for (const char *field : {"spmc", "xhgg", "ph", "pyzjh"})
            qdckc.setParam(field + suffix, "%" + text + "%");
    }
    if (warehouse != AllWarehouses) {
        qdckc.addSql(" and ckmc= :ckmc ");
        qdckc.setParam("ckmc", warehouse);
    }
    if (categoryId) {
        qdckc.addSql("  and ( fid= :fid or jiid= :jiid or fid2= :fid2 or fid3= :fid3 or fid4= :fid4 or "
                     "fid5= :fid5 or fid6= :fid6 or fid7= :fid7 or fid8= :fid8 ) ");
        for (const char *column : {"fid", "jiid", "fid2", "fid3", "fid4", "fid5", "fid6", "fid7", "fid8"})
            qdckc.setParam(column, *categoryId);
    }
    // The stock row's own key ends the order: the next screen continues after
    // it. The goods code of the stock row orders as the joined goods' does;
    // the stock rows' index gives that order without sorting every row, or,
    // when the goods come first, the goods' own code index. A goods' rows come
    // in the order they were made, one after the other.
    if (order == StockRowOrder::Warehouse)
        qdckc.addSql(" order by dd_kcb.ckmc,dd_kcb.spbh,dd_spmcb.spmc");
    else
        qdckc.addSql(goodsFirst ? " order by dd_spmcb.spbh,dd_spmcb.spmc,dd_kcb.iid"
                                : " order by dd_kcb.spbh,dd_spmcb.spmc,dd_kcb.iid");
    qdckc.open();
}

LookupOutcome LookUpStockRow(QWidget *owner, const std::function<void(const DataSet &)> &take)
{
    return SearchFirst(*dbhouse->qdckc, LookupRule::ShowAnyMatch, [owner] {
        TFormdckcxx dialog(owner);
        return dialog.exec();
    }, take);
}
