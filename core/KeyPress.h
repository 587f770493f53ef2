#pragma once

#include <QChar>

#include <functional>

class QWidget;

// A key-press handler as the forms attach them to their fields: it sees the
// character a key types (Enter '\r', Backspace 8, Esc 27, or a printable
// character) and sets it to 0 to keep the key from the field (and from the
// dialog around it). Keys that type nothing (arrows, Delete, Tab, shortcuts)
// pass untouched.
using KeyPressHandler = std::function<void(QChar &key)>;
void OnKeyPress(QWidget *widget, KeyPressHandler handler);
