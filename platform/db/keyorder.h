#pragma once

#include <QList>
#include <QVariant>

#include <vector>

// The order SQLite gives rows, worked out on this PC from the values of the
// columns ordered by: a title click's order is sorted here once, since no
// index holds the collation "pinyin" and SQLite would sort every row again
// for each screen read after a key.
namespace SqliteOrder {

struct Column
{
    QVariantList values;        // one a row, as the driver gave them
    bool collated = false;      // text by TextOrder (the collation "pinyin"), else by its bytes
    bool descending = false;
};

// The rows' positions in the order of the columns, each breaking the ties of
// those before it: NULL first, then numbers, text, blobs (all reversed going
// down), values the order holds equal tied; rows tied in every column keep
// the order they came in.
std::vector<qsizetype> sorted(const QList<Column> &columns, qsizetype rows);

}
