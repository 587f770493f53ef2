#include "platform/imaging/cameraframesource.h"

#include "platform/base/apperror.h"

#include <QCamera>
#include <QCameraDevice>
#include <QCameraFormat>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <algorithm>

namespace {

QString formatName(const QCameraFormat &format)
{
    return QVideoFrameFormat::pixelFormatToString(format.pixelFormat());
}

qint64 area(const QSize &size)
{
    return qint64(size.width()) * size.height();
}

}

CameraFrameSource::CameraFrameSource(QObject *parent)
    : FrameSource(parent)
{
    m_session.setVideoSink(&m_sink);
    connect(&m_sink, &QVideoSink::videoFrameChanged, this, &CameraFrameSource::frameArrived);
}

CameraFrameSource::~CameraFrameSource()
{
    stop();
}

QStringList CameraFrameSource::devices() const
{
    QStringList names;
    for (const QCameraDevice &device : QMediaDevices::videoInputs())
        names << device.description();
    return names;
}

QList<CaptureFormat> CameraFrameSource::formats(int device) const
{
    const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
    if (device < 0 || device >= inputs.size())
        return {};
    QList<CaptureFormat> result;
    for (const QCameraFormat &format : inputs[device].videoFormats()) {
        const QString name = formatName(format);
        const QSize size = format.resolution();
        auto same = std::find_if(result.begin(), result.end(), [&](const CaptureFormat &f) { return f.name == name; });
        if (same == result.end()) {
            result.append({name, size, size});
            continue;
        }
        if (area(size) < area(same->minSize))
            same->minSize = size;
        if (area(size) > area(same->maxSize))
            same->maxSize = size;
    }
    return result;
}

void CameraFrameSource::start(int device, const QString &format, const QSize &size)
{
    stop();
    const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
    if (device < 0 || device >= inputs.size())
        throw AppError(QStringLiteral("No camera %1 on this PC").arg(device + 1));
    QCameraFormat chosen;
    for (const QCameraFormat &offered : inputs[device].videoFormats())
        if (formatName(offered) == format && offered.resolution() == size
            && (chosen.isNull() || offered.maxFrameRate() > chosen.maxFrameRate()))
            chosen = offered;
    if (chosen.isNull())
        throw AppError(QStringLiteral("The camera offers no %1 at %2x%3").arg(format).arg(size.width()).arg(size.height()));

    m_camera = std::make_unique<QCamera>(inputs[device]);
    m_camera->setCameraFormat(chosen);
    connect(m_camera.get(), &QCamera::errorOccurred, this,
            [this, run = ++m_runs](QCamera::Error, const QString &reason) { cameraFailed(run, reason); });
    m_session.setCamera(m_camera.get());
    m_camera->start();
    if (m_camera->error() != QCamera::NoError) {
        const QString reason = m_camera->errorString();
        stop();
        throw AppError(reason);
    }
}

void CameraFrameSource::stop()
{
    if (!m_camera)
        return;
    m_camera->disconnect(this);
    m_camera->stop();
    m_session.setCamera(nullptr);
    m_camera.reset();
    m_frame = QImage();
}

void CameraFrameSource::frameArrived(const QVideoFrame &frame)
{
    if (!m_camera || !frame.isValid())
        return;
    // Camera pictures carry no transparency.
    m_frame = frame.toImage().convertToFormat(QImage::Format_RGB32);
    emit newFrame();
}

// The camera is not deleted inside its own signal: the stop waits for the event loop.
void CameraFrameSource::cameraFailed(int run, const QString &reason)
{
    QMetaObject::invokeMethod(this, [this, run, reason] {
        if (!m_camera || run != m_runs)
            return;
        stop();
        emit failed(reason);
    }, Qt::QueuedConnection);
}
