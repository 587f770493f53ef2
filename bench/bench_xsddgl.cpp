// The rental category list over 10,000 stored categories (three lines
// each), on SQLite. Opening it (the header query, the lines of the first
// category and the first painted screen) should stay within 1.5x of the bare
// header query, the statement alone opened into a dataset.
#include "benchfolder.h"
#include "benchratio.h"
#include "listbench.h"
#include "core/Global.h"
#include "core/dbware.h"
#include "core/initdb.h"
#include "core/schema.h"
#include "platform/base/programfolder.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "reservations/xsddgl.h"

#include <QApplication>
#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int categoryCount = 10000;
const QString headerSql = "select * from dd_hzb where  (khbh like :khbh or khmc like :khmc or pyzjh like :pyzjh )"
                          " order by ddbh ";

void fill(Connection &db)
{
    Transaction transaction(db);
    QSqlQuery header(db.database()), line(db.database());
    header.prepare("insert into dd_hzb (ddbh, khbh, khmc, pyzjh, khdz, ddsl, ddje, drq, czy, lxr, lxdh, ywy, bzsm,"
                   " htbh, fkfs, shfs, ddzt) values (?, ?, ?, ?, '', 1, 0, '2026-05-10 00:00:00', '管理员', '', '',"
                   " '', '', '', '', '', '')");
    line.prepare("insert into dd_mxb (ddbh, khbh, khmc, spbh, spmc, xhgg, dw, dj, ph, czy, ddsl, ddje, qx, sfzx)"
                 " values (?, ?, ?, ?, ?, 'M', '套', ?, '服装', '管理员', 1, 0, 1, 0)");
    for (int i = 0; i < categoryCount; ++i) {
        const QString number = QString("DD2605%1001%2").arg(i / 9000 + 10, 2, 10, QChar('0')).arg(i % 9000 + 1, 4, 10,
                                                                                                  QChar('0'));
        const QString name = QString("演出套装%1").arg(i);
        for (const QVariant &value : QVariantList{number, name, name, QString("yctz%1").arg(i)})
            header.addBindValue(value);
        header.exec();
        for (int n = 0; n < 3; ++n) {
            for (const QVariant &value : QVariantList{number, name, name, QString::number(80001 + (i * 3 + n) % 5000),
                                                      QString("演出服装 %1 号").arg((i * 3 + n) % 5000), 10.0 + n})
                line.addBindValue(value);
            line.exec();
        }
    }
    transaction.commit();
}

// The header statement alone, as the list runs it, opened into a dataset.
void BareHeaderQuery(benchmark::State &state)
{
    for (auto _ : state)
        if (BareListHeaders("qddhzcx", headerSql, QDate(), 0) != categoryCount)
            state.SkipWithError("the query does not find every category");
}
BENCHMARK(BareHeaderQuery)->Unit(benchmark::kMillisecond)->Repetitions(3);

// The list opened as the main window opens it, up to its first painted screen.
void ListOpenAndFirstPaint(benchmark::State &state)
{
    OpenAndFirstPaint<TFormxsddgl>(
        state,
        [](TFormxsddgl &) {
            return dbhouse->qddhzcx->recordCount() == categoryCount && dbhouse->qddmxcx->recordCount() == 3;
        },
        "the list does not show the categories expected");
}
BENCHMARK(ListOpenAndFirstPaint)->Unit(benchmark::kMillisecond)->Repetitions(3);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    OpenBenchFolder(dir);
    fill(dbhouse->adoconn);
    benchmark::Initialize(&argc, argv);
    Collect reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const bool opens = reporter.within("ListOpenAndFirstPaint", "BareHeaderQuery", 1.5, "list open / bare header query");
    delete dbhouse;
    delete Settings;
    return opens ? 0 : 1;
}
