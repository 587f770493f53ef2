#pragma once

#include "core/TreeFillThrd.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <memory>

class Connection;
class DataSet;
class QTreeWidget;
class QTreeWidgetItem;

// Binds a tree control to a category table (ID, parent ID, caption, kmh, kmm)
// below a root that is not stored (ID 0). Adds, renames and deletes categories
// in the table and the control together; names reach the database only as
// parameters. The windows create it when shown, with "ID", "PID", "Caption2"
// and the root caption "所有", and call Fill.
class TTreeUtils
{
public:
    static constexpr int MaxLevel = 8;

    TTreeUtils(QTreeWidget *tree, Connection *connection, const QString &tableName, const QString &idField,
               const QString &parentField, const QString &captionField, const QString &rootCaption);
    ~TTreeUtils();   // stops a loader still reading and waits for it
    TTreeUtils(const TTreeUtils &) = delete;
    TTreeUtils &operator=(const TTreeUtils &) = delete;

    // Starts loading the table into the control and returns the loader at
    // once; a loader still at work is stopped and shows nothing.
    TTreeFill *Fill();
    // Whether the last loader started has yet to hand its tree over.
    bool Loading() const { return !m_fill.isNull(); }
    // Adds a category beside the node (the selected one when null, else the
    // root), or below the root when the node is the root. False only when the
    // level limit refused it ("最多只能创建8级目录"); a statement the database
    // refused leaves its message in FMessage and the control unchanged.
    bool AddSibling(const QString &name, QTreeWidgetItem *node = nullptr);
    // Adds a category as the last one below the node (as for AddSibling).
    bool AddChild(const QString &name, QTreeWidgetItem *node = nullptr);
    // Renames the category in the table, then the node; kmm keeps the first name.
    bool RenameNode(const QString &name, QTreeWidgetItem *node);
    // Deletes the category and every category below it in one transaction,
    // then the node with its subtree; true when the deletes ran. The root is
    // refused with an AppError "禁止删除根节点！".
    bool DeleteNode(QTreeWidgetItem *node);
    int SelectedId() const;                // -1 when nothing is selected
    QString SelectedCaption() const;       // empty when nothing is selected
    // The node's data, the root's for null.
    void GetNodeData(QTreeWidgetItem *node, TNodeData &data) const;
    int MaxId() const;                     // over the control's nodes; 0 for the root alone
    // Runs a statement on the own query: true and "执行成功！", or false and the database's message.
    bool ExecSql(const QString &sql, const QVariantMap &parameters, QString &message);

    QTreeWidget *FTree;
    Connection *FConnection;
    std::unique_ptr<DataSet> FQuery;
    QString FTableName, FIdField, FParentField, FCaptionField, FRootCaption;
    QString FSql;        // the last add or rename statement
    QString FMessage;    // the outcome of the last statement
    QString FDetail;     // a refusal's server text and statement, for the box's details

private:
    // A loader still at work may have read the table before a change; a
    // second one, started after it, shows the table with the change.
    void refillIfLoading();
    bool add(const QString &name, QTreeWidgetItem *node, bool child);
    bool insertCategory(qint32 parentId, const QString &name, qint32 &newId);
    bool deleteSubtree(qint32 id, QList<qint32> &seen);
    QTreeWidgetItem *root() const;
    QTreeWidgetItem *selected() const;
    static int level(const QTreeWidgetItem *node);

    QPointer<TTreeFill> m_fill;
    QList<QPointer<TTreeFill>> m_stopped;   // stopped for a newer one, maybe still reading
};

// The ancestors a master record stores beside its own category: fid (the
// parent), fid2 (the grandparent) ... fid8, looked up in the category table;
// 0 past the top.
QList<qint32> CategoryAncestors(const Connection &connection, const QString &tableName, qint32 categoryId);
