/*
 * Checks the picture operations on small images built in memory, whose right result can be worked
 * out by hand. Helpers make pictures with a known cast or with a colour for each place, and
 * measure channel means, spread and pixel differences. Tolerances stand where results are rounded
 * to whole levels; exact comparison is used where no rounding can occur. Further tests cover
 * progress reports and null pictures.
 */
#include "platform/imaging/pictureops.h"
#include "testmain.h"

#include <QColor>

#include <array>
#include <cmath>

using namespace PictureOps;

namespace {

using Means = std::array<double, 3>;

// Averages red, green and blue over all pixels. The image must have at least one pixel, as the
// sums are divided by the pixel count.
Means channelMeans(const QImage &image)
{
    Means sums{};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            sums[0] += qRed(p);
            sums[1] += qGreen(p);
            sums[2] += qBlue(p);
        }
    // Converted before multiplying, so the product is not formed in int.
    const double n = double(image.width()) * image.height();
    return {sums[0] / n, sums[1] / n, sums[2] / n};
}

// Standard deviation of one channel, 0 red, 1 green, 2 blue. It takes two passes, because the mean
// has to be known before the distances to it can be summed.
double channelSpread(const QImage &image, int channel)
{
    const double mean = channelMeans(image)[channel];
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int v = channel == 0 ? qRed(p) : channel == 1 ? qGreen(p) : qBlue(p);
            sum += (v - mean) * (v - mean);
        }
    return std::sqrt(sum / (double(image.width()) * image.height()));
}

// A picture with a colour cast: every pixel is `base` plus a pattern that differs per channel.
QImage castPicture(QRgb base, int w = 16, int h = 12)
{
    // The pattern adds up to 39 to red, 29 to green and 19 to blue. A base must leave that much
    // room below 256, since qRgb keeps only the low 8 bits of each channel and would wrap round to
    // dark.
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(qRed(base) + (x * 3 + y) % 40, qGreen(base) + (x + y * 2) % 30,
                                      qBlue(base) + (x * y) % 20));
    return image;
}

// Each pixel names its own place, so a copy can be checked pixel for pixel.
QImage placePicture(int w, int h)
{
    // Red holds x and green holds y, so colours are unique as long as neither side exceeds 256.
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x, y, (x * 7 + y * 13) % 256));
    return image;
}

// Compares size first, then red, green and blue, each within the tolerance. Alpha is not looked
// at, so a test that cares about it must compare pixels itself.
bool samePixels(const QImage &a, const QImage &b, int tolerance = 0)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance
                || std::abs(qBlue(p) - qBlue(q)) > tolerance)
                return false;
        }
    return true;
}

}

class TestPictureOps : public QObject
{
    Q_OBJECT

private slots:
    void grayWorldEqualisesChannelMeans_data()
    {
        QTest::addColumn<QRgb>("base");
        QTest::newRow("warm") << qRgb(150, 100, 60);
        QTest::newRow("cool") << qRgb(60, 90, 150);
        QTest::newRow("green") << qRgb(70, 160, 80);
        QTest::newRow("neutral") << qRgb(100, 100, 100);
    }
    void grayWorldEqualisesChannelMeans()
    {
        QFETCH(QRgb, base);
        const QImage before = castPicture(base);
        const QImage after = whiteBalanceGrayWorld(before);
        const Means in = channelMeans(before), out = channelMeans(after);
        QCOMPARE(after.size(), before.size());
        // Balanced pixels are whole levels, so the three means agree only to within a fraction of
        // one.
        QVERIFY2(std::abs(out[0] - out[1]) < 0.6 && std::abs(out[1] - out[2]) < 0.6,
                 qPrintable(QString("means %1 %2 %3").arg(out[0]).arg(out[1]).arg(out[2])));
        // The overall grey stays: the cast goes, the brightness does not.
        QVERIFY(std::abs((out[0] + out[1] + out[2]) - (in[0] + in[1] + in[2])) < 1.5);
    }

