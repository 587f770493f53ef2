/*
 * Hands the share tests the Samba server's details from the environment, reading a variable anew
 * on each call. Ask unavailableReason() first, since the other functions answer an unset variable
 * with an empty text or 0.
 */
#include "testshare.h"

#include <QtGlobal>

namespace TestShare {

QString unavailableReason()
{
    // An empty value counts as unset; the first such name is reported.
    for (const char *name : {"CHENGHE_SMB_HOST", "CHENGHE_SMB_PORT", "CHENGHE_SMB_SHARE", "CHENGHE_SMB_USER",
                             "CHENGHE_SMB_PASSWORD", "CHENGHE_SMB_FOLDER"})
        if (qEnvironmentVariable(name).isEmpty())
            return QStringLiteral("the photo share tests need the Samba server that ./test.sh starts "
                                  "(%1 is not set)").arg(QLatin1String(name));
    return {};
}

QString host() { return qEnvironmentVariable("CHENGHE_SMB_HOST"); }
int port() { return qEnvironmentVariableIntValue("CHENGHE_SMB_PORT"); }
QString share() { return qEnvironmentVariable("CHENGHE_SMB_SHARE"); }
QString user() { return qEnvironmentVariable("CHENGHE_SMB_USER"); }
QString password() { return qEnvironmentVariable("CHENGHE_SMB_PASSWORD"); }
QString folder() { return qEnvironmentVariable("CHENGHE_SMB_FOLDER"); }
QString serverRoot() { return QStringLiteral("\\\\") + host(); }

}
