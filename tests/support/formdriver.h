#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <type_traits>

class QAbstractItemView;
class QLineEdit;
class QWidget;

// Types text into a widget key by key, as an operator would (any characters,
// Chinese included); each key passes the widget's key handlers.
void typeText(QWidget *widget, const QString &text);

// Pastes text over what a line field holds, past its key handlers, as Ctrl+V does.
void pasteText(QLineEdit *field, const QString &text);

// Clicks (or double-clicks) the row of an item view whose first column shows `text`;
// false when no row shows it.
bool clickRow(QAbstractItemView *view, const QString &text, bool doubleClick = false);

// The names of the widgets the focus visits as the operator presses Tab (or
// Shift+Tab) `presses` times from `from`, `from` first.
QStringList tabWalk(QWidget *from, int presses, bool backwards = false);

// Runs `command`, which shows a modal form held in the form variable `form`,
// and lets `operate` work that form as the operator would. A form still open
// afterwards is rejected, so a failed step cannot hang the test. Returns
// whether the form was shown.
template <typename Form>
bool withModal(Form *const &form, const std::type_identity_t<std::function<void(Form &)>> &operate,
               const std::function<void()> &command)
{
    auto shown = std::make_shared<bool>(false);
    QTimer::singleShot(0, [&form, operate, shown] {
        if (!form || !form->isVisible())
            return;
        *shown = true;
        operate(*form);
        if (form && form->isVisible())
            form->reject();
    });
    command();
    // A command that showed no form leaves the timer unfired: fire it now, on nothing.
    QCoreApplication::processEvents();
    return *shown;
}
