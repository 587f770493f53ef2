#pragma once

// What the transfer tests share: the small shop of the stock tests with its
// units, a pinned day, the transfer editor on the screen as its list opens
// it, the operator's entries into its line panel, and reading back.

#include "core/dbware.h"
#include "dbfixture.h"
#include "formdriver.h"
#include "masterdata/dckcxx.h"
#include "platform/base/clock.h"
#include "platform/db/dataset.h"
#include "platform/ui/panelstatusbar.h"
#include "stock/xzdb.h"
#include "stocktest.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace TransferTest {

using StockTest::addRow;
using StockTest::shared;

const QString Main = QStringLiteral("总仓");
const QString Branch = QStringLiteral("分仓");

// 2026-05-10 at 09:30; the transfer numbers of the day begin "DB260510001".
const QDate Today(2026, 5, 10);

inline QString number(int sequence)
{
    return QString("DB260510001%1").arg(sequence, 4, 10, QChar('0'));
}

// The goods, warehouses and stock of StockTest::addShop, 总仓 the main
// warehouse, and the units 件, 套.
struct Shop
{
    DbFixture fixture;

    Shop()
    {
        Clock::pin(QDateTime(Today, QTime(9, 30)));
        MainWarehouse = Main;
        StockTest::addShop();
        for (const char *unit : {"套", "件"})
            addRow("dd_fzb", {{"bz", QStringLiteral("商品单位")}, {"nr", QString::fromUtf8(unit)}});
    }
    ~Shop() { Clock::unpin(); }
};

// The editor as the list opens it for a new transfer.
struct Editor
{
    TFormxzdb form;

    Editor()
    {
        form.ini();
        form.show();
        form.activateWindow();
        if (!QTest::qWaitForWindowActive(&form))
            qWarning("the transfer editor did not become active");
    }
};

inline DataSet &lines()
{
    return *dbhouse->qdbbd;
}

// The working rows as "code quantity unit price/amount", in the grid's order.
inline QStringList shownLines()
{
    QStringList shown;
    const DataSet &rows = lines();
    for (int row = 0; row < rows.recordCount(); ++row)
        shown << QString("%1 %2 %3 %4/%5")
                     .arg(rows.value(row, "spbh").toString())
                     .arg(rows.value(row, "dbsl").toDouble())
                     .arg(rows.value(row, "dw").toString())
                     .arg(rows.value(row, "dbdj").toDouble())
                     .arg(rows.value(row, "dbje").toDouble());
    return shown;
}

inline QString total(const TFormxzdb &form)
{
    return form.sb1->panel(1)->text();
}

// A line typed into the panel by hand and added.
inline void addLine(TFormxzdb &form, const QString &code, const QString &name, const QString &quantity,
                    const QString &unit = QStringLiteral("件"))
{
    form.Edit6->setText(code);
    form.Edit7->setText(name);
    form.ComboBox3->setEditText(unit);
    form.Edit12->setText(quantity);
    form.BitBtn1->click();
}

// The operator types `search` into 商品编号, clicks >>> and chooses the
// stock row of the goods in the warehouse; the rows the lookup offered, as
// "goods@warehouse", go into `offered` when given.
inline bool pickStockRow(TFormxzdb &form, const QString &search, const QString &code, const QString &warehouse,
                         QStringList *offered = nullptr)
{
    form.Edit6->setFocus();
    form.Edit6->setText(search);
    return withModal(Formdckcxx, [&](TFormdckcxx &dialog) {
        DataSet &rows = *dbhouse->qdckc;
        for (int row = 0; offered && row < rows.recordCount(); ++row)
            *offered << rows.value(row, "spbh").toString() + "@" + rows.value(row, "ckmc").toString();
        QVERIFY(rows.locate({"spbh", "ckmc"}, {code, warehouse}));
        dialog.BitBtn1->click();
    }, [&form] { form.BitBtn11->click(); });
}

}
