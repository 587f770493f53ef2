#pragma once

#include "platform/imaging/framesource.h"

#include <memory>

class CameraDriver;

// The cameras of this PC, through the camera module (libchenghecamera beside
// the program), which is loaded when the first camera source is made. Without
// the module there are no devices, and a start says why.
class CameraFrameSource : public FrameSource
{
    Q_OBJECT

public:
    explicit CameraFrameSource(QObject *parent = nullptr);
    // The module file to load instead of the one beside the program.
    explicit CameraFrameSource(const QString &moduleFile, QObject *parent = nullptr);
    ~CameraFrameSource() override;

    QStringList devices() const override;
    QList<CaptureFormat> formats(int device) const override;
    void start(int device, const QString &format, const QSize &size) override;
    void stop() override;
    bool isRunning() const override;
    QImage frame() const override;

    // The module beside the program.
    static QString moduleFile();

private:
    std::unique_ptr<CameraDriver> m_driver;
    QString m_missing;   // why there is no driver
};
