/*
 * Runs the dialog that records member recharges one after another. The constructor builds the
 * fields and wires keys, focus changes and buttons; a lookup fills the read-only member fields,
 * and editing the code by hand empties them again. The save checks the field texts, turns them
 * into a RechargeRecord for SaveRecharge and, once it is stored, reads the recharge list again and
 * clears the fields for the next member. An opener can set the date before exec(); a date left
 * empty becomes today's when saving.
 */
#include "finance/ykcz.h"

#include "core/FormFrame.h"
#include "core/KeyPress.h"
#include "core/Pickdate.h"
#include "core/dbware.h"
#include "core/CommonFuncs.h"
#include "core/numberkinds.h"
#include "finance/rechargestore.h"
#include "masterdata/command.h"
#include "masterdata/dckhtqb.h"
#include "platform/base/abridged.h"
#include "platform/base/clock.h"
#include "platform/db/dataset.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/fieldbutton.h"
#include "platform/ui/formbehaviour.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

TFormykcz *Formykcz = nullptr;

namespace {

QString today()
{
    return Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
}

}

TFormykcz::TFormykcz(QWidget *owner)
    : QDialog(owner)
{
    KeepOpenOnEscape(this);
    setWindowTitle(QStringLiteral("会员充值管理"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *grid = new QGridLayout;
    int row = 0;
    // Adds a captioned row and returns its field. `row` is captured by reference and has already
    // moved on when the call returns, so `row - 1` below means the row of the field just made,
    // where its ">>>" button goes in column 2.
    const auto field = [&](const char *name, const QString &caption, bool readOnly) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setReadOnly(readOnly);
        grid->addWidget(new QLabel(caption, this), row, 0, Qt::AlignRight);
        grid->addWidget(edit, row, 1);
        ++row;
        return edit;
    };
    const auto button = [this](const char *name, const QString &caption) {
        auto *made = new QPushButton(caption, this);
        made->setObjectName(name);
        // A push button in a QDialog is auto-default unless told otherwise, so Enter in a field
        // could press one; here Enter belongs to the key handlers below.
        made->setAutoDefault(false);
        return made;
    };
    Edit1 = field("Edit1", QStringLiteral("客户编号"), false);
    BitBtn2 = button("BitBtn2", ">>>");
    grid->addWidget(BitBtn2, row - 1, 2);
    Edit2 = field("Edit2", QStringLiteral("客户名称"), true);
    efydj = field("efydj", QStringLiteral("会员等级"), true);
    ezk = field("ezk", QStringLiteral("打几折"), true);
    elxdh = field("elxdh", QStringLiteral("联系电话"), true);
    Edit3 = field("Edit3", QStringLiteral("充值前余额"), true);
    Edit4 = field("Edit4", QStringLiteral("本次充值金额"), false);
    ekxhje = field("ekxhje", QStringLiteral("本次可消费金额"), false);
    RefuseBadNumberOnLeaving(Edit4, QStringLiteral("本次充值金额"), NumberKind::Amount);
    RefuseBadNumberOnLeaving(ekxhje, QStringLiteral("本次可消费金额"), NumberKind::Amount);
    Edit5 = field("Edit5", QStringLiteral("备注"), false);
    Edit5->setMaxLength(200);
    Edit7 = field("Edit7", QStringLiteral("充值日期"), false);
    BitBtn3 = button("BitBtn3", ">>>");
    grid->addWidget(BitBtn3, row - 1, 2);
    BitBtn1 = button("BitBtn1", QStringLiteral("确定"));
    BitBtn1->hide();
    spSkinButton2 = button("spSkinButton2", QStringLiteral("确定"));
    spSkinButton1 = button("spSkinButton1", QStringLiteral("返回"));
    FieldsAboveButtons(this, grid, {spSkinButton2, spSkinButton1});
    // Has to follow FieldsAboveButtons: the dialog has no layout of its own before that call, and
    // layout() would be null.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    BitBtn2->hide();
    BitBtn3->hide();
    ShowButtonWhileFocused(Edit1, BitBtn2);
    ShowButtonWhileFocused(Edit7, BitBtn3);

    // Enter moves on through the fields; in 客户编号 it looks the member up,
    // in 备注 it saves.
    const auto enter = [](const std::function<void()> &then) {
        // `then` is copied into the returned handler, which is still needed after this call has
        // ended. Keys other than Enter pass through unchanged.
        return [then](QChar &key) {
            if (key != '\r')
                return;
            key = QChar(0);
            then();
        };
    };
    OnKeyPress(Edit1, enter([this] { BitBtn2Click(); }));
    OnKeyPress(Edit2, enter([this] { Edit3->setFocus(); }));
    OnKeyPress(elxdh, enter([this] { Edit3->setFocus(); }));
    OnKeyPress(Edit3, enter([this] { Edit4->setFocus(); }));
    OnKeyPress(Edit4, enter([this] { Edit5->setFocus(); }));
    OnKeyPress(Edit5, enter([this] { BitBtn1Click(); }));
    // QLineEdit has no signal for gaining the focus, so eventFilter watches this field for it.
    ekxhje->installEventFilter(this);
    // A code typed over a member taken earlier is no longer that member.
    connect(Edit1, &QLineEdit::textEdited, this, &TFormykcz::clearMember);

    connect(BitBtn2, &QPushButton::clicked, this, &TFormykcz::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TFormykcz::BitBtn3Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormykcz::BitBtn1Click);
    connect(spSkinButton2, &QPushButton::clicked, this, &TFormykcz::BitBtn1Click);
    connect(spSkinButton1, &QPushButton::clicked, this, &QDialog::reject);

    Formykcz = this;
}

TFormykcz::~TFormykcz()
{
    // If a later dialog has taken over the pointer, it stays with that one.
    if (Formykcz == this)
        Formykcz = nullptr;
}

void TFormykcz::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CentreOnScreen(this);
    if (FirstShow(event, m_shown))
        FormShow();
}

