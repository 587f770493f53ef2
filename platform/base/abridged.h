#pragma once

#include <QString>

// A text from outside the program (the settings file, a server's answer) as a
// message quotes it: at most `limit` characters, "…" where it was cut, so that
// a runaway line cannot fill the screen.
inline QString Abridged(const QString &text, qsizetype limit = 80)
{
    return text.size() <= limit ? text : text.left(limit) + QStringLiteral("…");
}
