#pragma once

#include <QString>

// A text from outside the program (the settings file, a server's answer) as a
// message quotes it: at most `limit` characters, "…" where it was cut, so that
// a runaway line cannot fill the screen. A character outside the BMP is never
// split in two.
inline QString Abridged(const QString &text, qsizetype limit = 80)
{
    if (text.size() <= limit)
        return text;
    qsizetype cut = limit;
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QStringLiteral("…");
}

// What a message quotes of a value the operator typed or pasted, or a file
// held: its first 20 characters, enough to recognise it; a paste of
// thousands must not become a box of thousands. Line breaks and tabs show
// as blanks, so the quote stays on its line.
inline QString Quoted(const QString &value)
{
    QString head = Abridged(value, 20);
    for (QChar &c : head)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    return head;
}
