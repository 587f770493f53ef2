// Picking a rental category of 5,000 goods in the reservation editor against
// the floor: the category's lines read by name with the index and written
// into this PC's working table, which the editor cannot do without. The
// editor's whole command (the reset of the lines, the category's goods copied
// into the working table with 70 blank lines after them, the grid reopened on
// its first screen and the totals) should take at most twice as long. The
// read alone is timed too. The shared table holds 20 categories, so that
// reading by name needs the index.

#include "benchdb.h"
#include "benchratio.h"
#include "core/dbware.h"
#include "responder.h"
#include "tests/reservations/reservationeditor.h"
#include "tests/slips/slipeditor.h"

#include <QApplication>
#include <QComboBox>
#include <QSqlQuery>

namespace {

using namespace SlipTest;

constexpr int Categories = 20;
constexpr int LinesPerCategory = 5000;
const QString Picked = QStringLiteral("类别07");

void addBigCategories()
{
    Connection &db = dbhouse->adoconn;
    Transaction transaction(db);
    for (int c = 0; c < Categories; ++c) {
        const QString name = QStringLiteral("类别%1").arg(c, 2, 10, QChar('0'));
        const QString number = QString("DD26050100%1").arg(c + 1, 5, 10, QChar('0'));
        insert("dd_hzb", {{"ddbh", number}, {"khbh", name}, {"khmc", name}});
        for (int n = 0; n < LinesPerCategory; ++n)
            db.execute("insert into dd_mxb(ddbh,khmc,spbh,spmc,xhgg,dw,dj,ph,sfzx,qx) "
                       "values(:ddbh,:khmc,:spbh,:spmc,:xhgg,:dw,:dj,:ph,:sfzx,:qx)",
                       {{"ddbh", number}, {"khmc", name}, {"spbh", QString::number(100000 + n)},
                        {"spmc", QStringLiteral("演出服%1号").arg(n)}, {"xhgg", "XL"}, {"dw", QStringLiteral("套")},
                        {"dj", 12.5 + n % 7}, {"ph", QStringLiteral("服装")}, {"sfzx", false}, {"qx", 1}});
    }
    // The lines of a category are read by its name.
    db.execute("create index if not exists bench_dd_mxb_khmc on dd_mxb(khmc)");
    transaction.commit();
}

// A new reservation of 李四 for two days each time, so that no typed line is
// asked about.
void editorLoad(benchmark::State &state)
{
    ReservationTest::ReservationEditor editor;
    TFormxzckdd &f = editor.form;
    ScriptedResponder responder;
    const int index = f.ComboBox2->findText(Picked);
    for (auto _ : state) {
        state.PauseTiming();
        f.ini();
        f.Edit21->setText("K002");
        f.Edit3->setText(QStringLiteral("李四"));
        f.Edit23->setText("2");
        f.ComboBox2->setCurrentIndex(index);
        state.ResumeTiming();
        emit f.ComboBox2->activated(index);
        // The grid reads on from its first screen as it scrolls: counting its
        // rows is no part of the command.
        state.PauseTiming();
        const bool loaded = responder.requests.isEmpty() && dbhouse->qckbd->recordCount() == LinesPerCategory + 70;
        state.ResumeTiming();
        if (!loaded) {
            state.SkipWithError(qPrintable("the category was not loaded: " + responder.lastText()));
            break;
        }
    }
}

// The category's lines read by name with the index.
void floorSelect(benchmark::State &state)
{
    for (auto _ : state) {
        QSqlQuery rows =
            dbhouse->adoconn.run("select * from dd_mxb where khmc= :khmc order by iid ", {{"khmc", Picked}});
        int read = 0;
        while (rows.next())
            read += rows.value(0).isValid();
        if (read != LinesPerCategory)
            state.SkipWithError("the category's lines were not read");
    }
}

// The same read, and its rows written into this PC's working table in place
// of what it held, by one prepared statement in one transaction: what the
// command cannot leave out, since the editor keeps its lines in that table.
void floorSelectAndWrite(benchmark::State &state)
{
    Connection &local = dbhouse->adobd;
    for (auto _ : state) {
        Transaction transaction(local);
        local.execute("delete from dd_ckmxblsdd");
        QSqlQuery insert(local.database());
        insert.prepare("insert into dd_ckmxblsdd(spbh,spmc,xhgg,dw,dj,ph,sl,ts,je) values(?,?,?,?,?,?,?,?,?)");
        QSqlQuery rows = dbhouse->adoconn.run("select spbh,spmc,xhgg,dw,dj,ph from dd_mxb where khmc= :khmc order by iid ",
                                              {{"khmc", Picked}});
        int written = 0;
        while (rows.next()) {
            for (int column = 0; column < 6; ++column)
                insert.addBindValue(rows.value(column));
            insert.addBindValue(1);
            insert.addBindValue(2);
            insert.addBindValue(2 * rows.value(4).toDouble());
            written += insert.exec();
        }
        transaction.commit();
        if (written != LinesPerCategory)
            state.SkipWithError("the category's lines were not written");
    }
}

}

BENCHMARK(editorLoad)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(floorSelect)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(floorSelectAndWrite)->Unit(benchmark::kMillisecond)->Repetitions(5);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!BackendReady())
        return 1;
    Shop shop;
    addBigCategories();
    return RunAndJudge(argc, argv, "editorLoad", "floorSelectAndWrite", 2.0, "category load / indexed select written");
}
