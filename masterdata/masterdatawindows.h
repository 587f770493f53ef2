#pragma once

// Registers the windows of this folder that the main window opens by their
// class names (the customer, supplier and salesman lists). app/ calls it once
// before the message loop.
// class names (the customer and goods lists). app/ calls it once before the message loop.
void RegisterMasterDataWindows();
