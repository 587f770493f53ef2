#pragma once

#include <QString>

class Connection;

// Makes the database refuse some writes from now on, as a full disk or a
// lost server would: each `event` ("insert", "update" or "delete") on
// `table` whose row meets `condition` (over new.… or old.…, as the event
// has them) fails. `name` names the trigger.
void RefuseWrites(Connection &db, const QString &name, const QString &event, const QString &table,
                  const QString &condition);
