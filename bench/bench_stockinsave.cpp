// Saving a stock-in of 100 lines with "保存整张入库单" against the floor: the
// same inserts and updates as statements prepared once and run in one
// transaction, with no editor in between. Half the lines bring goods that
// have no stock row in the warehouse yet. The editor's whole command
// (checks, stamp, purge, the stored stock-in with its stock, the reset onto a
// new stock-in) should take at most three times as long.

#include "benchdb.h"
#include "benchratio.h"
#include "prepared.h"
#include "core/dbware.h"
#include "responder.h"
#include "tests/stock/stockintest.h"

#include <QApplication>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {

using namespace StockInTest;

constexpr int Lines = 100;
int serial = 0;   // each save brings new goods for half its lines

// Line n: the even lines bring 50 goods in stock, the odd ones goods new to
// the warehouse.
QVariantMap lineValues(int n)
{
    const QString code = n % 2 ? QString("N%1-%2").arg(serial).arg(n) : QString::number(81000 + n / 2);
    return {{"spbh", code}, {"spmc", QStringLiteral("演出服%1号").arg(n)}, {"xhgg", "XL"}, {"dw", QStringLiteral("套")},
            {"ph", "F"}, {"sl", 2.0}, {"dj", 12.5}, {"je", 25.0}};
}

void addStock()
{
    Transaction transaction(shared());
    for (int n = 0; n < Lines; n += 2)
        addRow("dd_kcb", {{"spbh", lineValues(n).value("spbh")}, {"ckmc", QStringLiteral("总仓")}, {"kcsl", 0}});
    transaction.commit();
}

// The editor holding a new stock-in of 华服厂 with 100 lines and its 100
// blank rows left after them, as the operator leaves it before the save.
void writeStockIn(TFormxzrk &f)
{
    ++serial;
    Connection &local = dbhouse->adobd;
    {
        Transaction transaction(local);
        local.execute("delete from dd_rkmxbls where spmc <> ''");
        for (int n = 0; n < Lines; ++n) {
            QVariantMap values = lineValues(n);
            values.insert("ddbh", f.Edit2->text());
            local.execute("insert into dd_rkmxbls (ddbh,spbh,spmc,xhgg,dw,ph,sl,dj,je,qx,sfzx,jhdj,slz,se) "
                          "values (:ddbh,:spbh,:spmc,:xhgg,:dw,:ph,:sl,:dj,:je,1,0,0,0,0)",
                          values);
        }
        transaction.commit();
    }
    ReopenWorkingTable(f.kind().lines);
    takeSupplier(f, "G001");
}

void editorSave(benchmark::State &state)
{
    Editor editor;
    TFormxzrk &f = editor.form;
    ScriptedResponder responder;
    for (auto _ : state) {
        state.PauseTiming();
        writeStockIn(f);
        const QString number = f.Edit2->text();
        state.ResumeTiming();
        f.BitBtn6->click();
        state.PauseTiming();
        if (!responder.requests.isEmpty() || f.Edit2->text() == number)
            state.SkipWithError(qPrintable("the stock-in was not saved: " + responder.lastText()));
        state.ResumeTiming();
    }
}

QString insertSql(const QString &table, const QString &columns)
{
    return "insert into " + table + "(" + columns + ") values(:" + QString(columns).replace(",", ",:") + ")";
}

void floorSave(benchmark::State &state)
{
    Prepared insertLine(insertSql("dd_rkmxb", "ddbh,cgdh,khbh,khmc,khdz,khpyzjh,lxr,lxdh,ywy,spbh,spmc,xhgg,sppyzjh,"
                                              "dw,sl,dj,je,czy,drq,bzsm,jhdj,htbh,ddzt,sfzx,scrq,qx,qxdw,yxrq,ph,pzwh,"
                                              "ckmc,slz,se,skfs"));
    Prepared insertStock(insertSql("dd_kcb", "spbh,spmc,xhgg,sppyzjh,dw,kcsl,dj,kcje,scrq,yxrq,ph,pzwh,cd,ckmc")
                         + " on conflict do nothing");
    Prepared addStock("update dd_kcb set kcsl=kcsl+ :t0 where spbh= :spbh and ckmc= :ckmc ");
    Prepared insertHeader(insertSql("dd_rkhzb", "ddbh,cgdh,khbh,khmc,khdz,pyzjh,lxr,lxdh,ywy,sl,je,drq,czy,bzsm,htbh,"
                                                "ddzt,ckmc,se,skfs"));
    const QString warehouse = QStringLiteral("总仓");
    const QVariantMap common = {
        {"cgdh", QString("")}, {"khbh", "G001"}, {"khmc", QStringLiteral("华服厂")}, {"khdz", QStringLiteral("工业路1号")},
        {"khpyzjh", "hfc"}, {"pyzjh", "hfc"}, {"lxr", QStringLiteral("陈厂长")}, {"lxdh", "0571-1111"},
        {"ywy", QString("")}, {"czy", QStringLiteral("管理员")}, {"drq", Today}, {"ckmc", warehouse},
        {"htbh", QString("")}, {"ddzt", QString("")}, {"skfs", QStringLiteral("现金")}, {"bzsm", QString("")},
        {"sppyzjh", QString("")}, {"jhdj", 0.0}, {"sfzx", false}, {"qx", 1}, {"qxdw", QString("")},
        {"pzwh", QString("")}, {"scrq", QVariant()}, {"yxrq", QVariant()}, {"slz", 0.0}, {"se", 0.0},
        {"kcsl", 0.0}, {"kcje", 0.0}, {"cd", QString("")}};
    for (auto _ : state) {
        ++serial;
        const QString number = QString("FL%1").arg(serial, 8, 10, QChar('0'));
        Transaction transaction(shared());
        for (int n = 0; n < Lines; ++n) {
            QVariantMap values = common;
            values.insert(lineValues(n));
            values.insert("ddbh", number);
            insertLine.run(values);
            values.insert("dj", 0.0);
            insertStock.run(values);
            addStock.run({{"t0", 2.0}, {"spbh", values.value("spbh")}, {"ckmc", warehouse}});
        }
        QVariantMap header = common;
        header.insert({{"ddbh", number}, {"sl", 200.0}, {"je", 2500.0}});
        insertHeader.run(header);
        transaction.commit();
    }
}

}

BENCHMARK(editorSave)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(floorSave)->Unit(benchmark::kMillisecond)->Repetitions(5);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!BackendReady())
        return 1;
    Shop shop;
    addStock();
    return RunAndJudge(argc, argv, "editorSave", "floorSave", 3.0, "editor's save / prepared statements");
}
