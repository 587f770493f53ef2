#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

class Connection;

// The stock table dd_kcb: one row per goods code and warehouse, changed only
// through these routines. Quantities move by increments the database
// evaluates, so two PCs changing one row at once both count; a missing row is
// created by one insert that the unique (spbh, ckmc) index keeps single.
namespace StockRows {

// What a new stock row copies from the line or window that creates it.
struct Seed
{
    QString spbh, spmc, xhgg, dw;
    QString ph, pzwh, cd;      // text columns: empty text, never NULL
    QVariant scrq, yxrq;       // empty when the creator has none
};

// The goods of the code as a new stock row copies it; none when no goods has
// the code (a code typed by hand rather than picked).
std::optional<Seed> goodsSeed(Connection &db, const QString &spbh);

// Adds a signed quantity to the row of (spbh, ckmc), creating the row with 0 first
// (document saves: slip, stock-in, transfer to-warehouse).
void add(Connection &db, const Seed &seed, const QString &ckmc, double quantity);
// Adds a signed quantity to an existing row; a missing row changes nothing
// (reversals, put-back, transfer from-warehouse, stock-taking delete).
void addIfPresent(Connection &db, const QString &spbh, const QString &ckmc, double quantity);
// What an assignment found: whether it created the row, and otherwise the
// quantity the row held under the caller's lock before it was replaced.
struct Assigned
{
    bool inserted = false;
    double previous = 0;
};
// Sets the quantity, creating the row with it when missing (stock-taking);
// with `opening`, also the opening quantity of an existing row (opening
// stock). Run it inside the caller's transaction, so `previous` stays what
// the row held until the caller commits.
Assigned assign(Connection &db, const Seed &seed, const QString &ckmc, double quantity, bool opening = false);
// Sets the quantity of the row `iid` only while it still holds `shown` (the
// stock view's quantity dialog); 0 when another PC changed or deleted it.
int setQuantity(Connection &db, qlonglong iid, double shown, double quantity);
// Removes rows: of goods in every warehouse, of a warehouse, or one row.
void removeGoods(Connection &db, const QString &spbh);
void removeWarehouse(Connection &db, const QString &ckmc);
void removeRow(Connection &db, qlonglong iid);

// The status the stock view shows, from the row's current quantity: "过量"
// above the upper limit, "正常" above the lower one, "不足" otherwise.
QString CalculatedStatus(double kcsl, double sx, double xx);
// Sets the same limits on the rows `iids`, in one transaction, each with the
// status of its quantity as stored when the limits are written: "过量" above
// the upper limit, "不足" below the lower one, "正常" otherwise (so a
// quantity at the lower limit is "正常" here and "不足" in the view). No
// later change of the quantity touches that status. Returns the rows
// changed: a row another PC deleted is not.
int setLimits(Connection &db, const QList<qlonglong> &iids, double sx, double xx);

}
