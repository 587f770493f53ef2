/*
 * Saves and deletes receipts in dd_hkb together with their effects on the slip's paid amount and
 * the member's balance. Both run in one transaction and lock the slip before they touch the
 * balance; keeping that order stops two PCs from deadlocking. Business refusals of a save come
 * back as an outcome with the current figures, while database failures and a missing receipt on
 * deletion are thrown.
 */
#include "finance/receiptstore.h"

#include "core/memberbalance.h"
#include "platform/base/apperror.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "documents/docstore.h"
#include "slips/slipstore.h"

#include <QSqlQuery>

#include <cmath>

namespace {

const QString Yes = QStringLiteral("是");
// Rounds in total, the first included: a duplicate number in the third is thrown to the caller.
constexpr int NumberAttempts = 3;

struct LockedSlip
{
    bool found = false;
    double paid = 0, unpaid = 0;
};

LockedSlip lockSlip(Connection &db, const QString &number)
{
    const StoredHeader slip = LockStoredHeader(db, "dd_ckhzb", "xsdh", number, "iid,yfkje,wfkje");
    if (slip.iid == 0)
        return {};
    return {true, slip.values.value("yfkje").toDouble(), slip.values.value("wfkje").toDouble()};
}

bool numberStored(Connection &db, const QString &number)
{
    return db.scalar("select count(*) from dd_hkb where zddh= :zddh", {{"zddh", number}}).toInt() > 0;
}

// Makes every check before the first write, so a refusal returned from here leaves the database
// unchanged. The number is a copy: a replacement found here is reported only through the result.
ReceiptSaved store(Connection &db, const ReceiptRecord &receipt, QString number,
                   const std::function<QString()> &nextNumber)
{
    ReceiptSaved result;
    const LockedSlip slip = lockSlip(db, receipt.slip);
    if (!slip.found) {
        result.outcome = ReceiptSaved::Outcome::SlipGone;
        return result;
    }
    result.paid = slip.paid;
    result.unpaid = slip.unpaid;
    // Checked only when the caller passes the unpaid amount it settled. The tolerance absorbs
    // floating-point noise: 100 against 100.0004 passes, 100 against 100.01 is refused.
    if (receipt.settledUnpaid && std::abs(*receipt.settledUnpaid - slip.unpaid) > 0.001) {
        result.outcome = ReceiptSaved::Outcome::UnpaidChanged;
        return result;
    }
    const bool member = receipt.member == Yes;
    std::optional<double> balance;
    if (member) {
        balance = MemberBalance::lock(db, receipt.customer);
        // A member without a stored balance counts as having 0, so any positive amount is refused
        // below.
        result.balance = balance.value_or(0);
        if (receipt.amount > result.balance) {
            result.outcome = ReceiptSaved::Outcome::ShortOfBalance;
            return result;
        }
    }
    if (numberStored(db, number))
        number = nextNumber();

    const double before = member ? result.balance : 0;
    // A member holding 100 who pays 30 is recorded with qye 100 and hye 70; others get 0 in both.
    const double after = member ? result.balance - receipt.amount : 0;
    using Sql::text;
    db.execute("insert into dd_hkb(zddh,sgdh,qkdh,zy,hkje,djrq,czy,lxdh,khmc,bz,bzsm,khbh,skfs,kprq,sfkp,sffy,fydj,"
               "qye,hye )"
               " values(:zddh,:sgdh,:qkdh,:zy,:hkje,:djrq,:czy,:lxdh,:khmc,:bz,:bzsm,:khbh,:skfs,:kprq,:sfkp,:sffy,"
               ":fydj,:qye,:hye)",
               {{"zddh", number}, {"sgdh", text(receipt.handNumber)}, {"qkdh", receipt.slip},
                {"zy", text(receipt.summary)}, {"hkje", receipt.amount}, {"djrq", receipt.date},
                {"czy", text(receipt.operatorCode)}, {"lxdh", text(receipt.phone)},
                {"khmc", text(receipt.customerName)}, {"bz", QStringLiteral("应收款")}, {"bzsm", QString("")},
                {"khbh", text(receipt.customer)}, {"skfs", text(receipt.method)},
                {"kprq", QVariant(QMetaType(QMetaType::QDateTime))}, {"sfkp", QString("")},
                {"sffy", text(receipt.member)}, {"fydj", text(receipt.grade)}, {"qye", before},
                {"hye", after}});
    // Must follow the insert, so that the new receipt is in the table when the slip's paid amount
    // is recomputed.
    RecomputeSlipPaid(db, receipt.slip);
    // Empty for non-members and when lock() found no balance; neither has a balance to write.
    if (balance)
        MemberBalance::write(db, receipt.customer, after);
    result.number = number;
    return result;
}

}

QString ReceiptGoneMessage()
{
    return QStringLiteral("该收款记录已不存在，可能已被删除！");
}

ReceiptSaved SaveReceipt(Connection &db, const ReceiptRecord &receipt, const std::function<QString()> &nextNumber)
{
    // Stays the requested number in every round; store() looks for a replacement afresh each time.
    QString number = receipt.number;
    for (int attempt = 1;; ++attempt) {
        try {
            ReceiptSaved result;
            RunInTransaction(db, [&] { result = store(db, receipt, number, nextNumber); });
            return result;
        } catch (const DbError &error) {
            // Another PC stored the number while we wrote: the next round
            // finds it stored and takes the next one.
            if (error.kind() != DbError::Kind::Duplicate || attempt == NumberAttempts)
                throw;
        }
        PauseBeforeRetry(attempt);
    }
}

void DeleteReceipt(Connection &db, const QString &number)
{
    RunInTransaction(db, [&] {
        // The slip first, in the order a receipt save locks them.
        const QString slip = db.scalar("select qkdh from dd_hkb where zddh= :zddh", {{"zddh", number}}).toString();
        // The result is ignored on purpose: a receipt whose slip is gone can still be deleted.
        lockSlip(db, slip);
        // Read again now that the slip is locked; the amount and customer used below come from
        // this locked row.
        QSqlQuery stored = db.run(db.forUpdate("select qkdh,hkje,sffy,khbh from dd_hkb where zddh= :zddh"),
                                  {{"zddh", number}});
        if (!stored.next())
            throw AppError(ReceiptGoneMessage());
        const QString qkdh = stored.value(0).toString();
        const double hkje = stored.value(1).toDouble();
        const bool member = stored.value(2).toString() == Yes;
        const QString khbh = stored.value(3).toString();
        // Ends the select before the connection runs the delete; the values were copied out above.
        stored.finish();
        // No row deleted means the receipt is gone, so this throws before the slip or the balance
        // is touched.
        if (db.execute("delete from dd_hkb where zddh= :zddh ", {{"zddh", number}}) == 0)
            throw AppError(ReceiptGoneMessage());
        RecomputeSlipPaid(db, qkdh);
        // Gives the member back what the receipt took: deleting one of 30 adds 30 to the present
        // balance, which may have moved since the receipt was saved.
        if (member)
            MemberBalance::add(db, khbh, hkje, QStringLiteral("删除收款记录后"));
    });
}
