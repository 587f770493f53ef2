#pragma once

// What the rental category tests share besides the slip tests' shop: the
// stored categories read back as text.

#include "core/dbware.h"
#include "platform/db/connection.h"
#include "tests/slips/sliptest.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace CategoryTest {

using namespace SlipTest;

inline Connection &shared()
{
    return dbhouse->adoconn;
}

// The stored category: its header, then each line in iid order, as text;
// "none" when no header holds the number.
inline QString storedCategory(const QString &number)
{
    QSqlQuery header = shared().run("select khbh,khmc,pyzjh,khdz,czy,ddsl,ddje,drq from dd_hzb where ddbh= :n",
                                    {{"n", number}});
    if (!header.next())
        return "none";
    QString text = QString("%1/%2 %3 [%4] %5 %6/%7 %8:")
                       .arg(header.value(0).toString(), header.value(1).toString(), header.value(2).toString(),
                            header.value(3).toString(), header.value(4).toString())
                       .arg(header.value(5).toDouble())
                       .arg(header.value(6).toDouble())
                       .arg(Sql::toDateTime(header.value(7)).date().toString("yyyy-MM-dd"));
    QSqlQuery lines = shared().run("select khbh,khmc,spbh,spmc,xhgg,sppyzjh,dw,dj,ph,ddsl,ddje,qx,sfzx,czy "
                                   "from dd_mxb where ddbh= :n order by iid",
                                   {{"n", number}});
    while (lines.next())
        text += QString(" %1/%2 %3 %4 %5 %6 %7 %8 %9")
                    .arg(lines.value(0).toString(), lines.value(1).toString(), lines.value(2).toString(),
                         lines.value(3).toString(), lines.value(4).toString(), lines.value(5).toString(),
                         lines.value(6).toString())
                    .arg(lines.value(7).toDouble())
                    .arg(lines.value(8).toString())
            + QString(" %1/%2/%3/%4/%5")
                  .arg(lines.value(9).toDouble())
                  .arg(lines.value(10).toDouble())
                  .arg(lines.value(11).toInt())
                  .arg(lines.value(12).toBool() ? "box" : "-")
                  .arg(lines.value(13).toString());
    return text;
}

inline int countOf(const QString &table, const QString &where = "1=1", const QVariantMap &parameters = {})
{
    return shared().scalar("select count(*) from " + table + " where " + where, parameters).toInt();
}

inline qlonglong storedIid(const QString &number)
{
    return shared().scalar("select iid from dd_hzb where ddbh= :n", {{"n", number}}).toLongLong();
}

}
