#pragma once

#include "masterdata/categorytree.h"
#include "platform/ui/lookupdialog.h"

#include <functional>
#include <memory>

class DataSet;
class MasterEditor;
class QLineEdit;
class QTreeWidget;

// The lookup dialogs of master data (customers, suppliers, goods, stock rows)
// follow one contract with their callers:
//
// 1. The caller fills the shared dataset of Tdbhouse with its own search
//    (close, statement, parameters, open).
// 2. No row: no dialog (except for the "先添加…" commands, which always show
//    it, with 新增 and 修改). One row: the customer and supplier callers take
//    it at once; the goods and stock-row callers show the dialog all the same.
//    Otherwise the caller creates the dialog with itself as owner, presets
//    what it may, and runs it modally.
// 3. The dialog shows the caller's rows until the operator searches or clicks
//    a category; choosing (the button, Enter or a double click in the grid)
//    closes it with modal result 6 (LookupDialog::Chosen), anything else
//    counts as cancelled, and so does a choice from an empty list.
// 4. The caller reads the chosen record from the dataset's current row, then
//    frees the dialog and closes the dataset.
//
// SearchFirst runs steps 2 to 4 for a caller.
enum class LookupRule
{
    TakeSingleMatch,   // customers, suppliers
    ShowAnyMatch,      // goods, stock rows
    AlwaysShow         // 先添加客户, 先添加供货商
};

enum class LookupOutcome
{
    NoMatch,    // nothing found: no dialog was shown
    Taken,      // a record was taken, the only one found or the one chosen
    NotTaken    // the dialog was cancelled
};

// `rows` holds what the caller's search found. `runDialog` creates, presets
// and runs the dialog and returns its modal result; `take` reads the current
// row. `rows` is closed afterwards, whatever happened.
LookupOutcome SearchFirst(DataSet &rows, LookupRule rule, const std::function<int()> &runDialog,
                          const std::function<void(const DataSet &)> &take);

class MasterLookupDialog : public LookupDialog
{
    Q_OBJECT

public:
    QTreeWidget *tree1;
    QPushButton *expandButton;
    QPushButton *collapseButton;
    CategoryTree *categories;

protected:
    MasterLookupDialog(const QString &caption, const QString &searchLabel, const QString &chooseText,
                       DataSet *data, const QString &table, const QString &categoryTable, QWidget *owner);

    DataSet &data() const { return *m_data; }
    // A click on the tree; the stock-row lookup narrows its own search instead.
    virtual void treeClicked();
    // Choosing from an empty list counts as cancelling: there is no row to read.
    void chooseRowOrCancel();
    void showEvent(QShowEvent *event) override;

private:
    DataSet *m_data;
    QString m_table;
};

// The lookups of the counterparties, customers and suppliers: 选择 BitBtn1,
// 取消 BitBtn2, the search text Edit1 with 查询 BitBtn3, the tree buttons, and
// 新增 BitBtn4 and 修改 BitBtn5, which only the "先添加…" callers show. 新增
// files a new record in the selected category through the editor of the
// records; 修改 runs it on the current row, with the code editable and no
// category, so that a code that is not stored is refused there.
class PartyLookupDialog : public MasterLookupDialog
{
    Q_OBJECT

public:
    QPushButton *BitBtn1;   // 选择
    QPushButton *BitBtn2;   // 取消
    QLineEdit *Edit1;       // the search text
    QPushButton *BitBtn3;   // 查询
    QPushButton *BitBtn4;   // 新增, hidden
    QPushButton *BitBtn5;   // 修改, hidden
    QPushButton *BitBtn8;   // 树型展开
    QPushButton *BitBtn7;   // 树型收缩

    // The "先添加…" callers show 新增 and 修改.
    void showEditing(bool shown);

protected:
    // `noCategory`: what 新增 says without a selected category.
    PartyLookupDialog(const QString &caption, const QString &searchLabel, DataSet *data, const QString &table,
                      const QString &categoryTable, const QString &noCategory, QWidget *owner);
    // The editor of the dialog's records, owned by the dialog.
    virtual std::unique_ptr<MasterEditor> createEditor() = 0;

private:
    void BitBtn4Click();
    void BitBtn5Click();

    QString m_noCategory;
};

// Runs a counterparty lookup for a search-first caller.
template <class Dialog>
int RunPartyLookup(QWidget *owner, bool withEditing)
{
    Dialog dialog(owner);
    dialog.showEditing(withEditing);
    return dialog.exec();
}
