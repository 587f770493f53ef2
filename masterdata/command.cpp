/*
 * Runs the command and shows an AppError as a message; other exceptions pass through.
 */
#include "masterdata/command.h"

#include "platform/base/apperror.h"
#include "platform/ui/dialogs.h"

void RunCommand(QWidget *owner, const std::function<void()> &command)
{
    try {
        command();
    } catch (const AppError &error) {
        Dialogs::message(error, owner);
    }
}
