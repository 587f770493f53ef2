// Saving a slip of 100 lines with "保存整张业务单" against the floor: the same
// inserts and updates as statements prepared once and run in one
// transaction, with no editor in between. The editor's whole command (checks,
// stamp, purge, the stored slip with its stock, the reset onto a new slip)
// should take at most three times as long.

#include "benchdb.h"
#include "benchratio.h"
#include "prepared.h"
#include "core/dbware.h"
#include "responder.h"
#include "slipentry.h"
#include "tests/slips/slipeditor.h"

#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>

namespace {

using namespace SlipTest;

// The floor's header totals are written out for 100 lines: sl 200 is 100 times 2, and je 7500 is
// 100 times 75. Changing this count means changing them too.
constexpr int Lines = 100;

// The goods of line n: 50 goods, each on two lines, all with stock rows.
QVariantMap line(int n)
{
    return {{"spbh", QString::number(81000 + n % 50)}, {"spmc", QStringLiteral("演出服%1号").arg(n % 50)},
            {"xhgg", "XL"}, {"dw", QStringLiteral("套")}, {"ph", QStringLiteral("服装")}, {"sl", 2.0},
            {"dj", 12.5}, {"ts", 3.0}, {"je", 75.0}, {"bzsm", QString("")}};
}

void addStock()
{
    Transaction transaction(dbhouse->adoconn);
    // The first 50 lines already name every goods code. A floor save takes 4 pieces of each, two
    // lines of 2, so a stock of 1,000,000 lasts for 250,000 such saves.
    for (int n = 0; n < 50; ++n)
        insert("dd_kcb", {{"spbh", line(n).value("spbh")}, {"ckmc", QStringLiteral("总仓")}, {"kcsl", 1000000}});
    transaction.commit();
}

// The editor holding a new slip of 李四 with 100 lines and two fees, as the
// operator leaves it before the save.
void writeSlip(TFormxzck &f)
{
    QList<QVariantMap> lines;
    for (int n = 0; n < Lines; ++n)
        lines.append(line(n));
    // The floor writes the same two fees of 100, which bring the goods amount of 7500 to 7700.
    EnterSlip(f, "K002", lines, 2, 100);
}

void editorSave(benchmark::State &state)
{
    // One editor serves all passes of a run, since a save leaves it on a new slip that writeSlip
    // can fill again. Building the editor stays out of the measured time.
    Editor editor;
    TFormxzck &f = editor.form;
    ScriptedResponder responder;
    for (auto _ : state) {
        state.PauseTiming();
        writeSlip(f);
        // Read before the click, because a successful save puts the next slip's number in this
        // field.
        const QString number = f.Edit2->text();
        state.ResumeTiming();
        f.BitBtn6->click();
        state.PauseTiming();
        // A save counts as done only if it asked the operator nothing and the number changed. The
        // requests are not cleared in this loop, so one message also marks the passes after it.
        if (!responder.requests.isEmpty() || f.Edit2->text() == number)
            state.SkipWithError(qPrintable("the slip was not saved: " + responder.lastText()));
        state.ResumeTiming();
    }
}

void floorSave(benchmark::State &state)
{
    // The column names serve as placeholder names too, so each name in these three lists needs an
    // entry in the map passed to run.
    const QString lineColumns = "ddbh,xsdh,khbh,khmc,khdz,khpyzjh,lxr,lxdh,ywy,spbh,spmc,xhgg,sppyzjh,dw,sl,dj,je,"
                                "czy,drq,bzsm,jhdj,htbh,ddzt,sfzx,scrq,qx,qxdw,skfs,xslx,yxrq,ph,pzwh,ckmc,ts,sfwc,"
                                "jszt,sffy,fydj,yddjh";
    const QString headerColumns = "ddbh,xsdh,khbh,khmc,khdz,pyzjh,lxr,lxdh,ywy,sl,je,drq,czy,bzsm,htbh,llje,ddzt,"
                                  "skfs,xslx,jf,ckmc,xmmc,xmdz,xmfzr,xmfzrdh,ts,zllb,slz,se,jshjje,sfwc,jszt,dzje,"
                                  "ksrq,jsrq,djje,sffy,fydj,zk,yhje,yhhje,hjyskje,yddjh,fyye";
    const QString stockColumns = "spbh,spmc,xhgg,sppyzjh,dw,kcsl,dj,kcje,scrq,yxrq,ph,pzwh,cd,ckmc";
    // Turns "a,b" into ":a,:b". The lists must have no space after a comma, as it would end up
    // between the colon and the name. The copy is needed because replace changes the string it is
    // called on.
    const auto values = [](const QString &columns) { return ":" + QString(columns).replace(",", ",:"); };
    Prepared insertLine("insert into dd_ckmxb(" + lineColumns + ") values(" + values(lineColumns) + ")");
    Prepared insertStock("insert into dd_kcb(" + stockColumns + ") values(" + values(stockColumns)
                             + ") on conflict do nothing");
    // Adds a signed quantity, so taking goods out means passing a negative t0.
    Prepared takeStock("update dd_kcb set kcsl=kcsl+ :t0 where spbh= :spbh and ckmc= :ckmc ");
    Prepared insertHeader("insert into dd_ckhzb(" + headerColumns + ") values(" + values(headerColumns) + ")");
    Prepared insertFee("insert into x_qtfyb(djh,fymc,je,bzsm) values(:djh,:fymc,:je,:bzsm) ");
    Prepared paid("update dd_ckhzb set yfkje= :yfkje,wfkje= :wfkje where xsdh= :xsdh ");

    const QString warehouse = QStringLiteral("总仓");
    // Shared by the lines and the header, which is why the same initials stand under both khpyzjh,
    // a line column, and pyzjh, a header column.
    const QVariantMap common = {{"khbh", "K002"}, {"khmc", QStringLiteral("李四")}, {"khdz", QStringLiteral("西街2号")},
                                {"khpyzjh", "ls"}, {"pyzjh", "ls"}, {"lxr", QStringLiteral("李女士")},
                                {"lxdh", "13800000002"}, {"ywy", QString("")}, {"czy", QStringLiteral("管理员")},
                                {"drq", QDate(2026, 5, 10)}, {"ckmc", warehouse}, {"sfwc", QStringLiteral("否")},
                                {"jszt", QStringLiteral("否")}, {"xslx", QStringLiteral("批发")},
                                {"sffy", QStringLiteral("否")}, {"fydj", QString("")}, {"yddjh", QString("")},
                                {"ddbh", QString("")}, {"htbh", QString("")}, {"ddzt", QString("")},
                                {"skfs", QStringLiteral("现金")}};
    // Being static, it counts on from one repetition to the next, so the numbers FL00000001,
    // FL00000002 and so on never repeat within the process.
    static int serial = 0;   // the benchmark runs this function more than once
    for (auto _ : state) {
        const QString number = QString("FL%1").arg(++serial, 8, 10, QChar('0'));
        Transaction transaction(dbhouse->adoconn);
        for (int n = 0; n < Lines; ++n) {
            // Starts from a fresh copy for each line. Inserting a map into it replaces the values
            // of keys already there, so the later inserts win.
            QVariantMap values = common;
            values.insert(line(n));
            values.insert({{"xsdh", number}, {"sppyzjh", "ycf"}, {"jhdj", 0.0}, {"sfzx", false}, {"qx", 1},
                           {"qxdw", QString("")}, {"pzwh", QString("")}, {"scrq", QVariant()}, {"yxrq", QVariant()},
                           {"kcsl", 0.0}, {"dj", 0.0}, {"kcje", 0.0}, {"cd", QString("")}});
            insertLine.run(values);
            insertStock.run(values);
            // Runs once per line without merging, so goods that stand on two lines have their
            // stock row updated twice, by -2 each time.
            takeStock.run({{"t0", -2.0}, {"spbh", values.value("spbh")}, {"ckmc", warehouse}});
        }
        QVariantMap header = common;
        header.insert({{"xsdh", number}, {"sl", 200.0}, {"je", 7500.0}, {"bzsm", QString("")}, {"llje", 0.0},
                       {"jf", 0.0}, {"xmmc", QString("")}, {"xmdz", QString("")}, {"xmfzr", QString("")},
                       {"xmfzrdh", QString("")}, {"ts", 1.0}, {"zllb", QString("")}, {"slz", 0.0}, {"se", 0.0},
                       {"jshjje", 7700.0}, {"dzje", 7700.0}, {"ksrq", QDate(2026, 5, 10)},
                       {"jsrq", QDate(2026, 5, 11)}, {"djje", 0.0}, {"zk", 10.0}, {"yhje", 0.0}, {"yhhje", 7700.0},
                       {"hjyskje", 7700.0}, {"fyye", 0.0}});
        insertHeader.run(header);
        for (int fee = 0; fee < 2; ++fee)
            insertFee.run({{"djh", number}, {"fymc", QStringLiteral("运费")}, {"je", 100.0}, {"bzsm", QString("")}});
        // The header insert leaves out yfkje and wfkje, so this update has to follow it: before
        // the insert it would match no row.
        paid.run({{"yfkje", 0.0}, {"wfkje", 7700.0}, {"xsdh", number}});
        // The commit is inside the measured loop, so its cost counts towards the floor.
        transaction.commit();
    }
}

}

// RunAndJudge is given these two function names as strings, so renaming a function means changing
// the string in main as well.
BENCHMARK(editorSave)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(floorSave)->Unit(benchmark::kMillisecond)->Repetitions(5);

int main(int argc, char **argv)
{
    // Set before the QApplication is built, because Qt picks its platform plugin at that point.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!BackendReady())
        return 1;
    Shop shop;
    // Has to come before the benchmarks run: takeStock changes existing rows, and both saves are
    // meant to find their goods in stock.
    addStock();
    return RunAndJudge(argc, argv, "editorSave", "floorSave", 3.0, "editor's save / prepared statements");
}
