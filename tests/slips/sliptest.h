#pragma once

// What the slip editor tests share: a small shop (warehouses, salesmen,
// grades, customers, goods in stock, rental categories, reservations) on the
// shared database, a pinned clock, and reading the working tables back.

#include "core/Global.h"
#include "core/dbware.h"
#include "platform/base/clock.h"
#include "slips/slipstore.h"
#include "platform/db/dataset.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantMap>

#include <cstdlib>

namespace SlipTest {

// 2026-05-10 at 09:30; the slip numbers of the day begin "CK260510001".
const QDate Today(2026, 5, 10);

struct PinnedClock
{
    PinnedClock() { Clock::pin(QDateTime(Today, QTime(9, 30))); }
    ~PinnedClock() { Clock::unpin(); }
};

// Columns not given take the table's defaults.
inline void insert(const QString &table, const QVariantMap &columns)
{
    QStringList names, values;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        names << it.key();
        values << ":" + it.key();
    }
    dbhouse->adoconn.execute("insert into " + table + " (" + names.join(',') + ") values (" + values.join(',') + ")",
                             columns);
}

// Warehouses 总仓 (the operator's) and 分仓; salesmen; grades; four customers:
// K001 张三 member 金卡 8.5 tenths with 300 prepaid, K002 李四 no member,
// K003 王五 member without a stored discount, K004 张小明 no member.
inline void addShop()
{
    Settings->str_ckmc = QStringLiteral("总仓");
    insert("dd_ckmcb", {{"ckbh", "01"}, {"ckmc", QStringLiteral("总仓")}, {"sfzck", QStringLiteral("是")}});
    insert("dd_ckmcb", {{"ckbh", "02"}, {"ckmc", QStringLiteral("分仓")}, {"sfzck", QStringLiteral("否")}});
    insert("dd_ywyb", {{"xm", QStringLiteral("王经理")}, {"lxdh", "13900001111"}});
    insert("dd_ywyb", {{"xm", QStringLiteral("李经理")}, {"lxdh", "13900002222"}});
    insert("dd_fydjb", {{"fydj", QStringLiteral("金卡")}, {"zk", 8.5}});
    insert("dd_fydjb", {{"fydj", QStringLiteral("银卡")}, {"zk", 9}});
    insert("dd_khmcb", {{"khbh", "K001"}, {"khmc", QStringLiteral("张三")}, {"pyzjh", "zs"}, {"lxr", QStringLiteral("张先生")},
                        {"lxdh", "13800000001"}, {"khdz", QStringLiteral("东街1号")}, {"sffy", QStringLiteral("是")},
                        {"fydj", QStringLiteral("金卡")}, {"zk", 8.5}, {"ye", 300}});
    insert("dd_khmcb", {{"khbh", "K002"}, {"khmc", QStringLiteral("李四")}, {"pyzjh", "ls"}, {"lxr", QStringLiteral("李女士")},
                        {"lxdh", "13800000002"}, {"khdz", QStringLiteral("西街2号")}, {"sffy", QStringLiteral("否")},
                        {"zk", 10}, {"ye", 0}});
    insert("dd_khmcb", {{"khbh", "K003"}, {"khmc", QStringLiteral("王五")}, {"pyzjh", "ww"}, {"lxdh", "13800000003"},
                        {"sffy", QStringLiteral("是")}, {"fydj", QStringLiteral("银卡")}, {"ye", 50}});
    insert("dd_khmcb", {{"khbh", "K004"}, {"khmc", QStringLiteral("张小明")}, {"pyzjh", "zxm"}, {"lxdh", "13800000004"},
                        {"sffy", QStringLiteral("否")}, {"zk", 10}});
}

