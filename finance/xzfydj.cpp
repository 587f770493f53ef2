/*
 * Adds grades one after another while the dialog stays open. Saving checks both texts, converts
 * the discount, hands the grade to GradeStore and re-opens the list's query; then the fields are
 * emptied for the next grade. A refused or failed save keeps what was typed.
 */
#include "finance/xzfydj.h"

#include "core/CommonFuncs.h"
#include "core/FormFrame.h"
#include "core/KeyPress.h"
#include "core/dbware.h"
#include "core/numberkinds.h"
#include "finance/gradestore.h"
#include "masterdata/command.h"
#include "platform/base/abridged.h"
#include "platform/db/dataset.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formbehaviour.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFormxzfydj *Formxzfydj = nullptr;

TFormxzfydj::TFormxzfydj(QWidget *owner)
    : QDialog(owner)
{
    KeepOpenOnEscape(this);
    setWindowTitle(QStringLiteral("新增会员等级"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName("Edit2");
    RefuseBadNumberOnLeaving(Edit2, QStringLiteral("打几折"), NumberKind::Discount);
    BitBtn1 = new QPushButton(QStringLiteral("保存"), this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn2 = new QPushButton(QStringLiteral("返回"), this);
    BitBtn2->setObjectName("BitBtn2");
    // Keeps Enter in a field from pressing a button, so a grade is saved only on purpose.
    for (QPushButton *button : {BitBtn1, BitBtn2})
        button->setAutoDefault(false);

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("会员等级"), Edit1);
    fields->addRow(QStringLiteral("打几折"), Edit2);
    fields->addRow(QString(), new QLabel(QStringLiteral("(填10为不折打)"), this));
    FieldsAboveButtons(this, fields, {BitBtn1, BitBtn2});

    OnKeyPress(Edit2, NumericKeyFilter);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormxzfydj::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    Formxzfydj = this;
}

TFormxzfydj::~TFormxzfydj()
{
    // Another dialog may have taken the pointer since; then it is left alone.
    if (Formxzfydj == this)
        Formxzfydj = nullptr;
}

void TFormxzfydj::iniClick()
{
    Edit1->clear();
    Edit2->clear();
}

// 保存: names and discounts are stored exactly as typed.
void TFormxzfydj::BitBtn1Click()
{
    if (Edit1->text().isEmpty()) {
        Dialogs::message(QStringLiteral("会员等级不能为空！"), this);
        return;
    }
    if (Edit2->text().isEmpty()) {
        Dialogs::message(QStringLiteral("打几折 不能为空！"), this);
        Edit2->setFocus();
        return;
    }
    // The field has its own check on leaving, but the number stored is the one converted here, so
    // it is checked once more.
    const std::optional<double> discount = StrToFloat(Edit2->text());
    if (!discount) {
        Dialogs::message(QStringLiteral("打几折“%1”不是有效的数字！").arg(Quoted(Edit2->text())), this);
        Edit2->setFocus();
        return;
    }
    if (const QString refusal = NumberRefusal(NumberKind::Discount, QStringLiteral("打几折"), *discount);
        !refusal.isEmpty()) {
        Dialogs::message(refusal, this);
        Edit2->setFocus();
        return;
    }
    // Set between the add and the requery: once the grade is stored, trouble in refreshing the
    // list does not make it count as unsaved.
    bool saved = false;
    RunCommand(this, [&] {
        GradeStore::add(dbhouse->adoconn, Edit1->text(), *discount);
        saved = true;
        DataSet &qywycx = *dbhouse->qywycx;
        // The list's query may have no statement yet, and then there is nothing to re-open.
        if (!qywycx.sql().trimmed().isEmpty())
            qywycx.requery();
    });
    if (!saved)
        return;
    iniClick();
    Dialogs::message(QStringLiteral("新增保存成功！"), this);
}
