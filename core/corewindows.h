#pragma once

// Registers the windows of the application core that the main window opens
// from its menu (WindowRegistry); app/ calls it before the message loop.
void RegisterCoreWindows();
