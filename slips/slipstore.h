#pragma once

#include "documents/docstore.h"

#include <QList>
#include <QString>
#include <QVariantMap>

class Connection;

// A business slip as the editor hands it over for storing, every value
// already converted.
struct SlipRecord
{
    QString number;               // 业务单号
    qlonglong loadedIid = 0;      // the stored header the editor loaded, which the save replaces; 0 for a new slip
    QVariantMap loadedFlags;      // its sfwc and jszt as loaded: set since by another PC, they refuse the save
    QVariantMap header;           // the columns of dd_ckhzb the save writes, but xsdh
    QList<QVariantMap> lines;     // per kept line, the columns of dd_ckmxb the save writes, but xsdh
    QList<QVariantMap> fees;      // per kept fee: fymc, je, bzsm
};

// Stores the slip in the shared database `db` through the document store, all
// in one transaction:
// - a slip the editor loaded replaces the stored one of its number if that is
//   still the one loaded, its ended and settled flags as loaded: the stock each stored line took goes back to that
//   line's warehouse, then the stored header, lines and fees go; a stored
//   slip whose goods were put back into stock is refused, since saving it
//   would take its goods out again while they are back on the shelf;
// - a new slip never replaces anything: when another PC stored its number
//   meanwhile, the slip takes the next number (the result says which);
// - each line is inserted and its quantity taken from the stock of the
//   header's warehouse, whose row is created at 0 when missing;
// - the header, then the fees; the paid and unpaid amounts from the receipts
//   booked against the number; the reservation taken over marked ended.
// A refusal or a failing statement rolls everything back and throws AppError.
StoreResult StoreSlip(Connection &db, const SlipRecord &slip);

// Deletes the stored slip with its receipts, files, lines and fees: its goods
// go back to stock at each line's warehouse, a member's receipts back to the
// balance, and the reservation it took over is reopened. `listedIid` is the
// header the operator chose (0: whatever is stored). Refused, changing
// nothing, when the slip is gone, was changed meanwhile or its goods were put
// back; throws AppError.
void DeleteSlip(Connection &db, const QString &number, qlonglong listedIid = 0);

// Sets the paid and unpaid amounts of the stored slip from the receipts
// booked against it ("应收款" rows of dd_hkb), rounded to 2 decimals, under a
// lock of the slip's row taken in the caller's transaction; false, changing
// nothing, when no slip has the number.
bool RecomputeSlipPaid(Connection &db, const QString &number);

// Why the slip may not be deleted, from its stored sfzdrk: after a put-back
// its goods are on the shelf already. Empty when it may.
QString SlipDeleteRefusal(const QString &number, const QString &sfzdrk);
