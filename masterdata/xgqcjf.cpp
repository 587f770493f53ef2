/*
 * Builds the small form for changing a customer's points; the caller fills the fields and reads
 * Edit3 back, as nothing is loaded or stored here.
 */
#include "masterdata/xgqcjf.h"

#include "core/numberkinds.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

TFormxgqcjf *Formxgqcjf = nullptr;

TFormxgqcjf::TFormxgqcjf(QWidget *owner)
    : SmallDialog(QStringLiteral("修改积分提示"), QStringLiteral("确定"), QStringLiteral("取消"), owner)
{
    auto field = [this](const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(name);
        return edit;
    };
    Edit1 = field("Edit1");
    Edit2 = field("Edit2");
    Edit3 = field("Edit3");
    Edit1->setReadOnly(true);
    Edit2->setReadOnly(true);
    // Only the points can be typed, so this is the one field that needs a number check.
    RefuseBadNumberOnLeaving(Edit3, QStringLiteral("积分"), NumberKind::Points);

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("客户编号"), Edit1);
    fields->addRow(QStringLiteral("客户名称"), Edit2);
    fields->addRow(QStringLiteral("当前积分"), Edit3);
    body()->addLayout(fields);

    Formxgqcjf = this;
}

TFormxgqcjf::~TFormxgqcjf()
{
    // A newer dialog may already own the pointer.
    if (Formxgqcjf == this)
        Formxgqcjf = nullptr;
}
