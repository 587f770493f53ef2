#pragma once

#include <QString>

#include <optional>

class Connection;

// The balance of a member, dd_khmcb.ye, changed only through these routines
// and only inside the caller's transaction: the customer row is locked first
// ("for update" on PostgreSQL; SQLite's write transaction holds the file), so
// what is read stays what is stored until the caller commits, and two PCs
// drawing on one balance see each other's draw.
namespace MemberBalance {

// Locks the customer's row and reads its stored balance (NULL as 0); nothing
// when no customer has the code.
std::optional<double> lock(Connection &db, const QString &khbh);
// Sets the balance of the locked row to `value` rounded to 2 decimals.
void write(Connection &db, const QString &khbh, double value);
// Locks the row and adds a signed amount to what it holds, rounded to 2
// decimals; the balance it now holds, or nothing when no customer has the code.
// A balance that would pass the money bound is refused (AppError with
// refusal()'s message, `after` naming the step), nothing written.
std::optional<double> add(Connection &db, const QString &khbh, double amount, const QString &after);
// Why the balance, as the locked row holds it (`stored`), may not become
// `balance`: past the money bound, beyond what a printout spells. Empty when
// it may; a balance past the bound already may still come back towards it.
// `after` names the step in the message ("充值后会员余额将为…").
QString refusal(double stored, double balance, const QString &after = QStringLiteral("充值后"));

}
