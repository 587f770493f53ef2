#pragma once

// Registers the windows of this folder that the main window opens by their
// class names (the customer, supplier, salesman and goods lists). app/ calls
// it once before the message loop.
void RegisterMasterDataWindows();
