#pragma once

// What the customer tests share: a small category tree with customers filed
// in it, and the operator's hand on trees and drop-down lists.

#include "core/dbware.h"
#include "core/TreeFillThrd.h"
#include "masterdata/categorytree.h"

#include <QComboBox>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTreeWidget>

#include <optional>

namespace CustomerTest {

inline void addCategory(int id, int pid, const QString &caption, const QString &table = "jf_qyb")
{
    dbhouse->adoconn.execute("insert into " + table + " (ID,PID,Caption2,kmh,kmm) values(:id,:pid,:c,:k,:c)",
                             {{"id", id}, {"pid", pid}, {"c", caption}, {"k", QString::number(id)}});
}

// Columns not given take the table's defaults.
inline void addRow(const QString &table, const QVariantMap &columns)
{
    QStringList names, values;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        names << it.key();
        values << ":" + it.key();
    }
    dbhouse->adoconn.execute("insert into " + table + " (" + names.join(',') + ") values (" + values.join(',') + ")",
                             columns);
}

inline void addCustomer(const QVariantMap &columns)
{
    addRow("dd_khmcb", columns);
}

// 所有 ─ 男装(1) ─ 上衣(3) ─ 衬衫(4)
//      └ 女装(2)           └ 外套(5)
inline void addCategoryTree(const QString &table = "jf_qyb")
{
    addCategory(1, 0, QStringLiteral("男装"), table);
    addCategory(2, 0, QStringLiteral("女装"), table);
    addCategory(3, 1, QStringLiteral("上衣"), table);
    addCategory(4, 3, QStringLiteral("衬衫"), table);
    addCategory(5, 3, QStringLiteral("外套"), table);
}

// The category tree with K001 张三 in 衬衫, K002 李四 in 上衣, K003 王五 in 女装
// and K004 赵六 under the root.
inline void addShop()
{
    addCategoryTree();
    addCustomer({{"khbh", "K001"}, {"khmc", QStringLiteral("张三")}, {"pyzjh", "zs"}, {"lxdh", "13800000001"},
                 {"sffy", QStringLiteral("是")}, {"fydj", QStringLiteral("金卡")}, {"zk", 8}, {"jf", 120},
                 {"ye", 300}, {"lb", QStringLiteral("衬衫")}, {"jiid", 4}, {"fid", 3}, {"fid2", 1}});
    addCustomer({{"khbh", "K002"}, {"khmc", QStringLiteral("李四")}, {"pyzjh", "ls"}, {"lxdh", "13800000002"},
                 {"sffy", QStringLiteral("否")}, {"zk", 10}, {"lb", QStringLiteral("上衣")}, {"jiid", 3},
                 {"fid", 1}});
    addCustomer({{"khbh", "K003"}, {"khmc", QStringLiteral("王五")}, {"pyzjh", "ww"}, {"lxdh", "02088886666"},
                 {"sffy", QStringLiteral("是")}, {"zk", 9}, {"lb", QStringLiteral("女装")}, {"jiid", 2}});
    addCustomer({{"khbh", "K004"}, {"khmc", QStringLiteral("赵六")}, {"pyzjh", "zl"}, {"lxdh", "13900000004"},
                 {"sffy", QStringLiteral("否")}, {"zk", 10}, {"lb", QStringLiteral("所有")}, {"jiid", 0}});
}

// The columns of the stored row whose `column` holds `key`, by name; empty
// when there is none.
inline QVariantMap storedRow(const QString &table, const QString &column, const QString &key)
{
    QSqlQuery query = dbhouse->adoconn.run("select * from " + table + " where " + column + " = :k", {{"k", key}});
    QVariantMap row;
    if (query.next())
        for (int i = 0; i < query.record().count(); ++i)
            row.insert(query.record().fieldName(i).toLower(), query.value(i));
    return row;
}

inline QVariantMap customer(const QString &code)
{
    return storedRow("dd_khmcb", "khbh", code);
}

inline int customerCount()
{
    return dbhouse->adoconn.scalar("select count(*) from dd_khmcb").toInt();
}

// The customer codes a dataset holds, in its order.
inline QStringList codes(const DataSet &data, const QString &field = "khbh")
{
    QStringList all;
    if (data.isActive())
        for (int row = 0; row < data.recordCount(); ++row)
            all << data.value(row, field).toString();
    return all;
}

// Waits until the tree's loader has shown the root with its categories.
inline bool treeLoaded(QTreeWidget *tree, int topLevelCategories)
{
    return QTest::qWaitFor(
        [&] { return tree->topLevelItemCount() == 1 && tree->topLevelItem(0)->childCount() == topLevelCategories; },
        5000);
}

// The node reached from the root by its captions; the root for an empty path.
inline QTreeWidgetItem *node(QTreeWidget *tree, const QStringList &path)
{
    QTreeWidgetItem *n = tree->topLevelItem(0);
    for (const QString &caption : path) {
        QTreeWidgetItem *next = nullptr;
        for (int i = 0; n && i < n->childCount(); ++i)
            if (n->child(i)->text(0) == caption)
                next = n->child(i);
        n = next;
    }
    return n;
}

// The operator clicks the node (opening the branches above it).
inline bool clickNode(QTreeWidget *tree, const QStringList &path)
{
    QTreeWidgetItem *n = node(tree, path);
    if (!n)
        return false;
    for (QTreeWidgetItem *p = n->parent(); p; p = p->parent())
        p->setExpanded(true);
    tree->scrollToItem(n);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(n).center());
    return true;
}

// The operator picks an entry of a drop-down list with the arrow keys.
inline bool choose(QComboBox *box, const QString &text)
{
    box->setFocus();
    const int wanted = box->findText(text);
    if (wanted < 0)
        return false;
    if (box->currentIndex() < 0)
        QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() < wanted)
        QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > wanted)
        QTest::keyClick(box, Qt::Key_Up);
    return box->currentIndex() == wanted;
}

// A master-data editor as the list's 新增 runs it: reset, in the category
// (none: as the lookup's 修改), on the screen and active.
template <class Form>
struct EditorOnScreen
{
    Form form;

    explicit EditorOnScreen(const std::optional<CategoryValues> &category)
    {
        form.ini();
        if (category)
            form.setCategory(*category);
        form.show();
        form.activateWindow();
        if (!QTest::qWaitForWindowActive(&form))
            qWarning("the editor did not become active");
    }
    Form *operator->() { return &form; }
};

}
