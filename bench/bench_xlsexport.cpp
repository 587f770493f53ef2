// Exporting 60,000 rows x 10 columns through ExportDataSetToXls against writing
// the same cells from plain records with no dataset in between. The export
// should stay within 2x.
#include "core/XlsExport.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/datasetmodel.h"
#include "platform/files/xlsbiffwriter.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// DirectWrite counts sheet rows in a quint16 with the titles in row 0, so this can be 65,535 at
// most; above that the counter wraps and records land on rows already written.
constexpr int rowCount = 60000;

// One row with its values already converted: text goes out as labels, qx as an integer, sl, dj and
// je as numbers. drq holds finished text, so DirectWrite spends no time formatting dates.
struct Record
{
    QString spbh, spmc, xhgg, dw, ckmc;
    qint64 qx;
    double sl, dj, je;
    QString drq;
};

// The order is shared: DirectWrite takes its titles from here but writes its cells under fixed
// column numbers 0 to 9, so a column moved here has to move there too.
const QList<DataSetModel::Column> gridColumns = {
    {"spbh", "商品编号"}, {"spmc", "商品名称"}, {"xhgg", "规格型号"}, {"dw", "单位"}, {"ckmc", "仓库名称"},
    {"qx", "期限"},       {"sl", "数量"},       {"dj", "单价"},     {"je", "金额"}, {"drq", "日期"},
};

// Benchmark functions receive only the state, so main passes its local dataset and view through
// these pointers, set before the benchmarks run.
DataSet *data = nullptr;
QTableView *grid = nullptr;
std::vector<Record> records;
QString exportFile, directFile;

void fill(Connection &db)
{
    using Kind = Schema::Kind;
    // The kinds repeat the columns of the create statement below and change together with them;
    // drq is text in the table but declared DateTime here.
    Schema::define({{"dd_kcmx", Schema::Store::Shared,
                     {{"iid", Kind::AutoId, {}}, {"spbh", Kind::Text, {}}, {"spmc", Kind::Text, {}},
                      {"xhgg", Kind::Text, {}}, {"dw", Kind::Text, {}}, {"ckmc", Kind::Text, {}},
                      {"qx", Kind::Integer, {}}, {"sl", Kind::Number, {}}, {"dj", Kind::Number, {}},
                      {"je", Kind::Number, {}}, {"drq", Kind::DateTime, {}}},
                     {}}});
    db.execute("create table dd_kcmx (iid integer primary key autoincrement, spbh text, spmc text, xhgg text, "
               "dw text, ckmc text, qx integer, sl real, dj real, je real, drq text)");
    // One transaction around all the inserts, since SQLite would otherwise commit each row on its
    // own and make the setup very slow.
    Transaction transaction(db);
    QSqlQuery insert(db.database());
    insert.prepare("insert into dd_kcmx (spbh, spmc, xhgg, dw, ckmc, qx, sl, dj, je, drq) "
                   "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < rowCount; ++i) {
        // The remainders keep values in range: for i = 30, qx is 30, sl is 1, je is 12.5 and the
        // day is 1 + 30 % 28 = 3, written "03". spbh runs from 80001 to 99999 and then repeats.
        const QVariantList values{QString::number(80001 + i % 19999), QString("演出服装 %1 号").arg(i % 5000),
                                  "M", "套", "总仓库", i % 400, double(1 + i % 3), 12.5, (1 + i % 3) * 12.5,
                                  QString("2026-12-%1 00:00:00").arg(1 + i % 28, 2, 10, QChar('0'))};
        for (int v = 0; v < values.size(); ++v)
            insert.bindValue(v, values.at(v));
        insert.exec();
    }
    transaction.commit();
}

// The same cells, read once into plain records.
void loadRecords(const DataSet &rows)
{
    records.reserve(rowCount);
    // Rows are appended without clearing first, so a second call would double what DirectWrite
    // writes.
    for (int r = 0; r < rows.recordCount(); ++r)
        records.push_back({rows.value(r, "spbh").toString(), rows.value(r, "spmc").toString(),
                           rows.value(r, "xhgg").toString(), rows.value(r, "dw").toString(),
                           rows.value(r, "ckmc").toString(), rows.value(r, "qx").toLongLong(),
                           rows.value(r, "sl").toDouble(), rows.value(r, "dj").toDouble(),
                           rows.value(r, "je").toDouble(), DataSet::textOf(rows.value(r, "drq"))});
}

void DirectWrite(benchmark::State &state)
{
    for (auto _ : state) {
        // Creating and closing the file are timed too, so each iteration covers a whole file.
        XlsFile xls = XlsCreateFile(directFile);
        XlsWriteFormat(xls, "yyyy-mm-dd hh:mm:ss");
        for (int c = 0; c < gridColumns.size(); ++c)
            XlsWriteLabel(xls, 0, quint16(c), gridColumns[c].title);
        quint16 row = 1;
        for (const Record &record : records) {
            XlsWriteLabel(xls, row, 0, record.spbh);
            XlsWriteLabel(xls, row, 1, record.spmc);
            XlsWriteLabel(xls, row, 2, record.xhgg);
            XlsWriteLabel(xls, row, 3, record.dw);
            XlsWriteLabel(xls, row, 4, record.ckmc);
            XlsWriteInteger(xls, row, 5, record.qx);
            XlsWriteNumber(xls, row, 6, record.sl);
            XlsWriteNumber(xls, row, 7, record.dj);
            XlsWriteNumber(xls, row, 8, record.je);
            XlsWriteLabel(xls, row, 9, record.drq);
            ++row;
        }
        XlsCloseFile(xls);
    }
}
BENCHMARK(DirectWrite)->Unit(benchmark::kMillisecond);

void ExportThroughDataSet(benchmark::State &state)
{
    QString failure;
    // Answers dialogs in the operator's place: a save request gets the export path, everything
    // else true. A message other than the exact completion text counts as a failure, so rewording
    // that text in the export means changing it here.
    Dialogs::setResponder([&failure](const Dialogs::Request &request) -> QVariant {
        if (request.kind == Dialogs::Kind::SaveFile)
            return exportFile;
        if (request.kind == Dialogs::Kind::Message && request.text != "数据导出完毕！")
            failure = request.text;
        return true;
    });
    for (auto _ : state)
        ExportDataSetToXls(*data, *grid);
    // The responder refers to the local failure string, so it is removed before this function
    // returns.
    Dialogs::setResponder({});
    if (!failure.isEmpty())
        state.SkipWithError(qPrintable(failure));
}
BENCHMARK(ExportThroughDataSet)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform while QApplication is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the program sets it at start (app/chenghe.cpp).
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    // Declared ahead of the connection so that it is destroyed after it, and the folder is removed
    // only once the database object is gone.
    QTemporaryDir dir;
    exportFile = dir.filePath("export.xls");
    directFile = dir.filePath("direct.xls");
    Connection db("bench_xlsexport");
    db.openSqlite(dir.filePath("sbzldb.db"), true);
    fill(db);

    DataSet rows("qcx", &db);
    rows.setSql("select * from dd_kcmx order by iid");
    rows.open();
    // Read before any benchmark starts, so the cost of fetching through the dataset stays out of
    // DirectWrite's time.
    loadRecords(rows);
    DataSetModel model(&rows);
    model.setColumns(gridColumns);
    QTableView view;
    view.setModel(&model);
    data = &rows;
    grid = &view;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
