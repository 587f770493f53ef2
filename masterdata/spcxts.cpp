/*
 * Builds the one-line search prompt on the small dialog frame and publishes the latest instance
 * through Formspcxts.
 */
#include "masterdata/spcxts.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TFormspcxts *Formspcxts = nullptr;

TFormspcxts::TFormspcxts(QWidget *owner)
    : SmallDialog(QStringLiteral("提示"), QStringLiteral("查询"), QStringLiteral("取消"), owner)
{
    Label1 = new QLabel(QStringLiteral("输入商品编号或名称或规格或助记符"), this);
    Label1->setObjectName("Label1");
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    body()->addWidget(Label1);
    body()->addWidget(Edit1);

    Formspcxts = this;
}

TFormspcxts::~TFormspcxts()
{
    // A newer prompt may have taken over the pointer; it must survive the end of this one.
    if (Formspcxts == this)
        Formspcxts = nullptr;
}
