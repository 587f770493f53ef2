/*
 * Provides the common frame of the master data lists: a category tree on the left, a read-only
 * grid on the right and a row of commands above. The derived window's setup names the table, key
 * column and dataset, and the commands act on that one dataset. The first show fills the tree and
 * loads all records, a click in the tree narrows them, and closing releases the dataset for its
 * other users. A click in the grid stores the row's code in SelectedMasterKey, which leads back to
 * the row after the data is read again.
 */
#include "masterdata/masterlist.h"

#include "core/FormFrame.h"
#include "core/TreeUtils.h"
#include "core/XlsExport.h"
#include "core/dbware.h"
#include "masterdata/command.h"
#include "masterdata/spcxts.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/ui/dialogs.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

MasterListWindow::MasterListWindow(const MasterListSetup &setup, QWidget *parent)
    : QWidget(parent)
    , m_setup(setup)
{
    // Closing destroys the window, which is how a derived destructor gets to clear its global
    // pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(setup.caption);
    // With this default the pointer is as good as data itself, and the deletion of a category can
    // dereference it without a test.
    if (!m_setup.categoryCheck)
        m_setup.categoryCheck = m_setup.data;

    tree1 = new QTreeWidget(this);
    tree1->setObjectName("tree1");
    tree1->setHeaderHidden(true);
    // Without this policy Qt does not emit customContextMenuRequested, so the category menu is
    // built but a right click does not open it.
    if (setup.categoryMenu) {
        tree1->setToolTip(QStringLiteral("鼠标右键有新增修改功能"));
        tree1->setContextMenuPolicy(Qt::CustomContextMenu);
    }
    categories = new CategoryTree(tree1, setup.categoryTable, this);

    expandButton = new QPushButton(QStringLiteral("树型展开"), this);
    expandButton->setObjectName(setup.expandButton);
    collapseButton = new QPushButton(QStringLiteral("树型收缩"), this);
    collapseButton->setObjectName(setup.collapseButton);

    dbgrid3 = new DataGrid(this);
    dbgrid3->setObjectName("dbgrid3");
    // A copy is needed to mark the columns read-only, as the setup is const. Records are changed
    // through the editors, not in the cells.
    QList<DataGrid::Column> columns = setup.columns;
    for (DataGrid::Column &column : columns)
        column.readOnly = true;
    dbgrid3->setColumns(columns);
    dbgrid3->setDataSet(setup.data);
    dbgrid3->setRowSelect(true);

    treeMenu = new QMenu(this);
    auto treeItem = [this](const char *name, const QString &caption) {
        QAction *action = treeMenu->addAction(caption);
        action->setObjectName(name);
        return action;
    };
    N4 = treeItem("N4", QStringLiteral("新增同级类别"));
    N5 = treeItem("N5", QStringLiteral("新增下一级类别"));
    N2 = treeItem("N2", QStringLiteral("删除类别"));
    N7 = treeItem("N7", QStringLiteral("编辑类别"));
    gridMenu = new QMenu(this);

    // Still empty here; the derived constructor fills it through addCommand() once this
    // constructor has finished.
    m_commands = new QHBoxLayout;
    auto *commands = new QVBoxLayout;
    commands->addLayout(m_commands);
    auto *treeButtons = new QHBoxLayout;
    treeButtons->addWidget(expandButton);
    treeButtons->addWidget(collapseButton);
    auto *treePanel = new QWidget(this);
    auto *treeLayout = new QVBoxLayout(treePanel);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->addLayout(treeButtons);
    treeLayout->addWidget(tree1, 1);
    m_split = new QSplitter(this);
    m_split->addWidget(treePanel);
    m_split->addWidget(dbgrid3);
    // The grid takes the extra width when the window grows; the tree keeps its own.
    m_split->setStretchFactor(1, 1);
    m_split->setSizes({220, 800});
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(commands);
    layout->addWidget(m_split, 1);

    connect(expandButton, &QPushButton::clicked, categories, &CategoryTree::expandAll);
    connect(collapseButton, &QPushButton::clicked, categories, &CategoryTree::collapseAll);
    connect(categories, &CategoryTree::clicked, this, &MasterListWindow::tree1Click);
    // For a scroll area such as the tree, Qt reports the position in viewport coordinates, so the
    // viewport does the mapping.
    connect(tree1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { treeMenu->popup(tree1->viewport()->mapToGlobal(at)); });
    connect(N4, &QAction::triggered, this, [this] { RunCommand(this, [this] { categories->addCategory(false); }); });
    connect(N5, &QAction::triggered, this, [this] { RunCommand(this, [this] { categories->addCategory(true); }); });
    connect(N2, &QAction::triggered, this, [this] {
        RunCommand(this, [this] { categories->deleteCategory(*m_setup.categoryCheck, m_setup.table); });
        // Another window's dataset holds only what the check loaded into it.
        if (m_setup.categoryCheck != m_setup.data)
            m_setup.categoryCheck->close();
    });
    // The hook runs after a successful rename and receives the new name with the id of the
    // selected node.
    connect(N7, &QAction::triggered, this, [this] {
        RunCommand(this, [this] {
            QString name;
            if (categories->renameCategory(name))
                categoryRenamed(name, categories->utils()->SelectedId());
        });
    });
    connect(dbgrid3, &DataGrid::cellClicked, this, &MasterListWindow::dbgrid3CellClick);
    dbgrid3->setContextMenu(gridMenu);
}

