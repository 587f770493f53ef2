#pragma once

#include "platform/base/apperror.h"

#include <QString>

// The message of the AppError that `f` throws, or "" when it throws none.
template<typename F>
QString errorOf(F &&f)
{
    try {
        f();
    } catch (const AppError &error) {
        return error.message();
    }
    return {};
}
