#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// The [share] section of the settings file, owned by this layer: what reaching
// the photo share needs beyond its name and account.
struct ShareSettings
{
    int port = 0;   // 0: the standard SMB port

    static ShareSettings fromIniFile(const QString &iniFileName);
};

// Sessions with SMB shares through libsmbclient, one per share ("\\server\share"),
// each under its own account. A session is opened on demand by a PictureStore,
// or explicitly, which checks the account against the server at once.
namespace SmbShare {
// Opens the share under this account, replacing a session the share had.
// Throws AppError saying in words why the server refused (a wrong password,
// a server that does not answer ...), the system's own words in its detail.
void connect(const QString &uncShare, const QString &user, const QString &password, int port = 0);
// Drops the share's session; a share without one is left as it is.
void disconnect(const QString &uncShare, int port = 0);
}

// Goods pictures by their stored path ("path\80001\1.jpg", either separator),
// under a local folder or on the shares of a server, where the stored path's
// first folder names the share. Every failure throws AppError naming the file
// or folder, and why: a folder on this PC by its rights, room or absence, a
// share also by the account it was reached with.
class PictureStore
{
public:
    // Pictures under a folder on this PC.
    static PictureStore localFolder(const QString &folder);
    // Pictures on a server: `root` is "\\server" (a further "\folder" is put in
    // front of every stored path), reached under the given account.
    static PictureStore share(const QString &root, const QString &user, const QString &password,
                              int port = 0);

    bool isShare() const { return m_share; }
    // The file a stored path names: a local path, or an smb:// address.
    QString location(const QString &storedPath) const;

    bool exists(const QString &storedPath) const;
    QByteArray read(const QString &storedPath) const;
    QImage readImage(const QString &storedPath) const;   // throws when it is no picture
    // Writes the file whole, replacing one of that name; its folder must exist.
    void write(const QString &storedPath, const QByteArray &data) const;
    // False when there was no such file.
    bool remove(const QString &storedPath) const;
    // Creates the folder when it is missing; its parent must exist.
    void makeFolder(const QString &storedFolder) const;

private:
    PictureStore() = default;
    QStringList components(const QString &storedPath) const;   // throws on ".."

    bool m_share = false;
    QString m_folder;          // local: ends with '/'
    QString m_server;          // share: host name or address
    QStringList m_rootPath;    // share: folders of the root after the server
    QString m_user, m_password;
    int m_port = 0;
};
