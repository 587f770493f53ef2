#pragma once

// Registers the windows of this folder that the main window opens by their
// class names. app/ calls it once before the message loop.
void RegisterFinanceWindows();
