#pragma once

// The document framework's store: saves and deletes every kind of document
// in the shared database, one transaction each, safe against other PCs.
//
// A kind gives a StoredKind: its header table and number column, the tables
// of its other rows, how to find the next number, why a stored document may
// not be replaced or deleted, and how to undo what a stored document did
// (stock taken, balances moved) before it is replaced or deleted. Its own
// save routine takes a record of values the editor already converted and
// calls DocumentStore::save with a hook that writes the new rows. The
// smallest kind to copy is the stock-in, stock/stockinstore.*.

#include "core/kcb.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class Connection;

// The stored header of a document as the store found and locked it: its
// columns by lower-case name, as the driver reads them.
struct StoredHeader
{
    QString number;
    qlonglong iid = 0;
    QVariantMap values;
};

// What a save reports: the number the document was stored under (a new
// document takes the next one when another PC took its number meanwhile) and
// the iid of its stored header.
struct StoreResult
{
    QString number;
    qlonglong iid = 0;
};

// The stored header of the number as it is now, locked until the caller's
// transaction ends ("for update" on PostgreSQL; SQLite's write transaction
// holds the file); iid 0 when none is stored. `columns` must include iid.
// Every writer that acts on a stored header finds it through this: a header
// another PC replaced while this waited for its lock is looked for again by
// its number, so a change of the document never reads as its deletion.
StoredHeader LockStoredHeader(Connection &db, const QString &table, const QString &numberColumn,
                              const QString &number, const QString &columns = QStringLiteral("*"));
// Locks the headers of several documents, in the order of their numbers, so
// that two PCs locking overlapping sets wait for each other instead of
// deadlocking. In that order, one per number, iid 0 for a number not stored.
QList<StoredHeader> LockStoredHeaders(Connection &db, const QString &table, const QString &numberColumn,
                                      QStringList numbers, const QString &columns = QStringLiteral("*"));
// How often a header replaced while its lock was awaited is looked for again
// before the unit of work counts as busy and starts over.
constexpr int ReplacedHeaderLooks = 5;

// Rows of a document in another table, found by the column holding its number.
struct NumberedRows
{
    QString table;
    QString numberColumn;
};

// One kind of document as the store keeps it. Every hook runs inside the
// store's transaction on its connection, after the stored header was locked,
// and works from what is stored, never from what a window read earlier.
struct StoredKind
{
    QString name;                       // "业务单": the messages name it
    QString headerTable;                // "dd_ckhzb"
    QString numberColumn;               // "xsdh"
    // The document's other rows, removed when it is replaced or deleted.
    QList<NumberedRows> rows;
    // Rows removed only when the document is deleted.
    QList<NumberedRows> rowsDeletedWith;
    // The next free number, which a new document whose number was taken
    // meanwhile takes (the numbering routines read the data module's
    // connection: a store on another connection saves loaded documents only).
    std::function<QString()> nextNumber;
    // Why the stored document may not be replaced, or deleted; empty if it may.
    std::function<QString(Connection &, const StoredHeader &)> refuseSave, refuseDelete;
    // Undoes what the stored document did (stock taken, ...) before its rows
    // go, when it is replaced or deleted.
    std::function<void(Connection &, const StoredHeader &)> reverse;
    // Undoes what only a delete takes back (receipts, a reservation taken over).
    std::function<void(Connection &, const StoredHeader &)> deleting;
};

// Saves and deletes documents of one kind in the shared database, each in
// one transaction that other PCs cannot interleave with:
// - the stored header of the number is locked first ("for update" on
//   PostgreSQL; SQLite's write transaction holds the file);
// - a document the editor loaded replaces the stored one only if its header
//   is still the one loaded (the same iid, and the columns other PCs set in
//   place as loaded): the stored document is reversed
//   and its rows removed, then the new rows written; a header changed or
//   deleted meanwhile refuses the save and nothing is written;
// - a new document never replaces anything: when its number is stored, also
//   by another PC committing while we write, it takes the next number;
// - a delete acts only on a header it locked and found;
// - a busy database is retried a few times; what still fails throws AppError
//   (DbError from the database) with a Chinese message, and nothing is written.
// The result of a save is its commit: what the caller does afterwards cannot
// undo it.
//
// A kind is a description and its hooks, e.g. a stock-in record:
//     StoredKind stockIn{.name = "入库单", .headerTable = "dd_rkhzb", .numberColumn = "ddbh",
//                        .rows = {{"dd_rkmxb", "ddbh"}}, .rowsDeletedWith = {},
//                        .nextNumber = NextStockInNo, .refuseSave = {}, .refuseDelete = {},
//                        .reverse = takeStockBackOut, .deleting = {}};
//     const DocumentStore::Saved saved = DocumentStore(stockIn, db).save(
//         number, loadedIid, [&](Connection &db, const QString &number) {
//             insert the header and lines under `number`, adding their stock });
class DocumentStore
{
public:
    DocumentStore(const StoredKind &kind, Connection &db);

    struct Saved
    {
        QString number;   // the number it was stored under
        qlonglong iid;    // of its stored header, to replace it again later
    };
    // `write` inserts the document's rows (its header among them) under the
    // number it is given and applies their effects; it may run more than once.
    // `loadedIid` is the iid of the stored header the editor loaded, 0 for a
    // new document. `loaded` holds columns of that header as the editor
    // loaded them which other PCs set in place, without a new header (the
    // flags of the status windows): a stored header holding other values was
    // changed since, and refuses the save as one replaced would.
    Saved save(const QString &number, qlonglong loadedIid,
               const std::function<void(Connection &, const QString &)> &write, const QVariantMap &loaded = {});
    // Reverses and deletes the stored document. `listedIid` is the iid of the
    // header the operator chose, 0 for whatever is stored under the number.
    void remove(const QString &number, qlonglong listedIid = 0);

    // The messages of a document found changed or gone.
    static QString changedMessage(const QString &name, const QString &number);
    static QString goneMessage(const QString &name, const QString &number);
    static QString changedBeforeDeleteMessage(const QString &name, const QString &number);

private:
    // The stored header of the number, locked; iid 0 when there is none.
    StoredHeader lockHeader(const QString &number) const;
    void removeStored(const StoredHeader &stored, const QList<NumberedRows> &rows) const;

    const StoredKind &m_kind;
    Connection &m_db;
};

// Adds `sign` times the quantity of each stored line of a document to the
// stock of its goods at the line's own warehouse; a missing stock row
// changes nothing. Reverses what the document took (+1) or gave (-1).
void AddStockOfStoredLines(Connection &db, const QString &table, const QString &numberColumn, const QString &number,
                           double sign);

// What a stock row created for a document line copies from it: the goods,
// the line's dates, its remark as the origin.
StockRows::Seed DocumentLineSeed(const QVariantMap &line);
