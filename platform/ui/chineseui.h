#pragma once

// Makes Qt's own texts Chinese whatever the desktop's language: the locale
// (month and weekday names of the date picker, numbers) and Qt's translations
// (message-box buttons, file and print dialogs). Returns false when the
// translations are not installed; the locale is set all the same.
bool InstallChineseUi();
