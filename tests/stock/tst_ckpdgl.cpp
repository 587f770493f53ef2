/*
 * Checks stock-taking from the windows down to the tables. A count stores the book quantity, the
 * counted quantity and their difference in dd_ckpdb and sets the stock row in dd_kcb to the
 * counted value; deleting the count takes the difference back out. The tests reach this through
 * the list window, the entry window and its two pickers, or straight through StoreStockCount and
 * DeleteStockCount. Modal windows are worked from callbacks that run while the click that opened
 * them is still waiting. The operator's warehouse is a shared setting and has to be set before a
 * window that reads it opens.
 */
#include "core/HzSpell.h"
#include "core/kcb.h"
#include "dbfixture.h"
#include "formdriver.h"
#include "masterdata/dcsptqb.h"
#include "platform/base/clock.h"
#include "platform/ui/datagrid.h"
#include "refusewrites.h"
#include "responder.h"
#include "stock/ckpdgl.h"
#include "stock/dcsp.h"
#include "stock/xzpd.h"
#include "stocktest.h"
#include "testmain.h"
#include "twopcs.h"

#include <QPushButton>

using namespace StockTest;

namespace {

const QString Main = QStringLiteral("总仓");
const QString Branch = QStringLiteral("分仓");
// The day the clock is pinned to. Expected dates in the tests are written out to match it, so
// changing it means changing them too.
const QDate Today(2026, 5, 10);

// Pins the clock for the length of a scope. The destructor also runs when a failed check returns
// early, so the pinned time does not reach the next test. Create it before the windows, whose date
// fields start from the current day.
struct PinnedClock
{
    PinnedClock() { Clock::pin(QDateTime(Today, QTime(9, 30))); }
    ~PinnedClock() { Clock::unpin(); }
};

// Works for a form held by value or by pointer, and takes no ownership.
template <class Form>
void showAndWait(Form &form)
{
    form.show();
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form))
        qWarning("the window did not become active");
}

// The stock-taking entry as the list opens it.
struct Entry
{
    TFormxzpd form;

    Entry()
    {
        // Prepares and shows the form without a list behind it and without a modal loop, so a test
        // can work with its fields directly.
        form.ini();
        showAndWait(form);
    }
    TFormxzpd *operator->() { return &form; }

    // 选择(库存里选择 ) with the code typed, choosing the row of the goods in
    // the warehouse; false when no picker showed.
    bool pickStock(const QString &typed, const QString &code, const QString &warehouse)
    {
        form.Edit1->setText(typed);
        // Both keys are needed because one goods code can have a row in several warehouses. True
        // means the picker showed, not that the row was found: if it is missing nothing is chosen,
        // and the caller can tell that just from the fields.
        return withModal(Formdcsp, [&](TFormdcsp &picker) {
            if (dbhouse->qdcsp->locate({"spbh", "ckmc"}, {code, warehouse}))
                picker.BitBtn1->click();
        }, [&] { form.BitBtn3->click(); });
    }
    // 选择(商品资料里选择 ) with the code typed, taking `code`.
    bool pickGoods(const QString &typed, const QString &code)
    {
        form.Edit1->setText(typed);
        return withModal(Formdcsptqb, [&](TFormdcsptqb &lookup) {
            // Opened from the stock-taking entry, the lookup must keep this column hidden. A
            // failure here leaves the callback at once, so no goods are chosen.
            QVERIFY(lookup.dbgrid3->isColumnHidden(lookup.dbgrid3->columnOf("xsdj")));
            if (dbhouse->qspcx->locate("spbh", code))
                lookup.BitBtn5->click();
        }, [&] { form.BitBtn4->click(); });
    }
    // Fills what the pickers leave to the operator and presses save. The goods fields stay as they
    // are, so a test can pick first, or put a code in Edit1 itself.
    void save(const QString &warehouse, const QString &counted, const QString &remark = {})
    {
        // findText() gives -1 for a name that is not listed, and index -1 clears the choice. That
        // is how an empty `warehouse` stands for none chosen.
        form.cbck->setCurrentIndex(form.cbck->findText(warehouse));
        form.Edit10->setText(counted);
        form.Edit11->setText(remark);
        form.BitBtn1->click();
    }
    QStringList fields() const
    {
        // In order: code, name, two more goods fields, warehouse and the book quantity shown. The
        // counted quantity and the remark are not included.
        return {form.Edit1->text(), form.Edit2->text(), form.Edit3->text(), form.Edit4->text(),
                form.cbck->currentText(), form.Edit9->text()};
    }
};

