/*
 * Drives the stock-in editor the way an operator does, filling its header fields and grid lines
 * and clicking its buttons, then reads the shared database to see what a save left there. A
 * stock-in passes from the editor's working lines, a table in the local database, to a header row,
 * line rows and stock quantities in the shared one. The tests cover new, reloaded, refused and
 * failing saves, and saves that meet another PC's work. A test sets up its Shop before any Editor,
 * and creates the ScriptedResponder before the step whose messages it compares.
 */
#include "core/HzSpell.h"
#include "otherpc.h"
#include "responder.h"
#include "stock/stockinstore.h"
#include "stockintest.h"
#include "testmain.h"

#include <QComboBox>

using namespace StockInTest;

namespace {

// Reads from the shared database, so the result is what a save has written there, not what the
// editor still holds in its working lines.
QList<QVariantMap> stored(const QString &sql)
{
    return read(shared(), sql);
}

// 华服厂 delivers 5 长袍 at 10 and 2 帽子A1 at 3.5 into 总仓.
void writeTwoLines(TFormxzrk &f)
{
    takeSupplier(f, "G001");
    typeLine(0, {{"spbh", "A100"}, {"spmc", QStringLiteral("长袍")}, {"sl", 5}, {"dj", 10}});
    typeLine(1, {{"spbh", "B300"}, {"spmc", QStringLiteral("帽子A1")}, {"sl", 2}, {"dj", 3.5}});
}

}

// That stock-in saved as stock-in 1 in an editor of its own.
void saveTwoLines()
{
    // Needs a Shop set up by the caller. The editor is local, so it is gone on return and the
    // caller's own editor starts without its state. The stock-in gets number 1 only while nothing
    // else has been stored, and the save leaves A100 at 15 and B300 at 8 in 总仓.
    Editor first;
    writeTwoLines(first.form);
    first.form.BitBtn6->click();
}

