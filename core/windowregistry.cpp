#include "core/windowregistry.h"

#include <QHash>

namespace WindowRegistry {

namespace {
QHash<QString, Entry> &entries()
{
    static QHash<QString, Entry> all;
    return all;
}
}

void add(const QString &form, Entry entry)
{
    entries().insert(form, std::move(entry));
}

void remove(const QString &form)
{
    entries().remove(form);
}

const Entry *find(const QString &form)
{
    const auto it = entries().constFind(form);
    return it == entries().constEnd() ? nullptr : &*it;
}

}
