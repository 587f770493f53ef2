/*
 * Edits the goods of one line without touching a table: the caller fills the fields, runs exec()
 * and, after a confirmed close, reads the fields and typedPrice() back.
 */
#include "reservations/rkxglb.h"

#include "masterdata/command.h"
#include "platform/ui/formbehaviour.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormrkxglb *Formrkxglb = nullptr;

TFormrkxglb::TFormrkxglb(QWidget *owner)
    : SmallDialog(QStringLiteral("修改一行记录"), QStringLiteral("确定"), QStringLiteral("返回"), owner)
{
    KeepOpenOnEscape(this);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName("GroupBox1");
    createLineFields(GroupBox1);
    body()->addWidget(GroupBox1);
    resize(747, 256);
    connect(BitBtn11, &QPushButton::clicked, this, [this] { RunCommand(this, [this] { BitBtn11Click(); }); });
    Formrkxglb = this;
}

TFormrkxglb::~TFormrkxglb()
{
    if (Formrkxglb == this)
        Formrkxglb = nullptr;
}

void TFormrkxglb::BitBtn11Click()
{
    const GoodsPicks picks = lookUp(this);
    if (picks.outcome == LookupOutcome::Taken)
        fill(picks.rows.first());
}

// An empty price or one that is no number keeps the dialog open.
void TFormrkxglb::done(int result)
{
    // Only a confirmation is checked, so 返回 closes the dialog whatever the price field holds.
    // m_price is set before the base class closes, so it is ready when exec() returns.
    if (result == Confirmed) {
        const std::optional<double> typed = price(this, false);
        if (!typed)
            return;
        m_price = *typed;
    }
    SmallDialog::done(result);
}
