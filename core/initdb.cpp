/*
 * Creates and seeds the shared database and this PC's working file, checks whether a store is
 * usable, and restricts who can read the files. InitProgramFolderStores is the complete run:
 * working file, shared database, backup folder, then permissions, ending in a report for the user.
 * The seeding steps look before they insert, so a repeated run adds only what is missing. A store
 * or folder that cannot be made throws AppError, whereas files that stay readable to others are
 * collected in lists and reported.
 */
#include "core/initdb.h"

#include "core/mainmenu.h"
#include "core/schema.h"
#include "platform/base/apperror.h"
#include "platform/base/programfolder.h"
#include "platform/db/connection.h"
#include "platform/db/ddl.h"
#include "platform/files/inifile.h"
#include "platform/files/privatefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace {

const QString admin = QStringLiteral("admin");

QList<Schema::Table> tablesOf(Schema::Store store)
{
    QList<Schema::Table> tables;
    for (const Schema::Table &table : Schema::tables())
        if (table.store == store)
            tables.append(table);
    return tables;
}

// Expects a count(*) statement; a count of zero means false.
bool exists(const Connection &db, const QString &sql, const QVariantMap &parameters = {})
{
    return db.scalar(sql, parameters).toInt() > 0;
}

// Adds missing menus to fcd and missing items to scd, where an item is identified by its menu and
// its own name together. Rows already there are not updated, so a changed caption in the program
// does not reach them.
void seedMenuCatalogs(Connection &db)
{
    for (const MainMenuTop &menu : GrantableMenus()) {
        if (!exists(db, "select count(*) from fcd where ownerename = :o", {{"o", menu.name}}))
            db.execute("insert into fcd (ownerename, ownercname) values (:o, :c)",
                       {{"o", menu.name}, {"c", menu.caption}});
        for (const MainMenuItem &item : menu.items) {
            const QVariantMap key = {{"o", menu.name}, {"f", item.name}};
            if (!exists(db, "select count(*) from scd where ownerename = :o and funcename = :f", key))
                db.execute("insert into scd (ownerename, funcename, funccname) values (:o, :f, :c)",
                           {{"o", menu.name}, {"f", item.name}, {"c", item.caption}});
        }
    }
}

// The first operator ID that no operator holds, "001" in a new store.
QString freeUserId(const Connection &db)
{
    // IDs are padded to three digits, so 7 becomes "007". The lowest gap is taken: with 001 and
    // 003 in use the result is 002.
    for (int n = 1; n < 1000; ++n) {
        const QString id = QString("%1").arg(n, 3, 10, QChar('0'));
        if (!exists(db, "select count(*) from userk where userid = :id", {{"id", id}}))
            return id;
    }
    throw AppError(QStringLiteral("操作员ID已用完，无法建立 admin 用户"));
}

// The super user with every grantable menu and item, as 全部授权 would give them.
void seedAdmin(Connection &db)
{
    // An existing admin is left alone, including the password and the grants.
    if (exists(db, "select count(*) from userk where dm = :dm", {{"dm", admin}}))
        return;
    db.execute("insert into userk (dm, pd, userid, loginuser, grant1, ckmc) "
               "values (:dm, :pd, :userid, :loginuser, :grant1, :ckmc)",
               {{"dm", admin}, {"pd", DefaultAdminPassword()}, {"userid", freeUserId(db)},
                {"loginuser", admin}, {"grant1", QStringLiteral("所有")}, {"ckmc", QString("")}});
    // Grants can outlast the operator they belonged to; without this the inserts below would
    // double them.
    db.execute("delete from yhqxb where loginuser = :u", {{"u", admin}});
    const QString grant = "insert into yhqxb (loginuser, funcename, funccname) values (:u, :f, :c)";
    for (const MainMenuTop &menu : GrantableMenus()) {
        // A menu and its items are separate grants in the same table, so opening an item takes
        // rows for both levels here.
        db.execute(grant, {{"u", admin}, {"f", menu.name}, {"c", menu.caption}});
        for (const MainMenuItem &item : menu.items)
            db.execute(grant, {{"u", admin}, {"f", item.name}, {"c", item.caption}});
    }
}

// The rows that the program reads but never inserts.
void seedSingleRows(Connection &db)
{
    if (!exists(db, "select count(*) from dd_yfgsmcb"))
        db.execute("insert into dd_yfgsmcb (gsmc, gsdz, gsdh, gscz, gslxr, gskhyh, gszh, gssh) "
                   "values ('', '', '', '', '', '', '', '')");
    // Every 10 of amount earn 1 point, as the settings' defaults strjf1 and strjf2 say.
    if (!exists(db, "select count(*) from dd_jfcsb"))
        db.execute("insert into dd_jfcsb (jfbl1, jfbl2) values (:a, :p)", {{"a", 10.0}, {"p", 1.0}});
}

