#pragma once

#include <QString>

class Connection;

// The password of the built-in operator "admin" in a new store. The login's
// hint and the password dialog's note name the same digit.
QString DefaultAdminPassword();

// Create or complete one store: its tables, columns and unique indexes, and on
// the shared database the seed rows that are missing. Safe to run again; what
// exists (an operator's password, the company row) is left as it is.
// Throw AppError, with nothing of the failed store written.
void InitSharedDatabase(Connection &shared);
void InitLocalFile(Connection &local);
void InitDatabase(Connection &shared, Connection &local);

// Sets up an opened local working file for its work: its rows are one PC's
// own, refilled by every editor and document and read by no other PC, so a
// commit does not wait for the disk (a power cut may lose them, and may
// leave a file that --init-db makes anew).
void ConfigureLocalFile(Connection &local);

// Why an opened store cannot serve the program, in words for the operator: a
// file that is no database, a store without the program's tables, a file the
// program may not write. Empty when the store is fit.
QString StoreProblem(Connection &store, bool local);

// The default backup folder: "backup" in the program folder, where the backup
// window backs up by default and the exit backup goes until another folder is
// chosen. It is made with the program folder (`--init-db`, the first start),
// so that a backup there works from the first day.
QString DefaultBackupFolder();
// Makes it when missing; false when it cannot be made.
bool MakeDefaultBackupFolder();
// The program folder's dat/ and backup/ with everything in them, the working
// file and the embedded business database `businessFile` (empty with a
// server) are the program's own, for the user it runs as: a folder made open
// by an earlier build, or a file copied in, loses the rights of others. Each
// of them may be a link: what it leads to is restricted. Returns the files
// others can still read, a link named with the file it leads to.
QStringList MakeProgramFilesPrivate(const QString &businessFile);
// The copies the program made in the automatic-backup folder the settings
// name (the working file's and the business file `businessFile`'s, by the
// hour or by hand, under the user it runs as) are for that user, as those in
// backup/ are. The folder itself is the operator's choice and keeps its
// rights, and so do the other files in it. A copy another account made there
// is that account's to restrict. Returns the copies others can still read,
// another account's among them.
QStringList MakeAutoBackupCopiesPrivate(const QString &folder, const QString &businessFile);
// What the operator reads when some files of the program's stay readable by
// others: which ones.
QString ProgramFilesLeftOpenNote(const QStringList &left);

// Makes the PC's working file `fileName` again, empty: what is there (a
// broken file, its journal) is removed, the working tables are created and
// `local` is left open on it. Drafts in the old file were this PC's scratch.
// Throws AppError when the file cannot be made.
void RemakeLocalFile(Connection &local, const QString &fileName);
// What the operator reads once the working file was made again.
QString LocalFileRemadeNote();

// What `chenghe --init-db` does: opens the local working file and the shared
// database of the program folder as its settings file describes them (creating
// dat/ and the SQLite files when missing) and initialises both, the local file
// first, and makes the default backup folder; dat/, backup/, the automatic
// backups and the settings file (it may hold the server's password) are left
// for their owner only. Returns a line naming both stores and that folder, and
// one more naming what stayed open to others; throws AppError.
QString InitProgramFolderStores();
