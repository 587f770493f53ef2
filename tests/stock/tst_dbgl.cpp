/*
 * Checks the list of stock transfers between warehouses: filters, totals, opening a transfer for
 * change, deleting, exporting and entering a new one. Most tests build a Shop, store transfers
 * with storeTransfer, open a ListWindow and click its buttons while a ScriptedResponder answers
 * and records the messages. Results are read from the data sets of the global dbhouse, from the
 * window's panels and from the tables. An answer has to be queued before the click that asks for
 * it, and a transfer stored before the window opens or is queried, because the list shows what it
 * last read.
 */
#include "core/main.h"
#include "mainwindowfixture.h"
#include "refusewrites.h"
#include "responder.h"
#include "stock/dbgl.h"
#include "stock/stockwindows.h"
#include "stock/transferstore.h"
#include "testmain.h"
#include "transfertest.h"
#include "twopcs.h"
#include "xlsrecords.h"

#include <QMdiArea>
#include <QPointer>
#include <QSqlQuery>

using namespace TransferTest;

namespace {

// The transfer list as the main window shows it.
struct ListWindow
{
    // A QPointer turns null when the form is destroyed, which lets the destructor tell whether
    // there is still a form to close.
    QPointer<TFormdbgl> form = new TFormdbgl;

    ListWindow()
    {
        form->resize(1200, 760);
        form->show();
        form->activateWindow();
        // Only a warning: the buttons are pressed through click(), which needs no active window.
        if (!QTest::qWaitForWindowActive(form))
            qWarning("the transfer list did not become active");
    }
    ~ListWindow()
    {
        if (form) {
            // If close() already destroys the form, the pointer reads null and the delete does
            // nothing; otherwise the form goes here. Declared after the Shop, the window is
            // destroyed before it.
            form->close();
            delete form;
        }
    }
    TFormdbgl *operator->() const { return form; }

    // Reads the shared data set, not the grid: the numbers are those the last read left in
    // dbhouse->qdbhzcx, in list order.
    QStringList listed() const
    {
        QStringList numbers;
        const DataSet &headers = *dbhouse->qdbhzcx;
        for (int row = 0; row < headers.recordCount(); ++row)
            numbers << headers.value(row, "djh").toString();
        return numbers;
    }
    QString total() const { return form->sb1->panel(1)->text(); }
    // Sets all three filters on every call, so nothing of an earlier query stays in force. An
    // empty date leaves that end of the range open, and 所有 takes in every operator. The click then
    // reads the list again.
    void query(const QString &from, const QString &to, const QString &operatorName = QStringLiteral("所有")) const
    {
        form->Edit2->setText(from);
        form->Edit3->setText(to);
        form->ComboBox2->setEditText(operatorName);
        form->spSkinButton5->click();
    }
};

// A transfer from 总仓 to 分仓 stored by `operatorName` `daysAgo` through the
// store, its stock moved.
qlonglong storeTransfer(int sequence, int daysAgo, const QList<QPair<QString, double>> &goods,
                        const QString &operatorName = QStringLiteral("管理员"), const QString &from = Main)
{
    // With loadedIid 0 this is a new transfer; twoPcsAtOnce passes a stored iid instead to save
    // over an existing one. The date is counted back from Today, 2026-05-10, so a daysAgo of 3
    // gives 2026-05-07 at midnight.
    TransferRecord record{.number = number(sequence), .loadedIid = 0, .from = from, .to = Branch,
                          .date = QDateTime(Today.addDays(-daysAgo), QTime(0, 0)), .remark = QStringLiteral("换季"),
                          .operatorName = operatorName, .lines = {}};
    // Each pair becomes a line of its own in the order given. Equal codes are not merged, which
    // aDeleteMovesTheStockBack relies on.
    for (const auto &[code, quantity] : goods)
        record.lines.append({{"spbh", code}, {"spmc", code + QStringLiteral("名")}, {"dw", QStringLiteral("件")},
                             {"dbsl", quantity}});
    return StoreTransfer(shared(), record).iid;
}

// Four transfers: today (张三), 7 days ago, 8 days ago, 30 days ago.
void storeRange()
{
    // The quantities are 1, 2 + 1, 1 and 4, so 9 in all. Days 7 and 8 lie on either side of the
    // window's default start: 2026-05-03 is inside, 2026-05-02 is not.
    storeTransfer(1, 0, {{"A100", 1}}, QStringLiteral("张三"));
    storeTransfer(2, 7, {{"A100", 2}, {"B300", 1}});
    storeTransfer(3, 8, {{"A200", 1}});
    storeTransfer(4, 30, {{"B300", 4}});
}

// What a delete may touch: the stock, the stored lines and headers.
QStringList deleteState()
{
    // The fixed order lets two states be compared as plain text, with entries such as A100@总仓=10.
    QStringList stock;
    for (QSqlQuery rows = shared().run("select spbh,ckmc,kcsl from dd_kcb order by spbh,ckmc"); rows.next();)
        stock << rows.value(0).toString() + "@" + rows.value(1).toString() + "=" + QString::number(rows.value(2).toDouble());
    QStringList lines, headers;
    // One entry for each stored line, so a transfer of three lines has its number here three
    // times, and lines left behind without their header would show.
    for (QSqlQuery rows = shared().run("select djh from dd_dbmxb order by iid"); rows.next();)
        lines << rows.value(0).toString();
    for (QSqlQuery rows = shared().run("select djh from dd_dbhzb order by djh"); rows.next();)
        headers << rows.value(0).toString();
    return {stock.join(','), lines.join(','), headers.join(',')};
}

}

