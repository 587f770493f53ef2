#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include <functional>

// Picture operations: each takes a picture and returns the result as a new
// 32-bit picture (a null picture stays null). Fractions outside 0..1 are taken
// as the nearer end. A progress callback, when given, hears 0 to 100.
namespace PictureOps {

using Progress = std::function<void(int percent)>;

// Grey world white balance: scales each channel so that its mean becomes the mean of all three.
QImage whiteBalanceGrayWorld(const QImage &image, const Progress &progress = {});

// White patch balance: scales each channel so that the brightest 1 % of the picture becomes neutral white.
QImage whiteBalanceAutoWhite(const QImage &image, const Progress &progress = {});

// Stretches saturation and lightness (HSL) towards their full range, each by its fraction (0 keeps, 1 stretches fully); hue stays.
QImage adjustLumSatHistogram(const QImage &image, double saturation, double lightness,
                             const Progress &progress = {});

// Raises contrast by 1 + amount around each channel's mean, so the mean colour stays.
QImage contrast(const QImage &image, double amount, const Progress &progress = {});

// Adds an offset (-255..255) to each colour channel, clamped to 0..255; alpha stays.
QImage channelOffset(const QImage &image, int red, int green, int blue);

// The pixels of `rect` clipped to the picture; an empty rect, or one outside the picture, keeps the whole picture.
QImage crop(const QImage &image, const QRect &rect);

// The picture resampled smoothly (area-averaged when shrinking) to exactly `size`.
QImage resample(const QImage &image, const QSize &size);

}
