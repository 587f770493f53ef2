#pragma once

class QWidget;

// Centres a dialog on the screen (called when it is shown).
void CentreOnScreen(QWidget *form);
// Closes a child window together with its MDI frame, which would otherwise
// stay behind empty; a window without a frame just closes.
void CloseChildWindow(QWidget *form);
