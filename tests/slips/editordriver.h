#pragma once

// The operator at a document editor: typing into its fields, grids and lists.

#include "formdriver.h"
#include "documents/doceditor.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"
#include "core/dbware.h"
#include "masterdata/dckcxx.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace EditorDriver {

inline QWidget *focused()
{
    return QApplication::focusWidget();
}

// After a modal box the operator is back in the editor.
inline void backTo(QWidget &form)
{
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form))
        qWarning("the editor did not become active again");
}

// The operator types into a field and presses Enter there.
inline void typeAndEnter(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    typeText(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// The operator types into a cell of the line grid, key by key, as into the grid.
inline void typeCell(DataGrid *grid, int row, const QString &field, const QString &text)
{
    backTo(*grid->window());
    grid->setFocus();
    grid->setCurrentCell(row, field);
    for (const QChar c : text)
        typeText(focused(), QString(c));
}

inline void pressInGrid(int key)
{
    QTest::keyClick(focused(), Qt::Key(key));
}

// How the operator leaves the cell being edited on one page of an editor.
enum class Leaving {
    OtherTab,            // a click on the tab of the other page
    OtherTabThenACell,   // that, and at once a click on a cell of the grid there
    TabKey,
    EnterKey,
};

inline void leaveCell(DocumentEditor &form, Leaving way)
{
    QWidget *cell = focused();
    switch (way) {
    case Leaving::TabKey:
        QTest::keyClick(cell, Qt::Key_Tab);
        return;
    case Leaving::EnterKey:
        QTest::keyClick(cell, Qt::Key_Return);
        return;
    case Leaving::OtherTab:
    case Leaving::OtherTabThenACell:
        break;
    }
    const bool onLines = form.pg1->currentWidget() == form.TabSheet1;
    QTabBar *tabs = form.pg1->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {},
                      tabs->tabRect(form.pg1->indexOf(onLines ? form.TabSheet2 : form.TabSheet1)).center());
    if (way == Leaving::OtherTabThenACell) {
        DataGrid *there = onLines ? form.DBGridEh1 : form.DBGrid1;
        const QModelIndex second = there->model()->index(1, there->visibleColumns().first());
        QTest::mouseClick(there->viewport(), Qt::LeftButton, {}, there->visualRect(second).center());
    }
}

// The lookup picks the stock row of the goods in the warehouse; 确定.
inline void chooseStockRow(TFormdckcxx &dialog, const QString &code, const QString &warehouse)
{
    DataSet &rows = *dbhouse->qdckc;
    QVERIFY(rows.locate({"spbh", "ckmc"}, {code, warehouse}));
    dialog.BitBtn1->click();
}

// The line's columns as text, by name.
inline QString line(int row, const QString &field)
{
    return DataSet::textOf(dbhouse->qckbd->value(row, field));
}

inline QStringList column(const QList<QVariantMap> &rows, const QString &field)
{
    QStringList values;
    for (const QVariantMap &row : rows)
        values << DataSet::textOf(row.value(field));
    return values;
}

// The operator types a name into an editable list and leaves it with Enter.
inline void typeName(QComboBox *box, const QString &name)
{
    box->setFocus();
    box->lineEdit()->selectAll();
    typeText(box->lineEdit(), name);
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
}

// The operator opens the list and clicks the entry.
inline void pick(QComboBox *box, const QString &name)
{
    // The operator's click on the box activates its window and focuses it.
    box->window()->activateWindow();
    box->setFocus(Qt::MouseFocusReason);
    box->showPopup();
    QAbstractItemView *view = box->view();
    const QModelIndex entry = view->model()->index(box->findText(name), 0);
    QVERIFY(entry.isValid());
    view->scrollTo(entry);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(entry).center());
    QCOMPARE(box->currentText(), name);
}

}
