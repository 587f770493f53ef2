#pragma once

// The slip editor on the screen as its list opens it for a new slip, and the
// operator's entries that the save and print tests share.

#include "core/dbware.h"
#include "dbfixture.h"
#include "platform/db/dataset.h"
#include "sliptest.h"
#include "slips/xzgk.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace SlipTest {

// A fresh database with the shop and its goods, on the pinned day.
struct Shop
{
    DbFixture fixture;
    PinnedClock clock;

    Shop()
    {
        addShop();
        addGoods();
    }
};

// The rows of a select, each as its columns by lower-case name, read as the
// program reads them (dates as dates, whatever the backend stores).
inline QList<QVariantMap> read(Connection &db, const QString &sql, const QVariantMap &parameters = {})
{
    DataSet data("read", &db);
    data.setSql(sql);
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        data.setParam(it.key(), it.value());
    data.open();
    QList<QVariantMap> rows;
    for (int row = 0; row < data.recordCount(); ++row) {
        QVariantMap values;
        for (const QString &field : data.fieldNames())
            values.insert(field.toLower(), data.value(row, field));
        rows.append(values);
    }
    return rows;
}

struct Editor
{
    TFormxzck form;

    Editor()
    {
        EditingReservation = false;
        form.ini();
        form.show();
        form.activateWindow();
        if (!QTest::qWaitForWindowActive(&form))
            qWarning("the slip editor did not become active");
    }
};

// A row of a working table as its grid posts it: the cursor on the row, the
// values typed, the row posted (which runs the data module's events).
inline void typeRow(DataSet &rows, int row, const QVariantMap &values)
{
    rows.moveTo(row);
    rows.edit();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        rows.setValue(it.key(), it.value());
    rows.post();
}

inline void typeLine(int row, const QVariantMap &values)
{
    typeRow(*dbhouse->qckbd, row, values);
}

inline void typeFee(int row, const QVariantMap &values)
{
    typeRow(*dbhouse->qqtls, row, values);
}

// The customer of the code, found by the search that takes a single match.
inline void takeCustomer(RentalEditor &form, const QString &code)
{
    form.Edit21->setText(code);
    form.BitBtn10->click();
}

}
