/*
 * Keeps a Qt table model in step with a DataSet by turning the dataset's signals into the model's
 * begin and end calls. Reads go straight to the dataset's fetched rows; no cell value is kept
 * here. An edit is checked against the column's rules, then the dataset is moved to the row, put
 * into edit if it was browsing, and given the value. Refused edits and failed fetches reach the
 * view through editFailed. The dataset is held by a guarded pointer and may die first, after which
 * the model stays valid with no rows.
 */
#include "platform/db/datasetmodel.h"

#include "platform/base/apperror.h"
#include "platform/base/numbertext.h"
#include "platform/db/dataset.h"

DataSetModel::DataSetModel(DataSet *dataSet, QObject *parent)
    : QAbstractTableModel(parent), m_dataSet(dataSet)
{
    connect(dataSet, &DataSet::aboutToReset, this, [this] {
        // A second announcement inside a running reset is dropped, because beginResetModel must be
        // matched by exactly one endResetModel.
        if (m_resetting)
            return;
        m_resetting = true;
        beginResetModel();
    });
    connect(dataSet, &DataSet::reset, this, [this] {
        if (!m_resetting)
            return;
        m_resetting = false;
        // The columns are rebuilt before endResetModel because views ask for the column count
        // again as soon as the reset ends.
        refreshColumns();
        endResetModel();
    });
    connect(dataSet, &DataSet::rowChanged, this, [this](int row) {
        // With no columns the last index would be built from column -1 and be invalid.
        if (!m_columns.isEmpty())
            emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
    });
    connect(dataSet, &DataSet::rowAboutToBeInserted, this, [this](int row) { beginInsertRows({}, row, row); });
    connect(dataSet, &DataSet::rowInserted, this, [this](int row) {
        endInsertRows();
        emit headerDataChanged(Qt::Vertical, row, rowCount() - 1);   // record numbers below it move
    });
    connect(dataSet, &DataSet::rowsAboutToBeAppended, this,
            [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(dataSet, &DataSet::rowsAppended, this, [this] { endInsertRows(); });
    connect(dataSet, &DataSet::rowAboutToBeRemoved, this, [this](int row) { beginRemoveRows({}, row, row); });
    connect(dataSet, &DataSet::rowRemoved, this, [this](int row) {
        endRemoveRows();
        // Rows below the removed one move up and need new numbers. Removing row 4 of 5 leaves
        // rowCount() at 4, so nothing lies below and the range would run backwards.
        if (row < rowCount())
            emit headerDataChanged(Qt::Vertical, row, rowCount() - 1);
    });
    connect(dataSet, &QObject::destroyed, this, [this] {
        // QPointer is already null when destroyed is emitted, so refreshColumns leaves the
        // configured columns or none, and rowCount gives 0.
        beginResetModel();
        refreshColumns();
        endResetModel();
    });
    refreshColumns();
}

QList<DataSetModel::Column> DataSetModel::columns() const
{
    return m_columns;
}

DataSetModel::Column DataSetModel::column(int section) const
{
    // A section out of range gives a Column with an empty field name, which callers can test for.
    return section >= 0 && section < m_columns.size() ? m_columns.at(section) : Column{};
}

void DataSetModel::setColumns(const QList<Column> &columns)
{
    beginResetModel();
    m_configured = columns;
    refreshColumns();
    endResetModel();
}

// Without configured columns the columns follow the dataset's fields.
void DataSetModel::refreshColumns()
{
    m_columns = m_configured;
    if (m_columns.isEmpty() && m_dataSet) {
        for (const QString &field : m_dataSet->fieldNames())
            m_columns.append(Column{field, {}, false, false});
    }
}

void DataSetModel::submitRow()
{
    // Does nothing while the dataset is in neither Edit nor Insert, so a view may call it on
    // leaving a row that was not changed.
    if (m_dataSet && (m_dataSet->state() == DataSet::State::Edit || m_dataSet->state() == DataSet::State::Insert))
        m_dataSet->post();
}

void DataSetModel::revertRow()
{
    if (m_dataSet)
        m_dataSet->cancel();
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a table have no children; the column count follows
    // the same rule.
    return parent.isValid() || !m_dataSet ? 0 : m_dataSet->fetchedCount();
}

bool DataSetModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_dataSet && m_dataSet->hasMore();
}

void DataSetModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || !canFetchMore({}))
        return;
    // The views call this while scrolling, and an exception must not travel through Qt's own code,
    // so the error goes out as a signal.
    try {
        m_dataSet->fetchMore();
    } catch (const AppError &error) {
        emit editFailed(error.message());
    }
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

