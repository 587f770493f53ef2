#pragma once

#include "platform/base/numbertext.h"

#include <QString>
#include <QVariant>

// How a grid column's values become the texts it shows: NULL as nothing,
// numbers by the column's display format ("0.00", "#,##0.00", "0.##"; the
// decimal a value was stored as, rounded once, halves away from zero, as its
// footer rounds the exact sum) or in full, dates as "yyyy-MM-dd" (with the
// time when it is not midnight) or by the display format, flags as
// "True"/"False". The format is read once, so that an export can turn every
// row of a column into text cheaply.
class CellFormat
{
public:
    explicit CellFormat(const QString &displayFormat = {});

    QString text(const QVariant &value) const;
    // An exact number (a footer's sum) by the same format, from its digits.
    QString text(const Decimal &value) const;

private:
    QString numberText(double value) const;
    QString patterned(QString fixed) const;

    QString m_pattern;
    int m_leastDecimals = 0;
    int m_mostDecimals = 0;
    bool m_grouped = false;
};

// "yyyy-MM-dd", or "yyyy-MM-dd HH:mm:ss" when the time is not midnight.
QString DateTimeText(const QDateTime &moment);
