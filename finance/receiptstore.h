#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class Connection;

// A receipt against a slip as the receipt editor hands it over, every value
// already converted.
struct ReceiptRecord
{
    QString number;             // zddh, the number the editor showed
    QString handNumber;         // sgdh
    QString slip;               // qkdh: the slip received against
    QString customer;           // khbh
    QString customerName;       // khmc
    QString phone;              // lxdh
    QString summary;            // zy
    QString method;             // skfs
    double amount = 0;          // hkje, stored as typed
    QVariant date;              // djrq; an empty text stores NULL
    QString operatorCode;       // czy
    QString member;             // sffy as the editor showed it; "是" draws the amount from the balance
    QString grade;              // fydj
    // Set when the operator settled with 结清: the unpaid amount the editor
    // showed, which must still be what the slip holds.
    std::optional<double> settledUnpaid;
};

struct ReceiptSaved
{
    enum class Outcome
    {
        Saved,
        SlipGone,           // the slip was deleted meanwhile
        UnpaidChanged,      // 结清 on an unpaid amount that is no longer stored
        ShortOfBalance,     // the member's balance does not cover the amount
    };
    Outcome outcome = Outcome::Saved;
    QString number;             // the number stored under (Saved)
    double balance = 0;         // the member's balance as stored before the receipt
    double paid = 0, unpaid = 0;    // the slip's amounts as stored (UnpaidChanged)
};

// Stores the receipt in one transaction on `db`: the slip's row is locked and
// must still exist, a member's row is locked and its stored balance must
// cover the amount; the receipt is inserted with that balance before and
// after (qye, hye), the slip's paid and unpaid amounts recomputed from its
// receipts and the balance lowered by the amount. A number stored meanwhile,
// also by another PC, gives way to `nextNumber()`. A refusal writes nothing;
// a failing statement rolls everything back and throws AppError.
ReceiptSaved SaveReceipt(Connection &db, const ReceiptRecord &receipt,
                         const std::function<QString()> &nextNumber);

// Deletes the stored receipt in one transaction: the slip's amounts are
// recomputed without it and a member's receipt goes back to the balance it
// drew on, from what the stored row holds. A receipt found gone throws
// AppError and changes nothing.
void DeleteReceipt(Connection &db, const QString &number);

// The message of a receipt found gone.
QString ReceiptGoneMessage();
