// A 280-line slip in 3 page groups rendered to PDF by the report engine,
// against painting the same text items straight onto images. The engine's
// run should take at most twice as long; the program says which it did.

#include "benchratio.h"
#include "platform/report/report.h"

#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>

namespace {

const QStringList HeaderFields{"ddbh", "khbh", "khmc", "khdz", "lxr", "lxdh", "ddsl", "ddje", "drq", "czy", "bzsm",
                               "htbh", "zdjh", "jedx", "gsmc", "gsdh", "gsdz", "slz", "se", "jshjje", "qtfysm",
                               "qtje", "xmmc", "xmaddr", "xmfzr", "xmfzrdh", "ts", "sffy", "fydj", "ydjhksrq",
                               "yhje", "yhhje", "hjyskje", "djje", "zk"};
// The order matters: stagedSlip adds each line as a plain list of eleven values in this order.
const QStringList LineFields{"spbh", "spmc", "xhgg", "dw", "ddsl", "dj", "ddje", "bzsm", "zdjh", "ixh", "ts"};

// Builds the data on the first call and returns the same links afterwards, so both benchmarks lay
// out identical rows. Being static, the links outlive the reports constructed from them.
ReportLinks &stagedSlip()
{
    static ReportLinks links;
    static bool staged = false;
    if (staged)
        return links;
    auto headers = std::make_shared<MemorySource>(HeaderFields);
    auto lines = std::make_shared<MemorySource>(LineFields);
    int ixh = 0;
    for (int group = 1; group <= 3; ++group) {
        const QString zdjh = QString("CK2405010010001_%1").arg(group);
        QVariantList header;
        // Each field but zdjh gets its own name as text, such as "khmc 值", so no header field is
        // blank. zdjh holds the group number that the lines repeat.
        for (const QString &field : HeaderFields)
            header.append(field == "zdjh" ? QVariant(zdjh) : QVariant(QString("%1 值").arg(field)));
        headers->addRow(header);
        // 94 + 93 + 93 makes the 280 lines. ixh is not reset between groups, so it runs from 1 to
        // 280.
        for (int line = 0; line < (group == 1 ? 94 : 93); ++line) {
            ++ixh;
            lines->addRow({QString("SP%1").arg(ixh, 5, 10, QChar('0')), QString("演出服装%1号").arg(ixh), "XL", "套",
                           "2", "12.50", "75.00", "", zdjh, ixh, "3"});
        }
    }
    links.add("qkhdb_s", headers);
    links.add("qdddb_s", lines);
    staged = true;
    return links;
}

QString slipTemplate()
{
    // The folder macro has to be a string literal, since it is joined to the file name at compile
    // time.
    return QStringLiteral(CHENGHE_REPORT_FOLDER "/sdgck1w.rmf");
}

void engineToPdf(benchmark::State &state)
{
    Report report(stagedSlip());
    if (!report.loadFromFile(slipTemplate()))
        state.SkipWithError("template does not load");
    QTemporaryDir dir;
    const QString pdf = dir.filePath("slip.pdf");
    // Loading the template stays outside the timing; each pass lays the slip out again and writes
    // over the same PDF.
    for (auto _ : state) {
        report.prepare();
        report.exportPdf(pdf);
    }
    state.counters["pages"] = report.pageCount();
}

// The same texts at the same places and fonts, painted without the engine.
void plainTextToImage(benchmark::State &state)
{
    // The engine runs once here, before the timed loop, only to find out where each text goes.
    Report report(stagedSlip());
    report.loadFromFile(slipTemplate());
    report.prepare();
    const ReportLayout &layout = report.layout();
    constexpr int dpi = 150;
    // Turns millimetres into pixels: 150 / 25.4 is about 5.9, so 100 mm become about 591 pixels.
    const double px = dpi / 25.4;
    struct Text
    {
        int page;
        QRectF rect;
        QFont font;
        int flags;
        QString text;
    };
    // Copied out beforehand so that the loop only paints. Items other than text, and empty texts,
    // are left out; the rest stay in page order, which the page change in the loop relies on.
    QList<Text> texts;
    for (int page = 0; page < layout.pages.size(); ++page)
        for (const LaidBand &band : layout.pages[page].bands)
            for (const LaidItem &item : band.items)
                if (item.item->kind == ReportItem::Text && !item.text.isEmpty()) {
                    QFont font(item.item->family);
                    font.setPointSizeF(item.item->size);
                    font.setBold(item.item->bold);
                    texts.append({page,
                                  QRectF(item.rect.x() * px, item.rect.y() * px, item.rect.width() * px,
                                         item.rect.height() * px),
                                  font, item.item->align | Qt::TextSingleLine, item.text});
                }
    const QSize size(qRound(layout.pageSize.width() / 25.4 * dpi), qRound(layout.pageSize.height() / 25.4 * dpi));
    for (auto _ : state) {
        // No page has this number, so the first text always starts an image.
        int page = -1;
        QImage image;
        QPainter painter;
        for (const Text &text : texts) {
            if (text.page != page) {
                // The painter must let go of the old image before the assignment below replaces
                // it.
                if (painter.isActive())
                    painter.end();
                page = text.page;
                image = QImage(size, QImage::Format_RGB32);
                // Fonts are set in points, so the image has to state its 150 dpi, about 5906 dots
                // per metre, for them to come out at the right size on the scaled rectangles.
                image.setDotsPerMeterX(qRound(dpi / 0.0254));
                image.setDotsPerMeterY(qRound(dpi / 0.0254));
                image.fill(Qt::white);
                painter.begin(&image);
            }
            painter.setFont(text.font);
            painter.drawText(text.rect, text.flags, text.text);
        }
        painter.end();
        // Keeps the compiler from dropping painting whose result is never read.
        benchmark::DoNotOptimize(image);
    }
    state.counters["texts"] = double(texts.size());
}

}

BENCHMARK(engineToPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(plainTextToImage)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The names must match the two functions registered above; the result of the 2.0 limit becomes
    // the exit code.
    return RunAndJudge(argc, argv, "engineToPdf", "plainTextToImage", 2.0, "engine to PDF / plain text to image");
}
