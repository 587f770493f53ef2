/*
 * Checks the shared browsing window DocumentBrowser through a small returns window built on it.
 * returnsKind supplies the captions, queries, columns and callbacks, and ReturnsWindow overrides
 * two hooks, one that narrows the header query and one that runs before a slip's lines are read.
 * Headers land in dbhouse->qckhzcx and the chosen slip's lines in dbhouse->qckmxcx, and the tests
 * read both directly. Each test needs a DbFixture and a pinned clock before its Window, because
 * the kind takes its datasets from dbhouse and the form queries when it is shown.
 */
#include "core/dbware.h"
#include "dbfixture.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"
#include "responder.h"
#include "sliptest.h"
#include "documents/docbrowser.h"
#include "testmain.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using namespace SlipTest;

namespace {

// The list pointer is only captured here, not read: ReturnsWindow passes the address of a member
// that isn't constructed yet when this runs. The exporter may use it once the window is complete.
DocumentListKind returnsKind(QList<DataGrid *> *exported)
{
    DocumentListKind kind;
    kind.caption = QStringLiteral("归还");
    kind.partyLabel = QStringLiteral("客户编号或名称");
    kind.numberLabel = QStringLiteral("业务单号");
    kind.headerGroup = QStringLiteral("出库单汇总列表");
    kind.detailGroup = QStringLiteral("业务单明细列表");
    kind.linesPage = QStringLiteral("业务单明细记录");
    kind.headerExport = QStringLiteral("导出汇总");
    kind.numberField = "xsdh";
    // The brackets around the "or" terms are needed because conditions are appended as " and ..."
    // text. Without them, "and sfwc= :sfwc" would bind to the last term alone, and slips matching
    // by code or name would pass whatever their state.
    kind.headerSql = "select * from dd_ckhzb where  (khbh like :khbh or khmc like :khmc or pyzjh like :pyzjh )";
    kind.headers = dbhouse->qckhzcx;
    kind.headerColumns = {{.field = "sfxz", .title = QStringLiteral("选择"), .checkBox = true},
                          {.field = "xsdh", .title = QStringLiteral("业务单号")},
                          {.field = "sfwc", .title = QStringLiteral("是否结束")}};
    kind.lines = dbhouse->qckmxcx;
    // The placeholder must carry the name given in linesParam, and the same holds for feesSql and
    // feesParam below.
    kind.linesSql = "select * from dd_ckmxb where xsdh= :xsdh order by iid ";
    kind.linesParam = "xsdh";
    // ghsl is the one column not marked read-only, so with linesEditable set it is the only one a
    // user can type into.
    kind.lineColumns = {{.field = "spbh", .readOnly = true},
                        {.field = "sl", .readOnly = true},
                        {.field = "ghsl", .title = QStringLiteral("归还数量")}};
    kind.linesEditable = true;
    kind.fees = dbhouse->qqt;
    kind.feesSql = "select * from x_qtfyb where djh= :djh order by iid ";
    kind.feesParam = "djh";
    kind.feeColumns = {{.field = "fymc"}, {.field = "je"}};
    kind.feeMenu = false;
    // Reports that no customer was taken and never calls the callback, so these tests run without
    // a customer search.
    kind.lookUpParty = [](const QString &, QWidget *, const std::function<void(const DataSet &)> &) {
        return LookupOutcome::NotTaken;
    };
    kind.partyName = "khmc";
    kind.filter.dateCaption = QStringLiteral("租赁日期从");
    // Without the remark filter the window creates no Edit5. With requiredDates an empty date is
    // an error here and doesn't mean an open end.
    kind.filter.remark = false;
    kind.filter.requiredDates = true;
    // 30 days back from the pinned 2026-05-10 gives 2026-04-10 as the first day.
    kind.openingDays = 30;
    // Notes which grid was to be exported instead of writing anything, so a test can compare the
    // grids in the order of the clicks.
    kind.exporter = [exported](DataGrid *grid) { exported->append(grid); };
    return kind;
}

// A window of its own on the browsing list: a condition of its own, and
// the returned quantities filled in before a slip's lines show.
class ReturnsWindow : public DocumentBrowser
{
public:
    QComboBox *ComboBox1;
    QPushButton *spSkinButton2;
    QList<DataGrid *> exported;
    // The slip numbers handed to beforeLines, in order of call; a repeated or unwanted call would
    // show up as an extra entry.
    QStringList prepared;

