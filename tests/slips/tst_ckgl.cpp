/*
 * Drives the slip list window through its own buttons, grids and filter fields, then checks the
 * shared data sets behind it, the rows left in the database and the messages shown. A test first
 * sets up the database, the pinned day and the stored slips, and only then opens the window,
 * because opening it already runs a query. Messages and questions go to a scripted responder whose
 * answers are queued before the click that raises them, while the editor and the customer lookup
 * are operated inside withModal. The window, the data sets of dbhouse, SelectedDocNo and
 * EditingReservation are shared state, so a test sets the globals it relies on itself.
 */
#include "core/dbware.h"
#include "core/main.h"
#include "dbfixture.h"
#include "formdriver.h"
#include "mainwindowfixture.h"
#include "masterdata/dckhtqb.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/imaging/pictureview.h"
#include "platform/ui/datagrid.h"
#include "responder.h"
#include "sliptest.h"
#include "slips/ckgl.h"
#include "slips/slipstore.h"
#include "slips/slipwindows.h"
#include "slips/xzgk.h"
#include "testmain.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QWheelEvent>

using namespace SlipTest;

namespace {

// Reads the first column of each row through adoconn, the connection that holds the stored slips.
// The working() helper reads the editor's working tables through adobd instead, so the two
// together tell apart what was stored from what is merely being edited.
QStringList shared(const QString &sql)
{
    QStringList values;
    QSqlQuery rows = dbhouse->adoconn.run(sql);
    while (rows.next())
        values << DataSet::textOf(rows.value(0));
    return values;
}

// The slip list as the main window shows it.
struct ListWindow
{
    // A guarded pointer, because closing the window may destroy it: in the main window test the
    // form is gone once deferred deletes are delivered. The destructor can therefore test it and
    // does nothing for a window that no longer exists.
    QPointer<TFormckgl> form = new TFormckgl;

    ListWindow()
    {
        form->resize(1200, 760);
        form->show();
        form->activateWindow();
        // Keyboard focus and key clicks need an active window. A failure to activate gives just a
        // warning, so that tests which do without the keyboard can still run.
        if (!QTest::qWaitForWindowActive(form))
            qWarning("the slip list did not become active");
    }
    // Closes before deleting so that the form's own close handling runs while the object is whole.
    // If the close already destroyed it, the guarded pointer is null and the delete does nothing.
    ~ListWindow()
    {
        if (form) {
            form->close();
            delete form;
        }
    }
    TFormckgl *operator->() const { return form; }
    // Gives an empty list both for a query without rows and for a closed data set. A test that
    // must tell these apart checks isActive() as well, as aBadDateStopsTheQuery does.
    QStringList listed() const { return numbers(*dbhouse->qckhzcx); }
    // The slip under the cursor of the header data set, which can differ from SelectedDocNo: keys
    // and wheel move this one, a click moves both.
    QString current() const { return dbhouse->qckhzcx->text("xsdh"); }

    // Sends a real mouse click to the middle of the cell, so the grid's click handling runs and
    // not just a change of row. The cell must be scrolled into view, since visualRect gives a
    // position relative to the viewport and a hidden row would be missed.
    void click(DataGrid *grid, int row, const QString &field) const
    {
        const QRect cell = grid->visualRect(grid->model()->index(row, grid->columnOf(field)));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Sets all six filters each time, so nothing typed for an earlier query carries over into this
    // one. The fields alone change nothing in the list; the click at the end runs the query. The
    // warehouse goes in as edited text, which also allows names that are not in the box.
    void query(const QString &from, const QString &to, const QString &customer = {}, const QString &number = {},
               const QString &remark = {}, const QString &warehouse = QStringLiteral("所有")) const
    {
        form->Edit2->setText(from);
        form->Edit3->setText(to);
        form->Edit4->setText(customer);
        form->Edit1->setText(number);
        form->Edit5->setText(remark);
        form->cbck->setEditText(warehouse);
        form->spSkinButton5->click();
    }
};

// Five slips around the default range: two of today (one stored with a
// time), the oldest day the list opens on, the day before it, and one without
// customer columns.
void storeRangeSlips()
{
    // With the day pinned to 2026-05-10, at(180) is 2025-11-11 and at(181) is 2025-11-10, so these
    // two slips stand on either side of the opening range's first day. The dates are also visible
    // in the slip numbers, which makes the expected lists readable.
    storeSlip("CK2605100010001", at(0), "K001", QStringLiteral("总仓"), {{"bzsm", QStringLiteral("婚礼演出")}});
    storeSlip("CK2605100010002", at(0, QTime(15, 30)), "K002", QStringLiteral("分仓"));
    storeSlip("CK2511110010001", at(180), "K004", QStringLiteral("总仓"));
    storeSlip("CK2511100010001", at(181), "K001", QStringLiteral("总仓"));
    // Yesterday's date puts this slip well inside the default range, so its absence from a result
    // can come only from the missing customer and not from the dates.
    storeSlip("CK2605090020001", at(1), {}, QStringLiteral("总仓"));
}

// What a delete may touch, to compare before and after: each table's rows,
// their columns joined by "|".
QStringList deleteState()
{
    // The order column makes two readings comparable: without it the database could return the
    // same rows in another sequence. Lines, files and fees are ordered by iid, the others by their
    // key columns. Columns outside this list, such as sfzdrk of a slip header, can change without
    // the comparison noticing.
    const struct
    {
        const char *table;
        const char *columns;
        const char *order;
    } touched[] = {{"dd_khmcb", "khbh, ye", "khbh"},   {"dd_kcb", "spbh, ckmc, kcsl", "spbh, ckmc"},
                   {"dd_ddhzb", "sfwc", "xsdh"},       {"dd_ddmxb", "sfwc", "iid"},
                   {"dd_hkb", "zddh", "zddh"},         {"dd_ckwjb", "xsdh", "iid"},
                   {"dd_ckmxb", "xsdh", "iid"},        {"dd_ckhzb", "xsdh", "xsdh"},
                   {"x_qtfyb", "djh", "iid"}};
    QStringList state;
    for (const auto &t : touched) {
        QStringList rows;
        QSqlQuery query = dbhouse->adoconn.run(QString("select %1 from %2 order by %3").arg(t.columns, t.table, t.order));
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < query.record().count(); ++i) {
                const QVariant value = query.value(i);
                // Numbers go through double so that 7 and 7.0000 give the same text, whatever
                // decimal form the database returns. A null must stay out of that conversion,
                // because it would turn into 0: K004, stored without a balance, has to read
                // "K004|" and not "K004|0".
                const bool text = value.isNull() || value.typeId() == QMetaType::QString;
                values << DataSet::textOf(text ? value : QVariant(value.toDouble()));
            }
            rows << values.join('|');
        }
        state << QString::fromLatin1(t.table) + ": " + rows.join(',');
    }
    return state;
}