// Qt Test runs a slot once per row of its "_data" partner, and each run builds its own Shop, so no
// test leans on what another stored. Shop is declared ahead of Editor because locals are destroyed
// in reverse order: the editor goes first, while the data it works on still exists.
class TestXzrk : public QObject
{
    Q_OBJECT

private slots:
    // Three goods, one of them picked in the goods lookup by its tick, a
    // quantity without goods and goods without a quantity: the lines kept are
    // stored with their stock, and the header holds their totals.
    void aStockInOfThreeGoodsIsStoredWithItsStock()
    {
        Shop shop;
        Editor editor;
        TFormxzrk &f = editor.form;
        QCOMPARE(f.Edit2->text(), number(1));
        QCOMPARE(f.Edit1->text(), QString("2026-05-10"));
        QCOMPARE(f.ComboBox1->currentText(), QStringLiteral("总仓"));
        QCOMPARE(lines().recordCount(), 100);
        QCOMPARE(totals(f), (QStringList{"0", "0"}));

        // Taking the supplier by code also fills contact, phone and address, which are compared
        // here and again in the stored header.
        takeSupplier(f, "G001");
        QCOMPARE(f.Edit3->text(), QStringLiteral("华服厂"));
        QCOMPARE(f.Edit4->text(), QStringLiteral("陈厂长"));
        QCOMPARE(f.Edit16->text(), QString("0571-1111"));
        QCOMPARE(f.Edit5->text(), QStringLiteral("工业路1号"));
        f.Edit20->setText(QStringLiteral("首批"));
        typeLine(0, {{"spbh", "A100"}, {"spmc", QStringLiteral("长袍")}, {"xhgg", "XL"}, {"dw", QStringLiteral("件")},
                     {"ph", "F"}, {"sl", 5}, {"dj", 10}});
        // The text C4 narrows the lookup and C400 is the code to tick. Name, price and batch come
        // from the lookup, and the cursor lands in the quantity column of the same line, so that
        // only the quantity is left to type.
        QVERIFY(pickGoods(f, 1, "C4", {"C400"}));
        QCOMPARE(line(1, "spmc"), QStringLiteral("鞋"));
        QCOMPARE(line(1, "dj"), QString("20"));
        QCOMPARE(line(1, "ph"), QString("P"));
        QCOMPARE(f.DBGrid1->currentIndex().row(), 1);
        QCOMPARE(f.DBGrid1->currentIndex().column(), f.DBGrid1->columnOf("sl"));
        typeLine(1, {{"sl", 2.5}});
        typeLine(2, {{"spbh", "B300"}, {"spmc", QStringLiteral("帽子A1")}, {"sl", 3}, {"dj", 3.333}});
        // These two lines are the ones the save has to leave out: one has a quantity but no goods,
        // the other goods but no quantity.
        typeLine(3, {{"sl", 4}, {"dj", 1}});                                    // no goods
        typeLine(4, {{"spbh", "D500"}, {"spmc", QStringLiteral("手套")}, {"dj", 1}}); // no quantity
        // The totals on screen still count the line without goods: 5 + 2.5 + 3 + 4 = 14.5, and 50
        // + 50 + 10 + 4 = 114. The 10 is 3 × 3.333 = 9.999 rounded to cents. The stored header
        // below has 10.5 and 110, because the save drops that line with its 4 pieces and its
        // amount of 4.
        QCOMPARE(totals(f), (QStringList{"14.5", "114"}));

        ScriptedResponder responder;
        f.BitBtn6->click();
        QCOMPARE(responder.texts(), QStringList());

        const QList<QVariantMap> headers = stored("select * from dd_rkhzb");
        QCOMPARE(headers.size(), 1);
        // Columns are compared by name, so a failure can report which one differs. The empty
        // strings are expectations too: those columns have to read as empty.
        const QMap<QString, QString> expected = {
            {"ddbh", number(1)}, {"cgdh", ""}, {"khbh", "G001"}, {"khmc", QStringLiteral("华服厂")},
            {"khdz", QStringLiteral("工业路1号")}, {"pyzjh", PinyinInitials(QStringLiteral("华服厂"))},
            {"lxr", QStringLiteral("陈厂长")}, {"lxdh", "0571-1111"}, {"ywy", ""}, {"sl", "10.5"}, {"je", "110"},
            {"drq", "2026-05-10"}, {"czy", CurrentUserName}, {"bzsm", QStringLiteral("首批")}, {"htbh", ""},
            {"ddzt", ""}, {"ckmc", QStringLiteral("总仓")}, {"se", "0"}, {"skfs", QStringLiteral("现金")}};
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(text(headers.first().value(it.key())) == it.value(),
                     qPrintable(it.key() + ": " + text(headers.first().value(it.key())) + " <> " + it.value()));

        // Sorted by iid because SQL promises no order without it, and the lists below expect the
        // lines in the order of the grid.
        const QList<QVariantMap> stockIn = stored("select * from dd_rkmxb order by iid");
        QStringList goods, quantities, amounts;
        for (const QVariantMap &l : stockIn) {
            goods << l.value("spbh").toString();
            quantities << text(l.value("sl"));
            amounts << text(l.value("je"));
            // Values that are the same on every stored line, whatever its goods: mostly the
            // header's number, warehouse, date and supplier repeated on the line.
            for (const auto &[field, value] :
                 QList<QPair<QString, QString>>{{"ddbh", number(1)}, {"ckmc", QStringLiteral("总仓")},
                                                {"drq", "2026-05-10"}, {"skfs", QStringLiteral("现金")},
                                                {"khbh", "G001"}, {"khmc", QStringLiteral("华服厂")},
                                                {"czy", CurrentUserName}, {"jhdj", "0"}, {"qx", "1"}})
                QVERIFY2(text(l.value(field)) == value, qPrintable(field + ": " + text(l.value(field))));
        }
        QCOMPARE(goods, (QStringList{"A100", "C400", "B300"}));
        QCOMPARE(quantities, (QStringList{"5", "2.5", "3"}));
        QCOMPARE(amounts, (QStringList{"50", "50", "10"}));

        // 总仓 gains what was stored: A100 10 + 5 = 15 and B300 6 + 3 = 9. C400 had a row at 分仓
        // only, so the save creates one at 总仓 with 2.5 and leaves the 1 at 分仓 alone. The other
        // rows are listed to show that they did not move.
        QCOMPARE(stock(), (QStringList{QStringLiteral("A100@分仓=3"), QStringLiteral("A100@总仓=15"),
                                       QStringLiteral("A200@总仓=4"), QStringLiteral("B300@总仓=9"),
                                       QStringLiteral("C400@分仓=1"), QStringLiteral("C400@总仓=2.5"),
                                       QStringLiteral("D500@总仓=2"), QStringLiteral("Z999@总仓=7")}));
        // value(0) gives an empty map when there is no such row, so a missing row fails the
        // comparison of the name instead of reading past the list. The new stock row takes name
        // and batch from the line but not its price of 20: dj is 0.
        const QVariantMap created = stored("select * from dd_kcb where spbh = 'C400' and ckmc = '总仓'").value(0);
        QCOMPARE(created.value("spmc").toString(), QStringLiteral("鞋"));
        QCOMPARE(created.value("ph").toString(), QString("P"));
        QCOMPARE(created.value("dj").toDouble(), 0.0);

        // The editor goes on with a new stock-in.
        QCOMPARE(f.Edit2->text(), number(2));
        QCOMPARE(f.Edit21->text(), QString());
        QCOMPARE(lines().recordCount(), 100);
        QCOMPARE(totals(f), (QStringList{"0", "0"}));
    }

