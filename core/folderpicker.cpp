/*
 * Shows a dialog for picking a folder on a mounted volume, and tells whether a volume can take a
 * backup. The constructor, the volume box and the tree all change the folder through openFolder,
 * which sets m_folder and brings the label, the box, the tree and the file list into step with it.
 * The tree holds one volume at a time and reads subfolders as folders open. A volume chosen in the
 * box passes VolumeRefusal first, and a refused one sends the picker to the system volume.
 */
#include "core/folderpicker.h"

#include "platform/base/abridged.h"
#include "platform/base/programfolder.h"
#include "platform/ui/dialogs.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>
#include <QTreeWidget>

#include <algorithm>

namespace {

const QString Title = QStringLiteral("软件提示");
const QString SystemVolume = QStringLiteral("/");

// CDs and DVDs: their file systems, or the kernel's name of the drive.
bool isOptical(const QStorageInfo &volume)
{
    const QByteArray type = volume.fileSystemType();
    // The device name catches drives such as /dev/sr0 whatever file system the disc reports.
    return type == "iso9660" || type == "udf"
           || QFileInfo(QString::fromLocal8Bit(volume.device())).fileName().startsWith("sr");
}

// A medium that can be taken out: the desktop mounts it under /media, or the
// kernel marks its disk (the partition's parent) removable.
bool isRemovable(const QStorageInfo &volume)
{
    const QString root = volume.rootPath();
    if (root.startsWith("/media/") || root.startsWith("/run/media/"))
        return true;
    // Links such as those under /dev/mapper are resolved, since sysfs knows a device by its kernel
    // name. A volume without a device file, such as a network share, ends here as not removable.
    const QString device = QFileInfo(QString::fromLocal8Bit(volume.device())).canonicalFilePath();
    if (!device.startsWith("/dev/"))
        return false;
    const QString block = QFileInfo("/sys/class/block/" + QFileInfo(device).fileName()).canonicalFilePath();
    if (block.isEmpty())
        return false;
    // For sdb1 the resolved path ends in sdb/sdb1: the partition has no flag of its own, so the
    // loop goes on to its parent sdb. A whole disk answers with its own flag first.
    for (const QString &disk : {block, QFileInfo(block).path()}) {
        QFile flag(disk + "/removable");
        if (flag.open(QIODevice::ReadOnly))
            return flag.readAll().trimmed() == "1";
    }
    return false;
}

// Creating and removing a folder "data" tells whether the medium takes writes;
// a "data" that is there already says nothing against it.
bool takesWrites(const QString &root)
{
    QDir dir(root);
    // A medium where the probe folder can be made but not removed again counts as not writable.
    if (dir.mkdir("data"))
        return dir.rmdir("data");
    return dir.exists("data");
}

// Climbs until a folder exists: with only /backup present, /backup/a/b becomes /backup/a and then
// /backup. The climb ends at "/" at the latest; an empty or relative path gives the program folder
// instead.
QString nearestExisting(QString folder)
{
    folder = QDir::cleanPath(folder.trimmed());
    if (folder.isEmpty() || QDir::isRelativePath(folder))
        return QDir::cleanPath(ProgramFolder::path());
    while (!QFileInfo(folder).isDir() && folder != SystemVolume)
        folder = QFileInfo(folder).path();
    return folder;
}

// The root is cleaned in the same way as the item data in fillDrives, so that openFolder can find
// it in the box by comparing text.
QString volumeOf(const QString &folder)
{
    const QString root = QStorageInfo(folder).rootPath();
    return root.isEmpty() ? SystemVolume : QDir::cleanPath(root);
}

QString pathOf(const QTreeWidgetItem *item)
{
    return item->data(0, Qt::UserRole).toString();
}

// The full path goes into UserRole, because the caption of a subfolder is its bare name. The
// indicator policy doubles as the mark by which expandFolder knows that the children were not read
// yet.
QTreeWidgetItem *folderItem(const QString &path, const QString &caption)
{
    auto *item = new QTreeWidgetItem(QStringList(caption));
    item->setData(0, Qt::UserRole, path);
    // Unread until it opens.
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

}

QString VolumeRefusal(const QString &root)
{
    const QStorageInfo volume(root);
    // For a folder where nothing is mounted, QStorageInfo describes the volume that contains it.
    // Comparing the roots catches a medium that was unmounted after the box was filled.
    if (!QFileInfo(root).isDir() || !volume.isValid() || !volume.isReady()
        || QDir::cleanPath(volume.rootPath()) != QDir::cleanPath(root))
        return QStringLiteral("驱动器内没有磁盘!");
    // Tested before the removable media, since a disc mounted under /media would otherwise get the
    // message meant for those.
    if (isOptical(volume))
        return QStringLiteral("光盘是只读的存储器，不能保存!");
    // Only removable media get the write probe; a fixed volume is judged by the read-only flag of
    // its mount.
    if (isRemovable(volume)) {
        if (volume.isReadOnly() || !takesWrites(root))
            return QStringLiteral("软盘不可写，请检查软盘是否写保护!");
        return {};
    }
    if (volume.isReadOnly())
        return QStringLiteral("光盘是只读的存储器，不能保存!");
    return {};
}

FolderPickerForm::FolderPickerForm(const QString &caption, const QString &folder, QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(caption);

    DirectoryListBox1 = new QTreeWidget(this);
    DirectoryListBox1->setObjectName("DirectoryListBox1");
    DirectoryListBox1->setHeaderHidden(true);
    DirectoryListBox1->setExpandsOnDoubleClick(false);   // opening a folder expands it
    FileListBox1 = new QListWidget(this);
    FileListBox1->setObjectName("FileListBox1");
    DriveComboBox1 = new QComboBox(this);
    DriveComboBox1->setObjectName("DriveComboBox1");
    lblFolder = new QLabel(this);
    lblFolder->setObjectName("lblFolder");
    lblFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    BitBtn1 = new QPushButton(QStringLiteral("新建文件夹"), this);
    BitBtn1->setObjectName("BitBtn1");
    // Without auto-default buttons, Enter in the tree opens a folder and does not also press a
    // button of the dialog.
    BitBtn1->setAutoDefault(false);
    BitBtn2 = new QPushButton(QStringLiteral("确定&Y"), this);
    BitBtn2->setObjectName("BitBtn2");
    BitBtn2->setAutoDefault(false);

    m_layout = new QGridLayout(this);
    m_layout->addWidget(lblFolder, 0, 0, 1, 2);
    m_layout->addWidget(DirectoryListBox1, 1, 0);
    m_layout->addWidget(FileListBox1, 1, 1);
    m_layout->addWidget(DriveComboBox1, 2, 0);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    m_layout->addLayout(buttons, 2, 1);

    // The activated signal comes from the user's choice only, so openFolder can set the box's
    // index without ending up in this handler.
    connect(DriveComboBox1, &QComboBox::activated, this, &FolderPickerForm::DriveComboBox1Change);
    connect(DirectoryListBox1, &QTreeWidget::itemExpanded, this, &FolderPickerForm::expandFolder);
    // A double-click (or Enter) opens the folder: it becomes the one shown.
    connect(DirectoryListBox1, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *item) { DirectoryListBox1DblClick(item); });
    connect(BitBtn1, &QPushButton::clicked, this, &FolderPickerForm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::accept);

