/*
 * Copies the local working file and, when it is an SQLite file, the business database to a folder,
 * puts such copies back, and offers both in a window. A backup passes the path checks and then
 * copies one database after the other; in a restore the tables found in the chosen file decide
 * which database it replaces. The functions share the connections in dbhouse and close one while
 * its file is replaced, reopening it only if it was open before. They report failure by throwing
 * AppError, which the button handlers turn into a message.
 */
#include "core/xtbf.h"
#include "core/FormFrame.h"

#include "core/Global.h"
#include "core/dbware.h"
#include "core/initdb.h"
#include "core/qdlj.h"
#include "core/qdlj2.h"
#include "core/schema.h"
#include "core/ts.h"
#include "platform/base/apperror.h"
#include "platform/base/clock.h"
#include "platform/base/programfolder.h"
#include "platform/db/ddl.h"
#include "platform/db/sqlitebackup.h"
#include "platform/files/privatefiles.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QAtomicInt>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include <cstdio>

TFormxtbf *Formxtbf = nullptr;

namespace {
const QString Title = QStringLiteral("提示");
}

QString LocalFileName()
{
    return ProgramFolder::file("dat/djdb.mdb");
}

bool SameFolder(const QString &a, const QString &b)
{
    // The canonical path resolves links and ".." but is empty for a path that does not exist.
    // Without the test for empty, two missing folders would count as the same one.
    const QString realA = QFileInfo(a.trimmed()).canonicalFilePath();
    return !realA.isEmpty() && realA == QFileInfo(b.trimmed()).canonicalFilePath();
}

namespace {

// A sound SQLite file holding the schema version and every table of `store`.
bool isStoreFile(const QString &fileName, Schema::Store store)
{
    {
        // The header is 15 characters plus the literal's closing zero byte, 16 in all. The inner
        // block closes the file again before the probe connection opens it.
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly) || file.read(16) != QByteArray("SQLite format 3", 16))
            return false;
    }
    // Each probe connection gets a name of its own, storefileprobe0 for the first and
    // storefileprobe1 for the next, so two checks never share one.
    static QAtomicInt serial;
    Connection probe(QStringLiteral("storefileprobe%1").arg(serial.fetchAndAddRelaxed(1)));
    try {
        probe.openSqlite(fileName);
        // quick_check answers with the single word "ok" for an undamaged file; anything else is a
        // list of problems. A stored version below 1 is refused as well.
        if (probe.scalar("PRAGMA quick_check").toString() != "ok" || Ddl::storedVersion(probe) < 1)
            return false;
        DefineSchema();
        const QStringList tables = Ddl::existingTables(probe);
        // One missing table of the wanted store is enough to refuse the file. Tables beyond those
        // do not matter, so a file holding the tables of both stores passes for either.
        for (const Schema::Table &table : Schema::tables())
            if (table.store == store && !tables.contains(table.name.toLower()))
                return false;
        return true;
    } catch (const AppError &) {
        // A file that cannot be opened or queried is an ordinary "no" here, so callers need no
        // error handling of their own for a wrong choice.
        return false;
    }
}

}

bool IsLocalWorkingFile(const QString &fileName)
{
    return isStoreFile(fileName, Schema::Store::Local);
}

bool IsBusinessDatabaseFile(const QString &fileName)
{
    return isStoreFile(fileName, Schema::Store::Shared);
}

// An empty result means that the business data is not in an SQLite file. BackupBusinessFile then
// does nothing, while a restore is refused.
QString BusinessFileName()
{
    // The file the program works on; before a login, the one the settings name.
    if (const Connection &shared = dbhouse->adoconn; shared.isOpen())
        return shared.backend() == Backend::SQLite ? shared.database().databaseName() : QString();
    const DatabaseSettings settings = DatabaseSettings::fromIniFile(ProgramFolder::settingsFile());
    return settings.embedded() ? settings.sqliteFile() : QString();
}

