/*
 * Stores, changes and deletes member recharges so that the recharge row and the member's balance
 * move together in one transaction. Storing runs store() in a loop that tries again with a new
 * number when the first is taken. Changing and deleting lock the recharge row before they touch
 * the balance, and what they take back is the spendable amount that row holds, not a figure from
 * the caller.
 */
#include "finance/rechargestore.h"

#include "core/memberbalance.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"

#include <QSqlQuery>

#include <optional>

namespace {

// Counts every try, the first included: a duplicate number on the third is thrown to the caller.
constexpr int NumberAttempts = 3;

// What undoing a recharge needs: whose balance it raised and by how much.
struct StoredRecharge
{
    QString member;
    double spendable = 0;
};

// Locks the stored recharge; nothing when it is gone.
std::optional<StoredRecharge> lockRecharge(Connection &db, qlonglong iid)
{
    QSqlQuery row = db.run(db.forUpdate("select khbh,kxhje from dd_khczb where iid= :iid"), {{"iid", iid}});
    if (!row.next())
        return std::nullopt;
    // A NULL kxhje reads as 0, so undoing such a recharge takes nothing off the balance.
    StoredRecharge stored{row.value(0).toString(), row.value(1).toDouble()};
    row.finish();
    return stored;
}

// Must run inside a transaction, as the lock on the member has to last until the balance is
// written. An unknown member and a refused balance both leave saved false; only the second fills
// refused.
RechargeSaved store(Connection &db, const RechargeRecord &recharge, const std::function<QString()> &nextNumber)
{
    RechargeSaved result;
    const std::optional<double> balance = MemberBalance::lock(db, recharge.member);
    if (!balance)
        return result;
    result.before = *balance;
    // Only the spendable amount counts: a balance of 100 with 300 paid and 330 spendable becomes
    // 430.
    result.after = *balance + recharge.spendable;
    // Tested before nextNumber() is called, so a refused recharge asks for no number.
    result.refused = MemberBalance::refusal(*balance, result.after);
    if (!result.refused.isEmpty())
        return result;
    // Taken under the member's lock: a PC recharging the same member waits
    // here and then sees this number stored.
    result.number = nextNumber();
    using Sql::text;
    db.execute("insert into dd_khczb(khbh,khmc,fydj,zk,lxdh,qje,bcje,hje,drq,bzsm,djh,czy,kxhje)"
               " values(:khbh,:khmc,:fydj,:zk,:lxdh,:qje,:bcje,:hje,:drq,:bzsm,:djh,:czy,:kxhje)",
               {{"khbh", recharge.member}, {"khmc", text(recharge.name)}, {"fydj", text(recharge.grade)},
                {"zk", recharge.discount}, {"lxdh", text(recharge.phone)}, {"qje", result.before},
                {"bcje", recharge.paid}, {"hje", result.after}, {"drq", recharge.date},
                {"bzsm", text(recharge.remark)}, {"djh", result.number}, {"czy", text(recharge.operatorName)},
                {"kxhje", recharge.spendable}});
    MemberBalance::write(db, recharge.member, result.after);
    result.saved = true;
    return result;
}

}

QString RechargeGoneMessage()
{
    return QStringLiteral("该充值记录已不存在，可能已被其他电脑删除！");
}

RechargeSaved SaveRecharge(Connection &db, const RechargeRecord &recharge, const std::function<QString()> &nextNumber)
{
    // The loop has no end condition; it is left by the return or by the rethrow.
    for (int attempt = 1;; ++attempt) {
        try {
            RechargeSaved result;
            RunInTransaction(db, [&] { result = store(db, recharge, nextNumber); });
            return result;
        } catch (const DbError &error) {
            // Another PC of the same operator stored the number while we
            // wrote: the next round takes the number after it.
            if (error.kind() != DbError::Kind::Duplicate || attempt == NumberAttempts)
                throw;
        }
        // Waits outside the transaction, so the failed round is over before the pause begins.
        PauseBeforeRetry(attempt);
    }
}

RechargeChanged ChangeRecharge(Connection &db, qlonglong iid, const RechargeChange &change)
{
    RechargeChanged result;
    RunInTransaction(db, [&] {
        result = {};
        const std::optional<StoredRecharge> stored = lockRecharge(db, iid);
        if (!stored)
            return;
        // The balance without this recharge, from what both rows hold now.
        const std::optional<double> balance = MemberBalance::lock(db, stored->member);
        // With a balance of 500, 200 stored and 250 new, before is 300 and after 550. If the
        // member is gone, before counts as 0 and only the recharge row is updated.
        result.before = balance ? *balance - stored->spendable : 0;
        result.after = result.before + change.spendable;
        if (balance) {
            // Compares the balance stored now with the one that would replace it, not with the
            // reduced figure in before.
            result.refused = MemberBalance::refusal(*balance, result.after);
            if (!result.refused.isEmpty())
                return;
        }
        using Sql::text;
        db.execute("update dd_khczb set qje= :qje,bcje= :bcje,hje= :hje,Bzsm= :bzsm,drq= :drq,czy= :czy,"
                   "kxhje= :kxhje where iid= :iid ",
                   {{"qje", result.before}, {"bcje", change.paid}, {"hje", result.after}, {"bzsm", text(change.remark)},
                    {"drq", change.date}, {"czy", text(change.operatorName)}, {"kxhje", change.spendable},
                    {"iid", iid}});
        if (balance)
            MemberBalance::write(db, stored->member, result.after);
        result.changed = true;
    });
    return result;
}

bool DeleteRecharge(Connection &db, qlonglong iid)
{
    bool deleted = false;
    RunInTransaction(db, [&] {
        deleted = false;
        const std::optional<StoredRecharge> stored = lockRecharge(db, iid);
        // A delete that touches no row counts as gone too, so the balance is lowered only for a
        // row really removed.
        if (!stored || db.execute("delete from dd_khczb   where iid= :iid ", {{"iid", iid}}) == 0)
            return;
        MemberBalance::add(db, stored->member, -stored->spendable, QStringLiteral("删除充值记录后"));
        deleted = true;
    });
    return deleted;
}
