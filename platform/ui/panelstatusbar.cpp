/*
 * Builds the bar from left to right, keeping each label in a list whose order gives the panel's
 * index.
 */
#include "platform/ui/panelstatusbar.h"

#include <QLabel>

PanelStatusBar::PanelStatusBar(QWidget *parent)
    : QStatusBar(parent)
{
    setSizeGripEnabled(false);
}

QLabel *PanelStatusBar::addPanel(int width, const QString &text, Qt::Alignment alignment, bool raised)
{
    auto *label = new QLabel(text, this);
    // Named before it is appended, so the name matches the index: the first is panel0.
    label->setObjectName(QStringLiteral("panel%1").arg(m_panels.size()));
    label->setFixedWidth(width);
    label->setAlignment(alignment);
    label->setFrameStyle(QFrame::Panel | (raised ? QFrame::Raised : QFrame::Sunken));
    label->setMargin(2);
    addWidget(label);
    m_panels.append(label);
    return label;
}
