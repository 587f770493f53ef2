// The stock-in list over 100,000 stored stock-ins (two lines each), all in
// the range it opens on, on the backend of the tests. Opening it (the
// warehouse list, the header query, the lines of the first stock-in, the
// footer sums and the first painted screen) should stay within 1.5x of the
// bare header query, the statement alone opened into a dataset.

#include "benchdb.h"
#include "benchratio.h"
#include "listbench.h"
#include "tests/stock/stockintest.h"
#include "stock/rkgl.h"

#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>

namespace {

using namespace StockInTest;

constexpr int StockIns = 100000;
const QString HeaderSql = "select * from dd_rkhzb where  (khbh like :khbh or khmc like :khmc or pyzjh like :pyzjh )"
                          "\n and drq>= :rq0 \n and drq<= :rq1 \n order by ddbh ";

// Rows written through statements prepared once, bound by position.
void fill(Connection &db)
{
    Transaction transaction(db);
    QSqlQuery header(db.database()), line(db.database());
    header.prepare(db.prepare("insert into dd_rkhzb (ddbh, drq, khbh, khmc, pyzjh, lxr, ckmc, sl, je, bzsm, czy, skfs)"
                              " values (?, ?, ?, ?, 'hfc', '陈厂长', ?, 3, 37.5, ?, '管理员', '现金')"));
    line.prepare(db.prepare("insert into dd_rkmxb (ddbh, spbh, spmc, dw, sl, dj, je, ckmc, drq) "
                            "values (?, ?, ?, '套', ?, 12.5, ?, ?, ?)"));
    for (int i = 0; i < StockIns; ++i) {
        const QDate day = Today.addDays(-(i % 180));
        const QString number = QString("RK%1%2%3").arg(day.toString("yyMMdd")).arg(i % 900 + 1, 3, 10, QChar('0'))
                                   .arg(i / 900 + 1, 4, 10, QChar('0'));
        const QVariant date = db.bindable(QDateTime(day, QTime(0, 0)), Schema::Kind::DateTime);
        const QString warehouse = i % 3 ? QStringLiteral("总仓") : QStringLiteral("分仓");
        for (const QVariant &value : QVariantList{number, date, QString("G%1").arg(i % 500, 3, 10, QChar('0')),
                                                  QStringLiteral("华服厂%1").arg(i % 500), warehouse,
                                                  QString("批次 %1").arg(i % 700)})
            header.addBindValue(value);
        if (!header.exec())
            qFatal("%s", qPrintable(header.lastError().text()));
        for (int n = 0; n < 2; ++n) {
            for (const QVariant &value : QVariantList{number, QString::number(80001 + (i * 7 + n) % 5000),
                                                      QStringLiteral("演出服装 %1 号").arg((i * 7 + n) % 5000), 1 + n,
                                                      12.5 * (1 + n), warehouse, date})
                line.addBindValue(value);
            if (!line.exec())
                qFatal("%s", qPrintable(line.lastError().text()));
        }
    }
    transaction.commit();
}

// The header statement alone, as the list runs it, opened into a dataset.
void BareHeaderQuery(benchmark::State &state)
{
    for (auto _ : state)
        if (BareListHeaders("qrkhzcx", HeaderSql, Today, 180) != StockIns)
            state.SkipWithError("the query does not find every stock-in");
}
BENCHMARK(BareHeaderQuery)->Unit(benchmark::kMillisecond);

// The list opened as the main window opens it, up to its first painted screen.
void ListOpenAndFirstPaint(benchmark::State &state)
{
    OpenAndFirstPaint<TFormrkgl>(
        state,
        [](TFormrkgl &list) {
            return dbhouse->qrkhzcx->recordCount() == StockIns && dbhouse->qrkmxcx->recordCount() == 2
                   && !list.dbgrid3->footerText(list.dbgrid3->columnOf("je")).isEmpty();
        },
        "the list does not show the stock-ins expected");
}
BENCHMARK(ListOpenAndFirstPaint)->Unit(benchmark::kMillisecond);

}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!BackendReady())
        return 1;
    Shop shop;
    fill(shared());
    return RunAndJudge(argc, argv, "ListOpenAndFirstPaint", "BareHeaderQuery", 1.5, "list open / bare header query");
}