// SQLite creates a missing database file but not the folder it belongs in, so this has to run
// before the file is opened.
void makeFolderFor(const QString &file)
{
    const QString folder = QFileInfo(file).absolutePath();
    if (!MakePrivateFolder(folder))
        throw AppError(QStringLiteral("无法建立文件夹 %1").arg(folder));
}

}

QString DefaultAdminPassword()
{
    return QStringLiteral("1");
}

void InitSharedDatabase(Connection &shared)
{
    DefineSchema();
    // Tables and seed rows share one transaction, and the commit comes last: an exception in any
    // step leaves before it. The tables have to come first, as the seeding reads and writes them.
    Transaction transaction(shared);
    Ddl::ensureStore(shared, tablesOf(Schema::Store::Shared), SchemaVersion);
    seedMenuCatalogs(shared);
    seedAdmin(shared);
    seedSingleRows(shared);
    transaction.commit();
}

void InitLocalFile(Connection &local)
{
    DefineSchema();
    Ddl::ensureStore(local, tablesOf(Schema::Store::Local), SchemaVersion);
}

void ConfigureLocalFile(Connection &local)
{
    // SQLite then no longer waits for the disk, which makes writes faster, but a power cut can
    // damage the file. The setting belongs to the connection and is not stored in the file, so
    // each new connection needs it again.
    local.execute("pragma synchronous=off");
}

void InitDatabase(Connection &shared, Connection &local)
{
    InitLocalFile(local);
    InitSharedDatabase(shared);
}

// Returns the first problem found as text for the user, or an empty string when the store can be
// used. The checks run from the basic to the specific: readable, tables present, file writable,
// transaction possible.
QString StoreProblem(Connection &store, bool local)
{
    QStringList present;
    try {
        // SQLite reads a file only at the first query, so a damaged or foreign file shows itself
        // here and not when it is opened.
        present = Ddl::existingTables(store);
    } catch (const AppError &) {
        return QStringLiteral("数据库文件已损坏或不是数据库文件。");
    }
    QStringList missing;
    for (const Schema::Table &table : tablesOf(local ? Schema::Store::Local : Schema::Store::Shared))
        if (!present.contains(table.name.toLower()))
            missing.append(table.name);
    // At most three tables are named: with five missing, three names are followed by "等", with
    // exactly three there is no such ending.
    if (!missing.isEmpty())
        return QStringLiteral("数据库中没有本系统的表（%1%2），请先建立数据库（chenghe --init-db）。")
            .arg(missing.mid(0, 3).join(QStringLiteral("、")), missing.size() > 3 ? QStringLiteral(" 等") : QString());
    if (store.backend() == Backend::SQLite) {
        // The owner's write bit counts even for a user the system would let write.
        const QFileInfo file(store.database().databaseName());
        if (!file.permission(QFileDevice::WriteOwner) || !file.isWritable())
            return QStringLiteral("数据库文件是只读的，不能保存数据。");
    }
    try {
        // The transaction is rolled back without a statement in it, so the check leaves the data
        // unchanged.
        Transaction probe(store);
        probe.rollback();
    } catch (const AppError &) {
        return QStringLiteral("数据库不能写入（只读或被占用）。");
    }
    return {};
}

QString DefaultBackupFolder()
{
    // The name is appended without a slash, so the program folder's path has to end with one.
    return ProgramFolder::path() + "backup";
}

bool MakeDefaultBackupFolder()
{
    return MakePrivateFolder(DefaultBackupFolder());
}

// Returns the files that could not be made private. An empty businessFile, as passed when the data
// lies on a server, is skipped.
QStringList MakeProgramFilesPrivate(const QString &businessFile)
{
    QStringList left;
    for (const QString &folder : {ProgramFolder::file("dat"), DefaultBackupFolder()})
        left += MakeFolderContentsPrivate(folder);
    // The databases may be links out of dat/, or the business file may lie
    // elsewhere: the files they lead to hold the data all the same.
    QSet<QString> named;
    // Canonical paths let a file that was already reported be recognised under another name, so
    // that it is listed once.
    for (const QString &file : left)
        named.insert(QFileInfo(file).canonicalFilePath());
    for (const QString &file : {ProgramFolder::file("dat/djdb.mdb"), businessFile}) {
        const QFileInfo info(file);
        const QString real = info.canonicalFilePath();
        // The canonical path is empty for a file that does not exist, which leaves nothing to
        // protect.
        if (real.isEmpty() || named.contains(real) || MakeEntryPrivate(real))
            continue;
        named.insert(real);
        // For a link the target is named too, because it is the target's permissions that have to
        // change.
        left.append(info.isSymLink() ? QStringLiteral("%1（链接到 %2）").arg(file, real) : file);
    }
    return left;
}

