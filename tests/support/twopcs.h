#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class Connection;

// Two PCs on the shared database doing their work at the same moment: each
// gets a connection of its own on a thread of its own, both are released
// together, and the call returns when both are done. `work` gets the PC's
// connection and its number (0 or 1) and says what came of it; a PC whose
// work threw answers "error: " and the message.
QStringList OnTwoPcsAtOnce(const std::function<QString(Connection &db, int pc)> &work);
