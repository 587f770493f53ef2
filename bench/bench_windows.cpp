// Every window the main window opens, on a shop of ten years (tenyearshop.h),
// on the backend that CHENGHE_TEST_BACKEND names. For each window, as the
// operator meets it after logging in as admin:
//   首屏      the menu command or navigation button up to the first painted screen; the
//            note gives the first open of the session (when the commands are surveyed)
//   查询      its 查询 button (a search prompt answered at once) up to the repainted list
//   表头点击  a click on a title of its main grid up to the repainted list
//   新增      its 新增 button up to the editor painted and ready for input
//   保存      the slip editor's save of a new slip of three lines
//   商品查找  in the slip editor, Enter on an empty goods cell up to the stock-row lookup painted
//   商品编号回车  the same with a goods code typed into the cell
//   商品拼音回车  the same with the pinyin initials of a kind of goods typed into the cell
//   客户查找  the slip editor's customer lookup (>>>) on an empty code up to the dialog painted
//   深翻页    after the title click (客户名称 in the slip and reservation lists), PageDown
//            from the first row to the last: each press that reads on timed, the slowest
//            as the time, a few depths in the note; the PageDowns start once the kept
//            order of the click has come (the operator reads the first screen), the note
//            says how long after the click
//   滚到末行  on a freshly opened window, the scroll bar of its main grid dragged to the end
//            until every row is read, and Ctrl+End, up to the repainted list
//   导出      on a freshly opened window, every row of its main grid written to a csv file
//   合计      in 库存管理, the command up to its totals shown (they come after the first
//            screen); the floor is the first screen of the same run
//   商品多选  in the stock-in editor, "…" of an empty goods cell up to the goods pick
//            dialog painted; the note gives the resident memory it left after it closed
//   登录      登录 of the login dialog, admin's password typed, up to the main window
//            painted and ready; its floor opens a connection of its own to the same
//            database and runs the login's check and statements on it
// Each row's floor is timed in the same run: the statements the window's
// datasets opened during that step, run again alone into the same datasets
// at the moment the step opened them (for a title click: the grid's own
// dataset sorted alone, as the click sorts it; for the scroll and the export:
// one plain read of every row of the grid's statement; for the save: the same
// rows written by prepared statements in one transaction). Each row is the fastest of --repeat runs (3 by default), with
// the floor of that run.
//
// The operator works on the shop's last day, or on --day (yyyy-MM-dd): a day
// after it is a morning with no document of the day stored yet.
//
// --steps names the steps measured (滚到末行,导出 ...), every one by default.
//
//   bench_windows [--repeat N] [--only TEXT[,TEXT...]] [--steps STEP[,STEP...]] [--seed N] [--small | --years N]
//                 [--day DATE]

#include "app/allwindows.h"
#include "benchdb.h"
#include "core/Global.h"
#include "core/HzSpell.h"
#include "core/dbware.h"
#include "core/initdb.h"
#include "core/login.h"
#include "core/main.h"
#include "core/mainmenu.h"
#include "core/windowregistry.h"
#include "documents/doceditor.h"
#include "documents/doclist.h"
#include "mainwindowfixture.h"
#include "platform/base/clock.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/gridexport.h"
#include "resident.h"
#include "responder.h"
#include "slipentry.h"
#include "slips/xzgk.h"
#include "stock/kccxr.h"
#include "tenyearshop.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>

namespace {

int Repeat = 3;
QStringList Steps;   // --steps: the steps measured; every one when empty
constexpr double Instant = 0.1;   // what an operator reads as instant, in seconds

double seconds(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e9;
}

// A dataset's statement opened again alone, into the same dataset with the
// same values and none of its signals or row events: the floor of its open.
double openAlone(DataSet &data)
{
    const QSignalBlocker quiet(&data);
    const auto events = std::make_tuple(data.beforePost, data.afterPost, data.afterDelete, data.afterScroll);
    data.beforePost = data.afterPost = data.afterDelete = data.afterScroll = nullptr;
    QElapsedTimer timer;
    timer.start();
    data.requery();
    const double took = seconds(timer);
    std::tie(data.beforePost, data.afterPost, data.afterDelete, data.afterScroll) = events;
    return took;
}

// While a step runs, each dataset of the data module that it opens is opened
// once more at once, alone (openAlone), which gives the step's floor; the
// time this takes is left out of the step's own.
class Capture
{
public:
    void start()
    {
        m_floor = m_spent = 0;
        m_statements = 0;
        m_detail.clear();
        m_context = std::make_unique<QObject>();
        for (DataSet *data : dbhouse->findChildren<DataSet *>()) {
            auto active = std::make_shared<bool>(data->isActive());
            QObject::connect(data, &DataSet::reset, m_context.get(), [this, data, active] {
                const bool opened = data->isActive() && !*active;
                *active = data->isActive();
                if (!opened)
                    return;
                QElapsedTimer spent;
                spent.start();
                const double alone = openAlone(*data);
                m_floor += alone;
                ++m_statements;
                m_detail.append({data->sql(), alone});
                m_spent += seconds(spent);
            });
        }
    }

