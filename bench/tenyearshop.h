#pragma once

// A shop that has used the program for ten years, written into a shared
// database that already has the schema: customers (a tenth of them members
// with recharges), suppliers, goods in category trees with photos, warehouses
// with a stock row for every goods (the operators' own warehouse the first), slips with lines, fees and receipts,
// reservations, rental categories, stock-ins, transfers and stock counts. The
// same seed gives the same shop on either backend.
//
// Rows go in table by table, each table in one transaction through one
// prepared statement. Only the tables and columns the schema registry knows
// are written: a table it does not know is skipped and reported.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class Connection;

namespace TenYearShop {

// The day the shop stands at; its ten years end here.
inline const QDate Today(2026, 12, 12);

struct Size
{
    int customers = 5000;
    int suppliers = 500;
    int goods = 20000;
    int warehouses = 5;
    int slips = 100000;
    int reservations = 20000;
    int rentalCategories = 2000;
    int stockIns = 10000;
    int transfers = 3000;
    int stockCounts = 5000;
};

// The shop after `years` years instead of ten: every count in proportion but
// the warehouses.
inline Size YearsSize(int years)
{
    const Size ten;
    const auto scaled = [years](int count) { return count * years / 10; };
    return {scaled(ten.customers), scaled(ten.suppliers), scaled(ten.goods), ten.warehouses, scaled(ten.slips),
            scaled(ten.reservations), scaled(ten.rentalCategories), scaled(ten.stockIns), scaled(ten.transfers),
            scaled(ten.stockCounts)};
}

// A tenth of the shop, for a quick look.
inline Size SmallSize()
{
    return YearsSize(1);
}

struct TableReport
{
    QString table;
    int rows = 0;
    double seconds = 0;
    bool skipped = false;          // the schema registry has no such table
    QStringList droppedColumns;    // columns the registry's table does not have
};

// Fills `db`; `photoFolder`, when given, receives one picture that every
// goods' stored photo path leads to (path/<code>/<code>....jpg below it).
QList<TableReport> Fill(Connection &db, quint32 seed, const Size &size = {}, const QString &photoFolder = {});

// The report as lines of text, one per table.
QStringList Describe(const QList<TableReport> &reports);

// The names the shop uses, for the benchmark's own entries.
QString WarehouseName(int index);
QString GoodsCode(int index);
QString CustomerCode(int index);

}