bool TFormykcz::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ekxhje && event->type() == QEvent::FocusIn)
        ekxhjeEnter();
    // The focus event is passed on after the amount has been offered, so the field still handles
    // it in the usual way.
    return QDialog::eventFilter(watched, event);
}

void TFormykcz::FormShow()
{
    // Edit7 is not in this list: the recharge list sets the date before exec(), and clearing it on
    // the first show would lose it.
    for (QLineEdit *edit : {Edit1, Edit2, Edit3, Edit4, Edit5, efydj, ezk, ekxhje})
        edit->clear();
    Edit1->setFocus();
}

// The save copies name, grade, discount and phone from these fields into the record, so leftovers
// would store one member's details under another's code. Edit1 is left alone because the operator
// is typing in it, and the amounts stay too.
void TFormykcz::clearMember()
{
    for (QLineEdit *edit : {Edit2, efydj, ezk, elxdh, Edit3})
        edit->clear();
}

// Returns void so that a check in the save can report and leave in one statement, `return
// refuse(...)`, with the cursor in the field to correct.
void TFormykcz::refuse(const QString &message, QLineEdit *field)
{
    Dialogs::message(message, this);
    field->setFocus();
}

// The member lookup: one member found is taken at once, several are offered.
void TFormykcz::BitBtn2Click()
{
    // Stays empty if the lookup ends without a result. An empty optional equals no LookupOutcome,
    // so neither branch below runs and the focus is not moved.
    std::optional<LookupOutcome> outcome;
    RunCommand(this, [this, &outcome] {
        outcome = LookUpMember(Edit1->text(), this, [this](const DataSet &member) {
            // setText does not emit textEdited, so putting the full code here does not set off
            // clearMember and wipe the fields filled next.
            Edit1->setText(member.text("khbh"));
            Edit2->setText(member.text("khmc"));
            elxdh->setText(member.text("lxdh"));
            efydj->setText(member.text("fydj"));
            Edit3->setText(FloatToStr(member.number("ye")));
            ezk->setText(FloatToStr(member.number("zk")));
        });
    });
    BitBtn2->hide();
    if (outcome == LookupOutcome::NoMatch) {
        Edit2->setFocus();
        Dialogs::message(QStringLiteral("没有查询到您需要的数据！"), this);
    } else if (outcome == LookupOutcome::Taken) {
        Edit4->setFocus();
    }
}

void TFormykcz::BitBtn3Click()
{
    PickDate(Edit7, this);
    BitBtn3->hide();
}

// Entering the spendable amount while it is empty or "0" offers the amount paid.
void TFormykcz::ekxhjeEnter()
{
    // With 500 paid, an empty field or "0" becomes 500, while an amount such as 600 typed earlier
    // is kept.
    if (ekxhje->text().isEmpty() || ekxhje->text() == "0")
        ekxhje->setText(Edit4->text());
}

