#pragma once

#include <QList>
#include <QVariant>

// One value of a row read, in half the room of a QVariant: a long list holds
// tens of values a row, most of them numbers, short texts shared down their
// column, or NULL. A number, a date or another value of up to eight bytes
// lies in the cell; a text keeps its characters where the driver (or the
// text shared with it) put them, the cell holding a reference to them; any
// other value is kept aside whole. The value read back is the one given,
// down to its type and to a NULL's type.
class StoredCell
{
public:
    explicit StoredCell(QVariant &&value);   // takes the value over, a text without a copy
    ~StoredCell();
    StoredCell(const StoredCell &) = delete;
    StoredCell &operator=(const StoredCell &) = delete;

    QVariant value() const;
    void set(QVariant &&value);

private:
    enum Form : quint8 { Null, Plain, InPlace, Text, EmptyText, Boxed };

    void release();
    void hold(QVariant &&value);

    alignas(8) unsigned char m_payload[8];
    quint32 m_size = 0;        // a text's length
    quint32 m_type : 24;       // the value's QMetaType id
    quint32 m_form : 8;
};

// The values of one row: its cells in the dataset's blocks as read, or a list
// of its own from the first value set in it. Copies of a row as read refer to
// the same cells, which live until the dataset lets its rows go.
class RowValues
{
public:
    RowValues() = default;
    RowValues(QVariantList values) : m_own(std::move(values)) {}
    RowValues(StoredCell *cells, qsizetype width) : m_cells(cells), m_width(width) {}

    qsizetype size() const { return m_cells ? m_width : m_own.size(); }
    bool isEmpty() const { return size() == 0; }
    QVariant at(qsizetype index) const { return m_cells ? m_cells[index].value() : m_own.at(index); }
    // The row's own value to set: the row stops referring to its cells.
    QVariant &operator[](qsizetype index);
    bool isSharedWith(const RowValues &other) const;
    // A value set in the cells themselves, for a row just read that nothing
    // else refers to yet (its calculated fields, its local values).
    bool inBlock() const { return m_cells != nullptr; }
    void setInBlock(qsizetype index, QVariant &&value) { m_cells[index].set(std::move(value)); }

private:
    StoredCell *m_cells = nullptr;
    qsizetype m_width = 0;
    QVariantList m_own;
};

Q_DECLARE_TYPEINFO(RowValues, Q_RELOCATABLE_TYPE);
