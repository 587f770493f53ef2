#include "core/Global.h"
#include "core/czsm.h"
#include "core/dbware.h"
#include "core/initdb.h"
#include "core/main.h"
#include "core/mainmenu.h"
#include "core/windowregistry.h"
#include "filefaults.h"
#include "mainwindowfixture.h"
#include "platform/base/clock.h"
#include "platform/base/programfolder.h"
#include "platform/files/inifile.h"
#include "platform/ui/desktoppopup.h"
#include "responder.h"
#include "testdb.h"
#include "testmain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Stand-ins for the windows of later folders.
class FakeWindow : public QWidget
{
public:
    FakeWindow()
        : serial(++created)
    {
        auto *hint = new QLabel(QStringLiteral("提示：当前没有到期记录"), this);
        hint->setObjectName("lts");
    }
    static inline int created = 0;
    const int serial;
};

class FakeDialog : public QDialog
{
public:
    explicit FakeDialog(QWidget *owner)
        : QDialog(owner)
    {
    }
};

FakeWindow *FormA = nullptr;
FakeWindow *FormB = nullptr;
FakeDialog *FormC = nullptr;

// Windows registered for one test only.
struct Registrations
{
    QStringList forms;
    ~Registrations()
    {
        for (const QString &form : forms)
            WindowRegistry::remove(form);
    }
    void child(const QString &form, FakeWindow *&variable,
               WindowRegistry::Placement placement = WindowRegistry::Placement::Maximized)
    {
        WindowRegistry::addChild<FakeWindow>(form, variable, placement);
        forms.append(form);
    }
    void dialog(const QString &form, FakeDialog *&variable)
    {
        WindowRegistry::addDialog<FakeDialog>(form, variable);
        forms.append(form);
    }
};

const QString NotYet = QStringLiteral("此功能尚未提供！");
const QString NoRight = QStringLiteral("您没有此权限！");

QAction *menuItem(const QString &name)
{
    return Formmain->MainMenu1->findChild<QAction *>(name);
}

QPushButton *navigationButton(const QString &name)
{
    return Formmain->ExPanel1->findChild<QPushButton *>(name);
}

void flushClosedWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The rights on the file as its mode bits give them (what it names, for a link).
QFileDevice::Permissions ownRights(const QString &path)
{
    return QFileInfo(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

// The file's mode with the set-ID and sticky bits, which QFileInfo leaves out.
int modeBits(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

QByteArray contents(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute));
}

// One run of the program's main window from its show step to its closing,
// with something written into the local working file in between.
void runAndExit(const QDateTime &moment, const QString &mark)
{
    delete Formmain;
    Formmain = new TFormmain;
    Formmain->show();
    Formmain->Timer3->stop();
    dbhouse->adobd.execute("insert into tb_khb (zdjh) values (:m)", {{"m", mark}});
    Clock::pin(moment);
    Formmain->close();
}

void insertSlip(const QString &number, const QString &ended, const QDateTime &end)
{
    dbhouse->adoconn.execute("insert into dd_ckhzb (xsdh, sfwc, jsrq) values (:x, :s, :j)",
                             {{"x", number}, {"s", ended}, {"j", end}});
}

void insertReservation(const QString &number, const QString &ended, const QDateTime &start)
{
    dbhouse->adoconn.execute("insert into dd_ddhzb (xsdh, sfwc, ksrq) values (:x, :s, :k)",
                             {{"x", number}, {"s", ended}, {"k", start}});
}

QStringList numbers(DataSet &due)
{
    QStringList list;
    for (int row = 0; row < due.recordCount(); ++row)
        list.append(due.value(row, "xsdh").toString());
    return list;
}

}

