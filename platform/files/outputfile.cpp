#include "platform/files/outputfile.h"

#include "platform/base/apperror.h"
#include "platform/base/systemerror.h"

#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

namespace {

QString keptNote()
{
    return QStringLiteral("原来的文件没有改动。");
}

}

OutputFile::OutputFile(const QString &fileName)
    : m_file(fileName)
{
    const QFileInfo target(fileName);
    m_replacing = target.exists();
    int code = 0;
    if (target.isDir()) {
        code = EISDIR;
    } else {
        // The file's own writes are unbuffered here: each reaches the system
        // at once, and its error number is read right after.
        errno = 0;
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            code = errno ? errno : EACCES;
    }
    if (code)
        throw AppError(QStringLiteral("无法创建文件 %1：%2。%3")
                           .arg(fileName, SystemErrorText(code), m_replacing ? keptNote() : QString()),
                       SystemErrorDetail(code));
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
        const ssize_t n = ::write(m_file.handle(), data + written, size_t(size - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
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

void OutputFile::checkWrites() const
{
    if (m_failure)
        fail(m_failure);
}

void OutputFile::commit()
{
    checkWrites();
    // What the disk cannot hold may show only when the file is made durable.
    if (::fsync(m_file.handle()) != 0 && errno != EINVAL)
        fail(errno);
    QIODevice::close();
    errno = 0;
    if (!m_file.commit())
        fail(errno ? errno : EIO);
}

void OutputFile::fail(int code) const
{
    throw AppError(QStringLiteral("无法写入文件 %1：%2。%3")
                       .arg(m_file.fileName(), SystemErrorText(code), m_replacing ? keptNote() : QString()),
                   SystemErrorDetail(code));
}