void BackupBusinessFile(const QString &folder, const QString &prefix)
{
    const QString live = BusinessFileName();
    if (live.isEmpty())
        return;
    // The copy keeps the live file's name behind the prefix: with prefix "a_" and a live file
    // "x.db" it becomes "a_x.db" in the folder.
    const QString target = QDir(folder.trimmed()).filePath(prefix + QFileInfo(live).fileName());
    // A target that does not exist yet has an empty canonical path and passes. An existing one is
    // compared after links are resolved, so the database is not copied onto itself by way of
    // another spelling of its folder.
    const QString realTarget = QFileInfo(target).canonicalFilePath();
    if (!realTarget.isEmpty() && realTarget == QFileInfo(live).canonicalFilePath())
        throw AppError(QStringLiteral("备份路径不对，不能备份！"));
    SqliteBackup::copyTo(live, target);
}

// QSaveFile writes to a temporary file and takes the target's name only at commit. An exception on
// the way therefore leaves an existing target as it was and no partial copy under its name.
void CopyFileWhole(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("无法读取 %1：%2").arg(source, in.errorString()));
    QSaveFile out(target);
    // The permissions are set before the first byte is written, so the data never lies in the file
    // under wider ones.
    if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(OwnerOnlyFile))
        throw AppError(QStringLiteral("无法写入 %1：%2").arg(target, out.errorString()));
    while (!in.atEnd()) {
        // Blocks of 1 MiB keep memory use flat whatever the file's size: a file of 2.5 MiB takes
        // three rounds.
        const QByteArray block = in.read(1 << 20);
        // A failed read also gives an empty block while the end is not reached. Without this test
        // the loop would write nothing and try again without end.
        if (block.isEmpty() && in.error() != QFileDevice::NoError)
            throw AppError(QStringLiteral("无法读取 %1：%2").arg(source, in.errorString()));
        if (out.write(block) != block.size())
            throw AppError(QStringLiteral("无法写入 %1：%2").arg(target, out.errorString()));
    }
    // The rename happens here, so a copy counts as made only when this succeeds.
    if (!out.commit())
        throw AppError(QStringLiteral("无法写入 %1：%2").arg(target, out.errorString()));
}

void BackupLocalFile(const QString &folder)
{
    const QString live = LocalFileName();
    // The name is fixed, so a second backup into the same folder replaces the first.
    const QString target = QDir(folder.trimmed()).filePath("djdb.mdb");
    const QString realTarget = QFileInfo(target).canonicalFilePath();
    if (!realTarget.isEmpty() && realTarget == QFileInfo(live).canonicalFilePath())
        throw AppError(QStringLiteral("备份路径不对，不能备份！"));
    Connection &local = dbhouse->adobd;
    const bool wasOpen = local.isOpen();
    // The file is copied with no connection of ours holding it.
    local.close();
    try {
        CopyFileWhole(live, target);
    } catch (const AppError &) {
        // A failed copy must not leave the program without its local database: the connection is
        // reopened before the error goes on to the caller.
        if (wasOpen)
            local.openSqlite(live);
        throw;
    }
    if (wasOpen)
        local.openSqlite(live);
}

