#include "core/numberkinds.h"

#include "platform/ui/formbehaviour.h"

#include <array>

namespace {

// Money stays within what AmountInCapitals spells on a printout (below 10^9),
// with room for the sums of a document. Prices and quantities are bounded so
// that a line of them cannot pass that either by much; a typed value beyond
// them is a slip of the keyboard.
constexpr double MaxMoney = 100000000;   // 1亿
constexpr double MaxQuantity = 100000;

const std::array<NumberRule, 9> Rules = {{
    /* Quantity */       {.minimum = 0, .maximum = MaxQuantity, .decimals = 3},
    /* SignedQuantity */ {.minimum = -MaxQuantity, .maximum = MaxQuantity, .decimals = 3},
    /* Price */          {.minimum = 0, .maximum = 1000000, .decimals = 4},
    /* Amount */         {.minimum = 0, .maximum = MaxMoney, .decimals = 4},
    /* Total */          {.minimum = -MaxMoney, .maximum = MaxMoney, .decimals = 4},
    /* Days */           {.minimum = 0, .maximum = 3650, .decimals = 3, .positive = true},
    /* Discount */       {.minimum = 0, .maximum = 10, .decimals = 2},
    /* Rate */           {.minimum = 0, .maximum = 1, .decimals = 4},
    /* Points */         {.minimum = 0, .maximum = 1000000000, .decimals = 2},
}};

}

const NumberRule &RuleOf(NumberKind kind)
{
    return Rules.at(std::size_t(kind));
}

QString NumberRefusal(NumberKind kind, const QString &caption, const QString &text)
{
    return NumberRefusal(caption, text, RuleOf(kind));
}

QString NumberRefusal(NumberKind kind, const QString &caption, double value)
{
    return NumberRefusal(caption, value, RuleOf(kind));
}

void RefuseBadNumberOnLeaving(QLineEdit *field, const QString &caption, NumberKind kind)
{
    RefuseBadNumberOnLeaving(field, caption, RuleOf(kind));
}
