/*
 * Writes files that appear under their final name once they are complete. Bytes given to
 * QIODevice::write end in writeData, which sends them straight to the descriptor of a QSaveFile
 * and keeps the first error in m_failure; commit then syncs, closes and renames. OutputFiles
 * writes its files one after another through such a device, under temporary names it makes itself,
 * and renames them in a second pass. System error numbers become the operator's message at the
 * throw, with a note on what became of the old files.
 */
#include "platform/files/outputfile.h"

#include "platform/base/systemerror.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString keptNote()
{
    return QStringLiteral("原来的文件没有改动。");
}

FileError createError(const QString &fileName, int code, const QString &note)
{
    return FileError(QStringLiteral("无法创建文件 %1：%2。%3").arg(fileName, SystemErrorText(code), note), code,
                     SystemErrorDetail(code));
}

FileError writeError(const QString &fileName, int code, const QString &note)
{
    return FileError(QStringLiteral("无法写入文件 %1：%2。%3").arg(fileName, SystemErrorText(code), note), code,
                     SystemErrorDetail(code));
}

// The files' own names, without their folder: files saved as one share it.
QString replacedNames(const QStringList &fileNames)
{
    QStringList names;
    for (const QString &fileName : fileNames)
        names.append(QFileInfo(fileName).fileName());
    return names.join(QStringLiteral("、"));
}

}

// The note is settled before the file is opened; a name not yet taken gets an empty one, as there
// is no old file to speak of.
OutputFile::OutputFile(const QString &fileName)
    : OutputFile(fileName, fileName, QFileInfo::exists(fileName) ? keptNote() : QString())
{
}

OutputFile::OutputFile(const QString &fileName, const QString &shownName, const QString &note)
    : m_file(fileName)
    , m_shownName(shownName)
    , m_note(note)
{
    int code = 0;
    if (QFileInfo(fileName).isDir()) {
        code = EISDIR;
    } else {
        // The file's own writes are unbuffered here: each reaches the system
        // at once, and its error number is read right after.
        errno = 0;
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            code = errno ? errno : EACCES;
    }
    if (code)
        throw createError(m_shownName, code, m_note);
    // This object is a device apart from m_file: QIODevice::write hands bytes to writeData only
    // once it is open itself.
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

OutputFile::~OutputFile()
{
    if (m_file.isOpen())
        m_file.cancelWriting();
}

qint64 OutputFile::writeData(const char *data, qint64 size)
{
    if (m_failure)
        return -1;
    qint64 written = 0;
    while (written < size) {
        // The system may take fewer bytes than asked: of 10 it takes 6, and the next round starts
        // at data + 6 with 4 left.
        const ssize_t n = ::write(m_file.handle(), data + written, size_t(size - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so it is told as a full disk.
            m_failure = n < 0 ? errno : ENOSPC;
            return -1;
        }
        written += n;
    }
    return written;
}

void OutputFile::put(QByteArrayView bytes)
{
    if (write(bytes.data(), bytes.size()) != bytes.size())
        fail(m_failure ? m_failure : EIO);
}

void OutputFile::startWriteback()
{
    // Only a start: what fails shows at the sync of commit().
    ::sync_file_range(m_file.handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
}

void OutputFile::checkWrites() const
{
    if (m_failure)
        fail(m_failure);
}

void OutputFile::commit()
{
    // This check has to come first: the bytes went through the bare handle, so m_file knows of no
    // failed write and would put a cut-off file in place.
    checkWrites();
    // What the disk cannot hold may show only when the file is made durable.
    if (::fsync(m_file.handle()) != 0 && errno != EINVAL)
        fail(errno);
    // Closes this device alone; m_file stays open for its own commit, which renames.
    QIODevice::close();
    errno = 0;
    if (!m_file.commit())
        fail(errno ? errno : EIO);
}

void OutputFile::fail(int code) const
{
    throw writeError(m_shownName, code, m_note);
}

void OutputFile::fail(const QString &why) const
{
    throw FileError(QStringLiteral("无法写入文件 %1：%2。%3").arg(m_shownName, why, m_note), 0);
}

OutputFiles::OutputFiles(const QStringList &fileNames)
    : m_fileNames(fileNames)
{
    const bool replacing = std::any_of(fileNames.cbegin(), fileNames.cend(),
                                       [](const QString &name) { return QFileInfo::exists(name); });
    if (fileNames.size() > 1)
        m_note = replacing ? QStringLiteral("各个文件都没有保存，原来的文件没有改动。")
                           : QStringLiteral("各个文件都没有保存。");
    else if (replacing)
        m_note = keptNote();
}

OutputFiles::~OutputFiles()
{
    for (const QString &temporary : std::as_const(m_temporaries))
        if (!temporary.isEmpty())
            QFile::remove(temporary);
}

void OutputFiles::write(const std::function<void(OutputFile &)> &fill)
{
    // The count of files written is the index of the next name, so write may be called at most
    // once per name.
    const QString &fileName = m_fileNames.at(m_temporaries.size());
    const QFileInfo target(fileName);
    // What a single saved file refuses: a folder of that name, a file the operator may not change.
    if (target.isDir())
        throw createError(fileName, EISDIR, m_note);
    // The rename needs rights on the folder, not on the old file, so it would replace a read-only
    // file without this check.
    if (target.exists() && !target.isWritable())
        throw createError(fileName, EACCES, m_note);
    QString temporary;
    do {
        // "/out/p1.png" gives something like "/out/.p1.png.k3x9.tmp"; the same folder keeps the
        // later rename within one file system.
        temporary = QStringLiteral("%1/.%2.%3.tmp")
                        .arg(target.path(), target.fileName(),
                             QString::number(QRandomGenerator::global()->generate(), 36));
    } while (QFileInfo::exists(temporary));
    OutputFile file(temporary, fileName, m_note);
    fill(file);
    file.commit();
    // Noted only after commit; if fill throws, the OutputFile drops its own unfinished file.
    m_temporaries.append(temporary);
}

void OutputFiles::commit()
{
    for (qsizetype i = 0; i < m_temporaries.size(); ++i) {
        const QString &fileName = m_fileNames.at(i);
        // The new file keeps the old one's permissions, as a single saved file does.
        if (QFileInfo::exists(fileName))
            QFile::setPermissions(m_temporaries[i], QFile::permissions(fileName));
        // std::rename replaces an existing file, which QFile::rename refuses to do.
        if (std::rename(QFile::encodeName(m_temporaries[i]).constData(), QFile::encodeName(fileName).constData())
            != 0) {
            const int code = errno;
            // A failure at index 2 names files 0 and 1 as replaced; at index 0 nothing has changed
            // yet and the first note still holds.
            const QString note = i == 0 ? m_note
                                        : QStringLiteral("已经换成新文件的：%1；其余的文件没有改动。")
                                              .arg(replacedNames(m_fileNames.mid(0, i)));
            throw writeError(fileName, code, note);
        }
        // An empty entry tells the destructor that there is nothing left to remove.
        m_temporaries[i].clear();
    }
}
