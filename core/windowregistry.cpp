/*
 * Holds window entries in one hash keyed by form name, where a later add under the same name
 * replaces the earlier entry, and runs dialogs from them.
 */
#include "core/windowregistry.h"

#include <QHash>
#include <QScopeGuard>

#include <memory>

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

int runDialog(const Entry &entry, QWidget *owner)
{
    std::unique_ptr<QWidget> dialog(entry.create(owner));
    // Declared after the pointer, so it runs first: the form variable is emptied before the dialog
    // is deleted, even when exec throws.
    const auto release = qScopeGuard([&] { entry.release(dialog.get()); });
    return static_cast<QDialog *>(dialog.get())->exec();
}

}
