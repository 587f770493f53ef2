/*
 * Turns the result of a caller's search into one chosen record, with or without a dialog. The
 * dialogs work on the very dataset the caller filled: a click in the category tree refills it, and
 * the row that is current when the dialog ends is the one SearchFirst hands to the caller. The
 * counterparty dialog adds two commands that open an editor supplied by its subclass through
 * createEditor.
 */
#include "masterdata/masterlookup.h"

#include "masterdata/command.h"
#include "masterdata/mastereditor.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

// Under TakeSingleMatch one fetched row with nothing more to read goes straight to take; one
// fetched row with hasMore true still brings up the dialog.
LookupOutcome SearchFirst(DataSet &rows, LookupRule rule, const std::function<int()> &runDialog,
                          const std::function<void(const DataSet &)> &take)
{
    // Set up before the first return, so the rows are closed on every way out, an exception from
    // runDialog or take included. The caller must therefore copy what it needs inside take.
    const auto closeRows = qScopeGuard([&rows] { rows.close(); });
    if (rule != LookupRule::AlwaysShow && (!rows.isActive() || rows.isEmpty()))
        return LookupOutcome::NoMatch;
    // fetchedCount covers only the rows read so far, so a count of 1 proves a single match only
    // together with hasMore.
    const bool single = rule == LookupRule::TakeSingleMatch && rows.fetchedCount() == 1 && !rows.hasMore();
    if (!single && runDialog() != LookupDialog::Chosen)
        return LookupOutcome::NotTaken;
    // A choice from a list the operator searched empty has no row to read.
    if (!rows.isActive() || rows.isEmpty())
        return LookupOutcome::NotTaken;
    take(rows);
    return LookupOutcome::Taken;
}

MasterLookupDialog::MasterLookupDialog(const QString &caption, const QString &searchLabel,
                                       const QString &chooseText, DataSet *data, const QString &table,
                                       const QString &categoryTable, QWidget *owner)
    : LookupDialog(caption, searchLabel, chooseText, owner)
    , m_data(data)
    , m_table(table)
{
    tree1 = new QTreeWidget(this);
    tree1->setObjectName("tree1");
    tree1->setHeaderHidden(true);
    categories = new CategoryTree(tree1, categoryTable, this);
    expandButton = new QPushButton(QStringLiteral("树型展开"), this);
    collapseButton = new QPushButton(QStringLiteral("树型收缩"), this);
    // Push buttons in a QDialog are auto-default, so without this Enter could press a tree button
    // instead of the dialog's own default.
    for (QPushButton *button : {expandButton, collapseButton})
        button->setAutoDefault(false);

    auto *panel = new QWidget(this);
    auto *treeButtons = new QHBoxLayout;
    treeButtons->addWidget(expandButton);
    treeButtons->addWidget(collapseButton);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(treeButtons);
    layout->addWidget(tree1, 1);
    panel->setFixedWidth(200);
    setSidePanel(panel);

    grid()->setObjectName("dbgrid3");
    grid()->setDataSet(data);

    connect(expandButton, &QPushButton::clicked, categories, &CategoryTree::expandAll);
    connect(collapseButton, &QPushButton::clicked, categories, &CategoryTree::collapseAll);
    connect(categories, &CategoryTree::clicked, this, [this] { RunCommand(this, [this] { treeClicked(); }); });
}

// Refills the shared dataset, so the rows the caller searched for are replaced and a later choice
// comes from the category's list.
void MasterLookupDialog::treeClicked()
{
    categories->listSelected(*m_data, m_table);
}

// The test is made at the moment of choosing, because a search or a tree click may have emptied
// the list since the dialog opened.
void MasterLookupDialog::chooseRowOrCancel()
{
    if (m_data->isActive() && !m_data->isEmpty())
        LookupDialog::choose();
    else
        reject();
}

void MasterLookupDialog::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored; starting the tree is left to the shows made by the program.
    if (!event->spontaneous())
        categories->start();
    LookupDialog::showEvent(event);
}

PartyLookupDialog::PartyLookupDialog(const QString &caption, const QString &searchLabel, DataSet *data,
                                     const QString &table, const QString &categoryTable, const QString &noCategory,
                                     QWidget *owner)
    : MasterLookupDialog(caption, searchLabel, QStringLiteral("选择"), data, table, categoryTable, owner)
    , m_noCategory(noCategory)
{
    // Most of these names are aliases of widgets the base classes created; BitBtn4 and BitBtn5
    // alone are new here.
    BitBtn1 = chooseButton();
    BitBtn1->setObjectName("BitBtn1");
    BitBtn2 = cancelButton();
    BitBtn2->setObjectName("BitBtn2");
    Edit1 = searchEdit();
    Edit1->setObjectName("Edit1");
    BitBtn3 = searchButton();
    BitBtn3->setObjectName("BitBtn3");
    BitBtn8 = expandButton;
    BitBtn8->setObjectName("BitBtn8");
    BitBtn7 = collapseButton;
    BitBtn7->setObjectName("BitBtn7");
    BitBtn4 = new QPushButton(QStringLiteral("新增"), this);
    BitBtn4->setObjectName("BitBtn4");
    BitBtn5 = new QPushButton(QStringLiteral("修改"), this);
    BitBtn5->setObjectName("BitBtn5");
    for (QPushButton *button : {BitBtn4, BitBtn5}) {
        button->setAutoDefault(false);
        // An explicitly hidden child stays hidden when its dialog is shown, so the two appear only
        // after showEditing(true).
        button->hide();
    }
    buttonRow()->insertWidget(1, BitBtn4);
    // Position 2 counts BitBtn4, already inserted at 1, so the pair stands side by side after the
    // row's first item.
    buttonRow()->insertWidget(2, BitBtn5);

    connect(BitBtn4, &QPushButton::clicked, this, &PartyLookupDialog::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &PartyLookupDialog::BitBtn5Click);
}

void PartyLookupDialog::showEditing(bool shown)
{
    BitBtn4->setVisible(shown);
    BitBtn5->setVisible(shown);
}

void PartyLookupDialog::BitBtn4Click()
{
    // Asked before the editor exists: without a category the command ends here and no editor is
    // created.
    const std::optional<CategoryValues> category = categories->categoryForNew(m_noCategory);
    if (!category)
        return;
    const std::unique_ptr<MasterEditor> editor = createEditor();
    editor->ini();
    editor->setCategory(*category);
    editor->exec();
}

void PartyLookupDialog::BitBtn5Click()
{
    // fillFrom needs a current row, so a closed or empty list makes the command do nothing.
    if (!data().isActive() || data().isEmpty())
        return;
    const std::unique_ptr<MasterEditor> editor = createEditor();
    editor->ini();
    editor->fillFrom(data());
    editor->exec();
}
