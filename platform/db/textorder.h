#pragma once

#include <QCollator>

struct sqlite3;

// The one order of text in every list: Chinese by pinyin, ignoring case, as
// PostgreSQL's ICU "zh" collation gives it. Lists sorted in memory use the
// collator; SQLite is given the same order as a collation of its own.
namespace TextOrder {

// This thread's collator (a QCollator is not to be shared between threads).
const QCollator &collator();

// The collation's name in SQLite statements: "x collate pinyin". Registered
// on a connection only, never used by an index or a column, so that other
// tools can still open the file.
inline constexpr char SqliteCollation[] = "pinyin";

// Registers the collation on a SQLite connection; false when SQLite refused.
bool registerOn(sqlite3 *database);

}
