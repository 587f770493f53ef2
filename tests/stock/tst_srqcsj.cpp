/*
 * Drives the opening-stock window through its own widgets and checks the rows it leaves in dd_kcb
 * and the messages it shows. A test sets up the fixture and the shop before it opens a window,
 * looks goods up through the modal Formdcsptqb, then saves a warehouse and a quantity. A scripted
 * responder collects the message boxes, so their texts can be compared in order. The last two
 * tests leave that path: one opens the window from the stock view, and one calls StoreOpeningStock
 * directly on two connections.
 */
#include "core/HzSpell.h"
#include "core/kcb.h"
#include "dbfixture.h"
#include "formdriver.h"
#include "masterdata/dcsptqb.h"
#include "responder.h"
#include "stock/srqcsj.h"
#include "stocktest.h"
#include "testmain.h"
#include "twopcs.h"

#include <QPushButton>

using namespace StockTest;

namespace {

// The opening-stock window as the stock view opens it.
struct Entry
{
    TFormsrqcsj form;

    // ini() runs before the window is shown. A window that does not become active in time only
    // gives a warning, and the test goes on.
    Entry()
    {
        form.ini();
        form.show();
        form.activateWindow();
        if (!QTest::qWaitForWindowActive(&form))
            qWarning("the opening-stock window did not become active");
    }
    // Lets a test reach the widgets as entry->cbck, while the helpers below stay entry.save().
    TFormsrqcsj *operator->() { return &form; }

    // 选择商品资料 with the code typed, taking `code` in the lookup.
    bool lookUp(const QString &typed, const QString &code)
    {
        form.Edit1->setText(typed);
        // The last function opens the lookup and the middle one works in it while it is modal.
        // BitBtn5 is clicked only if locate() finds `code`, so a wrong row is not taken by
        // accident. Callers check the result: theLookup expects false after "nothing" is typed.
        return withModal(Formdcsptqb, [&](TFormdcsptqb &lookup) {
            if (dbhouse->qspcx->locate("spbh", code))
                lookup.BitBtn5->click();
        }, [&] { form.BitBtn4->click(); });
    }
    void save(const QString &warehouse, const QString &quantity)
    {
        // findText() gives -1 for a text that is not in the list, so an empty warehouse leaves
        // none chosen. The "no warehouse" refusal relies on this.
        form.cbck->setCurrentIndex(form.cbck->findText(warehouse));
        form.Edit10->setText(quantity);
        form.BitBtn1->click();
    }
    // Code, name, size, unit, warehouse and quantity, in that order; the comparisons below depend
    // on it.
    QStringList fields() const
    {
        return {form.Edit1->text(), form.Edit2->text(), form.Edit3->text(), form.Edit4->text(), form.cbck->currentText(),
                form.Edit10->text()};
    }
};

}

class TestOpeningStock : public QObject
{
    Q_OBJECT

private slots:
    // A row changed, a new row, the same one changed, then after a stock-in had raised it.
    void newChangedAndAfterAStockIn()
    {
        // Declared first and so destroyed last: the window goes away before the database it works
        // on.
        DbFixture fixture;
        addShop();
        Entry entry;
        QCOMPARE(entry->cbck->count(), 2);
        // No warehouse is preselected, so the user has to choose one.
        QCOMPARE(entry->cbck->currentIndex(), -1);
        ScriptedResponder responder;

        // "cp" is not a code but the pinyin initials of 长袍, so the lookup is also found by
        // initials.
        QVERIFY(entry.lookUp("cp", "A100"));
        QCOMPARE(entry.fields(), (QStringList{"A100", QStringLiteral("长袍"), "XL", QStringLiteral("件"), "", ""}));
        // The shop has 3 of A100 at 分仓 but no row for A200 there. The same two steps therefore
        // change a row the first time and insert one the second time, which the two messages below
        // tell apart.
        entry.save(QStringLiteral("分仓"), "10");
        QVERIFY(entry.lookUp("A200", "A200"));
        entry.save(QStringLiteral("分仓"), "10");
        QCOMPARE(responder.texts(), (QStringList{QStringLiteral("修改成功！"), QStringLiteral("新增成功！")}));
        QCOMPARE(quantity("A100", QStringLiteral("分仓")).toDouble(), 10.0);
        // A successful save empties all six fields, ready for the next goods.
        QCOMPARE(entry.fields(), QStringList(6, QString()));
        QSqlQuery row = shared().run("select * from dd_kcb where spbh = 'A200' and ckmc = :c", {{"c", QStringLiteral("分仓")}});
        QVERIFY(row.next());
        QCOMPARE(row.value("kcsl").toDouble(), 10.0);
        // A new row leaves qcsl null; the change further down is what fills it.
        QVERIFY(row.value("qcsl").isNull());
        QCOMPARE(row.value("spmc").toString(), QStringLiteral("短裙"));
        QCOMPARE(row.value("xhgg").toString(), QString("A1-S"));
        QCOMPARE(row.value("sppyzjh").toString(), PinyinInitials(QStringLiteral("短裙")));
        QCOMPARE(row.value("dj").toDouble(), 0.0);
        QCOMPARE(row.value("kcje").toDouble(), 0.0);
        QVERIFY(row.value("scrq").isNull());
        QCOMPARE(row.value("ph").toString(), QString(""));
        // finish() releases the result before the window writes to the same table again.
        row.finish();

        QVERIFY(entry.lookUp("A200", "A200"));
        entry.save(QStringLiteral("分仓"), "12");
        QCOMPARE(responder.lastText(), QStringLiteral("修改成功！"));
        QCOMPARE(quantity("A200", QStringLiteral("分仓")).toDouble(), 12.0);
        // A change writes the quantity to qcsl as well as to kcsl.
        QCOMPARE(shared().scalar("select qcsl from dd_kcb where spbh = 'A200' and ckmc = :c", {{"c", QStringLiteral("分仓")}})
                     .toDouble(),
                 12.0);

        StockRows::addIfPresent(shared(), "A200", QStringLiteral("分仓"), 18);   // a stock-in: 30
        QVERIFY(entry.lookUp("A200", "A200"));
        // The typed quantity replaces the stock and is not added to it: 30 becomes -4.5, not 25.5.
        // Negative and fractional quantities are accepted.
        entry.save(QStringLiteral("分仓"), "-4.5");
        QCOMPARE(quantity("A200", QStringLiteral("分仓")).toDouble(), -4.5);
        // The shop starts with 7 rows, and the new A200 row is the only one added by all these
        // saves.
        QCOMPARE(stockRows(), 8);
        QCOMPARE(responder.unanswered, 0);
    }

