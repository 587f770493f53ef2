/*
 * Copies whole SQLite databases page by page between two connections. Both entry points open a
 * Handle for each side and pass them to backup(); copyTo() builds a new file and renames it into
 * place, while restoreInto() writes straight into the live database. Failures surface as AppError,
 * and the handles close on every way out.
 */
#include "platform/db/sqlitebackup.h"

#include "platform/base/apperror.h"
#include "platform/files/privatefiles.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstdio>

namespace {

class Handle
{
public:
    Handle(const QString &fileName, int flags)
    {
        // SQLite usually hands out a connection even when opening fails. Its message must be read
        // before closing, and the close is done by hand because a throwing constructor gets no
        // destructor call.
        if (sqlite3_open_v2(QFile::encodeName(fileName).constData(), &m_db, flags, nullptr) != SQLITE_OK) {
            const QString why = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
            sqlite3_close(m_db);
            m_db = nullptr;
            throw AppError(QStringLiteral("无法打开数据库文件 %1：%2").arg(fileName, why));
        }
        // Another connection writing meanwhile makes the copy wait, not fail.
        sqlite3_busy_timeout(m_db, 10000);
    }
    ~Handle() { sqlite3_close(m_db); }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    sqlite3 *get() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
};

// One backup of every page of `from` into `to`, in one step.
void backup(const Handle &from, const Handle &to, const QString &what)
{
    sqlite3_backup *run = sqlite3_backup_init(to.get(), "main", from.get(), "main");
    if (!run)
        throw AppError(QStringLiteral("无法复制数据库 %1：%2").arg(what, QString::fromUtf8(sqlite3_errmsg(to.get()))));
    int step = SQLITE_OK;
    // A busy or locked step can be repeated. The pauses add up to at most 50 × 100 ms, five
    // seconds, besides the waiting done by the busy timeout.
    for (int attempt = 0; attempt < 50; ++attempt) {
        step = sqlite3_backup_step(run, -1);
        if (step != SQLITE_BUSY && step != SQLITE_LOCKED)
            break;
        sqlite3_sleep(100);
    }
    // Called whatever the steps returned, since it frees the backup object. A step that did not
    // reach SQLITE_DONE gives the reported error; otherwise the result of finishing does.
    const int finished = sqlite3_backup_finish(run);
    if (step != SQLITE_DONE || finished != SQLITE_OK)
        throw AppError(QStringLiteral("无法复制数据库 %1：%2").arg(what, QString::fromUtf8(sqlite3_errstr(
                                                                        step != SQLITE_DONE ? step : finished))));
}

}

namespace SqliteBackup {

void copyTo(const QString &source, const QString &target)
{
    if (!QFileInfo(source).isFile())
        throw AppError(QStringLiteral("数据库文件不存在：%1").arg(source));
    const QString partial = target + ".partial";
    // A leftover of an interrupted copy would otherwise be opened as the target.
    QFile::remove(partial);
    // The handles live inside the block, so both are closed before the partial file is renamed or
    // removed.
    try {
        const Handle from(source, SQLITE_OPEN_READONLY);
        const Handle to(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        // Done before the first page is copied into the file.
        MakeFilePrivate(partial);
        backup(from, to, source);
    } catch (const AppError &) {
        QFile::remove(partial);
        throw;
    }
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(partial);
        throw AppError(QStringLiteral("无法写入 %1").arg(target));
    }
}

void restoreInto(const QString &copy, const QString &live)
{
    const Handle from(copy, SQLITE_OPEN_READONLY);
    // Without SQLITE_OPEN_CREATE, a missing live file is an error and not a new database.
    const Handle to(live, SQLITE_OPEN_READWRITE);
    backup(from, to, copy);
}

}