// Works on a second file beside the live one: copy in, check, set the old file aside, swap. Every
// step that can fail before the swap leaves the live file untouched.
QString RestoreLocalFile(const QString &copy)
{
    const QString live = LocalFileName();
    // In the same folder as the live file, because a rename cannot be relied on to cross from one
    // file system to another.
    const QString incoming = live + ".restoring";
    const QString kept = live + "." + Clock::now().toString("yyyyMMddHHmmss") + ".bak";
    Connection &local = dbhouse->adobd;
    const bool wasOpen = local.isOpen();
    local.close();
    try {
        CopyFileWhole(copy, incoming);
        // The check reads the copy just made, not the source, so exactly the bytes that were
        // checked are put in place.
        if (!IsLocalWorkingFile(incoming))
            throw AppError(QStringLiteral("%1 不是本系统的数据文件").arg(copy));
        // The old file is copied rather than moved, which keeps it in place under its own name
        // until the swap. With no live file there is nothing to set aside.
        if (QFileInfo::exists(live))
            CopyFileWhole(live, kept);
        // The rename replaces the live file in one step: there is always one in place.
        if (std::rename(QFile::encodeName(incoming).constData(), QFile::encodeName(live).constData()) != 0)
            throw AppError(QStringLiteral("无法替换 %1").arg(live));
    } catch (const AppError &) {
        // Reached only while the old file is still the live one, so it is enough to drop the
        // incoming copy and reopen.
        QFile::remove(incoming);
        if (wasOpen)
            local.openSqlite(live);
        throw;
    }
    if (wasOpen) {
        try {
            local.openSqlite(live);
        } catch (const AppError &) {
            // The new file is in place but does not open, so the kept one is moved back over it
            // and opened again. The caller still gets the error, since the restore did not take
            // effect.
            std::rename(QFile::encodeName(kept).constData(), QFile::encodeName(live).constData());
            local.openSqlite(live);
            throw;
        }
    }
    return kept;
}

QString RestoreBusinessFile(const QString &copy)
{
    // Read while the connection is still open. After the close below the name would come from the
    // settings file, which may name another one.
    const QString live = BusinessFileName();
    if (live.isEmpty())
        throw AppError(QStringLiteral("业务数据库在数据库服务器上，请用服务器的工具恢复"));
    // Checked before anything is closed, so a wrong file is refused without disturbing the open
    // connection.
    if (!IsBusinessDatabaseFile(copy))
        throw AppError(QStringLiteral("%1 不是本系统的数据文件").arg(copy));
    const QString kept = live + "." + Clock::now().toString("yyyyMMddHHmmss") + ".bak";
    Connection &shared = dbhouse->adoconn;
    const bool wasOpen = shared.isOpen();
    // No statement of ours may stand between the pages being replaced.
    shared.close();
    try {
        // The order matters: the present contents must be in the kept file before the second call
        // starts to overwrite the live one.
        SqliteBackup::copyTo(live, kept);
        SqliteBackup::restoreInto(copy, live);
    } catch (const AppError &) {
        // Reopened on failure too, so the rest of the program does not go on with a closed
        // business connection.
        if (wasOpen)
            shared.openSqlite(live);
        throw;
    }
    if (wasOpen)
        shared.openSqlite(live);
    return kept;
}

