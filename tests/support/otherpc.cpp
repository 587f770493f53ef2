#include "otherpc.h"

#include "core/dbware.h"
#include "platform/base/apperror.h"
#include "platform/db/connection.h"

#include <chrono>

OtherPcCommit::OtherPcCommit(const QString &sql, int holdMilliseconds)
{
    m_thread = std::thread([this, sql, holdMilliseconds] {
        try {
            Connection other("racing_pc");
            other.openLike(dbhouse->adoconn);
            Transaction transaction(other);
            other.execute(sql);
            m_ran = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMilliseconds));
            transaction.commit();
        } catch (const AppError &error) {
            m_error = error.message();
            m_ran = true;
        }
    });
    while (!m_ran)
        std::this_thread::yield();
}

OtherPcCommit::~OtherPcCommit()
{
    finish();
}

QString OtherPcCommit::finish()
{
    if (m_thread.joinable())
        m_thread.join();
    return m_error;
}
