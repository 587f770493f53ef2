#include "platform/base/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString chosen;

QString withSlash(QString folder)
{
    folder = QDir::fromNativeSeparators(folder);
    if (!folder.endsWith('/'))
        folder += '/';
    return folder;
}
}

namespace ProgramFolder {

QString path()
{
    if (!chosen.isEmpty())
        return chosen;
    return withSlash(QCoreApplication::applicationDirPath());
}

void setPath(const QString &folder)
{
    chosen = folder.isEmpty() ? QString() : withSlash(QFileInfo(folder).absoluteFilePath());
}

QString file(const QString &relative)
{
    return path() + QDir::fromNativeSeparators(relative);
}

QString settingsFileFor(const QString &executable)
{
    const QFileInfo info(executable);
    QString name = info.fileName();
    const int dot = name.lastIndexOf('.');
    if (dot > 0)
        name.truncate(dot);
    return path() + name + ".ini";
}

QString settingsFile()
{
    return settingsFileFor(QCoreApplication::applicationFilePath());
}

}
