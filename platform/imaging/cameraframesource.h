#pragma once

#include "platform/imaging/framesource.h"

#include <QMediaCaptureSession>
#include <QVideoSink>

#include <memory>

class QCamera;
class QVideoFrame;

// The cameras of this PC through Qt Multimedia. A format's name is the pixel
// format's ("YUYV", "Jpeg" ...); its sizes span the resolutions the camera
// offers in that pixel format.
class CameraFrameSource : public FrameSource
{
    Q_OBJECT

public:
    explicit CameraFrameSource(QObject *parent = nullptr);
    ~CameraFrameSource() override;

    QStringList devices() const override;
    QList<CaptureFormat> formats(int device) const override;
    void start(int device, const QString &format, const QSize &size) override;
    void stop() override;
    bool isRunning() const override { return m_camera != nullptr; }
    QImage frame() const override { return m_frame; }

private:
    void frameArrived(const QVideoFrame &frame);
    void cameraFailed(int run, const QString &reason);

    QMediaCaptureSession m_session;
    QVideoSink m_sink;
    std::unique_ptr<QCamera> m_camera;
    QImage m_frame;
    int m_runs = 0;   // counts the starts, so a late error stops only its own run
};
