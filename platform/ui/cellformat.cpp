#include "platform/ui/cellformat.h"

#include "platform/base/numbertext.h"
#include "platform/db/dataset.h"

#include <QDateTime>

#include <cmath>

namespace {

// Writes `value` as `width` decimal digits at `out`.
char16_t *digits(char16_t *out, int value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        out[i] = char16_t(u'0' + value % 10);
        value /= 10;
    }
    return out + width;
}

}

CellFormat::CellFormat(const QString &displayFormat)
    : m_pattern(displayFormat)
{
    const qsizetype dot = m_pattern.indexOf('.');
    const QString whole = dot < 0 ? m_pattern : m_pattern.left(dot);
    const QString fraction = dot < 0 ? QString() : m_pattern.mid(dot + 1);
    m_leastDecimals = int(fraction.count('0'));
    m_mostDecimals = m_leastDecimals + int(fraction.count('#'));
    m_grouped = whole.contains(',');
}

QString CellFormat::text(const QVariant &value) const
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return {};
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int:
        if (!m_pattern.isEmpty() && !value.isNull())
            return numberText(value.toDouble());
        break;
    case QMetaType::QDateTime:
        if (value.isNull())
            return {};
        if (!m_pattern.isEmpty())
            return value.toDateTime().toString(m_pattern);
        return DateTimeText(*static_cast<const QDateTime *>(value.constData()));
    default:
        break;
    }
    return DataSet::textOf(value);
}

QString CellFormat::text(const Decimal &value) const
{
    if (m_pattern.isEmpty())
        return value.text();
    return patterned(value.fixedText(m_mostDecimals));
}

// A number in a pattern of the kind the lists use: "0.00", "#,##0.00", "0.##".
// The value is read as the decimal it was stored as and rounded once, halves
// away from zero, as its footer's exact sum is: a row of 2.675, a little less
// in binary, shows 2.68 in its cell as in the footer.
QString CellFormat::numberText(double value) const
{
    if (!std::isfinite(value))
        return QString::number(value);
    return patterned(Decimal::fromValue(value).fixedText(m_mostDecimals));
}

// A number written with the pattern's most decimals, in the pattern.
QString CellFormat::patterned(QString text) const
{
    if (m_mostDecimals > m_leastDecimals) {
        const qsizetype point = text.indexOf('.');
        qsizetype end = text.size();
        while (end > point + 1 + m_leastDecimals && text.at(end - 1) == '0')
            --end;
        if (end == point + 1)
            --end;
        text.truncate(end);
    }
    if (text.startsWith('-') && text.mid(1).toDouble() == 0)
        text.remove(0, 1);
    if (m_grouped) {
        const qsizetype start = text.startsWith('-') ? 1 : 0;
        qsizetype point = text.indexOf('.');
        if (point < 0)
            point = text.size();
        for (qsizetype at = point - 3; at > start; at -= 3)
            text.insert(at, ',');
    }
    return text;
}

QString DateTimeText(const QDateTime &moment)
{
    if (!moment.isValid())
        return DataSet::textOf(moment);
    const QDate date = moment.date();
    const QTime time = moment.time();
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    if (year < 1 || year > 9999)   // rare: the general formatter's signs and widths
        return DataSet::textOf(moment);
    char16_t text[19];
    char16_t *at = digits(text, year, 4);
    *at++ = u'-';
    at = digits(at, month, 2);
    *at++ = u'-';
    at = digits(at, day, 2);
    if (time != QTime(0, 0)) {
        *at++ = u' ';
        at = digits(at, time.hour(), 2);
        *at++ = u':';
        at = digits(at, time.minute(), 2);
        *at++ = u':';
        at = digits(at, time.second(), 2);
    }
    return QString(reinterpret_cast<const QChar *>(text), at - text);
}