// The stock-taking list, with the operator's warehouse `own`.
struct List
{
    // A pointer, because a member held by value would be built before the constructor body runs,
    // and so before the operator's warehouse is set.
    std::unique_ptr<TFormckpdgl> form;

    explicit List(const QString &own = Main)
    {
        // The form filters by this warehouse as it opens. The setting is shared and is not put
        // back afterwards, so a later test that depends on it has to set its own.
        Settings->str_ckmc = own;
        form = std::make_unique<TFormckpdgl>();
        showAndWait(*form);
    }
    TFormckpdgl *operator->() { return form.get(); }

    // Keeps the order of the dataset, so the comparisons check the order of the list as well as
    // its rows.
    QStringList listed() const
    {
        QStringList rows;
        const DataSet &data = *dbhouse->qpdcx;
        for (int row = 0; row < data.recordCount(); ++row)
            rows << data.value(row, "spbh").toString() + "@" + data.value(row, "ckmc").toString();
        return rows;
    }
    // Sets all four filters at once and searches. An empty date sets no limit on that side, and
    // the warehouse is given as edit text.
    void query(const QString &search, const QString &from, const QString &to, const QString &warehouse)
    {
        form->Edit1->setText(search);
        form->Edit2->setText(from);
        form->Edit3->setText(to);
        form->ComboBox2->setEditText(warehouse);
        form->BitBtn1->click();
    }
    // The operator clicks the listed count of the goods, then 删除盘点记录
    // and answers; what the operator was told.
    QStringList remove(const QString &code, bool yes = true)
    {
        DataGrid *grid = form->DBGrid2;
        for (int row = 0; row < dbhouse->qpdcx->recordCount(); ++row)
            if (dbhouse->qpdcx->value(row, "spbh").toString() == code) {
                // A real click in the middle of the cell, so the current record has to follow the
                // grid as it does for an operator. If a code is listed twice, the first row is
                // taken.
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                  grid->visualRect(grid->model()->index(row, 1)).center());
                break;
            }
        ScriptedResponder responder;
        // Makes sure the click landed on the right record before anything is deleted. Without
        // this, a code that is not listed would delete whichever count happened to be current.
        if (dbhouse->qpdcx->text("spbh") != code)
            return {"no such count listed"};
        responder.answer(yes);
        form->BitBtn3->click();
        return responder.texts();
    }
};

// The stored counts as "goods@warehouse book/counted/difference", in order.
QStringList counts()
{
    QStringList rows;
    // QString::number drops needless zeros, so 5.0 reads "5" and a quarter reads "0.25". All five
    // values go into one arg() call, so a percent sign inside a value is not taken for a
    // placeholder.
    for (QSqlQuery row = shared().run("select spbh, ckmc, kcsl, pdsl, yksl from dd_ckpdb order by iid"); row.next();)
        rows << QString("%1@%2 %3/%4/%5")
                    .arg(row.value(0).toString(), row.value(1).toString(), QString::number(row.value(2).toDouble()),
                         QString::number(row.value(3).toDouble()), QString::number(row.value(4).toDouble()));
    return rows;
}

double stockOf(const QString &code, const QString &warehouse)
{
    // An empty result converts to 0, so an expected 0 does not by itself prove that a stock row
    // exists.
    return quantity(code, warehouse).toDouble();
}

// Writes the record alone and leaves dd_kcb as it is, which suits tests of the list. Book 4 and
// counted 3 give a difference of -1. The goods name is not filled in.
void addCount(const QString &code, const QString &warehouse, double book, double counted, const QDate &day)
{
    addRow("dd_ckpdb", {{"spbh", code}, {"ckmc", warehouse}, {"kcsl", book}, {"pdsl", counted},
                        {"yksl", counted - book}, {"drq", day}, {"czy", QStringLiteral("管理员")}});
}

}

