// Saving a rental category of 500 lines with "保存整张类别" against the
// floor: the same inserts as statements prepared once and run in one
// transaction, with no editor in between. The editor's whole command (the
// working rows read, the stored category, the reset onto a new category)
// should take at most three times as long.

#include "benchdb.h"
#include "benchratio.h"
#include "prepared.h"
#include "core/dbware.h"
#include "platform/db/connection.h"
#include "reservations/xzdd.h"
#include "responder.h"
#include "tests/slips/slipeditor.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>

namespace {

using namespace SlipTest;

constexpr int Lines = 500;

// Gives both benchmarks the same goods for line n, so they store equal data. Prices cycle through
// seven values: n = 8 gives spbh 81008 and dj 12.5 + 1 = 13.5.
QVariantMap line(int n)
{
    return {{"spbh", QString::number(81000 + n)}, {"spmc", QStringLiteral("演出服%1号").arg(n)}, {"xhgg", "XL"},
            {"sppyzjh", "ycf"}, {"dw", QStringLiteral("套")}, {"dj", 12.5 + n % 7}, {"ph", QStringLiteral("服装")}};
}

// The editor holding a new category of 500 lines, as the operator leaves
// it before the save.
void composeCategory(TFormxzdd &f)
{
    // The save empties the editor onto a new category, so the name has to be typed again before
    // each click.
    f.Edit3->setText(QStringLiteral("大型晚会套装"));
    Connection &local = dbhouse->adobd;
    Transaction transaction(local);
    local.execute("delete from dd_mxbls ");
    for (int n = 0; n < Lines; ++n) {
        QVariantMap values = line(n);
        // Working lines carry the number the editor shows at this moment, which changes after each
        // save.
        values.insert("ddbh", f.Edit2->text());
        local.execute("insert into dd_mxbls (ddbh,spbh,spmc,xhgg,sppyzjh,dw,dj,ph,czy,sfzx,qx) "
                      "values (:ddbh,:spbh,:spmc,:xhgg,:sppyzjh,:dw,:dj,:ph,'管理员',0,1)",
                      values);
    }
    transaction.commit();
    // The rows were written by plain SQL, past the editor's open dataset, so it is reopened after
    // the commit to show them.
    ReopenWorkingTable(f.kind().lines);
}

// One editor serves all iterations of a run. Composing the category is kept out of the timing, so
// the click on the save button is what is measured.
void editorSave(benchmark::State &state)
{
    TFormxzdd f;
    f.ini();
    f.show();
    ScriptedResponder responder;
    for (auto _ : state) {
        state.PauseTiming();
        composeCategory(f);
        // Kept from before the click, because a changed number is the sign that the save went
        // through and the editor moved on to a new category.
        const QString number = f.Edit2->text();
        state.ResumeTiming();
        f.BitBtn6->click();
        // Either a message put to the operator or an unchanged number counts as failure and ends
        // the run.
        if (!responder.requests.isEmpty() || f.Edit2->text() == number) {
            state.SkipWithError(qPrintable("the category was not saved: " + responder.lastText()));
            break;
        }
    }
}

void floorSave(benchmark::State &state)
{
    const QString lineColumns = "ddbh,khbh,khmc,khdz,khpyzjh,lxr,lxdh,ywy,spbh,spmc,xhgg,sppyzjh,dw,ddsl,dj,ddje,czy,"
                                "yjrq,drq,bzsm,yjsl,jhdj,htbh,fkfs,shfs,ddzt,sfzx,scrq,qx,qxdw,yxrq,ph,pzwh";
    const QString headerColumns = "ddbh,khbh,khmc,khdz,pyzjh,lxr,lxdh,ywy,ddsl,ddje,drq,czy,bzsm,htbh,fkfs,shfs,ddzt";
    // Turns a column list into named placeholders: "ddbh,khbh" becomes ":ddbh,:khbh".
    const auto values = [](const QString &columns) { return ":" + QString(columns).replace(",", ",:"); };
    Prepared insertLine("insert into dd_mxb(" + lineColumns + ") values(" + values(lineColumns) + ")");
    Prepared insertHeader("insert into dd_hzb(" + headerColumns + ") values(" + values(headerColumns) + ")");
    const QString none("");
    // Values shared by the header and its lines. The name's short code appears under both khpyzjh,
    // a line column, and pyzjh, a header column.
    const QVariantMap common = {{"khbh", QStringLiteral("大型晚会套装")}, {"khmc", QStringLiteral("大型晚会套装")},
                                {"khdz", none}, {"khpyzjh", none}, {"pyzjh", "dxwhtz"}, {"lxr", none}, {"lxdh", none},
                                {"ywy", none}, {"ddsl", 1.0}, {"ddje", 0.0}, {"czy", QStringLiteral("管理员")},
                                {"drq", QDate(2026, 5, 10)}, {"bzsm", none}, {"htbh", none}, {"fkfs", none},
                                {"shfs", none}, {"ddzt", none}};
    static int serial = 0;   // the benchmark runs this function more than once
    for (auto _ : state) {
        // The count carries on between calls, so numbers run FL00000001, FL00000002 and none
        // repeats within the process.
        const QString number = QString("FL%1").arg(++serial, 8, 10, QChar('0'));
        Transaction transaction(dbhouse->adoconn);
        for (int n = 0; n < Lines; ++n) {
            QVariantMap values = common;
            values.insert(line(n));
            // With the shared values and the goods of line n, these fill the remaining
            // placeholders of lineColumns.
            values.insert({{"ddbh", number}, {"yjrq", QVariant()}, {"scrq", QVariant()}, {"yxrq", QVariant()},
                           {"yjsl", 0.0}, {"jhdj", 0.0}, {"sfzx", false}, {"qx", 1}, {"qxdw", none}, {"pzwh", none}});
            insertLine.run(values);
        }
        QVariantMap header = common;
        header.insert("ddbh", number);
        insertHeader.run(header);
        transaction.commit();
    }
}

}

BENCHMARK(editorSave)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(floorSave)->Unit(benchmark::kMillisecond)->Repetitions(5);

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when QApplication is constructed, so this must come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!BackendReady())
        return 1;
    Shop shop;
    return RunAndJudge(argc, argv, "editorSave", "floorSave", 3.0, "editor's save / prepared statements");
}
