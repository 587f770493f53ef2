/*
 * Keeps a tree control and its category table in step by writing each change to the database first
 * and altering the category's item after that succeeded, so a refused statement leaves the item as
 * it was. Loading is left to a TTreeFill; m_fill tracks the current one and m_stopped those it
 * replaced. A change made while a loader is pending starts a new load, as the old one may have
 * read earlier rows. Add, rename and delete share FQuery through ExecSql, and FMessage and FDetail
 * keep the latest outcome.
 */
#include "core/TreeUtils.h"

#include "platform/base/apperror.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/ui/dialogs.h"

#include <QTreeWidget>

namespace {
// Another PC may take the ID we chose between our look and our insert; we then look again.
constexpr int IdAttempts = 20;
}

TTreeUtils::TTreeUtils(QTreeWidget *tree, Connection *connection, const QString &tableName,
                       const QString &idField, const QString &parentField, const QString &captionField,
                       const QString &rootCaption)
    : FTree(tree)
    , FConnection(connection)
    , FQuery(std::make_unique<DataSet>("treeutils", connection))
    , FTableName(tableName)
    , FIdField(idField)
    , FParentField(parentField)
    , FCaptionField(captionField)
    , FRootCaption(rootCaption)
{
}

TTreeUtils::~TTreeUtils()
{
    // A loader stopped for a newer one may still be reading: none outlives us.
    m_stopped.append(m_fill);
    // The pointers turn null when a loader is deleted, so finished ones are skipped here. Stopping
    // alone is not enough: wait blocks until the loader has really ended.
    for (const QPointer<TTreeFill> &fill : std::as_const(m_stopped)) {
        if (fill) {
            fill->stop();
            fill->wait();
        }
    }
}

void TTreeUtils::refillIfLoading()
{
    if (m_fill)
        Fill();
}

TTreeFill *TTreeUtils::Fill()
{
    // A loader still at work reads what the new one reads again: only the
    // new one shows its tree, or tells that it failed.
    if (m_fill) {
        m_fill->stop();
        m_stopped.append(m_fill);
    }
    // Drops loaders that are gone by now, so repeated fills do not make the list grow without end.
    m_stopped.removeIf([](const QPointer<TTreeFill> &fill) { return fill.isNull(); });
    m_fill = new TTreeFill(FTree, FConnection, FTableName, FRootCaption, FIdField, FParentField, FCaptionField);
    return m_fill;
}

// Null while the control is still empty; add makes the root item in that case.
QTreeWidgetItem *TTreeUtils::root() const
{
    return FTree->topLevelItem(0);
}

QTreeWidgetItem *TTreeUtils::selected() const
{
    const QList<QTreeWidgetItem *> items = FTree->selectedItems();
    return items.isEmpty() ? nullptr : items.first();
}

// Counts the parents above the node: the root gives 0, a category directly below it 1.
int TTreeUtils::level(const QTreeWidgetItem *node)
{
    int n = 0;
    for (const QTreeWidgetItem *p = node->parent(); p; p = p->parent())
        ++n;
    return n;
}

bool TTreeUtils::AddSibling(const QString &name, QTreeWidgetItem *node)
{
    return add(name, node, false);
}

bool TTreeUtils::AddChild(const QString &name, QTreeWidgetItem *node)
{
    return add(name, node, true);
}

bool TTreeUtils::add(const QString &name, QTreeWidgetItem *node, bool child)
{
    // A category can be added before a load has filled the control. With the root in place, the
    // fallback below finds a node and n is not null when its parent is read.
    if (!root())
        AddTreeNode(FTree, nullptr, {0, FRootCaption});
    QTreeWidgetItem *n = node ? node : selected();
    if (!n)
        n = root();
    const bool isRoot = n->parent() == nullptr;
    // Below a node of level 7 a child gets level 8 and is accepted; below level 8 it would get 9
    // and is refused, while a sibling there stays at 8. The root has no siblings, so both calls
    // give level 1 for it.
    const int newLevel = isRoot ? 1 : (child ? level(n) + 1 : level(n));
    if (newLevel > MaxLevel) {
        Dialogs::message(QStringLiteral("最多只能创建8级目录"));
        return false;
    }
    QTreeWidgetItem *parent = (child || isRoot) ? n : n->parent();
    const qint32 parentId = NodeData(parent).ID;
    qint32 newId = 0;
    if (insertCategory(parentId, name, newId)) {
        AddTreeNode(FTree, parent, {newId, name});
        refillIfLoading();
    }
    return true;
}

