/*
 * Keeps files and folders to the user the program runs as by clearing the group's and others'
 * permission bits. Entries are examined with lstat, so a link is judged as itself and not by its
 * target. The walk over a folder hands each entry to MakeEntryPrivate, which asks OthersMayRead
 * whether a chmod that did not succeed matters.
 */
#include "platform/files/privatefiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t OthersRights = S_IRWXG | S_IRWXO;

}

bool MakePrivateFolder(const QString &path)
{
    if (path.trimmed().isEmpty())
        return false;
    // Cleaning drops a trailing slash, with which absolutePath() below would name the folder
    // itself instead of its parent.
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(folder).isDir())
        return true;
    // The recursion ends at the nearest ancestor that exists; the missing folders are then made
    // from the top down.
    if (!MakePrivateFolder(QFileInfo(folder).absolutePath()))
        return false;
    if (QDir().mkdir(folder)) {
        QFile::setPermissions(folder, OwnerOnlyFolder);
        return true;
    }
    return QFileInfo(folder).isDir();   // made meanwhile by someone else
}

bool MakeFilePrivate(const QString &fileName)
{
    return QFile::setPermissions(fileName, OwnerOnlyFile);
}

bool OwnedByThisUser(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && info.st_uid == ::geteuid();
}

bool OthersMayRead(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode)
        && (info.st_mode & (S_IRGRP | S_IROTH));
}

bool MakeEntryPrivate(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0 || S_ISLNK(info.st_mode))
        return true;
    // 07777 masks out the file type bits: mode 0100664 is set to 0600.
    if ((info.st_mode & OthersRights) && ::chmod(name.constData(), info.st_mode & 07777 & ~OthersRights) == 0)
        return true;
    return !OthersMayRead(path);
}

QStringList MakeFolderContentsPrivate(const QString &folder)
{
    QStringList left;
    const QFileInfo top(folder);
    if (!top.isDir())
        return left;
    // The link is resolved first because MakeEntryPrivate leaves links alone.
    MakeEntryPrivate(top.canonicalFilePath());
    QDirIterator entries(top.absoluteFilePath(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString entry = entries.next();
        if (!MakeEntryPrivate(entry))
            left.append(entry);
    }
    return left;
}
