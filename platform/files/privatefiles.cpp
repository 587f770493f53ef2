#include "platform/files/privatefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
