/*
 * Applies the program's settings to the photo share. Connecting, disconnecting and opening the
 * picture share all use the port that sharePort reads from the settings file on each call.
 */
#include "core/netcon.h"

#include "core/Global.h"
#include "platform/base/programfolder.h"

namespace {

// The SMB port of the settings file's [share] section (0: the standard port).
int sharePort()
{
    // Works before Settings exists by falling back to the default settings file; PhotoShareName
    // and PictureBase need Settings to be set.
    return ShareSettings::fromIniFile(Settings ? Settings->IniFileName : ProgramFolder::settingsFile()).port;
}

}

bool ConnectShare(const QString &remoteName, const QString &user, const QString &password)
{
    SmbShare::connect(remoteName, user, password, sharePort());
    return true;
}

void DisconnectShare(const QString &remoteName)
{
    SmbShare::disconnect(remoteName, sharePort());
}

QString PhotoShareName()
{
    return Settings->ss_scml + QStringLiteral("\\path");
}

PictureStore PictureBase()
{
    if (Settings->ss_sfwl != QStringLiteral("否"))
        return PictureStore::share(Settings->ss_scml, Settings->ss_scyh, Settings->ss_scmm, sharePort());
    return PictureStore::localFolder(ProgramFolder::path());
}
