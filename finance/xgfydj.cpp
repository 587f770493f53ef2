/*
 * Builds a small dialog with two fields for a grade's name and discount and publishes it through
 * Formxgfydj until it is destroyed; it stores nothing itself.
 */
#include "finance/xgfydj.h"

#include "core/numberkinds.h"
#include "platform/ui/formbehaviour.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

TFormxgfydj *Formxgfydj = nullptr;

TFormxgfydj::TFormxgfydj(QWidget *owner)
    : SmallDialog(QStringLiteral("修改会员等级"), QStringLiteral("确定"), QStringLiteral("返回"), owner)
{
    KeepOpenOnEscape(this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName("Edit2");
    RefuseBadNumberOnLeaving(Edit2, QStringLiteral("打几折"), NumberKind::Discount);
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("会员等级"), Edit1);
    fields->addRow(QStringLiteral("打几折"), Edit2);
    body()->addLayout(fields);

    Formxgfydj = this;
}

TFormxgfydj::~TFormxgfydj()
{
    // Clears the pointer only if it is still this dialog's, so a newer one stays reachable.
    if (Formxgfydj == this)
        Formxgfydj = nullptr;
}

void TFormxgfydj::iniClick()
{
    Edit1->clear();
    Edit2->clear();
}