// Tries up to IdAttempts IDs. A refused insert is repeated just when the chosen ID now exists in
// the table; any other refusal would come again, so it ends the loop with the database's message
// in FMessage.
bool TTreeUtils::insertCategory(qint32 parentId, const QString &name, qint32 &newId)
{
    FSql = "Insert into " + FTableName + " (" + FIdField + "," + FParentField + "," + FCaptionField
           + ",kmh,kmm) values(:id,:pid,:caption,:kmh,:kmm)";
    const QString maxSql = "select max(" + FIdField + ") from " + FTableName;
    const QString takenSql = "select count(*) from " + FTableName + " where " + FIdField + " = :id";
    for (int attempt = 0; attempt < IdAttempts; ++attempt) {
        try {
            {
                // The inner block ends the transaction before the table is asked whether the ID
                // was taken.
                Transaction transaction(*FConnection);
                // Takes the higher of both maxima: 12 in the control and 15 in the table give 16.
                // An empty table reads as 0, so with the root alone the first category gets 1.
                newId = qMax(MaxId(), FConnection->scalar(maxSql).toInt()) + 1;
                if (ExecSql(FSql, {{"id", newId}, {"pid", parentId}, {"caption", name},
                                   {"kmh", QString::number(newId)}, {"kmm", name}}, FMessage)) {
                    transaction.commit();
                    return true;
                }
            }
            // Refused: when the ID has been taken meanwhile, take the next one.
            if (FConnection->scalar(takenSql, {{"id", newId}}).toInt() == 0)
                return false;
        } catch (const AppError &error) {
            FMessage = error.message();
            FDetail = error.detail();
            return false;
        }
    }
    return false;
}

bool TTreeUtils::RenameNode(const QString &name, QTreeWidgetItem *node)
{
    if (!node)
        return false;
    TNodeData data = NodeData(node);
    FSql = "Update " + FTableName + " set " + FCaptionField + "= :caption  where " + FIdField + " = :id";
    if (!ExecSql(FSql, {{"caption", name}, {"id", data.ID}}, FMessage))
        return false;
    // The item holds its data as a variant, so the changed copy has to be stored back besides the
    // visible text.
    data.Caption = name;
    node->setText(0, name);
    node->setData(0, Qt::UserRole, QVariant::fromValue(data));
    refillIfLoading();
    return true;
}

bool TTreeUtils::DeleteNode(QTreeWidgetItem *node)
{
    if (!node)
        return false;
    // Thrown outside the try block, so this error reaches the caller, unlike database errors,
    // which end in FMessage and a false result.
    if (node == root())
        throw AppError(QStringLiteral("禁止删除根节点！"));
    try {
        Transaction transaction(*FConnection);
        QList<qint32> seen;
        // Returning here skips the commit, and the item stays in the control.
        if (!deleteSubtree(NodeData(node).ID, seen))
            return false;
        transaction.commit();
    } catch (const AppError &error) {
        FMessage = error.message();
        FDetail = error.detail();
        return false;
    }
    // Deleting the item also takes it out of the control together with the items below it. It has
    // to follow the commit, since a failed commit must leave the tree as it was.
    delete node;
    refillIfLoading();
    return true;
}

// Works from the table, not the control, so categories another PC added below this one go too.
// Rows are deleted from the bottom up. The seen list ends loops in the parent links: if 5 and 7
// name each other as parent, deleting 5 goes on to 7, skips 5 there, deletes 7 and then 5.
bool TTreeUtils::deleteSubtree(qint32 id, QList<qint32> &seen)
{
    seen.append(id);
    // The IDs are collected first, so the reading query is gone before the recursion runs its own
    // statements.
    QList<qint32> children;
    {
        QSqlQuery rows = FConnection->run("select " + FIdField + " from " + FTableName + " where "
                                          + FParentField + " = :pid", {{"pid", id}});
        while (rows.next())
            children.append(rows.value(0).toInt());
    }
    for (qint32 child : children)
        if (!seen.contains(child) && !deleteSubtree(child, seen))
            return false;
    return ExecSql("Delete from " + FTableName + " where " + FIdField + " = :id", {{"id", id}}, FMessage);
}

int TTreeUtils::SelectedId() const
{
    const QTreeWidgetItem *node = selected();
    return node ? NodeData(node).ID : -1;
}

QString TTreeUtils::SelectedCaption() const
{
    const QTreeWidgetItem *node = selected();
    return node ? NodeData(node).Caption : QString();
}

void TTreeUtils::GetNodeData(QTreeWidgetItem *node, TNodeData &data) const
{
    data = node ? NodeData(node) : TNodeData{0, FRootCaption};
}

int TTreeUtils::MaxId() const
{
    int max = 0;
    for (QTreeWidgetItemIterator it(FTree); *it; ++it)
        max = qMax(max, NodeData(*it).ID);
    return max;
}

bool TTreeUtils::ExecSql(const QString &sql, const QVariantMap &parameters, QString &message)
{
    try {
        // The query is reused, so the previous statement is closed before its text and parameters
        // are replaced.
        FQuery->close();
        FQuery->setSql(sql);
        for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
            FQuery->setParam(it.key(), it.value());
        FQuery->execute();
        message = QStringLiteral("执行成功！");
        // Without this, the details of an earlier refusal would stand beside a success message.
        FDetail.clear();
        return true;
    } catch (const AppError &error) {
        message = error.message();
        FDetail = error.detail();
        return false;
    }
}

// Gives MaxLevel entries whatever the depth, nearest parent first. For category 30 below 12, below
// 3, below the root, the list is 12, 3, 0, 0, 0, 0, 0, 0: once the ID is 0 no row matches, and the
// missing value reads as 0 again.
QList<qint32> CategoryAncestors(const Connection &connection, const QString &tableName, qint32 categoryId)
{
    QList<qint32> ancestors;
    qint32 id = categoryId;
    for (int step = 0; step < TTreeUtils::MaxLevel; ++step) {
        id = connection.scalar("select pid from " + tableName + " where id= :id", {{"id", id}}).toInt();
        ancestors.append(id);
    }
    return ancestors;
}
