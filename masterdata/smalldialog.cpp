/*
 * Gives the small dialogs a common frame and fixed modal results, 6 and 7 in place of QDialog's
 * own 1 and 0.
 */
#include "masterdata/smalldialog.h"

#include "core/FormFrame.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

SmallDialog::SmallDialog(const QString &caption, const QString &confirmText, const QString &cancelText,
                         QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(caption);
    BitBtn1 = new QPushButton(confirmText, this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn2 = new QPushButton(cancelText, this);
    BitBtn2->setObjectName("BitBtn2");
    BitBtn1->setDefault(true);

    m_body = new QVBoxLayout;
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_body);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(Confirmed); });
    connect(BitBtn2, &QPushButton::clicked, this, &SmallDialog::reject);
}

// QDialog sends Esc and the closing of the window through here, so they give 7 like the second
// button unless a subclass intervenes.
void SmallDialog::reject()
{
    done(Cancelled);
}

void SmallDialog::showEvent(QShowEvent *event)
{
    // QDialog may place the dialog over its owner in this call, so the centring has to follow it.
    QDialog::showEvent(event);
    CentreOnScreen(this);
}
