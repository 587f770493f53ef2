// Storing a transfer of 100 lines through the transfer store against the
// floor: the same inserts and stock updates as statements prepared once and
// run in one transaction. Half the lines move goods that have no stock row
// in either warehouse yet. The store (locking the number, the lines, both
// stock rows of each line, the header) should take at most three times as
// long.

#include "benchdb.h"
#include "benchratio.h"
#include "prepared.h"
#include "core/dbware.h"
#include "dbfixture.h"
#include "platform/db/connection.h"
#include "stock/transferstore.h"

#include <QApplication>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {

constexpr int Lines = 100;
int serial = 0;   // each save brings new goods for half its lines
const QString From = QStringLiteral("总仓");
const QString To = QStringLiteral("分仓");

Connection &shared()
{
    return dbhouse->adoconn;
}

// Line n: the even lines move 50 goods in stock at both warehouses, the odd
// ones goods new to both.
QVariantMap lineValues(int n)
{
    const QString code = n % 2 ? QString("N%1-%2").arg(serial).arg(n) : QString::number(81000 + n / 2);
    return {{"spbh", code}, {"spmc", QStringLiteral("演出服%1号").arg(n)}, {"xhgg", "XL"}, {"dw", QStringLiteral("套")},
            {"ph", "F"}, {"pzwh", QString("")}, {"sccj", QString("")}, {"dbsl", 2.0}, {"sfzx", false},
            {"scrq", QVariant()}, {"yxrq", QVariant()}};
}

void addStock()
{
    Transaction transaction(shared());
    for (int n = 0; n < Lines; n += 2)
        for (const QString &warehouse : {From, To})
            shared().execute("insert into dd_kcb(spbh,ckmc,kcsl) values(:spbh,:ckmc,0)",
                             {{"spbh", lineValues(n).value("spbh")}, {"ckmc", warehouse}});
    transaction.commit();
}

void storeSave(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        ++serial;
        TransferRecord transfer{.number = QString("DB%1").arg(serial, 8, 10, QChar('0')), .loadedIid = 0,
                                .from = From, .to = To, .date = QDateTime(QDate(2026, 5, 10), QTime(0, 0)),
                                .remark = QString(), .operatorName = QStringLiteral("管理员"), .lines = {}};
        for (int n = 0; n < Lines; ++n)
            transfer.lines.append(lineValues(n));
        state.ResumeTiming();
        StoreTransfer(shared(), transfer);
    }
}

QString insertSql(const QString &table, const QString &columns)
{
    return "insert into " + table + "(" + columns + ") values(:" + QString(columns).replace(",", ",:") + ")";
}

void floorSave(benchmark::State &state)
{
    Prepared insertLine(insertSql("dd_dbmxb", "djh,drckmc,dcckmc,spbh,spmc,xhgg,dw,scrq,yxrq,ph,pzwh,sccj,dbsl,dbdj,"
                                              "dbje,drq,czy,sfzx,sqdh"));
    Prepared insertStock(insertSql("dd_kcb", "spbh,spmc,xhgg,sppyzjh,dw,kcsl,dj,kcje,scrq,yxrq,ph,pzwh,cd,ckmc")
                         + " on conflict do nothing");
    Prepared addStock("update dd_kcb set kcsl=kcsl+ :t0 where spbh= :spbh and ckmc= :ckmc ");
    Prepared insertHeader(insertSql("dd_dbhzb", "djh,drckmc,dcckmc,drq,dbsl,czy,sqdh,bzsm"));
    const QVariantMap common = {{"drckmc", To}, {"dcckmc", From}, {"dbdj", 0.0}, {"dbje", 0.0},
                                {"drq", QDateTime(QDate(2026, 5, 10), QTime(0, 0))},
                                {"czy", QStringLiteral("管理员")}, {"sqdh", QString("")}, {"bzsm", QString("")},
                                {"sppyzjh", QString("")}, {"kcsl", 0.0}, {"dj", 0.0}, {"kcje", 0.0}, {"cd", QString("")}};
    for (auto _ : state) {
        ++serial;
        const QString number = QString("FL%1").arg(serial, 8, 10, QChar('0'));
        Transaction transaction(shared());
        for (int n = 0; n < Lines; ++n) {
            QVariantMap values = common;
            values.insert(lineValues(n));
            values.insert("djh", number);
            insertLine.run(values);
            for (const auto &[warehouse, sign] : {std::pair{From, -1.0}, std::pair{To, 1.0}}) {
                values.insert("ckmc", warehouse);
                insertStock.run(values);
                addStock.run({{"t0", sign * 2.0}, {"spbh", values.value("spbh")}, {"ckmc", warehouse}});
            }
        }
        QVariantMap header = common;
        header.insert({{"djh", number}, {"dbsl", 200.0}});
        insertHeader.run(header);
        transaction.commit();
    }
}

}

BENCHMARK(storeSave)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(floorSave)->Unit(benchmark::kMillisecond)->Repetitions(5);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!BackendReady())
        return 1;
    DbFixture fixture;
    addStock();
    return RunAndJudge(argc, argv, "storeSave", "floorSave", 3.0, "transfer store's save / prepared statements");
}