// A member's slip that took over a reservation: lines in two warehouses and
// one of goods without stock there, two receipts (one drawn on the balance),
// a file and two fees; and another slip of 李四 with a receipt of its own.
void storeSlipToDelete()
{
    // The reservation is stored as already taken, in its header and in both of its lines, so that
    // a delete has something to reopen.
    addReservation("DD2605070010001", 3, QStringLiteral("是"));
    storeSlip("CK2605100010001", at(0), "K001", QStringLiteral("总仓"), {{"yddjh", "DD2605070010001"}});
    // These lines take 2 of 80001 from one warehouse and 3 from the other. With stock of 10 and 4
    // a correct return gives 12 and 7, while a return to a single warehouse would give 15 or 9.
    // Goods 80004 have no stock row at all, which shows whether the delete would create one.
    storeLine("CK2605100010001", "80001", 2, QStringLiteral("总仓"));
    storeLine("CK2605100010001", "80001", 3, QStringLiteral("分仓"));
    storeLine("CK2605100010001", "80004", 1, QStringLiteral("总仓"));
    storeFee("CK2605100010001", QStringLiteral("运费"), 30);
    storeFee("CK2605100010001", QStringLiteral("清洗费"), 20);
    insert("dd_ckwjb", {{"xsdh", "CK2605100010001"}, {"wjmc", QStringLiteral("合同")}});
    // The last argument says whether the receipt was drawn on the member's balance. It is separate
    // from the customer, so one member can have receipts of both kinds.
    const auto receipt = [](const char *number, const char *slip, const char *customer, double amount,
                            const QString &member) {
        insert("dd_hkb", {{"zddh", number}, {"qkdh", slip}, {"bz", QStringLiteral("应收款")}, {"khbh", customer},
                          {"hkje", amount}, {"sffy", member}});
    };
    // Of the two receipts just the first, 100, was drawn on the balance. Deleting the slip must
    // raise K001 from 300 to 400; 450 would mean that the cash receipt was counted too.
    receipt("CW2605100010001", "CK2605100010001", "K001", 100, QStringLiteral("是"));
    receipt("CW2605100010002", "CK2605100010001", "K001", 50, QStringLiteral("否"));
    storeSlip("CK2605100010002", at(0), "K002", QStringLiteral("总仓"));
    storeLine("CK2605100010002", "80002", 4, QStringLiteral("总仓"));
    storeFee("CK2605100010002", QStringLiteral("运费"), 10);
    // Names K001 although the slip belongs to K002. A delete that collected receipts by customer
    // instead of by slip would remove this one as well and return another 70.
    receipt("CW2605100010003", "CK2605100010002", "K001", 70, QStringLiteral("是"));
}

}

