#pragma once

// The floor of the save benchmarks: a statement prepared once on the shared
// database, its parameters bound by name as Connection binds them for the
// columns they meet; a value not given binds NULL.

#include "core/dbware.h"
#include "platform/db/connection.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

struct Prepared
{
    QSqlQuery query;
    QStringList names;
    QHash<QString, Schema::Kind> kinds;

    explicit Prepared(const QString &sql)
        : query(dbhouse->adoconn.database())
        , kinds(Sql::parameterKinds(sql))
    {
        static const QRegularExpression parameter(":(\\w+)");
        for (const QRegularExpressionMatch &match : parameter.globalMatch(sql))
            names.append(match.captured(1));
        if (!query.prepare(dbhouse->adoconn.prepare(sql)))
            qFatal("%s", qPrintable(sql));
    }

    QSqlQuery &run(const QVariantMap &values)
    {
        for (const QString &name : std::as_const(names))
            query.bindValue(':' + name, dbhouse->adoconn.bindable(values.value(name), Sql::kindOf(kinds, name)));
        if (!query.exec())
            qFatal("%s", qPrintable(query.lastError().text()));
        return query;
    }
};
