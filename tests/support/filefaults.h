#pragma once

#include <QList>
#include <QString>

#include <utility>

// The disk under one folder fills part-way: while it lives, the writes of
// this process to files in `folder` take `room` bytes in all and then fail as
// on a full disk (ENOSPC), as the system itself would tell them. Works for
// any account, root included.
class FullDisk
{
public:
    FullDisk(const QString &folder, qint64 room);
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;
};

// While it lives, this thread reaches files without the rights that let root
// past a file's mode: run as root, its file access is that of the account
// `nobody` (the folders above `folder` let that account through meanwhile);
// run as any other account, nothing changes. A folder of mode 0555 is then
// read-only to the thread, and a file of root's is one it may not change.
class WithoutOverride
{
public:
    explicit WithoutOverride(const QString &folder);
    ~WithoutOverride();
    WithoutOverride(const WithoutOverride &) = delete;
    WithoutOverride &operator=(const WithoutOverride &) = delete;

    static constexpr unsigned nobody = 65534;
    // False where root could not give up its rights (a system that forbids it).
    bool inEffect() const { return m_inEffect; }

private:
    QList<std::pair<QString, int>> m_opened;   // folders opened to pass through, with their modes before
    bool m_switched = false;
    bool m_inEffect = false;
};

// A volume of the test's own: a small tmpfs mounted on a folder of the test
// (made when missing) and taken down again at the end. Only an account that
// may mount gets one: `mounted` tells.
struct TestVolume
{
    TestVolume(const QString &folder, bool readOnly);
    ~TestVolume() { takeDown(); }
    TestVolume(const TestVolume &) = delete;
    TestVolume &operator=(const TestVolume &) = delete;
    void takeDown();

    QString root;
    bool mounted = false;
};
