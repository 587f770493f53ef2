// Filling the staging tables from a stock-in of 280 lines and laying it out
// (the part of "打印预览" before its preview shows: the header checked, the
// lines stamped, purged and cut into page groups, tb_mxb and tb_khb filled,
// the report prepared) against laying the same staged stock-in out alone.
// The first should take at most twice as long.

#include "benchdb.h"
#include "benchratio.h"
#include "core/Global.h"
#include "platform/base/programfolder.h"
#include "platform/report/report.h"
#include "responder.h"
#include "tests/stock/stockintest.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace {

using namespace StockInTest;

constexpr int Lines = 280;
const QString Template = "sdgrk1w.rmf";

// The editor's working copy: 100 blank lines, then 280 lines of different goods.
void writeLines(TFormxzrk &f)
{
    Connection &local = dbhouse->adobd;
    Transaction transaction(local);
    local.execute("delete from dd_rkmxbls ");
    AddBlankRows(f.kind().lines, f.Edit2->text(), 100);
    for (int n = 1; n <= Lines; ++n)
        local.execute("insert into dd_rkmxbls (ddbh,spbh,spmc,xhgg,dw,ph,sl,dj,je,bzsm,qx,sfzx,jhdj,slz,se) "
                      "values (:ddbh,:spbh,:spmc,'XL',:dw,'F',2,12.5,25,'',1,0,0,0,0)",
                      {{"ddbh", f.Edit2->text()}, {"spbh", QString::number(80000 + n)},
                       {"spmc", QStringLiteral("演出服装%1号").arg(n)}, {"dw", QStringLiteral("套")}});
    transaction.commit();
    ReopenWorkingTable(f.kind().lines);
}

TFormxzrk *editor = nullptr;

void stagingAndLayout(benchmark::State &state)
{
    TFormxzrk &f = *editor;
    ScriptedResponder responder;
    Report &report = f.rmkdst;
    report.loadFromFile(ProgramFolder::file("report/" + Template));
    for (auto _ : state) {
        Transaction local(dbhouse->adobd);
        if (!f.stageStockIn() || !report.prepare())
            state.SkipWithError(qPrintable("nothing was staged: " + responder.lastText()));
        state.PauseTiming();
        local.commit();
        writeLines(f);
        state.ResumeTiming();
    }
    state.counters["pages"] = report.pageCount();
}

// The staging tables as the print leaves them, laid out again.
void layoutAlone(benchmark::State &state)
{
    Report report;
    if (!report.loadFromFile(ProgramFolder::file("report/" + Template)))
        state.SkipWithError("the template does not load");
    for (auto _ : state)
        report.prepare();
    state.counters["pages"] = report.pageCount();
}

}

BENCHMARK(stagingAndLayout)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(layoutAlone)->Unit(benchmark::kMillisecond)->Repetitions(5);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!BackendReady())
        return 1;
    Shop shop;
    Settings->strdyhs = "280";
    Settings->strdyxz = "1";
    Settings->strdyspbh = QStringLiteral("否");
    QDir().mkpath(shop.fixture.file("report"));
    QFile::copy(QStringLiteral(CHENGHE_REPORT_FOLDER "/") + Template, shop.fixture.file("report/" + Template));
    dbhouse->adoconn.execute("update dd_yfgsmcb set gsmc= :m", {{"m", QStringLiteral("澄禾演出服装")}});
    Editor stockIn;
    editor = &stockIn.form;
    takeSupplier(stockIn.form, "G001");
    {
        Transaction staged(dbhouse->adobd);   // what layoutAlone lays out
        writeLines(stockIn.form);
        stockIn.form.stageStockIn();
        staged.commit();
    }
    writeLines(stockIn.form);
    return RunAndJudge(argc, argv, "stagingAndLayout", "layoutAlone", 2.0, "staging and layout / layout alone");
}