    void stop() { m_context.reset(); }

    double floor() const { return m_floor; }
    double spent() const { return m_spent; }
    int statements() const { return m_statements; }
    const QList<std::pair<QString, double>> &detail() const { return m_detail; }

private:
    double m_floor = 0, m_spent = 0;
    int m_statements = 0;
    QList<std::pair<QString, double>> m_detail;   // each statement and its floor
    std::unique_ptr<QObject> m_context;
};

// A modal window that a command shows is handled in its own loop: `operate`
// gets it first, then it is rejected if still open.
void onModal(const std::function<void(QDialog &)> &operate)
{
    QTimer::singleShot(0, [operate] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        operate(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
}

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void closeAll()
{
    Formmain->CloseOtherForms();
    settle();
}

QWidget *openedWindow()
{
    const QMdiSubWindow *frame = Formmain->MdiArea->subWindowList().value(0);
    return frame ? frame->widget() : nullptr;
}

QPushButton *button(QWidget *window, const QString &caption)
{
    for (QPushButton *b : window->findChildren<QPushButton *>())
        if (b->text() == caption && b->isVisible() && b->isEnabled())
            return b;
    return nullptr;
}

// The grid of the window with the most rows: the list the window is about.
// A list that reads on as it scrolls counts as the longest, and nothing is
// read to find it.
DataGrid *mainGrid(QWidget *window)
{
    const auto length = [](const DataSet &data) {
        return data.hasMore() ? std::numeric_limits<int>::max() : data.fetchedCount();
    };
    DataGrid *best = nullptr;
    for (DataGrid *grid : window->findChildren<DataGrid *>()) {
        const DataSet *data = grid->dataSet();
        if (grid->isVisible() && data && data->isActive() && (!best || length(*data) > length(*best->dataSet())))
            best = grid;
    }
    return best;
}

// Every row of the dataset's statement read at once, alone: the floor of a
// walk to its end. It starts from memory as the walk did, the rows the walk
// read let go and given back first as a closed list gives them back: read
// into the memory they had just let go, it would neither fault pages in nor
// split the allocator's free space afresh, which the walk does.
double readWhole(DataSet &data)
{
    const int pageRows = data.pageRows();
    data.close();
    settle();
    data.setPageRows(0);
    const double took = openAlone(data);
    data.setPageRows(pageRows);
    return took;
}

// Whether a window is measured: every one, or those whose class or caption
// holds one of the texts of --only.
bool chosen(const QStringList &only, const QString &window)
{
    return only.isEmpty() || std::any_of(only.begin(), only.end(), [&window](const QString &text) {
        return window.contains(text);
    });
}

// What each search prompt is answered with: a text that finds a part of the shop.
QString searchText(const QString &form)
{
    if (form == "TFormspgl")
        return QStringLiteral("舞蹈服古典");
    if (form == "TFormgysgl")
        return QStringLiteral("广州");
    return QStringLiteral("张");
}

struct Row
{
    QString window;     // class and caption
    QString step;
    double time = 0;
    double floor = 0;
    int statements = 0;
    QString note;
    QList<std::pair<QString, double>> detail;
};

// One run of a step: its time and its floor.
struct Run
{
    double time = 0;
    double floor = 0;
    int statements = 0;
    QList<std::pair<QString, double>> detail;
    QString note;
};

class Bench
{
public:
    explicit Bench(ScriptedResponder &responder)
        : m_responder(responder)
    {
    }

    QList<Row> rows;

    // A command of the main window: a menu action or a navigation button.
    struct Command
    {
        QString caption;
        std::function<void()> run;
    };

    QList<Command> commands() const
    {
        QList<Command> all;
        for (const MainMenuTop &top : MainMenuTree())
            for (const MainMenuItem &item : top.items)
                if (!item.form.isEmpty() && WindowRegistry::find(item.form)) {
                    QAction *action = Formmain->MainMenu1->findChild<QAction *>(item.name);
                    all.append({item.caption, [action] { action->trigger(); }});
                }
        for (QPushButton *b : Formmain->ExPanel1->findChildren<QPushButton *>())
            all.append({b->text(), [b] { b->click(); }});
        return all;
    }

    // 登录 of the login dialog, admin's password typed, up to the main
    // window painted; the floor is the login's work without the program
    // around it, in the same run.
    void measureLogin(const MainWindowFixture &fixture)
    {
        const QString name = QStringLiteral("Tloginfm 登录");
        std::fprintf(stderr, "%s\n", qPrintable(name));
        measure(name, QStringLiteral("登录"), [&]() -> std::optional<Run> {
            closeAll();
            std::optional<Run> run;
            RunLogin([&](Tloginfm &login) {
                for (const auto &[field, text] : {std::pair{login.Edit1, fixture.server()}, {login.Edit2, QString("admin")},
                                                  {login.Edit3, DefaultAdminPassword()}}) {
                    field->clear();
                    QTest::keyClicks(field, text);
                }
                // The program shows its login with no connection open yet.
                dbhouse->adoconn.close();
                QElapsedTimer timer;
                timer.start();
                QTest::mouseClick(login.BitBtn1, Qt::LeftButton);
                if (login.isVisible())
                    return;
                paint(Formmain);
                run = Run{seconds(timer), 0, 5, {}, {}};
            });
            // The reminders the login starts come before the next step.
            QTest::qWait(500);
            closeAll();
            if (!LoggedIn || !run)
                return std::nullopt;
            run->floor = floorLogin(fixture.server());
            run->detail = {{"a connection opened, the store checked, the operator, rights, points, warehouse "
                            "statements",
                            run->floor}};
            return run;
        });
    }

    void measureAll(const QStringList &only)
    {
        QStringList done;
        for (const Command &command : commands()) {
            // Which window the command opens, if any (a dialog is seen in its loop).
            QString form;
            onModal([&form](QDialog &dialog) { form = dialog.metaObject()->className(); });
            QElapsedTimer first;
            first.start();
            command.run();
            QWidget *window = openedWindow();
            if (window)
                paint(Formmain);
            const double firstOpen = seconds(first);
            settle();
            if (window)
                form = window->metaObject()->className();
            closeAll();
            if (form.isEmpty() || done.contains(form))
                continue;
            done << form;
            if (!chosen(only, form + " " + command.caption))
                continue;
            std::fprintf(stderr, "%s %s\n", qPrintable(form), qPrintable(command.caption));
            m_firstOpen = window ? firstOpen : -1;
            measureWindow(form + " " + command.caption, form, command);
        }
    }

private:
    // Runs `step` Repeat times and adds the row of its fastest run, with the
    // floor timed in that run (the machine was as busy for both); a step that
    // never found what to do in the window adds no row.
    void measure(const QString &window, const QString &step, const std::function<std::optional<Run>()> &once)
    {
        if (!Steps.isEmpty() && !Steps.contains(step))
            return;
        Row row{window, step, std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), 0, {}, {}};
        bool ran = false;
        for (int i = 0; i < Repeat; ++i) {
            const std::optional<Run> run = once();
            if (!run)
                continue;
            ran = true;
            if (run->time < row.time) {
                row.time = run->time;
                row.floor = run->floor;
                row.statements = run->statements;
                row.detail = run->detail;
                row.note = run->note;
            }
        }
        if (ran)
            rows.append(row);
    }

    // Times `command` from its start to the first painted screen: of the
    // modal window it shows, when `modal`, else of the main window.
    Run timed(const std::function<void()> &command, bool modal, const std::function<void(QDialog &)> &inModal = {})
    {
        QElapsedTimer timer;
        Run run;
        auto finish = [&](QWidget *painted) {
            paint(painted);
            run.time = seconds(timer) - m_capture.spent();
            m_capture.stop();
            run.floor = m_capture.floor();
            run.statements = m_capture.statements();
            run.detail = m_capture.detail();
        };
        if (modal)
            onModal([&](QDialog &dialog) {
                finish(&dialog);
                if (inModal)
                    inModal(dialog);
            });
        m_capture.start();
        timer.start();
        command();
        if (!modal)
            finish(Formmain);
        m_capture.stop();
        return run;
    }

    static void paint(QWidget *widget)
    {
        const QPixmap screen = widget->grab();
        if (screen.isNull())
            qWarning("nothing painted");
    }

    // Lets what a window starts on its own (a category tree's loader) finish.
    static void quiet()
    {
        QTest::qWait(400);
    }

    // The window of `command` open and settled, or null.
    QWidget *open(const Command &command)
    {
        command.run();
        settle();
        quiet();
        return openedWindow();
    }

    void measureWindow(const QString &name, const QString &form, const Command &command)
    {
        const bool isDialog = WindowRegistry::find(form) && WindowRegistry::find(form)->dialog;
        measure(name, QStringLiteral("首屏"), [&]() -> std::optional<Run> {
            Run run = timed(command.run, isDialog);
            if (m_firstOpen >= 0)
                run.note = QString("first in the session %1 s").arg(m_firstOpen, 0, 'f', 3);
            quiet();
            closeAll();
            return run;
        });
        if (isDialog)
            return;
        measure(name, QStringLiteral("查询"), [&]() -> std::optional<Run> {
            QWidget *window = open(command);
            QPushButton *query = window ? button(window, QStringLiteral("查询")) : nullptr;
            std::optional<Run> run;
            if (query)
                run = timed([&] {
                    answerSearch(form);
                    query->click();
                }, false);
            closeAll();
            return run;
        });
        measure(name, QStringLiteral("表头点击"), [&]() -> std::optional<Run> {
            QWidget *window = open(command);
            DataGrid *grid = window ? mainGrid(window) : nullptr;
            std::optional<Run> run;
            if (grid && (grid->dataSet()->hasMore() || grid->dataSet()->fetchedCount() > 1)) {
                QString field;
                run = timed([grid, &field, &form] { field = clickTitle(grid, titleToClick(form)); }, false);
                run->floor = sortAlone(*grid->dataSet(), field);
                run->statements = 0;
                run->note = field.isEmpty() ? QString("the title has no field to sort by")
                                            : "floor: the dataset sorted by " + field + " alone";
                run->detail = {{"sorted by " + field + ": " + grid->dataSet()->sql(), run->floor}};
            }
            closeAll();
            return run;
        });
        measureDeepScreens(name, form, command);
        measureWholeList(name, QStringLiteral("滚到末行"), command, [](DataGrid *grid) { scrollToEnd(grid); });
        const QString exported = QDir(m_exports.path()).filePath("list.csv");
        measureWholeList(name, QStringLiteral("导出"), command, [&exported](DataGrid *grid) {
            WriteGridFile(*grid, exported, GridFileFormat::Csv);
        });
        measure(name, QStringLiteral("新增"), [&]() -> std::optional<Run> {
            QWidget *window = open(command);
            QPushButton *add = window ? newButton(window) : nullptr;
            std::optional<Run> run;
            if (add) {
                chooseCategory(window);
                bool shown = false;
                run = timed([add] { add->click(); }, true, [&shown](QDialog &) { shown = true; });
                if (!shown)
                    run.reset();
            }
            closeAll();
            return run;
        });
        if (form == "TFormckgl") {
            measureSlipSave(name, command);
            measureSlipLookups(name, command);
        }
        if (form == "TFormrkgl")
            measureGoodsPick(name, command);
        if (form == "TFormkccxr")
            measureTotals(name, command);
    }

    // The stock view's command up to its totals shown: they come after the
    // first screen, from the worker's connection. The floor is the first
    // screen of the same run.
    void measureTotals(const QString &name, const Command &command)
    {
        measure(name, QStringLiteral("合计"), [&]() -> std::optional<Run> {
            QElapsedTimer timer;
            timer.start();
            command.run();
            auto *view = qobject_cast<TFormkccxr *>(openedWindow());
            std::optional<Run> run;
            if (view) {
                paint(Formmain);
                const double first = seconds(timer);
                double shown = -1;
                QObject::connect(view, &TFormkccxr::totalsShown, view, [&shown, &timer] { shown = seconds(timer); });
                if (!view->totalsPending())
                    shown = first;   // came while the window opened
                if (QTest::qWaitFor([&shown] { return shown >= 0; }, 60000))
                    run = Run{shown, first, 0, {}, QString("%1 s after the first screen").arg(shown - first, 0, 'f', 3)};
            }
            closeAll();
            return run;
        });
    }

    // `walk` over every row of the main grid of a freshly opened window that
    // reads on as it scrolls; the floor is one plain read of every row.
    void measureWholeList(const QString &name, const QString &step, const Command &command,
                          const std::function<void(DataGrid *)> &walk)
    {
        measure(name, step, [&]() -> std::optional<Run> {
            QWidget *window = open(command);
            DataGrid *grid = window ? mainGrid(window) : nullptr;
            std::optional<Run> run;
            double held = 0;
            if (grid && grid->dataSet()->hasMore()) {
                run = timed([&] { walk(grid); }, false);
                held = residentMegabytes();
                run->note = QString("%1 rows").arg(grid->dataSet()->fetchedCount());
                run->floor = readWhole(*grid->dataSet());
                run->detail = {{"one read of every row: " + grid->dataSet()->sql(), run->floor}};
            }
            closeAll();
            if (run)
                run->note += QString("; resident %1 MB read to the end, %2 MB after it closed")
                                 .arg(held, 0, 'f', 1)
                                 .arg(residentMegabytes(), 0, 'f', 1);
            return run;
        });
    }

    // After the title click of 表头点击, PageDown from the first row to the
    // last: each press that reads on (a read boundary) is timed up to the
    // repainted list. The row gives the slowest; the note the boundary
    // nearest each of a few depths, with its floor: the same dataset sorted
    // alone again and read on to that depth without the grid, each batch
    // timed.
    void measureDeepScreens(const QString &name, const QString &form, const Command &command)
    {
        measure(name, QStringLiteral("深翻页"), [&]() -> std::optional<Run> {
            QWidget *window = open(command);
            DataGrid *grid = window ? mainGrid(window) : nullptr;
            if (!grid || !grid->dataSet()->hasMore()) {
                closeAll();
                return std::nullopt;
            }
            DataSet &data = *grid->dataSet();
            QElapsedTimer sinceClick;
            double kept = -1;
            QObject watch;
            QObject::connect(&data, &DataSet::orderKept, &watch, [&kept, &sinceClick] { kept = seconds(sinceClick); });
            sinceClick.start();
            const QString field = clickTitle(grid, deepTitleToClick(form));
            if (field.isEmpty()) {   // a title with no field sorts nothing
                closeAll();
                return std::nullopt;
            }
            settle();
            data.finishKeptOrder();
            grid->setFocus();
            grid->setCurrentIndex(grid->model()->index(0, std::max(0, grid->currentIndex().column())));
            QList<std::pair<int, double>> boundaries;   // rows read before, seconds
            for (int still = 0; still < 3;) {
                const int before = data.fetchedCount();
                const int row = grid->currentIndex().row();
                QElapsedTimer timer;
                timer.start();
                QTest::keyClick(grid, Qt::Key_PageDown);
                if (data.fetchedCount() != before) {
                    paint(Formmain);
                    boundaries.append({before, seconds(timer)});
                }
                still = grid->currentIndex().row() == row && data.fetchedCount() == before ? still + 1 : 0;
                if (grid->currentIndex().row() == row && !data.hasMore())
                    break;
            }
            if (data.hasMore())
                std::fprintf(stderr, "  PageDown stopped with rows left to read\n");
            const int rows = data.fetchedCount();
            // The floor: each batch read again alone, in the same order.
            QList<std::pair<int, double>> floors;
            {
                const QSignalBlocker quiet(&data);
                data.setOrder({});
                data.setOrder({field});
                data.finishKeptOrder();
                while (data.hasMore()) {
                    const int before = data.fetchedCount();
                    QElapsedTimer timer;
                    timer.start();
                    data.fetchMore();
                    floors.append({before, seconds(timer)});
                }
            }
            closeAll();
            if (boundaries.isEmpty())
                return std::nullopt;
            const auto floorAt = [&floors](int before) {
                for (const auto &[at, took] : floors)
                    if (at == before)
                        return took;
                return 0.0;
            };
            Run run;
            QStringList depths;
            std::vector<double> times;
            for (const auto &[before, took] : boundaries) {
                times.push_back(took);
                if (took > run.time) {
                    run.time = took;
                    run.floor = floorAt(before);
                }
            }
            std::sort(times.begin(), times.end());
            for (const int depth : {100, 400, 1600, 6400, 25600, 102400, rows}) {
                const auto nearest = std::min_element(boundaries.begin(), boundaries.end(), [depth](const auto &a, const auto &b) {
                    return std::abs(a.first - depth) < std::abs(b.first - depth);
                });
                const QString at = QString("%1: %2 (%3)")
                                       .arg(nearest->first)
                                       .arg(nearest->second, 0, 'f', 3)
                                       .arg(floorAt(nearest->first), 0, 'f', 3);
                if (!depths.contains(at))
                    depths.append(at);
            }
            run.statements = int(boundaries.size());
            run.note = QString("sorted by %1, %2; %3 rows, %4 reads, median %5 s; rows read before: s (floor s) %6")
                           .arg(field)
                           .arg(kept < 0 ? QString("no kept order")
                                         : QString("kept order %1 s after the click").arg(kept, 0, 'f', 3))
                           .arg(rows)
                           .arg(boundaries.size())
                           .arg(times[times.size() / 2], 0, 'f', 3)
                           .arg(depths.join(", "));
            run.detail = {{"the slowest read on after sorting by " + field + ": " + data.sql(), run.floor}};
            return run;
        });
    }

    // Whether the grid's last row is on the screen.
    static bool lastRowShown(DataGrid *grid)
    {
        const int last = grid->model()->rowCount() - 1;
        const QRect shown = grid->visualRect(grid->model()->index(last, 0));
        return last >= 0 && shown.isValid() && shown.bottom() > 0 && shown.top() < grid->viewport()->height();
    }

    // The operator drags the scroll bar to its end until the list has read
    // every row, then goes to the last row.
    static void scrollToEnd(DataGrid *grid)
    {
        QScrollBar *bar = grid->verticalScrollBar();
        while (grid->model()->canFetchMore({})) {
            bar->setSliderDown(true);
            bar->setSliderPosition(bar->maximum());
            bar->setSliderDown(false);
            QCoreApplication::processEvents();
        }
        if (!lastRowShown(grid))
            std::fprintf(stderr, "  the scroll bar at its end does not show the last row\n");
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    }

    // The stock-in editor that 新增 of the stock-in list opens: "…" of its
    // first goods cell, left empty, up to the goods pick dialog painted.
    void measureGoodsPick(const QString &name, const Command &command)
    {
        measure(name, QStringLiteral("商品多选"), [&]() -> std::optional<Run> {
            QWidget *list = open(command);
            QPushButton *add = list ? newButton(list) : nullptr;
            std::optional<Run> run;
            if (!add) {
                closeAll();
                return run;
            }
            onModal([&](QDialog &dialog) {
                auto *editor = qobject_cast<DocumentEditor *>(&dialog);
                if (!editor)
                    return;
                typeGoods(*editor, QString());
                const double before = residentMegabytes();
                bool shown = false;
                Run picked = timed([editor] { emit editor->DBGrid1->ellipsisClicked("spbh"); }, true,
                                   [&shown](QDialog &) { shown = true; });
                settle();
                const double left = residentMegabytes() - before;
                picked.note = QString("resident %1%2 MB after it closed").arg(left < 0 ? "" : "+").arg(left, 0, 'f', 1);
                if (shown)
                    run = picked;
            });
            add->click();
            closeAll();
            return run;
        });
    }

    // The rows of `data` sorted by `field` alone, as a title click sorts them,
    // without the grid's repaint; the order in force afterwards is the same.
    static double sortAlone(DataSet &data, const QString &field)
    {
        if (field.isEmpty())
            return 0;
        const QSignalBlocker quiet(&data);
        data.setOrder({});
        QElapsedTimer timer;
        timer.start();
        data.setOrder({field});
        return seconds(timer);
    }

    // A search prompt that the next command shows is answered with a text
    // that finds a part of the shop.
    static void answerSearch(const QString &form)
    {
        onModal([form](QDialog &prompt) {
            QLineEdit *field = prompt.findChild<QLineEdit *>();
            if (!field)
                return;
            field->setText(searchText(form));
            QPushButton *ok = button(&prompt, QStringLiteral("查询"));
            if (!ok)
                ok = button(&prompt, QStringLiteral("确定"));
            if (ok)
                ok->click();
            else
                prompt.accept();
        });
    }

    // The field whose title a window's title click takes: the goods name in
    // the stock view, where the click on the code follows the list's own order.
    static QString titleToClick(const QString &form)
    {
        return form == "TFormkccxr" ? QStringLiteral("spmc") : QString();
    }

    // The slip and reservation lists are paged by customer name, which no
    // index of their date range gives in order.
    static QString deepTitleToClick(const QString &form)
    {
        return form == "TFormckgl" || form == "TFormckgldd" ? QStringLiteral("khmc") : titleToClick(form);
    }

    // A click on the middle of the title of `field`, or of the first title
    // after the first column; the field of that column.
    static QString clickTitle(DataGrid *grid, const QString &field)
    {
        QHeaderView *titles = grid->horizontalHeader();
        int section = 1;
        while (section < titles->count() - 1 && titles->isSectionHidden(section))
            ++section;
        for (int i = 0; i < titles->count(); ++i)
            if (!field.isEmpty() && grid->column(i).field == field)
                section = i;
        const QPoint at(titles->sectionViewportPosition(section) + titles->sectionSize(section) / 2,
                        titles->height() / 2);
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, at);
        return grid->column(section).field;
    }

    // 新增, or the first command whose caption begins with it (新增客户).
    static QPushButton *newButton(QWidget *window)
    {
        if (QPushButton *exact = button(window, QStringLiteral("新增")))
            return exact;
        for (QPushButton *b : window->findChildren<QPushButton *>())
            if (b->text().startsWith(QStringLiteral("新增")) && b->isVisible() && b->isEnabled())
                return b;
        return nullptr;
    }

    // Selects what 新增 needs first: the first category of a tree.
    static void chooseCategory(QWidget *window)
    {
        auto *tree = window->findChild<QTreeWidget *>("tree1");
        if (tree && QTest::qWaitFor([tree] {
                return tree->topLevelItemCount() > 0 && tree->topLevelItem(0)->childCount() > 0;
            }, 5000)) {
            QTreeWidgetItem *item = tree->topLevelItem(0);
            if (item->childCount() > 0)
                item = item->child(0);
            tree->setCurrentItem(item);
            const QRect place = tree->visualItemRect(item);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, place.center());
            settle();
        }
    }
    // The slip editor, opened by 新增 of the slip list, saving a new slip of
    // three lines and a fee for a customer; the floor writes the same rows
    // with prepared statements in one transaction.
    void measureSlipSave(const QString &name, const Command &command)
    {
        QString failure;
        measure(name, QStringLiteral("保存"), [&]() -> std::optional<Run> {
            std::optional<Run> run = inNewSlip(command, [&](TFormxzck &editor) -> std::optional<Run> {
                enterSlip(editor);
                const QString number = editor.Edit2->text();
                const qsizetype told = m_responder.requests.size();
                QElapsedTimer timer;
                timer.start();
                editor.BitBtn6->click();
                const double took = seconds(timer);
                if (editor.Edit2->text() == number || m_responder.requests.size() != told) {
                    failure = "the slip was not saved: " + m_responder.lastText();
                    return std::nullopt;
                }
                return Run{took, 0, 8, {}, {}};
            });
            if (run) {
                run->floor = floorSave();
                run->detail = {{"the header, 3 lines, their stock and a fee: prepared inserts and updates in one "
                                "transaction",
                                run->floor}};
            }
            return run;
        });
        if (!failure.isEmpty())
            rows.append({name, QStringLiteral("保存"), 0, 0, 0, failure, {}});
    }

