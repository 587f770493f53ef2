#include "core/HzSpell.h"

#include "core/HzSpellTable.h"
#include "platform/files/gbk.h"

#include <QVarLengthArray>

#include <array>

namespace {

// Printable ASCII that reads as itself; the rest (space, ' ` , / ; = \ _ { | } ~
// and control bytes) has no reading.
constexpr std::array<char, 256> makeSelfReading()
{
    std::array<char, 256> table{};
    for (int c = '0'; c <= '9'; ++c)
        table[c] = char(c);
    for (int c = 'A'; c <= 'Z'; ++c)
        table[c] = char(c);
    for (int c = 'a'; c <= 'z'; ++c)
        table[c] = char(c);
    for (char c : {'"', '@', '!', '#', '$', '%', '&', '(', ')', '*', '+', '-', '.', ':', '<',
                   '>', '?', '[', ']', '^'})
        table[static_cast<unsigned char>(c)] = c;
    return table;
}
constexpr std::array<char, 256> selfReading = makeSelfReading();

constexpr const char *numbers[] = {"",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9", "10",
                                   "11", "12", "13", "14", "15", "16", "17", "18", "19", "20"};

QLatin1String number(int value)
{
    return QLatin1String(numbers[value]);
}

// Row 0xA2: numerals in their several printed forms.
QLatin1String numeralRow(unsigned trail)
{
    struct Run { unsigned first, last; };
    static constexpr Run runs[] = {
        {0xA1, 0xAA},   // small roman i-x
        {0xB1, 0xC4},   // 1. - 20.
        {0xC5, 0xD8},   // (1) - (20)
        {0xD9, 0xE2},   // circled 1-10
        {0xE5, 0xEE},   // parenthesised ideographic 1-10
        {0xF1, 0xFC},   // roman I-XII
    };
    for (const Run &run : runs)
        if (trail >= run.first && trail <= run.last)
            return number(int(trail - run.first) + 1);
    return {};
}

// Row 0xA3: full-width forms of ( ) 0-9 A-Z [ ] a-z read as their ASCII twins.
QLatin1String fullWidthRow(unsigned trail)
{
    const bool reads = trail == 0xA8 || trail == 0xA9 || (trail >= 0xB0 && trail <= 0xB9)
                       || (trail >= 0xC1 && trail <= 0xDB) || trail == 0xDD
                       || (trail >= 0xE1 && trail <= 0xFA);
    if (!reads)
        return {};
    return QLatin1String(&selfReading[trail - 0x80], 1);
}

// Row 0xA6: Greek capitals and small letters by their Latin names.
QLatin1String greekRow(unsigned trail)
{
    static constexpr const char *names[24] = {"a", "b",  "g",  "d", "e", "z", "e", "th",
                                              "i", "k",  "l",  "m", "n", "x", "o", "p",
                                              "r", "s",  "t",  "u", "ph", "kh", "ps", "o"};
    if (trail >= 0xA1 && trail <= 0xB8)
        return QLatin1String(names[trail - 0xA1]);
    if (trail >= 0xC1 && trail <= 0xD8)
        return QLatin1String(names[trail - 0xC1]);
    return {};
}

QLatin1String doubleByteReading(unsigned lead, unsigned trail)
{
    if (lead == 0xFF || trail == 0xFF)
        return {};
    switch (lead) {
    case 0xA2: return numeralRow(trail);
    case 0xA3: return fullWidthRow(trail);
    case 0xA6: return greekRow(trail);
    default: break;
    }
    const unsigned entry = HzSpellTable::index[(lead - 0x81) * HzSpellTable::trailCount + (trail - 0x40)];
    return QLatin1String(HzSpellTable::syllables[entry]);
}

QLatin1String singleByteReading(unsigned char byte)
{
    if (!selfReading[byte])
        return {};
    return QLatin1String(&selfReading[byte], 1);
}

}

QLatin1String PinyinReading(const char *bytes, int count)
{
    if (count < 1)
        return {};
    const auto first = static_cast<unsigned char>(bytes[0]);
    if (count == 2) {
        const auto second = static_cast<unsigned char>(bytes[1]);
        if (IsGbkLeadByte(first) && second >= 0x40)
            return doubleByteReading(first, second);
    }
    return singleByteReading(first);
}

namespace {

// The initial of one character, 0 for none; the pinyin initials' hot path.
inline char initialOf(const char *bytes, int count)
{
    const auto first = static_cast<unsigned char>(bytes[0]);
    if (count == 2) {
        const auto second = static_cast<unsigned char>(bytes[1]);
        if (IsGbkLeadByte(first) && second >= 0x40) {
            if (first == 0xA2 || first == 0xA3 || first == 0xA6 || first == 0xFF || second == 0xFF) {
                const QLatin1String reading = doubleByteReading(first, second);
                return reading.isEmpty() ? 0 : reading.front().toLatin1();
            }
            return HzSpellTable::syllables[HzSpellTable::index[(first - 0x81) * HzSpellTable::trailCount
                                                               + (second - 0x40)]][0];
        }
    }
    return selfReading[first];
}

}

QLatin1String PinyinInitialOfChar(const char *bytes, int count)
{
    if (count < 1)
        return {};
    // Every initial is a printable ASCII character that reads as itself.
    const char initial = initialOf(bytes, count);
    return initial ? QLatin1String(&selfReading[static_cast<unsigned char>(initial)], 1) : QLatin1String();
}

QByteArray PinyinInitials(QByteArrayView gbk)
{
    QByteArray code(gbk.size(), Qt::Uninitialized);
    char *out = code.data();
    const char *p = gbk.data();
    const char *end = p + gbk.size();
    while (p < end) {
        const int count = IsGbkLeadByte(static_cast<unsigned char>(*p)) && p + 1 < end ? 2 : 1;
        if (const char initial = initialOf(p, count))
            *out++ = initial;
        p += count;
    }
    code.truncate(out - code.data());
    return code;
}

namespace {

// The initial of every character of the Basic Multilingual Plane that GBK
// has, found once from the GBK side (each double-byte code decoded): encoding
// each name on its own costs more than the rest of a category's load, and
// encoding the whole plane at once is slow for the characters GBK lacks.
const std::array<char, 0x10000> &bmpInitials()
{
    static const std::array<char, 0x10000> table = [] {
        std::array<char, 0x10000> initials{};
        for (int c = 1; c < 0x80; ++c)
            initials[c] = selfReading[c];
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                const char bytes[2] = {char(lead), char(trail)};
                const QString character = Gbk::decode(QByteArray(bytes, 2));
                if (character.size() == 1 && character.front() != QChar::ReplacementCharacter)
                    initials[character.front().unicode()] = initialOf(bytes, 2);
            }
        }
        return initials;
    }();
    return table;
}

// Character by character, for a text beyond the Basic Multilingual Plane.
QString initialsOneByOne(const QString &text)
{
    QByteArray code;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype width = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, width);
        const QByteArray one = Gbk::encode(character);
        if (one != "?" || character == "?")
            code += PinyinInitials(QByteArrayView(one));
        i += width;
    }
    return QString::fromLatin1(code);
}

}

QString PinyinInitials(const QString &text)
{
    const std::array<char, 0x10000> &initials = bmpInitials();
    QVarLengthArray<char, 64> code;
    for (const QChar character : text) {
        if (character.isSurrogate())
            return initialsOneByOne(text);
        if (const char initial = initials[character.unicode()])
            code.append(initial);
    }
    return QString::fromLatin1(code.constData(), code.size());
}
