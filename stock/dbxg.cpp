/*
 * Builds the small dialog for editing one transfer line and holds no data logic: the fields start
 * empty, nothing is loaded or saved here, and the caller exchanges values through the public
 * widgets.
 */
#include "stock/dbxg.h"

#include "core/numberkinds.h"
#include "platform/ui/formbehaviour.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

TFormdbxg *Formdbxg = nullptr;

TFormdbxg::TFormdbxg(QWidget *owner)
    : SmallDialog(QStringLiteral("调拨修改"), QStringLiteral("确定"), QStringLiteral("取消"), owner)
{
    KeepOpenOnEscape(this);
    auto *group = new QGroupBox(QStringLiteral("输入一行入库单"), this);
    auto *fields = new QFormLayout(group);
    const auto edit = [group](const char *name, bool readOnly) {
        auto *field = new QLineEdit(group);
        field->setObjectName(name);
        field->setReadOnly(readOnly);
        return field;
    };
    Edit6 = edit("Edit6", true);
    Edit7 = edit("Edit7", true);
    Edit8 = edit("Edit8", true);
    ComboBox1 = new QComboBox(group);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setEditable(true);
    Edit12 = edit("Edit12", false);
    RefuseBadNumberOnLeaving(Edit12, QStringLiteral("数量"), NumberKind::SignedQuantity);
    fields->addRow(QStringLiteral("商品编号"), Edit6);
    fields->addRow(QStringLiteral("商品名称"), Edit7);
    fields->addRow(QStringLiteral("型号规格"), Edit8);
    fields->addRow(QStringLiteral("单位"), ComboBox1);
    fields->addRow(QStringLiteral("数量"), Edit12);
    Edit15 = edit("Edit15", false);
    Edit2 = edit("Edit2", false);
    eyxrq = edit("eyxrq", false);
    eph = edit("eph", false);
    // These have no row in the form layout but are children of the group, so without hide() they
    // would appear over its top left corner; hidden, they still keep their text.
    for (QLineEdit *carried : {Edit15, Edit2, eyxrq, eph})
        carried->hide();
    body()->addWidget(group);
    resize(420, 260);
    Formdbxg = this;
}

TFormdbxg::~TFormdbxg()
{
    // Leaves the pointer alone if a later dialog has replaced it.
    if (Formdbxg == this)
        Formdbxg = nullptr;
}
