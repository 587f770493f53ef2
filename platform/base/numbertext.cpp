#include "platform/base/numbertext.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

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
    const QString general = QString::number(value + 0.0, 'g', 15);   // -0 is 0
    if (!std::isfinite(value) || !general.contains(QLatin1Char('e')))
        return general;
    // The same 15 significant digits, written out in full.
    const int magnitude = int(std::floor(std::log10(std::fabs(value))));
    QString full = QString::number(value, 'f', std::max(0, 14 - magnitude));
    if (full.contains(QLatin1Char('.'))) {
        while (full.endsWith(QLatin1Char('0')))
            full.chop(1);
        if (full.endsWith(QLatin1Char('.')))
            full.chop(1);
    }
    return full;
}

double StoredTotal(double sum, int decimals)
{
    const long double scale = std::pow(10.0L, decimals);
    if (!std::isfinite(sum) || std::fabs(sum) * scale >= 1e18)   // no digit left below the last decimal
        return sum;
    return double(std::round(static_cast<long double>(sum) * scale) / scale);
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