bool DataSetModel::isCheckBox(const Column &column) const
{
    // The callers have checked m_dataSet. A column marked as a check box whose field is not
    // Boolean is shown as text.
    return column.checkBox && m_dataSet->hasField(column.field)
        && m_dataSet->fieldKind(column.field) == Schema::Kind::Boolean;
}

bool DataSetModel::fieldIsReadOnly(const Column &column) const
{
    // An unknown field counts as read-only, which also keeps setData from asking for the kind of a
    // field that is not there.
    return column.readOnly || !m_dataSet->hasField(column.field) || m_dataSet->isCalculated(column.field)
        || m_dataSet->fieldKind(column.field) == Schema::Kind::AutoId;
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!m_dataSet || !index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const Column &column = m_columns.at(index.column());
    if (!m_dataSet->hasField(column.field))
        return {};
    const bool checkBox = isCheckBox(column);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // A check box cell has no text, or the view would draw the value beside the box.
        return checkBox ? QVariant() : QVariant(DataSet::textOf(m_dataSet->value(index.row(), column.field)));
    case Qt::CheckStateRole:
        if (!checkBox)
            return {};
        return m_dataSet->value(index.row(), column.field).toBool() ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_dataSet || !index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return false;
    const Column &column = m_columns.at(index.column());
    if (fieldIsReadOnly(column))
        return false;
    QVariant typed;
    // The role must fit the column: a check state for a text column, or text for a check box, is
    // refused. Qt::PartiallyChecked is stored as false.
    if (role == Qt::CheckStateRole && isCheckBox(column))
        typed = value.toInt() == Qt::Checked;
    else if (role == Qt::EditRole && !isCheckBox(column))
        typed = value;
    else
        return false;
    // A cell names its bad number by the caption the operator sees.
    const Schema::Kind kind = m_dataSet->fieldKind(column.field);
    // Text typed into a number column is tested before the dataset is touched, so a refusal leaves
    // its current row and state alone. Values that are not strings skip this test.
    if ((kind == Schema::Kind::Number || kind == Schema::Kind::Integer) && typed.typeId() == QMetaType::QString) {
        QString caption = column.caption;
        if (caption.isEmpty())
            caption = column.title.isEmpty() ? column.field : column.title;
        const QString refusal = NumberRefusal(caption, typed.toString(),
                                              column.number.value_or(NumberRule{}));
        if (!refusal.isEmpty()) {
            emit editFailed(refusal);
            return false;
        }
    }
    try {
        // The move comes first because edit and setValue work on the current row. It is skipped
        // for the row already current, so an edit under way there goes on.
        if (m_dataSet->row() != index.row())
            m_dataSet->moveTo(index.row());
        // A row already in Edit or Insert is not started again; changes to several of its cells
        // gather until one post.
        if (m_dataSet->state() == DataSet::State::Browse)
            m_dataSet->edit();
        m_dataSet->setValue(column.field, typed);
    } catch (const AppError &error) {
        emit editFailed(error.message());
        return false;
    }
    return true;
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    if (!m_dataSet || !index.isValid() || index.column() >= columnCount())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const Column &column = m_columns.at(index.column());
    if (fieldIsReadOnly(column))
        return flags;
    // A check box is toggled in place and is not marked editable, so the view opens no text editor
    // over it.
    return flags | (isCheckBox(column) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Record numbers start at 1: section 0 reads 1.
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= m_columns.size())
        return {};
    const Column &column = m_columns.at(section);
    return column.title.isEmpty() ? column.field : column.title;
}
