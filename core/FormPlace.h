#pragma once

class QWidget;

// Centres a dialog on the screen (called when it is shown).
void CentreOnScreen(QWidget *form);
// Puts a child window at FormLeftPos, FormTopPos of the main window: its MDI
// frame when it has one, the window itself otherwise.
void PlaceAtFormPos(QWidget *form);
