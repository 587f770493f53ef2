// The reservation list over 100,000 stored reservations (two lines and a
// fee each), all in the range it opens on, on SQLite. Opening it (the
// warehouse list, the header query, the lines and fees of the first
// reservation, the footer sums and the first painted screen) should stay
// within 1.5x of the bare header query, the statement alone opened into a
// dataset. A click on a reservation of the open list should stay under
// 0.1 s (its ratio to its two statements alone is shown). 修改/重打印 of a
// reservation of 100 lines should stay within 2x of reading it bare and
// writing the editor's working rows by prepared statements in one local
// transaction; up to the editor painted it adds building and painting the
// editor, which is timed on its own.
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
#include "reservations/ckgldd.h"
#include "reservations/xzgkdd.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int reservationCount = 100000;
constexpr int bigLines = 100;
const QString bigNumber = "DD2612129990001";
constexpr int listedCount = reservationCount + 1;   // and the big one
const QDate today(2026, 12, 12);
const QString headerSql = "select * from dd_ddhzb where  (khbh like :khbh or khmc like :khmc or pyzjh like :pyzjh )"
                          "\n and drq>= :rq0 \n and drq<= :rq1 \n order by xsdh ";

void fill(Connection &db)
{
    Transaction transaction(db);
    QSqlQuery header(db.database()), line(db.database()), fee(db.database());
    header.prepare("insert into dd_ddhzb (xsdh, drq, khbh, khmc, pyzjh, ckmc, sfwc, jszt, xmmc, ts, dzje, yhje, yhhje,"
                   " djje, se, jshjje, ksrq, jsrq, bzsm) values (?, ?, ?, ?, ?, ?, '否', '否',"
                   " ?, 3, ?, 0, ?, 100, 0, ?, ?, ?, ?)");
    line.prepare("insert into dd_ddmxb (xsdh, spbh, spmc, dw, sl, dj, ts, je, ckmc) values (?, ?, ?, '套', ?, 12.5, 3,"
                 " ?, ?)");
    fee.prepare("insert into x_qtfybdd (djh, fymc, je, bzsm) values (?, '运费', 30, '')");
    const QStringList names{"张", "李", "王", "赵", "刘", "陈", "杨", "黄", "周", "吴"};
    for (int i = 0; i < reservationCount; ++i) {
        const QDate day = today.addDays(-(i % 180));
        const QString number = QString("DD%1%2%3").arg(day.toString("yyMMdd")).arg(i % 900 + 1, 3, 10, QChar('0'))
                                   .arg(i / 900 + 1, 4, 10, QChar('0'));
        const QString date = day.toString("yyyy-MM-dd") + " 00:00:00";
        const double amount = 37.5 * (1 + i % 7);
        const QString warehouse = i % 3 ? "总仓" : "分仓";
        for (const QVariant &value : QVariantList{number, date, QString::number(80001 + i % 3000),
                                                  names.at(i % 10) + QString("先生%1").arg(i % 3000), "xs",
                                                  warehouse, QString("演出 %1").arg(i % 500), amount, amount,
                                                  amount + 30, date, date, ""})
            header.addBindValue(value);
        header.exec();
        for (int n = 0; n < 2; ++n) {
            for (const QVariant &value : QVariantList{number, QString::number(80001 + (i * 7 + n) % 5000),
                                                      QString("演出服装 %1 号").arg((i * 7 + n) % 5000), 1 + n,
                                                      37.5 * (1 + n), warehouse})
                line.addBindValue(value);
            line.exec();
        }
        fee.addBindValue(number);
        fee.exec();
    }
    // The reservation 修改/重打印 opens: 100 lines and two fees.
    const QString date = today.toString("yyyy-MM-dd") + " 00:00:00";
    for (const QVariant &value : QVariantList{bigNumber, date, "K9", QString("大客户"), "dkh", "总仓",
                                              QString("大型演出"), 3750.0, 3750.0, 3810.0, date, date, ""})
        header.addBindValue(value);
    header.exec();
    for (int n = 0; n < bigLines; ++n) {
        for (const QVariant &value : QVariantList{bigNumber, QString::number(80001 + n),
                                                  QString("演出服装 %1 号").arg(n), 1, 37.5, "总仓"})
            line.addBindValue(value);
        line.exec();
    }
    for (int n = 0; n < 2; ++n) {
        fee.addBindValue(bigNumber);
        fee.exec();
    }
    transaction.commit();
}

