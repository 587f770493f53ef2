#pragma once

#include "platform/base/numbertext.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QString>

class DataSet;

// Qt's item views over a DataSet: one table row per visible dataset row, one
// column per configured field. Editing a cell moves the dataset to that row
// and edits it; posting is left to the view (submitRow on leaving the row).
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Column
    {
        QString field;
        QString title;              // the field name when empty
        bool readOnly = false;
        bool checkBox = false;      // a Boolean field shown as a check box
        std::optional<NumberRule> number = {};   // what a number typed into the cell must be
        QString caption = {};       // what a refusal calls the column; the title when empty
    };

    explicit DataSetModel(DataSet *dataSet, QObject *parent = nullptr);

    DataSet *dataSet() const { return m_dataSet; }
    // Without columns set, every field of the dataset is a column.
    void setColumns(const QList<Column> &columns);
    QList<Column> columns() const;
    Column column(int section) const;

    // Posts or cancels the row being edited; post throws AppError.
    void submitRow();
    void revertRow();

    // The rows read so far; the views read on as they scroll.
    int rowCount(const QModelIndex &parent = {}) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // An edit the dataset refused (a bad value, a failed post of the previous row),
    // or rows that could not be read on.
    void editFailed(const QString &message);

private:
    bool isCheckBox(const Column &column) const;
    bool fieldIsReadOnly(const Column &column) const;
    void refreshColumns();

    QPointer<DataSet> m_dataSet;
    QList<Column> m_configured;
    QList<Column> m_columns;        // the configured ones, or every field
    // A dataset reopened announces its reset before the close and the open
    // inside it: the one reset ends with the open.
    bool m_resetting = false;
};
