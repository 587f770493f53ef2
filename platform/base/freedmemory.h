#pragma once

// glibc keeps what a long list freed for the process: once many rows are let
// go (a window that read its list to the end closes, a list is read again)
// the free pages go back to the system. Several releases in one turn of the
// event loop give one trim, after the work of that turn (the rows read again,
// the window gone).
void ReleaseFreedMemory();
