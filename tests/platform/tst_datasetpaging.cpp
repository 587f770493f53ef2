#include "platform/base/apperror.h"
#include "platform/db/backgroundquery.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/ddl.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/gridexport.h"
#include "testmain.h"

#include <QCursor>
#include <QFile>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSemaphore>
#include <QSet>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>

using Kind = Schema::Kind;

namespace {

const QList<Schema::Table> tables{{"slips", Schema::Store::Shared,
                                   {{"iid", Kind::AutoId, {}}, {"xsdh", Kind::Text, {}},
                                    {"khmc", Kind::Text, {}}, {"je", Kind::Number, {}},
                                    {"sfxz", Kind::Boolean, {}}},
                                   {{"xsdh"}}},
                                  {"pieces", Schema::Store::Shared,
                                   {{"iid", Kind::AutoId, {}}, {"mc", Kind::Text, {}}, {"sl", Kind::Number, {}},
                                    {"rq", Kind::DateTime, {}}, {"bz", Kind::Boolean, {}}},
                                   {}}};

constexpr int Slips = 23;
constexpr int Page = 5;

QString number(int i)
{
    return QString("CK%1").arg(i, 4, 10, QChar('0'));
}

// The amount of slip i: every sum is a whole number, exact on both backends.
double amount(int i)
{
    return 10 * i + (i % 3);
}

double amounts(int from, int to)
{
    double total = 0;
    for (int i = from; i <= to; ++i)
        total += amount(i);
    return total;
}

QStringList numbersWalked(DataSet &data)
{
    QStringList walked;
    for (data.first(); !data.eof(); data.next())
        walked.append(data.text("xsdh"));
    return walked;
}

QStringList numbersFrom(int from, int to)
{
    QStringList numbers;
    for (int i = from; i <= to; ++i)
        numbers.append(number(i));
    return numbers;
}

// Keeps the one worker of every BackgroundQuery busy until released: a
// kept order asked for meanwhile is worked out after it, not before.
class HeldWorker
{
public:
    explicit HeldWorker(const Connection &db)
        : m_holder(db)
    {
        m_holder.read(
            "select 1", {},
            [this](QSqlQuery &) {
                m_held.release();
                m_free.acquire();
                return std::any();
            },
            [](const std::any &) {}, [](const AppError &) {});
        m_held.acquire();
    }

    ~HeldWorker() { release(); }

    void release()
    {
        if (std::exchange(m_released, true))
            return;
        m_free.release();
        m_holder.finish();
    }

private:
    BackgroundQuery m_holder;
    QSemaphore m_held, m_free;
    bool m_released = false;
};

} // namespace

// A list longer than its first page: what is read at open, what reads on,
// and that everything that walks, sums, sorts or exports sees every row.
class TestDataSetPaging : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    Connection db{"tst_datasetpaging"};

    // Slips 1..Slips, the first page of them read; `where` narrows them.
    void openSlips(DataSet &data, const QString &where = {})
    {
        data.setPageRows(Page);
        data.setSql("select * from slips where 1=1 " + where + " order by xsdh");
        data.open();
    }

