#include "platform/files/privatefiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

constexpr QFileDevice::Permissions OthersRights = QFileDevice::ReadGroup | QFileDevice::WriteGroup
    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// False when the entry keeps rights of others after the attempt.
bool takeOthersRightsOff(const QFileInfo &entry)
{
    const QFileDevice::Permissions rights = entry.permissions();
    if (!(rights & OthersRights))
        return true;
    return QFile::setPermissions(entry.absoluteFilePath(), rights & OwnerOnlyFolder);
}

}

bool MakePrivateFolder(const QString &path)
{
    if (path.trimmed().isEmpty())
        return false;
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(folder).isDir())
        return true;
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

bool MakeEntryPrivate(const QString &path)
{
    const QFileInfo entry(path);
    return entry.isSymLink() || !entry.exists() || takeOthersRightsOff(entry);
}

QStringList MakeFolderContentsPrivate(const QString &folder)
{
    QStringList left;
    const QFileInfo top(folder);
    if (!top.isDir() || top.isSymLink())
        return left;
    if (!takeOthersRightsOff(top))
        left.append(top.absoluteFilePath());
    QDirIterator entries(top.absoluteFilePath(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo entry = entries.fileInfo();
        if (!entry.isSymLink() && !takeOthersRightsOff(entry))
            left.append(entry.absoluteFilePath());
    }
    return left;
}
