#include "platform/ui/fieldbutton.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

void ShowButtonWhileFocused(QWidget *field, QWidget *button)
{
    // Its room stays while it is hidden: the window keeps its size and the
    // controls around it stay where the operator last saw them.
    QSizePolicy room = button->sizePolicy();
    room.setRetainSizeWhenHidden(true);
    button->setSizePolicy(room);
    QObject::connect(qApp, &QApplication::focusChanged, field,
                     [field, button = QPointer<QWidget>(button)](QWidget *old, QWidget *now) {
                         if (!button)
                             return;
                         if (now == field)
                             button->show();
                         else if (old == field && now && now != button && now->window() == field->window())
                             button->hide();
                     });
}
