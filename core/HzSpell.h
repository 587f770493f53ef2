#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1String>
#include <QString>

// Pinyin initials: the quick-search code stored beside every name, one
// character per character of the name (张三 -> zs, ABC公司 -> ABCgs).

// True for the first byte of a GBK double-byte character.
inline bool IsGbkLeadByte(unsigned char byte) { return byte >= 0x81; }

// The reading of one character given as its GBK bytes (count 1 or 2): a
// syllable, a number, a Latin name or one ASCII character; empty for none.
QLatin1String PinyinReading(const char *bytes, int count);
// The first character of the reading; empty for none.
QLatin1String PinyinInitialOfChar(const char *bytes, int count);

// The code of a GBK text.
QByteArray PinyinInitials(QByteArrayView gbk);
// The code of a text, taken over its GBK form.
QString PinyinInitials(const QString &text);
