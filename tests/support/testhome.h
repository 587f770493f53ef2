#pragma once

#include <QString>
#include <QStringList>

// Every test program runs in a home folder of its own, made empty before main()
// and removed at exit: Qt's settings (QtProject.conf and the like), its
// standard locations and the home folder itself lie there, never in the
// developer's. A program that finds a location outside it stops before its
// first test.
namespace TestHome {

// The folder standing in for the home folder.
QString path();
// The settings and standard locations this process would use that lie under
// `home` (the developer's home folder).
QStringList locationsUnder(const QString &home);

}
