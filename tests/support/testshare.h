#pragma once

#include <QString>

// The private Samba server that test.sh starts on loopback, found through
// CHENGHE_SMB_HOST, CHENGHE_SMB_PORT, CHENGHE_SMB_SHARE, CHENGHE_SMB_USER,
// CHENGHE_SMB_PASSWORD and CHENGHE_SMB_FOLDER (the share's folder on disk).
namespace TestShare {

// Empty when the server was given, else why the share tests cannot run.
QString unavailableReason();
QString host();
int port();
QString share();
QString user();
QString password();
QString folder();
// "\\host", as the settings hold the server after a login.
QString serverRoot();

}
