/*
 * Drives the backup and restore window, with its two folder pickers, through their own controls
 * and checks the files, settings, dialogs and rows that result. Tests build a fixture first, then
 * mostly a ScriptedResponder, then a Window, so on leaving scope the window goes first and the
 * fixture last. mark() puts a row into the local working file, and marks() and marksIn() read such
 * rows back from that file or from a copy, which tells its states apart. The busy box tsfm is one
 * object shared by the whole run. Scripted answers must be given before the click that asks for
 * them.
 */
#include "fitcheck.h"
#include "core/Global.h"
#include "core/corewindows.h"
#include "core/dbware.h"
#include "core/main.h"
#include "core/qdlj.h"
#include "core/qdlj2.h"
#include "core/ts.h"
#include "core/xtbf.h"
#include "filefaults.h"
#include "formdriver.h"
#include "mainwindowfixture.h"
#include "platform/base/clock.h"
#include "platform/base/programfolder.h"
#include "platform/files/inifile.h"
#include "responder.h"
#include "testmain.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenuBar>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QTreeWidget>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file that cannot be opened gives an empty array, the same result as an empty file.
QByteArray bytes(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A row in the local working file that tells one state of it from another.
void mark(const QString &text)
{
    // adobd is the connection to the local working file; the business database is reached through
    // adoconn. A row marked before a copy is made shows up in the copy, one marked later does not.
    dbhouse->adobd.execute("insert into x_qtfylsb(fymc) values(:t)", {{"t", text}});
}

// The rows come sorted by text, not in the order they were marked, so expected lists must be
// alphabetical: "saved state" followed by "later work" reads back as "later work", "saved state".
// The tests rely on a new fixture having no rows in this table.
QStringList marks()
{
    QStringList all;
    QSqlQuery q = dbhouse->adobd.run("select fymc from x_qtfylsb order by fymc");
    while (q.next())
        all << q.value(0).toString();
    return all;
}

// Opens the file through a connection of its own, so the program's connection to the working file
// is not touched. The query is declared after the connection and so is destroyed before it, as
// Qt's SQL classes need. The connection ends on return, which lets the next call use the same
// name.
QStringList marksIn(const QString &fileName)
{
    Connection other("marks_reader");
    other.openSqlite(fileName);
    QStringList all;
    QSqlQuery q = other.run("select fymc from x_qtfylsb order by fymc");
    while (q.next())
        all << q.value(0).toString();
    return all;
}

// Records what the busy box shows and when it closes.
class BusyWatcher : public QObject
{
public:
    // Keeps a reference to the caller's list, which must outlive the watcher, and needs tsfm to
    // exist already.
    BusyWatcher(QStringList &seen)
        : m_seen(seen)
    {
        tsfm->installEventFilter(this);
    }
    ~BusyWatcher() override { tsfm->removeEventFilter(this); }
    // Gives one entry for each show or hide of the box, so a normal run leaves two: the text with
    // " (animated)", then "closed". A box hidden with its animation still running would give
    // "closed (animated)" and fail the comparison. Returning false lets the event go on to the
    // box.
    bool eventFilter(QObject *, QEvent *event) override
    {
        // A filter sees the event before the box does, and text and animation are read at that
        // moment. The code under test must therefore have set both by the time the box is shown.
        if (event->type() == QEvent::Show)
            m_seen << tsfm->Label1->text() + (tsfm->animationActive() ? " (animated)" : "");
        else if (event->type() == QEvent::Hide)
            m_seen << QString("closed") + (tsfm->animationActive() ? " (animated)" : "");
        return false;
    }

private:
    QStringList &m_seen;
};

// The backup window on its own, with the program's busy box watched.
struct Window
{
    // Members are built in the order they are declared, so busy exists before the watcher takes a
    // reference to it. The box is already watched when the form is shown.
    Window()
        : form(new TFormxtbf)
        , watcher(busy)
    {
        form->show();
    }
    // The form may have closed and deleted itself during the test. The QPointer is null then, and
    // deleting a null pointer does nothing. The watcher is destroyed after this body, and the list
    // it writes to after the watcher.
    ~Window() { delete form.data(); }
    // Goes the operator's way: choose restore, name the file, start. The click returns only when
    // the restore has ended or was refused, so the answer to the confirmation has to be scripted
    // before this call.
    void restoreFrom(const QString &fileName)
    {
        form->rb3->click();
        form->Edit2->setText(fileName);
        form->spb2->click();
    }

    // A QPointer, so a test can see through isNull() that the window has deleted itself.
    QPointer<TFormxtbf> form;
    // Must stay declared before watcher, which holds a reference to it.
    QStringList busy;
    BusyWatcher watcher;
};

// The operator picks a volume in the drive box.
bool chooseDrive(FolderPickerForm &picker, const QString &root)
{
    // The search goes by the item's data, which holds the volume's root path, not by the text
    // shown. findData gives -1 for a volume that is not listed.
    const int index = picker.DriveComboBox1->findData(root);
    if (index < 0)
        return false;
    picker.DriveComboBox1->setCurrentIndex(index);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
    // signal is sent by hand.
    emit picker.DriveComboBox1->activated(index);
    return true;
}

// Searches depth first by the full path kept in each item's UserRole data, since folders in
// different places can share a displayed name. Folders the tree has not loaded have no item and
// give nullptr.
QTreeWidgetItem *treeItem(QTreeWidgetItem *item, const QString &path)
{
    if (item->data(0, Qt::UserRole).toString() == path)
        return item;
    for (int i = 0; i < item->childCount(); ++i)
        if (QTreeWidgetItem *found = treeItem(item->child(i), path))
            return found;
    return nullptr;
}

// The operator double-clicks a folder of the tree; false when the tree does not show it.
bool doubleClickFolder(FolderPickerForm &picker, const QString &path)
{
    QTreeWidget *tree = picker.DirectoryListBox1;
    // The search starts at the first top-level item only; an empty tree gives nullptr and so
    // false.
    QTreeWidgetItem *item = tree->topLevelItemCount() ? treeItem(tree->topLevelItem(0), path) : nullptr;
    if (!item)
        return false;
    // The item is brought into view first, because a click needs a point inside the visible part.
    // visualItemRect gives viewport coordinates, which is why the mouse events go to the viewport
    // and not to the tree itself.
    tree->scrollToItem(item);
    const QPoint at = tree->visualItemRect(item).center();
    // The four events follow a real double-click: press, release, double-click, release.
    QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, at);
    return true;
}

