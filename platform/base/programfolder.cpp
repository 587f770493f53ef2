/*
 * Builds paths from two roots, the chosen folder and the shipped folder, each falling back to the
 * executable's directory while unset. Both end in a slash, so relative names are simply appended.
 */
#include "platform/base/programfolder.h"

#include "platform/base/apperror.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString chosen;
QString shipped;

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
    // Stored as an absolute path, so a later change of working directory does not move it; an
    // empty folder restores the fallback.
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
    // Only the last extension goes: tool.1.exe gives tool.1.ini. A name whose only dot comes first
    // is kept whole.
    if (dot > 0)
        name.truncate(dot);
    return path() + name + ".ini";
}

QString settingsFile()
{
    return settingsFileFor(QCoreApplication::applicationFilePath());
}

QString shippedPath()
{
    return shipped.isEmpty() ? withSlash(QCoreApplication::applicationDirPath()) : shipped;
}

void setShippedPath(const QString &folder)
{
    shipped = folder.isEmpty() ? QString() : withSlash(QFileInfo(folder).absoluteFilePath());
}

QString shippedFile(const QString &relative)
{
    const QString own = file(relative);
    if (QFileInfo::exists(own))
        return own;
    const QString beside = shippedPath() + QDir::fromNativeSeparators(relative);
    return QFileInfo::exists(beside) ? beside : own;
}

QStringList completeShipped(const QString &folder)
{
    const QDir from(shippedPath() + folder);
    const QDir to(file(folder));
    QStringList copied;
    // When both roots are the same folder there is nothing to copy.
    if (!from.exists() || from.absolutePath() == to.absolutePath())
        return copied;
    for (const QString &name : from.entryList(QDir::Files)) {
        if (to.exists(name))
            continue;
        // A failure throws midway: files copied before it stay, and the next call skips them
        // because they exist by then. Subfolders are not descended into.
        if (!QDir().mkpath(to.path()) || !QFile::copy(from.filePath(name), to.filePath(name)))
            throw AppError(QStringLiteral("无法复制 %1 到 %2").arg(QDir::toNativeSeparators(from.filePath(name)),
                                                                QDir::toNativeSeparators(to.path())));
        copied << folder + "/" + name;
    }
    return copied;
}

}
