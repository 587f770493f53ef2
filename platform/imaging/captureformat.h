#pragma once

#include <QSize>
#include <QString>

// One capture format of a camera: its pixel format and the sizes it offers.
struct CaptureFormat
{
    QString name;
    QSize minSize;
    QSize maxSize;

    bool operator==(const CaptureFormat &) const = default;
};
