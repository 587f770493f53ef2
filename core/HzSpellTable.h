#pragma once

// The reading table of the pinyin initials, generated from Unihan (see
// tools/hzspell/gen_table.py). A double-byte GBK character with lead byte L
// (0x81-0xFE) and trail byte T (0x40-0xFE) has the entry
// index[(L - 0x81) * 191 + (T - 0x40)]: its syllable's number, 0 for none.
namespace HzSpellTable {
constexpr int leadCount = 126;
constexpr int trailCount = 191;
extern const int syllableCount;
extern const char syllables[][8];   // syllables[0] is the empty reading
extern const unsigned short index[leadCount * trailCount];
}
