/*
 * Asks for a numeric password and supplies the key and text checks that go with it. Each key typed
 * in Edit1 passes through Edit1KeyPress, which handles Enter itself and leaves the rest to
 * PasswordKeyPress; a key set to 0 is dropped. The outcome is the dialog's accept or reject, and
 * Dialogfm points to the dialog built last while that one lives.
 */
#include "core/Dialog.h"

#include "core/KeyPress.h"
#include "platform/ui/dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

TDialogfm *Dialogfm = nullptr;

const QString PasswordRule = QStringLiteral("密码为数字，且最长为7位");

void PasswordKeyPress(QChar &key, QWidget *owner)
{
    const char16_t code = key.unicode();
    if ((code >= '0' && code <= '9') || code == 8 || code == 27 || code == '\r')
        return;
    // Cleared before the message opens, so the key is already refused while the user reads.
    key = QChar(0);
    Dialogs::message(PasswordRule, owner);
}

bool IsPasswordText(const QString &text)
{
    // Checks the length as well, which PasswordKeyPress leaves to the field's own limit; an empty
    // text passes.
    return text.size() <= 7 && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= '0' && c <= '9'; });
}

TDialogfm::TDialogfm(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("对话输入框"));

    Label1 = new QLabel(QStringLiteral("请输入密码"), this);
    Label2 = new QLabel(QStringLiteral("提示：密码为数字,且最长不超过7位！"), this);
    Label3 = new QLabel(this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setEchoMode(QLineEdit::Password);
    Edit1->setMaxLength(7);
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn2->setObjectName("BitBtn2");
    // Enter belongs to the field: it confirms only a typed password.
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label3);
    layout->addWidget(Label1);
    layout->addWidget(Edit1);
    layout->addWidget(Label2);
    layout->addLayout(buttons);

    OnKeyPress(Edit1, [this](QChar &key) { Edit1KeyPress(key); });
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    Dialogfm = this;
}

TDialogfm::~TDialogfm()
{
    // If a second dialog was built meanwhile, the pointer belongs to that one and must stay.
    if (Dialogfm == this)
        Dialogfm = nullptr;
}

void TDialogfm::Edit1KeyPress(QChar &key)
{
    if (key == QChar('\r')) {
        // Enter is used up even when the field is empty, so it neither confirms nor brings up the
        // rule.
        key = QChar(0);
        if (!Edit1->text().isEmpty())
            accept();
        return;
    }
    PasswordKeyPress(key, this);
}
