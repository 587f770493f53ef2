/*
 * Builds the search dialog of one grid and hands every search to that grid. showFor() brings the
 * dialog up with the current column's title in its scope choice; the two search buttons then run
 * findOnce(), differing only in direction. Text and scope are read from the controls at each
 * search, so no copy of them is kept.
 */
#include "platform/ui/datagridfind.h"

#include "platform/base/abridged.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The grid is both parent and search target: Qt deletes the dialog with it, so m_grid stays valid
// while the dialog is in use.
DataGridFindDialog::DataGridFindDialog(DataGrid *grid)
    : QDialog(grid), m_grid(grid)
{
    setWindowTitle(QStringLiteral("查找"));

    Text = new QLineEdit(this);
    Text->setObjectName("Text");
    auto *scope = new QGroupBox(QStringLiteral("查找范围"), this);
    CurrentColumn = new QRadioButton(QStringLiteral("当前列"), scope);
    CurrentColumn->setObjectName("CurrentColumn");
    AllColumns = new QRadioButton(QStringLiteral("所有列"), scope);
    AllColumns->setObjectName("AllColumns");
    auto *scopes = new QButtonGroup(this);
    scopes->addButton(CurrentColumn);
    scopes->addButton(AllColumns);
    CurrentColumn->setChecked(true);
    auto *scopeLayout = new QVBoxLayout(scope);
    scopeLayout->addWidget(CurrentColumn);
    scopeLayout->addWidget(AllColumns);

    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        return b;
    };
    FindNext = button("FindNext", QStringLiteral("查找下一个(&N)"));
    FindPrior = button("FindPrior", QStringLiteral("查找上一个(&P)"));
    CloseButton = button("CloseButton", QStringLiteral("关闭"));
    // Enter in the text field presses the default button. Push buttons in a QDialog are
    // autoDefault unless told otherwise, and a focused one would take Enter over; with that off,
    // Enter keeps searching forwards.
    FindNext->setDefault(true);
    FindPrior->setAutoDefault(false);
    CloseButton->setAutoDefault(false);
    FindNext->setEnabled(false);
    FindPrior->setEnabled(false);

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("查找内容:"), this), 0, 0);
    fields->addWidget(Text, 0, 1);
    fields->addWidget(scope, 1, 0, 1, 2);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {FindNext, FindPrior, CloseButton})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);

    // The buttons start disabled to match the empty field. The text is not trimmed, so a single
    // space enables them.
    connect(Text, &QLineEdit::textChanged, this, [this](const QString &text) {
        FindNext->setEnabled(!text.isEmpty());
        FindPrior->setEnabled(!text.isEmpty());
    });
    connect(FindNext, &QPushButton::clicked, this, [this] { findOnce(false); });
    connect(FindPrior, &QPushButton::clicked, this, [this] { findOnce(true); });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
}

void DataGridFindDialog::showFor(const QString &columnTitle)
{
    // Only the caption changes and the scope picked last stays: the title 姓名 gives 当前列（姓名）.
    CurrentColumn->setText(columnTitle.isEmpty() ? QStringLiteral("当前列")
                                                 : QStringLiteral("当前列（%1）").arg(columnTitle));
    show();
    raise();
    activateWindow();
    // With the last text selected, typing replaces it and Enter searches for it again.
    Text->setFocus();
    Text->selectAll();
}

void DataGridFindDialog::findOnce(bool backwards)
{
    const QString text = Text->text();
    if (text.isEmpty())
        return;
    if (!m_grid->find(text, AllColumns->isChecked(), backwards))
        Dialogs::information(QStringLiteral("提示"), QStringLiteral("没有找到“%1”！").arg(Quoted(text)), this);
}