TFormxtbf::TFormxtbf(QWidget *parent)
    : QWidget(parent)
{
    // The window frees itself after closing, so the handlers call closeWindow as their last step
    // and touch no member afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("数据备份与恢复"));

    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        return b;
    };
    RadioButton1 = new QRadioButton(QStringLiteral("备份到系统默认路径"), this);
    RadioButton1->setObjectName("RadioButton1");
    RadioButton2 = new QRadioButton(QStringLiteral("备份到指定路径"), this);
    RadioButton2->setObjectName("RadioButton2");
    rb3 = new QRadioButton(QStringLiteral("数据恢复时需选择的源数据路径(备份时的路径)"), this);
    rb3->setObjectName("rb3");
    auto *group = new QButtonGroup(this);
    for (QRadioButton *r : {RadioButton1, RadioButton2, rb3})
        group->addButton(r);
    RadioButton1->setChecked(true);

    Edit1 = new QLineEdit(DefaultBackupFolder(), this);
    Edit1->setObjectName("Edit1");
    Edit1->setEnabled(false);
    Edit1->installEventFilter(this);
    BitBtn4 = button("BitBtn4", "...");
    BitBtn4->setEnabled(false);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName("Edit2");
    Edit2->setEnabled(false);
    BitBtn5 = button("BitBtn5", "...");
    // Stays hidden until the focus enters Edit2; focusMoved shows it then.
    BitBtn5->hide();
    spb1 = button("spb1", QStringLiteral("备份"));
    spb2 = button("spb2", QStringLiteral("恢复"));
    spSkinButton3 = button("spSkinButton3", QStringLiteral("返回"));

    autoBackupGroup = new QGroupBox(QStringLiteral("自动备份目录设置(退出软件时，会自动备份到指定的目录下)"), this);
    Edit213 = new QLineEdit(autoBackupGroup);
    Edit213->setObjectName("Edit213");
    BitBtn151 = new QPushButton(QStringLiteral("选择备份目录"), autoBackupGroup);
    BitBtn151->setObjectName("BitBtn151");

    auto *grid = new QGridLayout;
    grid->addWidget(RadioButton1, 0, 0, 1, 3);
    grid->addWidget(RadioButton2, 1, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("路径:"), this), 2, 0);
    grid->addWidget(Edit1, 2, 1);
    grid->addWidget(BitBtn4, 2, 2);
    grid->addWidget(rb3, 3, 0, 1, 3);
    grid->addWidget(Edit2, 4, 1);
    grid->addWidget(BitBtn5, 4, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {spb1, spb2, spSkinButton3})
        buttons->addWidget(b);
    auto *autoLayout = new QHBoxLayout(autoBackupGroup);
    autoLayout->addWidget(new QLabel(QStringLiteral("自动备份目录"), autoBackupGroup));
    autoLayout->addWidget(Edit213);
    autoLayout->addWidget(BitBtn151);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addWidget(autoBackupGroup);
    layout->addStretch();

    // The clicked signal comes from the user's action, not from setChecked, so the starting choice
    // is laid out by the constructor itself and not by these handlers.
    connect(RadioButton1, &QRadioButton::clicked, this, &TFormxtbf::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &TFormxtbf::RadioButton2Click);
    connect(rb3, &QRadioButton::clicked, this, &TFormxtbf::rb3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TFormxtbf::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TFormxtbf::BitBtn5Click);
    connect(BitBtn151, &QPushButton::clicked, this, &TFormxtbf::BitBtn151Click);
    // Button and handler names do not match here: spb1 backs up through BitBtn1Click and spb2
    // restores through BitBtn2Click.
    connect(spb1, &QPushButton::clicked, this, &TFormxtbf::BitBtn1Click);
    connect(spb2, &QPushButton::clicked, this, &TFormxtbf::BitBtn2Click);
    connect(spSkinButton3, &QPushButton::clicked, this, &TFormxtbf::closeWindow);
    // The signal covers the whole application, so focusMoved also hears of widgets in other
    // windows. Passing this as context ends the connection when the window is destroyed.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { focusMoved(now); });
}

void TFormxtbf::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window can be shown more than once, for instance after being hidden. Filling the fields
    // only the first time keeps what the user has typed since.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFormxtbf::closeEvent(QCloseEvent *event)
{
    FormClose();
    QWidget::closeEvent(event);
}

void TFormxtbf::closeWindow()
{
    CloseChildWindow(this);
}

void TFormxtbf::FormShow()
{
    Edit1->setText(DefaultBackupFolder());
    // Spaces and case do not count, so " admin" is the super user as well. The result is kept
    // because focusMoved needs it on each change of focus.
    m_superUser = CurrentUserCode.trimmed().toUpper() == "ADMIN";
    // The restore half of the window is for the super user alone; others see only the backup
    // controls and the automatic backup folder.
    for (QWidget *w : std::initializer_list<QWidget *>{spb2, rb3, Edit2, BitBtn5})
        w->setVisible(m_superUser);
    // A program without an automatic backup folder gets the default one, and it is saved at once,
    // even if the user changes nothing. A failed save is reported but the window stays usable.
    if (Settings->strautopath.isEmpty())
        Settings->strautopath = DefaultBackupFolder();
    Edit213->setText(Settings->strautopath);
    try {
        Settings->SaveSettings();
    } catch (const AppError &error) {
        Dialogs::message(error, this);
    }
}

