// Opening a select of 100,000 rows into a DataSet against the bare QSqlQuery
// loop that reads the same rows, on SQLite. The DataSet should stay within 2x.
#include "platform/db/connection.h"
#include "platform/db/dataset.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int rowCount = 100000;
const QString selectAll = "select * from dd_ckmxbls";
// Set by main() before the benchmarks run; it points to a connection that main() owns.
Connection *store = nullptr;

// A working line table of the slip editor's shape, filled once.
void fill(Connection &db)
{
    using Kind = Schema::Kind;
    // The declared columns and the table created below must agree by name, though the storage
    // differs: drq is a DateTime kept as text, sfxz a Boolean kept as an integer.
    Schema::define({{"dd_ckmxbls", Schema::Store::Local,
                     {{"iid", Kind::AutoId, {}}, {"zdjh", Kind::Text, {}}, {"spbh", Kind::Text, {}},
                      {"spmc", Kind::Text, {}}, {"xhgg", Kind::Text, {}}, {"dw", Kind::Text, {}},
                      {"sl", Kind::Number, {}}, {"dj", Kind::Number, {}}, {"ts", Kind::Number, {}},
                      {"je", Kind::Number, {}}, {"drq", Kind::DateTime, {}}, {"sfxz", Kind::Boolean, {}}},
                     {}}});
    db.execute("create table dd_ckmxbls (iid integer primary key autoincrement, zdjh text, spbh text, "
               "spmc text, xhgg text, dw text, sl real, dj real, ts real, je real, drq text, sfxz integer)");
    // One transaction for all rows, which spares a commit for each insert.
    Transaction transaction(db);
    QSqlQuery insert(db.database());
    // iid is left out because the database numbers it. The values are bound by position, so their
    // order below must follow this column list.
    insert.prepare("insert into dd_ckmxbls (zdjh, spbh, spmc, xhgg, dw, sl, dj, ts, je, drq, sfxz) "
                   "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < rowCount; ++i) {
        // A hundred lines share a slip number: rows 0 to 99 get CK2612120000, the last hundred
        // CK2612120999. Goods codes repeat after 5,000 rows.
        const QVariantList values{QString("CK261212%1").arg(i / 100, 4, 10, QChar('0')),
                                  QString::number(80001 + i % 5000), QString("演出服装 %1 号").arg(i % 5000),
                                  "M", "套", double(1 + i % 3), 12.5, 3.0, (1 + i % 3) * 37.5,
                                  "2026-12-12 00:00:00", i % 2};
        for (int v = 0; v < values.size(); ++v)
            insert.bindValue(v, values.at(v));
        insert.exec();
    }
    transaction.commit();
}

void QSqlQueryLoop(benchmark::State &state)
{
    for (auto _ : state) {
        QSqlQuery query(store->database());
        // Rows are read once from front to back, so the query need not keep those already passed.
        query.setForwardOnly(true);
        query.exec(selectAll);
        const int columns = query.record().count();
        int rows = 0;
        while (query.next()) {
            // Every value is fetched and handed to DoNotOptimize(), or the compiler could drop
            // reads whose results go unused.
            for (int i = 0; i < columns; ++i)
                benchmark::DoNotOptimize(query.value(i));
            ++rows;
        }
        if (rows != rowCount)
            state.SkipWithError("the table does not hold the rows expected");
    }
}
BENCHMARK(QSqlQueryLoop)->Unit(benchmark::kMillisecond);

void DataSetOpen(benchmark::State &state)
{
    // Made once outside the loop, so from the second iteration on the time includes replacing the
    // rows of the previous open.
    DataSet ds("qsjbd", store);
    for (auto _ : state) {
        ds.setSql(selectAll);
        ds.open();
        if (ds.recordCount() != rowCount)
            state.SkipWithError("the dataset does not hold the rows expected");
    }
}
BENCHMARK(DataSetOpen)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Declared before the connection, so it is destroyed after it and the folder is removed only
    // once the connection is gone.
    QTemporaryDir dir;
    Connection db("bench_dataset");
    db.openSqlite(dir.filePath("djdb.db"), true);
    fill(db);
    store = &db;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
