// Pinyin initials of 1 MB of Chinese text against a bare lookup loop over the
// same bytes: the routine should stay within 3x of the loop.
#include "core/HzSpell.h"
#include "core/HzSpellTable.h"

#include <QByteArray>

#include <benchmark/benchmark.h>

namespace {

// Times PinyinInitials and a plain table loop over one shared buffer, which each benchmark fetches
// before its timed loop so that building it is not measured. The even size lets the two-byte
// appends end exactly on it.
constexpr qsizetype textSize = 1024 * 1024;

// The characters of GB2312 over and over.
const QByteArray &chineseText()
{
    static const QByteArray text = [] {
        QByteArray bytes;
        bytes.reserve(textSize);
        while (bytes.size() < textSize)
            for (int lead = 0xB0; lead <= 0xF7 && bytes.size() < textSize; ++lead)
                for (int trail = 0xA1; trail <= 0xFE && bytes.size() < textSize; ++trail) {
                    // Row D7 of GB2312 ends at F9, so a full pass gives 72 * 94 - 5 = 6763
                    // characters.
                    if (lead == 0xD7 && trail > 0xF9)
                        continue;
                    bytes.append(char(lead));
                    bytes.append(char(trail));
                }
        return bytes;
    }();
    return text;
}

void PinyinInitialsOfText(benchmark::State &state)
{
    const QByteArray &text = chineseText();
    for (auto _ : state) {
        QByteArray code = PinyinInitials(QByteArrayView(text));
        benchmark::DoNotOptimize(code.data());
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

void PlainTableLookup(benchmark::State &state)
{
    const QByteArray &text = chineseText();
    for (auto _ : state) {
        QByteArray code(text.size() / 2, Qt::Uninitialized);
        char *out = code.data();
        const auto *p = reinterpret_cast<const unsigned char *>(text.constData());
        const auto *end = p + text.size();
        for (; p + 1 < end; p += 2) {
            // No range checks: this relies on chineseText holding only whole pairs with lead bytes
            // from 0x81 and trail bytes from 0x40. B0 A1 reads index 47 * trailCount + 97.
            const unsigned entry = HzSpellTable::index[(p[0] - 0x81) * HzSpellTable::trailCount + (p[1] - 0x40)];
            *out = HzSpellTable::syllables[entry][0];
            // Entry 0 leaves out in place, so the next pair overwrites the byte just stored;
            // truncate drops a leftover at the end.
            out += entry != 0;
        }
        code.truncate(out - code.data());
        benchmark::DoNotOptimize(code.data());
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

}

BENCHMARK(PinyinInitialsOfText)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainTableLookup)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
