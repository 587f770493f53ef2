#pragma once

// Registers the windows of this folder that the main window opens by their
// class names (the settings form, the backup window, the operator window and
// the rights editor). app/ calls it once before the message loop.
void RegisterCoreWindows();