class TestDbgl : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test, so the windows are registered before any of
    // them is opened.
    void initTestCase() { RegisterStockWindows(); }

    // N5 opens it on the last seven days, both ends included, of every
    // operator, with their total; 返回 closes it.
    void opensFromTheMainWindowAndReturnCloses()
    {
        MainWindowFixture fixture;
        // The window fills in its dates when it opens, so the clock stays pinned until then; the
        // expected range holds whatever the real day is.
        Clock::pin(QDateTime(Today, QTime(9, 30)));
        StockTest::addShop();
        storeRange();
        ScriptedResponder responder;
        LogInAsAdminAndRun(fixture, "N5");
        Clock::unpin();

        QVERIFY(Formdbgl);
        QPointer<TFormdbgl> form = Formdbgl;
        QVERIFY(IsTheMaximizedChild(form));
        QCOMPARE(form->windowTitle(), QStringLiteral("调拨管理"));
        QCOMPARE(form->Edit2->text(), QString("2026-05-03"));
        QCOMPARE(form->Edit3->text(), QString("2026-05-10"));
        QCOMPARE(form->ComboBox2->currentText(), QStringLiteral("所有"));
        // 所有 and at least one operator to choose.
        QVERIFY(form->ComboBox2->count() > 1);
        QCOMPARE(form->spSkinButton6->text(), QStringLiteral("修改"));
        QVERIFY(!form->image88);
        QStringList listed;
        for (int row = 0; row < dbhouse->qdbhzcx->recordCount(); ++row)
            listed << dbhouse->qdbhzcx->value(row, "djh").toString();
        QCOMPARE(listed, (QStringList{number(1), number(2)}));
        QCOMPARE(form->sb1->panel(0)->text(), QStringLiteral("合计数量"));
        // Transfers 1 and 2 are in the range: 1 + (2 + 1) = 4.
        QCOMPARE(form->sb1->panel(1)->text(), QString("4"));
        QCOMPARE(dbhouse->qdbmxcx->text("spbh"), QString("A100"));

        form->spSkinButton4->click();
        // An object released with deleteLater goes only when its DeferredDelete event is
        // delivered. No event loop is running at this point, so the events are sent by hand before
        // the pointers are checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(form.isNull());
        QVERIFY(!Formdbgl);
        QVERIFY(Formmain->MdiArea->subWindowList().isEmpty());
        QCOMPARE(responder.texts(), QStringList());
    }

    void theFiltersSelect_data()
    {
        QTest::addColumn<QStringList>("filter");   // from, to, operator
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("total");
        QTest::newRow("no dates") << QStringList{"", "", QStringLiteral("所有")}
                                  << QStringList{number(1), number(2), number(3), number(4)} << "9";
        // 2026-05-02 is the day of transfer 3, so the end date itself counts: 1 + 4 = 5.
        QTest::newRow("up to a day") << QStringList{"", "2026-05-02", QStringLiteral("所有")}
                                     << QStringList{number(3), number(4)} << "5";
        QTest::newRow("one operator") << QStringList{"", "", QStringLiteral("张三")} << QStringList{number(1)} << "1";
        // An empty result shows the total as 0, not as an empty panel.
        QTest::newRow("nobody's") << QStringList{"", "", QStringLiteral("李四")} << QStringList{} << "0";
    }

    void theFiltersSelect()
    {
        QFETCH(QStringList, filter);
        QFETCH(QStringList, listed);
        QFETCH(QString, total);
        Shop shop;
        storeRange();
        ListWindow window;
        ScriptedResponder responder;
        window.query(filter[0], filter[1], filter[2]);
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(window.listed(), listed);
        QCOMPARE(window.total(), total);
    }

    // A date that is none is refused with a message; the list stays.
    void aBadDateIsRefused()
    {
        Shop shop;
        storeRange();
        ListWindow window;
        ScriptedResponder responder;
        // The end date is left empty, which is allowed, so the one message is about the start
        // date.
        window.query("2026-5-x", "");
        QCOMPARE(responder.texts().size(), 1);
    }

    // 修改 loads the stored lines in their order with price 0 and the stored
    // header; 返回 then changes nothing.
    void changeLoadsTheStoredTransfer()
    {
        Shop shop;
        // The codes are deliberately not in alphabetical order: a list sorted by code would fail
        // the comparison below.
        storeTransfer(1, 3, {{"C400", 1}, {"A100", 2}, {"B300", 3}});
        ListWindow window;
        const QStringList before = deleteState();
        ScriptedResponder responder;
        QStringList header, shown;
        // withModal runs the last function to open the editor and the first one while the editor
        // is open, and tells whether it opened. What the editor shows is copied into locals,
        // because it is compared after the editor has closed.
        QVERIFY(withModal(Formxzdb, [&](TFormxzdb &f) {
            header = QStringList{f.Edit1->text(), f.Edit2->text(), f.Edit4->text(), f.ComboBox1->currentText(),
                                 f.ComboBox2->currentText(), total(f)};
            shown = shownLines();
            f.BitBtn9->click();
        }, [&] { window->spSkinButton6->click(); }));
        QCOMPARE(responder.texts(), QStringList());
        // Three days before 2026-05-10, and 1 + 2 + 3 = 6 as the total.
        QCOMPARE(header, (QStringList{"2026-05-07", number(1), QStringLiteral("换季"), Main, Branch, "6"}));
        QCOMPARE(shown, (QStringList{"C400 1 件 0/0", "A100 2 件 0/0", "B300 3 件 0/0"}));
        QCOMPARE(deleteState(), before);
        QCOMPARE(window.listed(), QStringList{number(1)});
    }

    // A transfer deleted by another PC after the list showed it is not opened.
    void aTransferDeletedMeanwhileIsNotOpened()
    {
        Shop shop;
        storeTransfer(1, 0, {{"A100", 2}});
        ListWindow window;
        // Deleted directly through the store, so the open window knows nothing of it and still
        // lists the transfer.
        DeleteTransfer(shared(), number(1));
        ScriptedResponder responder;
        QVERIFY(!withModal(Formxzdb, [](TFormxzdb &) {}, [&] { window->spSkinButton6->click(); }));
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("调拨单%1已不存在，可能已被删除！").arg(number(1))});
        // The refusal also brings the list up to date: the row is gone without a new query.
        QCOMPARE(window.listed(), QStringList());
    }

    // A from-warehouse deleted since the save: the editor offers none, and
    // its save refuses until one is chosen.
    void aFromWarehouseDeletedMeanwhile()
    {
        Shop shop;
        addRow("dd_ckmcb", {{"ckbh", "03"}, {"ckmc", QStringLiteral("旧仓")}, {"sfzck", QStringLiteral("否")}});
        storeTransfer(1, 0, {{"A100", 2}}, QStringLiteral("管理员"), QStringLiteral("旧仓"));
        // Only the warehouse's own record goes. The stored transfer still names 旧仓, which the
        // editor's box can no longer offer, so its text stays empty.
        shared().execute("delete from dd_ckmcb where ckmc= :c", {{"c", QStringLiteral("旧仓")}});
        ListWindow window;
        ScriptedResponder responder;
        QString from;
        QVERIFY(withModal(Formxzdb, [&](TFormxzdb &f) {
            from = f.ComboBox1->currentText();
            f.BitBtn6->click();
        }, [&] { window->spSkinButton6->click(); }));
        QCOMPARE(from, QString());
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("调出仓库名称不能为空！")});
    }

    // 删除 gives each line's quantity back to its from-warehouse and takes it
    // from its to-warehouse, then the transfer goes; the other stays.
    void aDeleteMovesTheStockBack()
    {
        Shop shop;
        // A100 comes on two lines, so both 2 and 3 have to be given back. The list's total is 2 +
        // 3 + 1 for this transfer and 1 for the next, 7 together.
        storeTransfer(1, 0, {{"A100", 2}, {"A100", 3}, {"C400", 1}});
        storeTransfer(2, 1, {{"A200", 1}});
        ListWindow window;
        QCOMPARE(window.total(), QString("7"));
        ScriptedResponder responder;
        responder.answer(true);
        // Acts on the current row, which after opening is the first one, transfer 1.
        window->spSkinButton1->click();
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("您确定要删除你选择的这条记录吗？")});
        // Storing took A100 at 总仓 from 10 to 5 and raised 分仓 from 3 to 8; the delete returns them
        // to 10 and 3. C400 at 总仓 is back at 0 and keeps its row. A200 stays moved, since transfer
        // 2 still stands with its one line and one header.
        QCOMPARE(deleteState(),
                 (QStringList{QStringLiteral("A100@分仓=3,A100@总仓=10,A200@分仓=1,A200@总仓=3,B300@总仓=6,C400@分仓=1,"
                                             "C400@总仓=0,D500@总仓=2,Z999@总仓=7"),
                              number(2), number(2)}));
        QCOMPARE(window.listed(), QStringList{number(2)});
        QCOMPARE(window.total(), QString("1"));
    }

    // Nothing changes when the operator says no, or when a statement fails
    // part-way.
    void aDeleteThatDoesNotHappenChangesNothing_data()
    {
        QTest::addColumn<bool>("failing");
        QTest::newRow("no") << false;
        QTest::newRow("the header delete fails") << true;
    }

    void aDeleteThatDoesNotHappenChangesNothing()
    {
        QFETCH(bool, failing);
        Shop shop;
        storeTransfer(1, 0, {{"A100", 2}, {"C400", 1}});
        ListWindow window;
        const QStringList before = deleteState();
        ScriptedResponder responder;
        // The flag is also the answer: in the failing case the operator says yes and the database
        // refuses, in the other the operator says no and nothing is attempted.
        responder.answer(failing);
        if (failing)
            RefuseWrites(shared(), "nodelete", "delete", "dd_dbhzb", "1 = 1");
        window->spSkinButton1->click();
        QCOMPARE(responder.texts().value(0), QStringLiteral("您确定要删除你选择的这条记录吗？"));
        // The question alone, or the question and then the report of the failure.
        QCOMPARE(responder.texts().size(), failing ? 2 : 1);
        // In the failing case this holds only if stock and lines changed before the refusal are
        // rolled back together with it.
        QCOMPARE(deleteState(), before);
        QCOMPARE(window.listed(), QStringList{number(1)});
    }

    // Two PCs act on the same listed transfer at the same moment, each
    // through the list's own commands: one does what it meant to, the other
    // is told and changes nothing, so the stock moves back once.
    void twoPcsAtOnce_data()
    {
        QTest::addColumn<bool>("changing");
        QTest::newRow("both delete") << false;
        QTest::newRow("one saves it again, one deletes") << true;
    }

    void twoPcsAtOnce()
    {
        QFETCH(bool, changing);
        Shop shop;
        const qlonglong iid = storeTransfer(1, 0, {{"A100", 2}, {"C400", 1}});
        const QStringList outcomes = OnTwoPcsAtOnce([&](Connection &db, int pc) {
            // Both PCs pass the iid they loaded. If this save comes first, the delete is refused
            // although a transfer with the same number still exists, because it is no longer the
            // one that was loaded.
            if (changing && pc == 0)
                StoreTransfer(db, {.number = number(1), .loadedIid = iid, .from = Main, .to = Branch,
                                   .date = QDateTime(Today, QTime(0, 0)), .remark = {}, .operatorName = {},
                                   .lines = {{{"spbh", "A200"}, {"spmc", QStringLiteral("短裙")}, {"dbsl", 1.0}}}});
            else
                DeleteTransfer(db, number(1), iid);
            return QString("done");
        });
        QCOMPARE(outcomes.count("done"), 1);
        // Exactly one outcome is "done", so the refused one is at the other index.
        const QString refused = outcomes.at(outcomes.at(0) == "done" ? 1 : 0);
        QVERIFY2(refused.startsWith("error: " + QStringLiteral("调拨单") + number(1)), qPrintable(refused));
        // Only PC 0 saves, so the transfer survives only when its outcome is the one that
        // succeeded.
        const bool changed = changing && outcomes.at(0) == "done";
        // Storing left A100 at 8 and 5. Whichever PC wins moves the 2 back once, giving 10 and 3;
        // moving it back twice would give 12 and 1.
        QCOMPARE(StockTest::quantity("A100", Main).toDouble(), 10.0);
        QCOMPARE(StockTest::quantity("A100", Branch).toDouble(), 3.0);
        QCOMPARE(StockTest::quantity("C400", Main).toDouble(), 0.0);
        QCOMPARE(StockTest::quantity("C400", Branch).toDouble(), 1.0);
        // The new line takes 1 of the 4 pieces of A200, if the save won.
        QCOMPARE(StockTest::quantity("A200", Main).toDouble(), changed ? 3.0 : 4.0);
        QCOMPARE(shared().scalar("select count(*) from dd_dbhzb").toInt(), changed ? 1 : 0);
    }

    void exports_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("rows");
        // The header grid has one row for the transfer; the detail grid below has one for each of
        // its two lines.
        QTest::newRow("导出Excel") << "spSkinButton3"
                                   << QStringList{QStringLiteral("调拨单号"), QStringLiteral("调入仓库名称"), QStringLiteral("调出仓库名称")}
                                   << 1;
        QTest::newRow("导出明细") << "spSkinButton7"
                                 << QStringList{QStringLiteral("调拨单号"), QStringLiteral("调入分店名称"), QStringLiteral("调出分店名称")}
                                 << 2;
    }

    // Each export writes the listed rows of its grid under the grid's titles.
    void exports()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, titles);
        QFETCH(int, rows);
        Shop shop;
        storeTransfer(1, 0, {{"A100", 2}, {"C400", 3}});
        ListWindow window;
        const QString fileName = shop.fixture.file("transfers.xls");
        ScriptedResponder responder;
        // Answers the request for a file name, which is the first recorded text; the closing
        // message is therefore the second.
        responder.answer(fileName);
        // The button is found by its object name from the data row, so one test body serves both
        // exports.
        window->findChild<QPushButton *>(button)->click();
        QCOMPARE(responder.texts().value(1), QStringLiteral("数据导出完毕！"));
        QString error;
        const QList<XlsCellRead> cells = xlsCells(readXlsRecords(fileName, &error));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const auto rowText = [&cells](int row) {
            return QStringList{xlsCellText(cells, row, 0), xlsCellText(cells, row, 1), xlsCellText(cells, row, 2)};
        };
        QCOMPARE(rowText(0), titles);
        // Row 0 holds the titles. Each detail row repeats the transfer's number and warehouses, so
        // the same three cells are expected in either export.
        for (int row = 1; row <= rows; ++row)
            QCOMPARE(rowText(row), (QStringList{number(1), Branch, Main}));
        // The row after the last has no first cell, so nothing beyond the listed rows was written.
        QVERIFY(!xlsCell(cells, rows + 1, 0));
    }

    // The main road: a transfer entered from the list moves the goods, and
    // the stock view shows both sides.
    void theStockViewShowsBothSides()
    {
        Shop shop;
        ListWindow window;
        ScriptedResponder responder;
        QVERIFY(withModal(Formxzdb, [](TFormxzdb &f) {
            // A failing QVERIFY returns only from the function it stands in, here the lambda; the
            // test itself goes on after withModal.
            QVERIFY(pickStockRow(f, "A1", "A100", Main));
            f.Edit12->setText("4");
            f.BitBtn1->click();
            f.ComboBox2->setCurrentIndex(f.ComboBox2->findText(Branch));
            f.BitBtn6->click();
            f.BitBtn9->click();
        }, [&] { window->spSkinButton2->click(); }));
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(window.listed(), QStringList{number(1)});
        QCOMPARE(window.total(), QString("4"));

        StockTest::View view;
        view.query("A100", QStringLiteral("所有"));
        QStringList shown;
        const DataSet &rows = *dbhouse->qkcr;
        for (int row = 0; row < rows.recordCount(); ++row)
            shown << rows.value(row, "ckmc").toString() + "=" + QString::number(rows.value(row, "kcsl").toDouble());
        // The order of the two warehouses does not matter here, so it is fixed by sorting.
        shown.sort();
        // 4 pieces moved: 10 - 4 = 6 at 总仓 and 3 + 4 = 7 at 分仓.
        QCOMPARE(shown, (QStringList{QStringLiteral("分仓=7"), QStringLiteral("总仓=6")}));
    }
};

CHENGHE_DB_TEST_MAIN(TestDbgl)
#include "tst_dbgl.moc"
