#pragma once

#include <QString>
#include <stdexcept>

// An error that ends the command in progress; the command reports its text.
// The detail (a server's own words, the statement it refused) is for the
// box's details, never the message itself.
class AppError : public std::runtime_error
{
public:
    explicit AppError(const QString &message, const QString &detail = {})
        : std::runtime_error(message.toStdString()), m_message(message), m_detail(detail) {}
    const QString &message() const { return m_message; }
    const QString &detail() const { return m_detail; }

private:
    QString m_message;
    QString m_detail;
};
