#pragma once

// What the supplier tests share: a small supplier category tree with
// suppliers filed in it. The tree and list helpers of the customer tests
// serve here too.

#include "customertest.h"
#include "masterdata/gysgl.h"

#include <QPointer>

namespace SupplierTest {

inline void addCategory(int id, int pid, const QString &caption)
{
    dbhouse->adoconn.execute("insert into jf_qybgys (ID,PID,Caption2,kmh,kmm) values(:id,:pid,:c,:k,:c)",
                             {{"id", id}, {"pid", pid}, {"c", caption}, {"k", QString::number(id)}});
}

// Columns not given take the table's defaults.
inline void addSupplier(const QVariantMap &columns)
{
    QStringList names, values;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        names << it.key();
        values << ":" + it.key();
    }
    dbhouse->adoconn.execute("insert into dd_gysmcb (" + names.join(',') + ") values (" + values.join(',') + ")",
                             columns);
}

// 所有 ─ 服装(1) ─ 戏服(3) ─ 京剧(4)
//      └ 道具(2)           └ 越剧(5)
// S001 华艺服装 in 京剧, S002 杭州丝绸 in 戏服, S003 北京道具 in 道具, S004 上海灯光
// under the root.
inline void addSuppliers()
{
    addCategory(1, 0, QStringLiteral("服装"));
    addCategory(2, 0, QStringLiteral("道具"));
    addCategory(3, 1, QStringLiteral("戏服"));
    addCategory(4, 3, QStringLiteral("京剧"));
    addCategory(5, 3, QStringLiteral("越剧"));
    addSupplier({{"gysbh", "S001"}, {"gysmc", QStringLiteral("华艺服装")}, {"pyzjh", "hyfz"},
                 {"lxdh", "13800000001"}, {"zdgysbh", "90001"}, {"lb", QStringLiteral("京剧")}, {"jiid", 4},
                 {"fid", 3}, {"fid2", 1}});
    addSupplier({{"gysbh", "S002"}, {"gysmc", QStringLiteral("杭州丝绸")}, {"pyzjh", "hzsc"},
                 {"lxdh", "057188886666"}, {"lb", QStringLiteral("戏服")}, {"jiid", 3}, {"fid", 1}});
    addSupplier({{"gysbh", "S003"}, {"gysmc", QStringLiteral("北京道具")}, {"pyzjh", "bjdj"},
                 {"lb", QStringLiteral("道具")}, {"jiid", 2}});
    addSupplier({{"gysbh", "S004"}, {"gysmc", QStringLiteral("上海灯光")}, {"pyzjh", "shdg"},
                 {"lb", QStringLiteral("所有")}, {"jiid", 0}});
}

// The stored supplier's columns by name, empty when there is none.
inline QVariantMap supplier(const QString &code)
{
    QSqlQuery query = dbhouse->adoconn.run("select * from dd_gysmcb where gysbh = :k", {{"k", code}});
    QVariantMap row;
    if (query.next())
        for (int i = 0; i < query.record().count(); ++i)
            row.insert(query.record().fieldName(i).toLower(), query.value(i));
    return row;
}

inline int supplierCount()
{
    return dbhouse->adoconn.scalar("select count(*) from dd_gysmcb").toInt();
}

// The category columns of a stored supplier: jiid, fid, fid2 ... fid8.
inline QList<int> filing(const QString &code)
{
    const QVariantMap row = supplier(code);
    QList<int> ids{row.value("jiid").toInt(), row.value("fid").toInt()};
    for (int n = 2; n <= 8; ++n)
        ids << row.value("fid" + QString::number(n)).toInt();
    return ids;
}

// The supplier list as the main window shows it, with its tree loaded.
struct ListWindow
{
    QPointer<TFormgysgl> form = new TFormgysgl;

    ListWindow()
    {
        form->resize(1000, 600);
        form->show();
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form))
            qWarning("the supplier list did not become active");
        if (!CustomerTest::treeLoaded(form->tree1, 2))
            qWarning("the category tree did not load");
    }
    ~ListWindow()
    {
        if (form) {
            form->close();
            delete form;
        }
    }
    TFormgysgl *operator->() const { return form; }
    QStringList listed() const { return CustomerTest::codes(*dbhouse->qgyscx, "gysbh"); }
    QString current() const { return dbhouse->qgyscx->text("gysbh"); }
};

}
