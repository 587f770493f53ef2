#pragma once

// Registers the windows of this folder that the main window opens by their
// class names (warehouses, the stock view). app/ calls it once before the
// message loop.
void RegisterStockWindows();
