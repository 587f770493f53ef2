#include "platform/base/numbertext.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// "12.500" as "12.5", "3.000" as "3".
QString withoutTrailingZeros(QString number)
{
    if (number.contains(QLatin1Char('.'))) {
        while (number.endsWith(QLatin1Char('0')))
            number.chop(1);
        if (number.endsWith(QLatin1Char('.')))
            number.chop(1);
    }
    return number;
}

// A number of at most four decimals and fifteen digits, written from its
// digits as the general format writes it: that format's digit conversion is
// slow, and an export writes every price and quantity of a list.
std::optional<QString> shortDecimalText(double value)
{
    static constexpr double scales[] = {1, 10, 100, 1000, 10000};
    for (int decimals = 0; decimals < int(std::size(scales)); ++decimals) {
        const double scaled = value * scales[decimals];
        if (!(std::fabs(scaled) < 1e15))
            return std::nullopt;
        const double units = std::round(scaled);
        // The value is the double nearest to units / 10^decimals, whose
        // fifteen significant digits are then exactly these.
        if (units / scales[decimals] != value)
            continue;
        // The digits from the last, the point after `decimals` of them, a
        // zero before a point that would lead.
        qulonglong digits = qulonglong(std::fabs(units));
        char16_t text[24];
        char16_t *at = std::end(text);
        for (int written = 0; digits > 0 || written <= decimals; ++written) {
            if (written == decimals && decimals > 0)
                *--at = u'.';
            *--at = char16_t(u'0' + digits % 10);
            digits /= 10;
        }
        if (units < 0)
            *--at = u'-';
        return QString(reinterpret_cast<const QChar *>(at), std::end(text) - at);
    }
    return std::nullopt;
}

}

std::optional<double> ParseNumber(const QString &text)
{
    // The pattern keeps out what a locale's reading would let through: group
    // separators, the words for infinity and not-a-number, hex forms.
    static const QRegularExpression plain(QStringLiteral(R"(^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?$)"));
    const QString trimmed = text.trimmed();
    if (!plain.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value + 0.0;   // -0 becomes 0
}

std::optional<qlonglong> ParseWholeNumber(const QString &text, qlonglong minimum, qlonglong maximum)
{
    static const QRegularExpression whole(QStringLiteral(R"(^[+-]?[0-9]+$)"));
    const QString trimmed = text.trimmed();
    if (!whole.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong value = trimmed.toLongLong(&ok);
    if (!ok || value < minimum || value > maximum)
        return std::nullopt;
    return value;
}

QString NumberToText(double value)
{
    if (auto text = shortDecimalText(value + 0.0))   // -0 is 0
        return *text;
    const QString general = QString::number(value + 0.0, 'g', 15);   // -0 is 0
    if (!std::isfinite(value) || !general.contains(QLatin1Char('e')))
        return general;
    // The same 15 significant digits, written out in full.
    const int magnitude = int(std::floor(std::log10(std::fabs(value))));
    return withoutTrailingZeros(QString::number(value, 'f', std::max(0, 14 - magnitude)));
}

Decimal::Units Decimal::power(int exponent)
{
    Units result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= 10;
    return result;
}

Decimal Decimal::fromStored(double value, int scale)
{
    if (!std::isfinite(value))
        return {};
    // A stored value lies within a few binary digits of its decimal: the
    // nearest whole number of units is that decimal. Extended precision keeps
    // the product exact enough at every size the program stores.
    const long double units = std::round(static_cast<long double>(value) * static_cast<long double>(power(scale)));
    return {static_cast<Units>(units), scale};
}

Decimal Decimal::fromValue(double value)
{
    // Below 10^7 a double's last binary digit stays under 0.2 units of 10^-8.
    return fromStored(value, std::fabs(value) < 1e7 ? 8 : StoredDecimals);
}

std::optional<Decimal> Decimal::fromUnits(const QString &units, int scale)
{
    const QString trimmed = units.trimmed();
    if (trimmed.isEmpty())
        return Decimal({}, scale);
    const bool negative = trimmed.startsWith(QLatin1Char('-'));
    const QStringView digits = QStringView(trimmed).mid(negative || trimmed.startsWith(QLatin1Char('+')) ? 1 : 0);
    // 36 digits stay well inside the 128 bits the units are held in.
    if (digits.isEmpty() || digits.size() > 36)
        return std::nullopt;
    Units value = 0;
    for (const QChar digit : digits) {
        if (!digit.isDigit() || digit.unicode() > '9')
            return std::nullopt;
        value = value * 10 + (digit.unicode() - '0');
    }
    return Decimal(negative ? -value : value, scale);
}

Decimal Decimal::scaledTo(int scale) const
{
    return scale <= m_scale ? *this : Decimal(m_units * power(scale - m_scale), scale);
}

Decimal Decimal::operator+(const Decimal &other) const
{
    const int scale = std::max(m_scale, other.m_scale);
    return {scaledTo(scale).m_units + other.scaledTo(scale).m_units, scale};
}

bool Decimal::operator==(const Decimal &other) const
{
    const int scale = std::max(m_scale, other.m_scale);
    return scaledTo(scale).m_units == other.scaledTo(scale).m_units;
}

Decimal Decimal::rounded(int decimals) const
{
    if (decimals >= m_scale)
        return *this;
    const Units unit = power(m_scale - decimals);
    Units whole = m_units / unit;
    const Units rest = m_units % unit;
    if (2 * (rest < 0 ? -rest : rest) >= unit)
        whole += m_units < 0 ? -1 : 1;
    return {whole, decimals};
}

QString Decimal::fixedText(int decimals) const
{
    const Decimal exact = rounded(decimals).scaledTo(decimals);
    Units magnitude = exact.m_units < 0 ? -exact.m_units : exact.m_units;
    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    if (digits.size() <= decimals)
        digits.prepend(QString(decimals + 1 - digits.size(), QLatin1Char('0')));
    if (decimals > 0)
        digits.insert(digits.size() - decimals, QLatin1Char('.'));
    return exact.m_units < 0 ? QLatin1Char('-') + digits : digits;
}

QString Decimal::text() const
{
    return withoutTrailingZeros(fixedText(m_scale));
}

double Decimal::toDouble() const
{
    return QLocale::c().toDouble(fixedText(m_scale));
}

QString NumberRefusal(const QString &caption, double value, const NumberRule &rule)
{
    if (rule.positive && value == 0)
        return caption + QStringLiteral("不能为0！");
    if (value < rule.minimum)
        return caption + QStringLiteral("不能小于%1！").arg(NumberToText(rule.minimum));
    if (value > rule.maximum)
        return caption + QStringLiteral("不能大于%1！").arg(NumberToText(rule.maximum));
    // The digits the value has after the point, as it is shown.
    const QString shown = NumberToText(value);
    const qsizetype point = shown.indexOf(QLatin1Char('.'));
    if (rule.decimals >= 0 && point >= 0 && shown.size() - point - 1 > rule.decimals)
        return rule.decimals == 0 ? caption + QStringLiteral("必须是整数！")
                                  : caption + QStringLiteral("最多只能有%1位小数！").arg(rule.decimals);
    return {};
}

QString NumberRefusal(const QString &caption, const QString &text, const NumberRule &rule)
{
    if (text.trimmed().isEmpty())
        return {};
    const std::optional<double> value = ParseNumber(text);
    if (!value)
        return caption + QStringLiteral("不是有效的数字！");
    return NumberRefusal(caption, *value, rule);
}
