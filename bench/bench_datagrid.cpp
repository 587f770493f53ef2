// A grid over 100,000 rows of 20 columns on SQLite. Showing it (binding, the
// dataset's open and the first painted screen) should stay within 1.5x of the
// open alone, since no row beyond the screen is measured or painted; a title
// click (sort in memory, reset, back to the record) within 3x of std::sort on
// the same keys. Painting a screen is measured on its own: it does not depend
// on the number of rows.
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"

#include <QApplication>
#include <QCollator>
#include <QHeaderView>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int rowCount = 100000;
const QString selectAll = "select * from dd_ckmxb";
Connection *store = nullptr;

const QStringList fields{"iid", "xsdh", "spbh", "spmc", "xhgg", "dw", "sl", "dj", "ts", "je",
                         "ckmc", "khbh", "khmc", "ph", "bzsm", "czy", "drq", "ksrq", "jsrq", "jhdj"};

// Slip lines of the shape the line query lists, filled once.
void fill(Connection &db)
{
    using Kind = Schema::Kind;
    QList<Schema::Column> columns{{"iid", Kind::AutoId, {}}};
    QStringList ddl{"iid integer primary key autoincrement"};
    for (const QString &field : fields.mid(1)) {
        const bool number = QStringList{"sl", "dj", "ts", "je", "jhdj"}.contains(field);
        const bool date = field == "drq" || field == "ksrq" || field == "jsrq";
        columns.append({field, number ? Kind::Number : (date ? Kind::DateTime : Kind::Text), {}});
        ddl.append(field + (number ? " real" : " text"));
    }
    Schema::define({{"dd_ckmxb", Schema::Store::Shared, columns, {}}});
    db.execute("create table dd_ckmxb (" + ddl.join(", ") + ")");
    Transaction transaction(db);
    QSqlQuery insert(db.database());
    insert.prepare(QString("insert into dd_ckmxb (%1) values (%2)")
                       .arg(fields.mid(1).join(", "), QStringList(fields.size() - 1, "?").join(", ")));
    const QStringList names{"张", "李", "王", "赵", "刘", "陈", "杨", "黄", "周", "吴"};
    for (int i = 0; i < rowCount; ++i) {
        const double quantity = 1 + i % 7;
        const QVariantList values{
            QString("CK261212%1%2").arg("001").arg(i / 10, 4, 10, QChar('0')), QString::number(80001 + (i * 7919) % 5000),
            QString("演出服装 %1 号").arg((i * 7919) % 5000), "M", "套", quantity, 12.5, 3.0, quantity * 37.5,
            "主仓库", QString::number(80001 + i % 300), names.at(i % 10) + QString("先生%1").arg(i % 300), "服装",
            "", "管理员", "2026-12-12 00:00:00", "2026-12-12 00:00:00", "2026-12-15 00:00:00", 8.0};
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
    columns[0].footer = DataGrid::Footer::Text;
    columns[0].footerText = "合计:";
    columns[9].footer = DataGrid::Footer::Sum;
    return columns;
}

// A dataset made, opened and dropped, as the grid's run below does with its own.
void DataSetOpen(benchmark::State &state)
{
    for (auto _ : state) {
        DataSet ds("qckmxcx", store);
        ds.setSql(selectAll);
        ds.open();
        if (ds.recordCount() != rowCount)
            state.SkipWithError("the dataset does not hold the rows expected");
    }
}
BENCHMARK(DataSetOpen)->Unit(benchmark::kMillisecond);

// Binding a new grid, opening its dataset and painting the first screen.
void GridOpenAndFirstPaint(benchmark::State &state)
{
    for (auto _ : state) {
        DataSet ds("qckmxcx", store);
        ds.setSql(selectAll);
        DataGrid grid;
        grid.resize(1280, 720);
        grid.setColumns(gridColumns());
        grid.setDataSet(&ds);
        ds.open();
        const QPixmap screen = grid.grab();
        benchmark::DoNotOptimize(screen.cacheKey());
        if (grid.model()->rowCount() != rowCount || grid.footerText(9).isEmpty())
            state.SkipWithError("the grid does not show the rows expected");
    }
}
BENCHMARK(GridOpenAndFirstPaint)->Unit(benchmark::kMillisecond);

// Title clicks on one column, alternately ascending and descending: the sort,
// the grid's reset and its return to the record it stood on.
void TitleClickSort(benchmark::State &state)
{
    const int column = int(state.range(0));
    DataSet ds("qckmxcx", store);
    ds.setSql(selectAll);
    DataGrid grid;
    grid.resize(1280, 720);
    grid.setColumns(gridColumns());
    grid.setDataSet(&ds);
    ds.open();
    grid.setCurrentCell(rowCount / 2, "spbh");
    grid.grab();
    const QVariant record = ds.value("iid");
    for (auto _ : state)
        emit grid.horizontalHeader()->sectionClicked(column);
    if (ds.value("iid") != record || grid.currentIndex().row() != ds.row())
        state.SkipWithError("the grid lost its record");
    state.SetLabel(fields.at(column).toStdString());
}
BENCHMARK(TitleClickSort)->Arg(3)->Arg(9)->Unit(benchmark::kMillisecond);

// Painting one screen of the grid, whatever the number of rows.
void RepaintScreen(benchmark::State &state)
{
    DataSet ds("qckmxcx", store);
    ds.setSql(selectAll);
    DataGrid grid;
    grid.resize(1280, 720);
    grid.setColumns(gridColumns());
    grid.setDataSet(&ds);
    ds.open();
    for (auto _ : state) {
        const QPixmap screen = grid.grab();
        benchmark::DoNotOptimize(screen.cacheKey());
    }
}
BENCHMARK(RepaintScreen)->Unit(benchmark::kMillisecond);

// std::sort of the same column's values with their row numbers, in the same
// order (the Chinese collation for text, as the grid sorts).
void StdSortSameKeys(benchmark::State &state)
{
    const QString field = fields.at(int(state.range(0)));
    DataSet ds("qckmxcx", store);
    ds.setSql(selectAll);
    ds.open();
    if (field == "spmc") {
        QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<std::pair<QString, int>> keys;
        for (int row = 0; row < rowCount; ++row)
            keys.emplace_back(ds.value(row, field).toString(), row);
        bool descending = false;
        for (auto _ : state) {
            std::vector<std::pair<QString, int>> work = keys;
            std::sort(work.begin(), work.end(), [&](const auto &a, const auto &b) {
                const int order = collator.compare(a.first, b.first);
                return descending ? order > 0 : order < 0;
            });
            descending = !descending;
            benchmark::DoNotOptimize(work.data());
        }
    } else {
        std::vector<std::pair<double, int>> keys;
        for (int row = 0; row < rowCount; ++row)
            keys.emplace_back(ds.value(row, field).toDouble(), row);
        bool descending = false;
        for (auto _ : state) {
            std::vector<std::pair<double, int>> work = keys;
            std::sort(work.begin(), work.end(), [&](const auto &a, const auto &b) {
                return descending ? a.first > b.first : a.first < b.first;
            });
            descending = !descending;
            benchmark::DoNotOptimize(work.data());
        }
    }
    state.SetLabel(field.toStdString());
}
BENCHMARK(StdSortSameKeys)->Arg(3)->Arg(9)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    Connection db("bench_datagrid");
    db.openSqlite(dir.filePath("sbzldb.db"), true);
    fill(db);
    store = &db;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
