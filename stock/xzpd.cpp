/*
 * Records a stock count: it sets the stock row of one item in one warehouse to the counted
 * quantity and logs the difference from the book quantity in dd_ckpdb. The form takes the goods
 * from a stock row or from the goods data, both through takeGoods, which remembers them in
 * m_picked. BitBtn1Click checks the fields and builds a StockCount, and StoreStockCount does both
 * writes in one transaction. ini has to run before the form is used, because the constructor
 * leaves the warehouse list empty.
 */
#include "stock/xzpd.h"

#include "core/FormFrame.h"
#include "core/dbware.h"
#include "core/numberkinds.h"
#include "documents/doceditor.h"
#include "masterdata/command.h"
#include "masterdata/dcsptqb.h"
#include "platform/base/abridged.h"
#include "platform/base/clock.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formbehaviour.h"
#include "stock/dcsp.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFormxzpd *Formxzpd = nullptr;

// Returns false with nothing written when the goods were typed and their number is unknown.
bool StoreStockCount(Connection &db, const StockCount &count)
{
    bool stored = false;
    RunInTransaction(db, [&] {
        // Set again inside the callback, so the result would hold even if the callback ran more
        // than once.
        stored = false;
        std::optional<StockRows::Seed> goods = count.goods;
        // Picked goods bring their name, specification and unit along; for a typed number these
        // are read from the database.
        if (!count.picked)
            goods = StockRows::goodsSeed(db, count.goods.spbh);
        if (!goods)
            return;
        // The book quantity is what the stock row held just before this assignment, not the figure
        // shown in Edit9, which may be out of date by now. With 10 in the row and 8 counted, the
        // log gets kcsl 10, pdsl 8 and yksl -2; if the row had to be created, it gets 0, 8 and 8.
        const StockRows::Assigned assigned = StockRows::assign(db, *goods, count.ckmc, count.counted);
        const double book = assigned.inserted ? 0 : assigned.previous;
        db.execute("insert into dd_ckpdb(spbh,spmc,xhgg,dw,kcsl,pdsl,yksl,drq,czy,bzsm,ckmc )"
                   " values(:spbh,:spmc,:xhgg,:dw,:kcsl,:pdsl,:yksl,:drq,:czy,:bzsm,:ckmc )",
                   {{"spbh", goods->spbh}, {"spmc", Sql::text(goods->spmc)}, {"xhgg", Sql::text(goods->xhgg)},
                    {"dw", Sql::text(goods->dw)}, {"kcsl", book}, {"pdsl", count.counted},
                    {"yksl", count.counted - book}, {"drq", Clock::today()}, {"czy", Sql::text(CurrentUserName)},
                    {"bzsm", Sql::text(count.remark)}, {"ckmc", count.ckmc}});
        stored = true;
    });
    return stored;
}

TFormxzpd::TFormxzpd(QWidget *owner)
    : QDialog(owner)
{
    KeepOpenOnEscape(this);
    setWindowTitle(QStringLiteral("新增盘点管理"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowCloseButtonHint);
    auto field = [this](const char *name, bool readOnly) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setReadOnly(readOnly);
        return edit;
    };
    Edit1 = field("Edit1", false);
    Edit2 = field("Edit2", true);
    Edit3 = field("Edit3", true);
    Edit4 = field("Edit4", true);
    Edit9 = field("Edit9", true);
    Edit10 = field("Edit10", false);
    RefuseBadNumberOnLeaving(Edit10, QStringLiteral("盘点库存数量"), NumberKind::Quantity);
    Edit11 = field("Edit11", false);
    Edit11->setMaxLength(255);
    cbck = new QComboBox(this);
    cbck->setObjectName("cbck");
    cbck->setMinimumWidth(160);
    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        // Keeps Enter in a field from pressing one of these buttons, as a dialog does with its
        // auto-default buttons.
        b->setAutoDefault(false);
        return b;
    };
    BitBtn3 = button("BitBtn3", QStringLiteral("选择(库存里选择 )"));
    BitBtn4 = button("BitBtn4", QStringLiteral("选择(商品资料里选择 )"));
    BitBtn1 = button("BitBtn1", QStringLiteral("保存"));
    BitBtn2 = button("BitBtn2", QStringLiteral("返回"));

    auto *fields = new QGridLayout;
    const auto addRow = [&](int row, const QString &label, QWidget *widget) {
        fields->addWidget(new QLabel(label, this), row, 0);
        fields->addWidget(widget, row, 1);
    };
    addRow(0, QStringLiteral("商品编号"), Edit1);
    fields->addWidget(BitBtn3, 0, 2);
    fields->addWidget(BitBtn4, 0, 3);
    addRow(1, QStringLiteral("商品名称"), Edit2);
    addRow(2, QStringLiteral("规格"), Edit3);
    addRow(3, QStringLiteral("单位"), Edit4);
    addRow(4, QStringLiteral("仓库名称"), cbck);
    addRow(5, QStringLiteral("库存数量"), Edit9);
    addRow(6, QStringLiteral("盘点库存后实数量"), Edit10);
    addRow(7, QStringLiteral("备注说明"), Edit11);
    FieldsAboveButtons(this, fields, {BitBtn1, BitBtn2});

    connect(BitBtn3, &QPushButton::clicked, this, &TFormxzpd::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TFormxzpd::BitBtn4Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormxzpd::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    Formxzpd = this;
}

TFormxzpd::~TFormxzpd()
{
    if (Formxzpd == this)
        Formxzpd = nullptr;
}

void TFormxzpd::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CentreOnScreen(this);
}

