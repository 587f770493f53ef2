#pragma once

// What the stock window tests share: a small shop of goods, warehouses and
// stock rows on the shared database, the stock view on the screen, and
// reading the stock back.

#include "../masterdata/customertest.h"
#include "core/Global.h"
#include "formdriver.h"
#include "core/dbware.h"
#include "platform/db/dataset.h"
#include "platform/ui/panelstatusbar.h"
#include "stock/kccxr.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

namespace StockTest {

inline Connection &shared()
{
    return dbhouse->adoconn;
}

using CustomerTest::addRow;

inline void addStock(const QString &code, const QString &warehouse, double quantity, const QVariantMap &more = {})
{
    QVariantMap columns{{"spbh", code}, {"ckmc", warehouse}, {"kcsl", quantity}};
    columns.insert(more);
    addRow("dd_kcb", columns);
}

// Warehouses 总仓 (main) and 分仓. Goods, by category F then P then Q:
// A100 长袍 (cost 10), A200 短裙 of model A1-S (5), B300 帽子A1 (2), C400 鞋
// (20), D500 手套 with the pinyin initials a1st (1). Stock: A100 10 in 总仓
// and 3 in 分仓, A200 4, B300 6, C400 1 in 分仓 of batch A1批, D500 2, and 7
// of Z999, which has no goods record.
inline void addShop()
{
    addRow("dd_ckmcb", {{"ckbh", "01"}, {"ckmc", QStringLiteral("总仓")}, {"sfzck", QStringLiteral("是")}});
    addRow("dd_ckmcb", {{"ckbh", "02"}, {"ckmc", QStringLiteral("分仓")}, {"sfzck", QStringLiteral("否")}});
    const struct
    {
        const char *code, *name, *initials, *model, *category;
        double cost;
    } goods[] = {{"A100", "长袍", "cp", "XL", "F", 10}, {"A200", "短裙", "dq", "A1-S", "F", 5},
                 {"B300", "帽子A1", "mza", "M", "P", 2}, {"C400", "鞋", "x", "42", "P", 20},
                 {"D500", "手套", "a1st", "L", "Q", 1}};
    for (const auto &g : goods)
        addRow("dd_spmcb", {{"spbh", g.code}, {"spmc", QString::fromUtf8(g.name)}, {"pyzjh", g.initials},
                            {"xhgg", g.model}, {"dw", QStringLiteral("件")}, {"lb", g.category}, {"jhdj", g.cost}});
    addStock("A100", QStringLiteral("总仓"), 10);
    addStock("A100", QStringLiteral("分仓"), 3);
    addStock("A200", QStringLiteral("总仓"), 4);
    addStock("B300", QStringLiteral("总仓"), 6);
    addStock("C400", QStringLiteral("分仓"), 1, {{"ph", QStringLiteral("A1批")}});
    addStock("D500", QStringLiteral("总仓"), 2);
    addStock("Z999", QStringLiteral("总仓"), 7);
}

// The stock of goods in a warehouse; null when there is no row.
inline QVariant quantity(const QString &code, const QString &warehouse)
{
    QSqlQuery row = shared().run("select kcsl from dd_kcb where spbh= :s and ckmc= :c", {{"s", code}, {"c", warehouse}});
    return row.next() ? row.value(0) : QVariant();
}

inline qlonglong rowId(const QString &code, const QString &warehouse)
{
    return shared().scalar("select iid from dd_kcb where spbh= :s and ckmc= :c", {{"s", code}, {"c", warehouse}}).toLongLong();
}

inline int stockRows()
{
    return shared().scalar("select count(*) from dd_kcb").toInt();
}

// The stock view as the main window shows it.
struct View
{
    QPointer<TFormkccxr> form = new TFormkccxr;

    View()
    {
        form->resize(1200, 600);
        form->show();
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form))
            qWarning("the stock view did not become active");
    }
    ~View()
    {
        if (form) {
            form->close();
            delete form;
        }
    }
    TFormkccxr *operator->() const { return form; }

    // The listed rows as "goods@warehouse", in the list's order.
    QStringList listed() const
    {
        QStringList rows;
        const DataSet &data = *dbhouse->qkcr;
        for (int row = 0; row < data.recordCount(); ++row)
            rows << data.value(row, "spbh").toString() + "@" + data.value(row, "ckmc").toString();
        return rows;
    }
    // The totals of the last 查询, once they have come.
    QStringList totals() const
    {
        if (!QTest::qWaitFor([this] { return !form->totalsPending(); }, 10000))
            qWarning("the stock view's totals did not come");
        return {form->sb1->panel(1)->text(), form->sb1->panel(3)->text()};
    }

    void query(const QString &search, const QString &warehouse)
    {
        form->Edit41->clear();
        typeText(form->Edit41, search);
        form->ComboBox2->setEditText(warehouse);
        form->BitBtn38->click();
    }
    // The operator clicks the listed row of the goods in the warehouse.
    bool pick(const QString &code, const QString &warehouse)
    {
        const DataSet &data = *dbhouse->qkcr;
        for (int row = 0; row < data.recordCount(); ++row)
            if (data.value(row, "spbh").toString() == code && data.value(row, "ckmc").toString() == warehouse) {
                DataGrid *grid = form->dbgrid1;
                const QModelIndex cell = grid->model()->index(row, grid->columnOf("spmc"));
                static_cast<QTableView *>(grid)->scrollTo(cell);
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
                return dbhouse->qkcr->row() == row;
            }
        return false;
    }
};

}
