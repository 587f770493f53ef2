/*
 * Plays the operator's keyboard and mouse against widgets inside the test process. Text arrives
 * key by key or in one piece through the clipboard, rows are clicked on the view's viewport, and a
 * Tab walk records where the focus lands.
 */
#include "formdriver.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

void pasteText(QLineEdit *field, const QString &text)
{
    QApplication::clipboard()->setText(text);
    field->setFocus();
    field->selectAll();
    field->paste();
}

void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        // Qt's codes for letters and digits are their upper-case ASCII values: 'a' (97) is sent as
        // 65, Qt::Key_A. A Chinese character reaches the widget only as the event's text.
        const int key = c.unicode() < 128 ? c.toUpper().unicode() : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

bool clickRow(QAbstractItemView *view, const QString &text, bool doubleClick)
{
    const QAbstractItemModel *model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data().toString() != text)
            continue;
        // visualRect is in viewport coordinates, so a row out of sight must be scrolled in before
        // its centre can be clicked.
        view->scrollTo(index);
        const QPoint at = view->visualRect(index).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        if (doubleClick)
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        return true;
    }
    return false;
}

QStringList tabWalk(QWidget *from, int presses, bool backwards)
{
    from->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    QCoreApplication::processEvents();
    QStringList names;
    for (int i = 0;; ++i) {
        QWidget *at = QApplication::focusWidget();
        names << (at ? at->objectName() : QString("(none)"));
        // Two presses give three names, the start included; a lost focus ends the walk early with
        // "(none)".
        if (i == presses || !at)
            return names;
        QTest::keyClick(at, backwards ? Qt::Key_Backtab : Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QCoreApplication::processEvents();
    }
}
