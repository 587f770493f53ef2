/*
 * Recomputes linked money fields from their textChanged signals, so that the setText of one step
 * starts the next one. The steps run nested inside setText, and a text that stays the same ends
 * the cascade.
 */
#include "slips/moneychain.h"

#include "core/CommonFuncs.h"
#include "core/dbware.h"

#include <QLineEdit>

namespace {

// The neutral value into an empty field; that field's own step runs on it.
void fillEmpty(QLineEdit *field, const QString &neutral)
{
    if (field->text().isEmpty())
        field->setText(neutral);
}

}

MoneyChain::MoneyChain(const Fields &fields, QObject *parent)
    : QObject(parent)
    , m_fields(fields)
{
    // The tax step is called directly as well, because the discount step may leave the amount
    // after discount unchanged and then sends no signal.
    connect(fields.total, &QLineEdit::textChanged, this, [this] {
        discountStep();
        taxStep();
    });
    connect(fields.discountAmount, &QLineEdit::textChanged, this, &MoneyChain::discountStep);
    connect(fields.tenths, &QLineEdit::textChanged, this, &MoneyChain::discountStep);
    connect(fields.afterDiscount, &QLineEdit::textChanged, this, &MoneyChain::taxStep);
    connect(fields.taxRate, &QLineEdit::textChanged, this, &MoneyChain::taxStep);
    // Without a receivable the deposit may be null too, so neither is touched.
    if (fields.receivable) {
        connect(fields.totalWithTax, &QLineEdit::textChanged, this, &MoneyChain::receivableStep);
        connect(fields.deposit, &QLineEdit::textChanged, this, &MoneyChain::receivableStep);
    }
}

void MoneyChain::discountStep()
{
    const Fields &f = m_fields;
    fillEmpty(f.tenths, "10");
    fillEmpty(f.total, "0");
    const std::optional<double> total = StrToFloat(f.total->text());
    const std::optional<double> tenths = StrToFloat(f.tenths->text());
    const std::optional<double> discount =
        f.discountAmount->text().isEmpty() ? std::optional<double>(0) : StrToFloat(f.discountAmount->text());
    if (!total || !tenths || !discount)
        return;
    // For a member, 1000 less 100 at 9 tenths is 900 * 9 / 10 = 810; for others it stays 900.
    const double after = f.member->text() == QStringLiteral("是") ? (*total - *discount) * *tenths / 10
                                                                   : *total - *discount;
    f.afterDiscount->setText(FloatToStr(RoundDecimals(2, after)));
}

void MoneyChain::taxStep()
{
    const Fields &f = m_fields;
    fillEmpty(f.afterDiscount, "0");
    fillEmpty(f.taxRate, "0");
    fillEmpty(f.tax, "0");
    const std::optional<double> amount = StrToFloat(f.afterDiscount->text());
    const std::optional<double> rate = StrToFloat(f.taxRate->text());
    if (!amount || !rate)
        return;
    // The rate is a factor, so 810 at 0.06 gives a tax of 48.6 and a total of 858.6. This step
    // rounds neither.
    const double tax = *amount * *rate;
    f.tax->setText(FloatToStr(tax));
    f.totalWithTax->setText(FloatToStr(*amount + tax));
}

void MoneyChain::receivableStep()
{
    const Fields &f = m_fields;
    fillEmpty(f.totalWithTax, "0");
    fillEmpty(f.deposit, "0");
    const std::optional<double> total = StrToFloat(f.totalWithTax->text());
    const std::optional<double> deposit = StrToFloat(f.deposit->text());
    if (!total || !deposit)
        return;
    f.receivable->setText(FloatToStr(*total - *deposit));
}
