#pragma once

#include <QList>
#include <QStatusBar>

class QLabel;

// A status bar of fixed-width text panels addressed by index, as the forms
// write their totals and the operator's name into "panel 1", "panel 3".
class PanelStatusBar : public QStatusBar
{
    Q_OBJECT

public:
    explicit PanelStatusBar(QWidget *parent = nullptr);

    // Appends a panel; a raised panel reads as a caption for the next one.
    QLabel *addPanel(int width, const QString &text = {},
                     Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter, bool raised = false);
    QLabel *panel(int index) const { return m_panels.at(index); }
    int panelCount() const { return int(m_panels.size()); }

private:
    QList<QLabel *> m_panels;
};
