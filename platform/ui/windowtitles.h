#pragma once

class QWidget;

// Widens every top-level window, when it is first shown, to hold its whole
// title beside the window manager's buttons: a small dialog with a long
// Chinese caption otherwise shows it cut.
void KeepWindowTitlesWhole();
// The width a top-level window needs for its title.
int TitleWidth(const QWidget *window);