class TestMain : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        Clock::unpin();
    }

    void creationStartsTheLoginTimerOnly()
    {
        MainWindowFixture fixture;
        delete Formmain;
        Formmain = new TFormmain;
        QVERIFY(Formmain->Timer3->isActive());
        QCOMPARE(Formmain->Timer3->interval(), 1000);
        QVERIFY(!Formmain->tdq->isActive());
        QCOMPARE(Formmain->tdq->interval(), 400);
        QCOMPARE(Formmain->windowTitle(), QString("澄禾演出服装出租租赁管理软件"));
    }

    void showStepForcesSettingsAndNamesTheBackupFolder()
    {
        MainWindowFixture fixture;
        ScriptedResponder responder;
        Settings->strdyxz = "3";
        Settings->strdyhs = "5";
        Settings->s_qydj = "是";
        Settings->strdyspbh = "是";
        Settings->s_kc = "是";
        Settings->ss_ws = "3";
        Settings->strautopath = "";
        fixture.show();
        QCOMPARE(responder.texts(), QStringList());
        const IniFile ini(Settings->IniFileName);
        const QList<std::pair<QString, QString>> forced = {{"strdyxz", "1"}, {"strdyhs", "280"},
                                                            {"s_qydj", "否"},  {"strdyspbh", "否"},
                                                            {"s_kc", "否"},    {"ss_ws", "2"}};
        for (const auto &[key, value] : forced)
            QCOMPARE(ini.readString("judge", key, "(missing)"), value);
        QCOMPARE(Settings->strdyhs, QString("280"));
        QCOMPARE(QDir(Settings->strautopath), QDir(fixture.file("backup")));
        QCOMPARE(QDir(ini.readString("judge", "strautopath", "")), QDir(fixture.file("backup")));
        QVERIFY(QDir(fixture.file("backup")).exists());   // a backup there works before the first exit
        QVERIFY(dbhouse->adobd.isOpen());
    }

    // Without a local working file it can make the program ends at once: no
    // login, no forced settings, and the copy of the hour is left alone.
    void aLocalFileThatCannotBeMadeEndsTheProgram()
    {
        MainWindowFixture fixture;
        ScriptedResponder responder;
        QTemporaryDir elsewhere;
        Settings->strautopath = fixture.file("auto");
        ProgramFolder::setPath(elsewhere.path());
        // A file where the folder dat/ belongs.
        QFile blocking(elsewhere.filePath("dat"));
        QVERIFY(blocking.open(QIODevice::WriteOnly));
        blocking.close();
        Formmain->show();
        // The specified message first, the reason under it.
        QCOMPARE(responder.texts().size(), 1);
        const QStringList told = responder.lastText().split('\n');
        QCOMPARE(told.value(0), QString("bd_data2 error"));
        QVERIFY2(told.value(1).startsWith(QStringLiteral("无法建立文件夹")), qPrintable(told.value(1)));
        QVERIFY(!Formmain->Timer3->isActive());
        QCOMPARE(Settings->strdyhs, QString("5"));
        Formmain->close();
        QVERIFY(!QDir(fixture.file("auto")).exists());
    }

    // One copy per clock hour, the later exit of an hour replacing the earlier.
    void backupCopyPerHour()
    {
        MainWindowFixture fixture;
        ScriptedResponder responder;
        Settings->strautopath = "";
        runAndExit(at(5, 14, 10), "first");
        QVERIFY(QFileInfo::exists(fixture.file("backup/2024030514djdb.mdb")));
        runAndExit(at(5, 14, 59), "second");
        const QByteArray atSecondExit = contents(fixture.file("dat/djdb.mdb"));
        runAndExit(at(5, 15, 0), "third");

        QCOMPARE(QDir(fixture.file("backup")).entryList({"*djdb.mdb"}, QDir::Files),
                 (QStringList{"2024030514djdb.mdb", "2024030515djdb.mdb"}));
        QCOMPARE(contents(fixture.file("backup/2024030514djdb.mdb")), atSecondExit);
        QCOMPARE(contents(fixture.file("backup/2024030515djdb.mdb")), contents(fixture.file("dat/djdb.mdb")));
        QVERIFY(contents(fixture.file("backup/2024030515djdb.mdb")) != atSecondExit);
        QCOMPARE(responder.texts(), QStringList());
        // The folder the exit made and every copy in it are the owner's only.
        QCOMPARE(ownRights(fixture.file("backup")),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QStringList copies = QDir(fixture.file("backup")).entryList(QDir::Files);
        QVERIFY(copies.size() >= 2);
        for (const QString &copy : copies)
            QVERIFY2(ownRights(fixture.file("backup/" + copy)) == (QFileDevice::ReadOwner | QFileDevice::WriteOwner),
                     qPrintable(copy));
    }

    void anEarlierProgramFolderBecomesTheOwners_data()
    {
        QTest::addColumn<bool>("initDb");
        QTest::newRow("the start") << false;
        QTest::newRow("--init-db") << true;
    }

    // A program folder as an earlier build left it: folders open to all,
    // files readable by all. The start and --init-db leave dat/ and backup/
    // with all in them for the owner only, the owner's own rights as they
    // were, and say nothing of it; a link and what it names stay as they are.
    // In the automatic-backup folder the settings name the program's copies
    // get the same; the folder itself and the operator's own files there stay
    // as they are.
    // --init-db leaves the settings file (it may hold the server's password)
    // for the owner too.
    void anEarlierProgramFolderBecomesTheOwners()
    {
        QFETCH(bool, initDb);
        MainWindowFixture fixture;
        ScriptedResponder responder;
        using P = QFileDevice;
        const P::Permissions open = P::ReadOwner | P::WriteOwner | P::ReadGroup | P::ReadOther;
        const P::Permissions openFolder = open | P::ExeOwner | P::ExeGroup | P::ExeOther;
        const P::Permissions file = P::ReadOwner | P::WriteOwner;
        const P::Permissions folder = file | P::ExeOwner;
        const struct
        {
            const char *path;
            P::Permissions before, after;
        } entries[] = {
            {"dat", openFolder, folder},
            {"dat/djdb.mdb", open, file},
            {"dat/sbzldb.db", open, file},
            {"backup", openFolder, folder},
            {"backup/2025121014djdb.mdb", open, file},
            {"backup/2025121014sbzldb.db", P::ReadOwner | P::ReadGroup | P::ReadOther, P::ReadOwner},
            {"backup/old", openFolder, folder},
            {"backup/old/sbzldb.db", open | P::WriteGroup | P::WriteOther, file},
            {"outside.txt", open, open},
            {"copies", openFolder, openFolder},
            {"copies/2025121014djdb.mdb", open, file},
            {"copies/djdb.mdb", open, file},
            {"copies/notes.txt", open, open},
            {"copies/later", openFolder, openFolder},
        };
        QVERIFY(QDir().mkpath(fixture.file("backup/old")));
        QVERIFY(QDir().mkpath(fixture.file("copies/later")));
        // The embedded business file's copies are the program's too.
        const bool embedded = TestDb::backend() == Backend::SQLite;
        QFile businessCopy(fixture.file(
            "copies/2025121014"
            + (embedded ? QFileInfo(dbhouse->adoconn.database().databaseName()).fileName() : QString("sbzldb.db"))));
        QVERIFY(businessCopy.open(QIODevice::WriteOnly));
        QVERIFY(businessCopy.setPermissions(open));
        const P::Permissions businessCopyAfter = embedded ? file : open;
        Settings->strautopath = fixture.file("copies");
        for (const auto &entry : entries) {
            if (!QFileInfo::exists(fixture.file(entry.path))) {
                QFile made(fixture.file(entry.path));
                QVERIFY(made.open(QIODevice::WriteOnly));
            }
            QVERIFY(QFile::setPermissions(fixture.file(entry.path), entry.before));
        }
        QVERIFY(QFile::link(fixture.file("outside.txt"), fixture.file("backup/outside.txt")));

        if (initDb) {
            IniFile ini(Settings->IniFileName);
            ini.writeString("judge", "str_server", fixture.server());
            ini.writeString("judge", "strautopath", fixture.file("copies"));
            ini.save();
            // Written by hand, as one brought from another PC.
            QVERIFY(QFile::setPermissions(Settings->IniFileName, open));
            QString output;
            QVERIFY2(TestDb::runInitDb(fixture.folder(), &output) == 0, qPrintable(output));
            QVERIFY2(output.contains(QStringLiteral("数据库已就绪")) && !output.contains(QStringLiteral("无法")),
                     qPrintable(output));
        } else {
            fixture.show();
            QCOMPARE(responder.texts(), QStringList());
        }
        for (const auto &entry : entries)
            QVERIFY2(ownRights(fixture.file(entry.path)) == entry.after, entry.path);
        QCOMPARE(ownRights(businessCopy.fileName()), businessCopyAfter);
        QCOMPARE(ownRights(Settings->IniFileName), file);
    }

    void aChosenBackupFolderKeepsItsModes_data()
    {
        QTest::addColumn<bool>("initDb");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("anotherAccount");
        for (const bool initDb : {false, true}) {
            const char *when = initDb ? "--init-db" : "the start";
            QTest::addRow("%s, a shared 2775 folder", when) << initDb << 02775 << false;
            QTest::addRow("%s, a 1777 folder", when) << initDb << 01777 << false;
            QTest::addRow("%s, another account's 2775 folder", when) << initDb << 02775 << true;
        }
    }

    // The automatic-backup folder the operator chose keeps its mode, the
    // set-group-ID and sticky bits and its owner, at the start and in
    // --init-db; the copies the program made there become the owner's only,
    // and nothing is said of it. The exit's new copy is the owner's only too.
    void aChosenBackupFolderKeepsItsModes()
    {
        QFETCH(bool, initDb);
        QFETCH(int, mode);
        QFETCH(bool, anotherAccount);
        MainWindowFixture fixture;
        ScriptedResponder responder;
        const QString chosen = fixture.file("shared");
        QVERIFY(QDir().mkdir(chosen));
        QVERIFY(::chmod(QFile::encodeName(chosen).constData(), mode_t(mode)) == 0);
        const uid_t owner = anotherAccount ? 65534 : ::geteuid();
        if (anotherAccount && ::geteuid() != 0)
            QSKIP("only root can give the folder to another account here");
        if (anotherAccount)
            QVERIFY(::chown(QFile::encodeName(chosen).constData(), owner, gid_t(-1)) == 0);
        // chown clears the set-group-ID bit of a folder on some systems.
        QVERIFY(::chmod(QFile::encodeName(chosen).constData(), mode_t(mode)) == 0);
        const QString copy = chosen + "/2025121014djdb.mdb";
        const QString operatorsFile = chosen + "/list.txt";
        // A copy that account's own run of the program made is that account's:
        // left as it is, and named while others can read it.
        const QString othersCopy = chosen + "/2025121013djdb.mdb";
        const QString othersClosedCopy = chosen + "/2025121012djdb.mdb";
        for (const QString &name : {copy, operatorsFile, othersCopy, othersClosedCopy}) {
            QFile made(name);
            QVERIFY(made.open(QIODevice::WriteOnly));
            QVERIFY(made.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                        | QFileDevice::ReadOther));
        }
        QVERIFY(QFile::setPermissions(othersClosedCopy, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        if (anotherAccount)
            for (const QString &name : {othersCopy, othersClosedCopy})
                QVERIFY(::chown(QFile::encodeName(name).constData(), owner, gid_t(-1)) == 0);
        const QStringList named = anotherAccount ? QStringList{ProgramFilesLeftOpenNote({othersCopy})} : QStringList();
        Settings->strautopath = chosen;
        if (initDb) {
            IniFile ini(Settings->IniFileName);
            ini.writeString("judge", "str_server", fixture.server());
            ini.writeString("judge", "strautopath", chosen);
            ini.save();
            QString output;
            QVERIFY2(TestDb::runInitDb(fixture.folder(), &output) == 0, qPrintable(output));
            QVERIFY2(output.contains(QStringLiteral("其他用户")) == anotherAccount, qPrintable(output));
            for (const QString &name : named)
                QVERIFY2(output.contains(name), qPrintable(output));
        } else {
            fixture.show();
            QCOMPARE(responder.texts(), named);
            Clock::pin(at(5, 14));
            Formmain->close();
            QCOMPARE(responder.texts(), named);
            QCOMPARE(modeBits(chosen + "/2024030514djdb.mdb"), 0600);
        }
        QCOMPARE(modeBits(chosen), mode);
        QCOMPARE(QFileInfo(chosen).ownerId(), owner);
        QCOMPARE(modeBits(copy), 0600);
        QCOMPARE(modeBits(operatorsFile), 0644);
        QCOMPARE(modeBits(othersCopy), anotherAccount ? 0644 : 0600);
        QCOMPARE(modeBits(othersClosedCopy), 0600);
        QCOMPARE(QFileInfo(othersCopy).ownerId(), owner);
    }

    void linksToTheProgramsFilesAreFollowed_data()
    {
        QTest::addColumn<bool>("initDb");
        QTest::newRow("the start") << false;
        QTest::newRow("--init-db") << true;
    }

    // dat/, the working file in it and the embedded business database may
    // each be a symbolic link to elsewhere: the folder and files they lead to
    // become the owner's only, at the start and in --init-db, and nothing is
    // said of it. A link inside dat/ to another file, what it leads to, and
    // the folders the targets lie in stay as they are.
    void linksToTheProgramsFilesAreFollowed()
    {
        QFETCH(bool, initDb);
        MainWindowFixture fixture;
        ScriptedResponder responder;
        const QString elsewhere = fixture.file("elsewhere");
        QVERIFY(QDir().mkpath(elsewhere + "/work"));
        QVERIFY(::chmod(QFile::encodeName(elsewhere + "/work").constData(), 0755) == 0);
        // dat/ moved elsewhere and linked back, the working file in it moved
        // on again and linked, a note and a link to another file beside it.
        const QString datFolder = elsewhere + "/dat";
        QVERIFY(QDir().rename(fixture.file("dat"), datFolder));
        QVERIFY(QFile::link(datFolder, fixture.file("dat")));
        const QString workingFile = elsewhere + "/work/djdb.mdb";
        QVERIFY(QDir().rename(datFolder + "/djdb.mdb", workingFile));
        QVERIFY(QFile::link(workingFile, datFolder + "/djdb.mdb"));
        const QString note = datFolder + "/old.txt";
        const QString outside = elsewhere + "/outside.txt";
        for (const QString &name : {note, outside}) {
            QFile made(name);
            QVERIFY(made.open(QIODevice::WriteOnly));
        }
        QVERIFY(QFile::link(outside, datFolder + "/outside.txt"));
        // The embedded business database likewise (a server's is no file).
        const bool embedded = TestDb::backend() == Backend::SQLite;
        const QString businessFile = elsewhere + "/work/sbzldb.db";
        if (embedded) {
            const QString opened = dbhouse->adoconn.database().databaseName();
            QVERIFY(QDir().rename(opened, businessFile));
            QVERIFY(QFile::link(businessFile, opened));
        }
        QVERIFY(::chmod(QFile::encodeName(datFolder).constData(), 0755) == 0);
        for (const QString &name : {workingFile, note, outside, businessFile})
            if (QFileInfo::exists(name))
                QVERIFY(::chmod(QFile::encodeName(name).constData(), 0644) == 0);

        if (initDb) {
            IniFile ini(Settings->IniFileName);
            ini.writeString("judge", "str_server", fixture.server());
            ini.save();
            QString output;
            QVERIFY2(TestDb::runInitDb(fixture.folder(), &output) == 0, qPrintable(output));
            QVERIFY2(!output.contains(QStringLiteral("其他用户")), qPrintable(output));
        } else {
            fixture.show();
            QCOMPARE(responder.texts(), QStringList());
            QVERIFY(dbhouse->adobd.isOpen());
        }
        QVERIFY(QFileInfo(fixture.file("dat")).isSymLink());
        QCOMPARE(modeBits(datFolder), 0700);
        QCOMPARE(modeBits(workingFile), 0600);
        QCOMPARE(modeBits(note), 0600);
        if (embedded)
            QCOMPARE(modeBits(businessFile), 0600);
        QCOMPARE(modeBits(outside), 0644);
        QCOMPARE(modeBits(elsewhere + "/work"), 0755);
    }

    // A link to a file the program may not change (here another account's,
    // the program running as its own account) is named in the note as the
    // link and the file it leads to; one to a file of its own is made the
    // owner's only and not named.
    void aLinkToAFileThatStaysOpenIsNamed()
    {
        if (::geteuid() != 0)
            QSKIP("only root can make a file of another account here");
        MainWindowFixture fixture;
        const uid_t program = WithoutOverride::nobody;   // the account the program runs as, for file access
        const QString elsewhere = fixture.file("elsewhere");
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(::chmod(QFile::encodeName(elsewhere).constData(), 0755) == 0);
        const QString foreign = elsewhere + "/djdb.mdb";
        const QString own = elsewhere + "/sbzldb.db";
        for (const QString &name : {foreign, own}) {
            QFile made(name);
            QVERIFY(made.open(QIODevice::WriteOnly));
            QVERIFY(made.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                        | QFileDevice::ReadOther));
        }
        const QString workingLink = fixture.file("dat/djdb.mdb");
        QVERIFY(QFile::remove(workingLink));
        QVERIFY(QFile::link(foreign, workingLink));
        const QString businessLink = fixture.file("shop.db");
        QVERIFY(QFile::link(own, businessLink));
        for (const QString &name : {fixture.file("dat"), own})
            QVERIFY(::chown(QFile::encodeName(name).constData(), program, gid_t(-1)) == 0);
        QStringList left;
        {
            WithoutOverride asThatAccount(fixture.folder());
            if (!asThatAccount.inEffect())
                QSKIP("root here cannot give up its rights over a file's mode");
            left = MakeProgramFilesPrivate(businessLink);
        }

        const QString named = QStringLiteral("%1（链接到 %2）").arg(workingLink, QFileInfo(foreign).canonicalFilePath());
        QCOMPARE(left, QStringList{named});
        QVERIFY(ProgramFilesLeftOpenNote(left).endsWith('\n' + named));
        QCOMPARE(modeBits(foreign), 0644);
        QCOMPARE(modeBits(own), 0600);
        QVERIFY(QFileInfo(workingLink).isSymLink() && QFileInfo(businessLink).isSymLink());
    }

    // A file of the program's that others can still read once the program
    // has tried (here one of another account, which it may not change) is
    // named in the note; one it could restrict is not, and no folder is.
    void theNoteNamesTheFilesOthersCanStillRead()
    {
        if (::geteuid() != 0)
            QSKIP("only root can make a file of another account here");
        MainWindowFixture fixture;
        const uid_t program = WithoutOverride::nobody;   // the account the program runs as, for file access
        const QString backup = fixture.file("backup");
        const QString foreign = backup + "/2025121014djdb.mdb";
        const QString own = backup + "/2025121015djdb.mdb";
        QVERIFY(QDir().mkpath(backup + "/old"));
        for (const QString &name : {foreign, own}) {
            QFile made(name);
            QVERIFY(made.open(QIODevice::WriteOnly));
            QVERIFY(made.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                        | QFileDevice::ReadOther));
        }
        for (const QString &name : {backup, backup + "/old", own})
            QVERIFY(::chown(QFile::encodeName(name).constData(), program, gid_t(-1)) == 0);
        QVERIFY(::chmod(QFile::encodeName(backup).constData(), 0755) == 0);
        QStringList left;
        {
            WithoutOverride asThatAccount(backup);
            if (!asThatAccount.inEffect())
                QSKIP("root here cannot give up its rights over a file's mode");
            left = MakeProgramFilesPrivate(QString());
        }

        QCOMPARE(left, QStringList{foreign});
        QVERIFY(ProgramFilesLeftOpenNote(left).endsWith('\n' + foreign));
        QVERIFY(ProgramFilesLeftOpenNote(left).contains(QStringLiteral("其他用户可能读到其中的数据（含操作员密码）")));
        QCOMPARE(modeBits(foreign), 0644);
        QCOMPARE(modeBits(own), 0600);
        QCOMPARE(modeBits(backup), 0700);
    }

    // The embedded business database is copied beside the working file, by
    // the same hour, as it stood with the connection open; a server's is not.
    void exitBacksUpTheEmbeddedBusinessDatabase()
    {
        MainWindowFixture fixture;
        ScriptedResponder responder;
        fixture.show();
        QCOMPARE(QDir(Settings->strautopath), QDir(fixture.file("backup")));
        insertSlip("CK2403050010001", "否", at(6, 9));
        const QString business = QFileInfo(dbhouse->adoconn.database().databaseName()).fileName();
        Clock::pin(at(5, 14, 10));
        Formmain->close();

        const QStringList copies = QDir(fixture.file("backup")).entryList({"*.db"}, QDir::Files);
        QCOMPARE(responder.texts(), QStringList());
        if (TestDb::backend() == Backend::PostgreSQL) {
            QCOMPARE(copies, QStringList());
            return;
        }
        QCOMPARE(copies, QStringList{"2024030514" + business});
        Connection copy("tst_main_business_copy");
        copy.openSqlite(fixture.file("backup/" + copies.first()));
        QCOMPARE(copy.scalar("select count(*) from dd_ckhzb where xsdh = 'CK2403050010001'").toInt(), 1);
    }

    void backupFolderThatCannotBeMadeIsSkippedSilently()
    {
        MainWindowFixture fixture;
        ScriptedResponder responder;
        fixture.show();
        Settings->strautopath = fixture.file("missing/backup");
        Clock::pin(at(5, 8));
        Formmain->close();
        QVERIFY(!QDir(fixture.file("missing")).exists());
        QCOMPARE(responder.texts(), QStringList());
        QVERIFY(!dbhouse->adoconn.isOpen());
        QVERIFY(!dbhouse->adobd.isOpen());
    }

    // A command closes every other window first; a list is created only while
    // its form variable is empty, and the variable empties when it closes.
    void openingRule()
    {
        MainWindowFixture fixture;
        ScriptedResponder responder;
        Registrations registered;
        registered.child("TFormkhgl", FormA);
        registered.child("TFormgysgl", FormB);
        fixture.show();
        LogIn(fixture, "admin", DefaultAdminPassword());

        menuItem("s_khgl")->trigger();
        QVERIFY(FormA);
        QPointer<FakeWindow> firstA = FormA;
        QCOMPARE(Formmain->MdiArea->subWindowList().size(), 1);
        QCOMPARE(Formmain->MdiArea->subWindowList()[0]->widget(), FormA);
        QVERIFY(Formmain->MdiArea->subWindowList()[0]->isMaximized());

        menuItem("s_gysgl")->trigger();
        QVERIFY(!FormA);
        QVERIFY(FormB);
        flushClosedWindows();
        QVERIFY(!firstA);
        QCOMPARE(Formmain->MdiArea->subWindowList().size(), 1);

        const int firstB = FormB->serial;
        menuItem("s_gysgl")->trigger();
        QVERIFY(FormB);
        QVERIFY(FormB->serial != firstB);
        flushClosedWindows();
        QCOMPARE(Formmain->MdiArea->subWindowList().size(), 1);

        // The operator closes it.
        Formmain->MdiArea->subWindowList().first()->close();
        QVERIFY(!FormB);

        // A window not provided yet: a message, and the open window stays.
        menuItem("s_khgl")->trigger();
        menuItem("s_spsz")->trigger();
        QCOMPARE(responder.texts(), QStringList{NotYet});
        QVERIFY(FormA && FormA->isVisible());
        QVERIFY(!WindowRegistry::find("TFormspgl"));
    }

    void dialogsAndTopLeftWindows()
    {
        MainWindowFixture fixture;
        ScriptedResponder responder;
        Registrations registered;
        registered.child("TFormkhgl", FormA);
        registered.child("Tuserfm", FormB, WindowRegistry::Placement::TopLeft);
        registered.dialog("TFormcssz", FormC);
        fixture.show();
        LogIn(fixture, "admin", DefaultAdminPassword());

        menuItem("s_khgl")->trigger();
        QPointer<FakeDialog> shown;
        bool listOpenMeanwhile = true;
        QTimer::singleShot(0, [&] {
            shown = FormC;
            listOpenMeanwhile = FormA != nullptr;
            if (FormC)
                FormC->accept();
        });
        menuItem("s_jcsz")->trigger();
        QVERIFY(shown.isNull());   // freed after it ran
        QVERIFY(!FormC);
        QVERIFY(!listOpenMeanwhile);

        menuItem("N49")->trigger();
        QMdiSubWindow *frame = Formmain->MdiArea->subWindowList().value(0);
        QVERIFY(frame && frame->widget() == FormB);
        QVERIFY(!frame->isMaximized());
        QCOMPARE(frame->pos(), QPoint(FormLeftPos, FormTopPos));
    }

    // Only child windows and dialogs are closed by a command; the reminder
    // pop-ups stay up, and the help commands close nothing.
    void whatCommandsClose()
    {
        MainWindowFixture fixture;
        ScriptedResponder responder;
        Registrations registered;
        registered.child("TFormkhgl", FormA);
        registered.child("TFormgysgl", FormB);
        Clock::pin(at(5, 9));
        insertSlip("CK1", "否", at(5, 0));
        fixture.show();
        LogIn(fixture, "admin", DefaultAdminPassword());
        Formmain->tdqTimer();
        menuItem("s_khgl")->trigger();

        QString support;
        bool listOpenMeanwhile = false;
        QTimer::singleShot(0, [&] {
            if (QWidget *dialog = QApplication::activeModalWidget()) {
                support = dialog->windowTitle();
                listOpenMeanwhile = FormA != nullptr;
                dialog->close();
            }
        });
        menuItem("N6")->trigger();
        QCOMPARE(support, QString("在线技术支持"));
        QVERIFY(listOpenMeanwhile);

        QWidget stray;
        stray.show();
        menuItem("s_gysgl")->trigger();
        QVERIFY(!FormA);
        QVERIFY(!stray.isVisible());
        QVERIFY(Formmain->MSNPopUp->isVisible());
        QVERIFY(Formmain->isVisible());
    }

    void navigationButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("checks");
        QTest::addColumn<QString>("form");
        QTest::newRow("会员等级设置") << "spSkinButton16" << "" << "TFormfydjgl";
        QTest::newRow("客户管理") << "spSkinButton7" << "s_khgl" << "TFormkhgl";
        QTest::newRow("会员充值管理") << "spSkinButton19" << "" << "TFormykczcx";
        QTest::newRow("供应商管理") << "spSkinButton11" << "s_gysgl" << "TFormgysgl";
        QTest::newRow("产品资料登记") << "spSkinButton12" << "s_spsz" << "TFormspgl";
        QTest::newRow("产品入库管理") << "spSkinButton5" << "N1" << "TFormrkgl";
        QTest::newRow("产品预定管理") << "spSkinButton15" << "" << "TFormckgldd";
        QTest::newRow("租赁业务登记") << "spSkinButton3" << "s_ckdgl" << "TFormckgl";
        QTest::newRow("租赁业务收款管理") << "spSkinButton17" << "" << "TFormywdyskgl";
        QTest::newRow("库存管理") << "spSkinButton4" << "N3" << "TFormkccxr";
        QTest::newRow("租赁业务明细查询") << "spSkinButton21" << "" << "TFormckmxcx";
        QTest::newRow("业务结束状态查询") << "spSkinButton9" << "N18" << "TFormywjscx";
        QTest::newRow("业务结算状态查询") << "spSkinButton10" << "N19" << "TFormywjscxz";
        QTest::newRow("会员余额查询") << "spSkinButton18" << "" << "TFormkhyecx";
        QTest::newRow("产品预定到了提醒") << "spSkinButton20" << "" << "TFormyddqcx";
        QTest::newRow("租赁业务到期提醒") << "spSkinButton14" << "" << "TFormdqcx";
        QTest::newRow("基础数据管理") << "spSkinButton13" << "s_jcsz" << "TFormcssz";
    }

    // In the start state the nine checked buttons refuse; the others go on
    // to their window, which is not provided yet. Once registered (and granted)
    // the window opens and the window open before is closed.
    void navigationButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, checks);
        QFETCH(QString, form);
        MainWindowFixture fixture;
        ScriptedResponder responder;
        fixture.show();
        QCOMPARE(navigationButton(button)->text(), QString::fromUtf8(QTest::currentDataTag()));

        QTest::mouseClick(navigationButton(button), Qt::LeftButton);
        QCOMPARE(responder.texts(), QStringList{checks.isEmpty() ? NotYet : NoRight});

        Registrations registered;
        registered.child("TFormkhgl", FormA);
        if (form == "TFormcssz") {
            registered.dialog(form, FormC);
            QTimer::singleShot(0, [] {
                if (FormC)
                    FormC->accept();
            });
        } else if (form != "TFormkhgl") {
            registered.child(form, FormB);
        }
        if (!checks.isEmpty())
            menuItem(checks)->setEnabled(true);
        menuItem("s_khgl")->setEnabled(true);
        if (form != "TFormkhgl")
            menuItem("s_khgl")->trigger();
        QTest::mouseClick(navigationButton(button), Qt::LeftButton);
        QCOMPARE(responder.texts().size(), 1);
        if (form == "TFormkhgl") {
            QVERIFY(FormA);
        } else {
            QVERIFY(!FormA);
            QCOMPARE(bool(FormB), form != "TFormcssz");
        }
    }

    void dueReminders_data()
    {
        QTest::addColumn<int>("slips");
        QTest::addColumn<int>("reservations");
        QTest::addColumn<bool>("slipsAtCutOffs");
        QTest::newRow("cut-offs") << 2 << 2 << true;
        QTest::newRow("three due slips, no reservations") << 3 << 0 << false;
        QTest::newRow("nothing due") << 0 << 0 << false;
    }

    // A slip is due once its end date is not after today 00:00; a
    // reservation once its start is not after tomorrow 00:00.
    void dueReminders()
    {
        QFETCH(int, slips);
        QFETCH(int, reservations);
        QFETCH(bool, slipsAtCutOffs);
        MainWindowFixture fixture;
        ScriptedResponder responder;
        Clock::pin(at(5, 9));
        if (slipsAtCutOffs) {
            insertSlip("CK1", "否", at(5, 0));        // due today
            insertSlip("CK2", "否", at(5, 10));       // due tomorrow
            insertSlip("CK3", "是", at(1, 0));        // ended
            insertSlip("CK4", "否", at(4, 18));
            insertReservation("DD1", "否", at(6, 0));    // starts tomorrow: announced today
            insertReservation("DD2", "否", at(6, 10));
            insertReservation("DD3", "是", at(5, 0));    // taken over by a slip
            insertReservation("DD4", "否", at(2, 0));
            insertReservation("DD5", "否", at(7, 0));
        } else {
            for (int i = 1; i <= slips; ++i)
                insertSlip(QString("CK%1").arg(i), "否", at(i, 0));
        }
        fixture.show();
        Formmain->tdq->start();
        Formmain->tdqTimer();

        QVERIFY(!Formmain->tdq->isActive());
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(Formmain->MSNPopUp->isVisible(), slips > 0);
        QCOMPARE(Formmain->MSNPopUp2->isVisible(), reservations > 0);
        const QRect corner = Formmain->screen()->availableGeometry();
        if (slips > 0) {
            QCOMPARE(Formmain->MSNPopUp->title(), QString("有租赁到期记录了"));
            QCOMPARE(Formmain->MSNPopUp->text(), QString("租赁到期提示共有:%1点击进入\n\n").arg(slips));
            QCOMPARE(Formmain->MSNPopUp->size(), QSize(280, 200));
            QCOMPARE(Formmain->MSNPopUp->geometry().bottomRight(), corner.bottomRight());
        }
        if (reservations > 0) {
            QCOMPARE(Formmain->MSNPopUp2->title(), QString("产品预定日到了提醒"));
            QCOMPARE(Formmain->MSNPopUp2->text(), QString("产品预定日到了提醒共有:%1点击进入\n\n").arg(reservations));
            QCOMPARE(Formmain->MSNPopUp2->geometry().right(), corner.right());
            QVERIFY(!Formmain->MSNPopUp2->geometry().intersects(Formmain->MSNPopUp->geometry()));
        }
    }

    void dueListOpens_data()
    {
        QTest::addColumn<bool>("reservations");
        QTest::addColumn<bool>("byPopUp");
        QTest::addColumn<bool>("anyDue");
        QTest::newRow("slips, pop-up") << false << true << true;
        QTest::newRow("slips, button") << false << false << true;
        QTest::newRow("slips, button, none due") << false << false << false;
        QTest::newRow("reservations, pop-up") << true << true << true;
        QTest::newRow("reservations, button") << true << false << true;
        QTest::newRow("reservations, button, none due") << true << false << false;
    }

    // The main window fills the due list's dataset and shows its hint only
    // when nothing is due; the reservation button lists what starts by tomorrow.
    void dueListOpens()
    {
        QFETCH(bool, reservations);
        QFETCH(bool, byPopUp);
        QFETCH(bool, anyDue);
        MainWindowFixture fixture;
        ScriptedResponder responder;
        Registrations registered;
        registered.child("TFormkhgl", FormA);
        registered.child(reservations ? "TFormyddqcx" : "TFormdqcx", FormB);
        Clock::pin(at(5, 9));
        if (anyDue) {
            insertSlip("CK2", "否", at(5, 0));
            insertSlip("CK1", "否", at(3, 0));
            insertSlip("CK3", "否", at(6, 0));
            insertReservation("DD2", "否", at(6, 0));
            insertReservation("DD1", "否", at(4, 0));
            insertReservation("DD3", "否", at(6, 8));
        }
        // The other kind is due too, so that both pop-ups are up.
        if (reservations)
            insertSlip("CK9", "否", at(1, 0));
        else
            insertReservation("DD9", "否", at(1, 0));
        fixture.show();
        LogIn(fixture, "admin", DefaultAdminPassword());
        Formmain->tdqTimer();
        menuItem("s_khgl")->trigger();
        QVERIFY(FormA);

        DesktopPopUp *popUp = reservations ? Formmain->MSNPopUp2 : Formmain->MSNPopUp;
        if (byPopUp)
            QTest::mouseClick(popUp->findChild<QLabel *>("text"), Qt::LeftButton);
        else
            QTest::mouseClick(navigationButton(reservations ? "spSkinButton20" : "spSkinButton14"), Qt::LeftButton);

        QCOMPARE(responder.texts(), QStringList());
        QVERIFY(!FormA);
        QVERIFY(FormB);
        QCOMPARE(FormB->findChild<QLabel *>("lts")->isVisibleTo(FormB), !anyDue);
        QStringList expected;
        if (anyDue)
            expected = reservations ? QStringList{"DD1", "DD2"} : QStringList{"CK1", "CK2"};
        QCOMPARE(numbers(reservations ? *dbhouse->qyddqcx : *dbhouse->qdqcx), expected);
        // A click closes both pop-ups; the button leaves them.
        QCOMPARE(Formmain->MSNPopUp->isVisible() || Formmain->MSNPopUp2->isVisible(), !byPopUp);
    }

    void dueListNotProvidedYet()
    {
        MainWindowFixture fixture;
        ScriptedResponder responder;
        Clock::pin(at(5, 9));
        insertSlip("CK1", "否", at(5, 0));
        fixture.show();
        Formmain->tdqTimer();
        QTest::mouseClick(Formmain->MSNPopUp->findChild<QLabel *>("text"), Qt::LeftButton);
        QCOMPARE(responder.texts(), QStringList{NotYet});
        QVERIFY(Formmain->MSNPopUp->isVisible());
        QVERIFY(!dbhouse->qdqcx->isActive());
    }

    void popUpCloseButton()
    {
        MainWindowFixture fixture;
        ScriptedResponder responder;
        Clock::pin(at(5, 9));
        insertReservation("DD1", "否", at(5, 0));
        fixture.show();
        Formmain->tdqTimer();
        QVERIFY(Formmain->MSNPopUp2->isVisible());
        QTest::mouseClick(Formmain->MSNPopUp2->findChild<QToolButton *>("close"), Qt::LeftButton);
        QVERIFY(!Formmain->MSNPopUp2->isVisible());
        QVERIFY(!dbhouse->qyddqcx->isActive());
    }

    void exitCommandClosesTheProgram()
    {
        MainWindowFixture fixture;
        ScriptedResponder responder;
        Clock::pin(at(5, 20));
        fixture.show();
        menuItem("N11")->trigger();
        QVERIFY(!Formmain->isVisible());
        QVERIFY(QFileInfo::exists(fixture.file("backup/2024030520djdb.mdb")));
    }

    void helpFolder_data()
    {
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("shipped");
        QTest::newRow("neither") << false << false;
        QTest::newRow("only the shipped folder") << false << true;
        QTest::newRow("the program folder's own") << true << true;
    }

    void helpFolder()
    {
        QFETCH(bool, own);
        QFETCH(bool, shipped);
        MainWindowFixture fixture;
        QTemporaryDir program;
        if (shipped)
            QVERIFY(QDir().mkpath(program.filePath("操作说明")));
        if (own)
            QVERIFY(QDir(fixture.folder()).mkdir("操作说明"));
        ProgramFolder::setShippedPath(program.path());
        auto unshipped = qScopeGuard([] { ProgramFolder::setShippedPath({}); });
        ScriptedResponder responder;
        fixture.show();
        menuItem("N12")->trigger();
        QCOMPARE(responder.requests.size(), 1);
        if (!own && !shipped) {
            QCOMPARE(responder.requests[0].kind, Dialogs::Kind::Message);
            QCOMPARE(responder.requests[0].text,
                     "找不到使用说明文件夹：" + QDir::toNativeSeparators(fixture.file("操作说明")));
            return;
        }
        QCOMPARE(responder.requests[0].kind, Dialogs::Kind::ShowFolder);
        QCOMPARE(QDir(responder.requests[0].text),
                 QDir(own ? fixture.file("操作说明") : program.filePath("操作说明")));
    }

    // A desktop without a file manager: the guide's page opens in a window of
    // the program; a folder without pages is named.
    void helpWithoutFileManager_data()
    {
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<QString>("shown");   // the page opened; empty: none, the folder is named
        QTest::newRow("the guide") << QStringList{"其他.html", "软件使用说明.html"} << "软件使用说明.html";
        QTest::newRow("another page") << QStringList{"会员.html"} << "会员.html";
        QTest::newRow("no page") << QStringList{"说明.md"} << "";
    }

    void helpWithoutFileManager()
    {
        QFETCH(QStringList, pages);
        QFETCH(QString, shown);
        MainWindowFixture fixture;
        QVERIFY(QDir(fixture.folder()).mkdir("操作说明"));
        for (const QString &page : pages) {
            QFile file(fixture.file("操作说明/" + page));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(("<html><body><h1>" + page + "</h1></body></html>").toUtf8());
        }
        ScriptedResponder responder;
        fixture.show();
        responder.foldersShown = false;
        menuItem("N12")->trigger();
        auto *guide = Formmain->findChild<TFormczsm *>();
        if (shown.isEmpty()) {
            QVERIFY(!guide);
            QCOMPARE(responder.lastText(), "不能打开使用说明文件夹，请在文件管理器中打开："
                                               + QDir::toNativeSeparators(fixture.file("操作说明")));
            return;
        }
        QCOMPARE(responder.requests.size(), 1);
        QVERIFY(guide);
        QVERIFY(guide->isVisible());
        QCOMPARE(guide->windowTitle(), QStringLiteral("软件使用说明"));
        QCOMPARE(QFileInfo(guide->Browser1->source().toLocalFile()).fileName(), shown);
        QVERIFY(guide->Browser1->toPlainText().contains(shown));
    }

    // The guide the build puts beside the program: a UTF-8 page whose menu
    // paths (“会员管理 → 会员充值”) name the program's own menus.
    void shippedGuideNamesRealMenus()
    {
        const QString folder = QCoreApplication::applicationDirPath() + "/../bin/操作说明";
        const QStringList pages = QDir(folder).entryList({"*.html"}, QDir::Files);
        QVERIFY2(!pages.isEmpty(), qPrintable(folder));
        QFile file(folder + "/" + pages.first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString page = QString::fromUtf8(file.readAll());
        QVERIFY(page.contains("<meta charset=\"utf-8\">"));
        for (const char *topic : {"第一次启动", "打印业务单", "归还", "结算", "会员", "库存", "备份", "PostgreSQL"})
            QVERIFY2(page.contains(QString::fromUtf8(topic)), topic);
        static const QRegularExpression quoted("“([^”]+)”");
        int paths = 0;
        for (const QRegularExpressionMatch &match : quoted.globalMatch(page)) {
            const QStringList steps = match.captured(1).split(" → ");
            if (steps.size() < 2)
                continue;
            ++paths;
            const auto top = std::find_if(MainMenuTree().begin(), MainMenuTree().end(),
                                          [&](const MainMenuTop &menu) { return menu.caption == steps[0]; });
            QVERIFY2(top != MainMenuTree().end(), qPrintable(match.captured(1)));
            QVERIFY2(std::any_of(top->items.begin(), top->items.end(),
                                 [&](const MainMenuItem &item) { return item.caption == steps[1]; }),
                     qPrintable(match.captured(1)));
        }
        QVERIFY(paths > 0);
    }
};

CHENGHE_DB_TEST_MAIN(TestMain)
#include "tst_main.moc"
