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

// True when the entry (not what a link names) belongs to the user the
// program runs as.
bool OwnedByThisUser(const QString &path);

// True when the entry (not what a link names) is a file its group or others
// may read.
bool OthersMayRead(const QString &path);

// Takes the group's and others' rights off one file or folder of the
// program's (not off what a folder holds), where it has any; the owner's own
// rights and the set-ID and sticky bits stay. A link is left alone. False
// when it is a file that others can still read afterwards.
bool MakeEntryPrivate(const QString &path);

// Takes the group's and others' rights off a folder of the program's and off
// everything inside it, at any depth, where they have any; the owner's own
// rights stay as they are (a file made read-only stays read-only). A folder
// that is itself a link is followed: the folder it leads to is the program's.
// Links inside are left alone, and so is what they point to. Returns the
// files that others can still read afterwards; a folder that is not there is
// nothing to restrict.
QStringList MakeFolderContentsPrivate(const QString &folder);
