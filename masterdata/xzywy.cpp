/*
 * Adds or changes a salesperson in dd_ywyb, with the name as the key. The caller empties the
 * fields with ini or loads a row with fillFrom; save looks the name up, updates or inserts
 * accordingly, and refreshes the shared list qywycx. An update closes the dialog, an insert clears
 * it for the next person.
 */
#include "masterdata/xzywy.h"

#include "core/dbware.h"
#include "masterdata/command.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formbehaviour.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Points to the latest dialog created; the destructor resets it only if no newer one has taken its
// place.
TFormxzywy *Formxzywy = nullptr;

TFormxzywy::TFormxzywy(QWidget *owner)
    : QDialog(owner)
{
    KeepOpenOnEscape(this);
    setWindowTitle(QStringLiteral("编辑业务员"));
    auto field = [this](const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(name);
        return edit;
    };
    Edit1 = field("Edit1");
    Edit2 = field("Edit2");
    Edit3 = field("Edit3");
    Edit4 = field("Edit4");
    BitBtn1 = new QPushButton(QStringLiteral("保存"), this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn2 = new QPushButton(QStringLiteral("返回"), this);
    BitBtn2->setObjectName("BitBtn2");
    for (QPushButton *button : {BitBtn1, BitBtn2})
        button->setAutoDefault(false);

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("姓名"), Edit1);
    fields->addRow(QStringLiteral("联系电话"), Edit2);
    fields->addRow(QStringLiteral("身份证号"), Edit3);
    fields->addRow(QStringLiteral("住址"), Edit4);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // Ties the dialog to the size its layout asks for, so the operator cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BitBtn1, &QPushButton::clicked, this, &TFormxzywy::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    Formxzywy = this;
}

TFormxzywy::~TFormxzywy()
{
    if (Formxzywy == this)
        Formxzywy = nullptr;
}

void TFormxzywy::ini()
{
    for (QLineEdit *edit : {Edit1, Edit2, Edit3, Edit4})
        edit->clear();
}

// Loads the four columns that save() writes, and keeps no record of the name loaded.
void TFormxzywy::fillFrom(const DataSet &row)
{
    Edit1->setText(row.text("xm"));
    Edit2->setText(row.text("lxdh"));
    Edit3->setText(row.text("sfzh"));
    Edit4->setText(row.text("addr"));
}

void TFormxzywy::BitBtn1Click()
{
    RunCommand(this, [this] { save(); });
}

void TFormxzywy::save()
{
    if (Edit1->text().trimmed().isEmpty()) {
        Dialogs::message(QStringLiteral("姓名不能为空！"), this);
        return;
    }
    Connection &db = dbhouse->adoconn;
    const QVariantMap values{
        {"xm", Edit1->text()}, {"lxdh", Edit2->text()}, {"sfzh", Edit3->text()}, {"addr", Edit4->text()}};
    // The name in the field alone decides between update and insert: one that is not stored yet
    // adds a row, even when the fields were filled from another person. The result is taken before
    // the write, because afterwards the name would exist in either case.
    const bool stored =
        db.scalar("select count(*) as expr1001 from dd_ywyb where xm= :xm ", {{"xm", Edit1->text()}}).toInt() != 0;
    if (stored)
        db.execute("update  dd_ywyb set lxdh= :lxdh,sfzh= :sfzh,addr= :addr where xm= :xm ", values);
    else
        db.execute("insert into dd_ywyb(xm,lxdh,sfzh,addr) values(:xm,:lxdh,:sfzh,:addr)", values);
    DataSet &qywycx = *dbhouse->qywycx;
    // The list may not have been given a statement yet, and then there is nothing to run again.
    if (!qywycx.sql().trimmed().isEmpty())
        qywycx.requery();
    if (stored) {
        Dialogs::message(QStringLiteral("修改成功！"), this);
        accept();
    } else {
        // Cleared before the message, so the form is ready for the next name once it is confirmed.
        ini();
        Dialogs::message(QStringLiteral("新增保存成功！"), this);
    }
}
