#pragma once

class QWidget;

// The ">>>" button of a field (a date or customer picker): shown when the
// field receives the focus, hidden when the field loses it to another control
// of its window than the button (a dialog opened meanwhile changes nothing).
// Callers hide it themselves after the button did its work. Hidden, it keeps
// its room in the layout.
void ShowButtonWhileFocused(QWidget *field, QWidget *button);
