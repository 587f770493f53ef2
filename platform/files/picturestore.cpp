/*
 * Checks, reads, writes and deletes photos below a root that is either a local folder or an SMB
 * share, as m_share says. An operation splits the stored path into parts, then either goes through
 * Qt's file classes or asks Sessions for the share's context and calls libsmbclient through
 * function pointers loaded at first use. The sessions sit in one process-wide map keyed by server,
 * port and share, so SmbShare::connect and the stores work with the same ones. What goes wrong is
 * thrown as AppError, worded for the operator from the error number.
 */
#include "platform/files/picturestore.h"

#include "platform/base/abridged.h"
#include "platform/base/apperror.h"
#include "platform/base/systemerror.h"
#include "platform/files/inifile.h"
#include "platform/files/outputfile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLibrary>
#include <QMap>
#include <QMutex>
#include <QUrl>

#include <libsmbclient.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

ShareSettings ShareSettings::fromIniFile(const QString &iniFileName)
{
    const IniFile ini(iniFileName);
    ShareSettings s;
    // A missing key or text that is not a number gives 0, and shareUrl then leaves the port out of
    // the address.
    s.port = ini.readString("share", "port", "0").toInt();
    return s;
}

namespace {

// libsmbclient brings some hundred Samba libraries with it. Loaded at the
// first share access rather than linked, it costs the program's start nothing.
#define SMBC_FUNCTIONS(X)                                                                     \
    X(new_context) X(free_context) X(init_context) X(setDebug) X(setTimeout)                  \
    X(getOptionUserData) X(setOptionUserData) X(setFunctionAuthDataWithContext)               \
    X(setOptionNoAutoAnonymousLogin) X(setOptionUseKerberos) X(setOptionFallbackAfterKerberos) \
    X(setOptionUseCCache) X(getFunctionOpendir) X(getFunctionClosedir) X(getFunctionStat)     \
    X(getFunctionOpen) X(getFunctionRead) X(getFunctionWrite) X(getFunctionClose)             \
    X(getFunctionUnlink) X(getFunctionMkdir)

// One pointer for each name in the list, typed after the header's declaration: X(getFunctionRead)
// becomes a member getFunctionRead of the type of &::smbc_getFunctionRead. decltype does not
// evaluate the name, so nothing has to be linked.
struct SmbClient
{
#define SMBC_POINTER(name) decltype(&::smbc_##name) name = nullptr;
    SMBC_FUNCTIONS(SMBC_POINTER)
#undef SMBC_POINTER
};

// Throws AppError when the library or one of its functions is missing; the
// next share access tries again.
const SmbClient &smb()
{
    // A static whose initializer throws stays uninitialized, which is why the next call runs the
    // lambda again. Once it has succeeded, later calls just return the filled table.
    static const SmbClient client = [] {
        // The 0 is the library's major version, so the loader looks for libsmbclient.so.0.
        // Destroying the QLibrary object does not unload the library, so the pointers stay valid
        // after the lambda returns.
        QLibrary library(QStringLiteral("smbclient"), 0);
        if (!library.load())
            throw AppError(QStringLiteral("无法载入网络共享组件 libsmbclient：%1").arg(library.errorString()));
        SmbClient loaded;
#define SMBC_RESOLVE(name)                                                                        \
        loaded.name = reinterpret_cast<decltype(loaded.name)>(library.resolve("smbc_" #name));     \
        if (!loaded.name)                                                                         \
            throw AppError(QStringLiteral("网络共享组件 libsmbclient 缺少 smbc_%1").arg(QLatin1String(#name)));
        // Looks up "smbc_" plus the member's name for the whole list. One missing function throws
        // here, so callers need not test a pointer for null.
        SMBC_FUNCTIONS(SMBC_RESOLVE)
#undef SMBC_RESOLVE
        return loaded;
    }();
    return client;
}

// Why the share refused, in words for the operator; the system's own words
// go behind the details button.
AppError storeError(const QString &what, int code)
{
    // The server refuses an account it does not know or whose password is wrong as it refuses a file.
    const QString why = code == EACCES || code == EPERM ? QStringLiteral("用户名或密码不对，或没有访问权限")
                                                        : SystemErrorText(code);
    return AppError(QStringLiteral("%1：%2。").arg(what, why), SystemErrorDetail(code));
}

// Why the photo folder on this PC refused: a folder has no account, only
// rights, room and a place.
AppError folderError(const QString &what, int code)
{
    return AppError(QStringLiteral("%1：%2。").arg(what, SystemErrorText(code)), SystemErrorDetail(code));
}

// "\\server\share\more" or "//server/share" as its parts; empty parts dropped.
QStringList uncParts(const QString &unc)
{
    // "\\srv\photos\2024" gives srv, photos, 2024; blank text gives an empty list, which callers
    // have to check before they index it.
    QString text = unc.trimmed();
    text.replace('\\', '/');
    return text.split('/', Qt::SkipEmptyParts);
}

// Server and share names ignore case in SMB, so both are lowered: "SRV", "Photos" and port 0 give
// "srv:0/photos", the same key as for "srv" and "photos".
QString sessionKey(const QString &server, const QString &share, int port)
{
    return QStringLiteral("%1:%2/%3").arg(server.toLower()).arg(port).arg(share.toLower());
}

struct Account
{
    QByteArray workgroup, user, password;
};

// Fills a buffer of the library and ends it with a zero byte, cutting what does not fit: with size
// 4, "abcdef" is stored as "abc".
void copyField(const QByteArray &value, char *buffer, int size)
{
    if (size <= 0)
        return;
    const int n = qMin(int(value.size()), size - 1);
    std::memcpy(buffer, value.constData(), size_t(n));
    buffer[n] = '\0';
}

// libsmbclient calls this when it needs an account. The server and share names it passes are
// ignored, because a context answers with the one account set as its user data.
void authenticate(SMBCCTX *context, const char *, const char *, char *workgroup, int workgroupSize,
                  char *user, int userSize, char *password, int passwordSize)
{
    const auto *account = static_cast<const Account *>(smb().getOptionUserData(context));
    if (!account)
        return;
    // Without a domain in the user name, the workgroup the library put into the buffer stays.
    if (!account->workgroup.isEmpty())
        copyField(account->workgroup, workgroup, workgroupSize);
    copyField(account->user, user, userSize);
    copyField(account->password, password, passwordSize);
}

// One libsmbclient context with the account it answers the server with.
class Session
{
public:
    Session(const QString &user, const QString &password)
        : m_userText(user), m_passwordText(password)
    {
        // "DOMAIN\user" names the account's domain.
        const int slash = user.indexOf('\\');
        // "OFFICE\anna" has its backslash at 6: left(6) is the workgroup OFFICE, mid(7) the user
        // anna. Plain "anna" leaves the workgroup empty.
        m_account.workgroup = slash < 0 ? QByteArray() : user.left(slash).toUtf8();
        m_account.user = (slash < 0 ? user : user.mid(slash + 1)).toUtf8();
        m_account.password = password.toUtf8();
        m_context = smb().new_context();
        if (!m_context)
            throw storeError(QStringLiteral("无法建立网络共享连接"), errno);
        smb().setDebug(m_context, 0);
        // In milliseconds: a server that does not answer can hold the calling thread this long at
        // a wait.
        smb().setTimeout(m_context, 10000);
        // The context keeps this address, not a copy, so m_account has to stay where it is for as
        // long as the context lives; the deleted copy operations see to that.
        smb().setOptionUserData(m_context, &m_account);
        smb().setFunctionAuthDataWithContext(m_context, authenticate);
        // Without this the library could fall back to an anonymous login, and a wrong password
        // would not show as a refusal.
        smb().setOptionNoAutoAnonymousLogin(m_context, true);
        smb().setOptionUseKerberos(m_context, false);
        smb().setOptionFallbackAfterKerberos(m_context, true);
        smb().setOptionUseCCache(m_context, false);
        if (!smb().init_context(m_context)) {
            // The number is kept before free_context can change errno. The context is freed by
            // hand because the destructor does not run for an object whose constructor throws.
            const int code = errno;
            smb().free_context(m_context, 1);
            throw storeError(QStringLiteral("无法建立网络共享连接"), code);
        }
    }
    // The 1 closes connections and files still in use. m_account is destroyed after this body, so
    // it outlives the context that points to it.
    ~Session() { smb().free_context(m_context, 1); }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Compares the texts as they were given, domain included; a changed password therefore leads
    // to a new session.
    bool sameAccount(const QString &user, const QString &password) const
    {
        return user == m_userText && password == m_passwordText;
    }
    SMBCCTX *context() const { return m_context; }

private:
    QString m_userText, m_passwordText;
    Account m_account;
    SMBCCTX *m_context = nullptr;
};

// The open sessions, by share. The program reaches shares from its one
// user-interface thread; the lock keeps the map sound all the same.
class Sessions
{
public:
    static Sessions &instance()
    {
        static Sessions sessions;
        return sessions;
    }

    // The share's session under this account, opened when it has none or another account.
    SMBCCTX *session(const QString &key, const QString &user, const QString &password)
    {
        // The returned context belongs to the map and is good until its key is dropped or opened
        // under another account. Callers fetch it anew for an operation rather than keep it.
        QMutexLocker lock(&m_mutex);
        auto it = m_sessions.find(key);
        if (it != m_sessions.end() && (*it)->sameAccount(user, password))
            return (*it)->context();
        // Built before the map is touched: if it throws, the old entry stays. The insert then
        // replaces a session of another account, which frees that context.
        auto session = std::make_shared<Session>(user, password);
        m_sessions.insert(key, session);
        return session->context();
    }

    void drop(const QString &key)
    {
        QMutexLocker lock(&m_mutex);
        m_sessions.remove(key);
    }

private:
    QMutex m_mutex;
    QMap<QString, std::shared_ptr<Session>> m_sessions;
};

QString shareUrl(const QString &server, int port, const QStringList &path)
{
    QString url = QStringLiteral("smb://") + server;
    if (port > 0)
        url += ':' + QString::number(port);
    for (const QString &part : path)
        url += '/' + QString::fromLatin1(QUrl::toPercentEncoding(part));
    return url;
}

}

namespace SmbShare {

void connect(const QString &uncShare, const QString &user, const QString &password, int port)
{
    const QStringList parts = uncParts(uncShare);
    // Both a server and a share are needed, as they make up the session's key.
    if (parts.size() < 2)
        throw AppError(QStringLiteral("网络共享名称不对：%1").arg(Abridged(uncShare)));
    const QString key = sessionKey(parts[0], parts[1], port);
    // Dropping first forces a new context even for the same account, so the server is asked again
    // instead of an old login being reused.
    Sessions::instance().drop(key);
    SMBCCTX *context = Sessions::instance().session(key, user, password);
    // Listing the share makes the server check the account now.
    const QByteArray url = shareUrl(parts[0], port, parts.mid(1)).toUtf8();
    SMBCFILE *dir = smb().getFunctionOpendir(context)(context, url.constData());
    if (!dir) {
        // Taken before drop, which frees the context and may change errno. The drop keeps a
        // refused account from staying in the map.
        const int code = errno;
        Sessions::instance().drop(key);
        throw storeError(QStringLiteral("无法连接网络共享 %1").arg(Abridged(uncShare)), code);
    }
    smb().getFunctionClosedir(context)(context, dir);
}

// The port has to be the one given to connect, since it is part of the key. A name without a share
// is ignored.
void disconnect(const QString &uncShare, int port)
{
    const QStringList parts = uncParts(uncShare);
    if (parts.size() >= 2)
        Sessions::instance().drop(sessionKey(parts[0], parts[1], port));
}

}

namespace {

// One file operation on a share: the context of the share's session and the file's address.
struct ShareFile
{
    // Owned by Sessions, not by this struct: use it at once and do not keep it past a drop of the
    // session.
    SMBCCTX *context;
    QByteArray url;
    QString display;
};

// Being [[noreturn]], it can end functions such as exists and remove without a return value after
// it.
[[noreturn]] void fail(const QString &what, const QString &location, int code)
{
    throw storeError(QStringLiteral("%1 %2 失败").arg(what, Abridged(location)), code);
}

}

PictureStore PictureStore::localFolder(const QString &folder)
{
    PictureStore store;
    store.m_folder = QDir::fromNativeSeparators(folder);
    // The closing slash lets location append a relative path as it is: "/data/pics" becomes
    // "/data/pics/".
    if (!store.m_folder.endsWith('/'))
        store.m_folder += '/';
    return store;
}

// "\\srv\photos\2024" gives server srv and root photos, 2024. A root of just "\\srv" is accepted
// as well; the first part of a stored path then names the share. Nothing is connected here, the
// first operation opens the session.
PictureStore PictureStore::share(const QString &root, const QString &user, const QString &password, int port)
{
    const QStringList parts = uncParts(root);
    if (parts.isEmpty())
        throw AppError(QStringLiteral("图片共享路径不对：%1").arg(Abridged(root)));
    PictureStore store;
    store.m_share = true;
    store.m_server = parts[0];
    store.m_rootPath = parts.mid(1);
    store.m_user = user;
    store.m_password = password;
    store.m_port = port;
    return store;
}

// Takes either kind of slash and drops empty parts, so "\2024\1.jpg" stays relative to the root as
// 2024, 1.jpg. A part that is exactly ".." throws, because it would lead upwards out of the root;
// a name like "a..b" passes.
QStringList PictureStore::components(const QString &storedPath) const
{
    const QStringList parts = uncParts(storedPath);
    for (const QString &part : parts)
        if (part == "..")
            throw AppError(QStringLiteral("图片路径不对：%1").arg(storedPath));
    if (parts.isEmpty())
        throw AppError(QStringLiteral("图片路径为空"));
    return parts;
}

// With the folder "/data/pics/", "2024\1.jpg" becomes "/data/pics/2024/1.jpg". For a share it is
// the encoded smb address, which holds neither user nor password.
QString PictureStore::location(const QString &storedPath) const
{
    if (!m_share)
        return m_folder + components(storedPath).join('/');
    return shareUrl(m_server, m_port, m_rootPath + components(storedPath));
}

namespace {

ShareFile shareFile(const QString &server, int port, const QStringList &path, const QString &user,
                    const QString &password)
{
    if (path.isEmpty())
        throw AppError(QStringLiteral("图片路径缺少共享名"));
    // The first part is the share, whether it came from the root or from the stored path. A
    // session is opened here when none fits, so this can throw for a connection as well as for a
    // file.
    SMBCCTX *context = Sessions::instance().session(sessionKey(server, path[0], port), user, password);
    const QString url = shareUrl(server, port, path);
    return {context, url.toUtf8(), url};
}

}

// True for a folder of that name too, on both branches.
bool PictureStore::exists(const QString &storedPath) const
{
    if (!m_share)
        return QFileInfo::exists(location(storedPath));
    const ShareFile file = shareFile(m_server, m_port, m_rootPath + components(storedPath), m_user, m_password);
    struct stat info {};
    if (smb().getFunctionStat(file.context)(file.context, file.url.constData(), &info) == 0)
        return true;
    // These two numbers alone mean "not there". Other errors throw, so that a share out of reach
    // is not taken for a missing photo.
    if (errno == ENOENT || errno == ENOTDIR)
        return false;
    fail(QStringLiteral("查看"), file.display, errno);
}

QByteArray PictureStore::read(const QString &storedPath) const
{
    if (!m_share) {
        QFile file(location(storedPath));
        // Cleared so that an old number is not reported; if the open fails and errno is still 0,
        // EIO is told instead.
        errno = 0;
        if (!file.open(QIODevice::ReadOnly))
            throw folderError(QStringLiteral("不能读取照片文件 %1").arg(file.fileName()), errno ? errno : EIO);
        return file.readAll();
    }
    const ShareFile file = shareFile(m_server, m_port, m_rootPath + components(storedPath), m_user, m_password);
    SMBCFILE *handle = smb().getFunctionOpen(file.context)(file.context, file.url.constData(), O_RDONLY, 0);
    if (!handle)
        fail(QStringLiteral("读取"), file.display, errno);
    QByteArray data;
    char buffer[65536];
    for (;;) {
        // A read may bring less than the buffer holds, so the loop goes on until 0 marks the end:
        // 100000 bytes could come as 65536, 34464 and 0.
        const ssize_t n = smb().getFunctionRead(file.context)(file.context, handle, buffer, sizeof buffer);
        if (n < 0) {
            // Kept because the close that follows may overwrite errno.
            const int code = errno;
            smb().getFunctionClose(file.context)(file.context, handle);
            fail(QStringLiteral("读取"), file.display, code);
        }
        if (n == 0)
            break;
        data.append(buffer, n);
    }
    smb().getFunctionClose(file.context)(file.context, handle);
    return data;
}

QImage PictureStore::readImage(const QString &storedPath) const
{
    QByteArray data = read(storedPath);
    // The buffer reads from data without copying it, so data has to outlive the reader. With no
    // file name to go by, the format is found from the bytes.
    QBuffer buffer(&data);
    QImageReader reader(&buffer);
    QImage image = reader.read();
    if (image.isNull())
        throw AppError(QStringLiteral("%1 不是图片文件，或图片已损坏。").arg(location(storedPath)), reader.errorString());
    return image;
}

void PictureStore::write(const QString &storedPath, const QByteArray &data) const
{
    if (!m_share) {
        // A failed write leaves the file of that name as it was.
        const QString fileName = location(storedPath);
        try {
            OutputFile file(fileName);
            file.put(data);
            file.commit();
        } catch (const FileError &error) {
            // A FileError without a system number carries 0, which has no error text; EIO stands
            // in. The message is worded anew to name the photo folder.
            const int code = error.code() ? error.code() : EIO;
            throw AppError(QStringLiteral("不能写入照片文件夹 %1：%2。照片文件：%3")
                               .arg(QFileInfo(fileName).path(), SystemErrorText(code), fileName),
                           SystemErrorDetail(code));
        }
        return;
    }
    const ShareFile file = shareFile(m_server, m_port, m_rootPath + components(storedPath), m_user, m_password);
    SMBCFILE *handle = smb().getFunctionOpen(file.context)(file.context, file.url.constData(),
                                                          O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!handle)
        fail(QStringLiteral("写入"), file.display, errno);
    qsizetype written = 0;
    // Continues after a partial write; empty data skips the loop and leaves an empty file.
    while (written < data.size()) {
        const ssize_t n = smb().getFunctionWrite(file.context)(file.context, handle, data.constData() + written,
                                                              size_t(data.size() - written));
        // A result of 0 counts as a failure too, or the loop would never end.
        if (n <= 0) {
            const int code = n < 0 ? errno : EIO;
            smb().getFunctionClose(file.context)(file.context, handle);
            fail(QStringLiteral("写入"), file.display, code);
        }
        written += n;
    }
    // A write error may show only at the close, so its result decides whether the photo was
    // stored.
    if (smb().getFunctionClose(file.context)(file.context, handle) != 0)
        fail(QStringLiteral("写入"), file.display, errno);
}

// False means that there was nothing to delete; a file that is there but cannot be deleted throws.
bool PictureStore::remove(const QString &storedPath) const
{
    if (!m_share) {
        QFile file(location(storedPath));
        if (!file.exists())
            return false;
        errno = 0;
        if (!file.remove())
            throw folderError(QStringLiteral("不能删除照片文件 %1").arg(file.fileName()), errno ? errno : EIO);
        return true;
    }
    const ShareFile file = shareFile(m_server, m_port, m_rootPath + components(storedPath), m_user, m_password);
    if (smb().getFunctionUnlink(file.context)(file.context, file.url.constData()) == 0)
        return true;
    // No separate check beforehand on a share: the unlink itself tells that the file is missing.
    if (errno == ENOENT)
        return false;
    fail(QStringLiteral("删除"), file.display, errno);
}

// Makes the last level alone, so the parent has to exist: "2024\05" needs 2024 first. A folder
// already there counts as success.
void PictureStore::makeFolder(const QString &storedFolder) const
{
    if (!m_share) {
        const QString path = location(storedFolder);
        if (QFileInfo(path).isDir())
            return;
        errno = 0;
        if (!QDir().mkdir(path))
            throw folderError(QStringLiteral("不能建立照片文件夹 %1").arg(path), errno ? errno : EIO);
        return;
    }
    const ShareFile file = shareFile(m_server, m_port, m_rootPath + components(storedFolder), m_user, m_password);
    struct stat info {};
    // A plain file of that name, or a stat that fails, goes on to the mkdir, whose error is the
    // one reported.
    if (smb().getFunctionStat(file.context)(file.context, file.url.constData(), &info) == 0 && S_ISDIR(info.st_mode))
        return;
    if (smb().getFunctionMkdir(file.context)(file.context, file.url.constData(), 0755) != 0)
        fail(QStringLiteral("创建文件夹"), file.display, errno);
}
