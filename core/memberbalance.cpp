/*
 * Reads and changes the balance ye in dd_khmcb. The add routine chains the other three: lock reads
 * the row, refusal judges the new balance against the stored one, and write runs only if no reason
 * came back.
 */
#include "core/memberbalance.h"

#include "core/CommonFuncs.h"
#include "core/numberkinds.h"
#include "platform/base/apperror.h"
#include "platform/db/connection.h"

#include <QSqlQuery>

namespace MemberBalance {

std::optional<double> lock(Connection &db, const QString &khbh)
{
    QSqlQuery row = db.run(db.forUpdate("select ye from dd_khmcb where khbh= :khbh"), {{"khbh", khbh}});
    if (!row.next())
        return std::nullopt;
    return row.value(0).toDouble();
}

void write(Connection &db, const QString &khbh, double value)
{
    db.execute("update dd_khmcb set ye= :ye where khbh= :khbh ", {{"ye", RoundDecimals(2, value)}, {"khbh", khbh}});
}

std::optional<double> add(Connection &db, const QString &khbh, double amount, const QString &after)
{
    const std::optional<double> stored = lock(db, khbh);
    if (!stored)
        return std::nullopt;
    // Rounded before the check, so that the value judged, stored and returned is the same.
    const double balance = RoundDecimals(2, *stored + amount);
    if (const QString refused = refusal(*stored, balance, after); !refused.isEmpty())
        throw AppError(refused);
    write(db, khbh, balance);
    return balance;
}

QString refusal(double stored, double balance, const QString &after)
{
    const NumberRule &money = RuleOf(NumberKind::Total);
    const double rounded = RoundDecimals(2, balance);
    // Being past the bound is not enough; the balance must also move further out. With the maximum
    // of 100000000, going from 100000050 to 100000030 passes, while going to 100000060 is refused.
    if (rounded > money.maximum && rounded > stored)
        return QStringLiteral("%1会员余额将为%2，不能大于%3！").arg(after, NumberToText(rounded), NumberToText(money.maximum));
    if (rounded < money.minimum && rounded < stored)
        return QStringLiteral("%1会员余额将为%2，不能小于%3！").arg(after, NumberToText(rounded), NumberToText(money.minimum));
    return {};
}

}