// Within a test the fixture comes first and the windows last, so they are destroyed in the
// opposite order and close before the database is taken down.
class TestStockTaking : public QObject
{
    Q_OBJECT

private slots:
    // Book 8, counted 5: the count records 8/5/−3 and the row holds 5; its
    // delete gives the 3 back. The list shows the new count at once.
    void aCountAndItsDelete()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        // The shop starts A100 in 总仓 at 10; taking off 2 gives the book quantity 8.
        StockRows::addIfPresent(shared(), "A100", Main, -2);
        List list;
        ScriptedResponder responder;
        // Two modal windows deep: the list's button opens the entry, whose button opens the
        // picker. A failed check inside a callback returns from that callback alone, so the outer
        // QVERIFY cannot report it.
        QVERIFY(withModal(Formxzpd, [&](TFormxzpd &entry) {
            entry.Edit1->setText("A1");
            QVERIFY(withModal(Formdcsp, [&](TFormdcsp &picker) {
                QVERIFY(dbhouse->qdcsp->locate({"spbh", "ckmc"}, {"A100", Main}));
                picker.BitBtn1->click();
            }, [&] { entry.BitBtn3->click(); }));
            QCOMPARE(entry.Edit9->text(), QString("8"));
            QCOMPARE(entry.cbck->currentText(), Main);
            entry.Edit10->setText("5");
            entry.Edit11->setText(QStringLiteral("月底盘点"));
            entry.BitBtn1->click();
            // Read while the entry is still open: the save itself refreshes the list behind it,
            // not the closing of the entry.
            QCOMPARE(list.listed(), QStringList{"A100@总仓"});
            // After a save the entry is emptied for the next count and stays open, so the test has
            // to close it with BitBtn2.
            QCOMPARE(entry.Edit1->text(), QString());
            QCOMPARE(entry.cbck->currentIndex(), -1);
            entry.BitBtn2->click();
        }, [&] { list->BitBtn2->click(); }));
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("新增成功！")});
        QCOMPARE(counts(), QStringList{"A100@总仓 8/5/-3"});
        QCOMPARE(stockOf("A100", Main), 5.0);
        QSqlQuery record = shared().run("select drq, czy, bzsm from dd_ckpdb");
        QVERIFY(record.next());
        // The clock stands at 9:30 but midnight is stored: a count keeps its day without a time.
        QCOMPARE(Sql::toDateTime(record.value(0)), QDateTime(Today, QTime(0, 0)));
        QCOMPARE(record.value(1).toString(), QStringLiteral("管理员"));
        QCOMPARE(record.value(2).toString(), QStringLiteral("月底盘点"));
        // Releases the open result before the deletes run on the same connection.
        record.finish();

        const QString question = QStringLiteral("您确定删除此条盘点记录吗？");
        // Declining must leave the record in place; the same question then comes again for the
        // real delete.
        QCOMPARE(list.remove("A100", false), QStringList{question});
        QCOMPARE(counts().size(), 1);
        QCOMPARE(list.remove("A100"), QStringList{question});
        QCOMPARE(counts(), QStringList());
        QCOMPARE(list.listed(), QStringList());
        // 5 less the difference of -3 gives 8 again.
        QCOMPARE(stockOf("A100", Main), 8.0);
    }

    // The book quantity recorded is the one the count replaced, whatever the
    // entry showed: a missing row (0), a goods pick on an existing row, a
    // stock-in by another PC between the pick and the save; the delete then
    // takes back exactly the difference.
    void theBookQuantityIsTheOneReplaced_data()
    {
        // `pick` chooses the picker, `meanwhile` is what another PC adds after the pick, and
        // `afterDelete` is the stock once the count has been taken back.
        QTest::addColumn<QString>("pick");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<double>("meanwhile");
        QTest::addColumn<QString>("counted");
        QTest::addColumn<QString>("recorded");
        QTest::addColumn<double>("afterDelete");
        // B300 has no row in 分仓, so the book quantity is 0 and the difference 4. Deleting the
        // count brings the stock back to 0.
        QTest::newRow("no stock row") << "goods" << "B300" << "分仓" << 0.0 << "4" << "B300@分仓 0/4/4" << 0.0;
        // A goods pick shows no book quantity, yet the existing row holds 10, and that is what
        // must be recorded.
        QTest::newRow("goods pick on a row") << "goods" << "A100" << "总仓" << 0.0 << "7" << "A100@总仓 10/7/-3" << 10.0;
        // The entry still shows 10 when the other PC adds 5. The save replaces 15 by 12, so the
        // difference is -3, and the delete gives 12 + 3 = 15. Using the 10 on screen would lose
        // the 5 that came in.
        QTest::newRow("a stock-in meanwhile") << "stock" << "A100" << "总仓" << 5.0 << "12" << "A100@总仓 15/12/-3"
                                              << 15.0;
        // A count that agrees with the book is still recorded, with difference 0.
        QTest::newRow("no difference") << "stock" << "D500" << "总仓" << 0.0 << "2" << "D500@总仓 2/2/0" << 2.0;
        QTest::newRow("a fraction") << "stock" << "C400" << "分仓" << 0.0 << "0.25" << "C400@分仓 1/0.25/-0.75" << 1.0;
    }

    void theBookQuantityIsTheOneReplaced()
    {
        QFETCH(QString, pick);
        QFETCH(QString, code);
        QFETCH(QString, warehouse);
        QFETCH(double, meanwhile);
        QFETCH(QString, counted);
        QFETCH(QString, recorded);
        QFETCH(double, afterDelete);
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        Entry entry;
        // The goods picker knows no warehouse; for those rows it is chosen in save().
        QVERIFY(pick == "goods" ? entry.pickGoods(code, code) : entry.pickStock(code, code, warehouse));
        // Has to come between the pick and the save, so that the quantity on screen is out of
        // date.
        if (meanwhile != 0)
            StockRows::addIfPresent(shared(), code, warehouse, meanwhile);
        ScriptedResponder responder;
        entry.save(warehouse, counted);
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("新增成功！")});
        QCOMPARE(counts(), QStringList{recorded});
        QCOMPARE(stockOf(code, warehouse), counted.toDouble());
        const qlonglong iid = shared().scalar("select iid from dd_ckpdb").toLongLong();
        QVERIFY(DeleteStockCount(shared(), iid));
        QCOMPARE(stockOf(code, warehouse), afterDelete);
        // A second delete of the same count reports false and must not take the difference back
        // again.
        QVERIFY(!DeleteStockCount(shared(), iid));
        QCOMPARE(stockOf(code, warehouse), afterDelete);
    }

    // A new row takes the goods data: from the goods when picked there or
    // typed, from the stock row when picked there.
    void aNewRowsGoodsData()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        Entry entry;
        ScriptedResponder responder;
        // "dq" are the initials of 短裙, so the lookup finds goods by them as well as by code. The
        // warehouse and the book quantity stay empty after this pick.
        QVERIFY(entry.pickGoods("dq", "A200"));
        QCOMPARE(entry.fields(), (QStringList{"A200", QStringLiteral("短裙"), "A1-S", QStringLiteral("件"), "", ""}));
        entry.save(Branch, "3");
        // Typed in lower case and without a pick. The record below reads C400, so the code is
        // taken from the goods data and not as typed.
        entry->Edit1->setText("c400");
        entry.save(Main, "1");
        QCOMPARE(responder.texts(), QStringList(2, QStringLiteral("新增成功！")));
        QSqlQuery row = shared().run("select spmc, xhgg, dw, sppyzjh, scrq, ph, cd, dj from dd_kcb where ckmc = :c and "
                                     "spbh in ('A200', 'C400') order by spbh",
                                     {{"c", Branch}});
        // Sorted by code, A200 comes first. The row of C400 in 分仓 also matches and is left unread,
        // which is why the query is finished by hand further down.
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), QStringLiteral("短裙"));
        QCOMPARE(row.value(1).toString(), QString("A1-S"));
        QCOMPARE(row.value(3).toString(), PinyinInitials(QStringLiteral("短裙")));
        // Goods data has no production details to give, so this field stays null in the new row
        // and dj below is 0.
        QVERIFY(row.value(4).isNull());
        QCOMPARE(row.value(5).toString(), QString(""));
        QCOMPARE(row.value(7).toDouble(), 0.0);
        row.finish();
        // C400 had stock in 分仓 alone, so this row in 总仓 was made by the count and took its name
        // from the goods.
        QCOMPARE(shared().scalar("select spmc from dd_kcb where spbh = 'C400' and ckmc = :c", {{"c", Main}}).toString(),
                 QStringLiteral("鞋"));
        QCOMPARE(counts(), (QStringList{"A200@分仓 0/3/3", "C400@总仓 0/1/1"}));
        QCOMPARE(shared().scalar("select spmc from dd_ckpdb where spbh = 'C400'").toString(), QStringLiteral("鞋"));
    }

    // A code typed by hand, or changed after a pick, is read again; a code of
    // no goods is refused and nothing is written. A stock row picked keeps
    // its own copies, also of goods no longer in the goods data.
    void aTypedCodeIsReadAgain()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        Entry entry;
        ScriptedResponder responder;
        QVERIFY(entry.pickStock("A1", "A100", Main));
        // The other fields still hold the data of A100. Saving them under the new code would give
        // B300 the wrong name, in the record and in the new stock row.
        entry->Edit1->setText("B300");
        entry.save(Branch, "2");
        QCOMPARE(shared().scalar("select spmc from dd_ckpdb").toString(), QStringLiteral("帽子A1"));
        QCOMPARE(shared().scalar("select spmc from dd_kcb where spbh = 'B300' and ckmc = :c", {{"c", Branch}}).toString(),
                 QStringLiteral("帽子A1"));

        entry->Edit1->setText("X999");
        entry.save(Main, "2");
        QCOMPARE(responder.lastText(), QStringLiteral("没有商品编号为“X999”的商品，请重新选择商品资料！"));
        QCOMPARE(entry->Edit1->text(), QString("X999"));
        QCOMPARE(counts().size(), 1);
        // The eighth row is the one the first save made for B300 in 分仓; the refused code has added
        // none.
        QCOMPARE(stockRows(), 8);

        // This name is put into the stock row alone. Finding it in the record afterwards proves
        // that it came from the picked row and not from a lookup of the goods.
        shared().execute("update dd_kcb set spmc = :n where spbh = 'Z999'", {{"n", QStringLiteral("旧帽")}});
        QVERIFY(entry.pickStock("Z9", "Z999", Main));
        entry.save(Main, "6");
        QCOMPARE(counts().last(), QString("Z999@总仓 7/6/-1"));
        QCOMPARE(shared().scalar("select spmc from dd_ckpdb where spbh = 'Z999'").toString(), QStringLiteral("旧帽"));
    }

    // The checks in their order; nothing is written and the entry keeps its fields.
    void refusals_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QString>("counted");
        QTest::addColumn<QString>("told");
        // Each of these entries has one thing wrong, so the message shows which check stopped it.
        QTest::newRow("no code") << "" << "总仓" << "1" << "编号名称不能为空！";
        QTest::newRow("no count") << "A100" << "总仓" << "" << "盘点库存数量不能为空！";
        QTest::newRow("no warehouse") << "A100" << "" << "1" << "仓库名称不能为空！";
        // A decimal comma is refused rather than read as 1 or 15.
        QTest::newRow("not a number") << "A100" << "总仓" << "1,5" << "盘点库存数量不是有效的数字！";
        QTest::newRow("infinite") << "A100" << "总仓" << "-inf" << "盘点库存数量不是有效的数字！";
    }

    void refusals()
    {
        QFETCH(QString, code);
        QFETCH(QString, warehouse);
        QFETCH(QString, counted);
        QFETCH(QString, told);
        DbFixture fixture;
        addShop();
        Entry entry;
        // The code is typed without a pick, so the checks also have to hold for an entry whose
        // other goods fields are empty.
        entry->Edit1->setText(code);
        ScriptedResponder responder;
        entry.save(warehouse, counted);
        QCOMPARE(responder.texts(), QStringList{told});
        QCOMPARE(counts(), QStringList());
        // The stock is still the shop's 10, and the text typed as the count stays for correction.
        QCOMPARE(stockOf("A100", Main), 10.0);
        QCOMPARE(entry->Edit10->text(), counted);
    }

    // The record and its stock change are one: a refused record leaves the
    // stock, a refused stock change leaves no record; a delete the same.
    void oneTransactionEach()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        Entry entry;
        ScriptedResponder responder;
        // One refusal strikes the record and the next the stock row. Whichever of the two a save
        // writes first, one of these cases needs an earlier write undone.
        RefuseWrites(shared(), "refuse_b300_count", "insert", "dd_ckpdb", "new.spbh = 'B300'");
        RefuseWrites(shared(), "refuse_a200_stock", "update", "dd_kcb", "new.spbh = 'A200' and new.kcsl = 0");
        QVERIFY(entry.pickStock("B3", "B300", Main));
        entry.save(Main, "1");
        QVERIFY(entry.pickStock("A2", "A200", Main));
        // 0 is the value the refusal waits for, so this save fails in the stock update.
        entry.save(Main, "0");
        const QString failed = QStringLiteral("数据库操作失败！");
        QCOMPARE(responder.texts().size(), 2);
        // The first line is the fixed message; what follows is detail that the test leaves open.
        for (const QString &told : responder.texts())
            QCOMPARE(told.section('\n', 0, 0), failed);
        QCOMPARE(counts(), QStringList());
        QCOMPARE(stockOf("B300", Main), 6.0);
        QCOMPARE(stockOf("A200", Main), 4.0);
        QCOMPARE(entry->Edit1->text(), QString("A200"));

        // The failed save kept A200 in the entry, so no new pick is needed. 9 does not meet the
        // refusal's condition, and 4 becomes 9 with difference 5.
        entry.save(Main, "9");
        QCOMPARE(counts(), QStringList{"A200@总仓 4/9/5"});
        RefuseWrites(shared(), "refuse_count_delete", "delete", "dd_ckpdb", "old.spbh = 'A200'");
        // Opened with 所有 as the operator's warehouse, so the list is not limited to one.
        List list(QStringLiteral("所有"));
        const QStringList told = list.remove("A200");
        // The question, then the failure.
        QCOMPARE(told.size(), 2);
        QCOMPARE(told.last().section('\n', 0, 0), failed);
        // Still 9 and not 4: the 5 that the delete takes back is undone together with the refused
        // record.
        QCOMPARE(stockOf("A200", Main), 9.0);
        QCOMPARE(counts().size(), 1);
        QCOMPARE(list.listed(), QStringList{"A200@总仓"});
    }

    // The list: today on opening, within the operator's warehouse; the days
    // count whole; a date that is none is told and leaves the list empty.
    void theListsFilters_data()
    {
        // A row with an empty `warehouse` makes no search at all: it checks what the list shows on
        // opening, and its search and date columns are not used.
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("told");
        // Counts: A100 总仓 today, A200 总仓 yesterday, C400 分仓 today, B300 总仓 on the 1st.
        QTest::newRow("on opening") << "总仓" << "" << "" << "" << "" << QStringList{"A100@总仓"} << "";
        // No count belongs to 北仓, so the list opens empty and without a message.
        QTest::newRow("an operator of no listed warehouse") << "北仓" << "" << "" << "" << "" << QStringList{} << "";
        QTest::newRow("every warehouse") << "总仓" << "" << "2026-05-10" << "2026-05-10" << "所有"
                                         << QStringList{"A100@总仓", "C400@分仓"} << "";
        // A200 was counted on the 9th and B300 on the 1st, so both ends of the range are included.
        QTest::newRow("a range") << "总仓" << "" << "2026-05-01" << "2026-05-09" << "总仓"
                                 << QStringList{"A200@总仓", "B300@总仓"} << "";
        // Without dates all four counts come, in the order they were entered and not by date:
        // B300, the oldest, is last.
        QTest::newRow("no dates") << "总仓" << "" << "" << "" << "所有"
                                  << QStringList{"A100@总仓", "A200@总仓", "C400@分仓", "B300@总仓"} << "";
        // Case does not matter, but position does: the name of B300 is 帽子A1, which contains an A
        // and is not listed.
        QTest::newRow("a code's beginning") << "总仓" << "a" << "" << "" << "所有"
                                            << QStringList{"A100@总仓", "A200@总仓"} << "";
        QTest::newRow("a name's beginning") << "总仓" << "鞋" << "" << "" << "所有" << QStringList{"C400@分仓"} << "";
        // There is no month 13. The message quotes the text as typed, and the list is emptied
        // rather than left with the earlier rows.
        QTest::newRow("not a date") << "总仓" << "" << "2026-13-01" << "" << "所有" << QStringList{}
                                    << "“2026-13-01”不是有效的日期，格式如：2028-09-01";
    }

    void theListsFilters()
    {
        QFETCH(QString, own);
        QFETCH(QString, search);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, warehouse);
        QFETCH(QStringList, listed);
        QFETCH(QString, told);
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        addCount("A100", Main, 10, 10, Today);
        addCount("A200", Main, 4, 3, Today.addDays(-1));
        addCount("C400", Branch, 1, 2, Today);
        addCount("B300", Main, 6, 6, QDate(2026, 5, 1));
        // addCount() leaves the name out, and the search by name needs it, so it is copied from
        // the goods data.
        shared().execute("update dd_ckpdb set spmc = (select spmc from dd_spmcb where dd_spmcb.spbh = dd_ckpdb.spbh)");
        ScriptedResponder responder;
        List list(own);
        // Both date fields start on the pinned day, which limits the opening list to today's
        // counts.
        QCOMPARE(list->Edit2->text(), QString("2026-05-10"));
        QCOMPARE(list->Edit3->text(), QString("2026-05-10"));
        if (!warehouse.isEmpty())
            list.query(search, from, to, warehouse);
        QCOMPARE(list.listed(), listed);
        QCOMPARE(responder.texts(), told.isEmpty() ? QStringList() : QStringList{told});
    }

    // The picker first shows the entry's prefix search in every warehouse;
    // its own 查询 searches anywhere, within the warehouse it shows (the
    // operator's at first). A row of a warehouse the entry does not list
    // leaves the warehouse to choose.
    void thePicker()
    {
        DbFixture fixture;
        addShop();
        // The picker searches names in the stock rows themselves, so these need the goods' names
        // first.
        shared().execute("update dd_kcb set spmc = (select spmc from dd_spmcb where dd_spmcb.spbh = dd_kcb.spbh)");
        Settings->str_ckmc = Branch;
        Entry entry;
        // Filled inside the callback and compared after it. A mismatch then ends the test itself
        // and not just the callback, and the picker has been closed by then.
        QStringList first, own, every;
        entry->Edit1->setText("A");
        QVERIFY(withModal(Formdcsp, [&](TFormdcsp &picker) {
            const auto shown = [] {
                QStringList rows;
                for (int row = 0; row < dbhouse->qdcsp->recordCount(); ++row)
                    rows << dbhouse->qdcsp->value(row, "spbh").toString() + "@" + dbhouse->qdcsp->value(row, "ckmc").toString();
                rows.sort();
                return rows;
            };
            first = shown();
            // The first rows cover both warehouses although the box already shows 分仓: the box
            // takes effect with the picker's own search.
            QCOMPARE(picker.ComboBox2->currentText(), Branch);
            // This character is not at the start of a code or name here, so the entry's prefix
            // search would not find it.
            picker.Edit1->setText(QStringLiteral("袍"));
            picker.BitBtn3->click();
            own = shown();
            picker.ComboBox2->setEditText(QStringLiteral("所有"));
            picker.BitBtn3->click();
            every = shown();
            picker.BitBtn2->click();
        }, [&] { entry->BitBtn3->click(); }));
        QCOMPARE(first, (QStringList{"A100@分仓", "A100@总仓", "A200@总仓"}));
        QCOMPARE(own, QStringList{"A100@分仓"});
        QCOMPARE(every, (QStringList{"A100@分仓", "A100@总仓"}));
        // Closing the picker without choosing leaves the entry as it was, with the typed "A" still
        // in place.
        QCOMPARE(entry.fields(), (QStringList{"A", "", "", "", "", ""}));

        shared().execute("update dd_kcb set ckmc = :c where spbh = 'D500'", {{"c", QStringLiteral("北仓")}});
        QVERIFY(entry.pickStock("D5", "D500", QStringLiteral("北仓")));
        // The book quantity 2 comes over, but the warehouse stays empty because the entry's box
        // does not offer 北仓. The save below is therefore refused until one is chosen.
        QCOMPARE(entry.fields(), (QStringList{"D500", QStringLiteral("手套"), "", "", "", "2"}));
        ScriptedResponder responder;
        entry->Edit10->setText("1");
        entry->BitBtn1->click();
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("仓库名称不能为空！")});

        entry->Edit1->setText("nothing");
        // With no match the picker does not open at all, and the fields of the earlier pick stay.
        QVERIFY(!withModal(Formdcsp, [](TFormdcsp &) {}, [&] { entry->BitBtn3->click(); }));
        QCOMPARE(entry->Edit2->text(), QStringLiteral("手套"));
    }

    // Two PCs at once on one count: deleting it twice takes its difference
    // back once; a new count of the same row while it is deleted records
    // the quantity it replaced, whichever came first.
    void twoPcsAtOnce_data()
    {
        QTest::addColumn<QString>("second");
        QTest::newRow("both delete") << "delete";
        QTest::newRow("one counts again") << "count";
    }

    void twoPcsAtOnce()
    {
        QFETCH(QString, second);
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        StockCount count;
        count.goods.spbh = "A100";
        count.ckmc = Main;
        count.counted = 5;
        QVERIFY(StoreStockCount(shared(), count));   // 10 → 5, difference −5
        const qlonglong iid = shared().scalar("select iid from dd_ckpdb").toLongLong();
        // Both PCs run this same function at once, sharing `count` and `iid` by reference, so they
        // may just read them. The second count is changed in a copy of its own for that reason.
        const QStringList outcomes = OnTwoPcsAtOnce([&](Connection &db, int pc) {
            if (pc == 1 && second == "count") {
                StockCount again = count;
                again.counted = 20;
                return QString(StoreStockCount(db, again) ? "counted" : "unknown");
            }
            return QString(DeleteStockCount(db, iid) ? "deleted" : "gone");
        });
        if (second == "delete") {
            // Either PC may be the one that deletes, so the outcomes are sorted before they are
            // compared. The stock is back at 10, not 15 as it would be if the 5 were returned
            // twice.
            QCOMPARE(sorted(outcomes), (QStringList{"deleted", "gone"}));
            QCOMPARE(stockOf("A100", Main), 10.0);
            QCOMPARE(counts(), QStringList());
            return;
        }
        // Here the order is fixed, as PC 0 deletes and PC 1 counts, and both have to succeed.
        QCOMPARE(outcomes, (QStringList{"deleted", "counted"}));
        const QStringList stored = counts();
        QCOMPARE(stored.size(), 1);
        // Counted before the delete: 5 replaced, then 5 given back → 25.
        // Counted after it: 10 replaced → 20.
        const bool countedFirst = stored.first() == "A100@总仓 5/20/15";
        // Just two results are allowed. Book 5 with stock 20, for example, would mean that the 5
        // given back had been lost.
        if (!countedFirst)
            QCOMPARE(stored.first(), QString("A100@总仓 10/20/10"));
        QCOMPARE(stockOf("A100", Main), countedFirst ? 25.0 : 20.0);
    }

private:
    // Takes its list by value, so the caller's outcomes keep their order.
    static QStringList sorted(QStringList list)
    {
        list.sort();
        return list;
    }
};

CHENGHE_DB_TEST_MAIN(TestStockTaking)
#include "tst_ckpdgl.moc"
