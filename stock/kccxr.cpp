#include "stock/kccxr.h"

#include "core/FormFrame.h"
#include "core/Global.h"
#include "core/XlsExport.h"
#include "core/dbware.h"
#include "core/kcb.h"
#include "core/numberkinds.h"
#include "documents/doceditor.h"
#include "masterdata/command.h"
#include "masterdata/dcsptqb.h"
#include "masterdata/goodspicture.h"
#include "platform/base/numbertext.h"
#include "platform/db/backgroundquery.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/imaging/pictureview.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/fieldbutton.h"
#include "platform/ui/panelstatusbar.h"
#include "stock/ckpdgl.h"
#include "stock/kjxx.h"
#include "stock/qckcgl.h"
#include "stock/srqcsj.h"


#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QSqlQuery>
#include <QVBoxLayout>

TFormkccxr *Formkccxr = nullptr;

namespace {

const QString Every = QStringLiteral("所有");

// The totals are added exactly, in whole units of a stock row's last
// decimal: its quantity's, and for its value (quantity × cost) those of both.
int QuantityDecimals()
{
    return RuleOf(NumberKind::Quantity).decimals;
}

int PriceDecimals()
{
    return RuleOf(NumberKind::Price).decimals;
}

int ValueDecimals()
{
    return QuantityDecimals() + PriceDecimals();
}

QString QuantitySum(const QString &row = "dd_kcb.")
{
    return Sql::unitsSum(row + "kcsl", QuantityDecimals());
}

QString ValueSum(const QString &row = "dd_kcb.", const QString &goods = "dd_spmcb.")
{
    return Sql::unitsSum(row + "kcsl", QuantityDecimals(), goods + "jhdj", PriceDecimals());
}

QString TotalsSql()
{
    return "select cast(" + QuantitySum() + " as text) as expr1001,cast(" + ValueSum()
           + " as text) as expr1002 from dd_spmcb, dd_kcb where  dd_spmcb.spbh=dd_kcb.spbh  ";
}

// The search text's condition on a stock row and its goods; `suffix` names
// its parameters apart where a statement holds it twice.
QString Matching(const QString &suffix = {})
{
    return QString(" (dd_spmcb.spbh like :spbh%1 or dd_spmcb.spmc like :spmc%1 or dd_spmcb.xhgg like :xhgg%1 or "
                   "dd_kcb.ph like :ph%1 ) ")
        .arg(suffix);
}

// The totals on PostgreSQL: the same rows and sums as TotalsSql. Its join on
// the citext codes folds every code through the server's ICU collation,
// several times per stock row; here the stock rows meet their goods by the
// exact text of the code, which is plain byte work, and only the rows whose
// code has no goods of exactly that text (another letter case, or no goods at
// all) are joined on the citext code, each through the goods code index.
QString PostgresTotals(bool search, bool oneWarehouse)
{
    QString exact = " where true ";
    if (search)
        exact = " where (dd_spmcb.iid is null or" + Matching() + ") ";
    if (oneWarehouse)
        exact += " and dd_kcb.ckmc= :ckmc ";
    return "select cast(coalesce(m.q+r.q,m.q,r.q) as text) as expr1001,cast(coalesce(m.a+r.a,m.a,r.a) as text) as "
           "expr1002 from (select "
        + QuantitySum() + " filter (where dd_spmcb.iid is not null) as q," + ValueSum()
        + " filter (where dd_spmcb.iid is not null) as a,"
          "array_agg(dd_kcb.iid) filter (where dd_spmcb.iid is null) as rest "
          "from dd_kcb left join dd_spmcb on dd_spmcb.spbh::text=dd_kcb.spbh::text"
        + exact + ") m cross join lateral (select " + QuantitySum() + " as q," + ValueSum()
        + " as a from dd_kcb join dd_spmcb on dd_spmcb.spbh=dd_kcb.spbh where dd_kcb.iid=any(m.rest)"
        + (search ? " and" + Matching("2") : QString()) + ") r";
}

// A search on PostgreSQL by a text of two characters or more without
// wildcards: like on citext folds the text of every stock row and its goods
// through the server's ICU collation; like on the plain text (made ilike by
// the connection, as there) is the same test, and the columns' trigram
// indexes leave it only the goods and batch numbers holding the text. The
// matching goods' stock rows are then read through the (spbh, ckmc) index,
// goods by goods (offset 0 keeps the server from hashing every stock row by
// its case-folded code). A shorter text, or one with wildcards, matches too
// much for that to pay.
bool Narrowed(const QString &search)
{
    return search.toUcs4().size() >= 2 && !search.contains('%') && !search.contains('_');
}

const char *const MatchingGoods = "(select spbh,jhdj from dd_spmcb where spbh::text like :spbh or "
                                  "spmc::text like :spmc or xhgg::text like :xhgg) goods cross join lateral "
                                  "(select iid,kcsl,ckmc from dd_kcb where dd_kcb.spbh = goods.spbh offset 0) found ";
const char *const MatchingBatches = " dd_kcb.ph::text like :ph ";

QString NarrowedMatching()
{
    return QString(" dd_kcb.iid in (select found.iid from ") + MatchingGoods
        + " union all select iid from dd_kcb where" + MatchingBatches + ") ";
}

// Its totals: each matching stock row once, with its goods' cost, without
// going back to the stock rows for them.
QString NarrowedTotals(bool oneWarehouse)
{
    return "select cast(" + QuantitySum({}) + " as text) as expr1001,cast(" + ValueSum({}, {})
           + " as text) as expr1002 from (select found.iid,found.kcsl,found.ckmc,goods.jhdj from "
        + MatchingGoods
        + "union select dd_kcb.iid,dd_kcb.kcsl,dd_kcb.ckmc,dd_spmcb.jhdj from dd_kcb join dd_spmcb on "
          "dd_spmcb.spbh=dd_kcb.spbh where"
        + MatchingBatches + ") s" + (oneWarehouse ? " where ckmc= :ckmc " : " ");
}

}

