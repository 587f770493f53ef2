// Filling the staging tables from a reservation of 281 lines and laying it
// out (the part of "打印定单" before its preview shows: the header checked,
// the lines stamped, purged and cut into two page groups, tb_mxb and tb_khb
// filled, the report prepared) against laying the same staged reservation
// out alone. The first should take at most twice as long.

#include "benchdb.h"
#include "benchratio.h"
#include "core/Global.h"
#include "core/dbware.h"
#include "platform/base/programfolder.h"
#include "platform/report/report.h"
#include "responder.h"
#include "tests/reservations/reservationeditor.h"
#include "tests/slips/slipeditor.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace {

using namespace SlipTest;

constexpr int Lines = 281;

// The editor's working copy: 100 blank lines, then 281 lines of different goods.
void writeLines(TFormxzckdd &f)
{
    Connection &local = dbhouse->adobd;
    Transaction transaction(local);
    local.execute("delete from dd_ckmxblsdd ");
    AddBlankRows(f.kind().lines, f.Edit2->text(), 100);
    for (int n = 1; n <= Lines; ++n)
        local.execute("insert into dd_ckmxblsdd (xsdh,spbh,spmc,xhgg,dw,ph,sl,dj,ts,je,bzsm,qx,sfzx) "
                      "values (:xsdh,:spbh,:spmc,'XL',:dw,:ph,2,12.5,3,75,'',1,0)",
                      {{"xsdh", f.Edit2->text()}, {"spbh", QString::number(80000 + n)},
                       {"spmc", QStringLiteral("演出服装%1号").arg(n)}, {"dw", QStringLiteral("套")},
                       {"ph", QStringLiteral("服装")}});
    transaction.commit();
    ReopenWorkingTable(f.kind().lines);
}

TFormxzckdd *editor = nullptr;

void stagingAndLayout(benchmark::State &state)
{
    TFormxzckdd &f = *editor;
    ScriptedResponder responder;
    Report &report = f.rmkdst;
    report.loadFromFile(ProgramFolder::file("report/sdgck1wdd.rmf"));
    for (auto _ : state) {
        Transaction local(dbhouse->adobd);
        if (!f.stageReservation() || !report.prepare())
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
    if (!report.loadFromFile(ProgramFolder::file("report/sdgck1wdd.rmf")))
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
    QDir().mkpath(shop.fixture.file("report"));
    QFile::copy(QStringLiteral(CHENGHE_REPORT_FOLDER "/sdgck1wdd.rmf"), shop.fixture.file("report/sdgck1wdd.rmf"));
    dbhouse->adoconn.execute("update dd_yfgsmcb set gsmc= :m", {{"m", QStringLiteral("澄禾演出服装")}});
    ReservationTest::ReservationEditor reservation;
    editor = &reservation.form;
    takeCustomer(reservation.form, "K001");
    {
        Transaction staged(dbhouse->adobd);   // what layoutAlone lays out
        writeLines(reservation.form);
        reservation.form.stageReservation();
        staged.commit();
    }
    writeLines(reservation.form);
    return RunAndJudge(argc, argv, "stagingAndLayout", "layoutAlone", 2.0, "staging and layout / layout alone");
}
