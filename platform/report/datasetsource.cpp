/*
 * Feeds a report from a second DataSet that runs the same SQL on the same connection, leaving the
 * original untouched. Until open() there are no rows or fields. The original is held by reference
 * and must outlive this source.
 */
#include "platform/report/datasetsource.h"

#include "platform/db/dataset.h"

DataSetSource::DataSetSource(const DataSet &dataset)
    : m_dataset(dataset)
{
}

DataSetSource::~DataSetSource() = default;

void DataSetSource::open()
{
    m_rows = std::make_unique<DataSet>(m_dataset.objectName() + "_report", m_dataset.connection());
    m_rows->setSql(m_dataset.sql());
    m_rows->open();
}

int DataSetSource::rowCount() const
{
    return m_rows ? m_rows->recordCount() : 0;
}

QVariant DataSetSource::value(int row, const QString &field) const
{
    if (!m_rows || !m_rows->hasField(field))
        return {};
    const QVariant value = m_rows->value(row, field);
    return value.isNull() ? QVariant() : value;
}

QStringList DataSetSource::fieldNames() const
{
    return m_rows ? m_rows->fieldNames() : QStringList();
}