DataGrid::RowTextColour StockStatusColour()
{
    return DataGrid::colourByValue("kczt", {{QStringLiteral("过量"), QColor(0, 128, 0)},
                                            {QStringLiteral("不足"), QColor(255, 0, 0)}});
}

TFormkccxr::TFormkccxr(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("库存管理"));

    Edit41 = new QLineEdit(this);
    Edit41->setObjectName("Edit41");
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName("ComboBox2");
    ComboBox2->setEditable(true);
    ComboBox2->setMinimumWidth(140);
    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        return b;
    };
    BitBtn1 = button("BitBtn1", QStringLiteral(">>>"));
    BitBtn38 = button("BitBtn38", QStringLiteral("查询"));
    BitBtn39 = button("BitBtn39", QStringLiteral("导出到Excel"));
    BitBtn73 = button("BitBtn73", QStringLiteral("库存上限下限设置"));
    BitBtn3 = button("BitBtn3", QStringLiteral("期初数据录入"));
    BitBtn2 = button("BitBtn2", QStringLiteral("修改库存数量"));
    BitBtn51 = button("BitBtn51", QStringLiteral("仓库盘点"));
    BitBtn1->hide();
    ShowButtonWhileFocused(Edit41, BitBtn1);

    dbgrid1 = new DataGrid(this);
    dbgrid1->setObjectName("dbgrid1");
    dbgrid1->setColumns({{.field = "lb", .title = QStringLiteral("类别"), .width = 90, .readOnly = true},
                         {.field = "spbh", .title = QStringLiteral("商品编号"), .width = 100, .readOnly = true},
                         {.field = "spmc", .title = QStringLiteral("商品名称"), .width = 160, .readOnly = true},
                         {.field = "xhgg", .title = QStringLiteral("型号规格"), .width = 110, .readOnly = true},
                         {.field = "dw", .title = QStringLiteral("单位"), .width = 50, .readOnly = true},
                         {.field = "ckmc", .title = QStringLiteral("仓库名称"), .width = 100, .readOnly = true},
                         {.field = "kcsl", .title = QStringLiteral("库存数量"), .width = 80, .readOnly = true,
                          .displayFormat = "0.00"},
                         {.field = "expr1001", .title = QStringLiteral("库存金额"), .width = 90, .readOnly = true,
                          .displayFormat = "0.00"},
                         {.field = "kczt2", .title = QStringLiteral("库存状态"), .width = 70, .readOnly = true,
                          .titleSorts = false}});
    dbgrid1->setDataSet(dbhouse->qkcr);
    dbgrid1->setRowSelect(true);
    dbgrid1->setRowTextColour(StockStatusColour());
    PopupMenu1 = new QMenu(this);
    N1 = PopupMenu1->addAction(QStringLiteral("删除一条记录"));
    N1->setObjectName("N1");

    sb1 = new PanelStatusBar(this);
    sb1->setObjectName("sb1");
    sb1->addPanel(150, QStringLiteral("总数量"), Qt::AlignCenter, true);
    sb1->addPanel(150, QStringLiteral("0"));
    sb1->addPanel(150, QStringLiteral("总金额"), Qt::AlignCenter, true);
    sb1->addPanel(150, QStringLiteral("0"));

    auto *conditions = new QGroupBox(QStringLiteral("查询条件(不输入条件则查询所有数据)"), this);
    auto *row = new QHBoxLayout(conditions);
    row->addWidget(new QLabel(QStringLiteral("商品编号或名称或规格"), conditions));
    row->addWidget(Edit41);
    row->addWidget(BitBtn1);
    row->addWidget(new QLabel(QStringLiteral("仓库名称"), conditions));
    row->addWidget(ComboBox2);
    for (QPushButton *b : {BitBtn38, BitBtn39, BitBtn73, BitBtn3, BitBtn2, BitBtn51})
        row->addWidget(b);
    row->addStretch();
    auto *body = new QHBoxLayout;
    body->addWidget(dbgrid1, 1);
    body->addWidget(GoodsPictureBox(QStringLiteral("商品图片"), image88, this));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(conditions);
    layout->addLayout(body, 1);
    layout->addWidget(sb1);

    connect(BitBtn38, &QPushButton::clicked, this, &TFormkccxr::BitBtn38Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormkccxr::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFormkccxr::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TFormkccxr::BitBtn3Click);
    connect(BitBtn39, &QPushButton::clicked, this, &TFormkccxr::BitBtn39Click);
    connect(BitBtn73, &QPushButton::clicked, this, &TFormkccxr::BitBtn73Click);
    connect(BitBtn51, &QPushButton::clicked, this, &TFormkccxr::BitBtn51Click);
    connect(N1, &QAction::triggered, this, &TFormkccxr::N1Click);
    connect(dbgrid1, &DataGrid::cellClicked, this, &TFormkccxr::dbgrid1CellClick);
    dbgrid1->setContextMenu(PopupMenu1);
    m_totals = new BackgroundQuery(dbhouse->adoconn, this);

    Formkccxr = this;
}