    // `work` in the slip editor that 新增 of the slip list opens; nothing
    // when the list or the editor did not open.
    std::optional<Run> inNewSlip(const Command &command, const std::function<std::optional<Run>(TFormxzck &)> &work)
    {
        auto *list = qobject_cast<DocumentList *>(open(command));
        if (!list)
            return std::nullopt;
        std::optional<Run> run;
        onModal([&](QDialog &dialog) {
            if (auto *editor = qobject_cast<TFormxzck *>(&dialog))
                run = work(*editor);
        });
        list->spSkinButton2->click();
        closeAll();
        return run;
    }

    // The slip editor's lookups, each up to its dialog painted: Enter on an
    // empty goods cell (every stock row), a goods code typed into the cell and
    // Enter, pinyin initials typed into it and Enter, and the customer lookup
    // on an empty code (every customer).
    void measureSlipLookups(const QString &name, const Command &command)
    {
        const QString code = TenYearShop::GoodsCode(1234);
        // One kind of goods in one style: a fortieth of the goods.
        const QString pinyin = PinyinInitials(QStringLiteral("舞蹈服古典"));
        struct Step
        {
            QString name;
            std::function<void(TFormxzck &)> prepare, act;
        };
        const auto enter = [](TFormxzck &f) { QTest::keyClick(f.DBGrid1, Qt::Key_Return); };
        const QList<Step> steps = {
            {QStringLiteral("商品查找"), [](TFormxzck &f) { typeGoods(f, QString()); }, enter},
            {QStringLiteral("商品编号回车"), [code](TFormxzck &f) { typeGoods(f, code); }, enter},
            {QStringLiteral("商品拼音回车"), [pinyin](TFormxzck &f) { typeGoods(f, pinyin); }, enter},
            {QStringLiteral("客户查找"), [](TFormxzck &f) { f.Edit21->clear(); },
             [](TFormxzck &f) { f.BitBtn10->click(); }}};
        for (const Step &step : steps)
            measure(name, step.name, [&]() -> std::optional<Run> {
                return inNewSlip(command, [&](TFormxzck &editor) -> std::optional<Run> {
                    step.prepare(editor);
                    bool shown = false;
                    const Run run = timed([&] { step.act(editor); }, true, [&shown](QDialog &) { shown = true; });
                    return shown ? std::optional(run) : std::nullopt;
                });
            });
    }

