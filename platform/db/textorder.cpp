#include "platform/db/textorder.h"

#include <QByteArray>
#include <QHash>
#include <QLocale>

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

// One sort compares each text many times: its collation key, made once and
// kept by its UTF-8 bytes, turns every later comparison into a byte compare.
// Bounded: a connection that has seen more texts starts over.
class SortKeys
{
public:
    int compare(const char *a, int aLength, const char *b, int bLength)
    {
        // A copy (it shares the key): finding the second may move or drop the first.
        const QCollatorSortKey first = key(a, aLength);
        return first.compare(key(b, bLength));
    }

private:
    static constexpr qsizetype MostKeys = 40000;

    const QCollatorSortKey &key(const char *text, int length)
    {
        const QByteArray bytes = QByteArray::fromRawData(text, length);
        if (auto found = m_keys.constFind(bytes); found != m_keys.cend())
            return *found;
        if (m_keys.size() >= MostKeys)
            m_keys.clear();
        const QCollatorSortKey made = collator().sortKey(QString::fromUtf8(text, length));
        return *m_keys.emplace(QByteArray(text, length), made);
    }

    QHash<QByteArray, QCollatorSortKey> m_keys;
};

int compareUtf8(void *keys, int aLength, const void *a, int bLength, const void *b)
{
    return static_cast<SortKeys *>(keys)->compare(static_cast<const char *>(a), aLength,
                                                  static_cast<const char *>(b), bLength);
}

void dropKeys(void *keys)
{
    delete static_cast<SortKeys *>(keys);
}

}

bool registerOn(sqlite3 *database)
{
    auto *keys = new SortKeys;
    if (sqlite3_create_collation_v2(database, SqliteCollation, SQLITE_UTF8, keys, compareUtf8, dropKeys) == SQLITE_OK)
        return true;
    // SQLite takes the keys only when it registered the collation.
    delete keys;
    return false;
}

}
