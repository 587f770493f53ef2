/*
 * Builds a one-field prompt for a changed text; the caller fills Edit1 beforehand and reads it
 * back after the dialog closes.
 */
#include "masterdata/xgt.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TFormxgt *Formxgt = nullptr;

TFormxgt::TFormxgt(QWidget *owner)
    : SmallDialog(QStringLiteral("修改"), QStringLiteral("确定"), QStringLiteral("取消"), owner)
{
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    body()->addWidget(new QLabel(QStringLiteral("输入修改内容"), this));
    body()->addWidget(Edit1);

    Formxgt = this;
}

TFormxgt::~TFormxgt()
{
    if (Formxgt == this)
        Formxgt = nullptr;
}