    void autoWhiteTurnsTheBrightestPatchWhite()
    {
        // A bluish "white" patch on a darker, equally bluish scene.
        QImage image(20, 10, QImage::Format_RGB32);
        // 4 patch pixels among 200, 2 percent of the picture, must be enough to set the white
        // point.
        image.fill(qRgb(100, 105, 120));
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, 0, qRgb(200, 210, 240));
        const QImage after = whiteBalanceAutoWhite(image);
        QCOMPARE(after.pixel(0, 0), qRgb(255, 255, 255));
        QCOMPARE(after.pixel(3, 0), qRgb(255, 255, 255));
        // The rest keeps its proportion to the patch: neutral grey at half.
        QImage rest(1, 1, QImage::Format_RGB32);
        rest.fill(qRgb(128, 128, 128));
        // Each channel is scaled by 255 over its patch value: 100 x 255 / 200, 105 x 255 / 210 and
        // 120 x 255 / 240 all give 127.5. That may become 127 or 128, hence the tolerance of 1.
        QVERIFY(samePixels(after.copy(10, 5, 1, 1), rest, 1));
    }

    void autoWhiteKeepsAPictureWithTrueWhite()
    {
        QImage image = castPicture(qRgb(90, 60, 30));
        // With these two pixels every channel already peaks at 255, so the gains are 1 and the
        // strong tint of the rest must stay. The comparison allows no difference at all.
        image.setPixel(0, 0, qRgb(255, 255, 255));
        image.setPixel(1, 0, qRgb(255, 255, 255));
        QVERIFY(samePixels(whiteBalanceAutoWhite(image), image));
    }

    void lumSatZeroKeepsThePicture()
    {
        const QImage image = castPicture(qRgb(120, 80, 40));
        // Amounts of 0 mean no change; one level is left for rounding on the way through the
        // conversion.
        QVERIFY(samePixels(adjustLumSatHistogram(image, 0, 0), image, 1));
    }

    void lightnessStretchReachesBlackAndWhiteKeepingHue()
    {
        // Lightness between 0.31 and 0.69: a dull grey-blue ramp and one orange pixel.
        QImage image(10, 1, QImage::Format_RGB32);
        // Lightness is (highest + lowest channel) / 2, so the ramp runs from 90 to 170 of 255,
        // about 0.35 to 0.67.
        for (int x = 0; x < 9; ++x)
            image.setPixel(x, 0, qRgb(80 + x * 10, 80 + x * 10, 100 + x * 10));
        image.setPixel(9, 0, QColor::fromHslF(0.08f, 0.5f, 0.5f).rgb());
        // The saturation amount comes before the lightness amount, the reverse of the order in the
        // method's name. Swapped arguments would compile without complaint.
        const QImage after = adjustLumSatHistogram(image, 0, 1);
        QCOMPARE(after.pixel(0, 0), qRgb(0, 0, 0));
        QCOMPARE(after.pixel(8, 0), qRgb(255, 255, 255));
        const QColor orangeBefore(image.pixel(9, 0)), orangeAfter(after.pixel(9, 0));
        QVERIFY(std::abs(orangeAfter.hslHueF() - orangeBefore.hslHueF()) < 0.01);
        // The orange starts at about 127.5 of 255. A straight-line stretch of 90..170 onto 0..255
        // puts it at 37.5 / 80, about 0.47 instead of 0.5, so it does move.
        QVERIFY(orangeAfter.lightnessF() != orangeBefore.lightnessF());
    }

    void saturationStretchLeavesGreysAndLightness()
    {
        QImage image(3, 1, QImage::Format_RGB32);
        // The three saturations are 0, 0.2 and 0.4. The full stretch takes 0.4 to 1 and therefore
        // 0.2 to 0.5, while the grey, having no hue to strengthen, stays at 0.
        image.setPixel(0, 0, qRgb(128, 128, 128));
        image.setPixel(1, 0, QColor::fromHslF(0.6f, 0.2f, 0.5f).rgb());
        image.setPixel(2, 0, QColor::fromHslF(0.0f, 0.4f, 0.5f).rgb());
        const QImage after = adjustLumSatHistogram(image, 1, 0);
        QCOMPARE(after.pixel(0, 0), qRgb(128, 128, 128));
        const QColor most(after.pixel(2, 0));
        QVERIFY(most.hslSaturationF() > 0.99);
        QVERIFY(std::abs(most.lightnessF() - 0.5) < 0.01);
        // Half way: the middle pixel's saturation lies between before and fully stretched.
        const double halfWay = QColor(adjustLumSatHistogram(image, 0.5, 0).pixel(1, 0)).hslSaturationF();
        // The expected value is 0.2 + 0.5 x 0.3 = 0.35: the amount blends between the old
        // saturation and the fully stretched one.
        QVERIFY(std::abs(halfWay - (0.2 + 0.5 * (0.5 - 0.2))) < 0.02);
    }

    void contrastKeepsTheMeanAndWidensTheSpread_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("gain");
        QTest::newRow("none") << 0.0 << 1.0;
        QTest::newRow("thirty") << 0.3 << 1.3;
        QTest::newRow("full") << 1.0 << 2.0;
        // Amounts above 1 count as 1, so the gain stops at 2.
        QTest::newRow("beyond the range") << 2.5 << 2.0;
    }
    void contrastKeepsTheMeanAndWidensTheSpread()
    {
        QFETCH(double, amount);
        QFETCH(double, gain);
        // Chosen to stay clear of black and white even at gain 2. Red spans 110 to 149 around a
        // mean near 129, which widens to roughly 91 to 169; clipping at either end would shift the
        // mean and narrow the spread.
        const QImage before = castPicture(qRgb(110, 100, 120));
        const QImage after = contrast(before, amount);
        const Means in = channelMeans(before), out = channelMeans(after);
        for (int c = 0; c < 3; ++c) {
            QVERIFY2(std::abs(out[c] - in[c]) < 0.5, qPrintable(QString("channel %1: %2 -> %3").arg(c).arg(in[c]).arg(out[c])));
            // The gain is 1 + amount, applied to each pixel's distance from the mean of its own
            // channel.
            QVERIFY(std::abs(channelSpread(after, c) - gain * channelSpread(before, c)) < 0.5);
        }
    }

    void channelOffsetClampsAndKeepsAlpha_data()
    {
        QTest::addColumn<QRgb>("pixel");
        QTest::addColumn<int>("red");
        QTest::addColumn<int>("green");
        QTest::addColumn<int>("blue");
        QTest::addColumn<QRgb>("expected");
        QTest::newRow("lighter") << qRgba(10, 20, 30, 255) << 40 << 40 << 40 << qRgba(50, 60, 70, 255);
        // Each channel is clamped by itself: 250 + 20 stops at 255, while 200 and 100 still move
        // the full 20.
        QTest::newRow("clamped high") << qRgba(250, 200, 100, 255) << 20 << 20 << 20 << qRgba(255, 220, 120, 255);
        QTest::newRow("all the way down") << qRgba(250, 200, 100, 255) << -255 << -255 << -255 << qRgba(0, 0, 0, 255);
        QTest::newRow("per channel") << qRgba(100, 100, 100, 255) << 10 << -10 << 0 << qRgba(110, 90, 100, 255);
        QTest::newRow("alpha stays") << qRgba(100, 100, 100, 80) << 5 << 5 << 5 << qRgba(105, 105, 105, 80);
    }
    void channelOffsetClampsAndKeepsAlpha()
    {
        QFETCH(QRgb, pixel);
        QFETCH(int, red);
        QFETCH(int, green);
        QFETCH(int, blue);
        QFETCH(QRgb, expected);
        // This format stores colours not multiplied by alpha, so an alpha of 80 leaves the offset
        // arithmetic unaffected.
        QImage image(2, 2, QImage::Format_ARGB32);
        image.fill(pixel);
        const QImage after = channelOffset(image, red, green, blue);
        QCOMPARE(after.pixel(1, 1), expected);
        // The operation works on a copy; the caller's picture must stay as it was.
        QCOMPARE(image.pixel(1, 1), pixel);
    }

    void cropKeepsExactlyTheSelectedPixels_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QRect>("kept");
        QTest::newRow("inside") << QRect(3, 2, 5, 4) << QRect(3, 2, 5, 4);
        QTest::newRow("one pixel") << QRect(7, 9, 1, 1) << QRect(7, 9, 1, 1);
        // Cut to the 20 x 16 source: 20 - 15 leaves 5 columns and 16 - 10 leaves 6 rows.
        QTest::newRow("over the edge") << QRect(15, 10, 30, 30) << QRect(15, 10, 5, 6);
        // The part left of and above the picture is lost: -4 + 6 leaves 2 columns, -3 + 5 leaves 2
        // rows.
        QTest::newRow("above and left") << QRect(-4, -3, 6, 5) << QRect(0, 0, 2, 2);
        // An empty selection, or one that misses the picture as in the next row, returns the whole
        // picture and not an empty one.
        QTest::newRow("nothing selected") << QRect() << QRect(0, 0, 20, 16);
        QTest::newRow("outside the picture") << QRect(40, 40, 5, 5) << QRect(0, 0, 20, 16);
    }
    void cropKeepsExactlyTheSelectedPixels()
    {
        QFETCH(QRect, rect);
        QFETCH(QRect, kept);
        const QImage source = placePicture(20, 16);
        const QImage cut = crop(source, rect);
        QCOMPARE(cut.size(), kept.size());
        QVERIFY(cut.depth() == 32);
        QVERIFY(samePixels(cut, source.copy(kept)));
    }

    void resampleAveragesAndKeepsBlocks()
    {
        QImage checker(2, 2, QImage::Format_RGB32);
        checker.setPixel(0, 0, qRgb(0, 0, 0));
        checker.setPixel(1, 1, qRgb(0, 0, 0));
        checker.setPixel(1, 0, qRgb(255, 255, 255));
        checker.setPixel(0, 1, qRgb(255, 255, 255));
        const QRgb average = resample(checker, QSize(1, 1)).pixel(0, 0);
        // Two black and two white pixels average 127.5, so 127, 128 and 129 pass. Picking a single
        // source pixel would give 0 or 255 and fail.
        QVERIFY(std::abs(qGray(average) - 128) <= 1);

        QImage blocks(4, 4, QImage::Format_RGB32);
        const QRgb colours[4] = {qRgb(200, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 200), qRgb(90, 90, 90)};
        // Whole-number division maps each 2 x 2 block to one colour: x = 3, y = 1 gives 0 x 2 + 1,
        // the green one.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                blocks.setPixel(x, y, colours[(y / 2) * 2 + x / 2]);
        // Each target pixel covers exactly one block, so no neighbour may bleed in and the colours
        // must match exactly.
        const QImage half = resample(blocks, QSize(2, 2));
        QCOMPARE(half.size(), QSize(2, 2));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(half.pixel(i % 2, i / 2), colours[i]);

        QImage uniform(3, 5, QImage::Format_RGB32);
        uniform.fill(qRgb(12, 34, 56));
        // Wider and lower at once, by uneven factors. In one flat colour the weights of the mixed
        // pixels must add up to 1, or the level would drift.
        const QImage stretched = resample(uniform, QSize(7, 2));
        QCOMPARE(stretched.size(), QSize(7, 2));
        QCOMPARE(stretched.pixel(6, 1), qRgb(12, 34, 56));
    }

    void operationsReportProgressToTheEnd()
    {
        const QImage image = castPicture(qRgb(100, 90, 80), 30, 50);
        const QList<std::function<QImage(const Progress &)>> operations = {
            [&](const Progress &p) { return whiteBalanceGrayWorld(image, p); },
            [&](const Progress &p) { return whiteBalanceAutoWhite(image, p); },
            [&](const Progress &p) { return adjustLumSatHistogram(image, 0.1, 0.3, p); },
            [&](const Progress &p) { return contrast(image, 0.3, p); },
        };
        for (const auto &operation : operations) {
            // Filled by the callback while the operation runs, so 100 has to be reported before it
            // returns. Repeated values are fine, going backwards is not.
            QList<int> heard;
            operation([&](int percent) { heard << percent; });
            QVERIFY(!heard.isEmpty());
            QCOMPARE(heard.last(), 100);
            QVERIFY(std::is_sorted(heard.begin(), heard.end()));
        }
    }

    void nullPicturesStayNull()
    {
        QVERIFY(whiteBalanceGrayWorld(QImage()).isNull());
        QVERIFY(contrast(QImage(), 0.5).isNull());
        QVERIFY(crop(QImage(), QRect(0, 0, 2, 2)).isNull());
        // Here the picture is good and the size is not: a default QSize is invalid, and the answer
        // is a null image.
        QVERIFY(resample(placePicture(4, 4), QSize()).isNull());
    }
};

// Q_OBJECT is used in a .cpp file, so the moc output has to be included below, after the class it
// describes.
CHENGHE_TEST_MAIN(TestPictureOps)
#include "tst_pictureops.moc"
