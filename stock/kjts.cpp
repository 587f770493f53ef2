/*
 * Builds a small confirm-or-cancel prompt with two quantity fields and stores nothing itself: the
 * caller presets Edit1 and Edit2, runs the prompt and reads their text after a confirmation.
 */
#include "stock/kjts.h"

#include "core/numberkinds.h"
#include "platform/ui/formbehaviour.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

TFormkjts *Formkjts = nullptr;

TFormkjts::TFormkjts(QWidget *owner)
    : SmallDialog(QStringLiteral("提示"), QStringLiteral("确定"), QStringLiteral("取消"), owner)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // It holds two typed limits: Esc keeps both as typed, 取消 gives them up.
    KeepOpenOnEscape(this, EscapeInField::Keep);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName("Edit2");
    RefuseBadNumberOnLeaving(Edit1, QStringLiteral("库存上限"), NumberKind::Quantity);
    RefuseBadNumberOnLeaving(Edit2, QStringLiteral("库存下限"), NumberKind::Quantity);
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("库存上限"), Edit1);
    fields->addRow(QStringLiteral("库存下限"), Edit2);
    body()->addLayout(fields);
    Formkjts = this;
}

TFormkjts::~TFormkjts()
{
    // Cleared only if it still points here, so destroying an older prompt leaves the pointer to a
    // newer one alone.
    if (Formkjts == this)
        Formkjts = nullptr;
}