    // The four checks in their order, then the quantity; nothing is written.
    void refusals_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("lookedUp");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("told");
        // The name is empty here too, so this message also shows that the code is checked before
        // the name.
        QTest::newRow("no code") << "" << false << "总仓" << "1" << "商品编号不能为空！";
        QTest::newRow("a code without a lookup") << "A100" << false << "总仓" << "1" << "商品名称不能为空！";
        QTest::newRow("no quantity") << "A100" << true << "总仓" << "" << "当前数量不能为空！";
        QTest::newRow("no warehouse") << "A100" << true << "" << "1" << "仓库名称不能为空！";
        QTest::newRow("not a number") << "A100" << true << "总仓" << "1,5" << "期初库存数量不是有效的数字！";
        QTest::newRow("infinite") << "A100" << true << "总仓" << "inf" << "期初库存数量不是有效的数字！";
    }

    void refusals()
    {
        QFETCH(QString, code);
        QFETCH(bool, lookedUp);
        QFETCH(QString, warehouse);
        QFETCH(QString, typed);
        QFETCH(QString, told);
        DbFixture fixture;
        addShop();
        Entry entry;
        // Without the lookup only the code is filled in and the name stays empty, which is what
        // the second row needs.
        if (lookedUp)
            QVERIFY(entry.lookUp(code, code));
        else
            entry->Edit1->setText(code);
        ScriptedResponder responder;
        entry.save(warehouse, typed);
        QCOMPARE(responder.texts(), QStringList{told});
        QCOMPARE(quantity("A100", QStringLiteral("总仓")).toDouble(), 10.0);
        QCOMPARE(stockRows(), 7);
        QCOMPARE(entry->Edit10->text(), typed);    // the entry stays for correcting
    }

    // A code changed by hand after the lookup is read again: its own goods'
    // name goes into the new row; a code of no goods is refused.
    void aCodeTypedAfterTheLookupIsReadAgain()
    {
        DbFixture fixture;
        addShop();
        Entry entry;
        ScriptedResponder responder;
        QVERIFY(entry.lookUp("A100", "A100"));
        // Lower case on purpose: the typed code still has to reach the goods C400.
        entry->Edit1->setText("c400");
        entry.save(QStringLiteral("总仓"), "5");
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("新增成功！")});
        QSqlQuery row = shared().run("select spbh, spmc, xhgg from dd_kcb where ckmc = :c and spbh = 'C400'",
                                     {{"c", QStringLiteral("总仓")}});
        QVERIFY(row.next());
        QCOMPARE(row.value(1).toString(), QStringLiteral("鞋"));
        QCOMPARE(row.value(2).toString(), QString("42"));
        row.finish();

        // The save before has emptied the fields, so the goods must be looked up again before the
        // code is overwritten.
        QVERIFY(entry.lookUp("A100", "A100"));
        entry->Edit1->setText("X999");
        entry.save(QStringLiteral("总仓"), "5");
        QCOMPARE(responder.lastText(), QStringLiteral("没有商品编号为“X999”的商品，请重新选择商品资料！"));
        // 7 rows and the one for C400; the refused X999 adds none.
        QCOMPARE(stockRows(), 8);
        QCOMPARE(entry->Edit1->text(), QString("X999"));
    }

    // The lookup clears the chosen warehouse; cancelling it keeps the fields;
    // the goods table is not written (no ticks cleared).
    void theLookup()
    {
        DbFixture fixture;
        addShop();
        // Ticks all goods, so that a lookup that cleared any tick would lower the count of 5 at
        // the end.
        shared().execute("update dd_spmcb set sfxz = :t, sfzx = :t", {{"t", true}});
        Entry entry;
        QVERIFY(entry.lookUp("A1", "A100"));
        entry->cbck->setCurrentIndex(0);
        entry->Edit10->setText("3");
        QVERIFY(entry.lookUp("", "A200"));
        // The chosen warehouse is gone, but the quantity typed before the second lookup is still
        // there.
        QCOMPARE(entry.fields(), (QStringList{"A200", QStringLiteral("短裙"), "A1-S", QStringLiteral("件"), "", "3"}));
        entry->cbck->setCurrentIndex(0);
        QVERIFY(withModal(Formdcsptqb, [](TFormdcsptqb &lookup) { lookup.BitBtn6->click(); },
                          [&] { entry->BitBtn4->click(); }));
        QCOMPARE(entry->Edit1->text(), QString("A200"));
        QCOMPARE(entry->cbck->currentIndex(), 0);
        entry->Edit1->setText("nothing");
        // No lookup window comes up for this text, and the name of the goods taken earlier stays
        // in its field.
        QVERIFY(!withModal(Formdcsptqb, [](TFormdcsptqb &) {}, [&] { entry->BitBtn4->click(); }));
        QCOMPARE(entry->Edit2->text(), QStringLiteral("短裙"));
        QCOMPARE(shared().scalar("select count(*) from dd_spmcb where sfxz = :t and sfzx = :t", {{"t", true}}).toInt(), 5);
    }

    // The stock view does not query again at each save, only when the window closes.
    void theViewQueriesWhenTheWindowCloses()
    {
        DbFixture fixture;
        addShop();
        View view;
        ScriptedResponder responder;
        QStringList whileOpen;
        // Modal windows are nested here: the view opens the entry window, which opens the lookup
        // for each code. A QVERIFY that fails inside a lambda returns from that lambda only,
        // though the failure is still recorded.
        QVERIFY(withModal(Formsrqcsj, [&](TFormsrqcsj &window) {
            for (const char *code : {"B300", "C400"}) {
                window.Edit1->setText(code);
                // Takes the row the lookup stands on without locating it, since a full code was
                // typed.
                QVERIFY(withModal(Formdcsptqb, [](TFormdcsptqb &lookup) { lookup.BitBtn5->click(); },
                                  [&] { window.BitBtn4->click(); }));
                window.cbck->setCurrentIndex(window.cbck->findText(QStringLiteral("分仓")));
                window.Edit10->setText("7");
                window.BitBtn1->click();
            }
            // Read while the window is still open and compared after it has closed; both saves are
            // done by then, yet the list must still have its 6 old rows.
            whileOpen = view.listed();
            window.BitBtn2->click();
        }, [&] { view->BitBtn3->click(); }));
        QCOMPARE(whileOpen.size(), 6);
        QVERIFY(view.listed().contains(QStringLiteral("B300@分仓")));
        QCOMPARE(quantity("C400", QStringLiteral("分仓")).toDouble(), 7.0);
        // The two saves add 13 to the total: B300 gets 7 in a new row, and C400 goes from 1 to 7.
        QCOMPARE(view.totals().first(), QString("39"));
    }

    // Two PCs enter the opening stock of one new row at the same moment: one
    // row, one told it was new and the other that it changed it.
    void twoPcsEnteringOneNewRow()
    {
        DbFixture fixture;
        addShop();
        const QStringList outcomes = OnTwoPcsAtOnce([](Connection &db, int pc) {
            // Each PC stores its own quantity, 10 or 11, so the final value tells whose write came
            // last.
            switch (StoreOpeningStock(db, "B300", QStringLiteral("分仓"), 10 + pc)) {
            case OpeningStock::Inserted: return QStringLiteral("inserted");
            case OpeningStock::Changed: return QStringLiteral("changed");
            case OpeningStock::UnknownGoods: break;
            }
            return QStringLiteral("unknown");
        });
        QCOMPARE(outcomes.count("inserted"), 1);
        QCOMPARE(outcomes.count("changed"), 1);
        // One row is the shop's own at 总仓 and the other the new one at 分仓; a double insert would
        // make 3.
        QCOMPARE(shared().scalar("select count(*) from dd_kcb where spbh = 'B300'").toInt(), 2);
        // The position in the list is the PC's number. The PC that changed the row wrote after the
        // one that inserted it, so its quantity stands: 11 if that was PC 1.
        const int last = outcomes.indexOf("changed");
        QCOMPARE(quantity("B300", QStringLiteral("分仓")).toDouble(), 10.0 + last);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
CHENGHE_DB_TEST_MAIN(TestOpeningStock)
#include "tst_srqcsj.moc"
