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

// The decimals a stored quantity or amount holds at most.
inline constexpr int StoredDecimals = 4;

// An exact decimal number: a whole count of units of 10^-scale. Totals of
// stored quantities and amounts are added so, in whole units of their last
// decimal, and shown from their digits: a sum of doubles is off in its last
// binary digits, which show as noise once the total has eight or more
// integer digits (86479528.5500069).
class Decimal
{
public:
    __extension__ using Units = __int128;

    Decimal() = default;
    Decimal(Units units, int scale) : m_units(units), m_scale(scale) {}
    // A value stored as a double with at most `scale` decimals, as that decimal.
    static Decimal fromStored(double value, int scale = StoredDecimals);
    // A value stored or worked out from stored ones (a tax, a quantity times
    // a price), as the decimal it stands for: to 8 decimals where a double
    // holds that many, else to StoredDecimals. Rounding it to fewer decimals
    // then rounds once: a tax of 1.00495 is 1.00, not 1.0050 and then 1.01.
    static Decimal fromValue(double value);
    // A count of units of 10^-scale written as a whole number ("-8647952855",
    // as the database gives a sum of units); NULL or an empty text is 0,
    // anything else nothing.
    static std::optional<Decimal> fromUnits(const QString &units, int scale);

    Decimal operator+(const Decimal &other) const;
    Decimal &operator+=(const Decimal &other) { return *this = *this + other; }
    bool operator==(const Decimal &other) const;

    // Rounded once to `decimals`, halves away from zero.
    Decimal rounded(int decimals) const;
    // Every digit it has, without trailing zeros or exponent: "86479528.55", "0", "-0.5".
    QString text() const;
    // Rounded to exactly `decimals` decimals ("12.30" for 2).
    QString fixedText(int decimals) const;
    double toDouble() const;

private:
    static Units power(int exponent);
    Decimal scaledTo(int scale) const;

    Units m_units = 0;
    int m_scale = 0;
};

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
