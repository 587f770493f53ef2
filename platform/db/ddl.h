#pragma once

#include "platform/db/connection.h"
#include "platform/db/schema.h"

#include <QString>
#include <QStringList>

// Data definition for both backends, generated from the schema registry.
// Names are written unquoted, so PostgreSQL folds them to lower case and
// statements match them in any letter case on either backend.
namespace Ddl {

QString columnType(Backend backend, Schema::Kind kind);
// "name type [DEFAULT value]"
QString columnDefinition(Backend backend, const Schema::Column &column);
QString createTable(Backend backend, const Schema::Table &table);
QString addColumn(Backend backend, const QString &table, const Schema::Column &column);
QString uniqueIndexName(const QString &table, const QStringList &columns);
QString createUniqueIndex(const QString &table, const QStringList &columns);
QString indexName(const QString &table, const QStringList &columns);
QString createIndex(const QString &table, const QStringList &columns);

// The trigram index of one searched column on PostgreSQL; on SQLite the
// trigram full-text table over all searched columns of a table, kept by
// triggers and keyed by the table's iid.
QString searchIndexName(const QString &table, const QString &column);
QString searchTable(const QString &table);
// Whether the store has the search table of `table` (SQLite; PostgreSQL
// searches through its indexes and always answers yes).
bool hasSearchTable(const Connection &connection, const QString &table);

// What the store holds, names in lower case.
QStringList existingTables(const Connection &connection);
QStringList existingColumns(const Connection &connection, const QString &table);
QStringList existingIndexes(const Connection &connection);

// Creates the missing tables, columns, unique, plain and search indexes of `tables` and
// records `version`, all in one transaction; what exists is left as it is.
// Throws AppError when the store cannot be completed.
void ensureStore(Connection &connection, const QList<Schema::Table> &tables, int version);
// The version the store records, 0 when it records none.
int storedVersion(const Connection &connection);

}
