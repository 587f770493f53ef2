/*
 * Builds a small dialog with one name field and two labels that start empty, and publishes itself
 * in Formxzqy. The destructor clears that pointer only if it still points to this dialog, so a
 * newer one keeps its entry.
 */
#include "masterdata/xzqy.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TFormxzqy *Formxzqy = nullptr;

TFormxzqy::TFormxzqy(QWidget *owner)
    : SmallDialog(QStringLiteral("奖扣设置"), QStringLiteral("确定"), QStringLiteral("返回"), owner)
{
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Label2 = new QLabel(this);
    Label2->setObjectName("Label2");
    Label3 = new QLabel(this);
    Label3->setObjectName("Label3");

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("同级目录名称："), Label2);
    fields->addRow(QStringLiteral("上级目级名称："), Label3);
    fields->addRow(QStringLiteral("类别名称"), Edit1);
    body()->addLayout(fields);

    Formxzqy = this;
}

TFormxzqy::~TFormxzqy()
{
    if (Formxzqy == this)
        Formxzqy = nullptr;
}
