/*
 * Window helpers: placement on the screen, closing inside an MDI area, first-show detection and a
 * standard dialog layout.
 */
#include "core/FormFrame.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QWidget>

void CentreOnScreen(QWidget *form)
{
    const QScreen *screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame includes title bar and borders, and move() takes the frame's top-left corner, so
    // the whole window is centred.
    QRect frame = form->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    form->move(frame.topLeft());
}

void CloseChildWindow(QWidget *form)
{
    if (auto *frame = qobject_cast<QMdiSubWindow *>(form->parentWidget()))
        frame->close();
    else
        form->close();
}

bool FirstShow(const QShowEvent *event, bool &shown)
{
    // A spontaneous show leaves the flag untouched, so it cannot use up the first one.
    if (shown || event->spontaneous())
        return false;
    shown = true;
    return true;
}

void FieldsAboveButtons(QWidget *dialog, QLayout *fields, const QList<QPushButton *> &buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *button : buttons)
        row->addWidget(button);
    auto *layout = new QVBoxLayout(dialog);
    layout->addLayout(fields);
    layout->addLayout(row);
}
