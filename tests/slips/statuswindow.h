#pragma once

// A status window of the stored slips on the screen, as the main window shows
// it, and what the operator does in its grids.

#include "core/dbware.h"
#include "dbfixture.h"
#include "platform/db/connection.h"
#include "platform/ui/datagrid.h"
#include "sliptest.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace SlipTest {

// The slip tests' shop (addShop, addGoods) with more slips than a list
// reads for its first screen: 张三's slips of yesterday from 总仓, each of one
// line of 80001 ×1 returned, the shared tick column set (as an older program
// left it); `numbers` theirs in order.
struct ShopBeyondAScreen
{
    DbFixture fixture;
    PinnedClock clock;
    QStringList numbers;

    ShopBeyondAScreen()
    {
        addShop();
        addGoods();
        Transaction transaction(dbhouse->adoconn);
        for (int n = 1; n <= DataGrid::ScreenRows + 30; ++n) {
            const QString number = QString("CK260509001%1").arg(n, 4, 10, QChar('0'));
            storeSlip(number, at(1), "K001", QStringLiteral("总仓"), {{"sfxz", true}});
            storeLine(number, "80001", 1, QStringLiteral("总仓"), {{"ghsl", 1}});
            numbers << number;
        }
        transaction.commit();
    }
};

template <class Form>
struct StatusWindow
{
    QPointer<Form> form = new Form;
    bool owned = true;

    StatusWindow()
    {
        form->resize(1200, 760);
        form->show();
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form))
            qWarning("the status window did not become active");
    }
    // The window as a menu command opened it; it stays the main window's.
    explicit StatusWindow(Form *shown)
        : form(shown), owned(false)
    {
    }
    ~StatusWindow()
    {
        if (form && owned) {
            form->close();
            delete form;
        }
    }
    Form *operator->() const { return form; }
    QStringList listed() const { return numbers(*dbhouse->qckhzcx); }

    void click(DataGrid *grid, int row, const QString &field) const
    {
        const QRect cell = grid->visualRect(grid->model()->index(row, grid->columnOf(field)));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Clicks the slip, then its tick box.
    void tick(int row) const
    {
        click(form->dbgrid3, row, "xsdh");
        click(form->dbgrid3, row, "sfxz");
    }
    QStringList ticked() const
    {
        QStringList numbers;
        const DataSet &headers = *dbhouse->qckhzcx;
        for (int row = 0; row < headers.recordCount(); ++row)
            if (headers.value(row, "sfxz").toBool())
                numbers << headers.value(row, "xsdh").toString();
        return numbers;
    }
    void query(const QString &from, const QString &to) const
    {
        form->Edit2->setText(from);
        form->Edit3->setText(to);
        form->spSkinButton5->click();
    }
    // Types into a cell of the line grid and leaves it by Tab.
    void type(int row, const QString &field, const QString &text) const
    {
        DataGrid *grid = form->DBGrid2;
        grid->setFocus();
        grid->setCurrentCell(row, field);
        for (QChar c : text) {
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : grid;
            QTest::keyClick(target, c.toLatin1());
        }
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : grid;
        QTest::keyClick(target, Qt::Key_Tab);
    }
};

}