void TFormxzpd::clearFields()
{
    for (QLineEdit *edit : {Edit1, Edit4, Edit2, Edit3, Edit9, Edit10, Edit11})
        edit->clear();
    cbck->setCurrentIndex(-1);
    // The remembered goods go with the fields. Otherwise the same number typed later would match
    // the old pick and reuse its details without a new look-up.
    m_picked = {};
}

void TFormxzpd::ini()
{
    clearFields();
    cbck->clear();
    cbck->addItems(WarehouseNames());
    // Filling the empty box selects its first name. That is undone so that a count can't go to the
    // first warehouse by oversight; the save refuses a box without a selection.
    cbck->setCurrentIndex(-1);
}

void TFormxzpd::takeGoods(const QString &spbh, const QString &spmc, const QString &xhgg, const QString &dw)
{
    Edit1->setText(spbh);
    Edit2->setText(spmc);
    Edit3->setText(xhgg);
    Edit4->setText(dw);
    // Starting from an empty seed drops whatever else an earlier pick held beyond the four values
    // set here.
    m_picked = {};
    m_picked.spbh = spbh;
    m_picked.spmc = spmc;
    m_picked.xhgg = xhgg;
    m_picked.dw = dw;
}

// 选择(库存里选择 ): a stock row, with its warehouse and quantity.
void TFormxzpd::BitBtn3Click()
{
    RunCommand(this, [this] {
        DataSet &qdcsp = *dbhouse->qdcsp;
        qdcsp.close();
        qdcsp.setSql("select * from dd_kcb where spbh like :spbh or spmc like :spmc or xhgg like :xhgg order by "
                     "spbh,spmc ");
        // The text serves as a prefix for the number, the name and the specification alike: A1
        // becomes the pattern A1%, and an empty field becomes %, which matches every value that
        // isn't NULL.
        for (const char *field : {"spbh", "spmc", "xhgg"})
            qdcsp.setParam(field, Edit1->text() + "%");
        qdcsp.open();
        const LookupOutcome outcome = SearchFirst(qdcsp, LookupRule::ShowAnyMatch, [this] {
            TFormdcsp picker(this);
            return picker.exec();
        }, [this](const DataSet &row) {
            takeGoods(row.text("spbh"), row.text("spmc"), row.text("xhgg"), row.text("dw"));
            // A warehouse that isn't in the list gives index -1, which leaves the box unselected,
            // so the operator has to choose one before saving.
            cbck->setCurrentIndex(cbck->findText(row.text("ckmc")));
            Edit9->setText(FloatToStr(row.number("kcsl")));
        });
        if (outcome == LookupOutcome::NoMatch)
            Edit1->setFocus();
    });
}

// 选择(商品资料里选择 ): goods only; the warehouse is chosen again.
void TFormxzpd::BitBtn4Click()
{
    RunCommand(this, [this] {
        SearchGoods(Edit1->text());
        LookUpGoods(this, [](TFormdcsptqb &lookup) { lookup.dbgrid3->setColumnHidden("xsdj", true); },
                    [this](const DataSet &row) {
                        takeGoods(row.text("spbh"), row.text("spmc"), row.text("xhgg"), row.text("dw"));
                        cbck->setCurrentIndex(-1);
                    });
    });
}

// 保存
void TFormxzpd::BitBtn1Click()
{
    if (Edit1->text().isEmpty())
        return Dialogs::message(QStringLiteral("编号名称不能为空！"), this);
    if (Edit10->text().isEmpty())
        return Dialogs::message(QStringLiteral("盘点库存数量不能为空！"), this);
    if (Edit9->text().isEmpty())
        Edit9->setText(QStringLiteral("0"));
    if (cbck->currentIndex() < 0)
        return Dialogs::message(QStringLiteral("仓库名称不能为空！"), this);
    const std::optional<double> counted = StrToFloat(Edit10->text());
    if (!counted) {
        Dialogs::message(QStringLiteral("盘点库存数量不是有效的数字！"), this);
        Edit10->setFocus();
        return;
    }
    if (const QString refusal = NumberRefusal(NumberKind::Quantity, QStringLiteral("盘点库存数量"), *counted);
        !refusal.isEmpty()) {
        Dialogs::message(refusal, this);
        Edit10->setFocus();
        return;
    }
    StockCount count;
    // The pick counts only while Edit1 still holds its number. After picking A1 and typing A2,
    // picked is false and the seed is emptied, so A2 goes along alone and StoreStockCount looks up
    // the rest.
    count.picked = !m_picked.spbh.isEmpty() && m_picked.spbh == Edit1->text();
    count.goods = count.picked ? m_picked : StockRows::Seed{};
    count.goods.spbh = Edit1->text();
    count.ckmc = cbck->currentText();
    count.counted = *counted;
    count.remark = Edit11->text();
    bool stored = false;
    RunCommand(this, [this, &count, &stored] {
        stored = StoreStockCount(dbhouse->adoconn, count);
        if (!stored) {
            Dialogs::message(QStringLiteral("没有商品编号为“%1”的商品，请重新选择商品资料！").arg(Quoted(count.goods.spbh)), this);
            Edit1->setFocus();
        }
    });
    // Unknown goods, or a command that ended without storing, leave the entries in place for
    // another try.
    if (!stored)
        return;
    // The count is stored: the list shows it when it can.
    RunCommand(this, [] {
        if (dbhouse->qpdcx->isActive())
            dbhouse->qpdcx->requery();
    });
    Dialogs::message(QStringLiteral("新增成功！"), this);
    // The dialog stays open, emptied for the next count.
    clearFields();
    Edit1->setFocus();
}
