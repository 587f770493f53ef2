#pragma once

#include <QString>

class Connection;

// Makes the database refuse some writes from now on, as a full disk or a
// lost server would: each `event` ("insert", "update" or "delete") on
// `table` whose row meets `condition` (over new.… or old.…, as the event
// has them) fails. `name` names the trigger.
void RefuseWrites(Connection &db, const QString &name, const QString &event, const QString &table,
                  const QString &condition);

// `length` Chinese characters that do not repeat in any pattern: PostgreSQL
// cannot compress them below what an index entry holds (about 2,700 bytes),
// so a code of 1,000 or more of them is refused as too long.
QString IncompressibleText(int length);

// SQLite keeps a text of any length a shop could type. From now on this
// connection refuses a value of more than `bytes` bytes (as UTF-16, the way
// Qt's driver hands text over), as PostgreSQL refuses a code its index
// cannot hold: the same refusal on both backends. Nothing on PostgreSQL.
void LimitSqliteValueLength(Connection &db, int bytes);