    // Ticked goods fill the line the lookup was started from, then the blank
    // lines after it; lines typed into keep what they hold, and blank lines
    // are added when the grid runs out of them.
    void theMultiPickNeverOverwritesATypedLine_data()
    {
        // A positive entry in "typed" is a row filled with D500 and quantity 1. A negative one is
        // the row of that absolute value with only a quantity of 7, so row 0 can't be given in
        // that form.
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<int>>("typed");
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<QStringList>("expected");   // code per line from `start`
        QTest::addColumn<int>("rows");
        QTest::newRow("three on blank lines") << 0 << QList<int>{} << QStringList{"A100", "A200", "B300"}
                                              << QStringList{"A100", "A200", "B300", ""} << 100;
        // With rows 1 and 3 typed, the three picks land on rows 0, 2 and 4. The closing empty code
        // shows that row 5 was not touched.
        QTest::newRow("typed lines are passed over")
            << 0 << QList<int>{1, 3} << QStringList{"A100", "A200", "B300"}
            << QStringList{"A100", "D500", "A200", "D500", "B300", ""} << 100;
        // Row 6 holds just a quantity. It has no code, yet the second pick skips it and goes to
        // row 7, so a blank code alone doesn't make a line free.
        QTest::newRow("a quantity alone counts as typed")
            << 5 << QList<int>{-6} << QStringList{"A100", "A200"} << QStringList{"A100", "", "A200"} << 100;
        // Rows 98 and 99 are the last of the 100, so two picks fit and two more lines are added,
        // which makes 102.
        QTest::newRow("more picks than lines left") << 98 << QList<int>{} << QStringList{"A100", "A200", "B300", "C400"}
                                                    << QStringList{"A100", "A200", "B300", "C400"} << 102;
    }