TFormkccxr::~TFormkccxr()
{
    if (Formkccxr == this)
        Formkccxr = nullptr;
}

void TFormkccxr::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (FirstShow(event, m_shown))
        FormShow();
}

void TFormkccxr::closeEvent(QCloseEvent *event)
{
    m_totals->cancel();
    dbhouse->qkcr->close();
    QWidget::closeEvent(event);
}

void TFormkccxr::FormShow()
{
    RunCommand(this, [this] {
        ComboBox2->clear();
        ComboBox2->addItem(Every);
        ComboBox2->addItems(WarehouseNames());
        const int own = ComboBox2->findText(Settings->str_ckmc);
        ComboBox2->setCurrentIndex(own < 0 ? 0 : own);
    });
    BitBtn38Click();
}

void TFormkccxr::query(const QString &search, const QString &warehouse)
{
    DataSet &qkcr = *dbhouse->qkcr;
    Connection &db = *qkcr.connection();
    const bool postgres = db.backend() == Backend::PostgreSQL;
    const bool narrowed = postgres && Narrowed(search);
    QString totals;
    QVariantMap totalValues;
    if (narrowed)
        totals = NarrowedTotals(warehouse != Every);
    else
        totals = postgres ? PostgresTotals(!search.isEmpty(), warehouse != Every) : TotalsSql();
    // Totals of an earlier query must not come in over this one's.
    m_totals->cancel();
    setTotals({}, {});
    qkcr.close();
    qkcr.setPageRows(DataGrid::ScreenRows);
    qkcr.setSql(Tdbhouse::StockViewSql);
    if (!search.isEmpty()) {
        qkcr.addSql(" and" + (narrowed ? NarrowedMatching() : Matching()));
        if (!postgres)
            totals += " and" + Matching();
        for (const char *field : {"spbh", "spmc", "xhgg", "ph"}) {
            qkcr.setParam(field, search + "%");
            totalValues.insert(field, search + "%");
            if (postgres && !narrowed)
                totalValues.insert(QString(field) + "2", search + "%");
        }
    }
    if (warehouse != Every) {
        qkcr.addSql(" and ckmc= :ckmc ");
        qkcr.setParam("ckmc", warehouse);
        if (!postgres)
            totals += "  and ckmc= :ckmc  ";
        totalValues.insert("ckmc", warehouse);
    }
    qkcr.addSql(" order by dd_spmcb.lb,dd_spmcb.spbh,dd_spmcb.spmc,dd_kcb.iid  ");
    qkcr.open();
    // The sums of every stock row take the database a while on a grown
    // shop: the list is there to use meanwhile.
    showTotals({});
    m_totals->run(totals, totalValues, [this](const QVariantList &row) { showTotals(row); },
                  [this](const AppError &error) { totalsFailed(error); });
}

