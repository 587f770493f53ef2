/*
 * Exercises the stock-in list window against a test database: opening it from the main window,
 * filtering, reopening a stored stock-in in its editor, deleting one, and two connections
 * competing for the same one. Tests store headers and lines straight into the tables, then open
 * the window, drive its widgets and compare the shared data sets, the tables and the texts
 * gathered by a scripted responder. Stock-ins have to be stored before the window opens where a
 * test relies on its first listing. Storing them adds no stock, so expected quantities start from
 * the shop's own figures. The last test follows goods from a new stock-in through to the slip
 * editor's lookup.
 */
#include "core/main.h"
#include "mainwindowfixture.h"
#include "masterdata/dckcxx.h"
#include "platform/db/connection.h"
#include "responder.h"
#include "slips/xzgk.h"
#include "stock/rkgl.h"
#include "stock/stockinstore.h"
#include "stock/stockwindows.h"
#include "stockintest.h"
#include "testmain.h"
#include "twopcs.h"

#include <QComboBox>
#include <QGroupBox>
#include <QMdiArea>
#include <QPointer>

#include <tuple>

using namespace StockInTest;

namespace {

// The stock-in list as the main window shows it.
struct ListWindow
{
    // Guarded because the form can be destroyed from outside this helper, and the pointer then
    // turns null instead of dangling.
    QPointer<TFormrkgl> form = new TFormrkgl;

    // Fixes the size, shows the form and waits until it is active, since clicks and focus depend
    // on a real active window. A timeout only warns, so the test goes on and its own comparisons
    // decide.
    ListWindow()
    {
        form->resize(1200, 760);
        form->show();
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form))
            qWarning("the stock-in list did not become active");
    }
    ~ListWindow()
    {
        // Closing runs the form's own close handling first, which may already delete it. The
        // guarded pointer is then null, and deleting null does nothing.
        if (form) {
            form->close();
            delete form;
        }
    }
    TFormrkgl *operator->() const { return form; }

    // Reads the header data set in dbhouse rather than the grid. The numbers keep the order of the
    // data set and are not sorted, so tests comparing this list also pin down the row order.
    QStringList listed() const
    {
        QStringList numbers;
        const DataSet &headers = *dbhouse->qrkhzcx;
        for (int row = 0; row < headers.recordCount(); ++row)
            numbers << headers.value(row, "ddbh").toString();
        return numbers;
    }
    // Fills in each filter field and then presses the query button, so nothing is left over from
    // an earlier query. Arguments left out become an empty text, and the warehouse falls back to
    // 所有.
    void query(const QString &from, const QString &to, const QString &supplier = {}, const QString &number = {},
               const QString &remark = {}, const QString &warehouse = QStringLiteral("所有")) const
    {
        form->Edit2->setText(from);
        form->Edit3->setText(to);
        form->Edit4->setText(supplier);
        form->Edit1->setText(number);
        form->Edit5->setText(remark);
        // Sets the edit text instead of choosing an entry, so a test can also pass a warehouse
        // that the box does not offer.
        form->cbck->setEditText(warehouse);
        form->spSkinButton5->click();
    }
};

