#pragma once

// What the stock-in tests share: the small shop of the stock tests with
// suppliers, a pinned day, the stock-in editor on the screen as its list
// opens it, the operator's entries into its lines and goods lookup, and
// reading the stored rows back.

#include "core/dbware.h"
#include "dbfixture.h"
#include "formdriver.h"
#include "masterdata/dcsptqb.h"
#include "platform/base/clock.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/panelstatusbar.h"
#include "stock/xzrk.h"
#include "stocktest.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace StockInTest {

using StockTest::addRow;
using StockTest::shared;

// 2026-05-10 at 09:30; the stock-in numbers of the day begin "RK260510001".
const QDate Today(2026, 5, 10);

inline QString number(int sequence)
{
    return QString("RK260510001%1").arg(sequence, 4, 10, QChar('0'));
}

// The goods, warehouses and stock of StockTest::addShop, the operator's
// warehouse 总仓, and suppliers G001 华服厂 (hfc), G002 华美服饰 (hmfs), G003
// 东方鞋业 (dfxy).
struct Shop
{
    DbFixture fixture;

    Shop()
    {
        Clock::pin(QDateTime(Today, QTime(9, 30)));
        Settings->str_ckmc = QStringLiteral("总仓");
        StockTest::addShop();
        const struct
        {
            const char *code, *name, *initials, *contact, *phone, *address;
        } suppliers[] = {{"G001", "华服厂", "hfc", "陈厂长", "0571-1111", "工业路1号"},
                         {"G002", "华美服饰", "hmfs", "林经理", "0571-2222", "商贸街2号"},
                         {"G003", "东方鞋业", "dfxy", "赵总", "0571-3333", "鞋都3号"}};
        for (const auto &s : suppliers)
            addRow("dd_gysmcb", {{"gysbh", s.code}, {"gysmc", QString::fromUtf8(s.name)}, {"pyzjh", s.initials},
                                 {"lxr", QString::fromUtf8(s.contact)}, {"lxdh", s.phone},
                                 {"gysdz", QString::fromUtf8(s.address)}});
    }
    ~Shop() { Clock::unpin(); }
};

// The editor as the list opens it for a new stock-in.
struct Editor
{
    TFormxzrk form;

    Editor()
    {
        form.ini();
        form.show();
        form.activateWindow();
        if (!QTest::qWaitForWindowActive(&form))
            qWarning("the stock-in editor did not become active");
    }
};

inline DataSet &lines()
{
    return *dbhouse->qrkbd;
}

// A line as the grid posts it: the cursor on the row, the values typed, the
// row posted (which prices it and refreshes the totals).
inline void typeLine(int row, const QVariantMap &values)
{
    DataSet &rows = lines();
    rows.moveTo(row);
    rows.edit();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        rows.setValue(it.key(), it.value());
    rows.post();
}

inline QString line(int row, const QString &field)
{
    return DataSet::textOf(lines().value(row, field));
}

// The supplier of the code, found by the search that takes a single match.
inline void takeSupplier(TFormxzrk &form, const QString &code)
{
    form.Edit21->setText(code);
    form.BitBtn10->click();
}

// The operator ticks the goods in the lookup, by clicking their tick boxes,
// and chooses.
inline void tickAndChoose(TFormdcsptqb &dialog, const QStringList &codes)
{
    DataGrid *grid = dialog.dbgrid3;
    const DataSet &rows = *grid->dataSet();
    for (const QString &code : codes)
        for (int row = 0; row < rows.recordCount(); ++row)
            if (rows.value(row, "spbh").toString() == code) {
                const QModelIndex cell = grid->model()->index(row, grid->columnOf("sfxz"));
                static_cast<QAbstractItemView *>(grid)->scrollTo(cell);
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
            }
    dialog.BitBtn5->click();
}

// The operator types `search` into the code cell of the line and presses
// Enter there; the lookup lists what it finds and the goods are ticked.
inline bool pickGoods(TFormxzrk &form, int row, const QString &search, const QStringList &ticked)
{
    DataGrid *grid = form.DBGrid1;
    grid->setFocus();
    lines().moveTo(row);
    lines().edit();
    lines().setValue("spbh", search);
    grid->setCurrentCell(row, "spbh");
    return withModal(Formdcsptqb, [&ticked](TFormdcsptqb &dialog) { tickAndChoose(dialog, ticked); },
                     [grid] { QTest::keyClick(grid, Qt::Key_Return); });
}

inline QStringList totals(const TFormxzrk &form)
{
    return {form.sb1->panel(1)->text(), form.sb1->panel(3)->text()};
}

// The rows of a select, each as its columns by lower-case name, read as the
// program reads them.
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

inline QStringList column(Connection &db, const QString &sql, const QVariantMap &parameters = {})
{
    QStringList values;
    for (const QVariantMap &row : read(db, sql, parameters))
        values << DataSet::textOf(row.first());
    return values;
}

inline int count(Connection &db, const QString &table, const QString &condition = "1=1")
{
    return db.scalar("select count(*) from " + table + " where " + condition).toInt();
}

// Every stock row as "goods@warehouse=quantity", in code and warehouse order.
inline QStringList stock()
{
    QStringList rows;
    for (const QVariantMap &row : read(shared(), "select spbh,ckmc,kcsl from dd_kcb order by spbh,ckmc"))
        rows << row.value("spbh").toString() + "@" + row.value("ckmc").toString() + "="
                    + DataSet::textOf(row.value("kcsl"));
    return rows;
}

// Makes every `event` ("insert", "delete") on the table fail, as a full disk
// or a lost server would; mendTable takes that back.
inline void breakTable(const QString &table, const QString &event)
{
    Connection &db = shared();
    if (db.backend() == Backend::SQLite) {
        db.execute(QString("create trigger broken_%1 before %2 on %1 begin select raise(abort, 'disk full'); end")
                       .arg(table, event));
    } else {
        db.execute(QString("create function broken_%1() returns trigger as $$ begin raise exception 'disk full'; end $$ "
                           "language plpgsql").arg(table));
        db.execute(QString("create trigger broken_%1 before %2 on %1 for each row execute function broken_%1()")
                       .arg(table, event));
    }
}

inline void mendTable(const QString &table)
{
    Connection &db = shared();
    db.execute(db.backend() == Backend::SQLite ? QString("drop trigger broken_%1").arg(table)
                                               : QString("drop trigger broken_%1 on %1").arg(table));
}

inline QString text(const QVariant &value)
{
    return DataSet::textOf(value);
}

// The stock of StockTest::addShop.
inline const QStringList InitialStock = {
    QStringLiteral("A100@分仓=3"), QStringLiteral("A100@总仓=10"), QStringLiteral("A200@总仓=4"),
    QStringLiteral("B300@总仓=6"), QStringLiteral("C400@分仓=1"),  QStringLiteral("D500@总仓=2"),
    QStringLiteral("Z999@总仓=7")};

}