void TFormxtbf::FormClose()
{
    const QString folder = SingleLine(Edit213->text());
    // Clearing the field does not switch the setting off: the folder stored before stays in force.
    if (folder.isEmpty())
        return;
    // Compared before the setting is overwritten; afterwards the two would be equal and a newly
    // typed folder would go unnoticed.
    const bool chosen = folder != Settings->strautopath;
    Settings->strautopath = folder;
    try {
        Settings->SaveSettings();
    } catch (const AppError &error) {
        Dialogs::message(error, this);
    }
    if (chosen)
        makeAutoBackupCopiesPrivate();
}

// A folder chosen for the automatic backup may hold copies an earlier build
// left open to others.
void TFormxtbf::makeAutoBackupCopiesPrivate()
{
    if (const QStringList left = MakeAutoBackupCopiesPrivate(Settings->strautopath, BusinessFileName());
        !left.isEmpty())
        Dialogs::message(ProgramFilesLeftOpenNote(left), this);
}

void TFormxtbf::RadioButton1Click()
{
    // Going back to the default drops a folder typed or picked before, while RadioButton2Click
    // keeps the text as a starting point.
    Edit1->setText(DefaultBackupFolder());
    Edit1->setEnabled(false);
    Edit2->setEnabled(false);
    BitBtn4->setEnabled(false);
}

void TFormxtbf::RadioButton2Click()
{
    Edit1->setEnabled(true);
    BitBtn4->setEnabled(true);
    Edit2->setEnabled(false);
    Edit1->setFocus();
}

void TFormxtbf::rb3Click()
{
    Edit2->setEnabled(true);
    // A disabled field cannot take the focus, so it is enabled first. The focus change in turn
    // lets focusMoved bring up the file button.
    Edit2->setFocus();
    Edit1->setEnabled(false);
}

