/*
 * Colour corrections and geometry on QImage, built from a few per-row helpers. A colour operation
 * takes a 32-bit working copy, gathers what it needs with visitPixels (means, a histogram,
 * extremes) and then rewrites the pixels with mapPixels; channelOffset needs no gathering pass.
 * One Steps object goes through the passes of an operation and advances once per row, so its total
 * must be the number of passes times the height. Adding or dropping a pass means changing that
 * factor, or the percentages no longer end at 100.
 */
#include "platform/imaging/pictureops.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace PictureOps {

namespace {

// Both formats store a pixel as one QRgb, which the casts of the scan lines below depend on.
// ARGB32 is not premultiplied, so colours can change without touching alpha.
QImage workingCopy(const QImage &image)
{
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

// Rounds before it clamps: 254.6 gives 255 and -3.2 gives 0.
int clamp8(double value)
{
    return std::clamp(int(std::lround(value)), 0, 255);
}

double fraction(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

// Tells the callback each new whole percent of `total` steps; silent without one.
class Steps
{
public:
    Steps(Progress progress, qint64 total) : m_progress(std::move(progress)), m_total(std::max<qint64>(total, 1)) {}

    void advance()
    {
        ++m_done;
        // With 1000 steps in all, steps 1 to 9 give 0 and step 10 gives 1, so about ten rows share
        // one call. m_last starts at -1 to let that first 0 through.
        const int percent = int(m_done * 100 / m_total);
        if (percent != m_last && m_progress) {
            m_last = percent;
            m_progress(percent);
        }
    }

private:
    Progress m_progress;
    qint64 m_total;
    qint64 m_done = 0;
    int m_last = -1;
};

template <typename Visit>
void visitPixels(const QImage &image, Steps &steps, Visit visit)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            visit(line[x]);
        steps.advance();
    }
}

template <typename Map>
void mapPixels(QImage &image, Steps &steps, Map map)
{
    // scanLine() detaches an image that shares its pixels, so writing here leaves the caller's
    // picture as it was.
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = map(line[x]);
        steps.advance();
    }
}

using Channels = std::array<double, 3>;

// The image must have pixels, since the sums are divided by their count; the callers turn null
// pictures away first.
Channels channelMeans(const QImage &image, Steps &steps)
{
    Channels sums{};
    visitPixels(image, steps, [&](QRgb pixel) {
        sums[0] += qRed(pixel);
        sums[1] += qGreen(pixel);
        sums[2] += qBlue(pixel);
    });
    const double count = double(image.width()) * image.height();
    return {sums[0] / count, sums[1] / count, sums[2] / count};
}

QImage scaleChannels(QImage image, const Channels &factors, Steps &steps)
{
    mapPixels(image, steps, [&](QRgb pixel) {
        return qRgba(clamp8(qRed(pixel) * factors[0]), clamp8(qGreen(pixel) * factors[1]),
                     clamp8(qBlue(pixel) * factors[2]), qAlpha(pixel));
    });
    return image;
}

struct Hsl
{
    double h, s, l;   // hue in turns, saturation and lightness 0..1
};

Hsl toHsl(QRgb pixel)
{
    const double r = qRed(pixel) / 255.0, g = qGreen(pixel) / 255.0, b = qBlue(pixel) / 255.0;
    const double high = std::max({r, g, b}), low = std::min({r, g, b});
    const double l = (high + low) / 2;
    const double chroma = high - low;
    // Greys, black and white stop here with hue 0; further down they would divide by zero.
    if (chroma <= 0)
        return {0, 0, l};
    const double s = chroma / (1 - std::abs(2 * l - 1));
    double h;
    // Adding 6 before fmod keeps the hue from going negative: red 255, green 0, blue 128 gives
    // about -0.5, which becomes 5.5 sixths of a turn.
    if (high == r)
        h = std::fmod((g - b) / chroma + 6, 6);
    else if (high == g)
        h = (b - r) / chroma + 2;
    else
        h = (r - g) / chroma + 4;
    return {h / 6, std::min(s, 1.0), l};
}

// Inverse of toHsl: the strongest channel gets the full chroma, the middle one `second` and the
// weakest 0; base then lifts all three to the wanted lightness.
QRgb fromHsl(const Hsl &hsl, int alpha)
{
    const double chroma = (1 - std::abs(2 * hsl.l - 1)) * hsl.s;
    const double sector = hsl.h * 6;
    const double second = chroma * (1 - std::abs(std::fmod(sector, 2) - 1));
    double r = 0, g = 0, b = 0;
    switch (int(sector) % 6) {
    case 0: r = chroma; g = second; break;
    case 1: r = second; g = chroma; break;
    case 2: g = chroma; b = second; break;
    case 3: g = second; b = chroma; break;
    case 4: r = second; b = chroma; break;
    default: r = chroma; b = second; break;
    }
    const double base = hsl.l - chroma / 2;
    return qRgba(clamp8((r + base) * 255), clamp8((g + base) * 255), clamp8((b + base) * 255), alpha);
}

// Moves a value towards its place in the range [low, high] stretched to [0, 1].
double stretched(double value, double low, double high, double amount)
{
    // A range without width, as in a picture of one colour, has nothing to stretch and would
    // divide by zero.
    if (high <= low)
        return value;
    // 0.4 in the range 0.2 to 0.6 belongs at 0.5; with amount 0.5 it goes half the way, to 0.45.
    return value + amount * ((value - low) / (high - low) - value);
}

}

