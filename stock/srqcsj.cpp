/*
 * Records how much of a goods a warehouse held before the program was used, one goods after
 * another in the same window. ini() has to run first, because it fills the warehouse list. The
 * lookup copies a chosen goods into the fields. The save checks them and calls
 * StoreOpeningStock(), which reads the goods again by code and assigns the quantity in one
 * transaction. Success empties the fields, while an unknown code leaves them for correction.
 */
#include "stock/srqcsj.h"

#include "core/FormFrame.h"
#include "core/dbware.h"
#include "core/kcb.h"
#include "core/numberkinds.h"
#include "documents/doceditor.h"
#include "masterdata/command.h"
#include "masterdata/dcsptqb.h"
#include "platform/base/abridged.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formbehaviour.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFormsrqcsj *Formsrqcsj = nullptr;

OpeningStock StoreOpeningStock(Connection &db, const QString &spbh, const QString &ckmc, double quantity)
{
    OpeningStock outcome = OpeningStock::UnknownGoods;
    RunInTransaction(db, [&] {
        // Set again inside the body, so the outcome is right even if the body is run more than
        // once.
        outcome = OpeningStock::UnknownGoods;
        const std::optional<StockRows::Seed> seed = StockRows::goodsSeed(db, spbh);
        // Returns from the body only, before any write: the caller gets UnknownGoods as an
        // ordinary result, not as an exception.
        if (!seed)
            return;
        // The quantity replaces the stored one and is not added: a row holding 30 that is assigned
        // 20 ends at 20. A missing row is created from the seed.
        const StockRows::Assigned assigned = StockRows::assign(db, *seed, ckmc, quantity, true);
        outcome = assigned.inserted ? OpeningStock::Inserted : OpeningStock::Changed;
    });
    return outcome;
}

TFormsrqcsj::TFormsrqcsj(QWidget *owner)
    : QDialog(owner)
{
    KeepOpenOnEscape(this);
    setWindowTitle(QStringLiteral("期初数据输入"));
    // With the title bar's close button removed as well, 返回 is the button that leaves the window.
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
    Edit10 = field("Edit10", false);
    // Keep this the same NumberKind as in BitBtn1Click(), or a number accepted on leaving the
    // field could be refused on saving.
    RefuseBadNumberOnLeaving(Edit10, QStringLiteral("期初库存数量"), NumberKind::SignedQuantity);
    cbck = new QComboBox(this);
    cbck->setObjectName("cbck");
    cbck->setMinimumWidth(160);
    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    BitBtn4 = button("BitBtn4", QStringLiteral("选择商品资料"));
    BitBtn1 = button("BitBtn1", QStringLiteral("保存"));
    BitBtn2 = button("BitBtn2", QStringLiteral("返回"));

    auto *fields = new QGridLayout;
    const auto addRow = [&](int row, const QString &label, QWidget *widget, QWidget *beside = nullptr) {
        fields->addWidget(new QLabel(label, this), row, 0);
        fields->addWidget(widget, row, 1);
        if (beside)
            fields->addWidget(beside, row, 2);
    };
    addRow(0, QStringLiteral("商品编号"), Edit1, BitBtn4);
    addRow(1, QStringLiteral("商品名称"), Edit2);
    addRow(2, QStringLiteral("规格"), Edit3);
    addRow(3, QStringLiteral("单位"), Edit4);
    addRow(4, QStringLiteral("仓库名称"), cbck);
    addRow(5, QStringLiteral("期初库存数量"), Edit10, new QLabel(QStringLiteral("(软件使用之前的商品库存数量)"), this));
    FieldsAboveButtons(this, fields, {BitBtn1, BitBtn2});

    connect(BitBtn4, &QPushButton::clicked, this, &TFormsrqcsj::BitBtn4Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormsrqcsj::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    Formsrqcsj = this;
}

TFormsrqcsj::~TFormsrqcsj()
{
    if (Formsrqcsj == this)
        Formsrqcsj = nullptr;
}

void TFormsrqcsj::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CentreOnScreen(this);
}

void TFormsrqcsj::clearFields()
{
    for (QLineEdit *edit : {Edit1, Edit4, Edit2, Edit3, Edit10})
        edit->clear();
    // Drops the choice but keeps the loaded names for the next goods, which would otherwise be
    // saved to the previous warehouse unless the operator noticed.
    cbck->setCurrentIndex(-1);
}

void TFormsrqcsj::ini()
{
    clearFields();
    cbck->clear();
    cbck->addItems(WarehouseNames());
    // Adding items to an empty QComboBox selects the first one, so the choice made by
    // clearFields() has to be undone again here.
    cbck->setCurrentIndex(-1);
}

// 选择商品资料
void TFormsrqcsj::BitBtn4Click()
{
    RunCommand(this, [this] {
        SearchGoods(Edit1->text());
        LookUpGoods(this, {}, [this](const DataSet &row) {
            Edit1->setText(row.text("spbh"));
            Edit2->setText(row.text("spmc"));
            Edit3->setText(row.text("xhgg"));
            Edit4->setText(row.text("dw"));
            // Each goods taken from the lookup needs its own choice of warehouse; the save refuses
            // index -1.
            cbck->setCurrentIndex(-1);
        });
    });
}

// 保存
void TFormsrqcsj::BitBtn1Click()
{
    if (Edit1->text().isEmpty())
        return Dialogs::message(QStringLiteral("商品编号不能为空！"), this);
    // Edit2 is read-only and filled by the lookup, so typing a code alone is not enough to save.
    // Edit1 stays editable afterwards, which is why the save can still meet an unknown code.
    if (Edit2->text().isEmpty())
        return Dialogs::message(QStringLiteral("商品名称不能为空！"), this);
    if (Edit10->text().isEmpty())
        return Dialogs::message(QStringLiteral("当前数量不能为空！"), this);
    if (cbck->currentIndex() < 0)
        return Dialogs::message(QStringLiteral("仓库名称不能为空！"), this);
    const std::optional<double> quantity = StrToFloat(Edit10->text());
    if (!quantity) {
        Dialogs::message(QStringLiteral("期初库存数量不是有效的数字！"), this);
        Edit10->setFocus();
        return;
    }
    if (const QString refusal = NumberRefusal(NumberKind::SignedQuantity, QStringLiteral("期初库存数量"), *quantity);
        !refusal.isEmpty()) {
        Dialogs::message(refusal, this);
        Edit10->setFocus();
        return;
    }
    RunCommand(this, [this, quantity] {
        switch (StoreOpeningStock(dbhouse->adoconn, Edit1->text(), cbck->currentText(), *quantity)) {
        case OpeningStock::UnknownGoods:
            Dialogs::message(QStringLiteral("没有商品编号为“%1”的商品，请重新选择商品资料！").arg(Quoted(Edit1->text())), this);
            Edit1->setFocus();
            // Returns where the other cases break, so the clearing below is skipped and the
            // operator can correct the code without retyping the rest.
            return;
        case OpeningStock::Inserted:
            Dialogs::message(QStringLiteral("新增成功！"), this);
            break;
        case OpeningStock::Changed:
            Dialogs::message(QStringLiteral("修改成功！"), this);
            break;
        }
        // Reached after both an insert and a change; the focus then goes to the code, ready for
        // the next goods.
        clearFields();
        Edit1->setFocus();
    });
}
