#pragma once

#include "documents/docstore.h"

#include <QList>
#include <QString>
#include <QVariantMap>

class Connection;

// A stock-in as the editor hands it over for storing, every value already
// converted.
struct StockInRecord
{
    QString number;               // 入库单号
    qlonglong loadedIid = 0;      // the stored header the editor loaded, which the save replaces; 0 for a new one
    QVariantMap header;           // the columns of dd_rkhzb the save writes, but ddbh
    QList<QVariantMap> lines;     // per kept line, the columns of dd_rkmxb the save writes, but ddbh
};

// Stores the stock-in in the shared database `db` through the document
// store, all in one transaction:
// - a stock-in the editor loaded replaces the stored one of its number if
//   that is still the one loaded: each stored line's quantity is taken back
//   from the stock of its own warehouse, then the stored header and lines go;
// - a new stock-in never replaces anything: when another PC stored its
//   number meanwhile, it takes the next number (the result says which);
// - each line is inserted and its quantity added to the stock of the
//   header's warehouse, whose row is created at 0 when missing; then the
//   header.
// A refusal or a failing statement rolls everything back and throws AppError.
StoreResult StoreStockIn(Connection &db, const StockInRecord &stockIn);

// Deletes the stored stock-in with the money rows booked against its number:
// each line's quantity is taken back from the stock of its own warehouse (a
// missing stock row changes nothing). `listedIid` is the header the operator
// chose (0: whatever is stored). Refused, changing nothing, when the
// stock-in is gone or was changed meanwhile; throws AppError.
void DeleteStockIn(Connection &db, const QString &number, qlonglong listedIid = 0);

// "入库单%1已不存在，可能已被删除！"
QString StockInGoneMessage(const QString &number);
