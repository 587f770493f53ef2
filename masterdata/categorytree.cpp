/*
 * Binds a tree control to a category table through TTreeUtils and lists, adds, deletes and renames
 * by the node that is selected. The constructor wires the signals; start() empties the values and
 * fills the tree, and each change of selection runs takeSelection, which refreshes m_values.
 * Listing and deleting take the caption and ID from TTreeUtils, while filing a new record and the
 * captions of the add dialog come from m_values. Both must describe the same node, so deleting and
 * renaming refresh m_values themselves.
 */
#include "masterdata/categorytree.h"

#include "core/TreeUtils.h"
#include "core/dbware.h"
#include "masterdata/xgt.h"
#include "masterdata/xzqy.h"
#include "platform/base/apperror.h"
#include "platform/db/dataset.h"
#include "platform/ui/dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>

namespace {

const QString Root = QStringLiteral("所有");
const QString NoArea = QStringLiteral("请先选择一个区域!");
const QString Executed = QStringLiteral("执行成功！");

}

QString AllRecordsSql(const QString &table)
{
    return "select * from " + table + "  order by iid ";
}

// With node 12 below node 3, a record filed in 12 is found for 12 through jiid and for 3 through
// one of the fid columns.
QString CategoryRecordsSql(const QString &table)
{
    return "select * from " + table
           + "  where ( fid= :fid or jiid= :jiid or fid2= :fid2 or fid3= :fid3 or fid4= :fid4 or fid5= :fid5"
             " or fid6= :fid6 or fid7= :fid7 or fid8= :fid8 )   order by iid ";
}

void ListCategoryRecords(DataSet &data, const QString &table, const QString &caption, int id)
{
    data.close();
    // The root is recognised by its caption alone; `id` plays no part in this branch.
    if (caption == Root) {
        data.setSql(AllRecordsSql(table));
    } else {
        data.setSql(CategoryRecordsSql(table));
        // One ID goes to all nine parameters, so a column added to the statement must be added
        // here too.
        for (const char *column : {"fid", "jiid", "fid2", "fid3", "fid4", "fid5", "fid6", "fid7", "fid8"})
            data.setParam(column, id);
    }
    data.open();
}

QWidget *CategoryLine(QLabel *lblNodeCaption, QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("类别名称："), line));
    // The layout makes the caller's label a child of the line, which then deletes it; the stretch
    // of 1 gives it the spare width.
    layout->addWidget(lblNodeCaption, 1);
    line->hide();
    return line;
}

CategoryTree::CategoryTree(QTreeWidget *tree, const QString &categoryTable, QWidget *window)
    : QObject(window)
    , m_tree(tree)
    , m_window(window)
    , m_utils(std::make_unique<TTreeUtils>(tree, &dbhouse->adoconn, categoryTable, "ID", "PID", "Caption2", Root))
{
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    // Single shot, so one start() leads to one expansion; another start() within the 300 ms only
    // begins the wait again.
    Timer1->setSingleShot(true);
    Timer1->setInterval(300);
    connect(Timer1, &QTimer::timeout, this, &CategoryTree::expandAll);
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &CategoryTree::takeSelection);
    // Qt changes the selection on the press and reports the click on the release, so listeners of
    // clicked() find the values already set.
    connect(m_tree, &QTreeWidget::itemClicked, this, &CategoryTree::clicked);
}

// Defined here because the unique_ptr needs the complete TTreeUtils, which the header only
// declares.
CategoryTree::~CategoryTree() = default;

void CategoryTree::start()
{
    m_values = {};
    m_utils->Fill();
    Timer1->start();
}

void CategoryTree::expandAll()
{
    // Painting is off during the walk, so the tree is redrawn once and not after each node.
    m_tree->setUpdatesEnabled(false);
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->childCount() > 0)
            (*it)->setExpanded(true);
    m_tree->setUpdatesEnabled(true);
}

void CategoryTree::collapseAll()
{
    m_tree->setUpdatesEnabled(false);
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->childCount() > 0)
            (*it)->setExpanded(false);
    m_tree->setUpdatesEnabled(true);
}

bool CategoryTree::hasNodes() const
{
    return m_tree->topLevelItemCount() > 0;
}

QTreeWidgetItem *CategoryTree::selectedNode() const
{
    const QList<QTreeWidgetItem *> items = m_tree->selectedItems();
    return items.isEmpty() ? nullptr : items.first();
}

// The values follow the selection; with no node selected (its category
// deleted) they are empty, so nothing is filed in a category that is gone.
void CategoryTree::takeSelection()
{
    const QTreeWidgetItem *node = selectedNode();
    if (!node) {
        m_values = {};
        return;
    }
    const TNodeData own = NodeData(node);
    const TNodeData parent = node->parent() ? NodeData(node->parent()) : TNodeData{0, Root};
    // Category 12 below category 3 gives lblNodeIndex "12" and lblParentIndex "3".
    m_values = {own.Caption, QString::number(own.ID), parent.Caption, QString::number(parent.ID)};
}

