// The slip line query over 200,000 stored lines, all dated inside the range
// it opens on, on SQLite. Opening it (its query and the footer sum, up to the
// first painted screen) should stay within 1.5x of the bare query, the
// statement alone opened into a dataset.
#include "benchfolder.h"
#include "benchratio.h"
#include "listbench.h"
#include "core/Global.h"
#include "core/dbware.h"
#include "core/initdb.h"
#include "core/schema.h"
#include "platform/base/clock.h"
#include "platform/base/programfolder.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"
#include "slips/ckmxcx.h"

#include <QApplication>
#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int lineCount = 200000;
const QDate today(2026, 12, 12);
const QString lineSql = "select * from dd_ckmxb where  (khbh like :khbh or khmc like :khmc  or lxdh like :lxdh )"
                        "\n and drq>= :rq0 \n and drq<= :rq1 \n order by xsdh,iid  ";

void fill(Connection &db)
{
    Transaction transaction(db);
    QSqlQuery line(db.database());
    line.prepare("insert into dd_ckmxb (xsdh, drq, khbh, khmc, lxdh, spbh, spmc, xhgg, dw, sl, dj, ts, je, ckmc, czy,"
                 " bzsm) values (?, ?, ?, ?, ?, ?, ?, 'M', '套', ?, 12.5, 3, ?, '总仓', 'admin', '')");
    const QStringList names{"张", "李", "王", "赵", "刘", "陈", "杨", "黄", "周", "吴"};
    for (int i = 0; i < lineCount; ++i) {
        const int slip = i / 2;
        const QDate day = today.addDays(-(slip % 16));
        for (const QVariant &value :
             QVariantList{QString("CK%1%2").arg(day.toString("yyMMdd")).arg(slip, 7, 10, QChar('0')),
                          day.toString("yyyy-MM-dd") + " 00:00:00", QString::number(80001 + slip % 3000),
                          names.at(slip % 10) + QString("先生%1").arg(slip % 3000), QString("139%1").arg(slip % 3000),
                          QString::number(80001 + (i * 7) % 5000), QString("演出服装 %1 号").arg((i * 7) % 5000),
                          1 + i % 3, 37.5 * (1 + i % 3)})
            line.addBindValue(value);
        line.exec();
    }
    transaction.commit();
}

// The line statement alone, as the query runs it, opened into a dataset.
void BareLineQuery(benchmark::State &state)
{
    for (auto _ : state) {
        DataSet ds("qckmxcx", &dbhouse->adoconn);
        ds.setSql(lineSql);
        ds.setParam("khbh", "%");
        ds.setParam("khmc", "%%");
        ds.setParam("lxdh", "%%");
        ds.setParam("rq0", QDateTime(today.addDays(-15), QTime(0, 0)));
        ds.setParam("rq1", QDateTime(today, QTime(23, 59, 59)));
        ds.open();
        if (ds.recordCount() != lineCount)
            state.SkipWithError("the query does not find every line");
    }
}
BENCHMARK(BareLineQuery)->Unit(benchmark::kMillisecond);

// The window opened as the main window opens it, up to its first painted screen.
void QueryOpenAndFirstPaint(benchmark::State &state)
{
    OpenAndFirstPaint<TFormckmxcx>(
        state,
        [](TFormckmxcx &form) {
            return dbhouse->qckmxcx->recordCount() == lineCount && !form.DBGrid2->footerText(10).isEmpty();
        },
        "the query does not show the lines expected");
}
BENCHMARK(QueryOpenAndFirstPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    OpenBenchFolder(dir);
    fill(dbhouse->adoconn);
    Clock::pin(QDateTime(today, QTime(9, 30)));
    const int status = RunAndJudge(argc, argv, "QueryOpenAndFirstPaint", "BareLineQuery", 1.5,
                                   "line query open / bare line query");
    Clock::unpin();
    delete dbhouse;
    delete Settings;
    return status;
}
