#pragma once

#include "platform/base/numbertext.h"

#include <QString>

class QLineEdit;

// The kinds of number an operator types, each with what a costume shop can
// mean by it. Every number field and grid cell of an editor is of one kind.
enum class NumberKind
{
    Quantity,        // goods rented or reserved, a stock set by hand, a counted stock, stock limits
    SignedQuantity,  // goods taken into stock or moved, an opening stock: below 0 they go the other way
    Price,           // a unit price: per day of rent, of purchase, of a category
    Amount,          // money typed or summed on a line: discounts, deposits, recharges, fees
    Total,           // money worked out, below 0 when a discount or deposit exceeds it; a receipt, below 0 a refund
    Days,            // days of rent, fractions of a day included
    Discount,        // 打几折: tenths of the price, 10 is none
    Rate,            // a tax rate as a factor, 0.06 for six per cent
    Points,          // a customer's points
};

// Sign, bound and decimals of a kind.
const NumberRule &RuleOf(NumberKind kind);

// Why a typed text or a value is no number of `kind` ("数量不能小于0！",
// "数量不能大于100000！", "税率不是有效的数字！"); empty when it is one. An
// empty text is taken: what it means is the caller's.
QString NumberRefusal(NumberKind kind, const QString &caption, const QString &text);
QString NumberRefusal(NumberKind kind, const QString &caption, double value);

// A header field of `kind`: a text out of it is refused when the operator
// leaves the field (RefuseBadNumberOnLeaving).
void RefuseBadNumberOnLeaving(QLineEdit *field, const QString &caption, NumberKind kind);
