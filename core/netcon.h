#pragma once

#include "platform/files/picturestore.h"

#include <QString>

// Connects the photo share ("\\server\path") under an account; true when the
// server accepted it. A refusal (wrong password, unknown share, server out of
// reach) throws AppError with the system's code and message.
bool ConnectShare(const QString &remoteName, const QString &user, const QString &password);
// Drops the share's connection; dropping one that does not exist is no error.
void DisconnectShare(const QString &remoteName);

// The share the goods pictures live on when the settings say so: ss_scml + "\path".
QString PhotoShareName();
// Where the goods pictures live: the photo share under ss_scml with the
// account ss_scyh/ss_scmm when ss_sfwl is not "否", else the program folder.
// Stored picture paths ("path\80001\1.jpg") are relative to it.
PictureStore PictureBase();