// Goods 80001 上衣 (12.5 a day, in both warehouses), 80002 裤子 (20), 80003
// 帽子 (8), 80004 鞋 without stock.
inline void addGoods()
{
    const struct
    {
        const char *code;
        const char *name;
        const char *category;
        double rent;
    } goods[] = {{"80001", "上衣", "服装", 12.5}, {"80002", "裤子", "服装", 20}, {"80003", "帽子", "配饰", 8},
                 {"80004", "鞋", "配饰", 30}};
    for (const auto &g : goods)
        insert("dd_spmcb", {{"spbh", g.code}, {"spmc", QString::fromUtf8(g.name)}, {"xhgg", "M"}, {"dw", QStringLiteral("件")},
                            {"lb", QString::fromUtf8(g.category)}, {"xsdj", g.rent}, {"jhdj", 100}});
    for (const char *code : {"80001", "80002", "80003"})
        insert("dd_kcb", {{"spbh", code}, {"ckmc", QStringLiteral("总仓")}, {"kcsl", 10}});
    insert("dd_kcb", {{"spbh", "80001"}, {"ckmc", QStringLiteral("分仓")}, {"kcsl", 4}});
}

// 婚礼套装: 上衣 at 12.5 and 帽子 at 7.333 a day; 空类别 without lines.
inline void addCategories()
{
    insert("dd_hzb", {{"ddbh", "DD2605010010001"}, {"khbh", QStringLiteral("婚礼套装")}, {"khmc", QStringLiteral("婚礼套装")}});
    insert("dd_hzb", {{"ddbh", "DD2605010010002"}, {"khbh", QStringLiteral("空类别")}, {"khmc", QStringLiteral("空类别")}});
    insert("dd_mxb", {{"ddbh", "DD2605010010001"}, {"khmc", QStringLiteral("婚礼套装")}, {"spbh", "80001"},
                      {"spmc", QStringLiteral("上衣")}, {"xhgg", "M"}, {"dw", QStringLiteral("件")}, {"dj", 12.5},
                      {"ph", QStringLiteral("服装")}});
    insert("dd_mxb", {{"ddbh", "DD2605010010001"}, {"khmc", QStringLiteral("婚礼套装")}, {"spbh", "80003"},
                      {"spmc", QStringLiteral("帽子")}, {"xhgg", "L"}, {"dw", QStringLiteral("顶")}, {"dj", 7.333},
                      {"ph", QStringLiteral("配饰")}});
}

// A reservation of 张三 registered `registered` days ago: two lines, one fee.
inline void addReservation(const QString &number, int registered, const QString &taken = QStringLiteral("否"))
{
    const QDate day = Today.addDays(-registered);
    insert("dd_ddhzb",
           {{"xsdh", number}, {"drq", day}, {"ddbh", "Y-01"}, {"khbh", "K001"}, {"khmc", QStringLiteral("张三")},
            {"pyzjh", "zs"}, {"lxr", QStringLiteral("张先生")}, {"lxdh", "13800000001"},
            {"khdz", QStringLiteral("东街1号")}, {"xmdz", QStringLiteral("大剧院")}, {"htbh", "HT-9"},
            {"bzsm", QStringLiteral("婚礼")}, {"xmfzr", QStringLiteral("王经理")}, {"skfs", QStringLiteral("转账")},
            {"xmmc", QStringLiteral("周年演出")}, {"xmfzrdh", "13900001111"}, {"ts", 2},
            {"zllb", QStringLiteral("婚礼套装")}, {"dzje", 1000}, {"sffy", QStringLiteral("是")},
            {"fydj", QStringLiteral("金卡")}, {"zk", 8.5}, {"yhje", 50}, {"yhhje", 807.5}, {"djje", 200},
            {"fyye", 300}, {"slz", 0.06}, {"se", 48.45}, {"jshjje", 855.95},
            {"ksrq", QDateTime(QDate(2026, 5, 20), QTime(0, 0))}, {"jsrq", QDateTime(QDate(2026, 5, 22), QTime(0, 0))},
            {"ckmc", QStringLiteral("分仓")}, {"sfwc", taken}, {"jszt", QStringLiteral("否")}});
    insert("dd_ddmxb", {{"xsdh", number}, {"khbh", "K001"}, {"khmc", QStringLiteral("张三")}, {"spbh", "80001"},
                        {"spmc", QStringLiteral("上衣")}, {"xhgg", "M"}, {"dw", QStringLiteral("件")}, {"sl", 20},
                        {"dj", 12.5}, {"ts", 2}, {"je", 500}, {"drq", day}, {"qx", 1}, {"sfzx", false},
                        {"ckmc", QStringLiteral("分仓")}, {"sfwc", taken}, {"jszt", QStringLiteral("否")}});
    insert("dd_ddmxb", {{"xsdh", number}, {"khbh", "K001"}, {"khmc", QStringLiteral("张三")}, {"spbh", "80002"},
                        {"spmc", QStringLiteral("裤子")}, {"sl", 10}, {"dj", 20}, {"ts", 2}, {"je", 400},
                        {"bzsm", QStringLiteral("加长")}, {"sfwc", taken}, {"jszt", QStringLiteral("否")}});
    insert("x_qtfybdd", {{"djh", number}, {"fymc", QStringLiteral("运费")}, {"je", 100}, {"bzsm", QStringLiteral("送货")}});
}

