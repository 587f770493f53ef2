#pragma once

// Registers every folder's windows by their class names, as the program does
// once before the message loop; the tests and benchmarks that open windows as
// the main window does call it too.
void RegisterAllWindows();