QString canonical(const QString &folder)
{
    // Resolves links and dot parts, so that paths can be compared as text. The folder must exist,
    // as Qt gives an empty string for one that does not.
    return QFileInfo(folder).canonicalFilePath();
}

bool sharedStillWorks()
{
    // An open connection alone does not show that the database answers, so a query is run as well.
    // The count must be above zero, which needs at least one row in userk.
    return dbhouse->adoconn.isOpen() && dbhouse->adoconn.scalar("select count(*) from userk").toInt() > 0;
}

}

class TestXtbf : public QObject
{
    Q_OBJECT

private slots:
    // Made once before the first test because each BusyWatcher installs itself on this global
    // object.
    void initTestCase() { tsfm = new Ttsfm; }
    void cleanupTestCase()
    {
        delete tsfm;
        tsfm = nullptr;
    }
    // The pinned time shows up in file names: a file kept by a restore ends in
    // ".20250304102030.bak".
    void init() { Clock::pin(QDateTime(QDate(2025, 3, 4), QTime(10, 20, 30))); }
    // Qt Test runs this after a failed test too, so a pinned time does not reach later tests.
    void cleanup() { Clock::unpin(); }

    void openingShowsRestoreToTheSuperUserOnly_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("restore");
        QTest::newRow("admin") << "admin" << true;
        // Case and surrounding blanks do not count: "  Admin " is still the super user.
        QTest::newRow("ADMIN with blanks") << "  Admin " << true;
        QTest::newRow("another operator") << "clerk" << false;
    }

    void openingShowsRestoreToTheSuperUserOnly()
    {
        QFETCH(QString, user);
        QFETCH(bool, restore);
        DbFixture fixture;
        // Set before the window is built, since opening the window decides what is shown.
        CurrentUserCode = user;
        Window w;
        QCOMPARE(w.form->windowTitle(), QStringLiteral("数据备份与恢复"));
        for (QWidget *control : std::initializer_list<QWidget *>{w.form->spb2, w.form->rb3, w.form->Edit2})
            QCOMPARE(control->isVisible(), restore);
        // The window opens with the standard choice, the backup folder inside the program folder.
        // The field shows that path, but the field and its picker button are disabled; other tests
        // click RadioButton2 before using them.
        QVERIFY(w.form->RadioButton1->isChecked());
        QCOMPARE(w.form->Edit1->text(), fixture.folder() + "/backup");
        QVERIFY(!w.form->Edit1->isEnabled());
        QVERIFY(!w.form->BitBtn4->isEnabled());
    }

    void openingSetsAnEmptyAutomaticFolderAndWritesIt()
    {
        DbFixture fixture;
        // Cleared before the window is built, because the default is filled in on opening and not
        // on closing.
        Settings->strautopath.clear();
        Window w;
        QCOMPARE(w.form->Edit213->text(), fixture.folder() + "/backup");
        // The "?" is returned when the key is not there, which tells a folder never written from
        // one written wrongly.
        QCOMPARE(IniFile(Settings->IniFileName).readString("judge", "strautopath", "?"),
                 fixture.folder() + "/backup");
    }

    void closingKeepsOrTakesTheAutomaticFolder_data()
    {
        // Only the first line with something on it counts, without the blanks around it: "\r\n
        // /elsewhere  \r\n" gives "/elsewhere". The lines after it in the pasted row look like a
        // section and a key of a settings file, so they must not become part of the stored folder.
        // Input with nothing left after this keeps "/stored".
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty keeps the stored folder") << QString() << "/stored";
        QTest::newRow("a folder is taken") << "/elsewhere" << "/elsewhere";
        QTest::newRow("a pasted folder keeps its first line") << "/elsewhere\n[judge]\nstrdyhs=1" << "/elsewhere";
        QTest::newRow("blank lines and blanks around a pasted folder") << "\r\n  /elsewhere  \r\n" << "/elsewhere";
        QTest::newRow("line breaks alone keep the stored folder") << "\n\r\n" << "/stored";
    }

    void closingKeepsOrTakesTheAutomaticFolder()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        DbFixture fixture;
        Settings->strautopath = "/stored";
        Window w;
        w.form->Edit213->setText(typed);
        // Closing is what stores a typed folder; no button is clicked here. Both the setting in
        // memory and the one in the file must follow.
        w.form->close();
        QCOMPARE(Settings->strautopath, stored);
        QCOMPARE(IniFile(Settings->IniFileName).readString("judge", "strautopath", "?"), stored);
    }

    void theMainMenuOpensItAndReturnClosesIt()
    {
        MainWindowFixture fixture;
        RegisterCoreWindows();
        fixture.show();
        Formmain->MainMenu1->findChild<QAction *>("N14")->trigger();
        QVERIFY(Formxtbf);
        // A second pointer is needed because the global Formxtbf is null as soon as the window
        // closes. This one tells whether the object itself is gone.
        QPointer<TFormxtbf> form = Formxtbf;
        QVERIFY(qobject_cast<QMdiSubWindow *>(form->parentWidget()));
        QVERIFY(IsTheMaximizedChild(form));   // as every child window opens
        VERIFY_NOTHING_CUT(form);
        form->Edit213->setText("/from/menu");
        form->spSkinButton3->click();
        QCOMPARE(Formxtbf, nullptr);
        // The closed window is deleted through a posted event, which would otherwise wait for the
        // event loop. Sending such events here makes the deletion happen before the checks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(form.isNull());
        QVERIFY(Formmain->MdiArea->subWindowList().isEmpty());
        QCOMPARE(Settings->strautopath, QString("/from/menu"));
    }

    // The automatic-backup picker opens on the folder of its field; a
    // double-click opens a folder, 确定 takes it into the field and the settings.
    void theAutomaticBackupPickerTakesTheFolderOpened()
    {
        DbFixture fixture;
        ScriptedResponder responder;
        const QString home = canonical(fixture.folder());
        QDir(home).mkpath("copies/daily");
        Settings->strautopath = home + "/copies";
        Window w;
        // withModal takes its functions against their running order: the second clicks the button
        // that opens the picker, and the first works in the picker while that click is still
        // waiting for it to close.
        QVERIFY(withModal(Formqdlj2, [&](TFormqdlj2 &picker) {
            QCOMPARE(picker.windowTitle(), QStringLiteral("自动备份路径选择"));
            QCOMPARE(picker.Label1->text(), QStringLiteral("提示：双击左上边的列表可以选择备份路径！"));
            QCOMPARE(picker.Folder(), home + "/copies");
            // The tree shows a folder by its own name, while Folder() gives the whole path.
            QCOMPARE(picker.DirectoryListBox1->currentItem()->text(0), QString("copies"));
            QVERIFY(doubleClickFolder(picker, home + "/copies/daily"));
            QCOMPARE(picker.Folder(), home + "/copies/daily");
            QCOMPARE(picker.lblFolder->text(), home + "/copies/daily");
            picker.BitBtn2->click();
        }, [&] { w.form->BitBtn151->click(); }));
        QCOMPARE(w.form->Edit213->text(), home + "/copies/daily");
        // A folder confirmed in the picker is written at once; the window is still open here. A
        // typed folder is stored on closing.
        QCOMPARE(IniFile(Settings->IniFileName).readString("judge", "strautopath", "?"), home + "/copies/daily");

        // Closed without 确定: the field keeps its folder.
        QVERIFY(withModal(Formqdlj2, [&](TFormqdlj2 &picker) {
            // Another folder is opened before closing, so a picker that took its folder on any
            // close would change the field and be noticed.
            QVERIFY(doubleClickFolder(picker, home + "/copies"));
            picker.close();
        }, [&] { w.form->BitBtn151->click(); }));
        QCOMPARE(w.form->Edit213->text(), home + "/copies/daily");
        QCOMPARE(responder.requests.size(), 0);
    }

    // A folder chosen for the automatic backup, a shared one of mode 2775,
    // keeps its mode with its set-group-ID bit, as do the operator's files
    // and folders in it; the copies an earlier build left there open to all
    // become the owner's only. Nothing is said of it.
    void aChosenAutomaticBackupFolderKeepsItsModes()
    {
        DbFixture fixture;
        ScriptedResponder responder;
        using P = QFileDevice;
        // These flags make mode 0644, and with the three execute bits below 0755. They are the
        // modes that list.txt and kept must still have at the end.
        const P::Permissions open = P::ReadOwner | P::WriteOwner | P::ReadGroup | P::ReadOther;
        const P::Permissions openFolder = open | P::ExeOwner | P::ExeGroup | P::ExeOther;
        const QString home = canonical(fixture.folder());
        QVERIFY(QDir(home).mkpath("copies/daily/kept"));
        // The two names ending in djdb.mdb stand for backup copies, one with digits in front and
        // one plain. list.txt is the operator's own file and must be left alone.
        const QStringList files{"copies/daily/2025121014djdb.mdb", "copies/daily/djdb.mdb", "copies/daily/list.txt"};
        for (const QString &name : files) {
            QFile made(home + "/" + name);
            QVERIFY(made.open(QIODevice::WriteOnly));
            QVERIFY(made.setPermissions(open));
        }
        // Set through chmod because Qt's permission flags have no set-group-ID bit.
        QVERIFY(::chmod(QFile::encodeName(home + "/copies/daily").constData(), 02775) == 0);
        QVERIFY(QFile::setPermissions(home + "/copies/daily/kept", openFolder));
        Settings->strautopath = home + "/copies";
        Window w;
        QVERIFY(withModal(Formqdlj2, [&](TFormqdlj2 &picker) {
            QVERIFY(doubleClickFolder(picker, home + "/copies/daily"));
            picker.BitBtn2->click();
        }, [&] { w.form->BitBtn151->click(); }));
        QCOMPARE(Settings->strautopath, home + "/copies/daily");
        // Read through stat for the same reason. The mask 07777 drops the file type and keeps the
        // permission bits with the special ones, so a shared folder gives 02775. A failed stat
        // gives -1, which equals no expected mode.
        const auto mode = [&](const QString &name) {
            struct stat info {};
            return ::stat(QFile::encodeName(home + "/" + name).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
        };
        QCOMPARE(mode("copies/daily"), 02775);
        QCOMPARE(mode("copies/daily/2025121014djdb.mdb"), 0600);
        QCOMPARE(mode("copies/daily/djdb.mdb"), 0600);
        QCOMPARE(mode("copies/daily/list.txt"), 0644);
        QCOMPARE(mode("copies/daily/kept"), 0755);
        QCOMPARE(responder.requests.size(), 0);
    }

    // The backup picker: a folder made with 新建文件夹 on a volume of its
    // own (a folder of the test where it may not mount one), opened and
    // confirmed, is where the next backup goes.
    void aFolderMadeInThePickerTakesTheBackup()
    {
        DbFixture fixture;
        ScriptedResponder responder;
        CurrentUserCode = "clerk";
        // Only the existing parent is made canonical, since the place itself is not there yet.
        const QString place = canonical(fixture.folder()) + "/volume";
        TestVolume volume(place, false);
        mark("before");
        Window w;
        w.form->RadioButton2->click();
        // With a real volume the picker starts outside it, so the drive box has to be used to get
        // there. Without one it starts in the folder that stands in for the volume.
        w.form->Edit1->setText(volume.mounted ? canonical(fixture.folder()) : place);
        QVERIFY(withModal(qdljfm, [&](Tqdljfm &picker) {
            QCOMPARE(picker.windowTitle(), QStringLiteral("确定路径"));
            if (volume.mounted)
                QVERIFY(chooseDrive(picker, place));
            QCOMPARE(picker.Folder(), place);
            // Without a mount the box must show the volume that holds the folder, found through
            // QStorageInfo, for instance "/" when the folder lies on the system volume.
            QCOMPARE(picker.DriveComboBox1->currentData().toString(),
                     volume.mounted ? place : QDir::cleanPath(QStorageInfo(place).rootPath()));
            // The blanks around the name are dropped: the folder made is "备份甲". The answer is
            // given first because the click waits in the name dialog.
            responder.answer(QStringLiteral(" 备份甲 "));
            picker.BitBtn1->click();
            QVERIFY(QFileInfo(place + "/备份甲").isDir());
            QVERIFY(doubleClickFolder(picker, place + "/备份甲"));
            QCOMPARE(picker.Folder(), place + "/备份甲");
            picker.BitBtn2->click();
        }, [&] { w.form->BitBtn4->click(); }));
        // The name question is the only dialog so far; making and taking the folder says nothing.
        QCOMPARE(responder.requests.size(), 1);
        QCOMPARE(responder.requests.first().title, QStringLiteral("新建文件夹"));
        QCOMPARE(responder.requests.first().text, QStringLiteral("新文件夹名称："));
        QCOMPARE(w.form->Edit1->text(), place + "/备份甲");

        w.form->spb1->click();
        QCOMPARE(responder.lastText(), QStringLiteral("数据备份完毕"));
        QCOMPARE(marksIn(place + "/备份甲/djdb.mdb"), QStringList{"before"});
    }

    // The volumes a backup cannot go to are refused when chosen, and the
    // picker goes back to the system volume; a writable one is taken.
    void theDriveBoxRefusesVolumesABackupCannotGoTo_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("takenAway");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("read-only") << true << false << QStringLiteral("光盘是只读的存储器，不能保存!");
        QTest::newRow("no longer mounted") << false << true << QStringLiteral("驱动器内没有磁盘!");
        QTest::newRow("writable") << false << false << QString();
    }

    void theDriveBoxRefusesVolumesABackupCannotGoTo()
    {
        QFETCH(bool, readOnly);
        QFETCH(bool, takenAway);
        QFETCH(QString, refusal);
        DbFixture fixture;
        ScriptedResponder responder;
        const QString place = canonical(fixture.folder()) + "/volume";
        TestVolume volume(place, readOnly);
        // Without the right to mount, all three rows are skipped rather than passed.
        if (!volume.mounted)
            QSKIP("mounting a test volume needs root: the drive box's checks are not tried");
        Settings->strautopath = canonical(fixture.folder());
        Window w;
        // Shared by both pickers through their common base FolderPickerForm. It expects no
        // requests recorded yet when it starts, as it counts them from zero.
        const auto choose = [&](FolderPickerForm &picker) {
            if (takenAway)
                volume.takeDown();   // after the box listed it
            QVERIFY(chooseDrive(picker, place));
            if (refusal.isEmpty()) {
                QCOMPARE(picker.Folder(), place);
                QCOMPARE(responder.requests.size(), 0);
                picker.BitBtn2->click();
                return;
            }
            // One message, after which folder, drive box and tree must all stand on "/". A picker
            // left partly on the refused volume would fail one of the three.
            QCOMPARE(responder.requests.size(), 1);
            QCOMPARE(responder.requests.first().title, QStringLiteral("软件提示"));
            QCOMPARE(responder.requests.first().text, refusal);
            QCOMPARE(picker.Folder(), QString("/"));
            QCOMPARE(picker.DriveComboBox1->currentData().toString(), QString("/"));
            QCOMPARE(picker.DirectoryListBox1->topLevelItem(0)->text(0), QString("/"));
            picker.close();
        };
        QVERIFY(withModal(Formqdlj2, [&](TFormqdlj2 &picker) { choose(picker); },
                          [&] { w.form->BitBtn151->click(); }));
        // After a refusal the picker is closed without confirming, so the field and the setting
        // keep the folder they had.
        const QString expected = refusal.isEmpty() ? place : canonical(fixture.folder());
        QCOMPARE(w.form->Edit213->text(), expected);
        QCOMPARE(IniFile(Settings->IniFileName).readString("judge", "strautopath", "?"), expected);

        // The backup picker refuses it the same way.
        if (takenAway)
            return;
        // Emptied because choose counts requests from zero again. The row whose volume was taken
        // away has returned by now, as there is nothing left to choose.
        responder.requests.clear();
        w.form->RadioButton2->click();
        QVERIFY(withModal(qdljfm, [&](Tqdljfm &picker) { choose(picker); }, [&] { w.form->BitBtn4->click(); }));
        // On a refusal the field still shows the default folder it had when the window opened.
        QCOMPARE(w.form->Edit1->text(), refusal.isEmpty() ? place : fixture.folder() + "/backup");
    }

    void aNewFolderIsRefusedWhereItCannotBeMade_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("refusal");
        // The %1 becomes the path of the folder when the text is compared. The row with only
        // blanks has an empty refusal: the name is ignored without a message.
        QTest::newRow("read-only folder") << QStringLiteral("备份乙") << true << "不能在“%1”中新建文件夹，请检查是否可以写入！";
        QTest::newRow("a folder of that name") << QStringLiteral("已有") << false << "文件夹“已有”已经存在！";
        QTest::newRow("a slash in the name") << QStringLiteral("甲/乙") << false << "“甲/乙”不能作为文件夹名称！";
        QTest::newRow("dot dot") << ".." << false << "“..”不能作为文件夹名称！";
        QTest::newRow("blanks only") << "   " << false << QString();
    }

    void aNewFolderIsRefusedWhereItCannotBeMade()
    {
        QFETCH(QString, name);
        QFETCH(bool, readOnly);
        QFETCH(QString, refusal);
        DbFixture fixture;
        ScriptedResponder responder;
        const QString place = canonical(fixture.folder()) + "/place";
        // Made beforehand so that the row with the name "已有" meets an existing folder.
        QDir(place).mkpath("已有");
        // Root writes into a folder whatever its mode: a read-only volume stands in.
        std::optional<TestVolume> volume;
        if (readOnly && ::geteuid() == 0) {
            // The plain folder makes way for the volume mounted at the same path, so "已有" is gone
            // in this case.
            QDir(place).removeRecursively();
            volume.emplace(place, true);
            if (!volume->mounted)
                QSKIP("running as root without the right to mount: no folder is read-only to this test");
        } else if (readOnly) {
            QFile::setPermissions(place, QFile::ReadOwner | QFile::ExeOwner);
        }
        // Listed after the folder or volume is in its final state. The same list at the end shows
        // that nothing was made.
        const QStringList before = QDir(place).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        Window w;
        w.form->RadioButton2->click();
        w.form->Edit1->setText(place);
        QVERIFY(withModal(qdljfm, [&](Tqdljfm &picker) {
            QCOMPARE(picker.Folder(), place);
            responder.answer(name);
            picker.BitBtn1->click();
            picker.close();
        }, [&] { w.form->BitBtn4->click(); }));
        // Write permission is given back, without which the entries in the folder could not be
        // removed by an ordinary user.
        QFile::setPermissions(place, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(QDir(place).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        QCOMPARE(w.form->Edit1->text(), place);
        // The first request is the question for the name; a refusal adds a second.
        QCOMPARE(responder.requests.size(), refusal.isEmpty() ? 1 : 2);
        if (!refusal.isEmpty()) {
            QCOMPARE(responder.requests.last().title, QStringLiteral("软件提示"));
            // Only the row for the read-only folder has a place marker, and calling arg() on a
            // text without one makes Qt print a warning.
            QCOMPARE(responder.lastText(), refusal.contains("%1") ? refusal.arg(place) : refusal);
        }
    }

    // Their own texts are Chinese, also where Qt's translations are not loaded.
    void thePickersSpeakChinese()
    {
        DbFixture fixture;
        // Two Latin letters in a row count as English. A single one passes, as the shortcut letter
        // in "确定&Y" must.
        const QRegularExpression english("[A-Za-z]{2,}");
        Tqdljfm backup(fixture.folder());
        TFormqdlj2 automatic(fixture.folder());
        for (const QDialog *picker : std::initializer_list<const QDialog *>{&backup, &automatic}) {
            QVERIFY(!english.match(picker->windowTitle()).hasMatch());
            for (const QAbstractButton *b : picker->findChildren<QAbstractButton *>())
                QVERIFY2(!english.match(b->text()).hasMatch(), qPrintable(b->text()));
        }
        QCOMPARE(backup.BitBtn1->text(), QStringLiteral("新建文件夹"));
        QCOMPARE(backup.BitBtn2->text(), QStringLiteral("确定&Y"));
    }

    void theBackupFolderTakesLettersAndDigitsOnly()
    {
        DbFixture fixture;
        Window w;
        w.form->RadioButton2->click();
        w.form->Edit1->clear();
        // Typed key by key, because the limit applies to keys and not to setText, which other
        // tests use to put whole paths with slashes here. From "ab/1.c d" the slash, the dot and
        // the blank are dropped. Backspace must still get through.
        QTest::keyClicks(w.form->Edit1, "ab/1.c d");
        QCOMPARE(w.form->Edit1->text(), QString("ab1cd"));
        QTest::keyClick(w.form->Edit1, Qt::Key_Backspace);
        QCOMPARE(w.form->Edit1->text(), QString("ab1c"));
    }

    void backupCopiesTheLocalFileAndReplacesTheLastCopy()
    {
        DbFixture fixture;
        ScriptedResponder responder;
        // The folder has to be there already: a backup does not make it and refuses with a message
        // when it is missing.
        QDir(fixture.folder()).mkdir("backup");
        const QString copy = fixture.file("backup/djdb.mdb");
        mark("first");
        {
            Window w;
            w.form->spb1->click();
            QCOMPARE(responder.requests.last().title, QStringLiteral("提示"));
            QCOMPARE(responder.lastText(), QStringLiteral("数据备份完毕"));
            QCOMPARE(w.busy, (QStringList{QStringLiteral("系统正在进行数据备份,请稍候... (animated)"), "closed"}));
            // The window deletes itself only once the event loop runs, so the check is repeated
            // for a while instead of made once.
            QTRY_VERIFY(w.form.isNull());   // the window closed itself
        }
        QCOMPARE(marksIn(copy), QStringList{"first"});
        // The working file is open again.
        mark("second");
        {
            Window w;
            w.form->spb1->click();
        }
        // Both rows are there, so the second backup took the place of the first copy and the
        // working file had accepted a row in between.
        QCOMPARE(marksIn(copy), (QStringList{"first", "second"}));
        QCOMPARE(bytes(copy), bytes(LocalFileName()));
        // Beside it the business database, under its own name.
        const QString business = QFileInfo(BusinessFileName()).fileName();
        QVERIFY(business.endsWith(".db"));
        QCOMPARE(QDir(fixture.file("backup")).entryList(QDir::Files, QDir::Name),
                 (QStringList{"djdb.mdb", business}));
        // Both copies are the owner's only.
        for (const QString &name : {QStringLiteral("djdb.mdb"), business})
            QCOMPARE(QFileInfo(fixture.file("backup/" + name)).permissions()
                         & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void backupToAChosenFolder()
    {
        DbFixture fixture;
        ScriptedResponder responder;
        QDir(fixture.folder()).mkpath("usb/备份");
        Window w;
        w.form->RadioButton2->click();
        // The slash at the end must be accepted, and the copy still lands inside the folder.
        w.form->Edit1->setText(fixture.file("usb/备份") + "/");
        w.form->spb1->click();
        QCOMPARE(responder.lastText(), QStringLiteral("数据备份完毕"));
        QVERIFY(IsLocalWorkingFile(fixture.file("usb/备份/djdb.mdb")));
    }

    void backupIsRefused_data()
    {
        QTest::addColumn<QString>("folder");   // "@" stands for the program folder
        QTest::addColumn<QString>("message");
        // The fixture has no backup folder, so the default is refused as missing. The other rows
        // are all ways to write the dat folder, where the working file lives and where a copy of
        // the same name would land on it. Comparing the typed text alone would let the link and
        // "@/./backup2/../dat" through.
        QTest::newRow("default folder missing") << "@/backup" << QStringLiteral("路径不存在，不能备份！");
        QTest::newRow("the dat folder") << "@/dat" << QStringLiteral("备份路径不对，不能备份！");
        QTest::newRow("dat with a separator") << "@/dat/" << QStringLiteral("备份路径不对，不能备份！");
        QTest::newRow("dat the long way") << "@/./backup2/../dat" << QStringLiteral("备份路径不对，不能备份！");
        QTest::newRow("dat through a link") << "@/link" << QStringLiteral("备份路径不对，不能备份！");
        QTest::newRow("dat with blanks") << "  @/dat  " << QStringLiteral("备份路径不对，不能备份！");
    }

    void backupIsRefused()
    {
        QFETCH(QString, folder);
        QFETCH(QString, message);
        DbFixture fixture;
        ScriptedResponder responder;
        // Must exist, or the path that goes through it and back would not lead to dat.
        QDir(fixture.folder()).mkdir("backup2");
        QFile::link(fixture.file("dat"), fixture.file("link"));
        mark("live");
        const QStringList datBefore = QDir(fixture.file("dat")).entryList(QDir::Files);
        const QByteArray live = bytes(LocalFileName());
        Window w;
        w.form->RadioButton2->click();
        // Works on a copy, since replace changes the string it is called on.
        w.form->Edit1->setText(QString(folder).replace("@", fixture.folder()));
        w.form->spb1->click();
        QCOMPARE(responder.texts(), QStringList{message});
        QCOMPARE(responder.requests.last().title, QStringLiteral("提示"));
        // The busy box was opened before the folder was refused, so it must have been closed
        // again.
        QCOMPARE(w.busy.last(), QString("closed"));
        QVERIFY(w.form->isVisible());
        QCOMPARE(bytes(LocalFileName()), live);
        QCOMPARE(QDir(fixture.file("dat")).entryList(QDir::Files), datBefore);
        QCOMPARE(marks(), QStringList{"live"});
    }

    void backupWithRestoreChosenAsksForAFolder()
    {
        DbFixture fixture;
        ScriptedResponder responder;
        Window w;
        w.form->rb3->click();
        w.form->spb1->click();
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("请您先选择备份路径！")});
        // This refusal comes before the busy box is shown, unlike that of a wrong folder.
        QVERIFY(w.busy.isEmpty());
    }

    void aFailedBackupKeepsTheLastCopyAndTheWorkingFile()
    {
        DbFixture fixture;
        ScriptedResponder responder;
        // A file cannot take the place of a folder with the same name, so the copy fails at its
        // target while the source stays readable.
        QDir(fixture.folder()).mkpath("backup/djdb.mdb");   // a folder where the copy would go
        mark("live");
        Window w;
        w.form->spb1->click();
        QCOMPARE(responder.lastText(), QStringLiteral("数据备份出错，请确定退出了所有应用程序！"));
        QCOMPARE(w.busy.last(), QString("closed"));
        QCOMPARE(marks(), QStringList{"live"});
        QVERIFY(QFileInfo(fixture.file("backup/djdb.mdb")).isDir());
    }

    void restorePutsTheCopyInPlaceAndKeepsThePreviousFile()
    {
        DbFixture fixture;
        ScriptedResponder responder;
        QDir(fixture.folder()).mkdir("saved");
        mark("saved state");
        // Copied between the two marks: the copy has only "saved state", the working file goes on
        // to have both rows. The restore must bring back the first and keep the second.
        CopyFileWhole(LocalFileName(), fixture.file("saved/djdb.mdb"));
        mark("later work");

        Window w;
        responder.answer(true);
        w.restoreFrom(fixture.file("saved/djdb.mdb"));
        QCOMPARE(responder.texts(),
                 (QStringList{QStringLiteral("您确定要恢复数据吗?数据如果被恢复,则原有的数据将被覆盖,且不可重新恢复!"),
                              QStringLiteral("数据已经恢复!")}));
        QCOMPARE(w.busy, (QStringList{QStringLiteral("系统正在进行数据恢复,请稍候... (animated)"), "closed"}));
        QCOMPARE(marks(), QStringList{"saved state"});
        // The replaced file stays beside the working file with the pinned time in its name. Both
        // rows in it prove that it was kept as it stood just before the restore.
        QCOMPARE(marksIn(LocalFileName() + ".20250304102030.bak"), (QStringList{"later work", "saved state"}));
        QVERIFY(!QFile::exists(LocalFileName() + ".restoring"));
        QVERIFY(sharedStillWorks());
        QTRY_VERIFY(w.form.isNull());
    }

    // The embedded business database is copied and put back while the program
    // holds its connection: the copy is the committed state, the restore
    // replaces it in place, the connection works on the restored slips.
    void businessDatabaseIsBackedUpAndRestored()
    {
        DbFixture fixture;
        ScriptedResponder responder;
        CurrentUserCode = "admin";
        Connection &shared = dbhouse->adoconn;
        // Header and line are written in one transaction, so a copy cannot hold one without the
        // other. slipsIn joins the two tables and lists only slips that have both.
        const auto addSlip = [&](const QString &number) {
            Transaction transaction(shared);
            shared.execute("insert into dd_ckhzb (xsdh, khbh) values (:n, 'K001')", {{"n", number}});
            shared.execute("insert into dd_ckmxb (xsdh, spbh, sl) values (:n, 'G1', 2)", {{"n", number}});
            transaction.commit();
        };
        const auto slipsIn = [](const Connection &db) {
            QStringList numbers;
            for (QSqlQuery q = db.run("select h.xsdh from dd_ckhzb h join dd_ckmxb l on l.xsdh = h.xsdh "
                                      "order by h.xsdh");
                 q.next();)
                numbers << q.value(0).toString();
            return numbers;
        };
        addSlip("CK2503040010001");
        QDir(fixture.folder()).mkpath("usb");
        // Another connection keeps a transaction open: its work is not in the copy.
        Connection otherPc("business_writer");
        otherPc.openSqlite(BusinessFileName());
        {
            // Still open and uncommitted while the backup runs, so the backup must work beside
            // another writer and leave its row out.
            Transaction pending(otherPc);
            otherPc.execute("insert into dd_ckhzb (xsdh) values ('CK2503040020001')");
            Window w;
            w.form->RadioButton2->click();
            w.form->Edit1->setText(fixture.file("usb"));
            w.form->spb1->click();
            QCOMPARE(responder.lastText(), QStringLiteral("数据备份完毕"));
        }
        const QString copy = fixture.file("usb/" + QFileInfo(BusinessFileName()).fileName());
        QVERIFY(IsBusinessDatabaseFile(copy));
        {
            Connection saved("business_copy");
            saved.openSqlite(copy);
            QCOMPARE(slipsIn(saved), QStringList{"CK2503040010001"});
            // The headers are counted on their own because the uncommitted slip has no line: the
            // join in slipsIn would hide it even if it had got into the copy.
            QCOMPARE(saved.scalar("select count(*) from dd_ckhzb").toInt(), 1);
        }
        QVERIFY(sharedStillWorks());

        // Later work, then the copy put back.
        shared.execute("delete from dd_ckmxb");
        shared.execute("delete from dd_ckhzb");
        addSlip("CK2503040010002");
        Window w;
        responder.answer(true);
        w.restoreFrom(copy);
        // The first text is the message of the backup above, given to the same responder, so it is
        // skipped.
        QCOMPARE(responder.texts().mid(1),
                 (QStringList{QStringLiteral("您确定要恢复数据吗?数据如果被恢复,则原有的数据将被覆盖,且不可重新恢复!"),
                              QStringLiteral("数据已经恢复!")}));
        QVERIFY(shared.isOpen());
        QCOMPARE(slipsIn(shared), QStringList{"CK2503040010001"});
        // This connection was opened before the restore and not reopened. It sees the restored
        // slips only because the content of the file was replaced, not the file swapped for
        // another.
        QCOMPARE(slipsIn(otherPc), QStringList{"CK2503040010001"});
        Connection kept("business_kept");
        // The kept file holds the slip added after the backup, the state that the restore
        // replaced.
        kept.openSqlite(BusinessFileName() + ".20250304102030.bak");
        QCOMPARE(slipsIn(kept), QStringList{"CK2503040010002"});
        QTRY_VERIFY(w.form.isNull());
    }

    void restoreIsRefusedAndTheWorkingFileStays_data()
    {
        QTest::addColumn<QString>("file");   // in the program folder; empty: none chosen
        QTest::addColumn<bool>("chooseRestore");
        QTest::addColumn<QString>("message");
        // The file itself is a good copy, so only the choice not made can cause the refusal.
        QTest::newRow("restore not chosen") << "saved.mdb" << false
                                            << QStringLiteral("请您先选择需恢复的源数据路径！");
        QTest::newRow("no file") << "" << true << QStringLiteral("请您先选择需恢复的源数据路径！");
        QTest::newRow("missing file") << "missing.mdb" << true
                                      << QStringLiteral("以前备份的路径或文件找不到,不能恢复！");
        QTest::newRow("a text file") << "text.mdb" << true << QStringLiteral("所选文件不是本系统的数据文件,不能恢复！");
        QTest::newRow("the shared database") << "shared.mdb" << true
                                             << QStringLiteral("所选文件不是本系统的数据文件,不能恢复！");
        QTest::newRow("a cut-off copy") << "cut.mdb" << true
                                        << QStringLiteral("所选文件不是本系统的数据文件,不能恢复！");
        QTest::newRow("a cut-off business copy") << "cut.db" << true
                                                 << QStringLiteral("所选文件不是本系统的数据文件,不能恢复！");
    }

    void restoreIsRefusedAndTheWorkingFileStays()
    {
        QFETCH(QString, file);
        QFETCH(bool, chooseRestore);
        QFETCH(QString, message);
        DbFixture fixture;
        ScriptedResponder responder;
        mark("live");
        CopyFileWhole(LocalFileName(), fixture.file("saved.mdb"));
        {
            QFile text(fixture.file("text.mdb"));
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("not a database");
            QFile cut(fixture.file("cut.mdb"));
            QVERIFY(cut.open(QIODevice::WriteOnly));
            // The start of the file with its SQLite header is kept and the rest is cut off. Such a
            // copy looks right at first sight, so a check of the header alone would take it. The
            // business copy is cut the same way after 8192 bytes.
            cut.write(bytes(LocalFileName()).left(4096));
            QFile cutBusiness(fixture.file("cut.db"));
            QVERIFY(cutBusiness.open(QIODevice::WriteOnly));
            cutBusiness.write(bytes(BusinessFileName()).left(8192));
        }
        {
            // A sound SQLite file with tables of its own, which must still be refused: being a
            // database does not make it a copy the program can restore.
            Connection shared("shared_copy");
            shared.openSqlite(fixture.file("shared.mdb"), true);
            shared.execute("create table chenghe_schema (version integer not null)");
            shared.execute("insert into chenghe_schema values (1)");
            shared.execute("create table dd_fzb (iid integer)");
        }
        // Taken after all preparation, so any later difference comes from the refused restore.
        const QByteArray live = bytes(LocalFileName());
        const QByteArray business = bytes(BusinessFileName());

        Window w;
        // Answers yes to the confirmation where a row gets that far, so the refusal is not just
        // the result of a no.
        responder.answer(true);
        if (chooseRestore)
            w.form->rb3->click();
        w.form->Edit2->setText(file.isEmpty() ? QString() : fixture.file(file));
        w.form->spb2->click();
        QCOMPARE(responder.lastText(), message);
        // Refusals before the copy is tried are plain messages; the others are titled "提示".
        if (message.startsWith(QStringLiteral("请您")))
            QCOMPARE(responder.requests.last().kind, Dialogs::Kind::Message);
        else
            QCOMPARE(responder.requests.last().title, QStringLiteral("提示"));
        QCOMPARE(bytes(LocalFileName()), live);
        QCOMPARE(bytes(BusinessFileName()), business);
        QCOMPARE(marks(), QStringList{"live"});
        QVERIFY(sharedStillWorks());
        QVERIFY(w.form->isVisible());
    }

    void answeringNoRestoresNothing()
    {
        DbFixture fixture;
        ScriptedResponder responder;
        // Copied before the mark, so a restore done in spite of the answer would make the row
        // "live" disappear.
        CopyFileWhole(LocalFileName(), fixture.file("saved.mdb"));
        mark("live");
        Window w;
        responder.answer(false);
        w.restoreFrom(fixture.file("saved.mdb"));
        // The question is the only dialog; saying no brings no further message, and the busy box
        // is not shown.
        QCOMPARE(responder.requests.size(), 1);
        QVERIFY(w.busy.isEmpty());
        QCOMPARE(marks(), QStringList{"live"});
    }

    void aFailedRestoreLeavesBothConnectionsAsTheyWere()
    {
        DbFixture fixture;
        ScriptedResponder responder;
        CopyFileWhole(LocalFileName(), fixture.file("saved.mdb"));
        mark("live");
        // The copy cannot be written beside the working file.
        QVERIFY(QDir(fixture.folder()).mkpath("dat/djdb.mdb.restoring"));
        // The folder made above takes the name under which the restore first writes the copy, so
        // it fails before the working file is replaced.
        Window w;
        responder.answer(true);
        w.restoreFrom(fixture.file("saved.mdb"));
        QCOMPARE(responder.lastText(),
                 QStringLiteral("出错!系统恢复数据时,应关闭所有数据表,建议您先退出本系统,再登录进行恢复!"));
        QCOMPARE(w.busy.last(), QString("closed"));
        QCOMPARE(marks(), QStringList{"live"});
        QVERIFY(sharedStillWorks());
        // No kept file either: the previous state is not put aside when the copy could not be
        // written.
        QCOMPARE(QDir(fixture.file("dat")).entryList({"*.bak"}, QDir::Files), QStringList());
    }
};

CHENGHE_TEST_MAIN(TestXtbf)
#include "tst_xtbf.moc"
