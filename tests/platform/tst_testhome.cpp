#include "testhome.h"
#include "testmain.h"

#include <QDir>
#include <QFileDialog>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <pwd.h>
#include <unistd.h>

// A test program keeps what Qt saves of itself in a home folder of its own,
// made empty for it, so that a developer's saved dialogs change nothing.
class TestTestHome : public QObject
{
    Q_OBJECT

private slots:
    void startsEmptyAndApart()
    {
        const QString home = TestHome::path();
        QCOMPARE(QDir::homePath(), home);
        QVERIFY2(QDir(home).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty(),
                 qPrintable(QDir(home).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(' ')));
        QVERIFY(QDir(home + "/.config").isEmpty());
        QCOMPARE(QSettings(QSettings::UserScope, "QtProject").fileName(), home + "/.config/QtProject.conf");
        const passwd *user = getpwuid(getuid());
        QVERIFY(user);
        QVERIFY(home != QDir::cleanPath(QFile::decodeName(user->pw_dir)));
        QCOMPARE(TestHome::locationsUnder(QFile::decodeName(user->pw_dir)), QStringList());
    }

    // What Qt's file dialog saves lands in the test's folder, and a program
    // it starts finds the same home.
    void savedStateStaysInTheTestsHome()
    {
        {
            QFileDialog dialog;
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            dialog.setViewMode(QFileDialog::Detail);
        }
        QSettings saved(QSettings::UserScope, "QtProject");
        QCOMPARE(saved.value("FileDialog/viewMode").toString(), QString("Detail"));
        QVERIFY(QFile::exists(TestHome::path() + "/.config/QtProject.conf"));
        QProcess shell;
        shell.start("/bin/sh", {"-c", "printf '%s|%s' \"$HOME\" \"$XDG_CONFIG_HOME\""});
        QVERIFY(shell.waitForFinished());
        QCOMPARE(QString::fromLocal8Bit(shell.readAllStandardOutput()),
                 TestHome::path() + "|" + TestHome::path() + "/.config");
    }

    // The check each test program makes before its first test names a
    // location that lies in a developer's home.
    void theCheckFindsALocationInAnotherHome()
    {
        QTemporaryDir developers;
        const QByteArray ours = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(developers.filePath(".config")));
        const QStringList found = TestHome::locationsUnder(developers.path());
        qputenv("XDG_CONFIG_HOME", ours);
        QVERIFY2(found.contains(developers.filePath(".config")), qPrintable(found.join(", ")));
        QCOMPARE(TestHome::locationsUnder(developers.path()), QStringList());
    }
};

CHENGHE_TEST_MAIN(TestTestHome)
#include "tst_testhome.moc"
