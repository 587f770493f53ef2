// Importing a workbook of 65,000 suppliers through "导入供货商资料", the
// whole command from the file chosen to "导入成功": every row new (inserts
// into the chosen category), then every row already stored (updates). Runs
// on the backend the tests use; the figure to look at is the time per import.

#include "benchdb.h"
#include "core/dbware.h"
#include "dbfixture.h"
#include "masterdata/categorytree.h"
#include "masterdata/drgys.h"
#include "platform/db/connection.h"
#include "platform/files/xlsbiffwriter.h"
#include "responder.h"

#include <QApplication>
#include <QPushButton>

#include <benchmark/benchmark.h>

namespace {

constexpr int Suppliers = 65000;

QString workbook;

// The template's heading row and 65,000 suppliers below it.
void writeWorkbook(const QString &fileName)
{
    XlsFile xls = XlsCreateFile(fileName);
    const QStringList heading{"供应商编号", "供应商名称", "地址", "联系人", "电话",
                              "传真", "开户银行", "银行账号", "税号", "备注"};
    for (int column = 0; column < heading.size(); ++column)
        XlsWriteLabel(xls, 0, quint16(column), heading.at(column));
    for (int n = 1; n <= Suppliers; ++n) {
        const auto row = quint16(n);
        XlsWriteLabel(xls, row, 0, QString("G%1").arg(n, 6, 10, QChar('0')));
        XlsWriteLabel(xls, row, 1, QStringLiteral("杭州演出服装道具有限公司%1分厂").arg(n));
        XlsWriteLabel(xls, row, 2, QStringLiteral("浙江省杭州市西湖区文三路%1号").arg(n % 900));
        XlsWriteLabel(xls, row, 3, QStringLiteral("王经理"));
        XlsWriteNumber(xls, row, 4, 13800000000.0 + n);
        XlsWriteLabel(xls, row, 5, "0571-88886666");
        XlsWriteLabel(xls, row, 6, QStringLiteral("中国建设银行杭州分行"));
        XlsWriteLabel(xls, row, 7, QString("622700%1").arg(n, 10, 10, QChar('0')));
        XlsWriteLabel(xls, row, 8, QString("91330100MA%1").arg(n, 8, 10, QChar('0')));
        XlsWriteLabel(xls, row, 9, n % 3 ? QString() : QStringLiteral("月结"));
    }
    XlsCloseFile(xls);
}

// One import through the window, as the supplier list runs it.
bool importOnce(ScriptedResponder &responder)
{
    responder.requests.clear();
    responder.answer(workbook);
    TFormdrgys form;
    form.setCategory({QStringLiteral("服装"), "1", QStringLiteral("所有"), "0"});
    form.show();
    form.BitBtn1->click();
    return responder.lastText() == QStringLiteral("导入成功");
}

int stored()
{
    return dbhouse->adoconn.scalar("select count(*) from dd_gysmcb").toInt();
}

void importNew(benchmark::State &state)
{
    ScriptedResponder responder;
    for (auto _ : state) {
        state.PauseTiming();
        dbhouse->adoconn.execute("delete from dd_gysmcb");
        state.ResumeTiming();
        if (!importOnce(responder) || stored() != Suppliers) {
            state.SkipWithError(qPrintable("the import failed: " + responder.lastText()));
            break;
        }
    }
    state.counters["rows/s"] = benchmark::Counter(double(Suppliers), benchmark::Counter::kIsIterationInvariantRate);
}

void importStored(benchmark::State &state)
{
    ScriptedResponder responder;
    if (stored() != Suppliers && !importOnce(responder)) {
        state.SkipWithError("the first import failed");
        return;
    }
    for (auto _ : state) {
        if (!importOnce(responder) || stored() != Suppliers) {
            state.SkipWithError(qPrintable("the import failed: " + responder.lastText()));
            break;
        }
    }
    state.counters["rows/s"] = benchmark::Counter(double(Suppliers), benchmark::Counter::kIsIterationInvariantRate);
}

}

BENCHMARK(importNew)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(importStored)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!BackendReady())
        return 1;
    DbFixture fixture;
    // A workbook of 65,000 suppliers a spreadsheet program saved (shared
    // strings in the Excel 97 form) may be timed instead of the one written here.
    workbook = qEnvironmentVariable("CHENGHE_BENCH_WORKBOOK");
    if (workbook.isEmpty()) {
        workbook = fixture.file("suppliers65000.xls");
        writeWorkbook(workbook);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