    void theMultiPickNeverOverwritesATypedLine()
    {
        QFETCH(int, start);
        QFETCH(QList<int>, typed);
        QFETCH(QStringList, ticked);
        QFETCH(QStringList, expected);
        QFETCH(int, rows);
        Shop shop;
        Editor editor;
        TFormxzrk &f = editor.form;
        for (int row : typed) {
            if (row < 0)
                typeLine(-row, {{"sl", 7}});
            else
                typeLine(row, {{"spbh", "D500"}, {"spmc", QStringLiteral("手套")}, {"sl", 1}});
        }
        ScriptedResponder responder;
        QVERIFY(pickGoods(f, start, "", ticked));
        QCOMPARE(responder.texts(), QStringList());
        // Compared before the codes are read, because a failed QCOMPARE ends the test: the loop
        // below then reads only rows that exist, up to row 101 in the last case.
        QCOMPARE(lines().recordCount(), rows);
        QStringList codes;
        for (int row = start; row < start + expected.size(); ++row)
            codes << line(row, "spbh");
        QCOMPARE(codes, expected);
        // The quantity typed beforehand has to survive as well, since a pick could spoil it
        // without changing the code. The sign only marks the kind of line, so it is removed to get
        // the row.
        for (int row : typed)
            QCOMPARE(line(std::abs(row), "sl"), QString(row < 0 ? "7" : "1"));
        // The ticks were the dialog's own.
        QCOMPARE(shared().scalar("select count(*) from dd_spmcb where sfxz= :t", {{"t", true}}).toInt(), 0);
    }

