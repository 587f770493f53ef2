/*
 * Asks for an old password and a new one typed twice, and closes as accepted only after
 * BitBtn1Click has passed its checks. Enter walks from Edit1 through Edit2 to Edit3 and there runs
 * the same checks as the button. Nothing is compared with a stored password or saved here; the
 * caller reads OldPassword and NewPassword after acceptance. The constructor publishes the dialog
 * in mmlr1_fm and the destructor withdraws it.
 */
#include "core/mmlr1.h"

#include "core/CommonFuncs.h"
#include "core/Dialog.h"
#include "core/FormFrame.h"
#include "core/KeyPress.h"
#include "core/initdb.h"
#include "platform/ui/dialogs.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

Tmmlr1_fm *mmlr1_fm = nullptr;

namespace {

QLineEdit *passwordField(QWidget *owner, const char *name)
{
    auto *field = new QLineEdit(owner);
    field->setObjectName(name);
    field->setEchoMode(QLineEdit::Password);
    field->setMaxLength(7);
    return field;
}

}

Tmmlr1_fm::Tmmlr1_fm(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("密码录入框"));

    Edit1 = passwordField(this, "Edit1");
    Edit2 = passwordField(this, "Edit2");
    Edit3 = passwordField(this, "Edit3");
    Label4 = new QLabel(QStringLiteral("提示：密码为数字,且最长不超过7位！"), this);
    Label5 = new QLabel(QStringLiteral("注：admin用户的默认密码为%1").arg(DefaultAdminPassword()), this);
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName("BitBtn1");
    // Push buttons in a QDialog are auto-default, so Enter in a field could also press 确定. With
    // that off, Enter is left to the key handlers below, which move the focus first.
    BitBtn1->setAutoDefault(false);

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("请输入你的旧密码:"), Edit1);
    fields->addRow(QStringLiteral("请确认你的新密码:"), Edit2);
    fields->addRow(QStringLiteral("请确认你的新密码:"), Edit3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(Label4);
    layout->addWidget(Label5);
    layout->addLayout(buttons);

    PopupMenu1 = new QMenu(this);
    N1 = PopupMenu1->addAction(QStringLiteral("退出"));
    N1->setObjectName("N1");
    N1->setShortcut(Qt::Key_Escape);
    // The action is added to the dialog as well as to the menu, so that its Esc shortcut belongs
    // to the window and does not depend on the popup being open.
    addAction(N1);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(mapToGlobal(at)); });
    connect(N1, &QAction::triggered, this, &QDialog::reject);

    OnKeyPress(Edit1, [this](QChar &key) { Edit1KeyPress(key); });
    OnKeyPress(Edit2, [this](QChar &key) { Edit2KeyPress(key); });
    OnKeyPress(Edit3, [this](QChar &key) { Edit3KeyPress(key); });
    connect(BitBtn1, &QPushButton::clicked, this, &Tmmlr1_fm::BitBtn1Click);

    mmlr1_fm = this;
}

Tmmlr1_fm::~Tmmlr1_fm()
{
    // If a second dialog was created meanwhile, the pointer is already its own, and destroying the
    // first must not clear it.
    if (mmlr1_fm == this)
        mmlr1_fm = nullptr;
}

QString Tmmlr1_fm::OldPassword() const
{
    return Edit1->text();
}

QString Tmmlr1_fm::NewPassword() const
{
    // Either new field would do after acceptance, since BitBtn1Click accepts only when Edit2 and
    // Edit3 are equal.
    return Edit3->text();
}

void Tmmlr1_fm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CentreOnScreen(this);
}

void Tmmlr1_fm::Edit1KeyPress(QChar &key)
{
    if (key == QChar('\r')) {
        key = QChar(0);
        // An empty field keeps the focus, so Enter cannot skip it.
        if (!Edit1->text().isEmpty())
            Edit2->setFocus();
        return;
    }
    PasswordKeyPress(key, this);
}

void Tmmlr1_fm::Edit2KeyPress(QChar &key)
{
    if (key == QChar('\r')) {
        key = QChar(0);
        if (!Edit2->text().isEmpty())
            Edit3->setFocus();
        return;
    }
    PasswordKeyPress(key, this);
}

void Tmmlr1_fm::Edit3KeyPress(QChar &key)
{
    if (key == QChar('\r')) {
        key = QChar(0);
        BitBtn1Click();
        return;
    }
    NumericKeyFilter(key);
}

// The checks run in field order and stop at the first failure, which shows its message, focuses
// the field concerned and leaves the dialog open. With Edit1 filled and Edit2 empty, the focus
// goes to Edit2 and Edit3 is not looked at yet.
void Tmmlr1_fm::BitBtn1Click()
{
    const QString system = QStringLiteral("系统");
    const QString entry = QStringLiteral("密码录入");
    if (Edit1->text().isEmpty()) {
        Dialogs::information(system, QStringLiteral("请重输新密码！"), this);
        Edit1->setFocus();
        return;
    }
    if (Edit2->text().isEmpty()) {
        Dialogs::information(system, QStringLiteral("请输入新确认密码！"), this);
        Edit2->setFocus();
        return;
    }
    if (Edit3->text().isEmpty()) {
        Dialogs::information(entry, QStringLiteral("请重输确认密码！"), this);
        Edit3->setFocus();
        return;
    }
    // The fields' key rule, for text pasted past it; the confirmation must match the new one.
    for (QLineEdit *field : {Edit1, Edit2}) {
        if (!IsPasswordText(field->text())) {
            Dialogs::information(entry, PasswordRule, this);
            field->setFocus();
            return;
        }
    }
    // Edit3 needs no key-rule check of its own: once it equals Edit2, it holds a text that has
    // already passed.
    if (Edit2->text() != Edit3->text()) {
        Dialogs::information(entry, QStringLiteral("新密码与确认密码不相符,请重输！"), this);
        Edit3->setFocus();
        return;
    }
    accept();
}
