#pragma once

#include "platform/report/reportsource.h"

class DataSet;

// A report link over a dataset: each prepare rereads the dataset's statement,
// every row of it, whatever master the dataset follows on screen (the engine
// matches detail rows to their page group itself).
class DataSetSource : public ReportSource
{
public:
    explicit DataSetSource(const DataSet &dataset);
    ~DataSetSource() override;

    void open() override;
    int rowCount() const override;
    QVariant value(int row, const QString &field) const override;
    QStringList fieldNames() const override;

private:
    const DataSet &m_dataset;
    std::unique_ptr<DataSet> m_rows;
};
