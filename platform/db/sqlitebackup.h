#pragma once

#include <QString>

// Consistent copies of SQLite files through SQLite's online backup: the copy
// is taken under a read lock of the source, so a file in use by this or
// another connection is copied as one committed state, never torn.
namespace SqliteBackup {

// Copies `source` to `target`: written under a temporary name beside it and
// put in place only when complete. Throws AppError.
void copyTo(const QString &source, const QString &target);
// Replaces the content of `live` by that of `copy` in one transaction of
// `live`: on failure `live` keeps what it held. Throws AppError.
void restoreInto(const QString &copy, const QString &live);

}
