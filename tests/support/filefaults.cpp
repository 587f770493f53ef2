/*
 * Makes file access fail as a real system would. FullDisk sets two globals that the replaced
 * write() reads, so one can be in effect at a time. The other two classes change system state when
 * built and note what their destructors have to undo.
 */
#include "filefaults.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

char fullFolder[PATH_MAX];             // with a trailing '/'
std::atomic<qint64> room{-1};          // -1: no disk is full

bool inFullFolder(int fd)
{
    char link[64], target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return false;
    // readlink() does not end the string itself.
    target[n] = '\0';
    return std::strncmp(target, fullFolder, std::strlen(fullFolder)) == 0;
}

}

// Every write of the program under test passes here; the system's own is
// reached by its call number.
extern "C" ssize_t write(int fd, const void *data, size_t size)
{
    // Descriptors 0 to 2 are left out, so test output still gets through.
    if (room.load() >= 0 && fd > 2 && inFullFolder(fd)) {
        const qint64 left = room.load();
        if (left == 0) {
            errno = ENOSPC;
            return -1;
        }
        // With 10 bytes left, a write of 16 stores 10 and returns 10; the next one fails with
        // ENOSPC.
        const ssize_t n = ::syscall(SYS_write, fd, data, std::min<size_t>(size, size_t(left)));
        if (n > 0)
            room -= n;
        return n;
    }
    return ::syscall(SYS_write, fd, data, size);
}

FullDisk::FullDisk(const QString &folder, qint64 bytes)
{
    const QByteArray name = QFile::encodeName(QDir(folder).canonicalPath() + '/');
    std::snprintf(fullFolder, sizeof fullFolder, "%s", name.constData());
    // Set after the folder name, because a value of 0 or more switches the check on.
    room = bytes;
}

FullDisk::~FullDisk()
{
    room = -1;
}

WithoutOverride::WithoutOverride(const QString &folder)
{
    if (::geteuid() != 0) {
        m_inEffect = true;
        return;
    }
    // Starts at the folder itself and climbs to just below the root. A mode of 0700 becomes 0711:
    // passable, but not listable.
    for (QDir up(QDir(folder).canonicalPath()); !up.isRoot(); up.cdUp()) {
        struct stat info {};
        const QByteArray name = QFile::encodeName(up.absolutePath());
        // The group's too: the thread keeps root's groups.
        if (::stat(name.constData(), &info) != 0 || (info.st_mode & (S_IXGRP | S_IXOTH)) == (S_IXGRP | S_IXOTH))
            continue;
        m_opened.append({up.absolutePath(), int(info.st_mode & 07777)});
        ::chmod(name.constData(), (info.st_mode & 07777) | S_IXGRP | S_IXOTH);
    }
    ::setfsuid(nobody);   // this thread only
    // The call tells the account it had, not whether it changed it: asking again does.
    m_switched = int(::setfsuid(nobody)) == int(nobody);
    m_inEffect = m_switched;
}

WithoutOverride::~WithoutOverride()
{
    if (m_switched)
        ::setfsuid(0);
    // Comes after the return to account 0, since `nobody` may not change the modes of root's
    // folders.
    for (const auto &[folder, mode] : m_opened)
        ::chmod(QFile::encodeName(folder).constData(), mode_t(mode));
}

TestVolume::TestVolume(const QString &folder, bool readOnly)
    : root(folder)
{
    QDir().mkpath(folder);
    mounted = ::mount("chenghe-test", QFile::encodeName(folder).constData(), "tmpfs", readOnly ? MS_RDONLY : 0,
                      "size=64m")
              == 0;
}

void TestVolume::takeDown()
{
    // MNT_DETACH unmounts even while files there are open. A second call does nothing, so a test
    // may take the volume down early.
    if (mounted)
        ::umount2(QFile::encodeName(root).constData(), MNT_DETACH);
    mounted = false;
}
