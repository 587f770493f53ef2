/*
 * Drives a data grid with real key, mouse and wheel events and checks three things after each
 * step: what the grid shows, what the dataset holds and what the database has stored. Most tests
 * load a few rows into a fresh shared store, open a dataset on them and put a grid on top, so an
 * edit travels from cell editor to dataset row and reaches the table when the row is posted. The
 * grid, the dataset and the connection are fixture members, set up before each test and released
 * after it in that order. Tests that need another surrounding (a form with other fields, tab
 * pages, a lookup dialog, a plain model fetched in batches) build their own grid on the stack.
 * Helpers send keys to whichever widget has the focus, so a shown and active window is a
 * precondition for them.
 */
#include "platform/base/apperror.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/ddl.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/datagridfind.h"
#include "platform/ui/lookupdialog.h"
#include "formdriver.h"
#include "responder.h"
#include "testmain.h"

#include <QAbstractTableModel>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWheelEvent>

using Kind = Schema::Kind;

namespace {

// The one table the tests work on. iid numbers the rows as they are inserted, so "order by iid"
// gives back the order in which a test lists them.
const QList<Schema::Table> tables{{"lines", Schema::Store::Shared,
                                   {{"iid", Kind::AutoId, {}}, {"spbh", Kind::Text, {}},
                                    {"spmc", Kind::Text, {}}, {"sl", Kind::Number, {}},
                                    {"dj", Kind::Number, {}}, {"je", Kind::Number, {}},
                                    {"sfxz", Kind::Boolean, {}}},
                                   {}}};

// A grid as the line editors have it: cells edited in place, amounts posted
// through the before-post event.
QList<DataGrid::Column> lineColumns()
{
    using Footer = DataGrid::Footer;
    // The order matters: tests change columns[2] (sl) and columns.last() (sfxz) by position, and
    // Enter and Tab walk through it. iid sits hidden between sl and dj so that moving on from sl
    // has a column to skip, while its count footer still works. je is read-only because the
    // before-post event fills it.
    return {
        {.field = "spbh", .title = "商品编号", .ellipsisButton = true, .footer = Footer::Text, .footerText = "合计:"},
        {.field = "spmc", .title = "商品名称", .width = 120},
        {.field = "sl", .title = "数量", .footer = Footer::Sum},
        {.field = "iid", .title = "序号", .hidden = true, .footer = Footer::Count},
        {.field = "dj", .title = "单价"},
        {.field = "je", .title = "金额", .readOnly = true, .displayFormat = "#,##0.00", .footer = Footer::Sum},
        {.field = "sfxz", .title = "选择", .width = 40, .checkBox = true},
    };
}

// A list that hands its rows over a batch at a time, as the operator scrolls.
class BatchedRows : public QAbstractTableModel
{
public:
    // The first batch counts as fetched from the start, cut to the total when the list is shorter:
    // (100, 10) begins with 10 rows, (3, 10) would begin with 3.
    BatchedRows(int total, int batch) : m_total(total), m_batch(batch), m_fetched(std::min(batch, total)) {}
    // Tells of the fetched rows, not of the total, so a search that trusts this number alone stops
    // at the end of the first batch.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_fetched; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Other roles get an empty value, so the view falls back on its defaults for font,
        // alignment and colour.
        if (role != Qt::DisplayRole)
            return {};
        // The text counts from 0 like the row: row 95 reads 第95行, and a list of 100 rows ends with
        // 第99行.
        return index.column() == 0 ? QVariant(index.row()) : QVariant(QStringLiteral("第%1行").arg(index.row()));
    }
    // Turns false once everything is fetched, which keeps fetchMore from announcing an empty range
    // of rows.
    bool canFetchMore(const QModelIndex &parent) const override { return !parent.isValid() && m_fetched < m_total; }
    void fetchMore(const QModelIndex &parent) override
    {
        if (parent.isValid())
            return;
        // The last batch may be shorter. With 90 of 100 fetched and a batch of 10, this announces
        // rows 90 to 99; the end of the range is inclusive, hence the - 1.
        const int more = std::min(m_batch, m_total - m_fetched);
        // The view has to hear of the new rows before the count changes and again after it, so
        // m_fetched is raised between the two calls.
        beginInsertRows({}, m_fetched, m_fetched + more - 1);
        m_fetched += more;
        endInsertRows();
    }

private:
    int m_total, m_batch, m_fetched;
};

// The smallest lookup that can be shown: it counts how often a search was asked for and leaves the
// grid's contents to the test.
class PickLookup : public LookupDialog
{
public:
    PickLookup() : LookupDialog("商品资料查询", "输入商品编号名称或助记符", "选择") {}
    int searches = 0;

protected:
    void search() override { ++searches; }
};

} // namespace

