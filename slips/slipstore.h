#pragma once

#include "core/kcb.h"

#include <QList>
#include <QString>
#include <QVariantMap>

// A business slip as the editor hands it over for storing, every value
// already converted.
struct SlipRecord
{
    QString number;               // 业务单号
    bool loaded = false;          // the editor holds this stored slip, which the save replaces
    QVariantMap header;           // the columns of dd_ckhzb the save writes, but xsdh
    QList<QVariantMap> lines;     // per kept line, the columns of dd_ckmxb the save writes, but xsdh
    QList<QVariantMap> fees;      // per kept fee: fymc, je, bzsm
};

struct StoreResult
{
    enum Outcome { Stored, PutBack } outcome = Stored;
    QString number;               // the number the slip was stored under
};

// Stores the slip in the shared database, all in one transaction:
// - a slip the editor loaded replaces the stored one of its number: the stock
//   each stored line took goes back to that line's warehouse, then the stored
//   header, lines and fees go; a stored slip whose goods were put back into
//   stock is left alone (PutBack), since saving it would take its goods out
//   again while they are back on the shelf;
// - a new slip never replaces anything: when another PC stored its number
//   meanwhile, the slip takes the next number (the result says which);
// - each line is inserted and its quantity taken from the stock of the
//   header's warehouse, whose row is created at 0 when missing;
// - the header, then the fees; the paid and unpaid amounts from the receipts
//   booked against the number; the reservation taken over marked ended.
// A failing statement rolls everything back and throws AppError.
StoreResult StoreSlip(const SlipRecord &slip);

// What a stock row created for a slip line copies from it.
StockRows::Seed SlipLineSeed(const QVariantMap &line);
