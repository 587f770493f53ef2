/*
 * Writes the warehouses first, then each item followed by its stock rows, through three prepared
 * inserts that share one transaction on the caller's connection. The values derive from the loop
 * indexes alone, so each run writes the same rows.
 */
#pragma once

// The stock of the stock benchmarks: 20,000 goods, each with a stock row in
// 5 warehouses (100,000 rows), quantities from -3 to 21, limits 20 and 5 and
// the four stored statuses in turn.

#include "platform/db/connection.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace StockBench {

constexpr int goodsCount = 20000;
inline const QStringList warehouses{"总仓", "分仓", "东仓", "西仓", "南仓"};

inline void fill(Connection &db)
{
    // One commit covers 5 + 20,000 + 100,000 inserts.
    Transaction transaction(db);
    QSqlQuery goods(db.database()), stock(db.database()), warehouse(db.database());
    warehouse.prepare("insert into dd_ckmcb (ckbh, ckmc, sfzck) values (?, ?, '否')");
    for (int w = 0; w < warehouses.size(); ++w) {
        warehouse.addBindValue(QString::number(w + 1));
        warehouse.addBindValue(warehouses.at(w));
        warehouse.exec();
    }
    goods.prepare("insert into dd_spmcb (spbh, spmc, pyzjh, xhgg, dw, lb, jhdj) values (?, ?, 'ycf', ?, '件', ?, ?)");
    stock.prepare("insert into dd_kcb (spbh, spmc, xhgg, dw, ckmc, kcsl, sx, xx, kczt, ph) "
                  "values (?, ?, ?, '件', ?, ?, ?, ?, ?, '')");
    const QStringList statuses{"", "正常", "不足", "过量"};
    for (int i = 0; i < goodsCount; ++i) {
        const QString code = QString::number(100001 + i);
        const QString name = QString("演出服装 %1 号").arg(i);
        const QString model = QString("M-%1").arg(i % 40);
        for (const QVariant &value : QVariantList{code, name, model, QString("类别%1").arg(i % 30), 10.0 + i % 50})
            goods.addBindValue(value);
        goods.exec();
        for (int w = 0; w < warehouses.size(); ++w) {
            // Quantity and status run in cycles of their own: i + w = 25 gives 25 % 25 - 3 = -3
            // pieces and status index 25 % 4 = 1. The status is not worked out from the quantity
            // and the limits.
            for (const QVariant &value :
                 QVariantList{code, name, model, warehouses.at(w), double((i + w) % 25 - 3), 20.0, 5.0,
                              statuses.at((i + w) % 4)})
                stock.addBindValue(value);
            stock.exec();
        }
    }
    transaction.commit();
}

}
