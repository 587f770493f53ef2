#pragma once

#include "documents/docstore.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

class Connection;

// A transfer as the editor hands it over for storing, every value already
// converted and checked (TransferRefusal).
struct TransferRecord
{
    QString number;               // 调拨单号
    qlonglong loadedIid = 0;      // the stored header the editor loaded, which the save replaces; 0 for a new one
    QString from, to;             // 调出仓库, 调入仓库
    QDateTime date;
    QString remark;               // bzsm of the header
    QString operatorName;         // czy
    // Per line, the goods columns of dd_dbmxb: spbh, spmc, xhgg, dw, scrq,
    // yxrq, ph, pzwh, sccj, dbsl, sfzx.
    QList<QVariantMap> lines;
};

// Why the date text of a transfer is refused: empty, or not a date. Empty
// when it is a date.
QString TransferDateRefusal(const QString &dateText);

// Why the header of a transfer may not be saved, in the order the operator
// is told: the date empty or not a date, a warehouse empty, both the same.
// Empty when it may.
QString TransferRefusal(const QString &dateText, const QString &from, const QString &to);

// Stores the transfer in the shared database `db` through the document
// store, all in one transaction:
// - a transfer the editor loaded replaces the stored one of its number if
//   that is still the one loaded: each stored line's quantity goes back to
//   its from-warehouse and leaves its to-warehouse (a missing stock row
//   changes nothing), then the stored header and lines go;
// - a new transfer never replaces anything: when another PC stored its
//   number meanwhile, it takes the next number (the result says which);
// - each line is inserted with price and amount 0, its quantity taken from
//   the from-warehouse and added to the to-warehouse, either stock row
//   created at 0 when missing (the from-warehouse may go negative); then the
//   header with the total quantity.
// A refusal (TransferRefusal, checked again here) or a failing statement
// rolls everything back and throws AppError.
StoreResult StoreTransfer(Connection &db, const TransferRecord &transfer);

// Deletes the stored transfer, moving each line's quantity back from its
// to-warehouse to its from-warehouse. `listedIid` is the header the operator
// chose (0: whatever is stored). Refused, changing nothing, when the
// transfer is gone or was changed meanwhile; throws AppError.
void DeleteTransfer(Connection &db, const QString &number, qlonglong listedIid = 0);
