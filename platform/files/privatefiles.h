#pragma once

#include <QFileDevice>
#include <QString>

// The settings file (it may hold passwords), the databases and their backups
// are for the user the program runs as: files readable and writable by their
// owner only, folders the program makes for them open to their owner only.
constexpr QFileDevice::Permissions OwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions OwnerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Makes the folder with the parents it lacks, each one made here for its
// owner only; a folder already there keeps its permissions. False when the
// folder is not there afterwards.
bool MakePrivateFolder(const QString &path);

// Restricts an existing file to its owner; false when that failed.
bool MakeFilePrivate(const QString &fileName);

// Takes the group's and others' rights off one file or folder (not off what
// a folder holds), where it has any; the owner's own rights stay. A link is
// left alone. False when some remain.
bool MakeEntryPrivate(const QString &path);

// Takes the group's and others' rights off the folder and off everything
// inside it, at any depth, where they have any; the owner's own rights stay
// as they are (a file made read-only stays read-only). Links are left alone,
// and so is what they point to. Returns what could not be restricted; a
// folder that is not there is nothing to restrict.
QStringList MakeFolderContentsPrivate(const QString &folder);
