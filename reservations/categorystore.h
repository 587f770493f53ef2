#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

class Connection;

// A rental category as the editor hands it over for storing, every value
// already converted.
struct CategoryRecord
{
    QString number;               // ddbh
    qlonglong loadedIid = 0;      // the stored header the editor loaded, which the save replaces; 0 for a new one
    QString name;                 // 租赁类别: khbh and khmc of the header and every line
    QString address;              // khdz, kept from the stored header
    QDate date;                   // of the save
    QString operatorName;         // czy
    // Per line, in order: spbh, spmc, xhgg, sppyzjh, dw, dj, ph.
    QList<QVariantMap> lines;
};

struct StoredCategory
{
    QString number;               // the number it was stored under
    qlonglong iid = 0;            // of its stored header
};

// Stores the category in the shared database `db` through the document
// store, all in one transaction: a category the editor loaded replaces the
// stored one only if that is still the one loaded; a new one never replaces
// anything and takes the next number when its own was stored meanwhile. The
// lines go in first, in their order, then the header. A refusal or a failing
// statement rolls everything back and throws AppError.
StoredCategory StoreCategory(Connection &db, const CategoryRecord &category);

// Deletes the stored category with its attached files, its lines and the
// receipts recorded under its number, in one transaction. `listedIid` is the
// header the operator chose (0: whatever is stored). Refused, changing
// nothing, when it is gone or was changed meanwhile; throws AppError.
void DeleteCategory(Connection &db, const QString &number, qlonglong listedIid = 0);

// What the messages call a rental category.
inline const QString CategoryKindName = QStringLiteral("租赁类别");
