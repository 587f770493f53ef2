#pragma once

#include <QString>

#include <atomic>
#include <thread>

// Another PC on the shared database: it runs a statement in a transaction of
// its own and holds that transaction open for a while before it commits, so
// that what the test does next races with it. The constructor returns once
// the statement has run.
class OtherPcCommit
{
public:
    explicit OtherPcCommit(const QString &sql, int holdMilliseconds = 400);
    ~OtherPcCommit();

    // Waits for the commit; the other PC's error, or "" when it had none.
    QString finish();

private:
    std::thread m_thread;
    std::atomic<bool> m_ran = false;
    QString m_error;
};
