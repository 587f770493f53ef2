#include "platform/base/numbertext.h"

#include <QLocale>
#include <QRegularExpression>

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
