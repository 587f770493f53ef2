/*
 * Builds the SQL for tables, columns and indexes in the dialect of SQLite or PostgreSQL, and
 * brings a store up to the given schema. ensureStore does the work in one transaction: extensions,
 * then tables and columns, then indexes and search structures, and last the version number. It
 * compares the schema with what the catalog lists and creates what is absent. The comparison rests
 * on lower-case names: the catalog lists are lowered as they are read, and generated names are
 * lowered as they are built.
 */
#include "platform/db/ddl.h"

#include "platform/base/apperror.h"

#include <QDateTime>

#include <algorithm>

namespace Ddl {

namespace {

// Must stay lower case, since it is looked up in lists that firstColumn has lowered.
const char versionTable[] = "chenghe_schema";

QString quoted(const QString &text)
{
    // A quote inside the text is doubled, as SQL requires: it's becomes 'it''s'. Clauses such as
    // DEFAULT cannot take bound parameters, so the value is written into the statement.
    return '\'' + QString(text).replace('\'', "''") + '\'';
}

// The DEFAULT clause of a column, empty when it has none.
QString defaultClause(Backend backend, const Schema::Column &column)
{
    const QVariant &value = column.defaultValue;
    if (value.isNull())
        return {};
    QString literal;
    switch (column.kind) {
    case Schema::Kind::Text:
        literal = quoted(value.toString());
        break;
    case Schema::Kind::Number:
        // 17 significant digits bring back exactly the same double: 0.1 is written as
        // 0.10000000000000001.
        literal = QString::number(value.toDouble(), 'g', 17);
        break;
    case Schema::Kind::Integer:
        literal = QString::number(value.toLongLong());
        break;
    case Schema::Kind::DateTime:
        literal = quoted(Sql::canonicalDateTime(Sql::toDateTime(value)));
        break;
    case Schema::Kind::Boolean:
        // SQLite keeps the flag in an INTEGER column, while PostgreSQL does not accept a bare 1 or
        // 0 as the default of a boolean.
        if (backend == Backend::SQLite)
            literal = value.toBool() ? "1" : "0";
        else
            literal = value.toBool() ? "true" : "false";
        break;
    // These kinds get no DEFAULT clause, even when the schema gives them a value.
    case Schema::Kind::Blob:
    case Schema::Kind::AutoId:
        return {};
    }
    return " DEFAULT " + literal;
}

// Drains one column of a result into lower-case strings. Callers have to lower the names they look
// up, because QStringList::contains is case-sensitive by default.
QStringList firstColumn(QSqlQuery query, int column = 0)
{
    QStringList values;
    while (query.next())
        values.append(query.value(column).toString().toLower());
    return values;
}

void ensureExtension(Connection &connection, const QString &name)
{
    // Asking first avoids the error CREATE EXTENSION gives for one already installed, and lets a
    // role without the right to install use a store that has it. The name is joined into the
    // statement because an identifier cannot be bound.
    if (connection.scalar("select count(*) from pg_extension where extname = :name", {{"name", name}}).toInt() == 0)
        connection.execute("CREATE EXTENSION " + name);
}

QStringList existingTriggers(const Connection &connection)
{
    return firstColumn(connection.run("select name from sqlite_master where type = 'trigger'"));
}

// SQLite: a full-text table of trigrams over the searched columns that reads
// their text from the table itself; triggers keep it in step with every
// write. One that missed writes (a trigger was gone) is read anew.
void ensureSearchTable(Connection &connection, const Schema::Table &table, const QStringList &present)
{
    const QString search = searchTable(table.name);
    const QString columns = table.searched.join(", ");
    // Puts the row name before each column: for columns a and b, values("new") gives "new.a,
    // new.b".
    const auto values = [&](const QString &row) { return row + '.' + table.searched.join(", " + row + '.'); };
    const QString added = "INSERT INTO " + search + " (rowid, " + columns + ") VALUES (new.iid, " + values("new") + ");";
    // The search table does not store the text it indexes, so FTS5 has to be given the old values
    // to find the entries to remove. They must be the values that were indexed, or the index goes
    // wrong.
    const QString removed = "INSERT INTO " + search + " (" + search + ", rowid, " + columns + ") VALUES ('delete', old.iid, "
        + values("old") + ");";
    bool stale = !present.contains(search);
    if (stale)
        connection.execute("CREATE VIRTUAL TABLE " + search + " USING fts5(" + columns + ", content='" + table.name
                           + "', content_rowid='iid', tokenize='trigram')");
    const QStringList triggers = existingTriggers(connection);
    // An update removes the old entry and then adds the new one. It also watches iid, the row's
    // link to its entry; updates that name neither iid nor a searched column leave the index
    // alone.
    const QList<std::pair<QString, QString>> wanted = {
        {search + "_ai", "AFTER INSERT ON " + table.name + " BEGIN " + added + " END"},
        {search + "_ad", "AFTER DELETE ON " + table.name + " BEGIN " + removed + " END"},
        {search + "_au", "AFTER UPDATE OF iid, " + columns + " ON " + table.name + " BEGIN " + removed + ' ' + added
                             + " END"}};
    for (const auto &[name, body] : wanted) {
        if (triggers.contains(name))
            continue;
        connection.execute("CREATE TRIGGER " + name + ' ' + body);
        stale = true;
    }
    // Runs after the triggers exist. It indexes the rows the table already held, which no trigger
    // has seen.
    if (stale)
        connection.execute("INSERT INTO " + search + " (" + search + ") VALUES ('rebuild')");
}

void recordVersion(Connection &connection, int version)
{
    if (!existingTables(connection).contains(versionTable))
        connection.execute(QString("CREATE TABLE %1 (version INTEGER NOT NULL)").arg(versionTable));
    // A store that a later program has already moved on keeps its version.
    if (storedVersion(connection) >= version)
        return;
    // Delete and insert leave exactly one row. A fresh table counts as version 0, so version 3 is
    // written there, while a store at 5 opened with version 3 returned above.
    connection.execute(QString("DELETE FROM %1").arg(versionTable));
    connection.execute(QString("INSERT INTO %1 (version) VALUES (:version)").arg(versionTable),
                       {{"version", version}});
}

}

QString columnType(Backend backend, Schema::Kind kind)
{
    using Schema::Kind;
    // NOCASE here and citext below make text comparisons, and so the unique keys, ignore case on
    // both backends; NOCASE does so for ASCII letters. AUTOINCREMENT keeps SQLite from giving a
    // deleted row's number to a new one.
    if (backend == Backend::SQLite) {
        switch (kind) {
        case Kind::Text: return "TEXT COLLATE NOCASE";
        case Kind::Number: return "REAL";
        case Kind::Integer: return "INTEGER";
        case Kind::DateTime: return "TEXT";   // "yyyy-MM-dd HH:mm:ss", compares in time order
        case Kind::Boolean: return "INTEGER";
        case Kind::Blob: return "BLOB";
        case Kind::AutoId: return "INTEGER PRIMARY KEY AUTOINCREMENT";
        }
    } else {
        switch (kind) {
        case Kind::Text: return "citext";
        case Kind::Number: return "double precision";
        case Kind::Integer: return "integer";
        case Kind::DateTime: return "timestamp(0)";
        case Kind::Boolean: return "boolean";
        case Kind::Blob: return "bytea";
        case Kind::AutoId: return "integer generated by default as identity primary key";
        }
    }
    return {};
}

QString columnDefinition(Backend backend, const Schema::Column &column)
{
    // A column qty of kind Integer with default 0 gives "qty INTEGER DEFAULT 0" on SQLite.
    return column.name + ' ' + columnType(backend, column.kind) + defaultClause(backend, column);
}

QString createTable(Backend backend, const Schema::Table &table)
{
    QStringList columns;
    for (const Schema::Column &column : table.columns)
        columns.append("  " + columnDefinition(backend, column));
    return "CREATE TABLE " + table.name + " (\n" + columns.join(",\n") + "\n)";
}

QString addColumn(Backend backend, const QString &table, const Schema::Column &column)
{
    // Rows already stored take the column's default, or NULL when it has none.
    return "ALTER TABLE " + table + " ADD COLUMN " + columnDefinition(backend, column);
}

QString uniqueIndexName(const QString &table, const QStringList &columns)
{
    // The name is worked out from the table and its columns, so ensureStore can tell by name
    // whether the index exists: Orders with Code and Year gives ux_orders_code_year. Changing this
    // pattern would make existing stores build their indexes a second time.
    return ("ux_" + table + '_' + columns.join('_')).toLower();
}

QString createUniqueIndex(const QString &table, const QStringList &columns)
{
    return "CREATE UNIQUE INDEX " + uniqueIndexName(table, columns) + " ON " + table + " ("
        + columns.join(", ") + ')';
}

QString indexName(const QString &table, const QStringList &columns)
{
    // The prefix differs from the unique one, so a plain and a unique index over the same columns
    // do not clash.
    return ("ix_" + table + '_' + columns.join('_')).toLower();
}

QString createIndex(const QString &table, const QStringList &columns)
{
    return "CREATE INDEX " + indexName(table, columns) + " ON " + table + " (" + columns.join(", ") + ')';
}

QString searchIndexName(const QString &table, const QString &column)
{
    return ("tx_" + table + '_' + column).toLower();
}

QString searchTable(const QString &table)
{
    return ("ts_" + table).toLower();
}

bool hasSearchTable(const Connection &connection, const QString &table)
{
    // PostgreSQL searches the table itself through trigram indexes, so the answer is yes without a
    // query. The exact comparison works on SQLite because ensureSearchTable creates the table
    // under this same lower-case name.
    return connection.backend() == Backend::PostgreSQL
        || connection.scalar("select count(*) from sqlite_master where type = 'table' and name = :name",
                             {{"name", searchTable(table)}})
                   .toInt()
               > 0;
}

QStringList existingTables(const Connection &connection)
{
    // Virtual tables are listed here as tables too, and ensureSearchTable relies on that to see
    // whether its search table exists.
    if (connection.backend() == Backend::SQLite)
        return firstColumn(connection.run("select name from sqlite_master where type = 'table'"));
    // The tables, views and foreign tables information_schema.tables lists,
    // read from the catalog: the view costs a new session tens of
    // milliseconds to plan, and the login asks first thing.
    return firstColumn(connection.run(
        "select c.relname::text from pg_catalog.pg_class c join pg_catalog.pg_namespace n on n.oid = c.relnamespace "
        "where n.nspname = pg_catalog.current_schema() and c.relkind in ('r', 'p', 'v', 'f')"));
}

QStringList existingColumns(const Connection &connection, const QString &table)
{
    if (connection.backend() == Backend::SQLite)
        return firstColumn(connection.run("pragma table_info(" + table + ")"), 1);
    return firstColumn(connection.run("select column_name from information_schema.columns "
                                      "where table_schema = current_schema() and table_name = :t",
                                      {{"t", table.toLower()}}));
}

QStringList existingIndexes(const Connection &connection)
{
    if (connection.backend() == Backend::SQLite)
        return firstColumn(connection.run("select name from sqlite_master where type = 'index'"));
    return firstColumn(connection.run(
        "select indexname from pg_indexes where schemaname = current_schema()"));
}

int storedVersion(const Connection &connection)
{
    // Asked first because selecting from a table that is not there is an error, and on PostgreSQL
    // it would spoil the transaction ensureStore has open. A result of 0 means no version was
    // recorded.
    if (!existingTables(connection).contains(versionTable))
        return 0;
    return connection.scalar(QString("select max(version) from %1").arg(versionTable)).toInt();
}

// SQLite cannot add an autonumber column to a table: the rows move into the
// table made anew, numbered in their stored order. Its indexes go with the old
// table and are made again by the caller.
static void rebuildTable(Connection &connection, const Schema::Table &table, const QStringList &present)
{
    // Columns found in both the old table and the schema are copied. New ones take their defaults,
    // the autonumber is given out during the insert, and old columns the schema no longer names
    // are lost with the old table.
    QStringList kept;
    for (const Schema::Column &column : table.columns)
        if (present.contains(column.name.toLower()))
            kept.append(column.name);
    const QString old = table.name + "_old";
    // The rename frees the name for the new table while the rows stay readable for the copy.
    connection.execute("ALTER TABLE " + table.name + " RENAME TO " + old);
    connection.execute(createTable(Backend::SQLite, table));
    connection.execute("INSERT INTO " + table.name + " (" + kept.join(", ") + ") SELECT "
                       + kept.join(", ") + " FROM " + old + " ORDER BY rowid");
    // Triggers went along with the renamed table and are dropped with it. ensureSearchTable then
    // finds them gone, makes them again and rebuilds the search table, whose row numbers may have
    // changed.
    connection.execute("DROP TABLE " + old);
}

void ensureStore(Connection &connection, const QList<Schema::Table> &tables, int version)
{
    const Backend backend = connection.backend();
    Transaction transaction(connection);
    if (backend == Backend::PostgreSQL) {
        // Comes before the tables because their text columns are of type citext.
        ensureExtension(connection, "citext");
        // Trigrams answer like '%...%' from an index; the server's own contrib.
        if (std::any_of(tables.cbegin(), tables.cend(), [](const Schema::Table &t) { return !t.searched.isEmpty(); }))
            ensureExtension(connection, "pg_trgm");
    }

    const QStringList present = existingTables(connection);
    for (const Schema::Table &table : tables) {
        if (!present.contains(table.name.toLower())) {
            // A new table has its full set of columns at once, so the column check is skipped.
            connection.execute(createTable(backend, table));
            continue;
        }
        const QStringList columns = existingColumns(connection, table.name);
        for (const Schema::Column &column : table.columns) {
            if (columns.contains(column.name.toLower()))
                continue;
            if (column.kind == Schema::Kind::AutoId && backend == Backend::SQLite) {
                rebuildTable(connection, table, columns);
                // The rebuilt table already has every column of the schema; going on with the
                // outdated list would add some of them twice.
                break;
            }
            connection.execute(addColumn(backend, table.name, column));
        }
    }

    // Read after the table step, since a rebuild has dropped that table's indexes and they must
    // show up here as absent.
    const QStringList indexes = existingIndexes(connection);
    for (const Schema::Table &table : tables) {
        for (const QStringList &key : table.uniqueKeys) {
            if (indexes.contains(uniqueIndexName(table.name, key)))
                continue;
            // Rows already stored may break a new unique key. The error is thrown again with the
            // table and columns named, and the commit below is not reached.
            try {
                connection.execute(createUniqueIndex(table.name, key));
            } catch (const AppError &error) {
                throw AppError(QStringLiteral("无法在表 %1 的 %2 上建立唯一索引（已有重复的值？）：%3")
                                   .arg(table.name, key.join(", "), error.message()));
            }
        }
        for (const QStringList &key : table.indexes)
            if (!indexes.contains(indexName(table.name, key)))
                connection.execute(createIndex(table.name, key));
        // The indexes for list orders are made on PostgreSQL alone and share the name pattern of
        // the plain ones.
        if (backend == Backend::PostgreSQL)
            for (const QStringList &order : table.listOrders)
                if (!indexes.contains(indexName(table.name, order)))
                    connection.execute(createIndex(table.name, order));
        if (table.searched.isEmpty())
            continue;
        if (backend == Backend::SQLite) {
            ensureSearchTable(connection, table, present);
            continue;
        }
        // Each searched column gets its own index. The cast is needed because gin_trgm_ops takes
        // text and not citext, and a query has to use the same expression for the index to serve
        // it.
        for (const QString &column : table.searched)
            if (!indexes.contains(searchIndexName(table.name, column)))
                connection.execute("CREATE INDEX " + searchIndexName(table.name, column) + " ON " + table.name
                                   + " USING gin ((" + column + "::text) gin_trgm_ops)");
    }

    // Recorded last and committed together with the changes, so a stored version means that the
    // whole run went through.
    recordVersion(connection, version);
    transaction.commit();
}

}