// A slip of 张三 from 总仓 as the editor hands it to the store: 80001, 80002
// and 80003 in the given quantities at 10 a day, and a fee of 100.
inline SlipRecord memberSlip(const QString &number, const QList<double> &quantities, qlonglong loadedIid = 0)
{
    const QString warehouse = QStringLiteral("总仓");
    const QVariantMap customer{{"khbh", "K001"}, {"khmc", QStringLiteral("张三")}, {"lxr", QStringLiteral("张先生")},
                               {"czy", QStringLiteral("管理员")}, {"ckmc", warehouse}, {"sffy", QStringLiteral("是")},
                               {"drq", QDateTime(Today, QTime(0, 0))}};
    SlipRecord slip{.number = number, .loadedIid = loadedIid, .loadedFlags = {}, .header = customer, .lines = {},
                    .fees = {{{"fymc", QStringLiteral("运费")}, {"je", 100}, {"bzsm", QString("")}}}};
    const QStringList goods{"80001", "80002", "80003"};
    double total = 0;
    for (int i = 0; i < quantities.size(); ++i) {
        QVariantMap line = customer;
        line.insert({{"spbh", goods.at(i)}, {"spmc", goods.at(i)}, {"sl", quantities.at(i)}, {"dj", 10}, {"ts", 1},
                     {"je", quantities.at(i) * 10}});
        slip.lines.append(line);
        total += quantities.at(i) * 10;
    }
    slip.header.insert({{"pyzjh", "zs"}, {"sl", 0}, {"je", total}, {"hjyskje", total + 100}, {"yddjh", QString("")}});
    return slip;
}

// A stored slip as the save leaves it: the header with these columns and the
// given ones, "否" for ended, settled and put back.
inline void storeSlip(const QString &number, const QDateTime &registered, const QString &customer,
               const QString &warehouse, const QVariantMap &more = {})
{
    static const QHash<QString, QVariantMap> customers{
        {"K001", {{"khmc", QStringLiteral("张三")}, {"pyzjh", "zs"}, {"sffy", QStringLiteral("是")}}},
        {"K002", {{"khmc", QStringLiteral("李四")}, {"pyzjh", "ls"}, {"sffy", QStringLiteral("否")}}},
        {"K004", {{"khmc", QStringLiteral("张小明")}, {"pyzjh", "zxm"}, {"sffy", QStringLiteral("否")}}},
    };
    QVariantMap header{{"xsdh", number},        {"drq", registered},     {"ckmc", warehouse},
                       {"sfwc", QStringLiteral("否")}, {"jszt", QStringLiteral("否")}, {"xslx", QStringLiteral("批发")}};
    if (!customer.isEmpty()) {
        header.insert("khbh", customer);
        header.insert(customers.value(customer));
    }
    header.insert(more);
    insert("dd_ckhzb", header);
}

inline void storeLine(const QString &number, const QString &goods, double quantity, const QString &warehouse,
               const QVariantMap &more = {})
{
    QVariantMap line{{"xsdh", number}, {"spbh", goods}, {"spmc", QStringLiteral("货") + goods}, {"sl", quantity},
                     {"dj", 10},       {"ts", 2},       {"je", quantity * 20},                 {"ckmc", warehouse}};
    line.insert(more);
    insert("dd_ckmxb", line);
}

inline void storeFee(const QString &number, const QString &name, double amount)
{
    insert("x_qtfyb", {{"djh", number}, {"fymc", name}, {"je", amount}, {"bzsm", QStringLiteral("备注") + name}});
}

inline QDateTime at(int daysAgo, const QTime &time = QTime(0, 0))
{
    return QDateTime(Today.addDays(-daysAgo), time);
}

