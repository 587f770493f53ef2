#pragma once

#include "masterdata/categorytree.h"
#include "platform/ui/datagrid.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class Connection;
class DataSet;
class QAction;
class QBoxLayout;
class QMenu;
class QPushButton;
class QSplitter;
class QTreeWidget;

// What a master-data list window (customers, suppliers, goods) is made of.
struct MasterListSetup
{
    QString caption;                    // "客户管理"
    QString table;                      // "dd_khmcb"
    QString categoryTable;              // "jf_qyb"
    QString codeField;                  // "khbh"
    DataSet *data = nullptr;            // the grid's dataset of Tdbhouse (qkhcx)
    QList<DataGrid::Column> columns;    // shown read-only
    const char *expandButton = "BitBtn8";      // 树型展开
    const char *collapseButton = "BitBtn7";    // 树型收缩
    QString noCategoryForNew;           // told by 新增 without a selected category
    // 删除: run in one transaction with the current row's iid and code as
    // parameters (:iid, and the code under the name of codeField).
    QStringList deleteStatements;
    // Where 删除类别 looks for records of the category; the grid's dataset when null.
    DataSet *categoryCheck = nullptr;
    // false: the tree only filters the list, without the category menu.
    bool categoryMenu = true;
};

// The list window of a kind of master records: its category tree at the left
// (tree1, with the menu 新增同级类别 N4, 新增下一级类别 N5, 删除类别 N2 and
// 编辑类别 N7, and the buttons 树型展开 and 树型收缩), a read-only grid dbgrid3
// over the dataset, and the commands every such list has. A window class adds
// its buttons (addCommand) and the editor it opens, and connects the shared
// commands below to them.
//
// Shown, it lists every record (oldest first) and loads the tree; a tree
// click lists the records of the category and below it; a grid click makes
// the row's code the SelectedMasterKey; closed, it closes the dataset. The
// lists read a screen of rows at first and the rest as the grid scrolls,
// sorts or exports (DataSet::setPageRows).
class MasterListWindow : public QWidget
{
    Q_OBJECT

public:
    ~MasterListWindow() override;

    QTreeWidget *tree1;
    DataGrid *dbgrid3;
    QPushButton *expandButton;     // named as the setup says
    QPushButton *collapseButton;
    QMenu *treeMenu;
    QAction *N4;    // 新增同级类别
    QAction *N5;    // 新增下一级类别
    QAction *N2;    // 删除类别
    QAction *N7;    // 编辑类别
    QMenu *gridMenu;   // the grid's right-click menu; the window adds its items
    CategoryTree *categories;

protected:
    MasterListWindow(const MasterListSetup &setup, QWidget *parent);

    const MasterListSetup &setup() const { return m_setup; }
    DataSet &data() const { return *m_setup.data; }
    // A button in the command row along the top, in the order added.
    QPushButton *addCommand(const char *name, const QString &caption);
    // A panel at the right of the grid (the goods picture).
    void addRightPanel(QWidget *panel);

    // The shared commands.
    void exportToXls();              // 导出Excel: the grid's rows as a worksheet file
    void closeWindow();              // 返回
    // 新增: the selected category for the editor, or nothing after saying why.
    std::optional<CategoryValues> categoryForNew() const;
    // 修改: runs the editor on the current row (nothing for no row), then
    // moves back to the row of SelectedMasterKey.
    void modifyCurrent(const std::function<void()> &runEditor);
    // 删除: asks, then deletes the current record; nothing for no row.
    void deleteCurrent();
    // Deletes the record of the dataset's row `row` with what goes with it,
    // inside the caller's transaction: the setup's delete statements.
    virtual void deleteRecord(Connection &db, int row);
    // 查询: the search prompt TFormspcxts; `query` lists what the typed text finds.
    void searchWithPrompt(const QString &prompt, const std::function<void(DataSet &, const QString &text)> &query);
    // The first row whose code begins with SelectedMasterKey (case ignored).
    void returnToSelectedKey();
    // After 编辑类别 renamed a category (the goods list renames its goods' lb).
    virtual void categoryRenamed(const QString &name, int id);

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormShow();
    void tree1Click();
    void dbgrid3CellClick();

    MasterListSetup m_setup;
    QBoxLayout *m_commands;
    QSplitter *m_split;
    bool m_shown = false;
};
