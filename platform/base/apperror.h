#pragma once

#include <QString>
#include <stdexcept>

// An error that ends the command in progress; the command reports its text.
class AppError : public std::runtime_error
{
public:
    explicit AppError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};
