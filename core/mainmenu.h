#pragma once

#include <QList>
#include <QString>

// The tree of the main menu `MainMenu1`: top menus in order, their items with
// the component names that stored rights refer to, the state each item has
// when the main window is created, and the window it opens. The rights
// catalogs of a new store are filled from the same tree.
struct MainMenuItem
{
    QString name;             // component name; separators are named too
    QString caption;          // empty for a separator
    bool enabledAtStart = false;
    QString form;             // class of the window it opens; empty for the built-in commands

    bool isSeparator() const { return caption.isEmpty(); }
};

struct MainMenuTop
{
    QString name;
    QString caption;
    QList<MainMenuItem> items;
};

const QList<MainMenuTop> &MainMenuTree();

// The top menus whose items the rights grant: every one but the last (退出管理).
QList<MainMenuTop> GrantableMenus();
