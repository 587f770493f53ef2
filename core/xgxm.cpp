/*
 * Asks for a new operator name and hands it back through the edit fields: a caller fills them,
 * runs the dialog and reads Edit2 once it is accepted. Nothing is stored here.
 */
#include "core/xgxm.h"

#include "core/FormFrame.h"
#include "platform/ui/dialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormxgxm *Formxgxm = nullptr;

TFormxgxm::TFormxgxm(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("修改操作员姓名"));

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setReadOnly(true);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName("Edit2");
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn2->setObjectName("BitBtn2");

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("员工编号"), Edit1);
    fields->addRow(QStringLiteral("员工姓名"), Edit2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &TFormxgxm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    Formxgxm = this;
}

TFormxgxm::~TFormxgxm()
{
    // Only the dialog the variable points at empties it, so destroying an older one leaves a newer
    // one's pointer alone.
    if (Formxgxm == this)
        Formxgxm = nullptr;
}

void TFormxgxm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CentreOnScreen(this);
    Edit2->setFocus();
}

// An operator without a name would stamp documents with an empty operator.
void TFormxgxm::BitBtn1Click()
{
    // A name of spaces alone counts as empty and keeps the dialog open. The text itself stays
    // untrimmed, so " Li " is accepted and read back with its spaces.
    if (Edit2->text().trimmed().isEmpty()) {
        Dialogs::message(QStringLiteral("员工姓名不能为空！"), this);
        Edit2->setFocus();
        return;
    }
    accept();
}
