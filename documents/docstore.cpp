/*
 * Saves and deletes stored documents so that two PCs working on the same number do not overwrite
 * each other unnoticed. Both paths lock the header, compare it with what the caller loaded or
 * listed, and run the kind's refusal and reversal hooks while the stored rows still exist. A save
 * does not update: it deletes the old rows and lets the caller write new ones, so the header's iid
 * tells one stored version from the next. The functions at the end carry document lines over to
 * stock rows.
 */
#include "documents/docstore.h"

#include "core/kcb.h"
#include "platform/base/apperror.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"

#include <QSqlQuery>
#include <QSqlRecord>

DocumentStore::DocumentStore(const StoredKind &kind, Connection &db)
    : m_kind(kind)
    , m_db(db)
{
}

QString DocumentStore::changedMessage(const QString &name, const QString &number)
{
    return QStringLiteral("%1%2已被其他电脑修改或删除，请重新打开后再修改！").arg(name, number);
}

QString DocumentStore::goneMessage(const QString &name, const QString &number)
{
    return QStringLiteral("%1%2已被其他电脑删除！").arg(name, number);
}

QString DocumentStore::changedBeforeDeleteMessage(const QString &name, const QString &number)
{
    return QStringLiteral("%1%2已被其他电脑修改，请重新查询后再删除！").arg(name, number);
}

StoredHeader DocumentStore::lockHeader(const QString &number) const
{
    return LockStoredHeader(m_db, m_kind.headerTable, m_kind.numberColumn, number);
}

// The columns must include iid, since a nonzero iid is what marks a row as found; without it a
// stored number would look replaced until the looks run out. For a number nobody stores, the
// result has iid 0 and no values. The lock lasts only as long as the caller's transaction.
StoredHeader LockStoredHeader(Connection &db, const QString &table, const QString &numberColumn,
                              const QString &number, const QString &columns)
{
    const QString select =
        db.forUpdate(QStringLiteral("select %1 from %2 where %3= :number").arg(columns, table, numberColumn));
    const QString count = QStringLiteral("select count(*) from %1 where %2= :number").arg(table, numberColumn);
    const QVariantMap key{{"number", number}};
    StoredHeader stored;
    stored.number = number;
    // A save replaces the header with a new row. A select that waited for
    // the old row's lock finds it deleted and skips it, while a statement
    // started after that save's commit sees the new one: when it does, lock
    // that one. Only a number nobody stores any more is gone.
    for (int look = 1;; ++look) {
        db.eachRow(select, key, [&](const QSqlQuery &row) {
            const QSqlRecord record = row.record();
            // Keys are kept in lower case because stillAsLoaded looks them up that way, whatever
            // case the database reports.
            for (int i = 0; i < record.count(); ++i)
                stored.values.insert(record.fieldName(i).toLower(), row.value(i));
            stored.iid = stored.values.value("iid").toLongLong();
        });
        // No row from the select but a count above zero means the header was replaced while we
        // waited, so the loop looks again. The count runs only when no row was found.
        if (stored.iid != 0 || db.scalar(count, key).toInt() == 0)
            return stored;
        // Replaced again and again while we waited: the unit of work starts over.
        if (look == ReplacedHeaderLooks)
            throw DbError(DbError::Kind::Busy, QStringLiteral("%1 %2 replaced while waiting").arg(table, number));
    }
}

QList<StoredHeader> LockStoredHeaders(Connection &db, const QString &table, const QString &numberColumn,
                                      QStringList numbers, const QString &columns)
{
    // One fixed order keeps two callers from blocking each other: given B, A and A, B, both lock A
    // first. The result therefore follows the sorted numbers without duplicates, not the caller's
    // list, and a number that is gone still has an entry, with iid 0.
    numbers.sort();
    numbers.removeDuplicates();
    QList<StoredHeader> locked;
    locked.reserve(numbers.size());
    for (const QString &number : std::as_const(numbers))
        locked.append(LockStoredHeader(db, table, numberColumn, number, columns));
    return locked;
}

void DocumentStore::removeStored(const StoredHeader &stored, const QList<NumberedRows> &rows) const
{
    for (const NumberedRows &owned : rows)
        m_db.execute(QStringLiteral("delete from %1 where %2= :number").arg(owned.table, owned.numberColumn),
                     {{"number", stored.number}});
    // The header goes by its iid, so exactly the row that was locked and checked is deleted, after
    // the rows that belong to its number.
    m_db.execute(QStringLiteral("delete from %1 where iid= :iid").arg(m_kind.headerTable), {{"iid", stored.iid}});
}

namespace {

// Values are compared as texts, so NULL and an empty text count as equal. With an empty map only
// the iid decides. A document deleted meanwhile has iid 0 and so never matches a loaded one.
bool stillAsLoaded(const StoredHeader &stored, qlonglong loadedIid, const QVariantMap &loaded)
{
    if (stored.iid != loadedIid)
        return false;
    for (auto column = loaded.cbegin(); column != loaded.cend(); ++column)
        if (stored.values.value(column.key().toLower()).toString() != column.value().toString())
            return false;
    return true;
}

}

