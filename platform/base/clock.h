#pragma once

#include <QDate>
#include <QDateTime>

// "Today" and "now" for the whole program; tests pin them to a fixed moment.
namespace Clock {
QDate today();
QDateTime now();
void pin(const QDateTime &moment);
void unpin();
}