QStringList MakeAutoBackupCopiesPrivate(const QString &folder, const QString &businessFile)
{
    QStringList left;
    const QFileInfo top(QDir(folder.trimmed()).absolutePath());
    // A blank setting has to stop here, since QDir would take it for the current directory.
    if (folder.trimmed().isEmpty() || !top.isDir())
        return left;
    // A copy is named like the file it copies, after the hour it was made at exit.
    QStringList copied{QStringLiteral("djdb.mdb")};
    if (!businessFile.isEmpty())
        copied.append(QFileInfo(businessFile).fileName());
    QStringList names;
    // Escaped, so that the dot in "djdb.mdb" matches only a dot.
    for (const QString &name : copied)
        names.append(QRegularExpression::escape(name));
    // Matches djdb.mdb alone or after exactly ten digits, but not old-djdb.mdb or djdb.mdb.txt.
    // The folder is the user's choice and may hold other files, whose permissions must stay as
    // they are.
    const QRegularExpression copy("^(\\d{10})?(" + names.join('|') + ")$");
    for (const QFileInfo &entry : QDir(top.absoluteFilePath()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString path = entry.absoluteFilePath();
        if (!copy.match(entry.fileName()).hasMatch())
            continue;
        // Another account's copy is not the program's to change, only to name.
        if (OwnedByThisUser(path) ? !MakeEntryPrivate(path) : OthersMayRead(path))
            left.append(path);
    }
    return left;
}

QString ProgramFilesLeftOpenNote(const QStringList &left)
{
    const QStringList shown = left.mid(0, 5);
    // With seven files, five are listed and the last line gives the total of 7, not the two left
    // out. Both texts go into one arg call, so a "%1" within a file name is not replaced.
    return QStringLiteral("以下文件其他用户也能读取，无法设为仅本用户可读写，其他用户可能读到其中的数据（含操作员密码），"
                          "请用文件的所有者身份修改其权限：\n%1%2")
        .arg(shown.join('\n'), left.size() > shown.size() ? QStringLiteral("\n等 %1 个文件").arg(left.size()) : QString());
}

void RemakeLocalFile(Connection &local, const QString &fileName)
{
    // Closed before the files are deleted, so that the connection does not hold on to the old
    // file.
    local.close();
    // The side files have to go as well: SQLite could apply a leftover journal to the new
    // database. If one cannot be deleted, the exception leaves the connection closed.
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        if (QFileInfo::exists(fileName + suffix) && !QFile::remove(fileName + suffix))
            throw AppError(QStringLiteral("无法删除损坏的工作文件 %1").arg(fileName + suffix));
    makeFolderFor(fileName);
    local.openSqlite(fileName, true);
    InitLocalFile(local);
}

QString LocalFileRemadeNote()
{
    return QStringLiteral("本机工作文件 dat/djdb.mdb 丢失或损坏，已重新建立；尚未保存的单据明细需要重新录入。");
}

QString InitProgramFolderStores()
{
    const QString settingsFile = ProgramFolder::settingsFile();
    const DatabaseSettings settings = DatabaseSettings::fromIniFile(settingsFile);

    const QString localFile = ProgramFolder::file("dat/djdb.mdb");
    makeFolderFor(localFile);
    // These connections have names of their own, apart from the ones the data module uses.
    Connection local("initdb_local");
    local.openSqlite(localFile, true);
    InitLocalFile(local);

    Connection shared("initdb_shared");
    QString sharedName;
    if (!settings.embedded()) {
        // The server the last login named (the settings' own default before any login).
        const QString server =
            IniFile(settingsFile).readString("judge", "str_server", "127.0.0.1").trimmed();
        shared.openPostgres(server, settings.port, settings.database, settings.user, settings.password);
        sharedName = QString("%1:%2/%3").arg(server).arg(settings.port).arg(settings.database);
    } else {
        sharedName = settings.sqliteFile();
        makeFolderFor(sharedName);
        shared.openSqlite(sharedName, true);
    }
    InitSharedDatabase(shared);
    if (!MakeDefaultBackupFolder())
        throw AppError(QStringLiteral("不能建立备份目录：%1").arg(DefaultBackupFolder()));
    QString done = QStringLiteral("数据库已就绪（版本 %1）：%2；本机工作文件：%3；备份目录：%4")
                       .arg(SchemaVersion)
                       .arg(sharedName, localFile, DefaultBackupFolder());
    // Permissions come after the stores and the backup folder, so that the files just created are
    // covered too.
    QStringList left = MakeProgramFilesPrivate(settings.embedded() ? sharedName : QString());
    const QString autoBackupFolder = IniFile(settingsFile).readString("judge", "strautopath", QString());
    left += MakeAutoBackupCopiesPrivate(autoBackupFolder, settings.embedded() ? sharedName : QString());
    // The settings file holds the database password.
    if (!MakeEntryPrivate(settingsFile))
        left.append(settingsFile);
    // Files left readable do not make the run fail; they are added to the report.
    if (!left.isEmpty())
        done += '\n' + ProgramFilesLeftOpenNote(left);
    return done;
}
