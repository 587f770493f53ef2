#pragma once

#include <QString>

// The folder beside the program that holds the settings file, dat/, report/, path/
// and backup/: the executable's folder unless --home named another.
namespace ProgramFolder {
QString path();                 // always ends with '/'
void setPath(const QString &folder);
QString file(const QString &relative);
QString settingsFile();         // executable name without extension + ".ini"
QString settingsFileFor(const QString &executable);
}