    // ComboBox1 has no value until the body sets it, so restrictHeaders must not run before that.
    // The base constructor couldn't reach the overrides anyway, since virtual calls made there
    // stay in the base class; the first query therefore belongs after construction.
    ReturnsWindow()
        : DocumentBrowser(returnsKind(&exported), nullptr)
    {
        ComboBox1 = new QComboBox(GroupBox1);
        ComboBox1->addItems({QStringLiteral("所有"), QStringLiteral("是"), QStringLiteral("否")});
        filterGrid->addWidget(ComboBox1, 1, 5);
        spSkinButton2 = command("spSkinButton2", QStringLiteral("结束状态设置"));
        placeCommands({spSkinButton5, spSkinButton2, spSkinButton3, spSkinButton7, spSkinButton4});
    }

protected:
    // Adds its condition to the header query only when a state is chosen. 所有 adds neither text nor
    // parameter, so slips of both states remain.
    void restrictHeaders(DataSet &headers) override
    {
        if (ComboBox1->currentText() != QStringLiteral("所有")) {
            headers.addSql(" and sfwc= :sfwc ");
            headers.setParam("sfwc", ComboBox1->currentText());
        }
    }
    // Fills the returned quantity from the rented one where it is still 0, so a quantity entered
    // earlier survives: a line with sl 5 and ghsl 0 becomes 5, while one with ghsl 2 keeps 2. It
    // writes to the database, so it has to run before the lines are read for the grid to show the
    // result.
    void beforeLines(const QString &number) override
    {
        prepared << number;
        dbhouse->adoconn.execute("update dd_ckmxb set ghsl=sl where xsdh= :xsdh and ghsl= :t1",
                                 {{"xsdh", number}, {"t1", 0}});
    }
};

struct Window
{
    // A QPointer, so the destructor can tell whether the form is still there and never deletes it
    // twice.
    QPointer<ReturnsWindow> form = new ReturnsWindow;
    Window()
    {
        // The clicks aim at cell rectangles, so the window needs room for its rows and columns and
        // has to be on screen first.
        form->resize(1000, 700);
        form->show();
        if (!QTest::qWaitForWindowExposed(form))
            qWarning("the list was not shown");
    }
    ~Window()
    {
        if (form) {
            form->close();
            delete form;
        }
    }
    ReturnsWindow *operator->() const { return form; }
    void click(DataGrid *grid, int row, const QString &field) const
    {
        // visualRect gives viewport coordinates, so the click goes to the viewport and not to the
        // grid itself. The row must be in view for the rectangle to be usable.
        const QRect cell = grid->visualRect(grid->model()->index(row, grid->columnOf(field)));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
};

// Three slips of the last month, one ended, each with one line of 5.
void storeSlips()
{
    storeSlip("CK1", at(1), "K001", QStringLiteral("总仓"));
    storeSlip("CK2", at(2), "K002", QStringLiteral("总仓"), {{"sfwc", QStringLiteral("是")}});
    // 40 days back is 2026-03-31, before the opening range, so the first list holds CK1 and CK2
    // but not this slip.
    storeSlip("CK3", at(40), "K001", QStringLiteral("总仓"));
    for (const char *slip : {"CK1", "CK2", "CK3"})
        storeLine(slip, "80001", 5, QStringLiteral("总仓"));
}

// Asks the database and not the window's dataset, so it also shows slips whose lines were never
// opened. One line per slip makes a single value enough.
QString returned(const QString &slip)
{
    return DataSet::textOf(dbhouse->adoconn.scalar("select ghsl from dd_ckmxb where xsdh= :x", {{"x", slip}}));
}

}

class TestDocBrowser : public QObject
{
    Q_OBJECT

private slots:
    // The fields the kind asks for, its range, its own condition and commands.
    void theKindShapesTheFilterBar()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        storeSlips();
        ScriptedResponder responder;
        Window window;
        QCOMPARE(window->Edit2->text(), QString("2026-04-10"));
        QCOMPARE(window->Edit3->text(), QString("2026-05-10"));
        QVERIFY(!window->Edit5);
        QVERIFY(!window->findChild<QLineEdit *>("Edit5"));
        QVERIFY(!window->N1);
        QVERIFY(!window->findChild<QComboBox *>("cbck"));
        QVERIFY(!window->findChild<QPushButton *>("spSkinButton1"));
        QStringList labels;
        // Collects the label texts to show that the kind's date caption replaces the usual one and
        // doesn't stand beside it.
        for (const QLabel *label : window->GroupBox1->findChildren<QLabel *>())
            labels << label->text();
        QVERIFY(labels.contains(QStringLiteral("租赁日期从")));
        QVERIFY(!labels.contains(QStringLiteral("登记日期从")));
        QCOMPARE(numbers(*dbhouse->qckhzcx), (QStringList{"CK1", "CK2"}));