// The values of one field of the listed rows, in list order.
inline QStringList numbers(const DataSet &rows, const QString &field = "xsdh")
{
    QStringList listed;
    if (rows.isActive())
        for (int row = 0; row < rows.recordCount(); ++row)
            listed << rows.value(row, field).toString();
    return listed;
}

// Stock of every row as "goods@warehouse=quantity", sorted.
inline QStringList stock()
{
    QStringList all;
    QSqlQuery rows = dbhouse->adoconn.run("select spbh, ckmc, kcsl from dd_kcb");
    while (rows.next())
        all << rows.value(0).toString() + "@" + rows.value(1).toString() + "=" + FloatToStr(rows.value(2).toDouble());
    all.sort();
    return all;
}

// The stock addGoods leaves.
const QStringList InitialStock = {QStringLiteral("80001@分仓=4"), QStringLiteral("80001@总仓=10"),
                                  QStringLiteral("80002@总仓=10"), QStringLiteral("80003@总仓=10")};

// The rows of a working table in iid order, each as its columns by name.
inline QList<QVariantMap> working(const QString &table, const QString &condition = {})
{
    QList<QVariantMap> rows;
    QSqlQuery query = dbhouse->adobd.run("select * from " + table + (condition.isEmpty() ? "" : " where " + condition)
                                         + " order by iid");
    while (query.next()) {
        QVariantMap row;
        const QSqlRecord record = query.record();
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i), query.value(i));
        rows.append(row);
    }
    return rows;
}

inline int count(const QString &table, const QString &condition = {})
{
    return dbhouse->adobd
        .scalar("select count(*) from " + table + (condition.isEmpty() ? "" : " where " + condition))
        .toInt();
}

// A decimal text of at most 4 decimals ("-2.675") as whole units of 10^-4.
inline qint64 UnitsOf(const QString &decimal)
{
    const bool negative = decimal.startsWith('-');
    const QString digits = negative ? decimal.mid(1) : decimal;
    const QString fraction = digits.section('.', 1);
    if (fraction.size() > 4)
        qFatal("%s has more than 4 decimals", qPrintable(decimal));
    const qint64 units = digits.section('.', 0, 0).toLongLong() * 10000 + fraction.leftJustified(4, '0').toLongLong();
    return negative ? -units : units;
}

// Units of 10^-4 as a printout shows them: rounded once to cents, the half
// going away from 0, with 2 decimals.
inline QString CentsText(qint64 units)
{
    const qint64 cents = (std::llabs(units) + 50) / 100;
    const QString text = QString("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QChar('0'));
    return units < 0 && cents != 0 ? "-" + text : text;
}

// An amount as a printout shows it: the tb_khb column it is staged in, its
// caption on the page, and its cents by the oracle.
struct PrintedFigure
{
    const char *column;
    QString caption;
    QString cents;
};

// The figures the slip and the reservation print alike: their fee total, and
// each amount as the editor holds it, rounded by the oracle.
template <typename Form>
QList<PrintedFigure> SharedPrintedFigures(const Form &f, const QString &feeTotal)
{
    return {{"qtje", QStringLiteral("其他费用合计："), feeTotal},
            {"se", QStringLiteral("税费："), CentsText(UnitsOf(f.Edit26->text()))},
            {"jshjje", QStringLiteral("含税合计金额："), CentsText(UnitsOf(f.Edit27->text()))},
            {"yhje", QStringLiteral("优惠金额："), CentsText(UnitsOf(f.eyhje->text()))},
            {"yhhje", QStringLiteral("优惠后金额："), CentsText(UnitsOf(f.eyhhje->text()))}};
}

// The first figure not staged in `header` or not printed on `page` as the
// oracle rounds it; empty when every one is.
inline QString MisprintedFigure(const QVariantMap &header, const QString &page, const QList<PrintedFigure> &figures)
{
    for (const PrintedFigure &figure : figures) {
        const QVariant staged = header.value(figure.column);
        if (staged.toDouble() != figure.cents.toDouble())
            return QString("%1 staged as %2, not %3").arg(figure.column, DataSet::textOf(staged), figure.cents);
        if (!page.contains(figure.caption + figure.cents))
            return figure.caption + figure.cents + "\n" + page;
    }
    return {};
}

}
