#pragma once

// The resident memory of this process, in megabytes (Linux).

#include <QByteArray>
#include <QFile>
#include <QList>

inline double residentMegabytes()
{
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> pages = statm.readAll().split(' ');
    return pages.size() > 1 ? pages.at(1).toDouble() * 4096 / 1e6 : 0;
}
