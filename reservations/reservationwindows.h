#pragma once

// Registers the windows of this folder that earlier folders open by their
// class names (the reservation picker of the slip editor, the lists the main
// window opens). app/ calls it once before the message loop.
void RegisterReservationWindows();
