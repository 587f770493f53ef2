#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <type_traits>

// The windows of later folders that the main window opens. The main window
// includes none of them: each folder registers its windows, from a function of
// its own that app/ calls before the message loop, under the window's class
// name, together with its form variable:
//
//     WindowRegistry::addChild<TFormkhgl>("TFormkhgl", Formkhgl);
//     WindowRegistry::addChild<Tuserfm>("Tuserfm", userfm, WindowRegistry::Placement::TopLeft);
//     WindowRegistry::addDialog<TFormcssz>("TFormcssz", Formcssz);
//
// A child window is created without an owner (`new Form`) only while its form
// variable is empty, put into the main window's MDI area and shown there; it
// must not show itself. When it closes it is freed and its form variable is
// emptied, so the next command creates a fresh one. A dialog is created with
// the main window as owner (`new Form(owner)`), kept in its form variable while
// it runs modally, then freed and the variable emptied.
namespace WindowRegistry {

enum class Placement
{
    Maximized,   // lists and management windows
    TopLeft      // at FormLeftPos, FormTopPos of the MDI area, in its own size
};

struct Entry
{
    bool dialog = false;
    Placement placement = Placement::Maximized;
    std::function<QWidget *()> current;                 // what the form variable holds
    std::function<QWidget *(QWidget *owner)> create;    // a new window, stored in the form variable
    std::function<void(QWidget *window)> release;       // empties the variable if it holds `window`
};

void add(const QString &form, Entry entry);
void remove(const QString &form);
const Entry *find(const QString &form);
// Creates a registered dialog with `owner`, runs it modally, frees it and
// empties its form variable. Returns the modal result.
int runDialog(const Entry &entry, QWidget *owner);

// What addChild and addDialog register: the form variable's three uses.
template <class Form>
Entry entryFor(Form *&formVariable, bool dialog, Placement placement)
{
    static_assert(std::is_base_of_v<QWidget, Form>);
    Form **variable = &formVariable;
    Entry entry;
    entry.dialog = dialog;
    entry.placement = placement;
    entry.current = [variable]() -> QWidget * { return *variable; };
    if constexpr (std::is_base_of_v<QDialog, Form>)
        entry.create = [variable](QWidget *owner) -> QWidget * { return *variable = new Form(owner); };
    else
        entry.create = [variable](QWidget *) -> QWidget * { return *variable = new Form; };
    entry.release = [variable](QWidget *window) {
        if (static_cast<QWidget *>(*variable) == window)
            *variable = nullptr;
    };
    return entry;
}

template <class Form>
void addChild(const QString &form, Form *&formVariable, Placement placement = Placement::Maximized)
{
    add(form, entryFor(formVariable, false, placement));
}

template <class Form>
void addDialog(const QString &form, Form *&formVariable)
{
    static_assert(std::is_base_of_v<QDialog, Form>);
    add(form, entryFor(formVariable, true, Placement::Maximized));
}

}
