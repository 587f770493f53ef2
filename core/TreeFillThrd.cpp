/*
 * Reads a parent/child category table on a worker thread and builds a tree widget from it on the
 * user-interface thread. run() opens its own connection, collects the rows recursively into plain
 * Node values and then queues either show() or tell(), since widgets may be touched only on the
 * user-interface thread. The atomic m_stop carries a stop request between the threads; it is
 * checked before each query, before handing over and again before touching the tree.
 */
#include "core/TreeFillThrd.h"

#include "platform/base/apperror.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/ui/dialogs.h"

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
    // The open folder is added for the Selected mode, so a node changes its picture without code
    // reacting to the selection.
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

// The connection must not be null: its backend is read here, and the worker later opens its own
// connection from it, so it must still exist then.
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
    , m_backend(connection->backend())
    , m_connection(QStringLiteral("treefill%1").arg(quintptr(this)))
{
    // finished is emitted after run() returns, so a call queued by run() is delivered before the
    // deletion.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    start();
}

void TTreeFill::stop()
{
    // The flag goes first, so when the cancelled statement fails, run() already knows to stay
    // silent.
    m_stop = true;
    m_connection.stop();
}

void TTreeFill::run()
{
    Node root{FRootData, {}};
    std::optional<AppError> failed;
    try {
        m_connection.openLike(*FConnection);
        // The root's ID 0 counts as seen, so a row with ID 0 and parent 0 cannot recurse without
        // end.
        QList<qint32> seen{FRootData.ID};
        FillChildren(m_connection, root, seen);
    } catch (const AppError &error) {
        failed = failure(error);
    }
    m_connection.close();
    if (m_stop)
        return;
    // The lambda holds copies because the locals of run() are gone when it executes.
    if (failed)
        QMetaObject::invokeMethod(this, [this, error = *failed] { tell(error); }, Qt::QueuedConnection);
    else
        QMetaObject::invokeMethod(this, [this, categories = root.children] { show(categories); }, Qt::QueuedConnection);
}

AppError TTreeFill::failure(const AppError &error) const
{
    // A statement the database refused says why in words of its own.
    if (const auto *refusal = dynamic_cast<const DbError *>(&error))
        return AppError(refusal->message(), refusal->detail());
    // The connection could not be made, or taken up again: the driver's words go behind the details.
    const QString detail = error.detail().isEmpty() ? error.message() : error.message() + '\n' + error.detail();
    return AppError(m_backend == Backend::PostgreSQL
                        ? QStringLiteral("无法连接数据库服务器，请检查网络和数据库服务器后再试！")
                        : QStringLiteral("无法打开数据库文件，请检查数据库文件和它所在的文件夹后再试！"),
                    detail);
}

void TTreeFill::FillChildren(Connection &connection, Node &node, QList<qint32> &seen)
{
    if (m_stop)
        throw AppError(QStringLiteral("数据库连接已关闭"));
    // One level's rows are gathered and the query released before descending, so no result set
    // stays open during the recursion.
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
        // The recursion must fill the stored copy, not child, or the grandchildren would be lost.
        node.children.append(child);
        FillChildren(connection, node.children.last(), seen);
    }
}

void TTreeFill::show(const QList<Node> &categories)
{
    QTreeWidget *tree = FTree;
    // A stop may arrive after the call was queued, and FTree becomes null once the widget is
    // deleted.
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

// The nodes shown stay: an operator who saw no categories might make them again.
void TTreeFill::tell(const AppError &failure)
{
    QTreeWidget *tree = FTree;
    if (!tree || m_stop)
        return;
    // Taken before the root is added, since the wording below depends on what was there already.
    const bool shown = tree->topLevelItemCount() > 0;
    // The root alone still lists every record.
    if (!shown)
        AddTreeNode(tree, nullptr, FRootData);
    const QString text = QStringLiteral("没有读出类别：") + failure.message()
                         + (shown ? QStringLiteral("\n显示的仍是上次读出的类别。")
                                  : QStringLiteral("\n现在只显示“%1”，请排除问题后重新打开本窗口，不要重复新建类别。")
                                        .arg(FRootCaption));
    Dialogs::message(AppError(text, failure.detail()), tree->window());
}

void TTreeFill::addNodes(QTreeWidget *tree, QTreeWidgetItem *parent, const QList<Node> &nodes)
{
    // The item AddTreeNode returns becomes the parent of the next level down.
    for (const Node &node : nodes)
        addNodes(tree, AddTreeNode(tree, parent, node.data), node.children);
}
