#pragma once

#include "platform/imaging/framesource.h"

// A camera made of data, for machines without one: the devices and formats it
// is given, frames pushed by hand, and starts that fail on request.
class FakeFrameSource : public FrameSource
{
    Q_OBJECT

public:
    struct Device
    {
        QString name;
        QList<CaptureFormat> formats;
    };

    explicit FakeFrameSource(QList<Device> devices = {}, QObject *parent = nullptr);

    QStringList devices() const override;
    QList<CaptureFormat> formats(int device) const override;
    // Fails like a camera would for an unknown device, a format or size the
    // device does not offer, or when a failing start was asked for.
    void start(int device, const QString &format, const QSize &size) override;
    void stop() override;
    bool isRunning() const override { return m_running; }
    QImage frame() const override { return m_frame; }

    // The next start fails however good its arguments.
    void failNextStart() { m_failNextStart = true; }
    // Hands a frame to a running source as the camera would; false when stopped.
    bool pushFrame(const QImage &frame);
    // The running device stops with this error.
    void breakDown(const QString &reason);

    // What the last successful start asked for.
    int startedDevice() const { return m_startedDevice; }
    QString startedFormat() const { return m_startedFormat; }
    QSize startedSize() const { return m_startedSize; }
    int starts() const { return m_starts; }

private:
    QList<Device> m_devices;
    bool m_failNextStart = false;
    bool m_running = false;
    QImage m_frame;
    int m_startedDevice = -1;
    QString m_startedFormat;
    QSize m_startedSize;
    int m_starts = 0;
};
