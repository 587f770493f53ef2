#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// What a window shows cut off, as the operator would see it: every shown
// caption (labels, buttons, group titles, tabs), every text a line field
// holds, every column title of its grids, every cell of the rows a grid shows
// on screen and the window's own title, measured
// with the font each is drawn in against the room its widget has. One line per
// cut text ("QLabel Label3 \"客户名称\": 52 > 40"); empty when all fit.
// The window must be shown (laid out at the size it opens with), and the
// program's widening of windows to their titles (KeepWindowTitlesWhole)
// installed before it was shown.
QStringList CutTexts(QWidget *window);

// QVERIFY2 with the cut texts as the failure message.
#define VERIFY_NOTHING_CUT(window)                                                                                \
    do {                                                                                                           \
        const QStringList cut_ = CutTexts(window);                                                                 \
        QVERIFY2(cut_.isEmpty(), qPrintable(cut_.join('\n')));                                                     \
    } while (false)