// A stored stock-in of `sequence` registered `daysAgo`, as the editor stores
// it, with lines of (goods, warehouse, quantity); their stock is not added.
void storeStockIn(int sequence, int daysAgo, const QString &supplier, const QString &name, const QString &warehouse,
                  const QList<std::tuple<QString, QString, double>> &lines, const QString &remark = {})
{
    // Midnight of the day, so the stored time of day is zero and a query's day limits are tested
    // on the date alone.
    const QDateTime day(Today.addDays(-daysAgo), QTime(0, 0));
    double total = 0;
    for (const auto &[code, lineWarehouse, quantity] : lines) {
        // The price is fixed at 2, so a line's amount is twice its quantity. Each line carries its
        // own warehouse, which may differ from the one in the header.
        addRow("dd_rkmxb", {{"ddbh", number(sequence)}, {"khbh", supplier}, {"khmc", name}, {"spbh", code},
                            {"spmc", code + QStringLiteral("名")}, {"sl", quantity}, {"dj", 2}, {"je", 2 * quantity},
                            {"ckmc", lineWarehouse}, {"drq", day}, {"qx", 1}, {"sfzx", false}});
        total += quantity;
    }
    // The header repeats the sums of its lines: quantities 2, 3 and 1 give sl 6 and je 12. The
    // pinyin initials depend on the supplier code, hfc for G001 and hmfs for any other, and the
    // supplier filter tests rely on that difference. The remaining fields are fixed texts that the
    // editor test expects to read back.
    addRow("dd_rkhzb", {{"ddbh", number(sequence)}, {"khbh", supplier}, {"khmc", name},
                        {"pyzjh", supplier == "G001" ? "hfc" : "hmfs"}, {"sl", total}, {"je", 2 * total},
                        {"drq", day}, {"ckmc", warehouse}, {"bzsm", remark}, {"cgdh", "CG-7"}, {"htbh", "HT-7"},
                        {"ywy", QStringLiteral("王经理")}, {"skfs", QStringLiteral("转账")}, {"lxr", QStringLiteral("陈厂长")},
                        {"lxdh", "0571-1111"}, {"khdz", QStringLiteral("工业路1号")}});
}

// Four stock-ins: today into 总仓 (remark 加急), 10 days ago into 分仓, the
// first day the list opens on, and the day before it.
void storeRange()
{
    storeStockIn(1, 0, "G001", QStringLiteral("华服厂"), QStringLiteral("总仓"),
                 {{"A100", QStringLiteral("总仓"), 2}}, QStringLiteral("加急"));
    storeStockIn(2, 10, "G002", QStringLiteral("华美服饰"), QStringLiteral("分仓"), {{"B300", QStringLiteral("分仓"), 1}});
    // 180 days before 2026-05-10 is 2025-11-11, the first day inside the opening range. The next
    // stock-in, at 181 days, falls on 2025-11-10 and must stay out of it.
    storeStockIn(3, 180, "G001", QStringLiteral("华服厂"), QStringLiteral("总仓"), {{"A200", QStringLiteral("总仓"), 1}});
    storeStockIn(4, 181, "G002", QStringLiteral("华美服饰"), QStringLiteral("总仓"), {{"A200", QStringLiteral("总仓"), 1}});
}

// What a delete may touch, table by table.
QStringList deleteState()
{
    // One text per table: stock, receipts, lines, headers. The fixed sort orders let two snapshots
    // be compared directly, so a change in any of the four shows up as a difference.
    return {stock().join(','), column(shared(), "select qkdh from dd_hkb order by qkdh").join(','),
            column(shared(), "select ddbh from dd_rkmxb order by iid").join(','),
            column(shared(), "select ddbh from dd_rkhzb order by ddbh").join(',')};
}

// Stock-in 1: 长袍 twice into 总仓, 帽子A1 into 分仓 where it has no stock
// row; two receipts against it and one against stock-in 2.
void storeStockInToDelete()
{
    // Two lines with the same goods and warehouse show whether a delete handles them line by line:
    // 2 and 3 have to come off the same stock row.
    storeStockIn(1, 0, "G001", QStringLiteral("华服厂"), QStringLiteral("总仓"),
                 {{"A100", QStringLiteral("总仓"), 2}, {"A100", QStringLiteral("总仓"), 3}, {"B300", QStringLiteral("分仓"), 1}});
    storeStockIn(2, 1, "G002", QStringLiteral("华美服饰"), QStringLiteral("总仓"), {{"A200", QStringLiteral("总仓"), 1}});
    for (int sequence : {1, 1, 2})
        addRow("dd_hkb", {{"qkdh", number(sequence)}, {"hkje", 10}});
}

}

