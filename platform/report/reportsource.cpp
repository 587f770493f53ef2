/*
 * Keeps report rows in memory and finds data sources by name, lower-casing names on both storing
 * and lookup.
 */
#include "platform/report/reportsource.h"

MemorySource::MemorySource(const QStringList &fields)
    : m_fields(fields)
{
    for (int i = 0; i < fields.size(); ++i)
        m_columns.insert(fields[i].toLower(), i);
}

void MemorySource::addRow(const QVariantList &values)
{
    QVariantList row = values;
    // Pads short rows with null values and cuts long ones, so value() can index every known
    // column.
    row.resize(m_fields.size());
    m_rows.append(row);
}

QVariant MemorySource::value(int row, const QString &field) const
{
    const auto column = m_columns.constFind(field.toLower());
    if (column == m_columns.constEnd() || row < 0 || row >= m_rows.size())
        return {};
    return m_rows[row][*column];
}

ReportLinks &ReportLinks::global()
{
    static ReportLinks links;
    return links;
}

void ReportLinks::add(const QString &name, std::shared_ptr<ReportSource> source)
{
    m_links.insert(name.toLower(), std::move(source));
}

void ReportLinks::remove(const QString &name)
{
    m_links.remove(name.toLower());
}

// The caller gets no share in ownership: removing or replacing the link may destroy the source.
ReportSource *ReportLinks::find(const QString &name) const
{
    const auto link = m_links.constFind(name.toLower());
    return link == m_links.constEnd() ? nullptr : link->get();
}