QImage whiteBalanceGrayWorld(const QImage &image, const Progress &progress)
{
    if (image.isNull())
        return {};
    const QImage source = workingCopy(image);
    Steps steps(progress, 2 * qint64(source.height()));
    const Channels means = channelMeans(source, steps);
    const double grey = (means[0] + means[1] + means[2]) / 3;
    Channels factors;
    // Means of 100, 120 and 140 give grey 120 and factors 1.2, 1 and about 0.86. A channel that is
    // 0 throughout keeps factor 1 instead of dividing by zero.
    for (int c = 0; c < 3; ++c)
        factors[c] = means[c] > 0 ? grey / means[c] : 1;
    return scaleChannels(source, factors, steps);
}

QImage whiteBalanceAutoWhite(const QImage &image, const Progress &progress)
{
    if (image.isNull())
        return {};
    const QImage source = workingCopy(image);
    Steps steps(progress, 3 * qint64(source.height()));

    std::array<qint64, 256> histogram{};
    visitPixels(source, steps, [&](QRgb pixel) { ++histogram[qGray(pixel)]; });
    // One percent of the pixels, rounded up: 250 pixels ask for 3.
    const qint64 wanted = std::max<qint64>(1, (qint64(source.width()) * source.height() + 99) / 100);
    int threshold = 255;
    // Walks down from the brightest level until enough pixels are counted. A level is taken whole,
    // so more than one percent may lie at or above the threshold.
    for (qint64 count = histogram[255]; count < wanted && threshold > 0;)
        count += histogram[--threshold];

    Channels sums{};
    qint64 count = 0;
    visitPixels(source, steps, [&](QRgb pixel) {
        if (qGray(pixel) < threshold)
            return;
        sums[0] += qRed(pixel);
        sums[1] += qGreen(pixel);
        sums[2] += qBlue(pixel);
        ++count;
    });
    Channels factors;
    // 255 over the mean of the bright pixels: a mean of 204 gives factor 1.25.
    for (int c = 0; c < 3; ++c)
        factors[c] = sums[c] > 0 ? 255.0 * count / sums[c] : 1;
    return scaleChannels(source, factors, steps);
}

QImage adjustLumSatHistogram(const QImage &image, double saturation, double lightness, const Progress &progress)
{
    if (image.isNull())
        return {};
    saturation = fraction(saturation);
    lightness = fraction(lightness);
    QImage result = workingCopy(image);
    Steps steps(progress, 2 * qint64(result.height()));

    // The ends start swapped, so the first pixel sets both of them.
    double lowS = 1, highS = 0, lowL = 1, highL = 0;
    visitPixels(result, steps, [&](QRgb pixel) {
        const Hsl hsl = toHsl(pixel);
        lowS = std::min(lowS, hsl.s);
        highS = std::max(highS, hsl.s);
        lowL = std::min(lowL, hsl.l);
        highL = std::max(highL, hsl.l);
    });
    mapPixels(result, steps, [&](QRgb pixel) {
        Hsl hsl = toHsl(pixel);
        // A grey pixel makes lowS 0, so its own saturation stays 0 and the placeholder hue from
        // toHsl never shows as red.
        hsl.s = stretched(hsl.s, lowS, highS, saturation);
        hsl.l = stretched(hsl.l, lowL, highL, lightness);
        return fromHsl(hsl, qAlpha(pixel));
    });
    return result;
}

QImage contrast(const QImage &image, double amount, const Progress &progress)
{
    if (image.isNull())
        return {};
    const double gain = 1 + fraction(amount);
    QImage result = workingCopy(image);
    Steps steps(progress, 2 * qint64(result.height()));
    const Channels means = channelMeans(result, steps);
    // With mean 100 and amount 0.5, a value of 140 becomes 160 and 60 becomes 40.
    mapPixels(result, steps, [&](QRgb pixel) {
        return qRgba(clamp8(means[0] + (qRed(pixel) - means[0]) * gain),
                     clamp8(means[1] + (qGreen(pixel) - means[1]) * gain),
                     clamp8(means[2] + (qBlue(pixel) - means[2]) * gain), qAlpha(pixel));
    });
    return result;
}

QImage channelOffset(const QImage &image, int red, int green, int blue)
{
    if (image.isNull())
        return {};
    QImage result = workingCopy(image);
    Steps steps({}, result.height());
    mapPixels(result, steps, [&](QRgb pixel) {
        return qRgba(clamp8(qRed(pixel) + red), clamp8(qGreen(pixel) + green), clamp8(qBlue(pixel) + blue),
                     qAlpha(pixel));
    });
    return result;
}

QImage crop(const QImage &image, const QRect &rect)
{
    if (image.isNull())
        return {};
    // A rect dragged backwards has a negative size; it is turned round before clipping, or it
    // would count as empty.
    QRect area = rect.normalized().intersected(image.rect());
    if (area.isEmpty())
        area = image.rect();
    return workingCopy(image.copy(area));
}

QImage resample(const QImage &image, const QSize &size)
{
    if (image.isNull() || size.isEmpty())
        return {};
    const QImage source = workingCopy(image);
    // Equal sizes skip the scaler, so a picture at 100 % keeps its exact pixels.
    if (size == source.size())
        return source;
    return source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}
