#pragma once

#include <QString>

class Connection;

// The member grades of dd_fydjb as the grade windows write them. Customers
// keep their own copies of a grade's name and discount: nothing here
// touches them.
namespace GradeStore {

// A new grade replaces every stored grade of the same name, in one
// transaction that holds the table, so that two PCs adding one name leave
// one row.
void add(Connection &db, const QString &name, double discount);
// false when the grade `iid` is gone (deleted on another PC).
bool change(Connection &db, qlonglong iid, const QString &name, double discount);
bool remove(Connection &db, qlonglong iid);

// The message of a grade found gone.
QString goneMessage();

}