// Reached from 确定, the hidden BitBtn1 and Enter in 备注. The order is: required fields, defaults for
// empty ones, conversion to numbers, limits, date, and only then the store. A refusal on the way
// leaves the typed values in place for correction.
void TFormykcz::BitBtn1Click()
{
    if (Edit1->text().isEmpty())
        return refuse(QStringLiteral("客户编号不能为空！"), Edit1);
    if (Edit4->text().isEmpty())
        return refuse(QStringLiteral("本次充值金额不能为空！"), Edit4);
    if (Edit4->text() == "0")
        return refuse(QStringLiteral("本次充值金额不能0！"), Edit4);
    if (Edit7->text().isEmpty())
        Edit7->setText(today());
    // The discount is empty when a code was typed without a lookup, and "0" lets the conversion
    // below succeed.
    if (ezk->text().isEmpty())
        ezk->setText("0");
    // Saved by Enter from 备注 the field was never entered: it takes what
    // entering it would have given.
    if (ekxhje->text().isEmpty())
        ekxhje->setText(Edit4->text());

    // A bad discount sends the cursor to Edit1, not to ezk: ezk is read-only and gets its value
    // from the member lookup, so a new lookup is the way to change it.
    const std::optional<double> discount = StrToFloat(ezk->text());
    if (!discount)
        return refuse(QStringLiteral("打几折“%1”不是有效的数字！").arg(Quoted(ezk->text())), Edit1);
    const std::optional<double> paid = StrToFloat(Edit4->text());
    if (!paid)
        return refuse(QStringLiteral("本次充值金额“%1”不是有效的数字！").arg(Quoted(Edit4->text())), Edit4);
    const std::optional<double> spendable = StrToFloat(ekxhje->text());
    if (!spendable)
        return refuse(QStringLiteral("本次可消费金额“%1”不是有效的数字！").arg(Quoted(ekxhje->text())), ekxhje);
    if (const QString refusal = NumberRefusal(NumberKind::Discount, QStringLiteral("打几折"), *discount);
        !refusal.isEmpty())
        return refuse(refusal, Edit1);
    if (const QString refusal = NumberRefusal(NumberKind::Amount, QStringLiteral("本次充值金额"), *paid);
        !refusal.isEmpty())
        return refuse(refusal, Edit4);
    if (const QString refusal = NumberRefusal(NumberKind::Amount, QStringLiteral("本次可消费金额"), *spendable);
        !refusal.isEmpty())
        return refuse(refusal, ekxhje);
    const QDateTime date = Sql::toDateTime(Edit7->text());
    if (!date.isValid())
        return refuse(QStringLiteral("充值日期“%1”不是有效的日期，格式如：2028-09-01").arg(Quoted(Edit7->text())), Edit7);

    // The balance shown in Edit3 is not passed on, since it may be out of date by now; the save
    // reports the balances it worked with in `before` and `after`.
    const RechargeRecord recharge{.member = Edit1->text(),
                                  .name = Edit2->text(),
                                  .grade = efydj->text(),
                                  .discount = *discount,
                                  .phone = elxdh->text(),
                                  .paid = *paid,
                                  .spendable = *spendable,
                                  .date = date,
                                  .remark = Edit5->text(),
                                  .operatorName = CurrentUserName};
    // Stays empty when the save does not run to its end. The method then leaves without clearing
    // anything, so the operator still has the entries.
    std::optional<RechargeSaved> stored;
    RunCommand(this, [&] { stored = SaveRecharge(dbhouse->adoconn, recharge, NextRechargeNo); });
    if (!stored)
        return;
    // A refusal carries its own text and is tested before `saved`; without one, `saved` being
    // false means that no customer has this code.
    if (!stored->refused.isEmpty())
        return refuse(stored->refused, ekxhje);
    if (!stored->saved)
        return refuse(QStringLiteral("没有编号为“%1”的客户，请按回车或点“>>>”查询会员！").arg(Quoted(Edit1->text())), Edit1);
    // Replaces the balance from the lookup with the one the save started from, so the field agrees
    // with the new balance in the message.
    Edit3->setText(FloatToStr(stored->before));
    // The list behind shows the new recharge at once; a failure to read it
    // again cannot undo the stored recharge.
    RunCommand(this, [] {
        // Without SQL text the list has not run a query yet, and there is nothing to read again.
        DataSet &qfyczcx = *dbhouse->qfyczcx;
        if (!qfyczcx.sql().trimmed().isEmpty())
            qfyczcx.requery();
    });
    Dialogs::message(QStringLiteral("充值成功\r\n当前余额为：") + FloatToStr(stored->after), this);
    for (QLineEdit *edit : {Edit1, Edit2, Edit3, Edit4, Edit5, efydj, ezk, elxdh, ekxhje})
        edit->clear();
    // The date goes back to today instead of being cleared, so a back-dated recharge does not pass
    // its date on to the next one.
    Edit7->setText(today());
    Edit1->setFocus();
}