    // The box is filled first, because openFolder looks up the folder's volume in it.
    fillDrives();
    openFolder(nearestExisting(folder));
}

void FolderPickerForm::fillDrives()
{
    QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    std::sort(volumes.begin(), volumes.end(),
              [](const QStorageInfo &a, const QStorageInfo &b) { return a.rootPath() < b.rootPath(); });
    DriveComboBox1->clear();
    for (const QStorageInfo &volume : volumes) {
        const QString root = QDir::cleanPath(volume.rootPath());
        const QString label = volume.name();
        // The text may carry the volume's label, as in "/mnt/usb [DATA]", so the handlers read the
        // path from the item data.
        DriveComboBox1->addItem(label.isEmpty() || label == root ? root : QStringLiteral("%1 [%2]").arg(root, label),
                                root);
    }
}

void FolderPickerForm::DriveComboBox1Change(int index)
{
    const QString root = DriveComboBox1->itemData(index).toString();
    const QString refusal = VolumeRefusal(root);
    if (refusal.isEmpty()) {
        openFolder(root);
        return;
    }
    // Moves away before the message appears, so the box no longer shows the refused volume while
    // the user reads why.
    openFolder(SystemVolume);
    Dialogs::error(Title, refusal, this);
}

void FolderPickerForm::openFolder(const QString &folder)
{
    m_folder = folder;
    lblFolder->setText(folder);
    const QString root = volumeOf(folder);
    int drive = DriveComboBox1->findData(root);
    // A volume mounted after the box was filled is added at its end.
    if (drive < 0) {
        DriveComboBox1->addItem(root, root);
        drive = DriveComboBox1->count() - 1;
    }
    DriveComboBox1->setCurrentIndex(drive);

    QTreeWidgetItem *item = itemOf(folder);
    expandFolder(item);
    DirectoryListBox1->setCurrentItem(item);
    DirectoryListBox1->scrollToItem(item);
    refillFiles();
}

