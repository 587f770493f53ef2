/*
 * Changes the quantity of a single stock row, shown beside its read-only goods and warehouse.
 * setRow() must run before a save, since it supplies the key and the old quantity that
 * StockRows::setQuantity() receives together with the new one. A result of 0 means the row no
 * longer held the old quantity. The dialog then rejects, otherwise it accepts, and two flags keep
 * which of these happened.
 */
#include "stock/qckcgl.h"

#include "core/CommonFuncs.h"
#include "core/FormFrame.h"
#include "core/KeyPress.h"
#include "core/dbware.h"
#include "core/kcb.h"
#include "core/numberkinds.h"
#include "masterdata/command.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formbehaviour.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

TFormqckcgl *Formqckcgl = nullptr;

TFormqckcgl::TFormqckcgl(QWidget *owner)
    : QDialog(owner)
{
    KeepOpenOnEscape(this);
    setWindowTitle(QStringLiteral("期初库存管理"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto field = [this](const char *name, bool readOnly) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setReadOnly(readOnly);
        return edit;
    };
    Edit1 = field("Edit1", true);
    Edit2 = field("Edit2", true);
    Edit3 = field("Edit3", true);
    Edit4 = field("Edit4", true);
    Edit6 = field("Edit6", true);
    Edit9 = field("Edit9", false);
    RefuseBadNumberOnLeaving(Edit9, QStringLiteral("期初数量"), NumberKind::Quantity);
    OnKeyPress(Edit9, NumericKeyFilter);
    BitBtn1 = new QPushButton(QStringLiteral("保存"), this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn2 = new QPushButton(QStringLiteral("返回"), this);
    BitBtn2->setObjectName("BitBtn2");

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("商品编号"), Edit1);
    fields->addRow(QStringLiteral("商品名称"), Edit2);
    fields->addRow(QStringLiteral("规格"), Edit3);
    fields->addRow(QStringLiteral("单位"), Edit4);
    fields->addRow(QStringLiteral("仓库名称"), Edit6);
    fields->addRow(QStringLiteral("期初数量"), Edit9);
    FieldsAboveButtons(this, fields, {BitBtn1, BitBtn2});

    connect(BitBtn1, &QPushButton::clicked, this, &TFormqckcgl::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    Formqckcgl = this;
}

TFormqckcgl::~TFormqckcgl()
{
    if (Formqckcgl == this)
        Formqckcgl = nullptr;
}

void TFormqckcgl::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CentreOnScreen(this);
}

void TFormqckcgl::ini()
{
    // Call this before setRow(), not after: it would wipe the quantity setRow() puts into Edit9.
    for (QLineEdit *edit : {Edit1, Edit2, Edit3, Edit4, Edit9})
        edit->clear();
}

void TFormqckcgl::setRow(qlonglong iid, double shown)
{
    m_iid = iid;
    // Kept apart from Edit9, whose text the operator overwrites; the save needs the original
    // number to compare with the stored one.
    m_shown = shown;
    Edit9->setText(FloatToStr(shown));
}

// 保存
void TFormqckcgl::BitBtn1Click()
{
    if (Edit1->text().isEmpty())
        return Dialogs::message(QStringLiteral("商品编号不能为空！"), this);
    if (Edit9->text().isEmpty())
        return Dialogs::message(QStringLiteral("期初库存数量不能为空！"), this);
    const std::optional<double> quantity = StrToFloat(Edit9->text());
    if (!quantity) {
        Dialogs::message(QStringLiteral("期初数量不是有效的数字！"), this);
        Edit9->setFocus();
        return;
    }
    // Being a number is not enough: the value must also pass the rules of the same NumberKind that
    // is checked on leaving the field.
    if (const QString refusal = NumberRefusal(NumberKind::Quantity, QStringLiteral("期初数量"), *quantity);
        !refusal.isEmpty()) {
        Dialogs::message(refusal, this);
        Edit9->setFocus();
        return;
    }
    RunCommand(this, [this, quantity] {
        // Opened at 10 and changed to 15 here, the row is written only if it still holds 10. If
        // another PC has made it 8, the result is 0 and that 8 stays.
        if (StockRows::setQuantity(dbhouse->adoconn, m_iid, m_shown, *quantity) == 0) {
            m_changedElsewhere = true;
            Dialogs::message(QStringLiteral("库存数量已被其他电脑改变，请重新打开！"), this);
            // Ends the dialog, since m_shown is out of date and another save from here would be
            // compared with the same old quantity.
            reject();
            return;
        }
        m_changedHere = true;
        Dialogs::message(QStringLiteral("保存成功"), this);
        accept();
    });
}
