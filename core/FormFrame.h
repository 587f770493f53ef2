#pragma once

#include <QList>

class QLayout;
class QPushButton;
class QShowEvent;
class QWidget;

// Centres a dialog on the screen (called when it is shown).
void CentreOnScreen(QWidget *form);
// Closes a child window together with its MDI frame, which would otherwise
// stay behind empty; a window without a frame just closes.
void CloseChildWindow(QWidget *form);
// True once per window: at the first show the program asks for, not at the
// shows the window system sends when a minimised window comes back.
bool FirstShow(const QShowEvent *event, bool &shown);
// A dialog's contents: its fields above a row of buttons on the right.
void FieldsAboveButtons(QWidget *dialog, QLayout *fields, const QList<QPushButton *> &buttons);