    // Nothing ticked, or the lookup cancelled: nothing changes and the code
    // cell has the focus again.
    void aLookupThatTakesNothingChangesNothing()
    {
        Shop shop;
        Editor editor;
        TFormxzrk &f = editor.form;
        ScriptedResponder responder;
        // pickGoods returns true here because the lookup did open; it was confirmed with nothing
        // ticked, hence the message. The false further down stands for a lookup that didn't open
        // at all.
        QVERIFY(pickGoods(f, 2, "A", {}));
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("至少要钩先一条记录！")});
        QCOMPARE(f.DBGrid1->currentIndex().row(), 2);
        QCOMPARE(f.DBGrid1->currentIndex().column(), f.DBGrid1->columnOf("spbh"));
        // Counted in the working table itself, not through the grid. A line whose name is null
        // isn't counted either, as SQL doesn't treat a comparison with null as true.
        QCOMPARE(count(dbhouse->adobd, "dd_rkmxbls", "spmc <> ''"), 0);
        // No goods found: no dialog.
        QVERIFY(!pickGoods(f, 2, "nothing-like-this", {"A100"}));
        QCOMPARE(count(dbhouse->adobd, "dd_rkmxbls", "spmc <> ''"), 0);
    }

    void theAmountIsRoundedOnPost_data()
    {
        QTest::addColumn<QVariant>("quantity");
        QTest::addColumn<QVariant>("price");
        QTest::addColumn<QString>("amount");
        // 2.5 × 3.333 = 8.3325, which becomes 8.33.
        QTest::newRow("2.5 at 3.333") << QVariant(2.5) << QVariant(3.333) << "8.33";
        // 0.125 has an exact binary form, so this is a true tie between 0.12 and 0.13. Rounding
        // half up would give 0.13.
        QTest::newRow("an exact half goes to the even cent") << QVariant(1) << QVariant(0.125) << "0.12";
        QTest::newRow("no quantity") << QVariant() << QVariant(5) << "0";
    }

    void theAmountIsRoundedOnPost()
    {
        QFETCH(QVariant, quantity);
        QFETCH(QVariant, price);
        QFETCH(QString, amount);
        Shop shop;
        Editor editor;
        // The 999 is a wrong amount entered on purpose: posting the line has to replace it with
        // quantity × price. As this is the only line, the total of the amounts must show the same
        // figure.
        typeLine(0, {{"spbh", "A100"}, {"spmc", QStringLiteral("长袍")}, {"sl", quantity}, {"dj", price},
                     {"je", 999}});
        QCOMPARE(line(0, "je"), amount);
        QCOMPARE(totals(editor.form).at(1), amount);
    }

    // Every value is checked before anything is written: the stock, the
    // stored tables and the working lines stay as they were.
    void aBadHeaderWritesNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        // Each row spoils one field of an otherwise complete stock-in, so the message can only
        // come from that field. "Field" is the object name of the widget.
        QTest::newRow("no date") << "Edit1" << "" << QStringLiteral("日期不能为空！");
        QTest::newRow("no date at all") << "Edit1" << "2026-13-40" << QStringLiteral("日期格式不对，格式如：2028-09-01");
        QTest::newRow("no supplier code") << "Edit21" << "" << QStringLiteral("供货商编号不能为空！");
        QTest::newRow("no supplier name") << "Edit3" << "" << QStringLiteral("供货商名称不能为空！");
        // The value isn't used in this row: the field is a combo box, and the test gets it empty
        // by way of the settings.
        QTest::newRow("no warehouse") << "ComboBox1" << "" << QStringLiteral("仓库名称不能为空！");
    }

    void aBadHeaderWritesNothing()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        Shop shop;
        // Has to happen before the editor is built, which is when it preselects the warehouse from
        // the settings. A name that isn't in the list leaves nothing selected, and the save
        // reports that as an empty warehouse name.
        if (field == "ComboBox1")
            Settings->str_ckmc = QStringLiteral("不存在的仓库");
        Editor editor;
        TFormxzrk &f = editor.form;
        writeTwoLines(f);
        // Finds nothing for ComboBox1, which isn't a QLineEdit, so that row skips the assignment.
        if (auto *edit = f.findChild<QLineEdit *>(field))
            edit->setText(value);
        ScriptedResponder responder;
        f.BitBtn6->click();
        QCOMPARE(responder.texts(), QStringList{message});
        QCOMPARE(count(shared(), "dd_rkhzb"), 0);
        QCOMPARE(count(shared(), "dd_rkmxb"), 0);
        QCOMPARE(stock(), InitialStock);
        QCOMPARE(f.Edit2->text(), number(1));
        // All 100 working lines are still there, and the two with goods are among them, so the
        // operator can correct the field and save again.
        QCOMPARE(count(dbhouse->adobd, "dd_rkmxbls"), 100);
        QCOMPARE(count(dbhouse->adobd, "dd_rkmxbls", "spmc <> ''"), 2);
    }

    // A stored stock-in saved again: what it stored is taken back from each
    // line's own warehouse, what it holds now is added to the header's.
    void aReSaveMovesTheStockByTheDifference_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("expected");   // A100@分仓, A100@总仓, B300@分仓, B300@总仓
        // The first save left A100 at 15 and B300 at 8 in 总仓. Saving unchanged takes 5 and 2 back
        // and adds them again. An empty string means that there is no stock row, which differs
        // from a row with 0.
        QTest::newRow("unchanged") << "" << QStringList{"3", "15", "", "8"};
        // 15 - 5 + 8 = 18.
        QTest::newRow("5 becomes 8") << "quantity" << QStringList{"3", "18", "", "8"};
        QTest::newRow("a line dropped") << "dropped" << QStringList{"3", "15", "", "6"};
        // 总仓 returns to 10 and 6, its figures before the first save. 分仓 gets 3 + 5 = 8 of A100 and
        // a new row with 2 of B300.
        QTest::newRow("into 分仓") << "warehouse" << QStringList{"8", "10", "2", "6"};
    }

    void aReSaveMovesTheStockByTheDifference()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, expected);
        Shop shop;
        // Created ahead of the first save, so a message from that save would also show up in the
        // comparison after the second.
        ScriptedResponder responder;
        saveTwoLines();
        Editor editor;
        TFormxzrk &f = editor.form;
        f.loadStockIn(number(1));
        // The 2 stored lines come first and 100 blank ones follow, so rows 0 and 1 below are A100
        // and B300.
        QCOMPARE(lines().recordCount(), 102);
        if (change == "quantity")
            typeLine(0, {{"sl", 8}});
        // A quantity of 0 is how a line is dropped: the save doesn't store it, and the 2 pieces it
        // had brought in are taken back, 8 - 2 = 6.
        if (change == "dropped")
            typeLine(1, {{"sl", 0}});
        if (change == "warehouse")
            f.ComboBox1->setCurrentIndex(f.ComboBox1->findText(QStringLiteral("分仓")));
        f.BitBtn6->click();
        QCOMPARE(responder.texts(), QStringList());
        QStringList quantities;
        for (const char *code : {"A100", "B300"})
            for (const QString &warehouse : {QStringLiteral("分仓"), QStringLiteral("总仓")})
                quantities << text(StockTest::quantity(code, warehouse));
        QCOMPARE(quantities, expected);
        QCOMPARE(count(shared(), "dd_rkhzb"), 1);
        QCOMPARE(count(shared(), "dd_rkmxb"), change == "dropped" ? 1 : 2);
        const QVariantMap header = stored("select * from dd_rkhzb").value(0);
        QCOMPARE(header.value("ddbh").toString(), number(1));
        // Compared with the sums of the stored lines instead of fixed numbers, so the same check
        // holds for each change, for example 8 + 2 = 10 pieces after the new quantity.
        QCOMPARE(text(header.value("sl")), text(shared().scalar("select sum(sl) from dd_rkmxb")));
        QCOMPARE(text(header.value("je")), text(shared().scalar("select sum(je) from dd_rkmxb")));
        QCOMPARE(f.Edit2->text(), number(2));
    }

    // A statement failing after the lines and their stock were written takes
    // all of it back; the editor keeps the stock-in, and saving it again
    // stores it once. For a stored stock-in being replaced, the stored one stays.
    void aFailureMidwayWritesNothing_data()
    {
        QTest::addColumn<bool>("replacing");
        QTest::newRow("new stock-in") << false;
        QTest::newRow("stored stock-in") << true;
    }

    void aFailureMidwayWritesNothing()
    {
        QFETCH(bool, replacing);
        Shop shop;
        ScriptedResponder responder;
        // The stock the failed save must leave behind: the initial one for a new stock-in, or the
        // one that already includes the stored stock-in when that is being replaced.
        QStringList before = InitialStock;
        if (replacing) {
            saveTwoLines();
            before = stock();
        }
        Editor editor;
        TFormxzrk &f = editor.form;
        if (replacing) {
            f.loadStockIn(number(1));
            // The 9 marks the new version. A stored line with 9 after the failure would mean that
            // part of the replacement had stayed.
            typeLine(0, {{"sl", 9}});
        } else {
            writeTwoLines(f);
        }
        // Only the insert of the header is made to fail, so that lines and stock have already been
        // written and have to be rolled back.
        breakTable("dd_rkhzb", "insert");
        f.BitBtn6->click();
        QCOMPARE(responder.requests.size(), 1);
        QCOMPARE(responder.lastText(), QStringLiteral("数据库操作失败！"));
        QVERIFY(responder.requests.last().detail.contains("dd_rkhzb"));
        QCOMPARE(stock(), before);
        QCOMPARE(count(shared(), "dd_rkhzb"), replacing ? 1 : 0);
        QCOMPARE(count(shared(), "dd_rkmxb"), replacing ? 2 : 0);
        QCOMPARE(count(shared(), "dd_rkmxb", "sl = 9"), 0);
        QCOMPARE(f.Edit2->text(), number(1));
        QCOMPARE(f.Edit21->text(), QString("G001"));
        QCOMPARE(count(dbhouse->adobd, "dd_rkmxbls"), replacing ? 102 : 100);
        // The grid's data and the working table have to agree after the failure, or the second try
        // would save something other than what the operator sees.
        QCOMPARE(lines().recordCount(), count(dbhouse->adobd, "dd_rkmxbls"));

        mendTable("dd_rkhzb");
        f.BitBtn6->click();
        // Still the one request from the failure, so the second save went through without a
        // message.
        QCOMPARE(responder.requests.size(), 1);
        QCOMPARE(count(shared(), "dd_rkhzb"), 1);
        QCOMPARE(count(shared(), "dd_rkmxb"), 2);
        // Replacing gives 15 - 5 + 9 = 19, a new stock-in 10 + 5 = 15. Had any stock from the
        // failed try remained, the figure would be off by that much.
        QCOMPARE(text(StockTest::quantity("A100", QStringLiteral("总仓"))), QString(replacing ? "19" : "15"));
        QCOMPARE(text(StockTest::quantity("B300", QStringLiteral("总仓"))), QString("8"));
    }

    // Another PC stored a stock-in under the number this editor shows: this
    // one is stored under the next number and the operator told; the other
    // PC's stays. Whether it committed long ago or while this save runs.
    void aNewStockInNeverReplacesAnotherPcs_data()
    {
        QTest::addColumn<bool>("racing");
        QTest::newRow("saved before") << false;
        QTest::newRow("saving meanwhile") << true;
    }

    void aNewStockInNeverReplacesAnotherPcs()
    {
        QFETCH(bool, racing);
        Shop shop;
        Editor editor;
        TFormxzrk &f = editor.form;
        writeTwoLines(f);
        ScriptedResponder responder;
        {
            // The other PC stores a header but no lines, and under the very number this editor
            // drew when it opened. The braces end this object before the results are read.
            OtherPcCommit other(QStringLiteral("insert into dd_rkhzb(ddbh,khbh,khmc) values('%1','G002','别的电脑')")
                                    .arg(number(1)));
            // Finished here, the other PC's row is in place before the click. In the racing case
            // finish() is called only after the click has returned, so the two saves overlap.
            if (!racing)
                QCOMPARE(other.finish(), QString());
            f.BitBtn6->click();
            QCOMPARE(other.finish(), QString());
        }
        QCOMPARE(responder.texts(),
                 QStringList{QStringLiteral("入库单号%1已被其他电脑保存，本单已改存为入库单号%2！").arg(number(1), number(2))});
        // Sorted by number, the other PC's supplier comes first and this editor's second, which
        // shows that neither header replaced the other.
        QCOMPARE(column(shared(), "select khmc from dd_rkhzb order by ddbh"),
                 (QStringList{QStringLiteral("别的电脑"), QStringLiteral("华服厂")}));
        QCOMPARE(count(shared(), "dd_rkmxb", QString("ddbh = '%1'").arg(number(2))), 2);
        // With the count above this proves that both lines carry the new number and none was left
        // under the contested one.
        QCOMPARE(count(shared(), "dd_rkmxb"), 2);
        QCOMPARE(text(StockTest::quantity("A100", QStringLiteral("总仓"))), QString("15"));
        // Number 2 went to this stock-in, so the next one is 3.
        QCOMPARE(f.Edit2->text(), number(3));
    }

    // A stock-in open in the editor that another PC deleted or saved again
    // meanwhile is not saved: nothing is written and the editor keeps it.
    void aStockInChangedElsewhereIsNotSaved_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("deleted") << true;
        QTest::newRow("saved again") << false;
    }

    void aStockInChangedElsewhereIsNotSaved()
    {
        QFETCH(bool, deleted);
        Shop shop;
        ScriptedResponder responder;
        saveTwoLines();
        Editor editor;
        TFormxzrk &f = editor.form;
        f.loadStockIn(number(1));
        // An unsaved change, so that there is work to lose: the last check looks for this 9 in the
        // working lines.
        typeLine(0, {{"sl", 9}});

        Connection other("other_pc");
        other.openLike(shared());
        // The iid of the stored header tells the store functions which saved version the other PC
        // had loaded. The number can't do that, because a stock-in keeps it when it is saved
        // again.
        const qlonglong iid = shared().scalar("select iid from dd_rkhzb").toLongLong();
        if (deleted)
            DeleteStockIn(other, number(1), iid);
        else
            StoreStockIn(other, {.number = number(1), .loadedIid = iid,
                                 .header = {{"khbh", "G002"}, {"khmc", QStringLiteral("华美服饰")},
                                            {"ckmc", QStringLiteral("总仓")}},
                                 .lines = {}});
        // Taken after the other PC's change, which may move stock itself. The comparison is then
        // only about what the refused save does.
        const QStringList before = stock();

        f.BitBtn6->click();
        QCOMPARE(responder.texts(),
                 QStringList{QStringLiteral("入库单%1已被其他电脑修改或删除，请重新打开后再修改！").arg(number(1))});
        QCOMPARE(stock(), before);
        // After the second variant a header with number 1 does exist and the save is still
        // refused, so finding the number isn't enough. There are no stored lines in either case,
        // as the other PC saved an empty list.
        QCOMPARE(count(shared(), "dd_rkhzb"), deleted ? 0 : 1);
        QCOMPARE(count(shared(), "dd_rkmxb"), 0);
        QCOMPARE(f.Edit2->text(), number(1));
        QCOMPARE(count(dbhouse->adobd, "dd_rkmxbls", "sl = 9"), 1);
    }

    // "重填入库单" on a loaded stock-in starts a new one; the stored one stays.
    void theResetStartsANewStockIn()
    {
        Shop shop;
        ScriptedResponder responder;
        saveTwoLines();
        Editor editor;
        TFormxzrk &f = editor.form;
        f.loadStockIn(number(1));
        QCOMPARE(f.Edit21->text(), QString("G001"));
        // The reset has to drop the link to the loaded stock-in along with the fields. If the link
        // stayed, the save at the end would replace stock-in 1 and leave one header instead of
        // two.
        f.BitBtn4->click();
        QCOMPARE(f.Edit2->text(), number(2));
        QCOMPARE(f.Edit21->text(), QString());
        QCOMPARE(lines().recordCount(), 100);
        // The two lines of stock-in 1 are still stored: the reset clears only the editor's working
        // lines.
        QCOMPARE(count(shared(), "dd_rkmxb"), 2);
        // Saved now, it is a new stock-in beside the stored one.
        writeTwoLines(f);
        f.BitBtn6->click();
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(count(shared(), "dd_rkhzb"), 2);
    }

    // The supplier search finds the code, the name or the pinyin initials by
    // their beginning only; no match leaves the name to be typed.
    void theSupplierSearchFindsBeginnings_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("taken");
        QTest::newRow("code") << "G003" << QStringLiteral("东方鞋业");
        QTest::newRow("pinyin initials") << "df" << QStringLiteral("东方鞋业");
        QTest::newRow("name") << QStringLiteral("华美") << QStringLiteral("华美服饰");
        // 服饰 is the end of 华美服饰, so a search for the text anywhere in the name would find that
        // supplier.
        QTest::newRow("not inside a name") << QStringLiteral("服饰") << QString();
    }

    void theSupplierSearchFindsBeginnings()
    {
        QFETCH(QString, search);
        QFETCH(QString, taken);
        Shop shop;
        Editor editor;
        TFormxzrk &f = editor.form;
        ScriptedResponder responder;
        takeSupplier(f, search);
        // For the row without a match, the null QString equals the empty text of the field, as Qt
        // treats null and empty strings as equal.
        QCOMPARE(f.Edit3->text(), taken);
        QCOMPARE(responder.texts(), QStringList());
    }
};

// The moc output has to be included after this, because the class with Q_OBJECT is defined in this
// source file and not in a header.
CHENGHE_DB_TEST_MAIN(TestXzrk)
#include "tst_xzrk.moc"
