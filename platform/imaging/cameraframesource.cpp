/*
 * Passes the work of a frame source on to a driver object created by a library loaded at run time.
 * The constructor looks up the entry point and either takes ownership of the driver or keeps the
 * reason there is none. After that, queries without a driver give empty results, while a start
 * throws that reason. The driver's callbacks come out as this object's signals.
 */
#include "platform/imaging/cameraframesource.h"

#include "platform/base/apperror.h"
#include "platform/imaging/cameradriver.h"

#include <QCoreApplication>
#include <QLibrary>

CameraFrameSource::CameraFrameSource(QObject *parent)
    : CameraFrameSource(moduleFile(), parent)
{
}

CameraFrameSource::CameraFrameSource(const QString &moduleFile, QObject *parent)
    : FrameSource(parent)
{
    // The module stays loaded for the rest of the run: its code outlives any one source.
    QLibrary module(moduleFile);
    // resolve() loads the library if needed, so null covers both a file that cannot be loaded and
    // one that lacks the entry point.
    const auto create = reinterpret_cast<CameraDriverFactory>(module.resolve(CameraDriverEntry));
    if (!create) {
        m_missing = QStringLiteral("Camera module %1 not loaded: %2").arg(moduleFile, module.errorString());
        return;
    }
    m_driver.reset(create());
    m_driver->frameArrived = [this] { emit newFrame(); };
    m_driver->failed = [this](const QString &reason) { emit failed(reason); };
}

// Defined here, where CameraDriver is a complete type, as the unique_ptr needs to delete it.
CameraFrameSource::~CameraFrameSource() = default;

QString CameraFrameSource::moduleFile()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/libchenghecamera.so");
}

QStringList CameraFrameSource::devices() const
{
    return m_driver ? m_driver->devices() : QStringList();
}

QList<CaptureFormat> CameraFrameSource::formats(int device) const
{
    return m_driver ? m_driver->formats(device) : QList<CaptureFormat>();
}

void CameraFrameSource::start(int device, const QString &format, const QSize &size)
{
    if (!m_driver)
        throw AppError(m_missing);
    // The driver interface returns its refusals as text; they become exceptions on this side of
    // the module boundary.
    const QString refused = m_driver->start(device, format, size);
    if (!refused.isEmpty())
        throw AppError(refused);
}

void CameraFrameSource::stop()
{
    if (m_driver)
        m_driver->stop();
}

bool CameraFrameSource::isRunning() const
{
    return m_driver && m_driver->isRunning();
}

QImage CameraFrameSource::frame() const
{
    return m_driver ? m_driver->frame() : QImage();
}