bool TFormxtbf::eventFilter(QObject *watched, QEvent *event)
{
    // The backup folder takes letters, digits and backspace from the keyboard;
    // a folder is otherwise chosen with the picker.
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent *>(event)->text();
        // Keys without text, such as the arrows, skip the loop and work as usual. A letter passes,
        // while a slash beeps and is swallowed before the field sees it.
        for (const QChar c : text) {
            if (!c.isLetterOrNumber() && c != QChar('\b')) {
                QApplication::beep();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFormxtbf::focusMoved(QWidget *now)
{
    if (!m_superUser)
        return;
    // The button counts as part of the field: clicking it may take the focus from Edit2, and
    // hiding it at that moment would lose the click.
    BitBtn5->setVisible(now == Edit2 || now == BitBtn5);
}

void TFormxtbf::BitBtn4Click()
{
    Tqdljfm picker(Edit1->text(), this);
    if (picker.exec() == QDialog::Accepted)
        Edit1->setText(picker.Folder());
}

void TFormxtbf::BitBtn5Click()
{
    const QString file = Dialogs::openFile(QStringLiteral("打开"),
                                           QStringLiteral("数据库文件 (*.mdb *.db);;mdb文件 (*.mdb);;业务数据库文件 (*.db)"),
                                           QFileInfo(Edit2->text()).path(), this);
    if (!file.isEmpty())
        Edit2->setText(QDir::toNativeSeparators(file));
}

void TFormxtbf::BitBtn151Click()
{
    TFormqdlj2 picker(Edit213->text(), this);
    if (picker.exec() != QDialog::Accepted)
        return;
    Edit213->setText(picker.Folder());
    // Stored and saved right after the choice rather than at closing, so the folder already holds
    // if the program ends with the window open.
    Settings->strautopath = Edit213->text();
    try {
        Settings->SaveSettings();
    } catch (const AppError &error) {
        Dialogs::message(error, this);
    }
    makeAutoBackupCopiesPrivate();
}

void TFormxtbf::busy(const QString &text)
{
    if (!tsfm)
        return;
    tsfm->Label1->setText(text);
    tsfm->setAnimationActive(true);
    tsfm->show();
    // The copying that follows runs in this same thread and no events are handled meanwhile.
    // Painting at once makes the text visible before the work starts.
    tsfm->repaint();
}

void TFormxtbf::notBusy()
{
    if (!tsfm)
        return;
    tsfm->setAnimationActive(false);
    tsfm->close();
}

void TFormxtbf::BitBtn1Click()
{
    if (rb3->isChecked()) {
        Dialogs::message(QStringLiteral("请您先选择备份路径！"), this);
        return;
    }
    busy(QStringLiteral("系统正在进行数据备份,请稍候..."));
    const QString folder = Edit1->text().trimmed();
    // Checked first, because the copying functions do not create the folder. The wait window is
    // closed before each message so that it does not stand beside it.
    if (!QFileInfo(folder).isDir()) {
        notBusy();
        Dialogs::information(Title, QStringLiteral("路径不存在，不能备份！"), this);
        return;
    }
    // A relative folder would be taken from wherever the program was started.
    if (QDir::isRelativePath(folder) || SameFolder(folder, ProgramFolder::file("dat"))) {
        notBusy();
        Dialogs::information(Title, QStringLiteral("备份路径不对，不能备份！"), this);
        return;
    }
    try {
        // The local file goes first. If the business database then fails, the local copy already
        // made stays in the folder although an error is reported.
        BackupLocalFile(folder);
        BackupBusinessFile(folder);
    } catch (const AppError &) {
        notBusy();
        Dialogs::information(Title, QStringLiteral("数据备份出错，请确定退出了所有应用程序！"), this);
        return;
    }
    notBusy();
    Dialogs::information(Title, QStringLiteral("数据备份完毕"), this);
    closeWindow();
}

void TFormxtbf::BitBtn2Click()
{
    if (!rb3->isChecked() || Edit2->text().isEmpty()) {
        Dialogs::message(QStringLiteral("请您先选择需恢复的源数据路径！"), this);
        return;
    }
    // Asked before the file is looked at, so refusing leaves everything as it was.
    if (!Dialogs::question(QStringLiteral("您确定要恢复数据吗?数据如果被恢复,则原有的数据将被覆盖,且不可重新恢复!"),
                           this))
        return;
    busy(QStringLiteral("系统正在进行数据恢复,请稍候..."));
    const QString copy = Edit2->text().trimmed();
    if (!QFileInfo(copy).isFile()) {
        notBusy();
        Dialogs::information(Title, QStringLiteral("以前备份的路径或文件找不到,不能恢复！"), this);
        return;
    }
    // The contents decide, not the extension: a local working file named x.db is still restored as
    // the local one. The local test comes first and wins if both would pass.
    const bool localFile = IsLocalWorkingFile(copy);
    if (!localFile && !IsBusinessDatabaseFile(copy)) {
        notBusy();
        Dialogs::information(Title, QStringLiteral("所选文件不是本系统的数据文件,不能恢复！"), this);
        return;
    }
    // RestoreBusinessFile refuses this case too, but its error would end in the general message
    // below; testing here tells the user the actual reason.
    if (!localFile && BusinessFileName().isEmpty()) {
        notBusy();
        Dialogs::information(Title, QStringLiteral("业务数据库在数据库服务器上，请用服务器的工具备份和恢复！"), this);
        return;
    }
    try {
        if (localFile)
            RestoreLocalFile(copy);
        else
            RestoreBusinessFile(copy);
    } catch (const AppError &) {
        notBusy();
        Dialogs::information(Title, QStringLiteral("出错!系统恢复数据时,应关闭所有数据表,建议您先退出本系统,再登录进行恢复!"),
                             this);
        return;
    }
    notBusy();
    Dialogs::information(Title, QStringLiteral("数据已经恢复!"), this);
    closeWindow();
}
