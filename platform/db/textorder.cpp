#include "platform/db/textorder.h"

#include <QLocale>
#include <QString>

#include <sqlite3.h>

namespace TextOrder {

const QCollator &collator()
{
    thread_local const QCollator made = [] {
        QCollator chinese(QLocale(QLocale::Chinese, QLocale::China));
        chinese.setCaseSensitivity(Qt::CaseInsensitive);
        return chinese;
    }();
    return made;
}

namespace {

// Collates on every call: a title click reads one screen, so SQLite compares
// about once per row, which costs less than making and keeping sort keys.
int compareUtf8(void *, int aLength, const void *a, int bLength, const void *b)
{
    return collator().compare(QString::fromUtf8(static_cast<const char *>(a), aLength),
                              QString::fromUtf8(static_cast<const char *>(b), bLength));
}

}

bool registerOn(sqlite3 *database)
{
    return sqlite3_create_collation_v2(database, SqliteCollation, SQLITE_UTF8, nullptr, compareUtf8, nullptr)
        == SQLITE_OK;
}

}
