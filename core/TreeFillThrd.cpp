#include "core/TreeFillThrd.h"

#include "platform/base/apperror.h"
#include "platform/db/connection.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>
#include <QTreeWidget>

namespace {

QIcon rootImage()
{
    return QApplication::style()->standardIcon(QStyle::SP_DriveHDIcon);
}

QIcon categoryImage()
{
    QIcon icon = QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon);
    const QIcon open = QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon);
    for (const QSize &size : open.availableSizes())
        icon.addPixmap(open.pixmap(size), QIcon::Selected);
    return icon;
}

}

TNodeData NodeData(const QTreeWidgetItem *node)
{
    return node ? node->data(0, Qt::UserRole).value<TNodeData>() : TNodeData{};
}

QTreeWidgetItem *AddTreeNode(QTreeWidget *tree, QTreeWidgetItem *parent, const TNodeData &data)
{
    auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    node->setText(0, data.Caption);
    node->setData(0, Qt::UserRole, QVariant::fromValue(data));
    node->setIcon(0, parent ? categoryImage() : rootImage());
    return node;
}

TTreeFill::TTreeFill(QTreeWidget *tree, const Connection *connection, const QString &tableName,
                     const QString &rootCaption, const QString &idField, const QString &parentField,
                     const QString &captionField)
    : FTree(tree)
    , FTableName(tableName)
    , FIdField(idField)
    , FParentField(parentField)
    , FCaptionField(captionField)
    , FRootCaption(rootCaption)
    , FConnection(connection)
    , FRootData{0, rootCaption}
    , m_connection(QStringLiteral("treefill%1").arg(quintptr(this)))
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    start();
}

void TTreeFill::stop()
{
    m_stop = true;
    m_connection.stop();
}

void TTreeFill::run()
{
    Node root{FRootData, {}};
    try {
        m_connection.openLike(*FConnection);
        QList<qint32> seen{FRootData.ID};
        FillChildren(m_connection, root, seen);
    } catch (const AppError &) {
        // The nodes read so far are shown.
    }
    m_connection.close();
    if (m_stop)
        return;
    QMetaObject::invokeMethod(this, [this, categories = root.children] { show(categories); }, Qt::QueuedConnection);
}

void TTreeFill::FillChildren(Connection &connection, Node &node, QList<qint32> &seen)
{
    if (m_stop)
        throw AppError(QStringLiteral("数据库连接已关闭"));
    QList<Node> children;
    {
        QSqlQuery rows = connection.run("Select * from " + FTableName + " where " + FParentField + " =:pid",
                                        {{"pid", node.data.ID}});
        while (rows.next()) {
            const TNodeData data{rows.value(FIdField).toInt(), rows.value(FCaptionField).toString()};
            // A row that names one of its own descendants as parent is shown once.
            if (seen.contains(data.ID))
                continue;
            seen.append(data.ID);
            children.append({data, {}});
        }
    }
    for (Node &child : children) {
        node.children.append(child);
        FillChildren(connection, node.children.last(), seen);
    }
}

void TTreeFill::show(const QList<Node> &categories)
{
    QTreeWidget *tree = FTree;
    if (!tree || m_stop)
        return;
    tree->setUpdatesEnabled(false);
    tree->clear();
    QTreeWidgetItem *root = AddTreeNode(tree, nullptr, FRootData);
    addNodes(tree, root, categories);
    // The window first shows the root alone; opening it shows the whole tree opened.
    tree->expandAll();
    if (root->childCount() > 0)
        root->setExpanded(false);
    tree->setUpdatesEnabled(true);
}

void TTreeFill::addNodes(QTreeWidget *tree, QTreeWidgetItem *parent, const QList<Node> &nodes)
{
    for (const Node &node : nodes)
        addNodes(tree, AddTreeNode(tree, parent, node.data), node.children);
}
