// The camera module: the cameras of this PC through Qt Multimedia. A format's
// name is the pixel format's ("YUYV", "Jpeg" ...); its sizes span the
// resolutions the camera offers in that pixel format.
#include "platform/imaging/cameradriver.h"

#include <QCamera>
#include <QCameraDevice>
#include <QCameraFormat>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <algorithm>
#include <memory>

namespace {

QString formatName(const QCameraFormat &format)
{
    return QVideoFrameFormat::pixelFormatToString(format.pixelFormat());
}

// The width is widened before the multiplication, so the product is formed in 64 bits and not in
// int.
qint64 area(const QSize &size)
{
    return qint64(size.width()) * size.height();
}

class QtCameraDriver : public CameraDriver
{
public:
    QtCameraDriver()
    {
        // The sink stays attached to the session for the driver's whole life; start() and stop()
        // exchange only the camera.
        m_session.setVideoSink(&m_sink);
        QObject::connect(&m_sink, &QVideoSink::videoFrameChanged, &m_context,
                         [this](const QVideoFrame &frame) { frameChanged(frame); });
    }

    ~QtCameraDriver() override { stop(); }

    QStringList devices() const override
    {
        QStringList names;
        for (const QCameraDevice &device : QMediaDevices::videoInputs())
            names << device.description();
        return names;
    }

    QList<CaptureFormat> formats(int device) const override
    {
        const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
        if (device < 0 || device >= inputs.size())
            return {};
        // Gathers the camera's formats by name, one entry each, in the order first met. YUYV at
        // 640x480, 1920x1080 and 1280x720 becomes one entry from 640x480 to 1920x1080. The two
        // sizes are only the ends of the range: start() accepts just the exact sizes the camera
        // lists.
        QList<CaptureFormat> result;
        for (const QCameraFormat &format : inputs[device].videoFormats()) {
            const QString name = formatName(format);
            const QSize size = format.resolution();
            auto same = std::find_if(result.begin(), result.end(), [&](const CaptureFormat &f) { return f.name == name; });
            if (same == result.end()) {
                result.append({name, size, size});
                continue;
            }
            // Sizes are ranked by area; of two with equal area, the one met first stays.
            if (area(size) < area(same->minSize))
                same->minSize = size;
            if (area(size) > area(same->maxSize))
                same->maxSize = size;
        }
        return result;
    }

    QString start(int device, const QString &format, const QSize &size) override
    {
        // Stopping comes before the checks, so a refused start also leaves no camera running.
        stop();
        const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
        if (device < 0 || device >= inputs.size())
            return QStringLiteral("No camera %1 on this PC").arg(device + 1);
        QCameraFormat chosen;
        // The same name and size can be listed with different frame rates; the highest maximum
        // wins, so 30 is taken over 15.
        for (const QCameraFormat &offered : inputs[device].videoFormats())
            if (formatName(offered) == format && offered.resolution() == size
                && (chosen.isNull() || offered.maxFrameRate() > chosen.maxFrameRate()))
                chosen = offered;
        if (chosen.isNull())
            return QStringLiteral("The camera offers no %1 at %2x%3").arg(format).arg(size.width()).arg(size.height());

        m_camera = std::make_unique<QCamera>(inputs[device]);
        m_camera->setCameraFormat(chosen);
        // The handler is connected before the camera starts, so errors raised during the start
        // reach it too. It keeps the number of its own run by value.
        QObject::connect(m_camera.get(), &QCamera::errorOccurred, &m_context,
                         [this, run = ++m_runs](QCamera::Error, const QString &reason) { cameraFailed(run, reason); });
        m_session.setCamera(m_camera.get());
        m_camera->start();
        // An error already known here is reported through the return value only: stop() drops the
        // camera, so a call queued by cameraFailed() finds none and does not report it again. The
        // text is fetched first because stop() deletes the camera.
        if (m_camera->error() != QCamera::NoError) {
            const QString reason = m_camera->errorString();
            stop();
            return reason;
        }
        return {};
    }

    void stop() override
    {
        if (!m_camera)
            return;
        // Disconnecting first keeps errors raised while stopping from being reported as a failure.
        // The session lets go of the camera before it is deleted.
        m_camera->disconnect(&m_context);
        m_camera->stop();
        m_session.setCamera(nullptr);
        m_camera.reset();
        m_frame = QImage();
    }

    bool isRunning() const override { return m_camera != nullptr; }
    QImage frame() const override { return m_frame; }

private:
    void frameChanged(const QVideoFrame &frame)
    {
        // Frames delivered after a stop are dropped, so they cannot refill the image that stop()
        // cleared.
        if (!m_camera || !frame.isValid())
            return;
        // Camera pictures carry no transparency.
        m_frame = frame.toImage().convertToFormat(QImage::Format_RGB32);
        if (frameArrived)
            frameArrived();
    }

    // The camera is not deleted inside its own signal: the stop waits for the event loop.
    void cameraFailed(int run, const QString &reason)
    {
        // If run 3 fails and run 4 starts before this call is handled, 3 no longer equals m_runs
        // and the new run goes on.
        QMetaObject::invokeMethod(&m_context, [this, run, reason] {
            if (!m_camera || run != m_runs)
                return;
            // Stopped before the callback, so the receiver sees isRunning() false and may start
            // again from there.
            stop();
            if (failed)
                failed(reason);
        }, Qt::QueuedConnection);
    }

    QObject m_context;   // ends the connections and queued calls with the driver
    QMediaCaptureSession m_session;
    QVideoSink m_sink;
    std::unique_ptr<QCamera> m_camera;
    QImage m_frame;
    int m_runs = 0;   // counts the starts, so a late error stops only its own run
};

}

// C linkage keeps the symbol name unmangled, so it can be looked up by the text in
// CameraDriverEntry; the two must stay equal.
extern "C" Q_DECL_EXPORT CameraDriver *chenghe_camera_driver()
{
    return new QtCameraDriver;
}
