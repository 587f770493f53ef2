// A grid of 200,000 slip lines written to a csv file: within 2x of writing
// the same cell texts in a bare loop (joined, quoted where needed, encoded
// and written at once).
#include "benchratio.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/gridexport.h"

#include <QApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int rowCount = 200000;
Connection *store = nullptr;
QString folder;

const QStringList fields{"xsdh", "spbh", "spmc", "xhgg", "dw", "sl", "dj", "ts", "je", "ckmc", "khmc", "drq"};

void fill(Connection &db)
{
    using Kind = Schema::Kind;
    QList<Schema::Column> columns{{"iid", Kind::AutoId, {}}};
    QStringList ddl{"iid integer primary key autoincrement"};
    for (const QString &field : fields) {
        const bool number = QStringList{"sl", "dj", "ts", "je"}.contains(field);
        columns.append({field, number ? Kind::Number : (field == "drq" ? Kind::DateTime : Kind::Text), {}});
        ddl.append(field + (number ? " real" : " text"));
    }
    Schema::define({{"dd_ckmxb", Schema::Store::Shared, columns, {}}});
    db.execute("create table dd_ckmxb (" + ddl.join(", ") + ")");
    Transaction transaction(db);
    QSqlQuery insert(db.database());
    insert.prepare(QString("insert into dd_ckmxb (%1) values (%2)")
                       .arg(fields.join(", "), QStringList(fields.size(), "?").join(", ")));
    for (int i = 0; i < rowCount; ++i) {
        const double quantity = 1 + i % 7;
        const QVariantList values{QString("CK2612120%1").arg(i / 2, 6, 10, QChar('0')),
                                  QString::number(80001 + (i * 7919) % 5000),
                                  QString("演出服装, %1 号").arg((i * 7919) % 5000), "M", "套", quantity, 12.5, 3.0,
                                  quantity * 37.5, "主仓库", QString("张先生%1").arg(i % 300), "2026-12-12 00:00:00"};
        for (int v = 0; v < values.size(); ++v)
            insert.bindValue(v, values.at(v));
        insert.exec();
    }
    transaction.commit();
}

QList<DataGrid::Column> gridColumns()
{
    QList<DataGrid::Column> columns;
    for (const QString &field : fields)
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
    QTemporaryDir dir;
    folder = dir.path();
    Connection db("bench_gridexport");
    db.openSqlite(dir.filePath("sbzldb.db"), true);
    fill(db);
    store = &db;
    return RunAndJudge(argc, argv, "GridCsvExport", "BareCsvLoop", 2.0, "grid csv export / bare loop");
}