        // Choosing a state is followed by the query button, which rebuilds the query and asks
        // restrictHeaders again; CK2 is ended, so CK1 alone remains.
        window->ComboBox1->setCurrentText(QStringLiteral("否"));
        window->spSkinButton5->click();
        QCOMPARE(numbers(*dbhouse->qckhzcx), QStringList{"CK1"});

        window->spSkinButton3->click();
        window->spSkinButton7->click();
        QCOMPARE(window->exported, (QList<DataGrid *>{window->dbgrid3, window->DBGrid2}));
        QCOMPARE(responder.texts(), QStringList());
    }

    void requiredDatesAreNotLeftOpen_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("told");
        // The message quotes the text as typed, so an empty date appears as an empty pair of
        // quotes.
        QTest::newRow("no start") << "" << "2026-05-10" << QStringLiteral("“”不是有效的日期，格式如：2028-09-01");
        QTest::newRow("no end") << "2026-01-01" << "" << QStringLiteral("“”不是有效的日期，格式如：2028-09-01");
        QTest::newRow("no date") << "2026-01-01" << "5月" << QStringLiteral("“5月”不是有效的日期，格式如：2028-09-01");
    }

    void requiredDatesAreNotLeftOpen()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, told);
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        storeSlips();
        Window window;
        ScriptedResponder responder;
        window->Edit2->setText(from);
        window->Edit3->setText(to);
        window->spSkinButton5->click();
        QCOMPARE(responder.texts(), QStringList{told});
        // Showing the window had already opened the list, so an inactive dataset means the refused
        // query closed it and no old slips stay on screen.
        QVERIFY(!dbhouse->qckhzcx->isActive());
    }

    // The step before the lines runs for the first slip of a query and for a
    // clicked slip, before their lines are read.
    void theStepBeforeTheLinesRunsFirst()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        storeSlips();
        Window window;
        QCOMPARE(window->prepared, QStringList{"CK1"});
        QCOMPARE(dbhouse->qckmxcx->text("ghsl"), QString("5"));
        // CK2 is listed but not yet chosen, so its quantity must still be 0; the step runs for one
        // slip at a time and not for the whole list.
        QCOMPARE(returned("CK2"), QString("0"));

        window.click(window->dbgrid3, 1, "xsdh");
        QCOMPARE(window->prepared, (QStringList{"CK1", "CK2"}));
        QCOMPARE(dbhouse->qckmxcx->text("xsdh"), QString("CK2"));
        QCOMPARE(dbhouse->qckmxcx->text("ghsl"), QString("5"));

        // A query that finds no slip must not call the step, or prepared would gain a third entry.
        window->Edit1->setText("nothing");
        window->spSkinButton5->click();
        QCOMPARE(window->prepared, (QStringList{"CK1", "CK2"}));
    }

    // Ticks are clicked in the header grid and stay on this PC; the line
    // grid edits only the columns the kind leaves writable.
    void ticksAndTheEditableLineGrid()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        storeSlips();
        Window window;
        window.click(window->dbgrid3, 1, "sfxz");
        QVERIFY(dbhouse->qckhzcx->value(1, "sfxz").toBool());
        QVERIFY(!dbhouse->qckhzcx->value(0, "sfxz").toBool());
        // Moves off the ticked row before counting, so a tick that was written to the table on
        // leaving the row would be found too.
        window.click(window->dbgrid3, 0, "xsdh");
        QCOMPARE(dbhouse->adoconn.scalar("select count(*) from dd_ckhzb where sfxz= :t", {{"t", true}}).toInt(), 0);
        QVERIFY(!(window->dbgrid3->model()->flags(window->dbgrid3->model()->index(0, window->dbgrid3->columnOf("xsdh")))
                  & Qt::ItemIsEditable));

        const QAbstractItemModel *lines = window->DBGrid2->model();
        QVERIFY(lines->flags(lines->index(0, window->DBGrid2->columnOf("ghsl"))) & Qt::ItemIsEditable);
        QVERIFY(!(lines->flags(lines->index(0, window->DBGrid2->columnOf("sl"))) & Qt::ItemIsEditable));
        // The grid with an editable column must let single cells be chosen, while the header grid
        // selects whole rows.
        QVERIFY(!window->DBGrid2->rowSelect());
        QVERIFY(window->dbgrid3->rowSelect());
    }
};

CHENGHE_DB_TEST_MAIN(TestDocBrowser)
#include "tst_docbrowser.moc"