private slots:
    void initTestCase() { Schema::define(tables); }

    void init()
    {
        TestDb::openFreshShared(db, dir.path());
        Ddl::ensureStore(db, tables, 1);
        Transaction transaction(db);
        // Stored out of their order: the statement's order decides the pages.
        for (int i = Slips; i >= 1; --i)
            db.execute("insert into slips (xsdh, khmc, je) values (:xsdh, :khmc, :je)",
                       {{"xsdh", number(i)}, {"khmc", i % 2 ? QStringLiteral("张三") : QStringLiteral("李四")},
                        {"je", amount(i)}});
        transaction.commit();
    }

    void cleanup() { db.close(); }

    // Rows whose sort values repeat, differ only in case or are empty, with
    // fractions that no decimal text holds exactly.
    void addRepeatingRows()
    {
        const QStringList names{QStringLiteral("张三"), "abc", "ABC", QString(), QStringLiteral("李四"), "b"};
        const QList<QVariant> amounts{0.1, 0.2, QVariant(), 0.30000000000000004, 1.0 / 3};
        Transaction transaction(db);
        for (int i = 0; i < 37; ++i)
            db.execute("insert into pieces (mc, sl, rq, bz) values (:mc, :sl, :rq, :bz)",
                       {{"mc", names.at(i % names.size()).isNull() ? QVariant() : names.at(i % names.size())},
                        {"sl", amounts.at(i % amounts.size())},
                        {"rq", i % 4 == 0 ? QVariant() : QVariant(QDateTime(QDate(2025, 1, 1 + i % 3), QTime(8, 0)))},
                        {"bz", i % 2 == 0}});
        transaction.commit();
    }

    // The keys of every row of a statement, read whole, as a plain read gives them.
    QList<qlonglong> readWhole(const QString &sql)
    {
        DataSet whole("whole", &db);
        whole.setSql(sql);
        whole.open();
        QList<qlonglong> keys;
        for (whole.first(); !whole.eof(); whole.next())
            keys.append(whole.integer("iid"));
        return keys;
    }

    // The operator drags the scroll bar to its end until the list has no more to read.
    static void scrollToEnd(DataGrid &grid)
    {
        for (int drag = 0; drag < 100 && grid.model()->canFetchMore({}); ++drag) {
            grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
            QCoreApplication::processEvents();
        }
        QVERIFY(!grid.model()->canFetchMore({}));
    }

    // Pieces p1..p`count`, written by one statement.
    void insertPieces(int count)
    {
        db.execute(db.backend() == Backend::PostgreSQL
                       ? QString("insert into pieces (mc) select 'p' || n from generate_series(1, %1) as n").arg(count)
                       : QString("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                 "insert into pieces (mc) select 'p' || i from n").arg(count));
    }

    // The pieces in a grid on screen, their first screen read.
    static void showPieces(DataSet &data, DataGrid &grid, const QList<DataGrid::Column> &columns)
    {
        grid.setColumns(columns);
        grid.setDataSet(&data);
        grid.resize(400, 500);
        grid.show();
        data.setPageRows(100);
        data.setSql("select iid, mc from pieces order by iid");
        data.open();
        QCoreApplication::processEvents();
    }

    // Where the scroll bar's handle is, as its style draws it.
    static QRect handleRect(const QScrollBar &bar)
    {
        QStyleOptionSlider option;
        option.initFrom(&bar);
        option.orientation = bar.orientation();
        option.minimum = bar.minimum();
        option.maximum = bar.maximum();
        option.sliderPosition = bar.sliderPosition();
        option.sliderValue = bar.value();
        option.singleStep = bar.singleStep();
        option.pageStep = bar.pageStep();
        option.subControls = QStyle::SC_All;
        return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
    }

    // The operator takes the scroll bar's handle with the mouse, drags it down
    // past the end of its groove as a hand moves, and lets go there.
    static void dragHandleToEnd(QScrollBar &bar)
    {
        const QPoint grip = handleRect(bar).center();
        QTest::mousePress(&bar, Qt::LeftButton, {}, grip);
        const int end = bar.height() - 1;
        for (int y = grip.y() + 2; y < end; y += 2)
            QTest::mouseMove(&bar, QPoint(grip.x(), y));
        QTest::mouseMove(&bar, QPoint(grip.x(), end));
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(grip.x(), end));
    }

    // Whether the grid's last row is on the screen, above a footer that covers the bottom.
    static bool lastRowShown(DataGrid &grid, bool footer)
    {
        const int last = grid.model()->rowCount() - 1;
        const QRect shown = grid.visualRect(grid.model()->index(last, 0));
        const int bottom = grid.viewport()->height() - (footer ? grid.rowHeight() : 0);
        return last >= 0 && shown.isValid() && shown.top() >= 0 && shown.bottom() < bottom;
    }

    // The keys of a statement's rows as a list read whole sorts them in memory
    // by `field`. PostgreSQL keeps its own place for empty values: last going up.
    QList<qlonglong> sortedInMemory(const QString &sql, const QString &field, bool descending)
    {
        DataSet whole("whole", &db);
        whole.setSql(sql);
        whole.open();
        whole.setOrder({field}, descending);
        QList<qlonglong> keys, nulls;
        for (whole.first(); !whole.eof(); whole.next()) {
            const bool apart = db.backend() == Backend::PostgreSQL && whole.value(field).isNull();
            (apart ? nulls : keys).append(whole.integer("iid"));
        }
        return descending ? nulls + keys : keys + nulls;
    }

    int counted(const QString &sql, const QVariant &t)
    {
        QSqlQuery query = db.run(sql, {{"t", t}});
        return query.next() ? query.value(0).toInt() : -1;
    }

    static QList<qlonglong> keysWalked(DataSet &data)
    {
        QList<qlonglong> keys;
        for (data.first(); !data.eof(); data.next())
            keys.append(data.integer("iid"));
        return keys;
    }

    // Each next screen continues after the last row read, in the statement's
    // order, and a jump to the end (the scroll bar dragged there, Ctrl+End)
    // reads every row left at once: the rows shown are exactly those of one
    // plain read, in its order, however the sort values repeat, differ in
    // case or are empty.
    void pagesByKeyGiveTheRowsOfOneRead_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("text, repeated and in two cases") << "select * from pieces order by mc, iid";
        QTest::newRow("fractions, going down") << "select * from pieces order by sl desc, iid";
        QTest::newRow("mixed directions, dates") << "select * from pieces order by bz desc, rq, mc desc, iid";
        QTest::newRow("qualified, a filter of alternatives")
            << "select pieces.iid, pieces.mc, pieces.sl from pieces where pieces.bz = :bz or pieces.sl > :sl "
               "order by pieces.sl, pieces.mc, pieces.iid";
        QTest::newRow("no filter, a literal with a parenthesis")
            << "select iid, mc, 'x (' as note, rq from pieces order by rq desc, iid desc";
    }

    void pagesByKeyGiveTheRowsOfOneRead()
    {
        QFETCH(QString, sql);
        addRepeatingRows();
        const QVariantMap values{{"bz", true}, {"sl", 0.25}};
        DataSet whole("whole", &db);
        whole.setSql(sql);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            whole.setParam(it.key(), it.value());
        whole.open();
        const QList<qlonglong> expected = keysWalked(whole);
        QVERIFY(expected.size() > 4 * Page);

        for (const QString walk : {"screens", "dragged to the end", "Ctrl+End"}) {
            DataSet paged("paged", &db);
            paged.setPageRows(Page);
            paged.setSql(sql);
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                paged.setParam(it.key(), it.value());
            paged.open();
            QCOMPARE(paged.fetchedCount(), Page);
            DataGrid grid;
            grid.setColumns({{.field = "iid", .title = "序号"}, {.field = "mc", .title = "名称"}});
            grid.setDataSet(&paged);
            grid.resize(400, 120);
            grid.show();
            QCoreApplication::processEvents();
            QVERIFY2(paged.hasMore(), qPrintable(walk));
            if (walk == "screens") {
                while (grid.model()->canFetchMore({}))
                    grid.model()->fetchMore({});
            } else if (walk == "dragged to the end") {
                // One drag reads every row left.
                QScrollBar *bar = grid.verticalScrollBar();
                QVERIFY(bar->maximum() > 0);
                bar->setSliderDown(true);
                bar->setSliderPosition(bar->maximum());
                bar->setSliderDown(false);
            } else {
                grid.setFocus();
                QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
                QCOMPARE(paged.integer("iid"), expected.last());
            }
            QVERIFY2(!paged.hasMore(), qPrintable(walk));
            QList<qlonglong> shown;
            for (int row = 0; row < grid.model()->rowCount(); ++row)
                shown.append(paged.value(row, "iid").toLongLong());
            QCOMPARE(shown, expected);
            QCOMPARE(paged.countAll(), int(expected.size()));
        }
    }

    // The scroll bar dragged to its end, or Ctrl+End, brings the end of the
    // list into view: every row left read by one statement and announced
    // once, the view at the last row (not where the slider stood in the
    // shorter list), above the footer when there is one; Ctrl+End stands on it.
    void theEndOfTheListIsShown_data()
    {
        QTest::addColumn<QString>("walk");
        QTest::addColumn<bool>("footer");
        QTest::newRow("dragged") << "dragged" << false;
        QTest::newRow("dragged, with a footer") << "dragged" << true;
        QTest::newRow("dragged by the mouse") << "mouse" << false;
        QTest::newRow("dragged by the mouse, with a footer") << "mouse" << true;
        QTest::newRow("Ctrl+End") << "Ctrl+End" << false;
        QTest::newRow("Ctrl+End, with a footer") << "Ctrl+End" << true;
    }

    void theEndOfTheListIsShown()
    {
        QFETCH(QString, walk);
        QFETCH(bool, footer);
        DataSet data("q", &db);
        DataGrid grid;
        grid.setColumns({{.field = "xsdh", .title = "单号", .footer = footer ? DataGrid::Footer::Count : DataGrid::Footer::None},
                         {.field = "je", .title = "金额"}});
        grid.setDataSet(&data);
        grid.resize(400, 120);
        grid.show();
        openSlips(data);
        QCoreApplication::processEvents();
        QSignalSpy announced(grid.model(), &QAbstractItemModel::rowsInserted);
        if (walk == "dragged") {
            QScrollBar *bar = grid.verticalScrollBar();
            QVERIFY(bar->maximum() > 0);
            bar->setSliderDown(true);
            bar->setSliderPosition(bar->maximum());
            QCOMPARE(bar->value(), bar->maximum());
            bar->setSliderDown(false);
        } else if (walk == "mouse") {
            dragHandleToEnd(*grid.verticalScrollBar());
            QCOMPARE(grid.verticalScrollBar()->value(), grid.verticalScrollBar()->maximum());
        } else {
            grid.setFocus();
            QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
            QCOMPARE(data.text("xsdh"), number(Slips));
            QCOMPARE(grid.currentIndex().row(), Slips - 1);
        }
        QCoreApplication::processEvents();
        QCOMPARE(announced.size(), 1);
        QVERIFY(!data.hasMore());
        QCOMPARE(grid.model()->rowCount(), Slips);
        QVERIFY(lastRowShown(grid, footer));
        QCOMPARE(grid.cellText(Slips - 1, 0), number(Slips));
    }

    // One drag of the handle by the pointer, however it goes to the end of
    // the groove, reads every row left while the wait cursor shows, and
    // leaves the list at its last rows: the rest of the drag, its release and
    // the pointer's later moves over the scroll bar do not take it back.
    void aPointerDragToTheEndStaysAtTheEnd_data()
    {
        QTest::addColumn<QList<QPoint>>("moves");   // from the handle's grip; x of 0 stays on the bar
        QTest::addColumn<bool>("footer");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("fromTheEnd");        // pressed at the groove's end, not on the handle
        const int below = 10000;                    // clamped to the bar's bottom, or far below it
        QTest::newRow("to the end") << QList<QPoint>{{0, below}} << false << Qt::LeftButton << false;
        QTest::newRow("to the end, with a footer") << QList<QPoint>{{0, below}} << true << Qt::LeftButton << false;
        QTest::newRow("past the end, below the scroll bar") << QList<QPoint>{{0, -below}} << false << Qt::LeftButton << false;
        QTest::newRow("past the end, aside and below") << QList<QPoint>{{-300, -below}} << false << Qt::LeftButton << false;
        QList<QPoint> slow;
        for (int step = 1; step <= 200; ++step)
            slow.append({0, 3 * step});
        QTest::newRow("slowly, through every place") << slow << false << Qt::LeftButton << false;
        QTest::newRow("to the end, then back up before the release")
            << QList<QPoint>{{0, below}, {0, 40}, {0, 5}} << false << Qt::LeftButton << false;
        QTest::newRow("the middle button, to the end") << QList<QPoint>{{0, below}} << false << Qt::MiddleButton << false;
        QTest::newRow("the middle button at the groove's end") << QList<QPoint>{{0, 0}} << false << Qt::MiddleButton << true;
        QTest::newRow("the middle button at the groove's end, on below")
            << QList<QPoint>{{0, 0}, {0, -below}} << false << Qt::MiddleButton << true;
        QTest::newRow("past the end, on further below") << QList<QPoint>{{0, -below}, {0, -below - 50}} << true << Qt::LeftButton << false;
    }

    void aPointerDragToTheEndStaysAtTheEnd()
    {
        QFETCH(QList<QPoint>, moves);
        QFETCH(bool, footer);
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, fromTheEnd);
        constexpr int Rows = 3000;
        insertPieces(Rows);
        DataSet data("q", &db);
        DataGrid grid;
        showPieces(data, grid,
                   {{.field = "iid", .title = "序号",
                     .footer = footer ? DataGrid::Footer::Count : DataGrid::Footer::None},
                    {.field = "mc", .title = "名称"}});
        QList<Qt::CursorShape> cursorsWhileRead;
        connect(&data, &DataSet::rowsAboutToBeAppended, this, [&cursorsWhileRead] {
            const QCursor *shown = QApplication::overrideCursor();
            cursorsWhileRead.append(shown ? shown->shape() : Qt::ArrowCursor);
        });

        QScrollBar &bar = *grid.verticalScrollBar();
        const QRect handle = handleRect(bar);
        const QPoint grip = fromTheEnd ? QPoint(handle.center().x(), bar.height() - handle.width() - 2) : handle.center();
        // A point of the drag: y counted from the grip, or (negative) how far below the bar.
        const auto at = [&bar, grip](QPoint move) {
            const int y = move.y() < 0 ? bar.height() - move.y() : std::min(grip.y() + move.y(), bar.height() - 1);
            return QPoint(grip.x() + move.x(), y);
        };
        QTest::mousePress(&bar, button, {}, grip);
        for (const QPoint move : moves)
            QTest::mouseMove(&bar, at(move));
        QTest::mouseRelease(&bar, button, {}, at(moves.last()));
        QCoreApplication::processEvents();
        QVERIFY(!data.hasMore());
        QCOMPARE(grid.model()->rowCount(), Rows);
        QCOMPARE(cursorsWhileRead, QList<Qt::CursorShape>{Qt::WaitCursor});
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!bar.isSliderDown());
        QCOMPARE(bar.value(), bar.maximum());
        QVERIFY(lastRowShown(grid, footer));

        // The pointer goes on over the scroll bar, no button held.
        for (const QPoint place : {QPoint(grip.x(), 2), grip, QPoint(grip.x(), bar.height() - 1)})
            QTest::mouseMove(&bar, place);
        QCoreApplication::processEvents();
        QCOMPARE(bar.value(), bar.maximum());
        QVERIFY(lastRowShown(grid, footer));
        QCOMPARE(grid.cellText(Rows - 1, 1), QString("p%1").arg(Rows));
    }

    // The rest of the list cannot be read at the end of the drag: the
    // operator is told once, in words of a read, with the wait cursor gone,
    // and the list keeps the rows it had.
    void aReadThatFailsAtTheEndOfTheDragIsTold()
    {
        insertPieces(1000);
        DataSet data("q", &db);
        DataGrid grid;
        showPieces(data, grid, {{.field = "iid", .title = "序号"}, {.field = "mc", .title = "名称"}});
        db.execute("drop table pieces");
        QStringList told;
        QList<bool> waitCursorAtTheMessage;
        Dialogs::setResponder([&](const Dialogs::Request &request) {
            told.append(request.text);
            waitCursorAtTheMessage.append(QApplication::overrideCursor() != nullptr);
            return QVariant();
        });
        const auto noResponder = qScopeGuard([] { Dialogs::setResponder({}); });
        dragHandleToEnd(*grid.verticalScrollBar());
        QCoreApplication::processEvents();
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(QStringLiteral("不能读出数据")), qPrintable(told.first()));
        QCOMPARE(waitCursorAtTheMessage, QList<bool>{false});
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(grid.model()->rowCount(), 100);
        QCOMPARE(grid.cellText(99, 1), QString("p100"));
    }

    // One drag of the handle to the end of its groove shows the last rows of
    // a list of 200,000: the handle, shrunk under the mouse as every row came
    // in, stays at the end.
    void oneDragShowsTheEndOfAVeryLongList()
    {
        constexpr int Long = 200000;
        insertPieces(Long);
        DataSet data("q", &db);
        DataGrid grid;
        grid.setColumns({{.field = "iid", .title = "序号"}, {.field = "mc", .title = "名称"}});
        grid.setDataSet(&data);
        grid.resize(400, 700);   // a tall list: a long handle on the first screen
        grid.show();
        data.setPageRows(100);
        data.setSql("select iid, mc from pieces order by iid");
        data.open();
        QCoreApplication::processEvents();
        QScrollBar &bar = *grid.verticalScrollBar();
        dragHandleToEnd(bar);
        QCoreApplication::processEvents();
        QVERIFY(!data.hasMore());
        QCOMPARE(grid.model()->rowCount(), Long);
        QCOMPARE(bar.value(), bar.maximum());
        QVERIFY(lastRowShown(grid, false));
        QCOMPARE(grid.cellText(Long - 1, 1), QString("p%1").arg(Long));
    }

    // Rows read at open and on later pages, a calculated field set on each:
    // an edit finds its row by the values read, writes only what changed, and
    // the rows around it keep their values.
    void editsFindTheRowsReadOnAnyPage_data()
    {
        QTest::addColumn<bool>("calculated");
        QTest::newRow("read fields only") << false;
        QTest::newRow("with a calculated field") << true;
    }

    void editsFindTheRowsReadOnAnyPage()
    {
        QFETCH(bool, calculated);
        DataSet data("q", &db);
        if (calculated) {
            data.addCalculatedField("zt", Kind::Text);
            data.calcFields = [](DataSet &d) { d.setValue("zt", d.number("je") >= 1000 ? "大" : "小"); };
        }
        openSlips(data);
        data.fetchAll();
        for (const int row : {1, Slips - 2}) {
            data.moveTo(row);
            data.edit();
            data.setValue("xsdh", number(row + 1) + "A");
            data.setValue("je", 1000 + row);
            data.post();
            data.edit();                  // the key posted is the one found now
            data.setValue("khmc", QStringLiteral("王五"));
            data.post();
            if (calculated)
                QCOMPARE(data.text("zt"), QStringLiteral("大"));
        }
        QSqlQuery stored = db.run("select xsdh, khmc, je from slips order by xsdh");
        for (int i = 1; i <= Slips; ++i) {
            QVERIFY(stored.next());
            const bool edited = i == 2 || i == Slips - 1;
            QCOMPARE(stored.value(0).toString(), number(i) + (edited ? "A" : ""));
            QCOMPARE(stored.value(1).toString(),
                     edited ? QStringLiteral("王五") : i % 2 ? QStringLiteral("张三") : QStringLiteral("李四"));
            QCOMPARE(stored.value(2).toDouble(), edited ? 1000 + i - 1 : amount(i));
            QCOMPARE(data.value(i - 1, "je").toDouble(), edited ? 1000 + i - 1 : amount(i));
            if (calculated)
                QCOMPARE(data.value(i - 1, "zt").toString(), edited ? QStringLiteral("大") : QStringLiteral("小"));
        }
        QVERIFY(!stored.next());
    }

    // Another PC deletes rows already shown and adds one before them: the
    // next screen still starts right after the last row shown.
    void theNextScreenFollowsTheLastRowShown()
    {
        DataSet data("q", &db);
        openSlips(data);
        db.execute("delete from slips where xsdh in (:a, :b)", {{"a", number(1)}, {"b", number(2)}});
        db.execute("insert into slips (xsdh, je) values ('CK0000', 1)");
        data.fetchMore();
        QCOMPARE(data.value(Page, "xsdh").toString(), number(Page + 1));
        QStringList walked = numbersWalked(data);
        QCOMPARE(walked, numbersFrom(1, Slips));
    }

    // A title click on a long list sorts in the database and shows the first
    // screen of the new order; scrolling on reaches every row in that order,
    // rows of equal value in the statement's order; an export gives the same.
    void aTitleClickSortsInTheDatabaseThenScrollsToTheEnd()
    {
        addRepeatingRows();
        DataSet data("q", &db);
        DataGrid grid;
        grid.setColumns({{.field = "iid", .title = "序号"}, {.field = "mc", .title = "名称"},
                         {.field = "sl", .title = "数量", .displayFormat = "0.00"}});
        grid.setDataSet(&data);
        grid.resize(400, 200);
        grid.show();
        data.setPageRows(Page);
        data.setSql("select * from pieces order by iid");
        data.open();

        grid.sortByField("sl", Qt::DescendingOrder);
        const QList<qlonglong> expected = readWhole("select * from pieces order by sl desc, iid");
        QVERIFY(data.hasMore());
        QVERIFY(data.fetchedCount() < expected.size());
        QCOMPARE(grid.model()->rowCount(), data.fetchedCount());
        QCOMPARE(data.integer("iid"), expected.first());
        scrollToEnd(grid);
        QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(data.integer("iid"), expected.last());
        QCOMPARE(keysWalked(data), expected);

        // Sorted again by another column; the export of every row is the list.
        grid.sortByField("mc", Qt::AscendingOrder);
        QVERIFY(data.hasMore());
        const QString file = dir.filePath("pieces.txt");
        WriteGridFile(grid, file, GridFileFormat::Text);
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(written.readAll()).remove(QChar(0xfeff)).split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(lines.takeFirst(), QString("序号\t名称\t数量"));
        const QList<qlonglong> byName = sortedInMemory("select * from pieces order by iid", "mc", false);
        QCOMPARE(lines.size(), byName.size());
        QCOMPARE(data.fetchedCount(), int(byName.size()));
        for (int row = 0; row < lines.size(); ++row)
            QCOMPARE(lines.at(row), (QStringList{grid.cellText(row, 0), grid.cellText(row, 1), grid.cellText(row, 2)}.join('\t')));
        QCOMPARE(keysWalked(data), byName);

        // The statement's own order again once the grid lets go of its order.
        grid.setDataSet(nullptr);
        QVERIFY(data.hasMore());
        QCOMPARE(keysWalked(data), readWhole("select * from pieces order by iid"));
    }

    // A title click on names reads them in the order a list read whole sorts
    // them: Chinese by pinyin, Latin ignoring case, empty ones where the
    // backend puts them, through
    // the screens read on and a jump to the end, no row left out or shown twice.
    void aTitleClickOnNamesGivesPinyinOrder_data()
    {
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QString>("walk");
        for (const bool descending : {false, true})
            for (const char *walk : {"screens", "Ctrl+End"})
                QTest::addRow("%s, %s", descending ? "going down" : "going up", walk) << descending << walk;
    }

    void aTitleClickOnNamesGivesPinyinOrder()
    {
        QFETCH(bool, descending);
        QFETCH(QString, walk);
        const QStringList chinese{QStringLiteral("中山装"),   QStringLiteral("帽子"),     QStringLiteral("旗袍"),
                                  QStringLiteral("白衬衫"),   QStringLiteral("彩裙"),     QStringLiteral("阿拉伯裙"),
                                  QStringLiteral("安徽戏服"), QStringLiteral("张三服装"), QStringLiteral("李四道具"),
                                  QStringLiteral("王五灯光")};
        const QStringList latin{"abc", "Zebra", "ABC", "a10", "b", "a9", "zeta", QStringLiteral("10号"),
                                QStringLiteral("2号"), "Abd", "", QStringLiteral("旗袍"), "B"};
        {
            Transaction transaction(db);
            for (const QString &name : chinese + latin)
                db.execute("insert into pieces (mc) values (:mc)", {{"mc", name}});
            db.execute("insert into pieces (mc) values (null)");
            db.execute("insert into pieces (mc) values (null)");
            transaction.commit();
        }
        const QString sql = "select * from pieces order by iid";
        const QList<qlonglong> expected = sortedInMemory(sql, "mc", descending);

        DataSet data("q", &db);
        DataGrid grid;
        grid.setColumns({{.field = "iid", .title = "序号"}, {.field = "mc", .title = "名称"}});
        grid.setDataSet(&data);
        grid.resize(400, 200);
        grid.show();
        data.setPageRows(Page);
        data.setSql(sql);
        data.open();
        grid.sortByField("mc", descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        QCOMPARE(data.fetchedCount(), Page);
        if (walk == "screens") {
            grid.model()->fetchMore({});
            QVERIFY(data.hasMore());
            scrollToEnd(grid);
        } else {
            grid.setFocus();
            QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
            QCOMPARE(data.integer("iid"), expected.last());
        }
        QVERIFY(!data.hasMore());
        QCOMPARE(keysWalked(data), expected);

        // The Chinese names in pinyin: a, an, bai, cai, li, mao, qi, wang, zhang, zhong.
        QStringList names;
        for (data.first(); !data.eof(); data.next())
            if (chinese.contains(data.text("mc")) && !names.contains(data.text("mc")))
                names.append(data.text("mc"));
        QStringList pinyin{QStringLiteral("阿拉伯裙"), QStringLiteral("安徽戏服"), QStringLiteral("白衬衫"),
                           QStringLiteral("彩裙"),     QStringLiteral("李四道具"), QStringLiteral("帽子"),
                           QStringLiteral("旗袍"),     QStringLiteral("王五灯光"), QStringLiteral("张三服装"),
                           QStringLiteral("中山装")};
        if (descending)
            std::reverse(pinyin.begin(), pinyin.end());
        QCOMPARE(names, pinyin);
    }

    // Thousands of different names, as a shop's goods list holds: the
    // database compares each many times over one sort.
    void aTitleClickOnManyNamesGivesTheSameOrder()
    {
        {
            Transaction transaction(db);
            const QString syllables = QStringLiteral("张李王安白中帽旗袍衫裙服装道具灯光红黄蓝绿");
            for (int i = 0; i < 3000; ++i) {
                QString name;
                for (int n = i * 7919 % 100003; name.size() < 3 || n > 0; n /= int(syllables.size()))
                    name += syllables.at(n % syllables.size());
                db.execute("insert into pieces (mc) values (:mc)", {{"mc", name + QString::number(i % 7)}});
            }
            transaction.commit();
        }
        const QString sql = "select * from pieces order by iid";
        DataSet data("q", &db);
        data.setPageRows(100);
        data.setSql(sql);
        data.open();
        data.setOrder({"mc"});
        QCOMPARE(data.fetchedCount(), 100);
        QCOMPARE(keysWalked(data), sortedInMemory(sql, "mc", false));
    }

    // Another PC adds and deletes rows while the operator pages a title
    // click's order to its end: of the rows there all along none is left out
    // or shown twice, and they come in the order a list read whole sorts
    // them; a row deleted before its screen is not shown. The screens are
    // read after the last row shown, or by the kept order, which comes at
    // once or after a few screens; a row added after it came is not shown.
    // The statement's order is a key of one field or of two.
    void aTitleClickPagesToItsEndWhileAnotherPcWrites_data()
    {
        QTest::addColumn<bool>("descending");
        QTest::addColumn<bool>("ctrlEnd");
        QTest::addColumn<int>("keptAfter");   // screens read before the kept order comes; -1: never
        QTest::addColumn<QString>("order");
        for (const bool descending : {false, true})
            for (const bool ctrlEnd : {false, true})
                for (const int keptAfter : {-1, 0, 3})
                    for (const char *order : {"iid", "bz, iid"})
                        QTest::addRow("%s, %s, %s, by %s", descending ? "going down" : "going up",
                                      ctrlEnd ? "then Ctrl+End" : "screens",
                                      keptAfter < 0 ? "no kept order"
                                                    : (keptAfter ? "kept order after 3 screens" : "kept order at once"),
                                      order)
                            << descending << ctrlEnd << keptAfter << order;
    }

    void aTitleClickPagesToItsEndWhileAnotherPcWrites()
    {
        QFETCH(bool, descending);
        QFETCH(bool, ctrlEnd);
        QFETCH(int, keptAfter);
        QFETCH(QString, order);
        const QStringList names{QStringLiteral("张三"), "abc", "ABC", QString(), QStringLiteral("李四"), "b",
                                QStringLiteral("旗袍"), QStringLiteral("阿拉伯裙"), "Zebra", QStringLiteral("10号")};
        const auto nameOf = [&names](int i) {
            const QString name = names.at(i % names.size());
            return name.isNull() ? QVariant() : QVariant(i % 3 ? name + QString::number(i % 4) : name);
        };
        {
            Transaction transaction(db);
            for (int i = 0; i < 60; ++i)
                db.execute("insert into pieces (mc, bz) values (:mc, :bz)", {{"mc", nameOf(i)}, {"bz", i % 7 < 3}});
            transaction.commit();
        }
        const QString sql = "select * from pieces order by " + order;
        const QList<qlonglong> initial = readWhole(sql);
        DataSet data("q", &db);
        data.setPageRows(Page);
        data.setSql(sql);
        data.open();
        std::optional<HeldWorker> held;
        if (keptAfter > 0)
            held.emplace(db);
        data.setOrder({"mc"}, descending);

        Connection other("other_pc");
        other.openLike(db);
        QSet<qlonglong> deleted, deletedUnread, addedAfterKept;
        for (int round = 0; data.hasMore(); ++round) {
            if (round == keptAfter) {
                if (held)
                    held->release();
                data.finishKeptOrder();
                QVERIFY(data.hasKeptOrder());
            }
            QSet<qlonglong> shown;
            for (int row = 0; row < data.fetchedCount(); ++row)
                shown.insert(data.value(row, "iid").toLongLong());
            // A row not shown yet and one shown (not the last) go; a new one comes anywhere in the order.
            for (const qlonglong key : initial)
                if (!deleted.contains(key) && !shown.contains(key)) {
                    other.execute("delete from pieces where iid = :k", {{"k", key}});
                    deleted.insert(key);
                    deletedUnread.insert(key);
                    break;
                }
            const qlonglong gone = data.value(round % (data.fetchedCount() - 1), "iid").toLongLong();
            other.execute("delete from pieces where iid = :k", {{"k", gone}});
            deleted.insert(gone);
            QSqlQuery added = other.run("insert into pieces (mc, bz) values (:mc, :bz) returning iid",
                                        {{"mc", nameOf(round * 7 + 1)}, {"bz", round % 2 == 0}});
            QVERIFY(added.next());
            if (data.hasKeptOrder())
                addedAfterKept.insert(added.value(0).toLongLong());
            added.finish();
            if (ctrlEnd && round == 2)
                data.fetchAll();
            else
                data.fetchMore();
        }

        const QList<qlonglong> walked = keysWalked(data);
        QCOMPARE(QSet<qlonglong>(walked.begin(), walked.end()).size(), walked.size());
        QSet<qlonglong> stayed(initial.begin(), initial.end());
        stayed.subtract(deleted);
        const auto staying = [&stayed](const QList<qlonglong> &keys) {
            QList<qlonglong> kept;
            for (const qlonglong key : keys)
                if (stayed.contains(key))
                    kept.append(key);
            return kept;
        };
        QCOMPARE(staying(walked), staying(sortedInMemory(sql, "mc", descending)));
        QCOMPARE(staying(walked).size(), stayed.size());
        for (const qlonglong key : std::as_const(deletedUnread))
            QVERIFY2(!walked.contains(key), qPrintable(QString::number(key)));
        if (!ctrlEnd)
            for (const qlonglong key : std::as_const(addedAfterKept))
                QVERIFY2(!walked.contains(key), qPrintable(QString::number(key)));
        QVERIFY(!data.hasKeptOrder());
    }

    // The kept order belongs to the open it was worked out for: 查询, a new
    // title click or a close lets it go at once, with a build still under
    // way, and the next one is worked out afresh, so a row added after the
    // first one was built is shown.
    void theKeptOrderGoesWithItsOpen_data()
    {
        QTest::addColumn<QString>("step");
        for (const char *step : {"查询", "title click", "close and open"})
            QTest::newRow(step) << QString(step);
    }

    void theKeptOrderGoesWithItsOpen()
    {
        QFETCH(QString, step);
        {
            Transaction transaction(db);
            for (int i = 0; i < 30; ++i)
                db.execute("insert into pieces (mc) values (:mc)", {{"mc", QString("item %1").arg(i, 2, 10, QChar('0'))}});
            transaction.commit();
        }
        const QString sql = "select * from pieces order by iid";
        DataSet data("q", &db);
        data.setPageRows(Page);
        data.setSql(sql);
        data.open();
        data.setOrder({"mc"});
        data.finishKeptOrder();
        QVERIFY(data.hasKeptOrder());
        data.fetchMore();

        Connection other("other_pc");
        other.openLike(db);
        other.execute("insert into pieces (mc) values ('item 20a')");
        bool descending = false;
        {
            HeldWorker held(db);
            if (step == "查询") {
                data.requery();
            } else if (step == "title click") {
                descending = true;
                data.setOrder({"mc"}, descending);
            } else {
                data.close();
                QVERIFY(!data.isKeepingOrder());
                data.open();
            }
            QVERIFY(!data.hasKeptOrder());
            QVERIFY(data.isKeepingOrder());
            // Nothing of the old order reaches the screens read meanwhile.
            QCoreApplication::processEvents();
            QVERIFY(!data.hasKeptOrder());
            data.fetchMore();
        }
        data.finishKeptOrder();
        QVERIFY(data.hasKeptOrder());
        while (data.hasMore())
            data.fetchMore();
        QCOMPARE(keysWalked(data), sortedInMemory(sql, "mc", descending));
        QCOMPARE(data.fetchedCount(), 31);

        // Closed with a build under way: nothing comes after.
        {
            HeldWorker held(db);
            data.setOrder({"mc"});
            QVERIFY(data.isKeepingOrder());
            data.close();
            QVERIFY(!data.isKeepingOrder());
        }
        QCoreApplication::processEvents();
        QVERIFY(!data.hasKeptOrder());
    }

    // Ticks kept on this PC go with their rows when a title click reads the
    // list again in another order: those set row by row, and a tick of
    // every row (全选) for the rows not read before.
    void ticksGoWithTheirRowsIntoANewOrder_data()
    {
        QTest::addColumn<bool>("tickEvery");
        QTest::addColumn<QStringList>("ticked");
        QStringList most = numbersFrom(1, Slips);
        most.removeAll(number(3));
        QTest::newRow("one by one") << false << QStringList{number(2), number(4)};
        QTest::newRow("every row, one unticked") << true << most;
    }

    void ticksGoWithTheirRowsIntoANewOrder()
    {
        QFETCH(bool, tickEvery);
        QFETCH(QStringList, ticked);
        DataSet data("q", &db);
        data.setLocalFields({"sfxz"});
        openSlips(data);
        data.setLocalValues("sfxz", tickEvery);
        for (int row : {1, 2, 3}) {
            data.moveTo(row);
            data.edit();
            data.setValue("sfxz", row != 2);
            data.post();
        }
        data.setOrder({"je"}, true);
        QCOMPARE(data.fetchedCount(), Page);
        QCOMPARE(data.text("xsdh"), number(Slips));
        QStringList shown;
        for (data.first(); !data.eof(); data.next())
            if (data.boolean("sfxz"))
                shown.append(data.text("xsdh"));
        shown.sort();
        QCOMPARE(shown, ticked);
        QCOMPARE(counted("select count(*) from slips where sfxz = :t", true), 0);
    }

    void openReadsTheFirstPageAndTheTotalsComeFromTheDatabase()
    {
        DataSet data("q", &db);
        openSlips(data);
        QCOMPARE(data.fetchedCount(), Page);
        QVERIFY(data.hasMore());
        QCOMPARE(data.text("xsdh"), number(1));
        QCOMPARE(data.countAll(), Slips);
        QCOMPARE(data.sum("je").toDouble(), amounts(1, Slips));
        QCOMPARE(data.fetchedCount(), Page);

        // The same with a narrowing filter: the totals are of the filter.
        openSlips(data, "and khmc= :khmc");
        data.setParam("khmc", QStringLiteral("张三"));
        data.open();
        double odd = 0;
        for (int i = 1; i <= Slips; i += 2)
            odd += amount(i);
        QCOMPARE(data.countAll(), (Slips + 1) / 2);
        QCOMPARE(data.sum("je").toDouble(), odd);
        QCOMPARE(data.fetchedCount(), Page);
        QCOMPARE(data.recordCount(), (Slips + 1) / 2);
        QVERIFY(!data.hasMore());
        QCOMPARE(data.sum("je").toDouble(), odd);
    }

    // Every way of going through the rows reaches the last one, each once, in order.
    void walkingReadsOnThroughEveryRow_data()
    {
        QTest::addColumn<QString>("how");
        for (const char *how : {"next", "recordCount", "value", "locate", "last", "order", "ticks", "moveTo"})
            QTest::newRow(how) << how;
    }

    void walkingReadsOnThroughEveryRow()
    {
        QFETCH(QString, how);
        DataSet data("q", &db);
        data.setLocalFields({"sfxz"});
        openSlips(data);
        if (how == "next") {
            QCOMPARE(numbersWalked(data), numbersFrom(1, Slips));
        } else if (how == "recordCount") {
            QCOMPARE(data.recordCount(), Slips);
        } else if (how == "value") {
            QCOMPARE(data.value(Slips - 1, "xsdh").toString(), number(Slips));
            QVERIFY(data.value(Slips, "xsdh").isNull());
        } else if (how == "locate") {
            QVERIFY(data.locate("xsdh", number(17)));
            QCOMPARE(data.row(), 16);
            QVERIFY(!data.locate("xsdh", "CK9999"));
        } else if (how == "last") {
            data.last();
            QCOMPARE(data.text("xsdh"), number(Slips));
        } else if (how == "order") {
            data.setOrder({"je"}, true);
            QCOMPARE(data.recordCount(), Slips);
            QCOMPARE(data.value(0, "xsdh").toString(), number(Slips));
            QCOMPARE(data.value(Slips - 1, "xsdh").toString(), number(1));
        } else if (how == "ticks") {
            data.setLocalValues("sfxz", true);
            int ticked = 0;
            for (data.first(); !data.eof(); data.next())
                ticked += data.boolean("sfxz");
            QCOMPARE(ticked, Slips);
        } else if (how == "moveTo") {
            data.moveTo(12);
            QCOMPARE(data.text("xsdh"), number(13));
            QVERIFY(data.fetchedCount() < Slips);
        }
        QCOMPARE(data.fetchedCount(), how == "moveTo" ? data.fetchedCount() : Slips);
        QVERIFY(how == "moveTo" || !data.hasMore());
    }

    // A local field set for every row reaches the rows read later without
    // reading them first; what the table holds of it shows nowhere, a row
    // changed after it keeps its own value, and a new statement drops it.
    void aLocalValueForEveryRowReachesTheRowsReadLater()
    {
        db.execute("update slips set sfxz = :t", {{"t", true}});
        DataSet data("q", &db);
        data.setLocalFields({"sfxz"});
        openSlips(data);
        data.setLocalValues("sfxz", false);
        data.setLocalValues("sfxz", true);
        QCOMPARE(data.fetchedCount(), Page);
        data.moveTo(1);
        data.edit();
        data.setValue("sfxz", false);
        data.post();
        QStringList ticked;
        for (data.first(); !data.eof(); data.next())
            if (data.boolean("sfxz"))
                ticked.append(data.text("xsdh"));
        QStringList expected = numbersFrom(1, Slips);
        expected.removeAll(number(2));
        QCOMPARE(ticked, expected);

        openSlips(data);
        data.setLocalValues("sfxz", false);
        openSlips(data);
        QVERIFY(data.value(Slips - 1, "sfxz").toBool());
    }

    // A row deleted from the pages read leaves the next page where it was.
    void aDeletedRowShiftsNothingOfTheNextPage()
    {
        DataSet data("q", &db);
        openSlips(data);
        data.moveTo(2);
        data.remove();
        QStringList expected = numbersFrom(1, Slips);
        expected.removeAll(number(3));
        QCOMPARE(numbersWalked(data), expected);
        QCOMPARE(data.sum("je").toDouble(), amounts(1, Slips) - amount(3));
    }

    // A new row is added after every row is read, so that it is not read twice.
    void appendReadsEveryRowFirst()
    {
        DataSet data("q", &db);
        openSlips(data);
        data.append();
        data.setValue("xsdh", "CK9000");
        data.setValue("je", 1.0);
        data.post();
        QCOMPARE(data.recordCount(), Slips + 1);
        QCOMPARE(data.value(Slips, "xsdh").toString(), QString("CK9000"));
    }

    void withoutPagesEveryRowIsReadAtOpen()
    {
        DataSet data("q", &db);
        data.setSql("select * from slips order by xsdh");
        data.open();
        QCOMPARE(data.fetchedCount(), Slips);
        QVERIFY(!data.hasMore());
    }

    // The model shows the rows read and reads on as a view asks.
    void theModelReadsOnAsTheViewAsks()
    {
        DataSet data("q", &db);
        openSlips(data);
        DataSetModel model(&data);
        QCOMPARE(model.rowCount(), Page);
        QVERIFY(model.canFetchMore({}));
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        model.fetchMore({});
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.first().at(1).toInt(), Page);
        QCOMPARE(model.rowCount(), data.fetchedCount());
        QVERIFY(model.rowCount() > Page);
        QCOMPARE(model.data(model.index(model.rowCount() - 1, 1)).toString(), number(model.rowCount()));
        while (model.canFetchMore({}))
            model.fetchMore({});
        QCOMPARE(model.rowCount(), Slips);
    }

    // The grid's footers are right before the rows are read; an export, a
    // title click and the grid's rows all reach the last row.
    void theGridFootsExportsAndSortsEveryRow()
    {
        DataSet data("q", &db);
        DataGrid grid;
        grid.setColumns({{.field = "xsdh", .title = "单号", .footer = DataGrid::Footer::Count},
                         {.field = "je", .title = "金额", .displayFormat = "0.00", .footer = DataGrid::Footer::Sum}});
        grid.setDataSet(&data);
        grid.resize(400, 200);
        grid.show();
        openSlips(data);
        QCOMPARE(grid.footerText(0), QString::number(Slips));
        QCOMPARE(grid.footerText(1), QString::number(amounts(1, Slips), 'f', 2));
        QVERIFY(data.fetchedCount() < Slips);

        const QString file = dir.filePath("slips.csv");
        WriteGridFile(grid, file, GridFileFormat::Csv);
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(written.readAll());
        QCOMPARE(text.count("CK"), Slips);
        QVERIFY(text.contains(number(Slips)));

        openSlips(data);
        grid.sortByField("je", Qt::DescendingOrder);
        QVERIFY(grid.model()->rowCount() < Slips);
        QCOMPARE(grid.cellText(0, 0), number(Slips));
        QCOMPARE(grid.footerText(1), QString::number(amounts(1, Slips), 'f', 2));
    }
};

CHENGHE_DB_TEST_MAIN(TestDataSetPaging)
#include "tst_datasetpaging.moc"
