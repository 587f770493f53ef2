/*
 * Keeps one process-wide list of table descriptions, filled by define() and searched from the
 * front, ignoring letter case. Lookups return pointers into that list, and define() may overwrite
 * or move its entries, so such pointers must not be kept across a call of it.
 */
#include "platform/db/schema.h"

#include <atomic>

namespace Schema {

namespace {
// A static inside the function is built on first use, whatever the order in which other statics
// are initialised.
QList<Table> &registry()
{
    static QList<Table> all;
    return all;
}

std::atomic<int> defined{0};
}

const Column *Table::column(const QString &columnName) const
{
    for (const Column &c : columns)
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// A column named iid counts only when its kind is AutoId. The result is empty when there is no
// unique key either.
QStringList Table::rowKey() const
{
    if (const Column *iid = column("iid"); iid && iid->kind == Kind::AutoId)
        return {iid->name};
    if (!uniqueKeys.isEmpty())
        return uniqueKeys.first();
    return {};
}

int generation()
{
    return defined.load();
}

void define(const QList<Table> &tables)
{
    ++defined;
    for (const Table &t : tables) {
        auto &all = registry();
        auto same = std::find_if(all.begin(), all.end(), [&](const Table &known) {
            return known.name.compare(t.name, Qt::CaseInsensitive) == 0;
        });
        // A known name has its whole description replaced in place, with no merging of columns.
        if (same != all.end())
            *same = t;
        else
            all.append(t);
    }
}

const QList<Table> &tables()
{
    return registry();
}

const Table *table(const QString &name)
{
    for (const Table &t : registry())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

std::optional<Kind> kindOf(const QStringList &tableNames, const QString &columnName)
{
    for (const QString &name : tableNames)
        if (const Table *t = table(name))
            if (const Column *c = t->column(columnName))
                return c->kind;
    return std::nullopt;
}

}
