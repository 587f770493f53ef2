#pragma once

#include "platform/imaging/captureformat.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

// The cameras of this PC as the camera module offers them. Qt Multimedia and
// the libraries it brings live in that module, loaded when a camera is first
// used; so this interface carries only Qt's own types and no exceptions.
class CameraDriver
{
public:
    virtual ~CameraDriver() = default;

    virtual QStringList devices() const = 0;
    virtual QList<CaptureFormat> formats(int device) const = 0;
    // Stops whatever ran and starts the device; empty when it runs, otherwise why not.
    virtual QString start(int device, const QString &format, const QSize &size) = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    virtual QImage frame() const = 0;

    // Called on the user-interface thread: a new frame; the running device
    // stopped with an error (the driver is stopped by then).
    std::function<void()> frameArrived;
    std::function<void(const QString &reason)> failed;
};

// The module's one entry point, named CameraDriverEntry; the caller owns the driver.
using CameraDriverFactory = CameraDriver *(*)();
inline constexpr char CameraDriverEntry[] = "chenghe_camera_driver";
