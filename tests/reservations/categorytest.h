#pragma once

// What the rental category tests share besides the slip tests' shop: the
// stored categories read back as text.

#include "core/dbware.h"
#include "platform/db/connection.h"
#include "tests/slips/sliptest.h"

#include "platform/ui/datagrid.h"

#include <QAbstractItemView>
#include <QSqlQuery>
#include <QString>
#include <QTest>
#include <QStringList>
#include <QVariantMap>

namespace CategoryTest {

using namespace SlipTest;

inline Connection &shared()
{
    return dbhouse->adoconn;
}

// The operator clicks a cell of the row of a grid whose `key` column holds
// `value`; false when no row does.
inline bool clickCell(DataGrid *grid, const QString &key, const QString &value, const QString &field,
                      bool doubleClick = false)
{
    const DataSet &rows = *grid->dataSet();
    for (int row = 0; row < rows.recordCount(); ++row) {
        if (rows.value(row, key).toString() != value)
            continue;
        const QModelIndex cell = grid->model()->index(row, grid->columnOf(field));
        static_cast<QAbstractItemView *>(grid)->scrollTo(cell);
        const QPoint at = grid->visualRect(cell).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        if (doubleClick) {   // what a mouse sends for the second click
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
        }
        return true;
    }
    return false;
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

// The lines of the working table in iid order, as text: "code name model
// unit price category pinyin".
inline QStringList workingLines()
{
    QStringList lines;
    QSqlQuery rows = dbhouse->adobd.run("select spbh,spmc,xhgg,dw,dj,ph,sppyzjh from dd_mxbls order by iid");
    while (rows.next())
        lines << QString("%1 %2 %3 %4 %5 %6 %7")
                     .arg(rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString(),
                          rows.value(3).toString())
                     .arg(rows.value(4).toDouble())
                     .arg(rows.value(5).toString(), rows.value(6).toString());
    return lines;
}

// The pick flags of the shared goods table: the codes ticked, and those
// marked whole-box.
inline QString goodsFlags()
{
    QStringList ticked, boxes;
    QSqlQuery rows = shared().run("select spbh,sfxz,sfzx from dd_spmcb order by spbh");
    while (rows.next()) {
        if (rows.value(1).toBool())
            ticked << rows.value(0).toString();
        if (rows.value(2).toBool())
            boxes << rows.value(0).toString();
    }
    return "ticked:" + ticked.join(',') + " box:" + boxes.join(',');
}

inline qlonglong storedIid(const QString &number)
{
    return shared().scalar("select iid from dd_hzb where ddbh= :n", {{"n", number}}).toLongLong();
}

}