DocumentStore::Saved DocumentStore::save(const QString &number, qlonglong loadedIid,
                                         const std::function<void(Connection &, const QString &)> &write,
                                         const QVariantMap &loaded)
{
    QString target = number;
    // Inside a caller's transaction a failure ends it: the caller retries.
    const int attempts = m_db.inTransaction() ? 1 : RetryAttempts;
    for (int attempt = 1;; ++attempt) {
        try {
            // Declared inside the try, so the transaction has ended before the handler runs and
            // the pause before a retry holds no locks.
            Transaction transaction(m_db);
            const StoredHeader stored = lockHeader(target);
            if (loadedIid != 0) {
                if (!stillAsLoaded(stored, loadedIid, loaded))
                    throw AppError(changedMessage(m_kind.name, number));
                if (m_kind.refuseSave)
                    if (const QString refusal = m_kind.refuseSave(m_db, stored); !refusal.isEmpty())
                        throw AppError(refusal);
                // Takes back the effects of the stored version while its rows can still be read;
                // the new version is written afterwards in the same transaction.
                if (m_kind.reverse)
                    m_kind.reverse(m_db, stored);
                removeStored(stored, m_kind.rows);
            } else if (stored.iid != 0) {
                // A new document found its number already stored, so it takes another. The caller
                // learns the number really used from the result.
                target = m_kind.nextNumber();
            }
            // This can run once per attempt, so it must leave nothing outside the database that a
            // second run would double. It has to store the header under the number passed in,
            // which the query below looks for.
            write(m_db, target);
            const qlonglong iid = m_db
                                      .scalar(QStringLiteral("select iid from %1 where %2= :number")
                                                  .arg(m_kind.headerTable, m_kind.numberColumn),
                                              {{"number", target}})
                                      .toLongLong();
            transaction.commit();
            return {target, iid};
        } catch (const DbError &error) {
            // A new document whose number another PC stored while we wrote:
            // the unique index refused ours, and the next round, finding that
            // number stored, takes the next one.
            const bool numberTaken = error.kind() == DbError::Kind::Duplicate && loadedIid == 0;
            // A duplicate is retried only for a new document, whose number may still change. On
            // the last attempt, which inside a caller's transaction is the first, the error goes
            // on to the caller.
            if (!(error.retryable() || numberTaken) || attempt == attempts)
                throw;
        }
        PauseBeforeRetry(attempt);
    }
}

void DocumentStore::remove(const QString &number, qlonglong listedIid)
{
    RunInTransaction(m_db, [&] {
        const StoredHeader stored = lockHeader(number);
        // Tested before the comparison below, because iid 0 would also differ from the listed one
        // and give the message for a changed document. A listedIid of 0 skips that comparison.
        if (stored.iid == 0)
            throw AppError(goneMessage(m_kind.name, number));
        if (listedIid != 0 && stored.iid != listedIid)
            throw AppError(changedBeforeDeleteMessage(m_kind.name, number));
        if (m_kind.refuseDelete)
            if (const QString refusal = m_kind.refuseDelete(m_db, stored); !refusal.isEmpty())
                throw AppError(refusal);
        if (m_kind.reverse)
            m_kind.reverse(m_db, stored);
        if (m_kind.deleting)
            m_kind.deleting(m_db, stored);
        // rowsDeletedWith goes only here, ahead of the rows a save replaces as well; a save leaves
        // those extra rows in place.
        removeStored(stored, m_kind.rowsDeletedWith + m_kind.rows);
    });
}

StockRows::Seed DocumentLineSeed(const QVariantMap &line)
{
    StockRows::Seed seed;
    seed.spbh = line.value("spbh").toString();
    seed.spmc = line.value("spmc").toString();
    seed.xhgg = line.value("xhgg").toString();
    seed.dw = line.value("dw").toString();
    seed.ph = line.value("ph").toString();
    seed.pzwh = line.value("pzwh").toString();
    // The seed's cd comes from the line's bzsm; the other fields keep their names. A key the line
    // lacks gives an empty text, or an invalid QVariant for the two dates.
    seed.cd = line.value("bzsm").toString();
    seed.scrq = line.value("scrq");
    seed.yxrq = line.value("yxrq");
    return seed;
}

void AddStockOfStoredLines(Connection &db, const QString &table, const QString &numberColumn, const QString &number,
                           double sign)
{
    QSqlQuery lines = db.run("select spbh,ckmc,sl from " + table + " where " + numberColumn + "= :number order by iid ",
                             {{"number", number}});
    struct Line
    {
        QString spbh, ckmc;
        double sl;
    };
    QList<Line> stored;
    // Every line is read and the query finished before any stock changes, so no result set is open
    // on the connection during the updates.
    while (lines.next())
        stored.append({lines.value(0).toString(), lines.value(1).toString(), lines.value(2).toDouble()});
    lines.finish();
    for (const Line &line : stored)
        StockRows::addIfPresent(db, line.spbh, line.ckmc, sign * line.sl);
}
