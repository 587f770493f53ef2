// A grid of 200,000 slip lines written to a csv file: within 2x of writing
// the same cell texts in a bare loop (joined, quoted where needed, encoded
// and written at once). Then the whole-list export as a list makes it, in
// every format: a list of long rows (the slip lines) and one of short rows
// (60,000 goods), each opened on its first screen and exported (the rows left
// read by the export), against one plain read of every row of the list; each
// with the resident memory after it (MB). Both start from memory as a closed
// list leaves it (given back). On the backend CHENGHE_TEST_BACKEND names, as
// the tests do (benchdb.h).
#include "benchdb.h"
#include "benchratio.h"
#include "resident.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/ddl.h"
#include "platform/files/outputfile.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/gridexport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>
#include <map>

namespace {

constexpr int rowCount = 200000;
constexpr int goodsCount = 60000;   // within an xls sheet
Connection *store = nullptr;
QString folder;

const QStringList fields{"xsdh", "spbh", "spmc", "xhgg", "dw", "sl", "dj", "ts", "je", "ckmc", "khmc", "drq"};

using Kind = Schema::Kind;

Schema::Table linesTable()
{
    QList<Schema::Column> columns{{"iid", Kind::AutoId, {}}};
    for (const QString &field : fields) {
        const bool number = QStringList{"sl", "dj", "ts", "je"}.contains(field);
        columns.append({field, number ? Kind::Number : (field == "drq" ? Kind::DateTime : Kind::Text), {}});
    }
    return {"dd_ckmxb", Schema::Store::Shared, columns, {}};
}

const QStringList goodsFields{"spbh", "spmc", "dw", "lb", "xsdj", "scrq"};

const Schema::Table goodsTable{"dd_spmcb", Schema::Store::Shared,
                               {{"iid", Kind::AutoId, {}}, {"spbh", Kind::Text, {}}, {"spmc", Kind::Text, {}},
                                {"dw", Kind::Text, {}}, {"lb", Kind::Text, {}}, {"xsdj", Kind::Number, {}},
                                {"scrq", Kind::DateTime, {}}},
                               {}};

// `count` rows of `table`, the values of row i from `valuesOf`, in one
// transaction, a prepared statement run for each.
void insertRows(Connection &db, const QString &table, const QStringList &columns, int count,
                const std::function<QVariantList(int i)> &valuesOf)
{
    Transaction transaction(db);
    QSqlQuery insert(db.database());
    insert.prepare(QString("insert into %1 (%2) values (%3)")
                       .arg(table, columns.join(", "), QStringList(columns.size(), "?").join(", ")));
    for (int i = 0; i < count; ++i) {
        const QVariantList values = valuesOf(i);
        for (int v = 0; v < values.size(); ++v)
            insert.bindValue(v, values.at(v));
        if (!insert.exec())
            qFatal("%s", qPrintable(insert.lastError().text()));
    }
    transaction.commit();
}

void fill(Connection &db)
{
    const QList<Schema::Table> tables{linesTable(), goodsTable};
    Schema::define(tables);
    Ddl::ensureStore(db, tables, 1);
    insertRows(db, "dd_ckmxb", fields, rowCount, [](int i) {
        const double quantity = 1 + i % 7;
        return QVariantList{QString("CK2612120%1").arg(i / 2, 6, 10, QChar('0')),
                            QString::number(80001 + (i * 7919) % 5000),
                            QString("演出服装, %1 号").arg((i * 7919) % 5000), "M", "套", quantity, 12.5, 3.0,
                            quantity * 37.5, "主仓库", QString("张先生%1").arg(i % 300), "2026-12-12 00:00:00"};
    });
    insertRows(db, "dd_spmcb", goodsFields, goodsCount, [](int i) {
        return QVariantList{QString::number(100001 + i), QString("舞蹈服古典 %1").arg(i % 4000), "套",
                            QString("演出服/第%1类").arg(i % 40), 10 + i % 90 * 0.5, "2020-03-01 00:00:00"};
    });
}

QList<DataGrid::Column> gridColumns(const QStringList &shown = fields)
{
    QList<DataGrid::Column> columns;
    for (const QString &field : shown)
        columns.append({.field = field, .title = field, .width = 70});
    return columns;
}

// The cell texts as the grid would show them, written by a plain loop.
void BareCsvLoop(benchmark::State &state)
{
    DataSet ds("qckmxcx", store);
    ds.setSql("select * from dd_ckmxb");
    ds.open();
    const QString fileName = folder + "/bare.csv";
    for (auto _ : state) {
        QString text = fields.join(',') + "\r\n";
        for (int row = 0; row < rowCount; ++row) {
            QStringList cells;
            for (const QString &field : fields) {
                QString cell = DataSet::textOf(ds.value(row, field));
                if (cell.contains(',') || cell.contains('"'))
                    cell = '"' + cell.replace("\"", "\"\"") + '"';
                cells.append(cell);
            }
            text += cells.join(',') + "\r\n";
        }
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly) || file.write("\xEF\xBB\xBF" + text.toUtf8()) < 0)
            state.SkipWithError("the file was not written");
    }
}
BENCHMARK(BareCsvLoop)->Unit(benchmark::kMillisecond);

// The grid's export routine to csv.
void GridCsvExport(benchmark::State &state)
{
    DataSet ds("qckmxcx", store);
    ds.setSql("select * from dd_ckmxb");
    DataGrid grid;
    grid.setColumns(gridColumns());
    grid.setDataSet(&ds);
    ds.open();
    const QString fileName = folder + "/grid.csv";
    for (auto _ : state)
        WriteGridFile(grid, fileName, GridFileFormat::Csv);
    QFile written(fileName);
    if (!written.open(QIODevice::ReadOnly) || written.readAll().count("\r\n") != rowCount + 1)
        state.SkipWithError("the file does not hold every row");
}
BENCHMARK(GridCsvExport)->Unit(benchmark::kMillisecond);

