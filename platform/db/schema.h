#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The description of every table of both stores, column by column. Field kinds
// of datasets come from here, never from the driver, and the DDL of both
// backends is generated from it.
namespace Schema {

enum class Kind { Text, Number, Integer, DateTime, Boolean, Blob, AutoId };
enum class Store { Shared, Local };

struct Column
{
    QString name;
    Kind kind = Kind::Text;
    QVariant defaultValue;   // null: no default
};

struct Table
{
    QString name;
    Store store = Store::Shared;
    QList<Column> columns;
    QList<QStringList> uniqueKeys;   // each a unique index
    QList<QStringList> indexes{};    // plain indexes of the lookups that must not scan the table
    // Text columns searched for any part of their text (like '%...%'): each
    // gets a trigram index, so such a search need not read the whole table.
    QStringList searched{};
    // Orders a list of the table takes on a title click, the table's key
    // last: on PostgreSQL each gets an index, so that the first screen of
    // that order is read through it. Not on SQLite: its indexes cannot hold
    // the lists' text order (TextOrder).
    QList<QStringList> listOrders{};

    const Column *column(const QString &name) const;   // case-insensitive; null when absent
    // Columns that identify one row: iid when the table has it, else its first unique key.
    QStringList rowKey() const;
};

// Registers the tables of one store (the data module does this once at start).
void define(const QList<Table> &tables);
// Counts the calls of define(): what was worked out of the tables before
// holds while it is unchanged.
int generation();
const QList<Table> &tables();
const Table *table(const QString &name);               // case-insensitive; null when unknown
// The kind of a column in the first of `tables` that has it, else nothing.
std::optional<Kind> kindOf(const QStringList &tables, const QString &column);

}
