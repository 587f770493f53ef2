// Writes the ten-year shop into the shared database of a program folder, so
// that the program can be tried on it by hand (./run.sh --home FOLDER):
//
//   tenyearshop FOLDER [--seed N] [--small | --years N]
//
// The folder's settings file chooses the database as for the program: the
// SQLite file dat/sbzldb.db by default, or a PostgreSQL database (which must
// exist) on the server of the last login. The stores are created or completed
// first, as `chenghe --init-db` does; the shop goes only into a database
// without slips. The goods photos go under FOLDER/path.

#include "core/initdb.h"
#include "core/schema.h"
#include "platform/base/apperror.h"
#include "platform/base/programfolder.h"
#include "platform/db/connection.h"
#include "platform/files/inifile.h"
#include "tenyearshop.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 2 || arguments.at(1).startsWith("--")) {
        std::fprintf(stderr, "usage: tenyearshop FOLDER [--seed N] [--small | --years N]\n");
        return 2;
    }
    const qsizetype seedAt = arguments.indexOf("--seed");
    const quint32 seed = seedAt > 0 && seedAt + 1 < arguments.size() ? arguments.at(seedAt + 1).toUInt() : 20161212;
    TenYearShop::Size size;
    if (arguments.contains("--small"))
        size = TenYearShop::SmallSize();
    const qsizetype yearsAt = arguments.indexOf("--years");
    if (const int years = yearsAt > 0 && yearsAt + 1 < arguments.size() ? arguments.at(yearsAt + 1).toInt() : 10;
        years != 10 && years > 0)
        size = TenYearShop::YearsSize(years);
    try {
        QDir().mkpath(arguments.at(1));
        ProgramFolder::setPath(QDir(arguments.at(1)).absolutePath());
        DefineSchema();
        const QString settingsFile = ProgramFolder::settingsFileFor("chenghe");
        const DatabaseSettings settings = DatabaseSettings::fromIniFile(settingsFile);
        QDir().mkpath(ProgramFolder::file("dat"));
        Connection local("local");
        local.openSqlite(ProgramFolder::file("dat/djdb.mdb"), true);
        InitLocalFile(local);
        Connection shared("shop");
        if (settings.driver == "postgresql")
            shared.openShared(settings, IniFile(settingsFile).readString("judge", "str_server", "127.0.0.1"));
        else
            shared.openSqlite(QDir(ProgramFolder::path()).absoluteFilePath(settings.file), true);
        InitSharedDatabase(shared);
        if (shared.scalar("select count(*) from dd_ckhzb").toInt() > 0)
            throw AppError("the database holds slips already; the shop goes into a new one only");
        for (const QString &line : TenYearShop::Describe(TenYearShop::Fill(shared, seed, size, ProgramFolder::path())))
            std::printf("%s\n", qPrintable(line));
        return 0;
    } catch (const AppError &error) {
        std::fprintf(stderr, "tenyearshop: %s\n", qPrintable(error.message()));
        return 1;
    }
}
