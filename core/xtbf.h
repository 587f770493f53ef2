#pragma once

#include <QString>
#include <QWidget>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "数据备份与恢复": copies the local working file dat/djdb.mdb, and with the
// embedded database the business file dat/sbzldb.db, into a folder by hand,
// lets the super user put a saved copy of either back in its place, and sets
// the folder of the automatic copy made at every exit. A child window of the main
// window; it deletes itself when closed.
class TFormxtbf : public QWidget
{
    Q_OBJECT

public:
    explicit TFormxtbf(QWidget *parent = nullptr);

    QRadioButton *RadioButton1;   // 备份到系统默认路径
    QRadioButton *RadioButton2;   // 备份到指定路径
    QLineEdit *Edit1;             // the backup folder
    QPushButton *BitBtn4;         // picks the backup folder
    QRadioButton *rb3;            // restore: the file to put back
    QLineEdit *Edit2;             // the file to restore
    QPushButton *BitBtn5;         // picks the file to restore
    QPushButton *spb1;            // 备份
    QPushButton *spb2;            // 恢复
    QPushButton *spSkinButton3;   // 返回
    QGroupBox *autoBackupGroup;
    QLineEdit *Edit213;           // the automatic-backup folder
    QPushButton *BitBtn151;       // 选择备份目录

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void FormClose();
    void makeAutoBackupCopiesPrivate();
    void RadioButton1Click();
    void RadioButton2Click();
    void rb3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn151Click();
    void BitBtn1Click();   // the backup
    void BitBtn2Click();   // the restore
    void focusMoved(QWidget *now);
    void closeWindow();
    void busy(const QString &text);
    void notBusy();

    bool m_shown = false;
    bool m_superUser = false;
};

// The open backup window (the window registry keeps it).
extern TFormxtbf *Formxtbf;

// The local working file dat/djdb.mdb of the program folder.
QString LocalFileName();
// True when both name the same folder, however spelled (links, "..", a trailing separator).
bool SameFolder(const QString &a, const QString &b);
// True when the file is a working file of this program: a sound SQLite file
// holding the schema version and every table of the local store.
bool IsLocalWorkingFile(const QString &fileName);
// The same for the embedded business database and the shared store's tables.
bool IsBusinessDatabaseFile(const QString &fileName);
// The embedded business database file; empty when the business database is a
// PostgreSQL server (its own tools back it up).
QString BusinessFileName();
// Copies the business file into the folder under its own name ("sbzldb.db"),
// consistently while connections hold it; nothing with PostgreSQL. Throws AppError.
void BackupBusinessFile(const QString &folder, const QString &prefix = {});
// Copies a file whole: the copy is written under a temporary name beside the
// target and replaces a file of that name only once complete. Throws AppError.
void CopyFileWhole(const QString &source, const QString &target);
// Copies the local working file into the folder as "djdb.mdb", its connection
// adobd closed meanwhile and opened again. Throws AppError.
void BackupLocalFile(const QString &folder);
// Puts a saved copy in place of the local working file, keeping the replaced
// file beside it as "djdb.mdb.<yyyyMMddHHmmss>.bak"; adobd is opened again on
// the new file. On failure the old file stays in place, adobd is opened on it
// as it was, and AppError is thrown. Returns the name of the kept file.
QString RestoreLocalFile(const QString &copy);
// Puts a saved copy of the business database in place of the embedded one,
// keeping the replaced content beside it as "sbzldb.db.<yyyyMMddHHmmss>.bak";
// adoconn is closed meanwhile and opened again. On failure the database keeps
// what it held and AppError is thrown. Returns the name of the kept file.
QString RestoreBusinessFile(const QString &copy);
