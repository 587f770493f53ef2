/*
 * Builds the body of a small yes-or-no dialog from a labelled list and a hint, and fixes the
 * window to the size of its contents.
 */
#include "slips/flagdialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

SlipFlagDialog::SlipFlagDialog(const QString &caption, const QString &label, QWidget *owner)
    : SmallDialog(caption, QStringLiteral("确定"), QStringLiteral("取消"), owner)
{
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->addItems({QStringLiteral("是"), QStringLiteral("否")});
    // Adding entries selects the first one, so the choice is taken back here.
    ComboBox1->setCurrentIndex(-1);

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(label, this));
    row->addWidget(ComboBox1, 1);
    body()->addLayout(row);
    body()->addWidget(new QLabel(QStringLiteral("提示：钩选好的记录一起设置！"), this));
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}
