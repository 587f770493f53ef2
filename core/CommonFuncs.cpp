#include "core/CommonFuncs.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

double RoundDecimals(int n, double x)
{
    if (n < 0 || n > 18 || !std::isfinite(x))
        return x;
    long long factor = 1;
    for (int i = 0; i < n; ++i)
        factor *= 10;
    // Extended precision keeps x * factor exact enough that 1.005 stays below its
    // halfway point, as it is in binary.
    const long double scaled = static_cast<long double>(x) * factor;
    // Past 2^63 a double has no digits left below 10^-n to drop.
    if (std::fabs(scaled) >= 9.2e18L)
        return x;
    const long long whole = std::llrint(scaled);   // round-to-nearest-even mode
    return static_cast<double>(static_cast<long double>(whole) / factor);
}

namespace {

const QString capitalDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
const QString smallUnits[4] = {QString(), QStringLiteral("拾"), QStringLiteral("佰"),
                               QStringLiteral("仟")};
// The unit closing each group of four digits, from the units group upward.
const QString groupUnits[4] = {QStringLiteral("元"), QStringLiteral("万"), QStringLiteral("亿"),
                               QStringLiteral("万")};
constexpr int maxIntegerDigits = 16;

// Adds one to a text of decimal digits.
QString incremented(QString digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != '9') {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
        digits[i] = '0';
    }
    return '1' + digits;
}

struct Amount
{
    bool negative = false;
    QString integer;    // no leading zeros; "0" for none
    QString decimals;   // at most two digits
};

bool parseAmount(const QString &text, Amount &amount)
{
    static const QRegularExpression plain(QStringLiteral(R"(^([+-]?)(\d*)(?:\.(\d*))?$)"));
    QRegularExpressionMatch match = plain.match(text);
    if (!match.hasMatch() || match.captured(2).size() + match.captured(3).size() == 0) {
        // Exponent forms and the like: through the number they stand for.
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (!ok || !std::isfinite(value))
            return false;
        match = plain.match(QString::number(value, 'f', 2));
        if (!match.hasMatch())
            return false;
    }
    amount.negative = match.captured(1) == "-";
    QString integer = match.captured(2);
    QString decimals = match.captured(3);
    if (decimals.size() > 2) {
        const bool up = decimals[2] >= '5';
        decimals.truncate(2);
        if (up) {
            const QString sum = incremented(integer + decimals);
            integer = sum.left(sum.size() - 2);
            decimals = sum.right(2);
        }
    }
    while (integer.size() > 1 && integer.front() == '0')
        integer.remove(0, 1);
    if (integer.isEmpty())
        integer = QStringLiteral("0");
    amount.integer = integer;
    amount.decimals = decimals;
    return true;
}

}

QString AmountInCapitals(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("整");
    Amount amount;
    if (!parseAmount(trimmed, amount) || amount.integer.size() > maxIntegerDigits)
        return {};

    const QChar zeroMark = capitalDigits[0];
    const QString yi = QStringLiteral("亿");
    QString result;
    bool pendingZero = false;

    const qsizetype m = amount.integer.size();
    for (qsizetype i = 0; i < m; ++i) {
        const int digit = amount.integer[i].digitValue();
        const qsizetype p = m - 1 - i;
        const bool groupEnd = p % 4 == 0;
        if (digit != 0) {
            if (pendingZero)
                result += zeroMark;
            result += capitalDigits[digit];
            result += groupEnd ? groupUnits[p / 4] : smallUnits[p % 4];
            pendingZero = false;
        } else {
            pendingZero = true;
            // A group with a non-zero digit still gets its unit; an all-zero
            // group of ten-thousands follows its 亿 without one.
            if (p == 0 || (groupEnd && !result.endsWith(yi)))
                result += groupUnits[p / 4];
        }
    }

    const QString decimalUnits[2] = {QStringLiteral("角"), QStringLiteral("分")};
    for (qsizetype i = 0; i < amount.decimals.size(); ++i) {
        const int digit = amount.decimals[i].digitValue();
        if (digit != 0) {
            if (pendingZero && i == 1)
                result += zeroMark;
            result += capitalDigits[digit];
            result += decimalUnits[i];
            pendingZero = false;
        } else {
            pendingZero = true;
        }
    }

    if (!result.contains(decimalUnits[0]) && !result.contains(decimalUnits[1]))
        result += QStringLiteral("整");
    const auto isNonZero = [](QChar c) { return c != '0'; };
    const bool nonZero = std::any_of(amount.integer.begin(), amount.integer.end(), isNonZero)
                         || std::any_of(amount.decimals.begin(), amount.decimals.end(), isNonZero);
    if (amount.negative && nonZero)
        result.prepend(QStringLiteral("负"));
    return result;
}

void NumericKeyFilter(QChar &key)
{
    const char16_t code = key.unicode();
    const bool passes = (code >= '0' && code <= '9') || code == '-' || code == '.' || code == 8
                        || code == 27;
    if (!passes)
        key = QChar(0);
}
