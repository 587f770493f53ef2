#pragma once

#include "slips/rentaleditor.h"

class Connection;

// A reservation as the editor hands it over for storing, every value already
// converted.
struct ReservationRecord
{
    QString number;               // 预定单号
    qlonglong loadedIid = 0;      // the stored header the editor loaded, which the save replaces; 0 for a new one
    RentalDocument document;      // the columns of dd_ddhzb, dd_ddmxb and x_qtfybdd the save writes, but the number
};

struct StoredReservation
{
    QString number;               // the number it was stored under
    qlonglong iid = 0;            // of its stored header
};

// Stores the reservation in the shared database `db` through the document
// store, all in one transaction: a reservation the editor loaded replaces the
// stored one only if that is still the one loaded; a new one never replaces
// anything and takes the next number when its own was stored meanwhile. A
// reservation has no effect on stock or receivables. It stays taken over
// ("是") while a stored slip refers to it; a new one is open ("否").
// A refusal or a failing statement rolls everything back and throws AppError.
StoredReservation StoreReservation(Connection &db, const ReservationRecord &reservation);

// Deletes the stored reservation with its files, lines and fees, in one
// transaction.
// `listedIid` is the header the operator chose (0: whatever is stored).
// Refused, changing nothing, when it is gone or was changed meanwhile;
// throws AppError.
void DeleteReservation(Connection &db, const QString &number, qlonglong listedIid = 0);
