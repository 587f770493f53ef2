/*
 * Lets the operator edit a recharge's amounts, remark and date, and turns the text into a
 * RechargeChange before the dialog may close. Confirming arrives in done(), which asks
 * checkAndConvert(); that either fills change or refuses with a message and puts the focus on the
 * field to correct. The caller fills the fields first and reads change only after a confirmed
 * close. Nothing is written to the database here.
 */
#include "finance/xgykcz.h"

#include "core/Pickdate.h"
#include "core/dbware.h"
#include "core/numberkinds.h"
#include "platform/base/abridged.h"
#include "platform/base/clock.h"
#include "platform/db/connection.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/fieldbutton.h"
#include "platform/ui/formbehaviour.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <tuple>

TFormxgykcz *Formxgykcz = nullptr;

TFormxgykcz::TFormxgykcz(QWidget *owner)
    : SmallDialog(QStringLiteral("修改会员充值"), QStringLiteral("确定修改"), QStringLiteral("返回"), owner)
{
    KeepOpenOnEscape(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // With no default button, Enter in a field does not confirm the change.
    BitBtn1->setDefault(false);
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);
    auto *grid = new QGridLayout;
    int row = 0;
    // Adds one grid row and moves row on, so after a call the row just made is row - 1.
    const auto field = [&](const char *name, const QString &caption, bool readOnly) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setReadOnly(readOnly);
        grid->addWidget(new QLabel(caption, this), row, 0, Qt::AlignRight);
        grid->addWidget(edit, row, 1);
        ++row;
        return edit;
    };
    Edit1 = field("Edit1", QStringLiteral("客户编号"), true);
    Edit2 = field("Edit2", QStringLiteral("客户名称"), true);
    efydj = field("efydj", QStringLiteral("会员等级"), true);
    ezk = field("ezk", QStringLiteral("打几折"), true);
    Edit3 = field("Edit3", QStringLiteral("充值前余额"), true);
    Edit4 = field("Edit4", QStringLiteral("本次充值金额"), false);
    ekxhje = field("ekxhje", QStringLiteral("本次可消费金额"), false);
    RefuseBadNumberOnLeaving(Edit4, QStringLiteral("本次充值金额"), NumberKind::Amount);
    RefuseBadNumberOnLeaving(ekxhje, QStringLiteral("本次可消费金额"), NumberKind::Amount);
    Edit5 = field("Edit5", QStringLiteral("备注"), false);
    Edit5->setMaxLength(200);
    Edit7 = field("Edit7", QStringLiteral("充值日期"), false);
    BitBtn3 = new QPushButton(">>>", this);
    BitBtn3->setObjectName("BitBtn3");
    BitBtn3->setAutoDefault(false);
    BitBtn3->hide();
    // Here row - 1 is the row of Edit7, so this has to come before any further call of field().
    grid->addWidget(BitBtn3, row - 1, 2);
    body()->addLayout(grid);
    // The window keeps to the layout's size hint and follows it when the date button appears or
    // hides.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    ShowButtonWhileFocused(Edit7, BitBtn3);
    connect(BitBtn3, &QPushButton::clicked, this, [this] {
        PickDate(Edit7, this);
        BitBtn3->hide();
    });

    Formxgykcz = this;
}

TFormxgykcz::~TFormxgykcz()
{
    if (Formxgykcz == this)
        Formxgykcz = nullptr;
}

// Only a confirmation is checked. Returning without the base call keeps the dialog open with
// everything typed; any other result closes it whatever the fields hold.
void TFormxgykcz::done(int result)
{
    if (result == Confirmed && !checkAndConvert())
        return;
    SmallDialog::done(result);
}

void TFormxgykcz::refuse(const QString &message, QLineEdit *field)
{
    Dialogs::message(message, this);
    field->setFocus();
}

// The first failing check ends the run, and change is assigned only after the last one, so a
// refusal leaves it as it was.
bool TFormxgykcz::checkAndConvert()
{
    if (Edit1->text().isEmpty()) {
        // Edit1 is read-only, so the focus goes to the first field that can be edited.
        refuse(QStringLiteral("客户编号不能为空！"), Edit4);
        return false;
    }
    if (Edit4->text().isEmpty()) {
        refuse(QStringLiteral("本次充值金额不能为空！"), Edit4);
        return false;
    }
    if (Edit4->text() == "0") {
        refuse(QStringLiteral("本次充值金额不能0！"), Edit4);
        return false;
    }
    if (ekxhje->text() == "0") {
        refuse(QStringLiteral("本次可消费金额不能0！"), ekxhje);
        return false;
    }
    // The default goes into the field itself, so the operator sees it if a later check refuses.
    if (Edit7->text().isEmpty())
        Edit7->setText(Clock::today().toString(QStringLiteral("yyyy-MM-dd")));
    if (ekxhje->text().isEmpty())
        ekxhje->setText("0");
    const std::optional<double> paid = StrToFloat(Edit4->text());
    if (!paid) {
        refuse(QStringLiteral("本次充值金额“%1”不是有效的数字！").arg(Quoted(Edit4->text())), Edit4);
        return false;
    }
    const std::optional<double> spendable = StrToFloat(ekxhje->text());
    if (!spendable) {
        refuse(QStringLiteral("本次可消费金额“%1”不是有效的数字！").arg(Quoted(ekxhje->text())), ekxhje);
        return false;
    }
    // Both amounts are converted by now, and each is held to the same Amount bounds under its own
    // caption.
    for (const auto &[field, caption, value] : {std::tuple{Edit4, QStringLiteral("本次充值金额"), *paid},
                                                std::tuple{ekxhje, QStringLiteral("本次可消费金额"), *spendable}})
        if (const QString refusal = NumberRefusal(NumberKind::Amount, caption, value); !refusal.isEmpty()) {
            refuse(refusal, field);
            return false;
        }
    const QDateTime date = Sql::toDateTime(Edit7->text());
    if (!date.isValid()) {
        refuse(QStringLiteral("充值日期“%1”不是有效的日期，格式如：2028-09-01").arg(Quoted(Edit7->text())), Edit7);
        return false;
    }
    // The operator is left for the caller to fill in before ChangeRecharge(), which writes it to
    // czy.
    change = {.paid = *paid, .spendable = *spendable, .date = date, .remark = Edit5->text(), .operatorName = {}};
    return true;
}