// The header statement alone, as the list runs it, opened into a dataset.
void BareHeaderQuery(benchmark::State &state)
{
    for (auto _ : state)
        if (BareListHeaders("qckhzcx", headerSql, today, 180) != listedCount)
            state.SkipWithError("the query does not find every reservation");
}
BENCHMARK(BareHeaderQuery)->Unit(benchmark::kMillisecond)->Repetitions(3);

// The list opened as the main window opens it, up to its first painted screen.
void ListOpenAndFirstPaint(benchmark::State &state)
{
    OpenAndFirstPaint<TFormckgldd>(
        state,
        [](TFormckgldd &list) {
            return dbhouse->qckhzcx->recordCount() == listedCount && dbhouse->qckmxcx->recordCount() == 2
                   && !list.dbgrid3->footerText(list.dbgrid3->columnOf("dzje")).isEmpty();
        },
        "the list does not show the reservations expected");
}
BENCHMARK(ListOpenAndFirstPaint)->Unit(benchmark::kMillisecond)->Repetitions(3);

// Reservations spread over the list, clicked in turn.
int clickedRow(int click)
{
    return (click * 7919) % reservationCount;
}

// The lines and fees of one reservation by its number, bare, as a click reads them.
void BareLinesAndFees(benchmark::State &state)
{
    DataSet headers("qckhzcx", &dbhouse->adoconn);
    headers.setSql("select xsdh from dd_ddhzb order by xsdh");
    headers.open();
    int click = 0;
    for (auto _ : state) {
        const QString number = headers.value(clickedRow(click++), "xsdh").toString();
        DataSet lines("qckmxcx", &dbhouse->adoconn), fees("qqt", &dbhouse->adoconn);
        lines.setSql("select * from dd_ddmxb where xsdh= :xsdh order by iid ");
        lines.setParam("xsdh", number);
        lines.open();
        fees.setSql("select * from x_qtfybdd where djh= :djh order by iid ");
        fees.setParam("djh", number);
        fees.open();
        if (lines.recordCount() != 2 || fees.recordCount() != 1)
            state.SkipWithError("the reservation's lines and fee are not found");
    }
}
BENCHMARK(BareLinesAndFees)->Unit(benchmark::kMillisecond);

// A click on a reservation of the open list, as the grid signals it.
void ListHeaderClick(benchmark::State &state)
{
    ClickThroughHeaders<TFormckgldd>(
        state, clickedRow,
        [] {
            return dbhouse->qckmxcx->recordCount() == 2 && dbhouse->qqt->recordCount() == 1
                   && dbhouse->qckmxcx->text("xsdh") == dbhouse->qckhzcx->text("xsdh");
        },
        "the click does not show the reservation's lines and fee");
}
BENCHMARK(ListHeaderClick)->Unit(benchmark::kMillisecond);

// 修改/重打印 bare: the stored reservation read, and the editor's working
// rows (its lines and fees, 90 and 30 blank ones) written by prepared
// statements in one transaction on the local file.
void BareModifyCopy(benchmark::State &state)
{
    QSqlDatabase local = dbhouse->adobd.database();
    for (auto _ : state) {
        DataSet header("qcx", &dbhouse->adoconn), lines("qcx", &dbhouse->adoconn), fees("qcx", &dbhouse->adoconn);
        header.setSql("select * from dd_ddhzb where xsdh= :xsdh ");
        header.setParam("xsdh", bigNumber);
        header.open();
        lines.setSql("select * from dd_ddmxb where xsdh= :xsdh order by iid ");
        lines.setParam("xsdh", bigNumber);
        lines.open();
        fees.setSql("select * from x_qtfybdd where djh= :djh order by iid ");
        fees.setParam("djh", bigNumber);
        fees.open();
        Transaction transaction(dbhouse->adobd);
        QSqlQuery(local).exec("delete from dd_ckmxblsdd");
        QSqlQuery(local).exec("delete from x_qtfylsbdd");
        QSqlQuery line(local), fee(local);
        line.prepare("insert into dd_ckmxblsdd (xsdh, spbh, spmc, dw, sl, dj, ts, je, ckmc, xslx) values (?, ?, ?, ?,"
                     " ?, ?, ?, ?, ?, ?)");
        for (lines.first(); !lines.eof(); lines.next()) {
            for (const char *field : {"xsdh", "spbh", "spmc", "dw", "sl", "dj", "ts", "je", "ckmc"})
                line.addBindValue(lines.value(field));
            line.addBindValue(QString("批发"));
            line.exec();
        }
        for (int n = 0; n < 90; ++n) {
            for (const QVariant &value : QVariantList{bigNumber, "", "", "", QVariant(), QVariant(), QVariant(),
                                                      QVariant(), "", ""})
                line.addBindValue(value);
            line.exec();
        }
        fee.prepare("insert into x_qtfylsbdd (djh, fymc, je, bzsm) values (?, ?, ?, ?)");
        for (fees.first(); !fees.eof(); fees.next()) {
            for (const char *field : {"djh", "fymc", "je", "bzsm"})
                fee.addBindValue(fees.value(field));
            fee.exec();
        }
        for (int n = 0; n < 30; ++n) {
            for (const QVariant &value : QVariantList{bigNumber, "", QVariant(), ""})
                fee.addBindValue(value);
            fee.exec();
        }
        transaction.commit();
        if (lines.recordCount() != bigLines || header.isEmpty())
            state.SkipWithError("the reservation is not read");
    }
}
BENCHMARK(BareModifyCopy)->Unit(benchmark::kMillisecond);

