#pragma once

#include "core/TreeFillThrd.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class DataSet;
class QLabel;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TTreeUtils;

// The selected category of a window with a category tree, as the window hands
// it to the editor or import that files a new record: the node's caption and
// ID (decimal text) and its parent's, the root ("所有", "0") being the parent
// of a top-level category and of the root itself. Empty until a node is
// selected.
struct CategoryValues
{
    QString lblNodeCaption;
    QString lblNodeIndex;
    QString lblParentCaption;
    QString lblParentIndex;
};

// The records of a master table (dd_khmcb, dd_gysmcb, dd_spmcb) filed in a
// category: every record stores its own node (jiid) and its ancestors (fid to
// fid8), so one statement lists a whole subtree.
QString AllRecordsSql(const QString &table);
QString CategoryRecordsSql(const QString &table);
// Sets `data` to the records of the category and opens it: every record, in
// iid order, for the root "所有"; else those of the node and below it.
void ListCategoryRecords(DataSet &data, const QString &table, const QString &caption, int id);

// The line of an editor that tells the category a new record is filed in:
// "类别名称：" and the caption, hidden until the editor is given a category.
QWidget *CategoryLine(QLabel *lblNodeCaption, QWidget *parent);

// The category tree of a master-data list or lookup window: the window's tree
// control bound to its category table (jf_qyb, jf_qybgys, jf_qybsp) through
// TTreeUtils, the selected category's values, and the category commands of
// the lists' tree menu. Failures of database statements throw AppError.
class CategoryTree : public QObject
{
    Q_OBJECT

public:
    CategoryTree(QTreeWidget *tree, const QString &categoryTable, QWidget *window);
    ~CategoryTree() override;

    // When the window is shown: clears the values, starts loading the tree
    // and expands it 300 ms later (Timer1). A load that fails is told and
    // leaves the tree as it was, the root at least; the window works all the
    // same.
    void start();
    void expandAll();     // 树型展开: every node that has children
    void collapseAll();   // 树型收缩

    const CategoryValues &values() const { return m_values; }
    TTreeUtils *utils() const { return m_utils.get(); }
    bool hasNodes() const;

    // The category a click on the tree lists: nothing when the tree is
    // empty, or (after "请先选择一个区域!") when no caption is selected.
    std::optional<TNodeData> clickedCategory() const;
    // A click on the tree: lists the records of the clicked category of
    // `table` into `data`; false when there is none.
    bool listSelected(DataSet &data, const QString &table);
    // The category a new record is filed in; nothing, after telling the
    // operator (`noCategory` when none was selected), when there is none.
    std::optional<CategoryValues> categoryForNew(const QString &noCategory) const;

    // The tree menu of the lists: 新增同级类别 (below = false) and 新增下一级类别.
    void addCategory(bool below);
    // 删除类别: refused while `check`, loaded with the category's records of
    // `table`, holds any; asked first; removes the category and those below it.
    void deleteCategory(DataSet &check, const QString &table);
    // 编辑类别: true once the selected category was renamed, with its new name.
    bool renameCategory(QString &name);

    QTimer *Timer1;

signals:
    void clicked();

private:
    QTreeWidgetItem *selectedNode() const;
    void takeSelection();
    bool refuseWithoutCaption() const;
    void reportRefusal() const;

    QTreeWidget *m_tree;
    QWidget *m_window;
    std::unique_ptr<TTreeUtils> m_utils;
    CategoryValues m_values;
};