// The tree holds its volume's root, opened down to the folder.
QTreeWidgetItem *FolderPickerForm::itemOf(const QString &folder)
{
    const QString root = volumeOf(folder);
    QTreeWidgetItem *item = DirectoryListBox1->topLevelItem(0);
    // The tree is rebuilt only when the volume changes; otherwise the branches already read and
    // opened stay as they are.
    if (!item || pathOf(item) != root) {
        DirectoryListBox1->clear();
        item = folderItem(root, root);
        DirectoryListBox1->addTopLevelItem(item);
    }
    // The root "/" is its own separator, so one character is cut. For the root /mnt/usb, nine are
    // cut from /mnt/usb/a/b, leaving "a/b"; the root itself leaves nothing, and its own item is
    // returned.
    const QString below = root == SystemVolume ? folder.mid(1) : folder.mid(root.size() + 1);
    for (const QString &name : below.split('/', Qt::SkipEmptyParts)) {
        // The children must be read before the next name can be looked up among them.
        expandFolder(item);
        QTreeWidgetItem *next = nullptr;
        for (int i = 0; i < item->childCount() && !next; ++i)
            if (item->child(i)->text(0) == name)
                next = item->child(i);
        // Hidden folders are not listed in the tree, so for /home/x/.y/z the walk stops at x, and
        // the deepest item reached stands for the folder.
        if (!next)
            break;
        item = next;
    }
    return item;
}

// Its subfolders are read the first time it opens.
void FolderPickerForm::expandFolder(QTreeWidgetItem *item)
{
    if (item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator)
        loadChildren(item);
    // This emits itemExpanded, which calls this method once more; by then the children are read
    // and the item is open, so it ends there.
    item->setExpanded(true);
}

void FolderPickerForm::loadChildren(QTreeWidgetItem *item)
{
    // The old items are deleted, so pointers to anything below this item are invalid after the
    // call.
    qDeleteAll(item->takeChildren());
    const QString path = pathOf(item);
    const QStringList names = QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::LocaleAware);
    for (const QString &name : names)
        item->addChild(folderItem(QDir(path).filePath(name), name));
    // Marks the item as read, and takes the arrow away from a folder without subfolders.
    item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void FolderPickerForm::refillFiles()
{
    FileListBox1->clear();
    FileListBox1->addItems(QDir(m_folder).entryList(QDir::Files, QDir::Name | QDir::LocaleAware));
}

void FolderPickerForm::DirectoryListBox1DblClick(QTreeWidgetItem *item)
{
    if (item)
        openFolder(pathOf(item));
}

void FolderPickerForm::BitBtn1Click()
{
    const std::optional<QString> answer =
        Dialogs::prompt(QStringLiteral("新建文件夹"), QStringLiteral("新文件夹名称："), {}, false, this);
    const QString name = answer ? answer->trimmed() : QString();
    // Cancelling and entering a blank name both end here without a message.
    if (name.isEmpty())
        return;
    QDir here(m_folder);
    // A slash would make the name a path, and the two dot names stand for existing folders.
    if (name.contains('/') || name == "." || name == "..") {
        Dialogs::error(Title, QStringLiteral("“%1”不能作为文件夹名称！").arg(Quoted(name)), this);
        return;
    }
    // This is also true for a file of that name, which would block the new folder just the same.
    if (here.exists(name)) {
        Dialogs::error(Title, QStringLiteral("文件夹“%1”已经存在！").arg(Quoted(name)), this);
        return;
    }
    if (!here.mkdir(name)) {
        Dialogs::error(Title, QStringLiteral("不能在“%1”中新建文件夹，请检查是否可以写入！").arg(m_folder), this);
        return;
    }
    // The folder shown gets its new subfolder in the tree.
    QTreeWidgetItem *item = itemOf(m_folder);
    // Read again directly, because expandFolder skips a folder that was read before. The new
    // folder is not opened: m_folder stays where it was.
    loadChildren(item);
    item->setExpanded(true);
}
