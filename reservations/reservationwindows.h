#pragma once

// Registers the windows of this folder that earlier folders open by their
// class names (the reservation picker of the slip editor). app/ calls it
// once before the message loop.
void RegisterReservationWindows();
