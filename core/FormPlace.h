#pragma once

class QWidget;

// Centres a dialog on the screen (called when it is shown).
void CentreOnScreen(QWidget *form);
