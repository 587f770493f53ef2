#pragma once

#include <QString>

// The folder beside the program that holds the settings file, dat/, report/, path/
// and backup/: the executable's folder unless --home named another.
namespace ProgramFolder {
QString path();                 // always ends with '/'
void setPath(const QString &folder);
QString file(const QString &relative);
QString settingsFile();         // executable name without extension + ".ini"
// The folder of the executable, where the build puts what the program ships
// (report/ templates, 导入模板/).
QString shippedPath();          // always ends with '/'
void setShippedPath(const QString &folder);   // empty: the executable's folder
// A shipped file: the program folder's own when it has one, else the shipped
// one; the program folder's name when neither exists.
QString shippedFile(const QString &relative);
// Copies the shipped files of `folder` that the program folder lacks into it;
// a file already there (an edited template) is kept. Returns the names
// copied; throws AppError when one cannot be copied.
QStringList completeShipped(const QString &folder);
QString settingsFileFor(const QString &executable);
}