// True means the command must stop, the operator having been told already.
bool CategoryTree::refuseWithoutCaption() const
{
    if (!m_utils->SelectedCaption().isEmpty())
        return false;
    Dialogs::message(NoArea, m_window);
    return true;
}

std::optional<TNodeData> CategoryTree::clickedCategory() const
{
    // The order matters: an empty tree ends quietly, and the message comes only when there are
    // nodes to choose from.
    if (!hasNodes() || refuseWithoutCaption())
        return std::nullopt;
    return TNodeData{m_utils->SelectedId(), m_utils->SelectedCaption()};
}

bool CategoryTree::listSelected(DataSet &data, const QString &table)
{
    const std::optional<TNodeData> category = clickedCategory();
    if (category)
        ListCategoryRecords(data, table, category->Caption, category->ID);
    return category.has_value();
}

std::optional<CategoryValues> CategoryTree::categoryForNew(const QString &noCategory) const
{
    if (m_values.lblNodeCaption.isEmpty()) {
        Dialogs::message(noCategory, m_window);
        return std::nullopt;
    }
    if (hasNodes() && !selectedNode()) {
        Dialogs::message(QStringLiteral("请先选择一个奖扣项目!"), m_window);
        return std::nullopt;
    }
    // The caller gets a copy, which a later change of selection leaves alone.
    return m_values;
}

// TTreeUtils keeps the database's refusal of a statement in FMessage.
namespace {

// A nameless node would show as a blank line that no search or filing can name.
const QString EmptyCategoryName = QStringLiteral("类别名称不能为空！");

}

void CategoryTree::reportRefusal() const
{
    if (m_utils->FMessage != Executed)
        throw AppError(m_utils->FMessage, m_utils->FDetail);
}

void CategoryTree::addCategory(bool below)
{
    if (below && hasNodes() && !selectedNode()) {
        Dialogs::message(QStringLiteral("请先选择一个项目!"), m_window);
        return;
    }
    // An empty tree skips both checks, so a first category can be entered with nothing selected.
    if (hasNodes() && refuseWithoutCaption())
        return;
    TFormxzqy dialog(m_window);
    dialog.Label2->setText(m_values.lblNodeCaption);
    dialog.Label3->setText(m_values.lblParentCaption);
    if (dialog.exec() != TFormxzqy::Confirmed)
        return;
    const QString name = dialog.Edit1->text();
    // Trimming serves the test only; the name is passed on as typed.
    if (name.trimmed().isEmpty()) {
        Dialogs::message(EmptyCategoryName, m_window);
        return;
    }
    // reportRefusal judges by FMessage, so a text left by an earlier statement has to go first.
    m_utils->FMessage.clear();
    if (below ? m_utils->AddChild(name) : m_utils->AddSibling(name))
        reportRefusal();
}

void CategoryTree::deleteCategory(DataSet &check, const QString &table)
{
    // The check covers the whole subtree: one record in a category below the selected one is
    // enough to refuse. Whatever `check` held before is replaced.
    if (!listSelected(check, table))
        return;
    if (!check.isEmpty()) {
        Dialogs::message(QStringLiteral("此类别下面还有记录，不能删除！"), m_window);
        return;
    }
    const QString caption = m_utils->SelectedCaption();
    if (!Dialogs::question(QStringLiteral("提示"), QStringLiteral("你确认要删除\"") + caption + QStringLiteral("\"吗?"),
                           m_window))
        return;
    if (!m_utils->DeleteNode(selectedNode()))
        throw AppError(m_utils->FMessage, m_utils->FDetail);
    takeSelection();
}

// The root is no stored category: a new name would only show until the tree
// is loaded again, and its records would be listed as a category's.
bool CategoryTree::renameCategory(QString &name)
{
    QTreeWidgetItem *node = selectedNode();
    if (!node)
        return false;
    if (!node->parent()) {
        Dialogs::message(QStringLiteral("禁止修改根节点！"), m_window);
        return false;
    }
    TFormxgt dialog(m_window);
    dialog.Edit1->setText(NodeData(node).Caption);
    if (dialog.exec() != TFormxgt::Confirmed)
        return false;
    if (dialog.Edit1->text().trimmed().isEmpty()) {
        Dialogs::message(EmptyCategoryName, m_window);
        return false;
    }
    if (!m_utils->RenameNode(dialog.Edit1->text(), node))
        throw AppError(m_utils->FMessage, m_utils->FDetail);
    // A new caption is no change of selection, so Qt sends no signal and the values would keep the
    // old name.
    takeSelection();
    // Written only on success; every false return leaves the caller's `name` untouched.
    name = dialog.Edit1->text();
    return true;
}