// The panels say the totals could not be counted, and why, until the next 查询.
void TFormkccxr::totalsFailed(const AppError &error)
{
    const QString why = QStringLiteral("库存的总数量和总金额未能算出：") + error.message();
    setTotals(QStringLiteral("无法统计"), QStringLiteral("无法统计"), why);
    Dialogs::message(AppError(why, error.detail()), this);
}

void TFormkccxr::setTotals(const QString &quantity, const QString &value, const QString &why)
{
    sb1->panel(1)->setText(quantity);
    sb1->panel(3)->setText(value);
    for (int panel : {1, 3})
        sb1->panel(panel)->setToolTip(why);
}

bool TFormkccxr::totalsPending() const
{
    return m_totals->isPending();
}

// The totals' row (quantity, value), or nothing while they are worked out.
void TFormkccxr::showTotals(const std::optional<QVariantList> &row)
{
    if (!row) {
        setTotals(QStringLiteral("统计中…"), QStringLiteral("统计中…"));
        return;
    }
    try {
        const Decimal quantity = Sql::sumOf(row->value(0), QuantityDecimals());
        const Decimal value = Sql::sumOf(row->value(1), ValueDecimals());
        setTotals(quantity.text(), value.text());
    } catch (const AppError &error) {
        totalsFailed(error);
        return;
    }
    emit totalsShown();
}

// The list read again as the last query left it, the cursor back at `row`
// (or the last row); the totals stay as that query showed them.
void TFormkccxr::reopenAt(int row)
{
    DataSet &qkcr = *dbhouse->qkcr;
    qkcr.requery();
    // Read on only as far as that row.
    if (!qkcr.isEmpty())
        qkcr.moveTo(qkcr.hasRow(row) ? row : qkcr.fetchedCount() - 1);
}

// 查询
void TFormkccxr::BitBtn38Click()
{
    RunCommand(this, [this] { query(Edit41->text(), ComboBox2->currentText()); });
}