// QTest calls each private slot that takes no arguments as a test, with init() before and
// cleanup() after it, once per row where a _data slot of the same name exists. Helpers therefore
// stand above the slots, or take arguments as rowDrawnIn does.
class TestDataGrid : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Declared before the dataset and the grid, which use it, so it is also destroyed after them.
    Connection db{"tst_datagrid"};
    // The grid gets a plain pointer to this, so the dataset has to live as long as the grid shows
    // it.
    std::unique_ptr<DataSet> ds;
    std::unique_ptr<DataGrid> grid;

    // Asks the database rather than the dataset, so a change still waiting in the edited row does
    // not show here. That is how the tests tell a posted row from one being edited.
    QString stored(const QString &sql) { return db.scalar(sql).toString(); }

    // Takes the rows as the text of an SQL values list: code, name, quantity, price, amount. sfxz
    // is not among them. The window has to be active before a test goes on, as the key helpers
    // depend on the focus.
    void openLines(const QString &rows)
    {
        db.execute("insert into lines (spbh, spmc, sl, dj, je) values " + rows);
        ds = std::make_unique<DataSet>("qckbd", &db);
        // Works the amount out at post and not at each keystroke, so a quantity's footer follows
        // an edit at once while the amount's footer changes with the post. A test may replace this
        // handler after opening, as the one with a refused post does.
        ds->beforePost = [](DataSet &d) { d.setValue("je", d.number("sl") * d.number("dj")); };
        ds->setSql("select * from lines order by iid");
        ds->open();
        grid = std::make_unique<DataGrid>();
        grid->setColumns(lineColumns());
        grid->setDataSet(ds.get());
        grid->resize(760, 320);
        grid->show();
        grid->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(grid.get()));
    }

    // Goes through columnOf, so tests name a field and do not depend on its place among the
    // columns.
    QModelIndex cell(int row, const QString &field) const
    {
        return grid->model()->index(row, grid->columnOf(field));
    }

    // visualRect is given in the viewport's coordinates, so the click goes to the viewport and not
    // to the grid around it. The row has to be scrolled into view for the point to be inside it.
    void click(int row, const QString &field)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell(row, field)).center());
    }

    // A key as the operator presses it: into the open editor, else the grid.
    void press(int key)
    {
        // An open editor has the focus and gets the key first; what it does not use for itself
        // moves the grid on. With no focus widget the key goes to the grid.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : grid.get();
        QTest::keyClick(target, Qt::Key(key), Qt::NoModifier);
    }

    // Looks the target up anew for each character: the first one goes to the grid and opens an
    // editor, which then has the focus and takes the rest. Characters have to be Latin-1, as
    // toLatin1 has no value for others.
    void type(const QString &text)
    {
        for (QChar c : text) {
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : grid.get();
            QTest::keyClick(target, c.toLatin1());
        }
    }

    // Clicks the middle of the title, away from its edges, where a header takes a press as the
    // start of a resize. With Ctrl the column is added to the sort order instead of replacing it.
    void clickTitle(const QString &field, Qt::KeyboardModifiers modifiers = {})
    {
        QHeaderView *header = grid->horizontalHeader();
        const int section = grid->columnOf(field);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers,
                          QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                                 header->height() / 2));
    }

    // What a mouse sends for a double click.
    static void doubleClick(DataGrid *on, QPoint at)
    {
        // Qt reports the second press of a pair as a double click event, so the row is press,
        // release, double click, release. The first pair also makes the cell current, as it does
        // under a real mouse.
        QTest::mousePress(on->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(on->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(on->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(on->viewport(), Qt::LeftButton, {}, at);
    }

    // The delta is in eighths of a degree, 120 for one notch of a common wheel; a negative one
    // turns towards the operator and moves down the list.
    void wheel(int delta)
    {
        // The event is aimed at the current cell, which must be in view.
        const QPoint at = grid->visualRect(grid->currentIndex()).center();
        QWheelEvent event(at, grid->viewport()->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid->viewport(), &event);
    }

    QString lineEditText() const
    {
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        return editor ? editor->text() : QString("(no editor)");
    }

private slots:
    // The schema is defined once for the whole run; init() then creates the tables from it for
    // each test.
    void initTestCase() { Schema::define(tables); }

    // Each test starts on a fresh store, so rows left by one test cannot be counted or summed in
    // the next.
    void init()
    {
        TestDb::openFreshShared(db, dir.path());
        Ddl::ensureStore(db, tables, 1);
    }

    // Releases from the top down: the grid reads from the dataset and the dataset from the
    // connection. It runs after a failed test too, and a test that made no grid or dataset resets
    // empty pointers, which does nothing.
    void cleanup()
    {
        grid.reset();
        ds.reset();
        db.close();
    }

    // Follows one edit through its stages: in the editor, taken into the dataset's row by Tab,
    // stored when the row is left. The database is asked at each stage, so a post that came too
    // early would show as well as one that did not come.
    void editingACellAndLeavingTheRowPostsIt()
    {
        openLines("('80001', '上衣', 1, 10, 10), ('80002', '裤子', 2, 20, 40), ('80003', '帽子', 3, 5, 15)");
        ScriptedResponder responder;
        grid->setEditing(true);
        grid->setRowSelect(false);
        grid->setCurrentCell(0, "sl");
        type("4");
        QCOMPARE(lineEditText(), QString("4"));                 // typing replaces the cell's text
        // The typed 4 leaves the cursor at the end of the text, so Right has nowhere to go in it.
        // The point is that the grid does not take the key and move to the next cell: the 5 still
        // lands behind the 4 and makes 45.
        press(Qt::Key_Right);                                   // inside the editor: the cursor moves
        type("5");
        press(Qt::Key_Tab);                                     // to the price, still row 0
        QCOMPARE(grid->currentIndex(), cell(0, "dj"));
        // Tab has taken 45 into the row, yet the row is still being edited and the table still
        // holds 1. The footer already counts it: 45 + 2 + 3 = 50.
        QCOMPARE(ds->state(), DataSet::State::Edit);
        QCOMPARE(stored("select sl from lines where spbh = '80001'"), QString("1"));
        QCOMPARE(grid->footerText(grid->columnOf("sl")), QString("50"));   // the sum follows the edit

        // The post works the amount out as 45 * 10 = 450, which the footer then adds up: 450 + 40
        // + 15 = 505.
        press(Qt::Key_Down);                                    // leaving the row posts it
        QCOMPARE(grid->currentIndex().row(), 1);
        QCOMPARE(ds->row(), 1);
        QCOMPARE(ds->state(), DataSet::State::Browse);
        QCOMPARE(stored("select sl from lines where spbh = '80001'"), QString("45"));
        QCOMPARE(stored("select je from lines where spbh = '80001'"), QString("450"));   // before-post event
        QCOMPARE(grid->cellText(0, grid->columnOf("je")), QString("450.00"));
        QCOMPARE(grid->footerText(grid->columnOf("je")), QString("505.00"));

        // A click on another row posts too; a bad value is refused with a
        // message naming the column as the operator sees it.
        grid->setCurrentCell(1, "dj");
        // The price takes numbers, so the editor's text is refused before it reaches the row,
        // which keeps its 20.
        type("x");
        press(Qt::Key_Return);
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("单价不是有效的数字！")});
        QCOMPARE(ds->text("dj"), QString("20"));                // nothing was taken into the row
        grid->setCurrentCell(1, "dj");
        type("3");
        // Leaving by mouse has to post like leaving by key: 2 * 3 = 6 is stored for row 1 before
        // row 2 becomes current.
        click(2, "spmc");
        QCOMPARE(stored("select je from lines where spbh = '80002'"), QString("6"));
        QCOMPARE(ds->text("spbh"), QString("80003"));
        QCOMPARE(responder.unanswered, 0);
    }

    // Here the quantity passes the cell, as its column has no number rule, and the row is refused
    // as a whole by the before-post event. Every way out (arrow key, click, sort) must try the
    // post, tell the operator once and leave grid, selection and dataset on the same row.
    void aRowThatCannotBePostedKeepsTheOperatorOnIt()
    {
        openLines("('80001', '上衣', 1, 10, 10), ('80002', '裤子', 2, 20, 40)");
        // Replaces the handler from openLines. Throwing from it stops the post, and its text is
        // what the operator is told.
        ds->beforePost = [](DataSet &d) {
            if (d.number("sl") < 0)
                throw AppError("数量不能小于0");
            d.setValue("je", d.number("sl") * d.number("dj"));
        };
        ScriptedResponder responder;
        grid->setEditing(true);
        grid->setRowSelect(false);
        grid->setCurrentCell(0, "sl");
        type("-");
        type("2");
        press(Qt::Key_Down);
        // Waits for the text, since the message may come up only after the key event has been
        // handled.
        QTRY_COMPARE(responder.texts(), QStringList{"数量不能小于0"});
        QCOMPARE(grid->currentIndex(), cell(0, "sl"));
        QCOMPARE(ds->row(), 0);
        QCOMPARE(ds->state(), DataSet::State::Edit);            // the edit is kept
        QCOMPARE(grid->cellText(0, grid->columnOf("sl")), QString("-2"));
        QCOMPARE(stored("select sl from lines where spbh = '80001'"), QString("1"));

        click(1, "spmc");                                       // a click cannot leave it either
        QTRY_COMPARE(responder.requests.size(), 2);
        QCOMPARE(grid->currentIndex().row(), 0);
        // The selection is checked besides the current cell: a click can move one without the
        // other, and the highlighted row would then not be the one being edited.
        QCOMPARE(grid->selectionModel()->selectedIndexes().first().row(), 0);
        QCOMPARE(ds->row(), 0);

        // Sorting would move the edited row, so it needs the row posted first. The refusal has to
        // leave the header without an arrow too, otherwise it would claim an order the rows do not
        // have. The second click asks again, which makes four messages in all.
        clickTitle("spbh");                                     // nor can a sort
        QCOMPARE(responder.requests.size(), 3);
        QVERIFY(!grid->horizontalHeader()->isSortIndicatorShown());
        clickTitle("spbh");
        QCOMPARE(responder.requests.size(), 4);
        QCOMPARE(ds->text("spbh"), QString("80001"));
        QCOMPARE(ds->state(), DataSet::State::Edit);

        press(Qt::Key_Escape);                                  // Esc gives the edit up
        QCOMPARE(ds->state(), DataSet::State::Browse);
        QCOMPARE(grid->cellText(0, grid->columnOf("sl")), QString("1"));
        // After Esc there is nothing left to post, so the same key that was refused before now
        // moves on, and the message count stays at 4.
        press(Qt::Key_Down);
        QCOMPARE(ds->row(), 1);
        QCOMPARE(responder.requests.size(), 4);
        // The first click sorts ascending, the second descending. The current record is 80002,
        // which the second order puts first, so it is followed from row 1 to row 0.
        clickTitle("spbh");
        clickTitle("spbh");
        QCOMPARE(grid->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(ds->text("spbh"), QString("80002"));
        QCOMPARE(ds->row(), 0);
    }

    // A refused number keeps the cell's editor as a header field keeps the
    // focus: told once, the text as typed and selected, so the next key
    // replaces it in the same cell, whichever way the operator tried to
    // leave; with a real box on the screen too, which takes the focus away
    // while it is up.
    void aRefusedCellKeepsItsEditor_data()
    {
        // "leave" carries the number of a way out of the cell, matched by the switch in the test;
        // 5, Shift+Tab, is handled by its default branch. The names here and the numbers there
        // have to be changed together.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("leave");
        QTest::addColumn<bool>("realBox");
        QTest::addColumn<QString>("told");
        const QString below = QStringLiteral("数量不能小于0！"), above = QStringLiteral("数量不能大于100000！");
        const int tab = 0, enter = 1, down = 2, clickCell = 3, clickField = 4, backtab = 5;
        QTest::newRow("-5, Tab") << "-5" << tab << false << below;
        QTest::newRow("-5, Enter") << "-5" << enter << false << below;
        QTest::newRow("1e15, Enter") << "1e15" << enter << false << above;
        QTest::newRow("1e15, Shift+Tab") << "1e15" << backtab << false << above;
        QTest::newRow("-5, arrow down") << "-5" << down << false << below;
        QTest::newRow("-5, click on the price") << "-5" << clickCell << false << below;
        QTest::newRow("-5, click into another field") << "-5" << clickField << false << below;
        QTest::newRow("-5, Enter, a real box") << "-5" << enter << true << below;
        QTest::newRow("1e15, Tab, a real box") << "1e15" << tab << true << above;
        QTest::newRow("-5, click on the price, a real box") << "-5" << clickCell << true << below;
    }

    // Unlike a row refused at its post, the value here breaks the column's own number rule, so it
    // must not reach the dataset at all. The test builds its own form because one way out is a
    // click into a field beside the grid.
    void aRefusedCellKeepsItsEditor()
    {
        QFETCH(QString, typed);
        QFETCH(int, leave);
        QFETCH(bool, realBox);
        QFETCH(QString, told);
        db.execute("insert into lines (spbh, spmc, sl, dj, je) values ('80001', '上衣', 1, 10, 10), "
                   "('80002', '裤子', 2, 20, 40)");
        ds = std::make_unique<DataSet>("qckbd", &db);
        ds->setSql("select * from lines order by iid");
        ds->open();
        QWidget form;
        auto *other = new QLineEdit(&form);
        auto *lines = new DataGrid(&form);
        QList<DataGrid::Column> columns = lineColumns();
        // Gives sl, the third column, a range of 0 to 100000: -5 falls below it, 1e15 above it.
        // The rule belongs to this test's copy of the columns.
        columns[2].number = NumberRule{.minimum = 0, .maximum = 100000, .decimals = 3};
        lines->setColumns(columns);
        lines->setDataSet(ds.get());
        lines->setEditing(true);
        lines->setRowSelect(false);
        auto *layout = new QVBoxLayout(&form);
        layout->addWidget(other);
        layout->addWidget(lines);
        form.resize(760, 320);
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        ScriptedResponder responder;
        // With this set the message takes the focus from the editor while it is up, which is a
        // second way of leaving the cell and must not bring a second message.
        responder.messagesTakeTheFocus = realBox;

        lines->setFocus();
        lines->setCurrentCell(0, "sl");
        const QModelIndex quantity = lines->model()->index(0, lines->columnOf("sl"));
        const QModelIndex price = lines->model()->index(0, lines->columnOf("dj"));
        for (QChar c : typed)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        // Taken after typing, when the first character has opened the editor. The check that it is
        // a line edit keeps the keys below from going to the grid by mistake.
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(qobject_cast<QLineEdit *>(editor));
        switch (leave) {
        case 0:
            QTest::keyClick(editor, Qt::Key_Tab);
            break;
        case 1:
            QTest::keyClick(editor, Qt::Key_Return);
            break;
        case 2:
            QTest::keyClick(editor, Qt::Key_Down);
            break;
        case 3:
            QTest::mouseClick(lines->viewport(), Qt::LeftButton, {}, lines->visualRect(price).center());
            break;
        case 4:
            QTest::mouseClick(other, Qt::LeftButton);
            break;
        default:
            QTest::keyClick(editor, Qt::Key_Backtab, Qt::ShiftModifier);
            break;
        }
        // Compares the whole list, so a message told twice fails as surely as none. The waits that
        // follow let the window become active again and the focus return to the cell.
        QTRY_COMPARE(responder.texts(), QStringList{told});
        QTRY_VERIFY(form.isActiveWindow());
        QTRY_COMPARE(lines->currentIndex(), quantity);
        // The editor is looked up again, as the one open before the refusal need not be the same
        // object. It must lie inside the grid, since the form's other field is a line edit too.
        auto *cell = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(cell && lines->isAncestorOf(cell));
        QCOMPARE(cell->text(), typed);
        QCOMPARE(cell->selectedText(), typed);

        // Shows what the selection is for: the key replaces the refused text. Without it the cell
        // would read -53, or 3-5, depending on the cursor.
        QTest::keyClick(cell, '3');
        QCOMPARE(cell->text(), QString("3"));
        QTest::keyClick(cell, Qt::Key_Tab);
        // A good value leaves without a further message. The price still being 10 shows that no
        // key went into the neighbouring cell, which counts for the rows that clicked on it.
        QCOMPARE(responder.texts(), QStringList{told});
        QCOMPARE(ds->value(0, "sl").toDouble(), 3.0);
        QCOMPARE(ds->value(0, "dj").toDouble(), 10.0);
        QCOMPARE(lines->currentIndex(), lines->model()->index(0, lines->columnOf("dj")));
        QCOMPARE(responder.unanswered, 0);
    }

    // A refused cell on a page another page replaced comes back with its
    // page in front, told once, wherever the focus went as its page was put
    // away (to a field or a button, whichever the window begins with), on a
    // page of its own or as the page itself, and however deep its page lies
    // (a tab page on a tab page).
    void aRefusedCellComesBackWithItsPage_data()
    {
        // The first widget of the window matters because putting a page away hides the editor and
        // Qt moves the focus on to another widget; a field and a button take it differently.
        QTest::addColumn<bool>("beginsWithButton");
        QTest::addColumn<bool>("gridIsThePage");
        QTest::addColumn<bool>("outerTab");   // the tab clicked is the outer one
        QTest::newRow("the other tab, the window begins with a field") << false << false << false;
        QTest::newRow("the other tab, the window begins with a button") << true << false << false;
        QTest::newRow("the other tab, the grid is the page") << false << true << false;
        QTest::newRow("the outer tab") << false << false << true;
    }

    // Changing the tab hides the grid before the refusal can be shown, so the refused cell has to
    // bring back each tab page around it and not just take the focus.
    void aRefusedCellComesBackWithItsPage()
    {
        QFETCH(bool, beginsWithButton);
        QFETCH(bool, gridIsThePage);
        QFETCH(bool, outerTab);
        db.execute("insert into lines (spbh, spmc, sl, dj, je) values ('80001', '上衣', 1, 10, 10)");
        ds = std::make_unique<DataSet>("qckbd", &db);
        ds->setSql("select * from lines order by iid");
        ds->open();
        QWidget form;
        auto *layout = new QVBoxLayout(&form);
        if (beginsWithButton)
            layout->addWidget(new QPushButton("确定", &form));
        else
            layout->addWidget(new QLineEdit(&form));
        auto *outer = new QTabWidget(&form);
        auto *inner = new QTabWidget;
        // Made without a parent: the tab widgets and layouts take the widgets over. The form is on
        // the stack, so the grid is gone before cleanup() resets the dataset it shows.
        auto *lines = new DataGrid;
        QList<DataGrid::Column> columns = lineColumns();
        columns[2].number = NumberRule{.minimum = 0, .maximum = 100000, .decimals = 3};
        lines->setColumns(columns);
        lines->setDataSet(ds.get());
        lines->setEditing(true);
        lines->setRowSelect(false);
        QWidget *page = lines;
        if (!gridIsThePage) {
            page = new QWidget;
            (new QVBoxLayout(page))->addWidget(lines);
        }
        // The grid's page is the first in the inner tabs, which are the first page of the outer
        // ones, so index 0 in both means that the grid is in front.
        inner->addTab(page, "明细");
        inner->addTab(new QLineEdit, "其他");
        outer->addTab(inner, "单据");
        outer->addTab(new QLineEdit, "附注");
        layout->addWidget(outer);
        form.resize(760, 360);
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        ScriptedResponder responder;

        lines->setFocus();
        lines->setCurrentCell(0, "sl");
        QTest::keyClick(QApplication::focusWidget(), '-');
        QTest::keyClick(QApplication::focusWidget(), '5');
        // Clicks the second tab, of the outer or the inner widget. In the outer case the grid
        // loses its view two levels up.
        QTabBar *tabs = (outerTab ? outer : inner)->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        QTRY_COMPARE(responder.texts(), QStringList{QStringLiteral("数量不能小于0！")});
        // Both levels are checked in each case, as the grid is visible only when both have their
        // first page in front.
        QCOMPARE(outer->currentIndex(), 0);
        QCOMPARE(inner->currentIndex(), 0);
        QVERIFY(lines->isVisible());
        auto *cell = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(cell && lines->isAncestorOf(cell));
        QCOMPARE(cell->selectedText(), QString("-5"));
        // Lets events still waiting run, so a second message set off by the focus coming back
        // would be counted.
        QCoreApplication::processEvents();
        QCOMPARE(responder.texts().size(), 1);
    }

    void enterMovesLikeTab_data()
    {
        // "rows" selects whole rows with editing off, "editor" types a character first so that
        // Enter starts inside an editor. The hidden iid is passed over on the way from sl to dj,
        // and sfxz, as the last column, leads to the first cell of the next row.
        QTest::addColumn<bool>("rows");
        QTest::addColumn<bool>("editor");
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("toRow");
        QTest::addColumn<QString>("toField");

        QTest::newRow("next cell") << false << false << "spmc" << 0 << "sl";
        QTest::newRow("over a hidden column") << false << false << "sl" << 0 << "dj";
        QTest::newRow("last cell to the next row") << false << false << "sfxz" << 1 << "spbh";
        QTest::newRow("from an editor, editing on") << false << true << "spmc" << 0 << "sl";
        QTest::newRow("whole rows: next row") << true << false << "spmc" << 1 << "spmc";
    }

    void enterMovesLikeTab()
    {
        QFETCH(bool, rows);
        QFETCH(bool, editor);
        QFETCH(QString, from);
        QFETCH(int, toRow);
        QFETCH(QString, toField);
        openLines("('80001', '上衣', 1, 10, 10), ('80002', '裤子', 2, 20, 40)");
        // The two switches are set as opposites, as a list has them (whole rows, no editing) and
        // as a line editor has them (cells, editing).
        grid->setEditing(!rows);
        grid->setRowSelect(rows);
        QSignalSpy entered(grid.get(), &DataGrid::enterPressed);
        grid->setCurrentCell(0, from);
        if (editor)
            type("Z");
        press(Qt::Key_Enter);
        // One signal per key, also when an editor had the key first, and it names the field that
        // was left, not the one arrived at.
        QCOMPARE(entered.size(), 1);
        QCOMPARE(entered.first().first().toString(), from);
        QCOMPARE(grid->currentIndex(), cell(toRow, toField));
        QCOMPARE(ds->row(), toRow);
        if (editor) {
            // The typed text has replaced the name, and the move went on with editing: the
            // quantity's editor is open and holds its 1.
            QCOMPARE(ds->text(from), QString("Z"));
            QCOMPARE(lineEditText(), QString("1"));             // the next cell is being edited
        }

        // A form that takes Enter for itself keeps the grid where it is.
        grid->setEnterMovesOn(false);
        // The signal still comes, so the form can act on the key, while the current cell stays.
        // Return is used here and the keypad's Enter above; the grid has to treat both alike.
        press(Qt::Key_Return);
        QCOMPARE(entered.size(), 2);
        QCOMPARE(grid->currentIndex(), cell(toRow, toField));
    }

    // The rows are out of order in each column and one name is missing, so each sort gives an
    // order of its own. 王五 is current from the start and must stay the current record through
    // every sort, whatever row it lands on.
    void titleClickSortsInMemoryAndKeepsTheRecord()
    {
        openLines("('80004', '王五', 3, 1, 3), ('80002', '张三', 1, 1, 1), ('80003', '阿姨', 2, 1, 2), "
                  "('80001', '李四', 10, 1, 10), ('80005', null, 4, 1, 4)");
        grid->setCurrentCell(0, "spbh");
        QCOMPARE(ds->text("spmc"), QString("王五"));
        const auto names = [this] {
            QStringList shown;
            for (int row = 0; row < ds->recordCount(); ++row)
                shown.append(grid->cellText(row, grid->columnOf("spmc")));
            return shown.join(',');
        };

        clickTitle("spmc");
        QCOMPARE(names(), QString(",阿姨,李四,王五,张三"));           // pinyin order, no name first
        QCOMPARE(ds->text("spmc"), QString("王五"));
        QCOMPARE(grid->currentIndex().row(), 3);
        // The header counts from 1, so the record at row 3 is shown as number 4 and the numbers
        // stay in order while the rows move.
        QCOMPARE(grid->model()->headerData(3, Qt::Vertical).toInt(), 4);   // record numbers as shown
        QCOMPARE(grid->horizontalHeader()->sortIndicatorSection(), grid->columnOf("spmc"));

        clickTitle("spmc");
        QCOMPARE(names(), QString("张三,王五,李四,阿姨,"));
        QCOMPARE(grid->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(grid->currentIndex().row(), 1);

        clickTitle("sl");                                       // numbers as numbers
        // As text, 10 would come before 2 and 李四 would stand second; as a number it is the largest
        // and comes last.
        QCOMPARE(names(), QString("张三,阿姨,王五,,李四"));
        QCOMPARE(ds->text("spmc"), QString("王五"));
        QCOMPARE(grid->footerText(grid->columnOf("sl")), QString("20"));   // sorting keeps the sums

        // Gives two rows an equal price so that the second sort column has ties to decide. The
        // update goes past the dataset, hence the requery.
        db.execute("update lines set dj = 2 where spbh in ('80001', '80003')");
        ds->requery();
        clickTitle("dj");
        clickTitle("spbh", Qt::ControlModifier);                // Ctrl adds a column to the order
        // Price 1 holds 80002, 80004 and 80005, price 2 holds 80001 and 80003; the codes rise
        // within each group and not over the whole list.
        QCOMPARE(names(), QString("张三,王五,,李四,阿姨"));
    }

    // Whether the row's cells are drawn with pixels of this colour (the cores of the glyphs).
    bool rowDrawnIn(int row, QColor colour)
    {
        // Looks at the pixels drawn, not at what the grid says about its colours, so a colour lost
        // on the way to painting is noticed. The row has to be in view, as the picture covers the
        // visible part.
        const QImage shot = grid->viewport()->grab().toImage();
        // Spans the cells from the code to the price, the name among them, so it is enough that
        // one glyph in the row has the colour.
        const QRect area = grid->visualRect(cell(row, "spbh")).united(grid->visualRect(cell(row, "dj")));
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor pixel = shot.pixelColor(x, y);
                // The edges of smoothed glyphs are blends with the background. A distance below 24
                // in each channel accepts nearly pure pixels and keeps green (0,128,0) and red
                // (255,0,0) well apart.
                if (qAbs(pixel.red() - colour.red()) < 24 && qAbs(pixel.green() - colour.green()) < 24
                    && qAbs(pixel.blue() - colour.blue()) < 24)
                    return true;
            }
        return false;
    }

    void rowsAreDrawnInTheColourTheirValueMapsTo()
    {
        openLines("('80001', '过量', 1, 1, 1), ('80002', '不足', 2, 1, 2), ('80003', '正常', 3, 1, 3), "
                  "('80004', null, 4, 1, 4)");
        const QColor green(0, 128, 0), red(255, 0, 0);
        grid->setRowTextColour(DataGrid::colourByValue("spmc", {{"过量", green}, {"不足", red}}));
        // Highlighted text has a colour of its own, so the selection is parked on the row without
        // a name, which maps to no colour.
        grid->setCurrentCell(3, "spbh");   // the selected row is drawn highlighted

        struct Case { int row; QColor colour; bool green, red; };
        // The two last rows stand for a value without an entry and for NULL. Both give an invalid
        // QColor, meaning the ordinary text colour.
        const QList<Case> cases{{0, green, true, false}, {1, red, false, true},
                                {2, QColor(), false, false}, {3, QColor(), false, false}};
        for (const Case &c : cases) {
            QCOMPARE(grid->rowTextColour(c.row), c.colour);
            QCOMPARE(rowDrawnIn(c.row, green), c.green);
            QCOMPARE(rowDrawnIn(c.row, red), c.red);
        }

        clickTitle("sl");
        clickTitle("sl");                  // descending: 4, 3, 2, 1 - the colour moves with its row
        // Descending, the row without a name comes first, so selecting row 0 again keeps the
        // highlight off the rows whose pixels are examined: 不足 now at row 2, 过量 at row 3.
        grid->setCurrentCell(0, "spbh");
        QCOMPARE(grid->cellText(2, grid->columnOf("spmc")), QString("不足"));
        QVERIFY(rowDrawnIn(2, red));
        QVERIFY(!rowDrawnIn(1, red) && !rowDrawnIn(3, red));
        QVERIFY(rowDrawnIn(3, green));

        // An empty function takes the colours away again, in the drawing and in what rowTextColour
        // returns.
        grid->setRowTextColour({});
        QVERIFY(!rowDrawnIn(2, red));
        QCOMPARE(grid->rowTextColour(2), QColor());
    }

    // Takes the footers through an edit, a delete, an append and a reload. The third amount,
    // 1234.5, is not 3 * 5: inserted rows keep their amount as given, since the before-post event
    // runs for posted rows alone.
    void footersFollowEditsDeletesAndTheirSwitch()
    {
        openLines("('80001', '上衣', 1.5, 10, 15), ('80002', '裤子', 2, 20, 40), ('80003', '帽子', 3, 5, 1234.5)");
        const int code = grid->columnOf("spbh"), quantity = grid->columnOf("sl"), amount = grid->columnOf("je"),
                  count = grid->columnOf("iid"), name = grid->columnOf("spmc");
        QVERIFY(grid->hasFooter());
        QCOMPARE(grid->footerText(code), QString("合计:"));
        QCOMPARE(grid->footerText(quantity), QString("6.5"));
        QCOMPARE(grid->footerText(amount), QString("1,289.50"));
        QCOMPARE(grid->footerText(count), QString("3"));
        QCOMPARE(grid->footerText(name), QString());

        // remove() takes the current row away, so the row is chosen first. The sum drops from 6.5
        // to 4.5, as the 2 of 80002 goes.
        ds->moveTo(1);
        ds->remove();
        QCOMPARE(grid->footerText(quantity), QString("4.5"));
        QCOMPARE(grid->footerText(count), QString("2"));
        ds->append();
        // The new row counts in the sum before it is posted: 4.5 + 0.5 = 5. Its amount, 0.5 * 2 =
        // 1, comes with the post and makes 15 + 1234.5 + 1 = 1250.50.
        ds->setValue("sl", 0.5);
        ds->setValue("dj", 2);
        QCOMPARE(grid->footerText(quantity), QString("5"));
        ds->post();
        QCOMPARE(grid->footerText(amount), QString("1,250.50"));

        // Sums go blank while switched off, but a fixed text stays, as it does not depend on the
        // rows.
        grid->setFootersActive(false);                          // switched off while a list reloads
        QCOMPARE(grid->footerText(quantity), QString());
        QCOMPARE(grid->footerText(code), QString("合计:"));
        ds->close();
        // Switched on over a closed dataset the footer stays blank and must not fail. Opening the
        // dataset is what fills it again.
        grid->setFootersActive(true);
        QCOMPARE(grid->footerText(quantity), QString());
        ds->open();
        QCOMPARE(grid->footerText(quantity), QString("5"));
        // Three inserted, one removed, one appended: the delete and the append have both reached
        // the table.
        QCOMPARE(stored("select count(*) from lines"), QString("3"));
    }

    // A cell shows its stored value as its decimal rounded once, halves away
    // from zero, as the footer rounds the exact sum: a single row shows the
    // same figure twice, whether the footer sums the rows read or, for a list
    // read a screen at a time, asks the database.
    void aCellRoundsAsItsFooter_data()
    {
        // The last two rows show that a footer is not the sum of the figures above it: 1.0025
        // twice shows as 1.00 each, but adds up to 2.005, which rounds to 2.01. Ten times 0.3335
        // is 3.335 and shows 3.34, where the shown cells would give 3.30.
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QList<qint64>>("units");   // stored amounts in units of 10^-4
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("footer");
        using Units = QList<qint64>;
        QTest::newRow("2.675") << "0.00" << Units{26750} << QStringList{"2.68"} << "2.68";
        QTest::newRow("1.005") << "0.00" << Units{10050} << QStringList{"1.01"} << "1.01";
        QTest::newRow("3.335") << "0.00" << Units{33350} << QStringList{"3.34"} << "3.34";
        QTest::newRow("-2.675") << "0.00" << Units{-26750} << QStringList{"-2.68"} << "-2.68";
        QTest::newRow("grouped") << "#,##0.00" << Units{12345671250} << QStringList{"1,234,567.13"} << "1,234,567.13";
        QTest::newRow("fourth decimal") << "0.000" << Units{10005} << QStringList{"1.001"} << "1.001";
        QTest::newRow("fourth decimal, below a tie") << "0.00" << Units{26745} << QStringList{"2.67"} << "2.67";
        QTest::newRow("halves that add up to a tie") << "0.00" << Units{10025, 10025}
                                                     << QStringList{"1.00", "1.00"} << "2.01";
        // Round brackets make ten equal entries; braces would make a list of the two values 10 and
        // 3335.
        QTest::newRow("ten of 0.3335") << "0.00" << Units(10, 3335) << QStringList(10, "0.33") << "3.34";
    }

    void aCellRoundsAsItsFooter()
    {
        QFETCH(QString, pattern);
        QFETCH(QList<qint64>, units);
        QFETCH(QStringList, cells);
        QFETCH(QString, footer);
        for (const qint64 amount : units)
            db.execute("insert into lines (spbh, je) values ('80001', :je)", {{"je", double(amount) / 10000}});
        // Runs each case twice: 0 reads the whole list at once, 1 reads a page of a single row,
        // which leaves rows unread as soon as there are two amounts. Both ways must give the same
        // cells and the same footer.
        for (const int pageRows : {0, 1}) {
            const QString read = pageRows ? "a screen at a time" : "whole";
            ds = std::make_unique<DataSet>("qckmxcx", &db);
            ds->setPageRows(pageRows);
            ds->setSql("select * from lines order by iid");
            ds->open();
            grid = std::make_unique<DataGrid>();
            grid->setColumns({{.field = "je", .title = "金额", .displayFormat = pattern, .footer = DataGrid::Footer::Sum}});
            grid->setDataSet(ds.get());
            // Makes sure the second pass really tests the sum worked out by the database; with
            // every row already read it would repeat the first. A single amount fits the page, so
            // it is left out here.
            if (pageRows > 0 && units.size() > 1)
                QVERIFY(ds->hasMore());   // the footer's sum comes from the database
            QVERIFY2(grid->footerText(0) == footer, qPrintable(read + ": " + grid->footerText(0)));
            QStringList shown;
            // Asks for the text of every stored row, also those beyond the first page. The message
            // names the way of reading, as both passes share the same expected texts.
            for (int row = 0; row < units.size(); ++row)
                shown.append(grid->cellText(row, 0));
            QVERIFY2(shown == cells, qPrintable(read + ": " + shown.join(' ')));
        }
    }

    // Forty rows do not fit the 320 pixels of the window, so the last one has to be scrolled to,
    // and a footer laid over the viewport could cover it.
    void theFooterNeverHidesTheLastRow()
    {
        QStringList rows;
        for (int i = 0; i < 40; ++i)
            rows.append(QString("('%1', 'x', 1, 1, 1)").arg(80001 + i));
        openLines(rows.join(','));
        QFont large = grid->font();                             // rows follow the font
        large.setPixelSize(30);
        grid->setFont(large);
        QVERIFY(grid->rowHeight() > 30);
        // The last row is measured because rows that already exist have to take the new height,
        // not just those added later.
        QCOMPARE(grid->verticalHeader()->sectionSize(39), grid->rowHeight());
        grid->setCurrentCell(39, "spmc");
        const QRect last = grid->visualRect(grid->currentIndex());
        // The footer takes up one row's height at the bottom of the viewport, so the last row must
        // end above that strip.
        QVERIFY(last.bottom() < grid->viewport()->height() - grid->rowHeight());
        QVERIFY(last.top() >= 0);
        grid->setCurrentCell(0, "spmc");
        QCOMPARE(grid->visualRect(grid->currentIndex()).top(), 0);
    }

    // The wheel moves the current record and not just the view, so the dataset's row is what the
    // test follows: 4, 5, 3, 5, 6.
    void theWheelMovesOneRowPerNotch()
    {
        QStringList rows;
        for (int i = 0; i < 10; ++i)
            rows.append(QString("('%1', 'x', 1, 1, 1)").arg(80001 + i));
        openLines(rows.join(','));
        grid->setCurrentCell(4, "spmc");
        wheel(-120);                                            // towards the operator: down
        QCOMPARE(ds->row(), 5);
        wheel(120);
        wheel(120);
        QCOMPARE(ds->row(), 3);
        wheel(-240);                                            // two notches at once
        QCOMPARE(ds->row(), 5);
        // Fine wheels send parts of a notch. The first -60 must change nothing and be remembered;
        // with the second it makes -120, one row down.
        wheel(-60);                                             // half notches add up
        QCOMPARE(ds->row(), 5);
        wheel(-60);
        QCOMPARE(ds->row(), 6);
        QCOMPARE(grid->currentIndex().row(), 6);
    }

    // Ticking works without setEditing, as openLines leaves it, so a list that is not edited can
    // still be ticked. The tick goes into the dataset's row and reaches the table when the row is
    // left, which is why each step moves away before asking the database.
    void tickingACheckBoxWritesTheBoolean()
    {
        openLines("('80001', '上衣', 1, 10, 10), ('80002', '裤子', 2, 20, 40), ('80003', '帽子', 3, 5, 15)");
        QSignalSpy toggled(grid.get(), &DataGrid::checkBoxToggled);
        click(1, "sfxz");                                       // one click on another row ticks it
        QCOMPARE(toggled.size(), 1);
        QCOMPARE(toggled.first().at(0).toInt(), 1);
        QCOMPARE(toggled.first().at(1).toString(), QString("sfxz"));
        QCOMPARE(ds->row(), 1);
        QCOMPARE(grid->model()->data(cell(1, "sfxz"), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        press(Qt::Key_Down);
        // Posted by leaving row 1. The tick is asked for through a bound boolean, so the query
        // does not depend on how the database writes one.
        QCOMPARE(db.scalar("select spbh from lines where sfxz = :t", {{"t", true}}).toString(), QString("80002"));
        press(Qt::Key_Space);                                   // the key ticks the current row
        click(0, "spmc");                                       // a click elsewhere does not tick
        QCOMPARE(db.scalar("select count(*) from lines where sfxz = :t", {{"t", true}}).toInt(), 2);
        QCOMPARE(db.scalar("select sfxz from lines where spbh = '80001'").toBool(), false);
        // Row 1 loses its tick and is posted by the click on row 0; that click ticks row 0, which
        // the last click posts. 80002 is then the row holding false.
        click(1, "sfxz");                                       // and a second tick takes it off
        click(0, "sfxz");
        click(1, "spmc");
        QCOMPARE(db.scalar("select spbh from lines where sfxz = :f order by spbh", {{"f", false}}).toString(),
                 QString("80002"));

        QList<DataGrid::Column> columns = lineColumns();        // a read-only tick box stays as it is
        columns.last().readOnly = true;
        grid->setColumns(columns);
        click(2, "sfxz");
        press(Qt::Key_Space);
        press(Qt::Key_Up);
        QCOMPARE(db.scalar("select sfxz from lines where spbh = '80003'").toBool(), true);
        QCOMPARE(ds->state(), DataSet::State::Browse);
        // Four toggles so far: one by click, one by the space bar, then one off and one on. The
        // click and the key on the read-only box must not add to them.
        QCOMPARE(toggled.size(), 4);
    }

    // The button belongs to the code column and is there on the current row alone. Where in the
    // cell the mouse lands decides what happens: near the left edge it just moves there, at the
    // right edge it presses the button.
    void theEllipsisButtonSignalsItsField()
    {
        openLines("('80001', '上衣', 1, 10, 10), ('80002', '裤子', 2, 20, 40)");
        grid->setEditing(true);
        grid->setRowSelect(false);
        QSignalSpy clicked(grid.get(), &DataGrid::ellipsisClicked);
        grid->setCurrentCell(1, "spmc");
        const QRect code = grid->visualRect(cell(1, "spbh"));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, code.topLeft() + QPoint(4, code.height() / 2));
        QCOMPARE(clicked.size(), 0);                            // the text part of the cell only moves there
        QCOMPARE(grid->currentIndex(), cell(1, "spbh"));

        // The handler of the signal will want to read or replace the code, so the editor's text
        // must be in the dataset before the signal comes.
        type("9");                                              // an edit in progress is taken first
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(code.right() - 3, code.center().y()));
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked.first().first().toString(), QString("spbh"));
        QCOMPARE(ds->text("spbh"), QString("9"));
        QCOMPARE(ds->row(), 1);

        // The same spot on a row that was not current is a plain move. It leaves row 1, which
        // posts the typed 9, and the signal count stays at 1.
        const QRect other = grid->visualRect(cell(0, "spbh"));   // no button on other rows
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(other.right() - 3, other.center().y()));
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(stored("select spbh from lines where spmc = '裤子'"), QString("9"));
    }

    // Grid and dataset share one current row: locate() moves the grid, a click moves the dataset.
    // A Freeze suspends the first direction so that a loop over the rows does not drag the grid
    // along.
    void theGridFollowsTheDataSetUnlessFrozen()
    {
        openLines("('80001', '上衣', 1, 10, 10), ('80002', '裤子', 2, 20, 40), ('80003', '帽子', 3, 5, 15)");
        QSignalSpy clicks(grid.get(), &DataGrid::cellClicked);
        QSignalSpy doubleClicks(grid.get(), &DataGrid::cellDoubleClicked);
        QVERIFY(ds->locate("spbh", "80003"));
        QCOMPARE(grid->currentIndex().row(), 2);
        {
            // Holds for the lifetime of the object, hence the block. While it lives the grid stays
            // on row 2; as it ends the grid goes to wherever the dataset stands.
            DataGrid::Freeze freeze(grid.get());
            double total = 0;
            for (ds->first(); !ds->eof(); ds->next())
                total += ds->number("sl");
            QCOMPARE(total, 6.0);
            QCOMPARE(grid->currentIndex().row(), 2);
            // The loop has run to the end, so this puts the dataset on a definite row, one that
            // differs from the grid's row 2 and shows that the grid catches up.
            ds->first();
        }
        QCOMPARE(grid->currentIndex().row(), 0);

        click(1, "spmc");
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(clicks.first().at(0).toInt(), 1);
        QCOMPARE(clicks.first().at(1).toString(), QString("spmc"));
        // Row 2 was not current before, so the handler of a double click can rely on the dataset
        // already being on the row that was hit.
        doubleClick(grid.get(), grid->visualRect(cell(2, "sl")).center());
        QCOMPARE(doubleClicks.size(), 1);
        QCOMPARE(doubleClicks.first().at(1).toString(), QString("sl"));
        QCOMPARE(ds->text("spbh"), QString("80003"));

        QSignalSpy menus(grid.get(), &DataGrid::contextMenuRequested);
        const QPoint at = grid->visualRect(cell(0, "dj")).center();
        // The event is sent directly, so the test does not depend on the platform turning a right
        // click into a menu request. The signal passes the global position on, which is what a
        // menu needs to open there.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid->viewport(), &menu);
        QCOMPARE(menus.size(), 1);
        QCOMPARE(menus.first().at(0).toInt(), 0);
        QCOMPARE(menus.first().at(1).toString(), QString("dj"));
        QCOMPARE(menus.first().at(2).toPoint(), grid->viewport()->mapToGlobal(at));

        grid->setColumnHidden("spmc", true);
        QVERIFY(!grid->visibleColumns().contains(grid->columnOf("spmc")));
        // Seven columns less iid, hidden from the start, and spmc.
        QCOMPARE(grid->visibleColumns().size(), 5);
    }

    void theFindDialogMovesToTheNextOrPriorMatch_data()
    {
        // Each letter in "buttons" presses one button and has one entry in "landed". Searches go
        // round the ends of the list, so a match is missed only when no cell holds the text; the
        // starting cell is tried last, as the case with a single match shows.
        QTest::addColumn<QString>("from");       // the cell clicked first
        QTest::addColumn<bool>("allColumns");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("buttons");    // n: 查找下一个, p: 查找上一个
        QTest::addColumn<QStringList>("landed"); // "row field" after each, "" when not found
        QTest::newRow("down the current column, round past the end")
            << "0 spmc" << false << QStringLiteral("上衣") << "nnn"
            << QStringList{"2 spmc", "4 spmc", "0 spmc"};
        QTest::newRow("up the current column, round past the start")
            << "0 spmc" << false << QStringLiteral("上衣") << "pp" << QStringList{"4 spmc", "2 spmc"};
        QTest::newRow("the current column only") << "0 spbh" << false << "4" << "n" << QStringList{"3 spbh"};
        // From the code of row 0 the next 4 is in the amount 40.00 of row 1, then in the code
        // 80004; going back from there leads to the amount again.
        QTest::newRow("every shown column, cell by cell")
            << "0 spbh" << true << "4" << "nnp" << QStringList{"1 je", "3 spbh", "1 je"};
        QTest::newRow("letters in either case") << "0 spbh" << false << "x0" << "n" << QStringList{"4 spbh"};
        // Finds 4000 by its thousands separator, so the search reads the formatted text of a cell
        // and not the stored number.
        QTest::newRow("as the column shows it") << "0 je" << false << "4,000" << "n" << QStringList{"3 je"};
        QTest::newRow("the only match is where the search starts")
            << "1 spmc" << false << QStringLiteral("裤") << "np" << QStringList{"1 spmc", "1 spmc"};
        QTest::newRow("nothing holds it") << "2 spmc" << true << QStringLiteral("围巾") << "np" << QStringList{"", ""};
    }

    // As the operator does it: a click on a cell, Ctrl+F, the text typed, the buttons.
    void theFindDialogMovesToTheNextOrPriorMatch()
    {
        QFETCH(QString, from);
        QFETCH(bool, allColumns);
        QFETCH(QString, text);
        QFETCH(QString, buttons);
        QFETCH(QStringList, landed);
        openLines("('80001', '上衣', 1, 10, 10), ('80002', '裤子', 2, 20, 40), ('80003', '红上衣', 3, 5, 15), "
                  "('80004', '帽子', 4, 1000, 4000), ('X0005', '上衣外套', 1, 2, 2)");
        ScriptedResponder responder;
        const QStringList start = from.split(' ');
        click(start.at(0).toInt(), start.at(1));
        QTest::keyClick(grid.get(), Qt::Key_F, Qt::ControlModifier);
        // The dialog exists from the first Ctrl+F on. It names the current column by its title,
        // which is checked against the cell clicked before.
        DataGridFindDialog *find = grid->findDialog();
        QVERIFY(find && find->isVisible());
        QCOMPARE(find->windowTitle(), QStringLiteral("查找"));
        const QString title = grid->column(grid->columnOf(start.at(1))).title;
        QCOMPARE(find->CurrentColumn->text(), QStringLiteral("当前列（%1）").arg(title));
        QVERIFY(!find->FindNext->isEnabled());                   // nothing to find yet
        (allColumns ? find->AllColumns : find->CurrentColumn)->click();
        typeText(find->Text, text);
        for (int i = 0; i < buttons.size(); ++i) {
            // Counted before each press, so every step shows by itself whether it brought a
            // message.
            const int messages = int(responder.requests.size());
            QTest::mouseClick(buttons.at(i) == 'n' ? find->FindNext : find->FindPrior, Qt::LeftButton);
            if (landed.at(i).isEmpty()) {
                QCOMPARE(responder.requests.size(), messages + 1);
                QCOMPARE(responder.lastText(), QStringLiteral("没有找到“%1”！").arg(text));
                // The start cell is still the right one to compare with, as in the case where
                // nothing is found no earlier press has moved the grid.
                QCOMPARE(grid->currentIndex(), cell(start.at(0).toInt(), start.at(1)));   // it stays
                continue;
            }
            QCOMPARE(responder.requests.size(), messages);
            const QStringList at = landed.at(i).split(' ');
            QCOMPARE(grid->currentIndex(), cell(at.at(0).toInt(), at.at(1)));
            QCOMPARE(ds->row(), at.at(0).toInt());                 // the record follows the grid
        }
        QVERIFY(find->isVisible());                               // it stays open for the next search
        find->CloseButton->click();
        QVERIFY(!find->isVisible());
    }

    // A list that fetches its rows as the operator scrolls is searched to its
    // last row, not only through the rows fetched so far.
    void theFindDialogSearchesRowsNotFetchedYet()
    {
        // A grid on a plain model, without a dataset: 10 of 100 rows are there when the search
        // starts. The local grid hides the fixture's member of the same name.
        BatchedRows rows(100, 10);
        DataGrid grid;
        grid.setColumns({{.field = "nr", .title = "序号"}, {.field = "text", .title = "内容"}});
        grid.setModel(&rows);
        grid.resize(400, 300);
        grid.show();
        grid.setCurrentIndex(rows.index(0, 1));
        QVERIFY(grid.find(QStringLiteral("第95行"), false, false));
        QCOMPARE(grid.currentIndex().row(), 95);
        // Row 95 lies in the last batch, so reaching it has fetched all the rows.
        QCOMPARE(rows.rowCount(), 100);

        BatchedRows fresh(100, 10);
        grid.setModel(&fresh);
        grid.setCurrentIndex(fresh.index(0, 1));
        // Every row holds 行, row 0 too. Landing on 99 shows that the rest was fetched before going
        // round, otherwise the search would end on row 9, the last one known.
        QVERIFY(grid.find(QStringLiteral("行"), false, true));     // up from the first row: round to the last
        QCOMPARE(grid.currentIndex().row(), 99);
        // The texts run from 0 to 99, so this one does not exist and the current row must stay
        // where it was.
        QVERIFY(!grid.find(QStringLiteral("第100行"), true, false));
        QCOMPARE(grid.currentIndex().row(), 99);
    }

    // The right-click menu holds the form's items and then "查找...".
    void theRightClickMenuOffersFind()
    {
        openLines("('80001', '上衣', 1, 10, 10), ('80002', '裤子', 2, 20, 40)");
        QMenu formMenu;
        QAction *remove = formMenu.addAction(QStringLiteral("删除一行记录"));
        // Opens the menu, takes its items and closes it again. The caller still reads and triggers
        // the items afterwards, so the actions have to outlive the closing of their menu.
        const auto rightClick = [this] {
            const QPoint at = grid->visualRect(cell(1, "spmc")).center();
            QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, at);
            // Checked first so that a platform which does open the menu by itself does not get a
            // second request.
            if (!QApplication::activePopupWidget()) {   // where the platform makes no menu event of the click
                QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
                QApplication::sendEvent(grid->viewport(), &event);
            }
            auto *shown = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QList<QAction *> items;
            if (shown) {
                items = shown->actions();
                shown->close();
            }
            return items;
        };
        QList<QAction *> items = rightClick();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first()->text(), QStringLiteral("查找..."));
        QCOMPARE(items.first()->shortcut(), QKeySequence(QKeySequence::Find));

        grid->setContextMenu(&formMenu);
        items = rightClick();
        // The form's item, a separator and the search. With no form menu there is no separator
        // either, as the single item before shows.
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.at(0), remove);
        QVERIFY(items.at(1)->isSeparator());
        items.at(2)->trigger();
        QVERIFY(grid->findDialog() && grid->findDialog()->isVisible());
        // The right click has made the name's cell current, so the dialog offers that column.
        QCOMPARE(grid->findDialog()->CurrentColumn->text(), QStringLiteral("当前列（商品名称）"));
        // The grid must not add its own items to the form's menu, or they would pile up with each
        // right click.
        QCOMPARE(formMenu.actions(), QList<QAction *>{remove});   // the form's menu is left as it was
    }

    // Every text of the dialog is Chinese, also where Qt's translations are not loaded.
    void theFindDialogSpeaksChinese()
    {
        openLines("('80001', '上衣', 1, 10, 10)");
        grid->showFindDialog();
        // Two letters in a row count as a foreign word. A single letter passes, such as the one
        // that marks a button's shortcut key.
        const QRegularExpression english("[A-Za-z]{2,}");
        // Buttons and labels are the kinds examined; other widgets leave the text empty, which
        // matches nothing and passes.
        for (const QWidget *w : grid->findDialog()->findChildren<QWidget *>()) {
            QString text;
            if (auto *b = qobject_cast<const QAbstractButton *>(w))
                text = b->text();
            else if (auto *l = qobject_cast<const QLabel *>(w))
                text = l->text();
            QVERIFY2(!english.match(text).hasMatch(), qPrintable(text));
        }
    }

    void aLookupChoosesWithEnterDoubleClickOrItsButton_data()
    {
        // "how" picks the branch in the test; a word it does not know would end in the Esc branch.
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::newRow("Enter") << "enter" << LookupDialog::Chosen;
        QTest::newRow("double click") << "double" << LookupDialog::Chosen;
        QTest::newRow("choose button") << "button" << LookupDialog::Chosen;
        QTest::newRow("cancel button") << "cancel" << LookupDialog::Cancelled;
        QTest::newRow("Esc") << "escape" << LookupDialog::Cancelled;
    }

    void aLookupChoosesWithEnterDoubleClickOrItsButton()
    {
        QFETCH(QString, how);
        QFETCH(int, result);
        db.execute("insert into lines (spbh, spmc) values ('80001', '上衣'), ('80002', '裤子')");
        // Declared before the dialog, so it outlives the grid that shows it.
        DataSet goods("qspcx", &db);
        goods.setSql("select * from lines order by spbh");
        goods.open();
        PickLookup dialog;
        dialog.grid()->setColumns({{.field = "spbh", .title = "商品编号"}, {.field = "spmc", .title = "商品名称"}});
        dialog.grid()->setDataSet(&goods);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // The list has the focus from the start, so the operator can use the arrow keys and Enter
        // without a click.
        QCOMPARE(QApplication::focusWidget(), dialog.grid());

        // Moves off the first row, so that the record read at the end is one the operator went to
        // and not the one the list opened on.
        QTest::keyClick(dialog.grid(), Qt::Key_Down);
        if (how == "enter")
            QTest::keyClick(dialog.grid(), Qt::Key_Return);
        else if (how == "double")
            doubleClick(dialog.grid(), dialog.grid()->visualRect(dialog.grid()->model()->index(1, 1)).center());
        else if (how == "button")
            dialog.chooseButton()->click();
        else if (how == "cancel")
            dialog.cancelButton()->click();
        else
            QTest::keyClick(dialog.grid(), Qt::Key_Escape);
        QCOMPARE(dialog.result(), result);
        QVERIFY(!dialog.isVisible());
        // Holds for the cancelled cases as well: the dialog does not put the row back, so a caller
        // has to look at the result before it reads the row.
        QCOMPARE(goods.text("spbh"), QString("80002"));          // the caller reads the current row
    }

    // Enter means two things here: in the search field it searches and must not choose, in the
    // list it chooses.
    void aLookupSearchesFromItsFieldAndButton()
    {
        PickLookup dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::keyClick(dialog.searchEdit(), Qt::Key_Return);
        dialog.searchButton()->click();
        // One search for the key and one for the button; a key that also pressed a default button
        // would count twice.
        QCOMPARE(dialog.searches, 2);
        QVERIFY(dialog.isVisible());
        // The grid has no dataset here. Chosen therefore does not promise a row, and callers have
        // to check for one.
        QTest::keyClick(dialog.grid(), Qt::Key_Return);          // choosing from an empty list is allowed
        QCOMPARE(dialog.result(), LookupDialog::Chosen);
    }
};

CHENGHE_DB_TEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