struct ListKind
{
    const char *name;
    QString sql;
    QStringList fields;
    int rows;
};
const QList<ListKind> lists{{"slips", "select * from dd_ckmxb order by iid", fields, rowCount},
                            {"goods", "select * from dd_spmcb order by iid", goodsFields, goodsCount}};
const QList<std::pair<const char *, GridFileFormat>> formats{{"csv", GridFileFormat::Csv},
                                                             {"txt", GridFileFormat::Text},
                                                             {"xls", GridFileFormat::Xls},
                                                             {"htm", GridFileFormat::Html},
                                                             {"rtf", GridFileFormat::Rtf}};

// One plain read of every row of the list: the floor of a whole-list export.
// Each run starts, as each export does, from the memory a closed list left
// (given back): a read into memory just let go would not fault its pages in.
void BareRead(benchmark::State &state, const ListKind &list)
{
    for (auto _ : state) {
        {
            DataSet ds("bare", store);
            ds.setSql(list.sql);
            ds.open();
            if (ds.fetchedCount() != list.rows)
                state.SkipWithError("the read does not find every row");
            state.PauseTiming();
        }
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// The size of each export's file, by its name.
std::map<QString, qint64> exportedBytes;

QString exportName(const ListKind &list, const char *extension)
{
    return QDir(folder).filePath(QString("%1.%2").arg(list.name, extension));
}

// The list opened on its first screen, as a window opens it, and exported:
// the export reads the rows left and writes them.
void ListExport(benchmark::State &state, const ListKind &list, GridFileFormat format, const char *extension)
{
    const QString fileName = exportName(list, extension);
    double resident = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            auto ds = std::make_unique<DataSet>("list", store);
            ds->setSql(list.sql);
            ds->setPageRows(100);
            DataGrid grid;
            grid.setColumns(gridColumns(list.fields));
            grid.setDataSet(ds.get());
            ds->open();
            state.ResumeTiming();
            WriteGridFile(grid, fileName, format);
            state.PauseTiming();
            resident = residentMegabytes();
            if (ds->fetchedCount() != list.rows)
                state.SkipWithError("the export does not read every row");
            grid.setDataSet(nullptr);
        }
        QCoreApplication::processEvents();   // what the closed list let go is given back
        state.ResumeTiming();
    }
    state.counters["resident_MB"] = resident;
    exportedBytes[fileName] = QFileInfo(fileName).size();
}

// As many bytes as the export's file holds, written as the export writes
// them (through OutputFile, in its buffer's pieces, put in place over the
// export's file): what the file itself costs whatever makes its text (the
// bytes, the sync before it is put in place, the release of the old file).
void FileWrite(benchmark::State &state, const ListKind &list, const char *extension)
{
    const QString fileName = exportName(list, extension);
    const qint64 bytes = exportedBytes[fileName];
    const QByteArray piece(1 << 20, 'x');
    for (auto _ : state) {
        OutputFile file(fileName);
        for (qint64 left = bytes; left > 0; left -= piece.size())
            file.put(QByteArrayView(piece).first(std::min<qint64>(left, piece.size())));
        file.commit();
    }
    state.counters["MB"] = double(bytes) / (1 << 20);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the program sets it at start (app/chenghe.cpp): without it every
    // date read checks the zone file again.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    if (!BackendReady())
        return 1;
    QTemporaryDir dir;
    folder = dir.path();
    Connection db("bench_gridexport");
    TestDb::openFreshShared(db, dir.path());
    fill(db);
    store = &db;
    // Each the best of three runs: a list of 200,000 rows runs once in half a
    // second, and one run alone is whatever the machine was doing beside it.
    for (const ListKind &list : lists) {
        benchmark::RegisterBenchmark((std::string("BareRead/") + list.name).c_str(), BareRead, list)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(3);
        for (const auto &[extension, format] : formats)
            if (format != GridFileFormat::Xls || list.rows <= 65535) {
                benchmark::RegisterBenchmark((std::string("ListExport/") + list.name + "/" + extension).c_str(),
                                             ListExport, list, format, extension)
                    ->Unit(benchmark::kMillisecond)
                    ->Repetitions(3);
                benchmark::RegisterBenchmark((std::string("FileWrite/") + list.name + "/" + extension).c_str(),
                                             FileWrite, list, extension)
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(1)
                    ->Repetitions(3);
            }
    }
    benchmark::Initialize(&argc, argv);
    Collect reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    bool within = reporter.within("GridCsvExport", "BareCsvLoop", 2.0, "grid csv export / bare loop");
    // An export is held against one read of its list once the cost of its
    // file alone is taken off: a format's bytes (an rtf row repeats its
    // table's definition, several times the row's text) and their sync weigh
    // on a list of short rows, read quickly, as much as its reading.
    for (const ListKind &list : lists)
        for (const auto &[extension, format] : formats) {
            const std::string name = std::string(list.name) + "/" + extension;
            const double exported = reporter.time("ListExport/" + name);
            const double written = reporter.time("FileWrite/" + name);
            const double read = reporter.time(std::string("BareRead/") + list.name);
            if (exported <= 0 || read <= 0)
                continue;
            const double ratio = (exported - written) / read;
            std::printf("%s %s export / one read: %.2f; without writing its file (%.1f MB, %.0f ms): %.2f (at most 1.50)\n",
                        list.name, extension, exported / read, double(exportedBytes[exportName(list, extension)]) / (1 << 20),
                        written, ratio);
            within = ratio <= 1.5 && within;
        }
    return within ? 0 : 1;
}