MasterListWindow::~MasterListWindow() = default;

QPushButton *MasterListWindow::addCommand(const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(name);
    m_commands->addWidget(button);
    return button;
}

void MasterListWindow::addRightPanel(QWidget *panel)
{
    // Stretch 0 leaves the added width to the grid, so the panel keeps its size when the window is
    // resized.
    m_split->addWidget(panel);
    m_split->setStretchFactor(m_split->indexOf(panel), 0);
}

void MasterListWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt sends further show events, for example after the window was hidden. Without this test
    // each of them would reload the list and lose the category or search in view.
    if (!FirstShow(event, m_shown))
        return;
    FormShow();
}

void MasterListWindow::FormShow()
{
    categories->start();
    RunCommand(this, [this] {
        // The dataset may still be open from another use, so it is closed before its paging and
        // statement change.
        data().close();
        // Its statements order by a unique column, as paging needs.
        data().setPageRows(DataGrid::ScreenRows);
        data().setSql(AllRecordsSql(m_setup.table));
        data().open();
    });
}

void MasterListWindow::closeEvent(QCloseEvent *event)
{
    // The dataset outlives the window, so it is closed and its paging set back here; otherwise the
    // next user would inherit both.
    data().close();
    // The lookups over the same dataset read every row, as they always did.
    data().setPageRows(0);
    QWidget::closeEvent(event);
}

void MasterListWindow::closeWindow()
{
    CloseChildWindow(this);
}

void MasterListWindow::tree1Click()
{
    RunCommand(this, [this] { categories->listSelected(data(), m_setup.table); });
}

void MasterListWindow::dbgrid3CellClick()
{
    // This is where the list remembers a row. An empty list leaves the earlier key in place.
    if (data().isActive() && !data().isEmpty())
        SelectedMasterKey = data().text(m_setup.codeField);
}

void MasterListWindow::exportToXls()
{
    if (data().isActive() && !data().isEmpty())
        ExportDataSetToXls(data(), *dbgrid3);
}

std::optional<CategoryValues> MasterListWindow::categoryForNew() const
{
    return categories->categoryForNew(m_setup.noCategoryForNew);
}

void MasterListWindow::modifyCurrent(const std::function<void()> &runEditor)
{
    if (!data().isActive() || data().isEmpty())
        return;
    RunCommand(this, runEditor);
    // Runs after a cancelled or failed edit as well: a save re-opens the dataset, which can leave
    // it on another row than the one the operator clicked.
    returnToSelectedKey();
}

void MasterListWindow::returnToSelectedKey()
{
    // The dataset can be closed here if re-opening it failed; there is then nothing to search.
    if (data().isActive())
        data().locate(m_setup.codeField, SelectedMasterKey, true);
}

void MasterListWindow::deleteCurrent()
{
    if (!data().isActive() || data().isEmpty())
        return;
    if (!Dialogs::question(QStringLiteral("您确定要删除你选择的这条记录吗？"), this))
        return;
    RunCommand(this, [this] {
        // The inner block ends the transaction before the list is read again. If a statement
        // throws, commit() is skipped and so is the requery.
        Connection &db = dbhouse->adoconn;
        {
            Transaction transaction(db);
            deleteRecord(db, data().row());
            transaction.commit();
        }
        data().requery();
    });
}

void MasterListWindow::deleteRecord(Connection &db, int row)
{
    // Both key values are read before the first statement runs. The statements follow the order of
    // the setup, so rows that depend on the record can be listed ahead of it, and each may use
    // :iid, the code, or both.
    const QVariantMap key{{"iid", data().value(row, "iid")},
                          {m_setup.codeField, data().value(row, m_setup.codeField)}};
    for (const QString &statement : m_setup.deleteStatements)
        db.execute(statement, key);
}

void MasterListWindow::searchWithPrompt(const QString &prompt,
                                        const std::function<void(DataSet &, const QString &)> &query)
{
    TFormspcxts dialog(this);
    dialog.Label1->setText(prompt);
    if (dialog.exec() != TFormspcxts::Confirmed)
        return;
    const QString text = dialog.Edit1->text();
    // The lambda holds text and query by reference, which relies on RunCommand() running it before
    // it returns.
    RunCommand(this, [&] { query(data(), text); });
}

// Does nothing by default; a window that has to follow a renamed category supplies its own
// version.
void MasterListWindow::categoryRenamed(const QString &, int)
{
}
