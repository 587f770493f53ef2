// The transfer list over 100,000 stored transfers (two lines each), all in
// the seven days it opens on, on the backend of the tests. Opening it (the
// operator list, the header query, the total, the lines of the first
// transfer and the first painted screen) should stay within 1.5x of the bare
// header query, the statement alone opened into a dataset.

#include "benchdb.h"
#include "benchratio.h"
#include "listbench.h"
#include "tests/stock/transfertest.h"
#include "stock/dbgl.h"

#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>

namespace {

using namespace TransferTest;

constexpr int Transfers = 100000;
const QString HeaderSql = "select * from dd_dbhzb where 1=1 \n and drq>= :rq0 \n and drq<= :rq1 \n order by djh ";

// Rows written through statements prepared once, bound by position.
void fill(Connection &db)
{
    Transaction transaction(db);
    QSqlQuery header(db.database()), line(db.database());
    header.prepare(db.prepare("insert into dd_dbhzb (djh, drq, dcckmc, drckmc, dbsl, czy, sqdh, bzsm)"
                              " values (?, ?, ?, ?, 3, '管理员', '', ?)"));
    line.prepare(db.prepare("insert into dd_dbmxb (djh, dcckmc, drckmc, spbh, spmc, dw, dbsl, dbdj, dbje, drq, czy)"
                            " values (?, ?, ?, ?, ?, '套', ?, 0, 0, ?, '管理员')"));
    for (int i = 0; i < Transfers; ++i) {
        const QDate day = Today.addDays(-(i % 8));
        const QString number = QString("DB%1%2%3").arg(day.toString("yyMMdd")).arg(i % 900 + 1, 3, 10, QChar('0'))
                                   .arg(i / 900 + 1, 4, 10, QChar('0'));
        const QVariant date = db.bindable(QDateTime(day, QTime(0, 0)), Schema::Kind::DateTime);
        const QString from = i % 3 ? Main : Branch;
        const QString to = i % 3 ? Branch : Main;
        for (const QVariant &value : QVariantList{number, date, from, to, QString("换季 %1").arg(i % 700)})
            header.addBindValue(value);
        if (!header.exec())
            qFatal("%s", qPrintable(header.lastError().text()));
        for (int n = 0; n < 2; ++n) {
            for (const QVariant &value : QVariantList{number, from, to, QString::number(80001 + (i * 7 + n) % 5000),
                                                      QStringLiteral("演出服装 %1 号").arg((i * 7 + n) % 5000), 1 + n,
                                                      date})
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
    for (auto _ : state) {
        DataSet ds("qdbhzcx", &dbhouse->adoconn);
        ds.setSql(HeaderSql);
        ds.setParam("rq0", QDateTime(Today.addDays(-7), QTime(0, 0)));
        ds.setParam("rq1", QDateTime(Today, QTime(23, 59, 59)));
        ds.open();
        if (ds.recordCount() != Transfers)
            state.SkipWithError("the query does not find every transfer");
    }
}
BENCHMARK(BareHeaderQuery)->Unit(benchmark::kMillisecond);

// The list opened as the main window opens it, up to its first painted screen.
void ListOpenAndFirstPaint(benchmark::State &state)
{
    OpenAndFirstPaint<TFormdbgl>(
        state,
        [](TFormdbgl &list) {
            return dbhouse->qdbhzcx->recordCount() == Transfers && dbhouse->qdbmxcx->recordCount() == 2
                   && list.sb1->panel(1)->text() == QString::number(3 * Transfers);
        },
        "the list does not show the transfers expected");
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
