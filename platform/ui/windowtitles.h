#pragma once

#include <QString>

class QWidget;

// Widens every top-level window, when it is first shown, to hold its whole
// title beside the window manager's buttons: a small dialog with a long
// Chinese caption otherwise shows it cut.
void KeepWindowTitlesWhole();
// The width a top-level window needs for its title.
int TitleWidth(const QWidget *window);
// The title the window manager is given: a window's own, and after it the
// application's display name where Qt was given one (it appends that name to
// every other title).
QString ShownTitle(const QWidget *window);

// The program's name: the caption of its messages. It is kept apart from
// Qt's display name, so that no window's own caption is followed, and cut,
// by it; the main window shows it as its own title.
void SetProgramTitle(const QString &title);
// The program's name; Qt's name of the application until one is set.
QString ProgramTitle();