// >>>: a goods code for the search text, by the beginning of its code, name,
// pinyin initials or model; the operator then queries.
void TFormkccxr::BitBtn1Click()
{
    RunCommand(this, [this] {
        DataSet &qspcx = *dbhouse->qspcx;
        qspcx.close();
        qspcx.setSql("select * from dd_spmcb where spbh like :spbh or spmc like :spmc or pyzjh like :pyzjh or "
                     "xhgg like :xhgg order by spmc ");
        for (const char *field : {"spbh", "spmc", "pyzjh", "xhgg"})
            qspcx.setParam(field, Edit41->text() + "%");
        qspcx.open();
        if (qspcx.fetchedCount() == 1 && !qspcx.hasMore())
            Edit41->setText(qspcx.text("spbh"));
        LookUpGoods(this, {}, [this](const DataSet &row) { Edit41->setText(row.text("spbh")); });
    });
    BitBtn1->hide();
}

void TFormkccxr::dbgrid1CellClick()
{
    const DataSet &qkcr = *dbhouse->qkcr;
    if (!qkcr.isActive() || qkcr.isEmpty())
        return;
    SelectedDocNo = qkcr.text("spbh");
    ShowCurrentGoodsPicture(image88, qkcr, this);
}

// 修改库存数量: the quantity of the current row, written only over the one the dialog showed.
void TFormkccxr::BitBtn2Click()
{
    DataSet &qkcr = *dbhouse->qkcr;
    if (!qkcr.isActive() || qkcr.isEmpty())
        return;
    // The totals stay those of the 查询: worked out before this changes a row.
    m_totals->finish();
    RunCommand(this, [this, &qkcr] {
        const qlonglong iid = qkcr.integer("iid");
        QSqlQuery stored = dbhouse->adoconn.run("select * from dd_kcb where iid= :iid ", {{"iid", iid}});
        if (!stored.next()) {
            Dialogs::message(QStringLiteral("此库存记录已被其他电脑删除！"), this);
            reopenAt(qkcr.row());
            return;
        }
        const double shown = stored.value("kcsl").toDouble();
        stored.finish();
        TFormqckcgl dialog(this);
        dialog.ini();
        dialog.Edit1->setText(qkcr.text("spbh"));
        dialog.Edit2->setText(qkcr.text("spmc"));
        dialog.Edit3->setText(qkcr.text("xhgg"));
        dialog.Edit4->setText(qkcr.text("dw"));
        dialog.Edit6->setText(qkcr.text("ckmc"));
        dialog.setRow(iid, shown);
        dialog.exec();
        if (dialog.changedHere() || dialog.changedElsewhere()) {
            reopenAt(qkcr.row());
            qkcr.locate("iid", iid);
        }
    });
}

// 期初数据录入
void TFormkccxr::BitBtn3Click()
{
    RunCommand(this, [this] {
        TFormsrqcsj dialog(this);
        dialog.ini();
        dialog.exec();
    });
    BitBtn38Click();
}

// 库存上限下限设置
void TFormkccxr::BitBtn73Click()
{
    RunCommand(this, [this] {
        TFormkjxx dialog(this);
        dialog.exec();
    });
    BitBtn38Click();
}

// 仓库盘点
void TFormkccxr::BitBtn51Click()
{
    RunCommand(this, [this] {
        TFormckpdgl dialog(this);
        dialog.exec();
    });
    BitBtn38Click();
}

// 导出到Excel
void TFormkccxr::BitBtn39Click()
{
    DataSet &qkcr = *dbhouse->qkcr;
    if (qkcr.isActive() && !qkcr.isEmpty())
        ExportDataSetToXls(qkcr, *dbgrid1);
}

// 删除一条记录
void TFormkccxr::N1Click()
{
    DataSet &qkcr = *dbhouse->qkcr;
    if (!qkcr.isActive() || qkcr.isEmpty())
        return;
    if (!Dialogs::question(QStringLiteral("您确定要删除你选择的这条记录吗？"), this))
        return;
    m_totals->finish();
    RunCommand(this, [this, &qkcr] {
        StockRows::removeRow(dbhouse->adoconn, qkcr.integer("iid"));
        reopenAt(qkcr.row());
    });
}
