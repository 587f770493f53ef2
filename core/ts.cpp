/*
 * Builds a small box with a progress bar and a label. It keeps no flag for the animation: whether
 * it runs is read back from the bar's range.
 */
#include "core/ts.h"
#include "core/FormFrame.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>

Ttsfm *tsfm = nullptr;

// Only the title hint is asked for, so the frame offers no close button.
Ttsfm::Ttsfm(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("信息提示框"));

    Animate1 = new QProgressBar(this);
    Animate1->setObjectName("Animate1");
    Animate1->setTextVisible(false);
    Animate1->setFixedSize(60, 16);
    setAnimationActive(false);

    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(Animate1);
    layout->addWidget(Label1, 1);
    // The box follows the size of the text put into Label1.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// A progress bar without a range runs its busy animation.
void Ttsfm::setAnimationActive(bool active)
{
    Animate1->setRange(0, active ? 0 : 1);
    Animate1->setValue(0);
}

bool Ttsfm::animationActive() const
{
    return Animate1->maximum() == 0;
}

// Centred at each show, since the text may have changed the size.
void Ttsfm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CentreOnScreen(this);
}

// FormKeyPress: Enter closes the box.
void Ttsfm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}
