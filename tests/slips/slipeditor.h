#pragma once

// The slip editor on the screen as its list opens it for a new slip, and the
// operator's entries that the save and print tests share.

#include "core/dbware.h"
#include "platform/db/dataset.h"
#include "slips/xzgk.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace SlipTest {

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
inline void takeCustomer(TFormxzck &form, const QString &code)
{
    form.Edit21->setText(code);
    form.BitBtn10->click();
}

}
