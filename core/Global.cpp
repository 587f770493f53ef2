/*
 * Keeps the program's settings as text fields that are read from the INI file on construction and
 * written back on destruction. Loading and saving both walk one table, expanded from TGLOBAL_KEYS,
 * whose member pointers tie each key name to its field, so a new key needs an entry in that macro.
 */
#include "core/Global.h"

#include "platform/base/apperror.h"
#include "platform/base/programfolder.h"
#include "platform/files/inifile.h"
#include "platform/ui/dialogs.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

TGlobal *Settings = nullptr;

namespace {

struct Key
{
    const char *name;
    const char *defaultValue;
    QString TGlobal::*field;
};

#define TGLOBAL_ENTRY(key, defaultValue) Key{#key, defaultValue, &TGlobal::key},
const Key keys[] = {TGLOBAL_KEYS(TGLOBAL_ENTRY)};
#undef TGLOBAL_ENTRY

// Adding or removing a key in the macro stops the build until this count is changed too.
static_assert(std::size(keys) == 58);

const Key &keyNamed(const char *name)
{
    for (const Key &key : keys)
        if (qstrcmp(key.name, name) == 0)
            return key;
    throw AppError(QStringLiteral("unknown setting %1").arg(QLatin1String(name)));
}

}

TGlobal::TGlobal()
    : TGlobal(ProgramFolder::settingsFile())
{
}

TGlobal::TGlobal(const QString &iniFileName)
    : IniFileName(iniFileName)
{
    LoadSettings();
}

TGlobal::~TGlobal()
{
    // An exception leaving a destructor would end the program, so a failed save is shown as a
    // message.
    try {
        SaveSettings();
    } catch (const AppError &error) {
        Dialogs::message(error);
    }
}

void TGlobal::LoadSettings()
{
    const IniFile ini(IniFileName);
    for (const Key &key : keys)
        this->*key.field = ini.readString("judge", key.name, QString::fromUtf8(key.defaultValue));
}

void TGlobal::SaveSettings()
{
    IniFile ini(IniFileName);
    auto write = [&](const Key &key) {
        ini.writeString("Judge", key.name, this->*key.field);
    };
    for (const Key &key : keys) {
        // The company phone goes out before the company address.
        if (key.field == &TGlobal::strgsdz)
            write(keyNamed("strgsdh"));
        if (key.field != &TGlobal::strgsdh)
            write(key);
        if (key.field == &TGlobal::ss_ws)
            write(keyNamed("str_server"));
    }
    ini.save();
}

QString SingleLine(const QString &text)
{
    // Splitting at either character turns "\r\n" into an empty part, which is dropped: "\r\n  \n
    // D:\data \nx" gives "D:\data".
    static const QRegularExpression lineBreak(QStringLiteral("[\r\n]"));
    const QStringList lines = text.split(lineBreak, Qt::SkipEmptyParts);
    const auto first = std::find_if(lines.cbegin(), lines.cend(), [](const QString &line) {
        return !line.trimmed().isEmpty();
    });
    return first == lines.cend() ? QString() : first->trimmed();
}