// Qt Test runs a slot that has a matching _data slot once per data row, and each run builds its
// own fixture. A failing QCOMPARE or QVERIFY leaves the function at once, so cleanup that later
// tests depend on has to come before the comparisons.
class TestRkgl : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, so the stock windows are registered by the
    // time a main window command is run.
    void initTestCase() { RegisterStockWindows(); }

    void opensFromTheMainWindowAndReturnCloses_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("menu 产品入库管理") << "N1";
        QTest::newRow("navigation 产品入库管理") << "spSkinButton5";
    }

    // It opens on the stock-ins of the last 180 days in every warehouse.
    void opensFromTheMainWindowAndReturnCloses()
    {
        QFETCH(QString, command);
        MainWindowFixture fixture;
        // The opening range is worked out from the current day, so the clock is held while the
        // window opens. It is released before the first comparison, because a failure there would
        // leave the function with the clock still pinned.
        Clock::pin(QDateTime(Today, QTime(9, 30)));
        StockTest::addShop();
        storeRange();
        ScriptedResponder responder;
        LogInAsAdminAndRun(fixture, command);
        Clock::unpin();

        QVERIFY(Formrkgl);
        QPointer<TFormrkgl> form = Formrkgl;
        QVERIFY(IsTheMaximizedChild(form));
        QCOMPARE(form->windowTitle(), QStringLiteral("产品入库管理"));
        QCOMPARE(form->Edit2->text(), QString("2025-11-11"));
        QCOMPARE(form->Edit3->text(), QString("2026-05-10"));
        QCOMPARE(form->cbck->currentText(), QStringLiteral("所有"));
        QCOMPARE(form->cbck->count(), 3);
        QVERIFY(form->findChild<QPushButton *>("spSkinButton8"));
        QVERIFY(form->findChild<QLabel *>("Label9"));
        QStringList listed;
        for (int row = 0; row < dbhouse->qrkhzcx->recordCount(); ++row)
            listed << dbhouse->qrkhzcx->value(row, "ddbh").toString();
        QCOMPARE(listed, (QStringList{number(1), number(2), number(3)}));
        // The line data set follows the current header: the first stock-in listed is number 1, and
        // its single line is A100.
        QCOMPARE(dbhouse->qrkmxcx->text("spbh"), QString("A100"));

        form->spSkinButton4->click();
        // A deferred delete waits for the event loop, which a test function does not return to by
        // itself. Delivering those events here lets the following lines see the form gone and the
        // global pointer cleared.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(form.isNull());
        QVERIFY(!Formrkgl);
        QVERIFY(Formmain->MdiArea->subWindowList().isEmpty());
        QCOMPARE(responder.texts(), QStringList());
    }

    // The supplier text is matched in three ways: the start of the code, or any part of the name
    // or of the pinyin initials. So 001 finds nothing although G001 contains it, while fc finds
    // number 1 and 3, whose initials are hfc, and not hmfs.
    void theFiltersSelect_data()
    {
        QTest::addColumn<QStringList>("filter");   // from, to, supplier, number, remark, warehouse
        QTest::addColumn<QStringList>("listed");
        const QString all = QStringLiteral("所有");
        // Empty dates lift the range altogether, so number 4 appears here although it lies outside
        // the range the window opens with.
        QTest::newRow("no filter") << QStringList{"", "", "", "", "", all}
                                   << QStringList{number(1), number(2), number(3), number(4)};
        QTest::newRow("a code by its beginning") << QStringList{"", "", "G00", "", "", all}
                                                 << QStringList{number(1), number(2), number(3), number(4)};
        QTest::newRow("not a code's middle") << QStringList{"", "", "001", "", "", all} << QStringList{};
        QTest::newRow("a name anywhere") << QStringList{"", "", QStringLiteral("服饰"), "", "", all}
                                         << QStringList{number(2), number(4)};
        QTest::newRow("pinyin initials anywhere") << QStringList{"", "", "fc", "", "", all}
                                                  << QStringList{number(1), number(3)};
        // Number 2 was registered on 2026-04-30 and number 1 on 2026-05-10, exactly the two
        // limits, so an exclusive comparison at either end would lose one.
        QTest::newRow("both days count") << QStringList{"2026-04-30", "2026-05-10", "", "", "", all}
                                         << QStringList{number(1), number(2)};
        QTest::newRow("the remark") << QStringList{"", "", "", "", QStringLiteral("急"), all} << QStringList{number(1)};
        QTest::newRow("part of the number") << QStringList{"", "", "", "0003", "", all} << QStringList{number(3)};
        QTest::newRow("the warehouse") << QStringList{"", "", "", "", "", QStringLiteral("分仓")}
                                       << QStringList{number(2)};
        // Both warehouse names contain 仓, so an empty result shows that the warehouse is compared
        // as a whole name.
        QTest::newRow("a warehouse typed that is none") << QStringList{"", "", "", "", "", QStringLiteral("仓")}
                                                        << QStringList{};
    }

    void theFiltersSelect()
    {
        QFETCH(QStringList, filter);
        QFETCH(QStringList, listed);
        Shop shop;
        storeRange();
        ListWindow window;
        ScriptedResponder responder;
        window.query(filter[0], filter[1], filter[2], filter[3], filter[4], filter[5]);
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(window.listed(), listed);
    }

    // 修改/重打印 puts the stored lines in their stored order, then 100 blank
    // lines, and the stored header into the editor.
    void changeLoadsTheStoredStockIn()
    {
        Shop shop;
        // The lines are in neither code nor warehouse order, so any sorting on loading would show.
        // The last line goes to 总仓 while the header says 分仓, which shows that the header's
        // warehouse does not overwrite that of the line.
        storeStockIn(1, 3, "G001", QStringLiteral("华服厂"), QStringLiteral("分仓"),
                     {{"C400", QStringLiteral("分仓"), 1}, {"A100", QStringLiteral("分仓"), 2},
                      {"B300", QStringLiteral("总仓"), 3}},
                     QStringLiteral("补货"));
        ListWindow window;
        ScriptedResponder responder;
        QStringList header, codes;
        QString warehouse;
        int rows = 0;
        // The fields are read inside the callback, while the editor is still open, and compared
        // after it has closed.
        QVERIFY(withModal(Formxzrk, [&](TFormxzrk &f) {
            header = QStringList{f.Edit1->text(), f.Edit2->text(), f.Edit21->text(), f.Edit3->text(), f.Edit4->text(),
                                 f.Edit16->text(), f.Edit5->text(), f.Edit20->text(), f.Edit9->text(), f.Edit19->text(),
                                 f.ComboBox4->currentText(), f.ComboBox5->currentText()};
            warehouse = f.ComboBox1->currentText();
            rows = lines().recordCount();
            for (int row = 0; row < 4; ++row)
                codes << line(row, "spbh") + "@" + line(row, "ckmc");
        }, [&] { window->spSkinButton6->click(); }));
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(header, (QStringList{"2026-05-07", number(1), "G001", QStringLiteral("华服厂"), QStringLiteral("陈厂长"),
                                      "0571-1111", QStringLiteral("工业路1号"), QStringLiteral("补货"), "CG-7", "HT-7",
                                      QStringLiteral("王经理"), QStringLiteral("转账")}));
        QCOMPARE(warehouse, QStringLiteral("分仓"));
        // 3 stored lines and 100 blank ones. The lone "@" expected as the fourth code is the first
        // blank line, with neither goods nor warehouse.
        QCOMPARE(rows, 103);
        QCOMPARE(codes, (QStringList{QStringLiteral("C400@分仓"), QStringLiteral("A100@分仓"), QStringLiteral("B300@总仓"), "@"}));
    }

    // A stock-in deleted by another PC after the list showed it is not opened.
    void aStockInDeletedMeanwhileIsNotOpened()
    {
        Shop shop;
        storeStockIn(1, 0, "G001", QStringLiteral("华服厂"), QStringLiteral("总仓"), {{"A100", QStringLiteral("总仓"), 2}});
        ListWindow window;
        // Deletes through the same database but behind the window's back, so the list still shows
        // number 1 when the change button is clicked.
        DeleteStockIn(shared(), number(1));
        ScriptedResponder responder;
        // withModal has to report that the editor never appeared. The list is expected to be empty
        // afterwards, so the refusal also reads it again.
        QVERIFY(!withModal(Formxzrk, [](TFormxzrk &) {}, [&] { window->spSkinButton6->click(); }));
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("入库单%1已不存在，可能已被删除！").arg(number(1))});
        QCOMPARE(window.listed(), QStringList());
    }

    // Each line's quantity is taken back at its own warehouse, twice for goods
    // on two lines; a missing stock row is not made; the receipts booked
    // against the number go; the other stock-in stays.
    void aDeleteTakesTheStockBack()
    {
        Shop shop;
        storeStockInToDelete();
        ListWindow window;
        // The delete button acts on the current row, so this makes sure that row is stock-in 1
        // before anything is deleted.
        QCOMPARE(dbhouse->qrkhzcx->text("ddbh"), number(1));
        ScriptedResponder responder;
        responder.answer(true);
        window->spSkinButton1->click();
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("您确定要删除你选择的这条记录吗？")});
        // A100 in 总仓 goes from 10 to 5, as 2 and 3 are taken back. B300 in 分仓 has no stock row and
        // none appears. One receipt, one line and one header remain, all belonging to stock-in 2.
        QCOMPARE(deleteState(),
                 (QStringList{QStringLiteral("A100@分仓=3,A100@总仓=5,A200@总仓=4,B300@总仓=6,C400@分仓=1,D500@总仓=2,"
                                             "Z999@总仓=7"),
                              number(2), number(2), number(2)}));
        QCOMPARE(window.listed(), QStringList{number(2)});
    }

    // Nothing changes when the operator says no, or when a statement fails
    // part-way.
    void aDeleteThatDoesNotHappenChangesNothing_data()
    {
        QTest::addColumn<bool>("failing");
        QTest::newRow("no") << false;
        QTest::newRow("the last statement fails") << true;
    }

    void aDeleteThatDoesNotHappenChangesNothing()
    {
        QFETCH(bool, failing);
        Shop shop;
        storeStockInToDelete();
        ListWindow window;
        const QStringList before = deleteState();
        ScriptedResponder responder;
        // The flag doubles as the answer: in the failing case the operator says yes so that the
        // delete really starts, in the other case he says no.
        responder.answer(failing);
        // Only deletes on the header table are made to fail, so the work already done on stock,
        // receipts and lines must be rolled back. The table is mended before the comparisons, as a
        // failing one would leave it broken.
        if (failing)
            breakTable("dd_rkhzb", "delete");
        window->spSkinButton1->click();
        if (failing)
            mendTable("dd_rkhzb");
        QCOMPARE(responder.texts().value(0), QStringLiteral("您确定要删除你选择的这条记录吗？"));
        // A refused question is the one text shown. A failed delete adds a second text, the error.
        QCOMPARE(responder.texts().size(), failing ? 2 : 1);
        QCOMPARE(deleteState(), before);
    }

    // Two PCs act on the same stock-in at the same moment: one of them does
    // what it meant to, the other is told and changes nothing, so the stock
    // moves once.
    void twoPcsAtOnceCountOnce_data()
    {
        QTest::addColumn<bool>("changing");
        QTest::newRow("both delete") << false;
        QTest::newRow("one saves it again, one deletes") << true;
    }

    void twoPcsAtOnceCountOnce()
    {
        QFETCH(bool, changing);
        Shop shop;
        storeStockInToDelete();
        // Gives B300 a stock row of 1 in 分仓, so taking the line back shows as 0. Without the row
        // there would be nothing to see.
        StockTest::addStock("B300", QStringLiteral("分仓"), 1);
        // Both sides pass the id of the header row as it was loaded, so the one that comes second
        // can tell that the stock-in it meant is no longer the stored one.
        const qlonglong iid = shared().scalar("select iid from dd_rkhzb where ddbh= :d", {{"d", number(1)}}).toLongLong();
        const QString done = "done";
        const QStringList outcomes = OnTwoPcsAtOnce([&](Connection &db, int pc) {
            if (changing && pc == 0)
                StoreStockIn(db, {.number = number(1), .loadedIid = iid,
                                  .header = {{"khbh", "G001"}, {"khmc", QStringLiteral("华服厂")},
                                             {"ckmc", QStringLiteral("总仓")}, {"sl", 4.0}, {"je", 8.0}},
                                  .lines = {{{"spbh", "A200"}, {"spmc", QStringLiteral("短裙")}, {"sl", 4.0},
                                             {"ckmc", QStringLiteral("总仓")}}}});
            else
                DeleteStockIn(db, number(1), iid);
            return done;
        });
        QCOMPARE(outcomes.count(done), 1);
        // Which PC wins is not fixed, so the loser is whichever outcome is not "done". Its text
        // has to be an error naming the stock-in.
        const QString refused = outcomes.at(outcomes.indexOf(done) == 0 ? 1 : 0);
        QVERIFY2(refused.startsWith("error: " + QStringLiteral("入库单") + number(1)), qPrintable(refused));
        // The expected values depend on the winner. If the save wins, A200 rises from 4 to 8 and
        // one header and one line remain; if a delete wins, A200 stays at 4 and both are gone.
        // A100 ends at 5 either way, where taking it back twice would leave 0.
        const bool changed = changing && outcomes.at(0) == done;
        // The stored stock-in's quantities were taken back once: 长袍 5, 帽子A1 1.
        QCOMPARE(text(StockTest::quantity("A100", QStringLiteral("总仓"))), QString("5"));
        QCOMPARE(text(StockTest::quantity("B300", QStringLiteral("分仓"))), QString("0"));
        QCOMPARE(text(StockTest::quantity("A200", QStringLiteral("总仓"))), QString(changed ? "8" : "4"));
        QCOMPARE(count(shared(), "dd_rkhzb", QString("ddbh = '%1'").arg(number(1))), changed ? 1 : 0);
        QCOMPARE(count(shared(), "dd_rkmxb", QString("ddbh = '%1'").arg(number(1))), changed ? 1 : 0);
    }

    // The main road: a stock-in entered from the list puts goods into stock
    // that the slip editor's stock-row lookup then offers.
    void theSlipEditorFindsTheStockTakenIn()
    {
        Shop shop;
        // Adds the goods record alone, with no stock row, so any stock of E600 found later must
        // come from the stock-in.
        addRow("dd_spmcb", {{"spbh", "E600"}, {"spmc", QStringLiteral("舞鞋")}, {"pyzjh", "wx"}, {"dw", QStringLiteral("双")},
                            {"lb", "Q"}, {"jhdj", 30}, {"xsdj", 8}});
        ListWindow window;
        ScriptedResponder responder;
        // A failing QVERIFY inside this callback leaves only the callback. The failure is still
        // recorded, but the lines after withModal run all the same.
        QVERIFY(withModal(Formxzrk, [](TFormxzrk &f) {
            takeSupplier(f, "G003");
            QVERIFY(pickGoods(f, 0, "E6", {"E600"}));
            typeLine(0, {{"sl", 6}});
            f.BitBtn6->click();
            f.BitBtn9->click();
        }, [&] { window->spSkinButton2->click(); }));
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(window.listed(), QStringList{number(1)});
        QCOMPARE(text(StockTest::quantity("E600", QStringLiteral("总仓"))), QString("6"));

        // This flag outlives the test, so it is set explicitly before the slip editor is prepared.
        EditingReservation = false;
        TFormxzck slip;
        slip.ini();
        slip.show();
        QVERIFY(QTest::qWaitForWindowActive(&slip));
        QStringList offered;
        QVERIFY(withModal(Formdckcxx, [&offered](TFormdckcxx &) {
            const DataSet &rows = *dbhouse->qdckc;
            for (int row = 0; row < rows.recordCount(); ++row)
                offered << rows.value(row, "spbh").toString() + "@" + rows.value(row, "ckmc").toString() + "="
                               + DataSet::textOf(rows.value(row, "kcsl"));
        }, [&slip] {
            // The partial code is written straight into the first slip line. The grid must then
            // have focus with that cell current, because the Return key is what opens the lookup
            // from there.
            DataSet &slipLines = *dbhouse->qckbd;
            slipLines.moveTo(0);
            slipLines.edit();
            slipLines.setValue("spbh", "E6");
            slip.DBGrid1->setFocus();
            slip.DBGrid1->setCurrentCell(0, "spbh");
            QTest::keyClick(slip.DBGrid1, Qt::Key_Return);
        }));
        QCOMPARE(offered, QStringList{QStringLiteral("E600@总仓=6")});
    }
};

// The moc include that follows is needed because a class with Q_OBJECT is defined in this source
// file and not in a header.
CHENGHE_DB_TEST_MAIN(TestRkgl)
#include "tst_rkgl.moc"
