#pragma once

#include <functional>

class QWidget;

// Runs an operator's command; a failure (AppError) ends it with its message.
void RunCommand(QWidget *owner, const std::function<void()> &command);
