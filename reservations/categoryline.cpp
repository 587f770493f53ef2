/*
 * Builds the goods fields of a category line and moves data through them: lookUp finds goods by
 * the typed code, fill shows one found row, and price checks the rental price before it is used.
 * createLineFields must run first, as the other methods use the field pointers unchecked. The
 * widgets belong to the box they are created in, not to this struct.
 */
#include "reservations/categoryline.h"

#include "core/CommonFuncs.h"
#include "core/KeyPress.h"
#include "core/dbware.h"
#include "core/numberkinds.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/fieldbutton.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

void CategoryLineFields::createLineFields(QWidget *box)
{
    const auto edit = [box](const char *name) {
        auto *field = new QLineEdit(box);
        field->setObjectName(name);
        return field;
    };
    Edit6 = edit("Edit6");
    BitBtn11 = new QPushButton(">>>", box);
    BitBtn11->setObjectName("BitBtn11");
    BitBtn11->setAutoDefault(false);
    // An explicit hide keeps the button hidden when the box is shown; from then on the focus of
    // Edit6 decides.
    BitBtn11->hide();
    ShowButtonWhileFocused(Edit6, BitBtn11);
    Edit7 = edit("Edit7");
    Edit8 = edit("Edit8");
    eph = edit("eph");
    ComboBox3 = new QComboBox(box);
    ComboBox3->setObjectName("ComboBox3");
    ComboBox3->setEditable(true);
    // A typed unit stays in the edit text and is not added to the list; without a completer the
    // typing is not completed to a listed unit either.
    ComboBox3->setInsertPolicy(QComboBox::NoInsert);
    ComboBox3->setCompleter(nullptr);
    Edit13 = edit("Edit13");
    RefuseBadNumberOnLeaving(Edit13, QStringLiteral("租赁单价"), NumberKind::Price);
    OnKeyPress(Edit13, NumericKeyFilter);

    auto *grid = new QGridLayout(box);
    const QList<QPair<QString, QWidget *>> fields = {
        {QStringLiteral("设备编号"), Edit6}, {QStringLiteral("设备名称"), Edit7}, {QStringLiteral("型号规格"), Edit8},
        {QStringLiteral("设备类别"), eph},   {QStringLiteral("单位"), ComboBox3},   {QStringLiteral("租赁单价"), Edit13}};
    // The button takes a column of its own without a caption, hence the extra step: Edit6 is in
    // column 0, the button in 1, Edit7 in 2, and Edit13 ends in 6.
    int column = 0;
    for (const auto &[caption, field] : fields) {
        grid->addWidget(new QLabel(caption, box), 0, column);
        grid->addWidget(field, 1, column);
        grid->setColumnStretch(column, field == Edit7 ? 2 : 1);
        if (field == Edit6)
            grid->addWidget(BitBtn11, 1, ++column);
        ++column;
    }
}

void CategoryLineFields::fill(const QVariantMap &goods)
{
    Edit6->setText(DataSet::textOf(goods.value("spbh")));
    Edit7->setText(DataSet::textOf(goods.value("spmc")));
    Edit8->setText(DataSet::textOf(goods.value("xhgg")));
    Edit13->setText(DataSet::textOf(goods.value("xsdj")));
    ComboBox3->setEditText(DataSet::textOf(goods.value("dw")));
    eph->setText(DataSet::textOf(goods.value("lb")));
    Edit13->setFocus();
}

void CategoryLineFields::clear()
{
    for (QLineEdit *field : {Edit6, Edit7, Edit8, eph, Edit13})
        field->clear();
}

GoodsPicks CategoryLineFields::lookUp(QWidget *owner)
{
    // The search must come first: the picker is given no search text, only the owner and the
    // change to its columns.
    SearchGoods(Edit6->text());
    const GoodsPicks picks =
        PickSeveralGoods(owner, [](TFormdcsptqb &dialog) { dialog.dbgrid3->setColumnHidden("jhdj", true); });
    if (picks.outcome == LookupOutcome::NoMatch)
        Edit7->setFocus();
    BitBtn11->hide();
    return picks;
}

// Nothing and 0.0 are different answers: with `emptyIsZero` an empty text gives 0.0, without it a
// message and no value. Callers must test whether there is a value, not whether it is zero.
std::optional<double> CategoryLineFields::price(QWidget *owner, bool emptyIsZero) const
{
    const QString typed = Edit13->text();
    if (typed.isEmpty() && emptyIsZero)
        return 0.0;
    const auto refuse = [this, owner](const QString &message) {
        Dialogs::message(message, owner);
        Edit13->setFocus();
        return std::optional<double>();
    };
    if (typed.isEmpty())
        return refuse(QStringLiteral("租赁单价不能为空！"));
    if (const QString refusal = NumberRefusal(NumberKind::Price, QStringLiteral("租赁单价"), typed); !refusal.isEmpty())
        return refuse(refusal);
    // Reached only with a text that NumberRefusal let through, so the conversion comes after the
    // check.
    return StrToFloat(typed);
}
