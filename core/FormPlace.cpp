#include "core/FormPlace.h"

#include "core/dbware.h"

#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>

void CentreOnScreen(QWidget *form)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        form->move(screen->availableGeometry().center() - form->rect().center());
}

void PlaceAtFormPos(QWidget *form)
{
    QWidget *frame = qobject_cast<QMdiSubWindow *>(form->parentWidget());
    (frame ? frame : form)->move(FormLeftPos, FormTopPos);
}
