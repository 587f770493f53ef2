#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QGridLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The folder pickers of the backup window: a box of the mounted volumes, the
// folder tree of the chosen volume, the files of the folder shown, "新建文件夹"
// and "确定&Y", which ends the dialog with the folder shown. A volume a backup
// cannot go to is refused when chosen, and the picker goes back to the
// system volume.
class FolderPickerForm : public QDialog
{
    Q_OBJECT

public:
    // The folder shown: the one opened last (double-click or Enter in the tree).
    QString Folder() const { return m_folder; }

    QComboBox *DriveComboBox1;
    QTreeWidget *DirectoryListBox1;
    QListWidget *FileListBox1;
    QLabel *lblFolder;           // the folder shown
    QPushButton *BitBtn1;        // 新建文件夹
    QPushButton *BitBtn2;        // 确定&Y

protected:
    // Opens on `folder`, or on the nearest folder above it that exists.
    FolderPickerForm(const QString &caption, const QString &folder, QWidget *owner);

    QGridLayout *m_layout;

private:
    void fillDrives();
    void DriveComboBox1Change(int index);
    void DirectoryListBox1DblClick(QTreeWidgetItem *item);
    void BitBtn1Click();
    void openFolder(const QString &folder);
    QTreeWidgetItem *itemOf(const QString &folder);
    void expandFolder(QTreeWidgetItem *item);
    void loadChildren(QTreeWidgetItem *item);
    void refillFiles();

    QString m_folder;
};

// Why a backup cannot go onto the volume mounted at `root`, as the picker
// tells it; empty when it can.
QString VolumeRefusal(const QString &root);
