#pragma once

#include "platform/imaging/captureformat.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// A camera delivering live frames on the user-interface thread.
class FrameSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The video capture devices of the PC by name; a device is its position here.
    virtual QStringList devices() const = 0;
    // The capture formats of a device; none for a device that is not there.
    virtual QList<CaptureFormat> formats(int device) const = 0;
    // Connects the device, capturing the named format at `size`, and starts the
    // frames, stopping whatever ran before. Throws AppError when the device
    // cannot be opened at that format and size; the source is then stopped.
    virtual void start(int device, const QString &format, const QSize &size) = 0;
    // Disconnects; a stopped source stays as it is.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    // The latest frame since the start; null before the first.
    virtual QImage frame() const = 0;

signals:
    void newFrame();
    // The running device stopped with an error; the source is stopped.
    void failed(const QString &reason);
};

// Where the camera dialog gets its frame source: the camera of this PC through
// Qt Multimedia, unless another factory was installed (tests install a fake).
namespace FrameSources {
using Factory = std::function<std::unique_ptr<FrameSource>()>;
std::unique_ptr<FrameSource> create();
// An empty factory restores the Qt Multimedia camera.
void setFactory(Factory factory);
}
