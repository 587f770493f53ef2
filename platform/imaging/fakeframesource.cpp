/*
 * Plays a camera without hardware, from a list of devices given at construction. A successful
 * start records what was asked for and counts it; frames and breakdowns then come from the caller
 * through pushFrame() and breakDown(), which do nothing unless the source is running.
 */
#include "platform/imaging/fakeframesource.h"

#include "platform/base/apperror.h"

#include <algorithm>
#include <utility>

FakeFrameSource::FakeFrameSource(QList<Device> devices, QObject *parent)
    : FrameSource(parent), m_devices(std::move(devices))
{
}

QStringList FakeFrameSource::devices() const
{
    QStringList names;
    for (const Device &device : m_devices)
        names << device.name;
    return names;
}

QList<CaptureFormat> FakeFrameSource::formats(int device) const
{
    return device >= 0 && device < m_devices.size() ? m_devices[device].formats : QList<CaptureFormat>();
}

void FakeFrameSource::start(int device, const QString &format, const QSize &size)
{
    stop();
    // The flag is cleared as it is read, so it fails one start and the next proceeds normally.
    if (std::exchange(m_failNextStart, false))
        throw AppError(QStringLiteral("The camera did not start"));
    const QList<CaptureFormat> offered = formats(device);
    // Width and height are checked separately, limits included: with 640x480 to 1920x1080,
    // 1000x700 fits but 1920x1200 does not. An unknown device has no formats and so is refused
    // here too.
    const bool fits = std::any_of(offered.begin(), offered.end(), [&](const CaptureFormat &f) {
        return f.name == format && size.width() >= f.minSize.width() && size.height() >= f.minSize.height()
               && size.width() <= f.maxSize.width() && size.height() <= f.maxSize.height();
    });
    if (!fits)
        throw AppError(QStringLiteral("The camera offers no %1 at %2x%3").arg(format).arg(size.width()).arg(size.height()));
    m_running = true;
    m_startedDevice = device;
    m_startedFormat = format;
    m_startedSize = size;
    ++m_starts;
}

void FakeFrameSource::stop()
{
    m_running = false;
    m_frame = QImage();
}

bool FakeFrameSource::pushFrame(const QImage &frame)
{
    if (!m_running)
        return false;
    // Stored before the signal, so a receiver calling frame() gets this picture.
    m_frame = frame;
    emit newFrame();
    return true;
}

void FakeFrameSource::breakDown(const QString &reason)
{
    if (!m_running)
        return;
    stop();
    emit failed(reason);
}
