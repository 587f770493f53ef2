#pragma once

#include "platform/base/numbertext.h"

#include <initializer_list>

class QDialog;
class QFontMetrics;
class QLineEdit;
class QString;
class QWidget;

// Tab moves through a window's fields as the form reads: along its layouts,
// row by row and left to right, into group boxes and tab pages in place.
// Fields created in another order than they are shown no longer make Tab jump.
void TabAsTheFormReads(QWidget *window);

// A window whose tab order is given in part: `fields` follow one another in
// this order, wherever the form reading puts them, and the first of them
// stands where the first of them all would. The rest of the window keeps
// Tab as the form reads.
void GiveTabOrder(std::initializer_list<QWidget *> fields);

// Installs, for the whole program, what every window shares:
// - Tab as the form reads, set on each window (and each window of the main
//   window's work area) when it is first shown;
// - a field that holds a number ("1", "0", "12.5") selects it when it takes
//   the focus, by mouse or keyboard, and at the first click into it after
//   that, so that typing replaces the number instead of adding to it;
// - a window larger than the screen it first opens on is shrunk to fit it
//   (as far as its layouts allow) and moved inside it.
void InstallFormBehaviour();

// What Esc does in a line field of a window kept open on Esc.
enum class EscapeInField {
    // Takes back what was typed since the field took the focus or the program
    // last wrote it, retyped so that the field's reactions to typing run. A
    // number refused on leaving the field does not count as a new start: Esc
    // then takes back what was typed before the refusal too.
    TakeBack,
    // Leaves every field as typed: a prompt whose typed numbers are kept alike.
    Keep,
};

// A window that holds the operator's entry (an editor) stays open on Esc,
// which a dialog otherwise takes for its cancel: Esc still gives up a grid
// cell being edited or an edited grid row, and closes an open list or pop-up;
// in a line field (an editable list's too) it does as `inField` says;
// otherwise it does nothing. The window closes by its own button or its
// close box.
void KeepOpenOnEscape(QDialog *window, EscapeInField inField = EscapeInField::TakeBack);
// Whether `window` was given KeepOpenOnEscape: its grids keep an edited row
// on Esc when no cell is being edited.
bool KeepsEntryOnEscape(const QWidget *window);

// A field that holds a number under `rule`: when the operator leaves it with
// a text the rule refuses ("<caption>不能小于0！" ...), the refusal is shown
// and the focus goes back to the field, the text kept and selected. Leaving
// by a click on a button (返回, 保存 ...), closing the window or opening
// another one is not held up: a command checks its numbers itself.
void RefuseBadNumberOnLeaving(QLineEdit *field, const QString &caption, const NumberRule &rule);

// Brings the pages holding `widget` to the front (a tab page, a page of a
// stacked widget, outermost first), so that what the focus goes back to is
// on the screen and not on a page the operator left.
void ShowPagesOf(QWidget *widget);

// `text` with each digit replaced by the widest digit of the font, for
// sizing what shows numbers of that form.
QString WithWidestDigits(const QString &text, const QFontMetrics &metrics);

// Widens a line field, at least, to show `text` whole: its frame, margins
// and cursor as the field's style draws them, in the font it has.
void ShowWhole(QLineEdit *field, const QString &text);
