#pragma once

// The operator at a document editor: typing into its fields, grids and lists.

#include "formdriver.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"
#include "core/dbware.h"
#include "masterdata/dckcxx.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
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
