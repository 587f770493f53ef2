/*
 * Lays out the shared frame of a lookup dialog and turns its signals into three virtual calls:
 * search, enterInGrid and choose. A derived dialog changes what these do by overriding them,
 * without connecting anything itself. Closing runs through done(), so exec() returns Chosen or
 * Cancelled instead of Qt's Accepted or Rejected.
 */
#include "platform/ui/lookupdialog.h"

#include "platform/ui/datagrid.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

LookupDialog::LookupDialog(const QString &caption, const QString &searchLabel, const QString &chooseText,
                           QWidget *parent)
    : QDialog(parent),
      m_grid(new DataGrid(this)),
      m_searchEdit(new QLineEdit(this)),
      m_searchButton(new QPushButton(QStringLiteral("查询"), this)),
      m_chooseButton(new QPushButton(chooseText, this)),
      m_cancelButton(new QPushButton(QStringLiteral("取消"), this))
{
    setWindowTitle(caption);
    m_grid->setRowSelect(true);
    m_grid->setEnterMovesOn(false);

    m_searchRow = new QHBoxLayout;
    m_searchRow->addWidget(new QLabel(searchLabel, this));
    m_searchRow->addWidget(m_searchEdit, 1);
    m_searchRow->addWidget(m_searchButton);
    m_body = new QHBoxLayout;
    m_body->addWidget(m_grid, 1);
    m_buttonRow = new QHBoxLayout;
    m_buttonRow->addStretch(1);
    m_buttonRow->addWidget(m_chooseButton);
    m_buttonRow->addWidget(m_cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_searchRow);
    layout->addLayout(m_body, 1);
    layout->addLayout(m_buttonRow);

    // Enter belongs to the grid and the search field, never to a default button.
    for (QPushButton *button : {m_searchButton, m_chooseButton, m_cancelButton})
        button->setAutoDefault(false);
    // search() is still pure virtual while this constructor runs; the lambda calls it only on a
    // signal, when the derived dialog exists.
    connect(m_searchButton, &QPushButton::clicked, this, [this] { search(); });
    connect(m_searchEdit, &QLineEdit::returnPressed, this, [this] { search(); });
    connect(m_chooseButton, &QPushButton::clicked, this, &LookupDialog::choose);
    connect(m_cancelButton, &QPushButton::clicked, this, &LookupDialog::reject);
    connect(m_grid, &DataGrid::enterPressed, this, [this] { enterInGrid(); });
    connect(m_grid, &DataGrid::cellDoubleClicked, this, &LookupDialog::choose);
}

void LookupDialog::setSidePanel(QWidget *panel)
{
    // Index 0 puts the panel before the grid; having no stretch, it leaves spare width to the
    // grid.
    m_body->insertWidget(0, panel);
}

void LookupDialog::addRightPanel(QWidget *panel)
{
    m_body->addWidget(panel);
}

void LookupDialog::choose()
{
    done(Chosen);
}

// QDialog sends Esc and the window's close button here too. As the result is 7, not
// QDialog::Rejected, Qt's rejected() signal is not emitted.
void LookupDialog::reject()
{
    done(Cancelled);
}

void LookupDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_grid->setFocus();
}