// 修改/重打印 on the list showing the reservation, up to the editor painted.
void ModifyToEditorShown(benchmark::State &state)
{
    auto *list = new TFormckgldd;
    list->resize(1280, 760);
    list->show();
    list->Edit1->setText(bigNumber);
    list->spSkinButton5->click();
    for (auto _ : state) {
        QElapsedTimer clock;
        qint64 shown = 0;
        int rows = 0;
        QTimer::singleShot(0, [&] {
            if (!Formxzckdd)
                return;
            benchmark::DoNotOptimize(Formxzckdd->grab().cacheKey());
            shown = clock.nsecsElapsed();
            rows = dbhouse->qckbd->recordCount();
            Formxzckdd->reject();
        });
        clock.start();
        list->spSkinButton6->click();
        if (shown == 0 || rows != bigLines + 90)
            state.SkipWithError("the editor does not show the reservation");
        state.SetIterationTime(double(shown) / 1e9);
    }
    list->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(ModifyToEditorShown)->Unit(benchmark::kMillisecond)->UseManualTime();

// The copy-in of 修改/重打印 alone, into an editor that exists: the
// statements and the resets, without building and painting the editor.
void ModifyLoadOnly(benchmark::State &state)
{
    auto *editor = new TFormxzckdd(nullptr);
    for (auto _ : state) {
        editor->loadReservation(bigNumber);
        if (dbhouse->qckbd->recordCount() != bigLines + 90)
            state.SkipWithError("the editor does not hold the reservation");
    }
    delete editor;
}
BENCHMARK(ModifyLoadOnly)->Unit(benchmark::kMillisecond);

// The editor built, shown and painted with nothing loaded: what 修改/重打印
// costs beyond its statements.
void EditorShownEmpty(benchmark::State &state)
{
    for (auto _ : state) {
        auto *editor = new TFormxzckdd(nullptr);
        editor->show();
        benchmark::DoNotOptimize(editor->grab().cacheKey());
        delete editor;
    }
}
BENCHMARK(EditorShownEmpty)->Unit(benchmark::kMillisecond);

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
    benchmark::Initialize(&argc, argv);
    Collect reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const bool opens = reporter.within("ListOpenAndFirstPaint", "BareHeaderQuery", 1.5, "list open / bare header query");
    reporter.within("ListHeaderClick", "BareLinesAndFees", 2.0, "header click / bare lines and fees");
    reporter.within("ModifyToEditorShown", "BareModifyCopy", 2.0, "修改/重打印 to the editor shown / bare copy");
    const bool modifies =
        reporter.within("ModifyLoadOnly", "BareModifyCopy", 2.0, "修改/重打印 copy-in alone / bare copy");
    std::printf("editor built and painted empty: %.2f ms\n", reporter.time("EditorShownEmpty"));
    const double click = reporter.time("ListHeaderClick");
    std::printf("header click: %.2f ms (at most 100)\n", click);
    Clock::unpin();
    delete dbhouse;
    delete Settings;
    return opens && modifies && click <= 100 ? 0 : 1;
}