    // `code` in the goods cell of the editor's first line, the cell current.
    static void typeGoods(DocumentEditor &f, const QString &code)
    {
        DataSet &lines = *f.kind().lines.data;
        lines.first();
        lines.edit();
        lines.setValue("spbh", code);
        lines.post();
        f.DBGrid1->setFocus();
        f.DBGrid1->setCurrentCell(0, "spbh");
        settle();
    }

    static QVariantMap slipLine(int n)
    {
        const QString code = TenYearShop::GoodsCode(n * 37);
        return {{"spbh", code}, {"spmc", QStringLiteral("演出服%1").arg(n)}, {"xhgg", "XL"},
                {"dw", QStringLiteral("套")}, {"ph", QStringLiteral("舞蹈服")}, {"sl", 2.0}, {"dj", 12.5},
                {"ts", 3.0}, {"je", 75.0}, {"bzsm", QString("")}};
    }

    static void enterSlip(TFormxzck &f)
    {
        QList<QVariantMap> lines;
        for (int n = 0; n < 3; ++n)
            lines.append(slipLine(n));
        EnterSlip(f, TenYearShop::CustomerCode(1), lines, 1, 30);
    }

    // The header, three lines, their stock and one fee, prepared and run in one transaction.
    static double floorSave()
    {
        static int serial = 0;
        Connection &db = dbhouse->adoconn;
        QSqlQuery header(db.database()), line(db.database()), stock(db.database()), fee(db.database());
        header.prepare("insert into dd_ckhzb (xsdh, drq, khbh, khmc, ckmc, sfwc, jszt, sl, je, ts, dzje, zk, yhhje,"
                       " jshjje, hjyskje, yfkje, wfkje, ksrq, jsrq) values (?, ?, ?, ?, ?, '否', '否', 6, 225, 3,"
                       " 255, 10, 255, 255, 255, 0, 255, ?, ?)");
        line.prepare("insert into dd_ckmxb (xsdh, spbh, spmc, xhgg, dw, ph, sl, dj, ts, je, ckmc, drq) values (?, ?,"
                     " ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        stock.prepare("update dd_kcb set kcsl=kcsl- ? where spbh= ? and ckmc= ?");
        fee.prepare("insert into x_qtfyb (djh, fymc, je, bzsm) values (?, '运费', 30, '')");
        const QString number = QString("FL%1").arg(++serial, 8, 10, QChar('0'));
        const QVariant day = db.bindable(TenYearShop::Today);
        const QString warehouse = TenYearShop::WarehouseName(0);
        QElapsedTimer timer;
        timer.start();
        Transaction transaction(db);
        for (const QVariant &v : QVariantList{number, day, TenYearShop::CustomerCode(1), QStringLiteral("客户"),
                                              warehouse, day, day})
            header.addBindValue(v);
        const auto run = [](QSqlQuery &query) {
            if (!query.exec())
                qFatal("the floor of the save failed: %s", qPrintable(query.lastError().text()));
        };
        run(header);
        for (int n = 0; n < 3; ++n) {
            const QVariantMap l = slipLine(n);
            line.addBindValue(number);
            for (const char *column : {"spbh", "spmc", "xhgg", "dw", "ph", "sl", "dj", "ts", "je"})
                line.addBindValue(l.value(column));
            line.addBindValue(warehouse);
            line.addBindValue(day);
            run(line);
            for (const QVariant &v : QVariantList{l.value("sl"), l.value("spbh"), warehouse})
                stock.addBindValue(v);
            run(stock);
        }
        fee.addBindValue(number);
        run(fee);
        transaction.commit();
        const double took = seconds(timer);
        db.execute("delete from dd_ckhzb where xsdh= :n", {{"n", number}});
        return took;
    }

    // The login's work alone: a connection of its own opened as the login
    // opens the shared one, the store's check, then the login's statements.
    static double floorLogin(const QString &server)
    {
        QElapsedTimer timer;
        timer.start();
        Connection db("floorlogin");
        db.openShared(DatabaseSettings::fromIniFile(Settings->IniFileName), server);
        if (const QString problem = StoreProblem(db, false); !problem.isEmpty())
            qFatal("the floor of the login failed: %s", qPrintable(problem));
        const auto read = [&db](const QString &sql, const QVariantMap &values) {
            QSqlQuery query = db.run(sql, values);
            while (query.next())
                query.value(0);
        };
        read("select * from userk where dm=:tj1 ", {{"tj1", "admin"}});
        read("select * from yhqxb where loginuser= :tjq1", {{"tjq1", "admin"}});
        read("select * from dd_jfcsb ", {});
        db.execute("update dd_khmcb set jf= :t0 where jf< :t1  ", {{"t0", 0}, {"t1", 0}});
        read("select * from dd_ckmcb where sfzck= :sfzck ", {{"sfzck", QStringLiteral("是")}});
        return seconds(timer);
    }

    ScriptedResponder &m_responder;
    Capture m_capture;
    double m_firstOpen = -1;   // the survey's open of the window measured, or -1
    QTemporaryDir m_exports;
};

// The table, in Markdown.
void printTable(const QList<Row> &rows)
{
    std::printf("\n| window | step | time s | floor s | statements | ratio | note |\n|---|---|---:|---:|---:|---:|---|\n");
    for (const Row &r : rows) {
        const QString ratio = r.floor > 0 ? QString::number(r.time / r.floor, 'f', 2) : QString("-");
        QStringList notes;
        if (r.time > Instant)
            notes << "over 0.1 s";
        if (r.statements == 0 && r.note.isEmpty())
            notes << "no statement";
        if (!r.note.isEmpty())
            notes << r.note;
        std::printf("| %s | %s | %.3f | %.4f | %d | %s | %s |\n", qPrintable(r.window), qPrintable(r.step), r.time,
                    r.floor, r.statements, qPrintable(ratio), qPrintable(notes.join("; ")));
    }
    std::printf("\nThe statements of the steps over 0.1 s, each with its floor:\n");
    for (const Row &r : rows) {
        if (r.time <= Instant || r.detail.isEmpty())
            continue;
        std::printf("%s %s\n", qPrintable(r.window), qPrintable(r.step));
        for (const auto &[sql, alone] : r.detail)
            std::printf("  %.4f s  %s\n", alone, qPrintable(sql.simplified().left(140)));
    }
}

QString argument(const QStringList &arguments, const QString &name, const QString &fallback = {})
{
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : fallback;
}

}

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!BackendReady())
        return 1;
    const QStringList arguments = app.arguments();
    Repeat = std::max(1, argument(arguments, "--repeat", "3").toInt());
    Steps = argument(arguments, "--steps").split(',', Qt::SkipEmptyParts);
    const quint32 seed = argument(arguments, "--seed", "20161212").toUInt();
    TenYearShop::Size size;
    if (arguments.contains("--small"))
        size = TenYearShop::SmallSize();
    if (const int years = argument(arguments, "--years", "10").toInt(); years != 10 && years > 0)
        size = TenYearShop::YearsSize(years);

    RegisterAllWindows();
    MainWindowFixture fixture;
    QElapsedTimer timer;
    timer.start();
    for (const QString &line : TenYearShop::Describe(TenYearShop::Fill(dbhouse->adoconn, seed, size,
                                                                       fixture.folder())))
        std::printf("%s\n", qPrintable(line));
    std::printf("the shop of seed %u written in %.1f s\n", seed, seconds(timer));
    std::fflush(stdout);

    const QDate day = QDate::fromString(argument(arguments, "--day"), Qt::ISODate);
    Clock::pin(QDateTime(day.isValid() ? day : TenYearShop::Today, QTime(9, 30)));
    ScriptedResponder responder;
    Formmain->resize(1280, 800);
    fixture.show();
    LogIn(fixture, "admin", DefaultAdminPassword());
    // A modal window no step expected would wait for an operator for ever.
    QTimer watchdog;
    QPointer<QWidget> waiting;
    QObject::connect(&watchdog, &QTimer::timeout, [&waiting] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal == waiting) {
            std::fprintf(stderr, "closing %s, which no step expected\n", modal->metaObject()->className());
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        }
        waiting = modal;
    });
    watchdog.start(5000);
    Bench bench(responder);
    const QStringList only = argument(arguments, "--only").split(',', Qt::SkipEmptyParts);
    if (chosen(only, QStringLiteral("Tloginfm 登录")))
        bench.measureLogin(fixture);
    bench.measureAll(only);
    printTable(bench.rows);
    Clock::unpin();
    return 0;
}
