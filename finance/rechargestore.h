#pragma once

#include <QString>
#include <QVariant>

#include <functional>

class Connection;

// A member recharge as the recharge dialog hands it over, every value
// already converted.
struct RechargeRecord
{
    QString member;             // khbh
    QString name;               // khmc
    QString grade;              // fydj
    double discount = 0;        // zk
    QString phone;              // lxdh
    double paid = 0;            // bcje
    double spendable = 0;       // kxhje: what the balance gains
    QVariant date;              // drq
    QString remark;             // bzsm
    QString operatorName;       // czy
};

struct RechargeSaved
{
    bool saved = false;         // false: no customer has the code
    QString number;             // djh
    double before = 0;          // the balance as stored before (qje)
    double after = 0;           // before + spendable, not rounded (hje)
    QString refused;            // why nothing was stored: the balance would pass the money bound
};

// Stores the recharge in one transaction on `db`: the member's row is locked,
// the recharge inserted with the stored balance before and after it, and the
// balance raised by the spendable amount. The number is `nextNumber()`, taken
// under the lock; one stored meanwhile by another PC gives way to the next.
// A code no customer has stores nothing, nor does a recharge that would take
// the stored balance past the money bound. A failing statement rolls
// everything back and throws AppError.
RechargeSaved SaveRecharge(Connection &db, const RechargeRecord &recharge,
                           const std::function<QString()> &nextNumber);

// What the change dialog lets the operator change of a stored recharge.
struct RechargeChange
{
    double paid = 0;            // bcje
    double spendable = 0;       // kxhje
    QVariant date;              // drq
    QString remark;             // bzsm
    QString operatorName;       // czy
};

struct RechargeChanged
{
    bool changed = false;       // false: the recharge is gone
    double before = 0;          // the balance without the recharge (qje)
    double after = 0;           // with its new spendable amount (hje), not rounded
    QString refused;            // why nothing was changed: the balance would pass the money bound
};

// Changes the stored recharge `iid` in one transaction: the row and its
// member's row are locked, the balance loses the spendable amount the row
// holds and gains the new one, and the row records the balance around it.
// A recharge deleted meanwhile changes nothing, nor does a change that would
// take the stored balance past the money bound.
RechargeChanged ChangeRecharge(Connection &db, qlonglong iid, const RechargeChange &change);

// Deletes the stored recharge `iid` in one transaction and takes the
// spendable amount it holds off its member's balance; false, with nothing
// changed, when it is gone already.
bool DeleteRecharge(Connection &db, qlonglong iid);

// The message of a recharge found gone.
QString RechargeGoneMessage();
