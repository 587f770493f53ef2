#pragma once

#include "platform/base/apperror.h"
#include "platform/db/connection.h"

#include <QList>
#include <QMetaType>
#include <QPointer>
#include <QString>
#include <QThread>

#include <atomic>
#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

// What every node of a category tree holds: the category's ID (0 for the
// root) and its name.
struct TNodeData
{
    qint32 ID = 0;
    QString Caption;
};
Q_DECLARE_METATYPE(TNodeData)

// The data a node holds; the root's data for the root, empty for null.
TNodeData NodeData(const QTreeWidgetItem *node);
// Adds a node with this data as the last child of `parent` (the root when
// parent is null: image 0; a category: image 1, image 2 when selected).
QTreeWidgetItem *AddTreeNode(QTreeWidget *tree, QTreeWidgetItem *parent, const TNodeData &data);

// Loads a category table into a tree control. The rows are read on a worker
// thread through a connection of its own, opened like the given one; the
// finished tree is handed to the user-interface thread, which replaces the
// control's nodes with it. A load that fails changes no node (an empty
// control gets the root alone) and tells the operator why, once. Starts at
// once and deletes itself when done; a control that is gone by then is left
// alone. Closing the connection it was given stops it, as stop() does.
class TTreeFill : public QThread
{
    Q_OBJECT

public:
    TTreeFill(QTreeWidget *tree, const Connection *connection, const QString &tableName,
              const QString &rootCaption, const QString &idField, const QString &parentField,
              const QString &captionField);

    QPointer<QTreeWidget> FTree;
    QString FTableName, FIdField, FParentField, FCaptionField, FRootCaption;
    const Connection *FConnection;
    TNodeData FRootData;

    // From the user-interface thread: ends the loading at once (its statement
    // cancelled) and hands nothing over.
    void stop();

protected:
    // The loading; a failure ends it, and what was read is dropped.
    void run() override;

private:
    struct Node
    {
        TNodeData data;
        QList<Node> children;
    };
    void FillChildren(Connection &connection, Node &node, QList<qint32> &seen);
    // What the operator reads of a failure to reach or read the table.
    AppError failure(const AppError &error) const;
    void show(const QList<Node> &categories);
    void tell(const AppError &failure);
    static void addNodes(QTreeWidget *tree, QTreeWidgetItem *parent, const QList<Node> &nodes);

    Backend m_backend;         // of the given connection, for what to check when it cannot be reached
    Connection m_connection;   // opened and closed on the worker thread
    std::atomic<bool> m_stop = false;
};
