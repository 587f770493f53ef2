#pragma once

#include <QString>

#include <cmath>
#include <optional>

// The one reading of a number typed or pasted into a field or a grid cell.
// Blanks around it are ignored; a sign, digits, one decimal point and an
// exponent are taken. Refused: thousands separators ("1,000"), "NaN", "inf"
// and "infinity" in any spelling, and values beyond a double. -0 reads as 0.
std::optional<double> ParseNumber(const QString &text);

// A whole number within [minimum, maximum], written without point or exponent
// ("12", " -3 "); nothing otherwise.
std::optional<qlonglong> ParseWholeNumber(const QString &text, qlonglong minimum, qlonglong maximum);

// A number as the program shows it: the shortest decimal text of up to 15
// significant digits, never in exponent form ("1000000000000000", "0.0001").
QString NumberToText(double value);

// A total of stored quantities or amounts as the operator should see it.
// The program stores them with at most 4 decimals, so their exact sum has no
// more; a sum of binary fractions (SQLite adds them as doubles) can be off in
// the 11th digit and would show as 4923.43000000001. A sum of products
// (quantity × cost) has the decimals of both: pass them as `decimals`.
double StoredTotal(double sum, int decimals = 4);

// What a typed number must be: within [minimum, maximum], with at most
// `decimals` digits after the point (any number of them when negative); with
// `positive`, 0 itself is refused. By default any finite number.
struct NumberRule
{
    double minimum = -HUGE_VAL;
    double maximum = HUGE_VAL;
    int decimals = -1;
    bool positive = false;
};

// Why a number is refused under `rule`, named by `caption` the way the
// operator sees it ("数量不能小于0！"); empty when it is taken.
QString NumberRefusal(const QString &caption, double value, const NumberRule &rule);
// The same for a typed text, which must first read as a number ("数量不是有效
// 的数字！"). An empty text is taken: what it means is the caller's.
QString NumberRefusal(const QString &caption, const QString &text, const NumberRule &rule);
