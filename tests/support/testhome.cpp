/*
 * Moves the process into a temporary home while statics are constructed: one constant's
 * constructor makes the folders, points HOME and the XDG variables at them, then asks Qt where it
 * would now read and write. An answer under the user's real home ends the program with a message.
 * The functions of TestHome read that same constant, so they can be used once it has been
 * constructed.
 */
#include "testhome.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <utility>

namespace {

// Set up while the program's statics are made, before main() makes the
// application: Qt reads these variables when it first looks for a location.
QStringList locationsUnder(const QString &developers, const QString &ours);

class Home
{
public:
    // Reads HOME in the initialiser list because the body overwrites it, and the check at the end
    // needs the old value.
    Home() : m_originalHome(qEnvironmentVariable("HOME"))
    {
        if (!m_dir.isValid())
            stop(QStringLiteral("no temporary folder for the test's home: %1").arg(m_dir.errorString()));
        const QString home = m_dir.filePath("home");
        const struct { const char *variable; QString folder; } folders[] = {
            {"HOME", home},
            {"XDG_CONFIG_HOME", home + "/.config"},
            {"XDG_DATA_HOME", home + "/.local/share"},
            {"XDG_STATE_HOME", home + "/.local/state"},
            {"XDG_CACHE_HOME", home + "/.cache"},
            {"XDG_RUNTIME_DIR", m_dir.filePath("runtime")},
            // The machine's settings (/etc/xdg) would fill in what the test's lack.
            {"XDG_CONFIG_DIRS", m_dir.filePath("xdg")},
        };
        for (const auto &folder : folders) {
            if (!QDir().mkpath(folder.folder))
                stop(QStringLiteral("cannot make %1").arg(folder.folder));
            qputenv(folder.variable, QFile::encodeName(folder.folder));
        }
        // XDG wants the runtime folder open to its owner alone, and Qt checks the mode when it
        // looks the location up.
        QFile::setPermissions(m_dir.filePath("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                             | QFileDevice::ExeOwner);
        // HOME may have been changed before the start, so the home folder in the user database is
        // checked as well.
        QStringList homes{m_originalHome};
        if (const passwd *user = getpwuid(getuid()); user && user->pw_dir)
            homes << QFile::decodeName(user->pw_dir);
        for (const QString &developers : std::as_const(homes))
            if (const QStringList outside = locationsUnder(developers, path()); !outside.isEmpty())
                stop(QStringLiteral("the test would use the developer's own settings: %1").arg(outside.join(", ")));
    }

    QString path() const { return m_dir.filePath("home"); }

private:
    // Removes the folder by hand: std::exit() runs no destructor for an object whose constructor
    // has not finished.
    [[noreturn]] void stop(const QString &why)
    {
        std::fprintf(stderr, "FAIL: %s\n", qPrintable(why));
        m_dir.remove();
        std::exit(1);
    }

    QTemporaryDir m_dir;
    QString m_originalHome;
};

const Home home;

// Compares cleaned paths as text. The added slash keeps "/home/ann2" from counting as under
// "/home/ann".
bool isUnder(const QString &path, const QString &folder)
{
    const QString clean = QDir::cleanPath(path), top = QDir::cleanPath(folder);
    return clean == top || clean.startsWith(top + '/');
}

// The settings files and standard locations Qt would use now that lie in
// `developers` and not in `ours`.
QStringList locationsUnder(const QString &developers, const QString &ours)
{
    // With an empty folder, isUnder() would match every absolute path.
    if (developers.isEmpty() || developers == "/")
        return {};
    QStringList locations{QDir::homePath(), QSettings(QSettings::UserScope, "QtProject").fileName()};
    for (const auto type : {QStandardPaths::GenericConfigLocation, QStandardPaths::ConfigLocation,
                            QStandardPaths::AppConfigLocation, QStandardPaths::GenericDataLocation,
                            QStandardPaths::AppDataLocation, QStandardPaths::GenericCacheLocation,
                            QStandardPaths::CacheLocation, QStandardPaths::RuntimeLocation})
        locations << QStandardPaths::writableLocation(type);
    QStringList outside;
    for (const QString &location : std::as_const(locations))
        if (isUnder(location, developers) && !isUnder(location, ours))
            outside << location;
    return outside;
}

}

namespace TestHome {

QString path()
{
    return home.path();
}

QStringList locationsUnder(const QString &developers)
{
    // The leading :: is needed: a plain name would find only this one-argument function.
    return ::locationsUnder(developers, path());
}

}
