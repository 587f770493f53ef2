// Opening the list of rental categories in an editor, which measures every
// name to show the widest whole, against opening a plain list of the same
// names, which measures none of its own. A ten-year shop has some 2,000
// categories; the list is timed with five times that many, of 10 to 40
// characters. Opening again should take at most twice as long; the first
// opening after the names were filled measures them all (measureNames).

#include "benchratio.h"
#include "platform/ui/wholeentriescombo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QStringList>

namespace {

constexpr int Categories = 10000;

QStringList categoryNames()
{
    static const QString words = QStringLiteral("婚礼年会六一合唱民族舞戏曲演出服装套装舞台表演大型团体儿童成人古典现代");
    QStringList names;
    for (int i = 0; i < Categories; ++i) {
        QString name;
        for (int length = 10 + i % 31; name.size() < length;)
            name += words.at((i * 7 + name.size() * 13) % words.size());
        names << name.left(10 + i % 31 - 4) + QString::number(1000 + i);
    }
    return names;
}

template <class Box>
void openList(benchmark::State &state)
{
    Box box;
    box.setEditable(true);
    box.setMaxVisibleItems(22);
    box.addItems(categoryNames());
    box.setMinimumContentsLength(12);
    box.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        box.showPopup();
        state.PauseTiming();
        const bool shown = box.view()->isVisible();
        box.hidePopup();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        if (!shown) {
            state.SkipWithError("the list did not open");
            break;
        }
    }
}

// The first opening after the names were filled: all of them measured.
void measureNames(benchmark::State &state)
{
    WholeEntriesComboBox box;
    box.setEditable(true);
    const QStringList names = categoryNames();
    box.addItems(names);
    bool flip = false;
    for (auto _ : state) {
        state.PauseTiming();
        box.setItemText(0, names.first() + QString((flip = !flip) ? "x" : ""));   // the entries changed
        state.ResumeTiming();
        benchmark::DoNotOptimize(box.wholeEntriesWidth());
    }
}

void wholeEntries(benchmark::State &state)
{
    openList<WholeEntriesComboBox>(state);
}

void plainList(benchmark::State &state)
{
    openList<QComboBox>(state);
}

}

BENCHMARK(measureNames)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(wholeEntries)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(plainList)->Unit(benchmark::kMillisecond)->Repetitions(5);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RunAndJudge(argc, argv, "wholeEntries", "plainList", 2.0, "whole entries / plain list");
}
