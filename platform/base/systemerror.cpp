/*
 * Turns an errno value into operator wording through one switch, where codes that mean the same to
 * the operator share a text. The code is a parameter and errno itself is not read here, so a
 * caller has to save errno right after the failing step, before another call overwrites it.
 */
#include "platform/base/systemerror.h"

#include <cerrno>
#include <cstring>

QString SystemErrorText(int code)
{
    switch (code) {
    case ENOSPC:
        return QStringLiteral("磁盘已满");
    case EDQUOT:
        return QStringLiteral("磁盘空间已超过本用户的限额");
    case EROFS:
        return QStringLiteral("文件夹是只读的（所在的磁盘只能读取）");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有权限（文件夹或文件是只读的，或属于其他用户）");
    case ENOENT:
        return QStringLiteral("文件或文件夹不存在");
    case ENOTDIR:
        return QStringLiteral("路径中有一项不是文件夹");
    case EISDIR:
        return QStringLiteral("已有同名的文件夹");
    case EEXIST:
        return QStringLiteral("已有同名的文件");
    case ENAMETOOLONG:
        return QStringLiteral("文件名太长");
    case EINVAL:
        return QStringLiteral("文件名或路径不合法");
    case EFBIG:
        return QStringLiteral("文件超过了允许的大小");
    case EIO:
        return QStringLiteral("磁盘或网络读写出错");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("文件正被其他程序使用");
    // EMFILE is the limit of this process, ENFILE that of the whole system.
    case EMFILE:
    case ENFILE:
        return QStringLiteral("同时打开的文件太多");
    case ENOMEM:
        return QStringLiteral("内存不足");
    case ECONNREFUSED:
        return QStringLiteral("服务器拒绝连接（服务没有启动，或端口不对）");
    case ETIMEDOUT:
        return QStringLiteral("连接服务器超时");
    case EHOSTUNREACH:
    case EHOSTDOWN:
    case ENETUNREACH:
    case ENETDOWN:
        return QStringLiteral("网络不通，找不到服务器");
    case ECONNRESET:
    case ECONNABORTED:
    case EPIPE:
        return QStringLiteral("与服务器的连接断开了");
    case ENODEV:
    case ENXIO:
        return QStringLiteral("找不到服务器或共享");
    case ENOTEMPTY:
        return QStringLiteral("文件夹不是空的");
    default:
        return QStringLiteral("系统错误（代码 %1）").arg(code);
    }
}

QString SystemErrorDetail(int code)
{
    // strerror may reuse its buffer, so the text is copied into a QString at once. It goes in
    // last, so a percent sign in it is not taken for a placeholder.
    return QStringLiteral("errno %1: %2").arg(code).arg(QString::fromLocal8Bit(std::strerror(code)));
}