// Each test builds its own database and window, so the tests do not depend on each other's order.
// Where a slot ending in _data exists, QtTest runs the test of the same name once per row of it,
// with fresh fixtures each time.
class TestCkgl : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this once, before the first test. The registration therefore has to outlast the
    // fixtures that are built and torn down afterwards.
    void initTestCase() { RegisterSlipWindows(); }

    // The two rows are object names of commands in the main window, one from the menu and one from
    // the navigation. Both must lead to the same window in the same state.
    void opensFromTheMainWindowAndReturnCloses_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("menu 租赁业务管理") << "s_ckdgl";
        QTest::newRow("navigation 租赁业务登记") << "spSkinButton3";
    }

    // It opens on the slips of the last 180 days in every warehouse.
    void opensFromTheMainWindowAndReturnCloses()
    {
        QFETCH(QString, command);
        // Takes the place of DbFixture here, since this test needs a whole main window. The slips
        // are stored before the login below, because the command opens the list and the list
        // queries at once.
        MainWindowFixture fixture;
        PinnedClock clock;
        addShop();
        storeRangeSlips();
        ScriptedResponder responder;
        LogInAsAdminAndRun(fixture, command);

        QVERIFY(Formckgl);
        QPointer<TFormckgl> form = Formckgl;
        // Formckgl is cleared when the window goes away, so the test keeps a guarded pointer of
        // its own to see that the object itself was destroyed.
        QVERIFY(IsTheMaximizedChild(form));
        QCOMPARE(form->windowTitle(), QStringLiteral("业务单管理"));
        QCOMPARE(form->Edit2->text(), QString("2025-11-11"));
        QCOMPARE(form->Edit3->text(), QString("2026-05-10"));
        QStringList warehouses;
        for (int i = 0; i < form->cbck->count(); ++i)
            warehouses << form->cbck->itemText(i);
        QCOMPARE(warehouses, (QStringList{QStringLiteral("所有"), QStringLiteral("分仓"), QStringLiteral("总仓")}));
        QCOMPARE(form->cbck->currentText(), QStringLiteral("所有"));
        // The slip of 2025-11-11 is in, which shows that the first day of the range counts. The
        // one of 2025-11-10 is out by date, and yesterday's slip is out because it has no
        // customer.
        QCOMPARE(numbers(*dbhouse->qckhzcx), (QStringList{"CK2511110010001", "CK2605100010001", "CK2605100010002"}));
        QVERIFY(dbhouse->qckmxcx->isActive());
        QVERIFY(dbhouse->qqt->isActive());

        form->spSkinButton4->click();
        // The test runs no event loop at this point, so a deletion that the close only scheduled
        // would stay pending. Delivering the deferred deletes by hand makes the checks below see
        // the final state.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(form.isNull());
        QVERIFY(!Formckgl);
        QVERIFY(Formmain->MdiArea->subWindowList().isEmpty());
        // The three data sets belong to dbhouse and outlive the window, so closing the window has
        // to close them too.
        for (DataSet *closed : {dbhouse->qckhzcx, dbhouse->qckmxcx, dbhouse->qqt})
            QVERIFY(!closed->isActive());
        QCOMPARE(responder.texts(), QStringList());
    }

    // ---- Query ---------------------------------------------------------------

    void theFiltersSelect_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QStringList>("listed");
        const QString all = QStringLiteral("所有");
        const QStringList today{"CK2605100010001", "CK2605100010002"};
        // Each row varies one filter and leaves the others open, so that a failure points to the
        // filter at fault. The expected slips are in the order of their numbers, which is also the
        // order of the list.
        QTest::newRow("default range, the last day whatever its time")
            << "2025-11-11" << "2026-05-10" << "" << "" << "" << all
            << QStringList{"CK2511110010001", "CK2605100010001", "CK2605100010002"};
        // An end date without a time covers that whole day: compared as midnight, "2026-05-10"
        // would lose the slip of 15:30. The next row types a time as well, 12:00, and there that
        // same slip has to drop out.
        QTest::newRow("one day, a slip stored at 15:30 included") << "2026-05-10" << "2026-05-10" << "" << "" << ""
                                                                 << all << today;
        QTest::newRow("to a date and time typed") << "2026-05-10" << "2026-05-10 12:00:00" << "" << "" << "" << all
                                                  << QStringList{"CK2605100010001"};
        QTest::newRow("no dates: every date, never a slip without customer")
            << "" << "" << "" << "" << "" << all
            << QStringList{"CK2511100010001", "CK2511110010001", "CK2605100010001", "CK2605100010002"};
        QTest::newRow("number anywhere") << "" << "" << "" << "0510" << "" << all << today;
        QTest::newRow("customer code from its start") << "" << "" << "K00" << "" << "" << all
                                                      << QStringList{"CK2511100010001", "CK2511110010001",
                                                                     "CK2605100010001", "CK2605100010002"};
        // "001" occurs inside K001 but does not begin it, so the code is matched from its start.
        // Names and pinyin initials, looked up from the same field, are matched anywhere: "s"
        // finds zs and ls but not zxm.
        QTest::newRow("customer code not inside") << "" << "" << "001" << "" << "" << all << QStringList{};
        QTest::newRow("customer name inside") << "" << "" << QStringLiteral("小明") << "" << "" << all
                                              << QStringList{"CK2511110010001"};
        QTest::newRow("pinyin initials inside") << "" << "" << "s" << "" << "" << all
                                                << QStringList{"CK2511100010001", "CK2605100010001",
                                                               "CK2605100010002"};
        QTest::newRow("remark inside") << "" << "" << "" << "" << QStringLiteral("演出") << all
                                       << QStringList{"CK2605100010001"};
        QTest::newRow("a warehouse") << "" << "" << "" << "" << "" << QStringLiteral("分仓")
                                     << QStringList{"CK2605100010002"};
        // The text is part of both warehouse names and equal to neither. An empty result shows
        // that the warehouse is compared as a whole and that an unknown name does not fall back to
        // all warehouses.
        QTest::newRow("a name that is no warehouse") << "" << "" << "" << "" << "" << QStringLiteral("仓")
                                                     << QStringList{};
    }

    void theFiltersSelect()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, customer);
        QFETCH(QString, number);
        QFETCH(QString, remark);
        QFETCH(QString, warehouse);
        QFETCH(QStringList, listed);
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        storeRangeSlips();
        // Set before the window opens, so the check at the end covers the opening query as well as
        // the one under test.
        SelectedDocNo = "CK2605100010002";
        ListWindow window;
        ScriptedResponder responder;
        window.query(from, to, customer, number, remark, warehouse);
        QCOMPARE(window.listed(), listed);
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(SelectedDocNo, QString("CK2605100010002"));   // the query leaves it
    }

    // A date that is none stops the query with a message; the header list stays
    // empty until a query succeeds, lines and fees keep what they showed.
    void aBadDateStopsTheQuery()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        storeRangeSlips();
        // The list opens on its first slip, the oldest in range, and this is that slip's line. It
        // gives the line grid something to keep when the query fails.
        storeLine("CK2511110010001", "80001", 1, QStringLiteral("总仓"));
        ListWindow window;
        ScriptedResponder responder;
        window.query("2026-13-01", "2026-05-10");
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("“2026-13-01”不是有效的日期，格式如：2028-09-01")});
        QVERIFY(!dbhouse->qckhzcx->isActive());
        QCOMPARE(numbers(*dbhouse->qckmxcx), QStringList{"CK2511110010001"});
        // With the header list closed there is no current row for change or delete to act on. The
        // count of one below is the date message alone, so neither button has asked or reported
        // anything.
        window->spSkinButton6->click();   // no row: nothing, silently
        window->spSkinButton1->click();
        QCOMPARE(responder.requests.size(), 1);
        // Empty dates are valid and mean no limit, so the list recovers: four of the five slips
        // are shown, all but the one without a customer.
        window.query("", "");
        QCOMPARE(window.listed().size(), 4);
    }

    // ---- Rows clicked ------------------------------------------------------

    // A click on a header row loads its lines and fees; the keys and the wheel
    // move the row only. The fee grid's wheel scrolls, it moves no row.
    void aClickLoadsTheSlipsLinesAndFees()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        storeRangeSlips();
        // storeLine sets the amount to quantity times 20, which gives the footers expected below:
        // 20 for this slip, and 40 + 60 = 100 for the two lines of the next. The fees of 30 and 20
        // add up to 50.
        storeLine("CK2511110010001", "80001", 1, QStringLiteral("总仓"));
        storeLine("CK2605100010001", "80002", 2, QStringLiteral("总仓"));
        storeLine("CK2605100010001", "80003", 3, QStringLiteral("分仓"));
        storeFee("CK2605100010001", QStringLiteral("运费"), 30);
        storeFee("CK2605100010001", QStringLiteral("清洗费"), 20);
        // Emptied so that the number found after the click can only have come from that click.
        SelectedDocNo.clear();
        ListWindow window;
        QCOMPARE(numbers(*dbhouse->qckmxcx, "spbh"), QStringList{"80001"});   // the first slip's
        QCOMPARE(window->DBGrid2->footerText(window->DBGrid2->columnOf("je")), QString("20"));

        window.click(window->dbgrid3, 1, "khmc");
        QCOMPARE(SelectedDocNo, QString("CK2605100010001"));
        QCOMPARE(numbers(*dbhouse->qckmxcx, "spbh"), (QStringList{"80002", "80003"}));
        QCOMPARE(numbers(*dbhouse->qqt, "fymc"), (QStringList{QStringLiteral("运费"), QStringLiteral("清洗费")}));
        QCOMPARE(window->DBGrid2->footerText(window->DBGrid2->columnOf("je")), QString("100"));
        QCOMPARE(window->DBGridEh1->footerText(window->DBGridEh1->columnOf("je")), QString("50"));

        window->dbgrid3->setFocus();
        QTest::keyClick(window->dbgrid3, Qt::Key_Down);
        QCOMPARE(window.current(), QString("CK2605100010002"));
        const QPoint where = window->dbgrid3->visualRect(window->dbgrid3->currentIndex()).center();
        // A delta of 120 is one notch of the wheel. The key press went down one row, so the notch
        // up must return to the clicked slip and the notch down must leave it again. Both events
        // are sent to the viewport, where a real wheel event would arrive.
        QWheelEvent up(where, window->dbgrid3->viewport()->mapToGlobal(where), {}, {0, 120}, Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(window->dbgrid3->viewport(), &up);
        QCOMPARE(window.current(), QString("CK2605100010001"));
        QWheelEvent down(where, window->dbgrid3->viewport()->mapToGlobal(where), {}, {0, -120}, Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(window->dbgrid3->viewport(), &down);
        QCOMPARE(window.current(), QString("CK2605100010002"));
        // The cursor now stands on the second slip of today, yet the selection, the lines and the
        // fees still belong to the clicked one. Loading on each cursor move would break this.
        QCOMPARE(SelectedDocNo, QString("CK2605100010001"));
        QCOMPARE(numbers(*dbhouse->qckmxcx, "spbh"), (QStringList{"80002", "80003"}));

        // The fee grid is on the other page, which has to be in front for the wheel to reach a
        // visible grid.
        window->pg1->setCurrentIndex(1);
        QApplication::sendEvent(window->DBGridEh1->viewport(), &down);
        QCOMPARE(dbhouse->qqt->row(), 0);
    }

    // A click on a line shows its goods' first picture, or clears the box.
    void aClickedLineShowsItsGoodsPicture()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        storeSlip("CK2605100010001", at(0), "K001", QStringLiteral("总仓"));
        storeLine("CK2605100010001", "80001", 1, QStringLiteral("总仓"));
        storeLine("CK2605100010001", "80002", 1, QStringLiteral("总仓"));
        QDir(fixture.folder()).mkpath("path/80001");
        QImage picture(8, 6, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(fixture.file("path/80001/1.jpg"), "JPEG"));
        // The stored path uses backslashes while the file was written with forward slashes, so the
        // program has to translate the path before it can open the picture.
        insert("dd_sptpb", {{"spbh", "80001"}, {"strpath", "path\\80001\\1.jpg"}});
        ListWindow window;
        window.click(window->DBGrid2, 0, "spmc");
        // Compares the size and not the pixels, because JPEG is lossy and the red need not come
        // back exactly. The second click goes to goods without a picture, so the first picture
        // must not remain.
        QCOMPARE(window->image88->image().size(), QSize(8, 6));
        window.click(window->DBGrid2, 1, "spmc");
        QVERIFY(window->image88->isEmpty());
    }

    // The customer's ">>>" puts the name of the customer found or chosen into
    // the filter; the list waits for 查询.
    void theCustomerSearchFillsTheFilter_data()
    {
        // "K002" fits one customer and is taken directly. "张" fits 张三 and 张小明, so the lookup has
        // to ask. "X9" fits none and stays in the field as typed.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("lookup");
        QTest::addColumn<QString>("filter");
        QTest::newRow("one customer") << "K002" << false << QStringLiteral("李四");
        QTest::newRow("several: chosen in the lookup") << QStringLiteral("张") << true << QStringLiteral("张小明");
        QTest::newRow("none") << "X9" << false << "X9";
    }

    void theCustomerSearchFillsTheFilter()
    {
        QFETCH(QString, typed);
        QFETCH(bool, lookup);
        QFETCH(QString, filter);
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        storeRangeSlips();
        ListWindow window;
        const QStringList before = window.listed();
        window->Edit4->setFocus();
        window->Edit4->setText(typed);
        // The search button is there while a customer is being looked for and hidden again
        // afterwards, so its visibility is checked on both sides of the click.
        QVERIFY(window->BitBtn4->isVisible());
        // withModal reports whether the dialog appeared. Its first function runs only then, so for
        // a single match or none the choice of K004 is skipped and the result must be false.
        const bool shown = withModal(Formdckhtqb, [](TFormdckhtqb &dialog) {
            QVERIFY(dbhouse->qkhcx->locate("khbh", "K004"));
            dialog.BitBtn1->click();
        }, [&] { window->BitBtn4->click(); });
        QCOMPARE(shown, lookup);
        QCOMPARE(window->Edit4->text(), filter);
        QVERIFY(!window->BitBtn4->isVisible());
        QCOMPARE(window.listed(), before);
        QVERIFY(!dbhouse->qkhcx->isActive());
    }

    // ---- New, change and reprint ---------------------------------------------

    // 新增 opens the editor on a new slip for the slip editor's totals; the list
    // queries again when it closes.
    void newOpensTheEditorOnANewSlip()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        ListWindow window;
        // Set to the opposite of what is needed, so the check inside the editor proves that the
        // button resets it. The editor is shared with reservations and this flag tells it which of
        // the two it is editing.
        EditingReservation = true;
        QString number;
        int lines = 0;
        QVERIFY(withModal(Formxzck, [&](TFormxzck &editor) {
            QVERIFY(!EditingReservation);
            number = editor.Edit2->text();
            lines = dbhouse->qckbd->recordCount();
            // Another PC stores a slip meanwhile.
            storeSlip("CK2605100020001", at(0), "K002", QStringLiteral("总仓"));
            // Closes the editor without saving. The slip stored by the other PC can appear in the
            // list only if the list queried again after this close, and the new slip's number must
            // not appear at all.
            editor.BitBtn9->click();
        }, [&] { window->spSkinButton2->click(); }));
        QCOMPARE(number, QString("CK2605100010001"));
        QCOMPARE(lines, 100);
        QVERIFY(!Formxzck);
        QCOMPARE(window.listed(), QStringList{"CK2605100020001"});
    }

    // The current row's slip, reached by the keys, opens with its 5 lines and
    // 2 fees in stored order and then 90 and 30 blank rows, its header as
    // stored, its reservation kept; afterwards the list returns to the slip
    // clicked last.
    void changeLoadsTheStoredSlipIntoTheEditor()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        addGoods();
        storeSlip("CK2605080010001", at(2), "K002", QStringLiteral("总仓"));
        // Gives each header column a value of its own, so that a field loaded from the wrong
        // column shows up in the comparison. The negative arguments of at() lie in the future:
        // at(-10) is 2026-05-20 and at(-12) is 2026-05-22.
        storeSlip(
            "CK2605090010001", at(1, QTime(10, 15)), "K001", QStringLiteral("分仓"),
            {{"ddbh", "Y-01"},          {"lxr", QStringLiteral("张先生")},   {"lxdh", "13800000001"},
             {"htbh", "HT-9"},          {"bzsm", QStringLiteral("婚礼")},    {"skfs", QStringLiteral("转账")},
             {"xmmc", QStringLiteral("周年演出")}, {"xmdz", QStringLiteral("大剧院")}, {"khdz", QStringLiteral("东街1号")},
             {"xmfzr", QStringLiteral("王经理")},  {"xmfzrdh", "13900001111"},        {"ts", 2},
             {"zllb", QStringLiteral("婚礼套装")}, {"dzje", 1000},                    {"fydj", QStringLiteral("金卡")},
             {"zk", 8.5},               {"yhje", 50},                        {"yhhje", 807.5},
             {"djje", 200},             {"fyye", 300},                       {"slz", 0.06},
             {"se", 48.45},             {"jshjje", 855.95},                  {"hjyskje", 600},
             {"ksrq", at(-10)},         {"jsrq", at(-12, QTime(18, 0))},     {"yddjh", "DD2605070010001"}});
        const QString number = "CK2605090010001";
        // The codes are deliberately out of order and 80001 comes twice, so sorting by goods or
        // merging equal goods would be noticed. This first line has no dates and a different xslx,
        // both of which are checked after loading.
        storeLine(number, "80003", 1, QStringLiteral("分仓"), {{"xslx", QStringLiteral("零售")}, {"sfzx", true}});
        storeLine(number, "80001", 2, QStringLiteral("分仓"), {{"drq", at(1)}, {"scrq", at(30)}, {"qx", 6}});
        storeLine(number, "80002", 3, QStringLiteral("总仓"), {{"bzsm", QStringLiteral("加长")}});
        storeLine(number, "80004", 4, QStringLiteral("分仓"));
        // The amount disagrees with the 100 that quantity, price and days would give. It must
        // arrive as 123.45, which shows that loading copies amounts.
        storeLine(number, "80001", 5, QStringLiteral("分仓"), {{"je", 123.45}});
        storeLine("CK2605080010001", "80001", 9, QStringLiteral("总仓"));
        storeFee(number, QStringLiteral("运费"), 100);
        storeFee(number, QStringLiteral("清洗费"), 0.5);
        storeFee("CK2605080010001", QStringLiteral("运费"), 7);
        ListWindow window;
        QCOMPARE(window.listed(), (QStringList{"CK2605080010001", number}));
        // The click selects the first slip and the key then moves the cursor to the second. Change
        // must open the slip under the cursor, while the return afterwards goes to the one
        // clicked.
        window.click(window->dbgrid3, 0, "khmc");
        window->dbgrid3->setFocus();
        QTest::keyClick(window->dbgrid3, Qt::Key_Down);
        QCOMPARE(window.current(), number);

        QStringList lineCodes, feeNames, header;
        QList<QVariantMap> lines, fees;
        int lineRows = 0, feeRows = 0;
        // The working tables and fields are copied out while the editor is open and compared after
        // it has closed, since the form no longer exists by then.
        QVERIFY(withModal(Formxzck, [&](TFormxzck &f) {
            QVERIFY(!EditingReservation);
            lineRows = dbhouse->qckbd->recordCount();
            feeRows = dbhouse->qqtls->recordCount();
            lines = working("dd_ckmxbls");
            fees = working("x_qtfylsb");
            header = {f.Edit1->text(),        f.Edit2->text(),          f.ddbh,
                      f.Edit21->text(),       f.Edit3->text(),          f.Edit4->text(),
                      f.Edit16->text(),       f.htbh,                   f.Edit20->text(),
                      f.skfs,                 f.Edit22->text(),         f.Edit5->text(),
                      f.ComboBox4->currentText(), f.Edit17->text(),     f.Edit23->text(),
                      f.ComboBox2->currentText(), f.Edit24->text(),     f.esffy->text(),
                      f.cbfydj->currentText(),    f.ezk->text(),        f.eyhje->text(),
                      f.eyhhje->text(),       f.edjje->text(),          f.eye->text(),
                      f.Edit25->text(),       f.Edit26->text(),         f.Edit27->text(),
                      f.ehjyskje->text(),     f.eksrq->text(),          f.ejsrq->text(),
                      f.ComboBox1->currentText(), f.eyddjh->text()};
            // The money fields go on from the loaded values.
            f.eyhje->setText("100");
            // The discount is taken off before the member rate: (1000 - 100) * 0.85 = 765, just as
            // the stored 807.5 is (1000 - 50) * 0.85. It shows that the editor calculates with the
            // loaded values and not with blank ones.
            QCOMPARE(f.eyhhje->text(), QString("765"));
            f.BitBtn9->click();
        }, [&] { window->spSkinButton6->click(); }));

        // A date at midnight is shown without a time, as 2026-05-20, and one with a time keeps it,
        // as 2026-05-22 18:00:00.
        QCOMPARE(header, (QStringList{"2026-05-09 10:15:00", number, "Y-01", "K001", QStringLiteral("张三"),
                                      QStringLiteral("张先生"), "13800000001", "HT-9", QStringLiteral("婚礼"),
                                      QStringLiteral("转账"), QStringLiteral("周年演出"), QStringLiteral("大剧院"),
                                      QStringLiteral("王经理"), "13900001111", "2", QStringLiteral("婚礼套装"),
                                      "1000", QStringLiteral("是"), QStringLiteral("金卡"), "8.5", "50", "807.5",
                                      "200", "300", "0.06", "48.45", "855.95", "600", "2026-05-20",
                                      "2026-05-22 18:00:00", QStringLiteral("分仓"), "DD2605070010001"}));
        QCOMPARE(lineRows, 95);
        QCOMPARE(feeRows, 32);
        QCOMPARE(lines.size(), 95);
        QStringList codes, kept;
        // Takes one row more than the slip has lines, so the list of codes ends with the first
        // blank row.
        for (const QVariantMap &line : lines.mid(0, 6))
            codes << DataSet::textOf(line.value("spbh"));
        QCOMPARE(codes, (QStringList{"80003", "80001", "80002", "80004", "80001", ""}));
        const QVariantMap &first = lines.at(0), &second = lines.at(1), &blank = lines.at(5);
        // The line was stored with 零售 in this column, and the load replaces it. The columns
        // checked next are carried over as they were stored.
        QCOMPARE(first.value("xslx").toString(), QStringLiteral("批发"));
        QVERIFY(first.value("sfzx").toBool());
        QVERIFY(first.value("drq").isNull());                       // no date stays none
        QCOMPARE(Sql::toDateTime(second.value("drq")), at(1));
        QCOMPARE(Sql::toDateTime(second.value("scrq")), at(30));
        QCOMPARE(second.value("qx").toInt(), 6);
        QCOMPARE(DataSet::textOf(lines.at(4).value("je")), QString("123.45"));   // copied, not recomputed
        QCOMPARE(DataSet::textOf(lines.at(2).value("bzsm")), QStringLiteral("加长"));
        QCOMPARE(DataSet::textOf(lines.at(3).value("ckmc")), QStringLiteral("分仓"));
        // Blank rows already carry the slip's number, so a row filled in later belongs to the
        // slip, but they have no quantity. A null and not 0 marks the line as unused.
        QCOMPARE(DataSet::textOf(blank.value("xsdh")), number);
        QVERIFY(blank.value("sl").isNull());
        QCOMPARE(fees.size(), 32);
        for (const QVariantMap &fee : fees.mid(0, 3))
            kept << DataSet::textOf(fee.value("fymc")) + "=" + DataSet::textOf(fee.value("je"));
        QCOMPARE(kept, (QStringList{QStringLiteral("运费=100"), QStringLiteral("清洗费=0.5"), "="}));
        QCOMPARE(DataSet::textOf(fees.at(31).value("djh")), number);

        // The list queried again and stands on the slip clicked last.
        QCOMPARE(window.listed(), (QStringList{"CK2605080010001", number}));
        QCOMPARE(window.current(), QString("CK2605080010001"));
        QVERIFY(!Formxzck);
        // Five lines of this slip and one of the other. The 90 blank rows exist in the working
        // table alone, and closing without saving leaves the stored lines untouched.
        QCOMPARE(shared("select count(*) from dd_ckmxb"), QStringList{"6"});   // the stored slip is as it was
    }

    // A warehouse or grade that is gone leaves its list without a selection.
    void aStoredNameThatIsGoneSelectsNothing()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        // Neither the warehouse nor the grade is in the tables that addShop fills, so the editor's
        // boxes have no entry to match.
        storeSlip("CK2605090010001", at(1), "K001", QStringLiteral("旧仓"), {{"fydj", QStringLiteral("钻石卡")}});
        ListWindow window;
        // Starts as a mark that no box would show, so an empty result means that the fields were
        // really read.
        QString warehouse = "?", grade = "?";
        QVERIFY(withModal(Formxzck, [&](TFormxzck &f) {
            warehouse = f.ComboBox1->currentText();
            grade = f.cbfydj->currentText();
        }, [&] { window->spSkinButton6->click(); }));
        QCOMPARE(warehouse, QString());
        QCOMPARE(grade, QString());
    }

    // A slip deleted by another PC after the list showed it is not opened.
    void aSlipDeletedMeanwhileIsNotOpened()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        storeSlip("CK2605090010001", at(1), "K001", QStringLiteral("总仓"));
        ListWindow window;
        // Deletes the header behind the window's back. The list still shows the row, so the check
        // has to be made against the database at the moment of opening.
        dbhouse->adoconn.execute("delete from dd_ckhzb");
        ScriptedResponder responder;
        QVERIFY(!withModal(Formxzck, [](TFormxzck &) {}, [&] { window->spSkinButton6->click(); }));
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("业务单CK2605090010001已不存在，可能已被删除！")});
        QCOMPARE(window.listed(), QStringList());
    }

    // ---- Delete --------------------------------------------------------------

    // Receipts go, a member's balance gets back what they drew, each line's
    // quantity goes back to stock at its own warehouse (a missing stock row is
    // not made), the reservation is open again; the other slip stays.
    void aDeleteTakesTheSlipAwayWithWhatItDid()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        addGoods();
        storeSlipToDelete();
        ListWindow window;
        QCOMPARE(window.current(), QString("CK2605100010001"));
        ScriptedResponder responder;
        // The question comes up during the click, so the answer has to be queued first.
        responder.answer(true);
        window->spSkinButton1->click();
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("您确定要删除你选择的这条记录吗？")});
        QCOMPARE(responder.requests.first().title, QStringLiteral("询问"));
        // K001 gets back the 100 drawn on the balance: 300 + 100 = 400. Stock of 80001 goes from 4
        // to 7 and from 10 to 12, and no row for 80004 appears. The reservation and both its lines
        // are open again, and what remains belongs to the second slip.
        QCOMPARE(deleteState(),
                 (QStringList{"dd_khmcb: K001|400,K002|0,K003|50,K004|",
                              QStringLiteral("dd_kcb: 80001|分仓|7,80001|总仓|12,80002|总仓|10,80003|总仓|10"),
                              QStringLiteral("dd_ddhzb: 否"), QStringLiteral("dd_ddmxb: 否,否"),
                              "dd_hkb: CW2605100010003", "dd_ckwjb: ", "dd_ckmxb: CK2605100010002",
                              "dd_ckhzb: CK2605100010002", "x_qtfyb: CK2605100010002"}));
        QCOMPARE(window.listed(), QStringList{"CK2605100010002"});
    }

    // Nothing changes when the operator says no, when the goods were put back
    // (stock would be given twice), or when a statement fails part-way.
    void aDeleteThatDoesNotHappenChangesNothing_data()
    {
        // The messages told show where each refusal comes from. A slip already put back is refused
        // before any question, and one put back while the question is open is refused after it, so
        // the state has to be checked again once the operator agrees.
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QStringList>("told");
        const QString question = QStringLiteral("您确定要删除你选择的这条记录吗？");
        const QString putBack = QStringLiteral("业务单CK2605100010001的商品已自动入库(归还)，请先在"
                                               "“业务结束状态查询(产品归还管理)”中取消入库，再删除！");
        QTest::newRow("no") << "no" << QStringList{question};
        QTest::newRow("put back") << "put back" << QStringList{putBack};
        QTest::newRow("put back by another PC after the question") << "put back meanwhile"
                                                                   << QStringList{question, putBack};
        QTest::newRow("the last statement fails") << "failing" << QStringList{question};
    }

    void aDeleteThatDoesNotHappenChangesNothing()
    {
        QFETCH(QString, situation);
        QFETCH(QStringList, told);
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        addGoods();
        storeSlipToDelete();
        // Marks the slip as put back directly in the table. The column is not part of
        // deleteState(), so calling this during the delete does not disturb the comparison at the
        // end.
        const auto putBack = [] {
            dbhouse->adoconn.execute("update dd_ckhzb set sfzdrk= :t where xsdh= :xsdh ",
                                     {{"t", QStringLiteral("是")}, {"xsdh", "CK2605100010001"}});
        };
        if (situation == "put back")
            putBack();
        ListWindow window;
        // Taken before the table is renamed below, because deleteState() reads that table too.
        const QStringList before = deleteState();
        ScriptedResponder responder;
        if (situation == "put back meanwhile") {
            // Replaces the scripted answers with a function that changes the slip while the
            // question is open and then agrees. It records the request in the same responder, so
            // the texts can be compared as in the other cases. The "no" case queues no answer, and
            // the unanswered question counts as a refusal.
            Dialogs::setResponder([&](const Dialogs::Request &request) -> QVariant {
                responder.requests.append(request);
                putBack();
                return true;
            });
        } else if (situation == "failing") {
            responder.answer(true);
            // With the fee table out of the way the delete fails when it reaches the fees.
            // Whatever it changed before that has to be rolled back.
            dbhouse->adoconn.execute("alter table x_qtfyb rename to x_qtfyb_gone");
        }
        window->spSkinButton1->click();
        if (situation == "failing") {
            // The name must be restored before deleteState() runs again. The text of the
            // database's own error is not compared, only that something follows the question.
            dbhouse->adoconn.execute("alter table x_qtfyb_gone rename to x_qtfyb");
            QVERIFY(responder.requests.size() > told.size());   // the database's refusal follows
            QCOMPARE(responder.texts().mid(0, told.size()), told);
        } else {
            QCOMPARE(responder.texts(), told);
        }
        QCOMPARE(deleteState(), before);
    }

    // Another PC deleted the slip, or saved it again, after the list showed
    // it: the delete is refused and changes nothing, so nothing is given
    // back twice.
    void aSlipChangedElsewhereIsNotDeleted_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("told");
        QTest::newRow("deleted") << "deleted" << QStringLiteral("业务单CK2605100010001已被其他电脑删除！");
        QTest::newRow("changed") << "changed"
                                 << QStringLiteral("业务单CK2605100010001已被其他电脑修改，请重新查询后再删除！");
    }

    void aSlipChangedElsewhereIsNotDeleted()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, told);
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        addGoods();
        storeSlipToDelete();
        ListWindow window;
        QCOMPARE(window.current(), QString("CK2605100010001"));
        // A second connection to the same database plays the other PC, so its changes are
        // committed independently of the window's connection and the list does not learn of them.
        Connection other("other_pc");
        other.openLike(dbhouse->adoconn);
        // The iid of the header as the list loaded it. The other PC works from the same row, so
        // its delete or save is accepted, and the window is left holding what is now out of date.
        const qlonglong iid = dbhouse->qckhzcx->integer("iid");
        if (meanwhile == "deleted")
            DeleteSlip(other, "CK2605100010001", iid);
        else
            StoreSlip(other, memberSlip("CK2605100010001", {1, 1, 1}, iid));
        // Taken after the other PC has finished, so the comparison covers the refused delete
        // alone. In the "deleted" case the balance already stands at 400; a second return would
        // make it 500 and raise the stock again.
        const QStringList before = deleteState();
        ScriptedResponder responder;
        responder.answer(true);
        window->spSkinButton1->click();
        QCOMPARE(responder.texts(), (QStringList{QStringLiteral("您确定要删除你选择的这条记录吗？"), told}));
        QCOMPARE(deleteState(), before);
    }

    // ---- Export --------------------------------------------------------------

    // The filter chooses the format and an extension is added to a name that
    // does not end in it; each grid exports all its rows.
    void theExportsNameTheirFiles_data()
    {
        // The filter number counts from 1: Excel, text, csv, htm, rtf. The extension is added to a
        // name and does not replace one, so "list.txt" saved as Excel becomes "list.txt.xls". Case
        // does not matter in the check, as "list.XLS" stays as it is.
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("shows");
        QTest::newRow("汇总, Excel to a .txt name") << "spSkinButton3" << 1 << "list.txt" << "list.txt.xls" << "";
        QTest::newRow("汇总, Excel to .XLS") << "spSkinButton3" << 1 << "list.XLS" << "list.XLS" << "";
        QTest::newRow("汇总, text") << "spSkinButton3" << 2 << "list" << "list.txt" << "CK2605100010001";
        QTest::newRow("明细, csv to a .xls name") << "spSkinButton7" << 3 << "lines.xls" << "lines.xls.csv"
                                               << QStringLiteral("货80002");
        QTest::newRow("其他费用, htm") << "N1" << 4 << "fees" << "fees.htm" << QStringLiteral("清洗费");
        QTest::newRow("其他费用, rtf") << "N1" << 5 << "fees.rtf" << "fees.rtf" << "";
    }

    void theExportsNameTheirFiles()
    {
        QFETCH(QString, command);
        QFETCH(int, filter);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(QString, shows);
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        storeSlip("CK2605100010001", at(0), "K001", QStringLiteral("总仓"));
        storeLine("CK2605100010001", "80002", 2, QStringLiteral("总仓"));
        storeFee("CK2605100010001", QStringLiteral("清洗费"), 20);
        ListWindow window;
        ScriptedResponder responder;
        // The answer to the file dialog is the chosen path together with the number of the chosen
        // filter.
        responder.answer(QVariantList{fixture.file(typed), filter});
        // N1 is an action and is triggered; the other two commands are buttons, found by their
        // object names.
        if (command == "N1")
            window->N1->trigger();
        else
            window->findChild<QPushButton *>(command)->click();
        QVERIFY(QFile::exists(fixture.file(written)));
        // Request 0 is the file dialog, so the message of success is number 1.
        QCOMPARE(responder.requests.at(1).text, QStringLiteral("导出成功  "));
        QFile file(fixture.file(written));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(file.readAll()).contains(shows));
    }

    // A list longer than its first screen: the footers and the status are of
    // every listed slip before the rest is read; the export and a return to
    // a slip read on to the last one; a title click shows the first screen
    // of the new order, sorted over every listed slip.
    void aLongListReadsOnWhereItMustAndItsFootersAreWholeAtOnce()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        // Derived from the grid's own screen size, so the list stays longer than two screens if
        // that constant changes. The 7 extra rows leave the last screen partly filled.
        const int slips = DataGrid::ScreenRows * 2 + 7;
        double receivable = 0;
        for (int i = 1; i <= slips; ++i) {
            storeSlip(QString("CK26050900%1").arg(i, 5, 10, QChar('0')), at(1), "K001", QStringLiteral("总仓"),
                      {{"hjyskje", double(i)}});
            // The amounts are 1, 2, 3 and so on, which makes the sum depend on every slip and lets
            // the sort below be checked by position.
            receivable += i;
        }
        // One day outside the range, with an amount of 1000 that would show in the footer if the
        // total ignored the filter.
        storeSlip("CK2511100010001", at(181), "K001", QStringLiteral("总仓"), {{"hjyskje", 1000.0}});
        ListWindow window;
        DataSet &headers = *dbhouse->qckhzcx;
        // Checked again after the footer is read: the total has to come from somewhere other than
        // the rows fetched, or asking for it would load the whole list.
        QVERIFY(headers.fetchedCount() < slips);
        DataGrid *grid = window->dbgrid3;
        QCOMPARE(grid->footerText(grid->columnOf("hjyskje")), DataSet::textOf(receivable));
        QVERIFY(headers.fetchedCount() < slips);

        ScriptedResponder responder;
        responder.answer(QVariantList{fixture.file("list.csv"), 3});
        window->spSkinButton3->click();
        QFile file(fixture.file("list.csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(file.readAll());
        // The prefix occurs once for each slip in the range, so the count shows that the export
        // went on past the first screen and wrote no slip twice.
        QCOMPARE(written.count("CK260509"), slips);
        QVERIFY(!written.contains("CK2511100010001"));

        // Querying again discards what the export had read, so the search for the last slip starts
        // from one screen and has to fetch the rest itself.
        window.query("2025-11-11", "2026-05-10");
        QVERIFY(headers.fetchedCount() < slips);
        const QString last = QString("CK26050900%1").arg(slips, 5, 10, QChar('0'));
        QVERIFY(headers.locate("xsdh", last));
        QCOMPARE(window.current(), last);

        // Back at the top, so that the grid asks for no more than a screen.
        headers.first();
        window.query("2025-11-11", "2026-05-10");
        QVERIFY(headers.fetchedCount() < slips);
        grid->sortByField("hjyskje", Qt::DescendingOrder);
        QVERIFY(grid->model()->rowCount() < slips);
        // The largest amount belongs to the slip stored last, which the first screen did not hold
        // before the sort. Sorting just the fetched rows would put a smaller amount here. The grid
        // still shows fewer rows than recordCount() reports, and the smallest amount, 1, closes
        // the list.
        QCOMPARE(headers.value(0, "hjyskje").toDouble(), double(slips));
        QCOMPARE(headers.recordCount(), slips);
        QCOMPARE(headers.value(slips - 1, "hjyskje").toDouble(), 1.0);
    }

    // Without rows an export asks nothing.
    void anEmptyGridIsNotExported()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        // The slip has neither lines nor fees, so those two grids are empty while the header list
        // is not. The query from 2030 then empties the header list for the third export.
        storeSlip("CK2605100010001", at(0), "K001", QStringLiteral("总仓"));
        ListWindow window;
        ScriptedResponder responder;
        window->spSkinButton7->click();
        window->N1->trigger();
        window.query("2030-01-01", "");
        window->spSkinButton3->click();
        QCOMPARE(responder.texts(), QStringList());
    }
};

// The moc output is included after the class because Q_OBJECT stands in a .cpp: the generated code
// needs the full class definition above it.
CHENGHE_DB_TEST_MAIN(TestCkgl)
#include "tst_ckgl.moc"
