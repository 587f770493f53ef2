#include "core/dbware.h"
#include "core/kcb.h"
#include "dbfixture.h"
#include "formdriver.h"
#include "masterdata/dcsptqb.h"
#include "otherpc.h"
#include "platform/db/connection.h"
#include "platform/ui/datagrid.h"
#include "responder.h"
#include "stock/ckpdgl.h"
#include "stock/kccxr.h"
#include "stock/kjxx.h"
#include "stock/qckcgl.h"
#include "stocktest.h"
#include "testmain.h"
#include "twopcs.h"

#include <QAction>
#include <QHeaderView>
#include <QPushButton>
#include <QSet>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <optional>

using namespace StockTest;

namespace {

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

__extension__ using Wide = __int128;

// A whole number of units of 10^-decimals as the operator reads it.
QString unitsText(Wide units, int decimals)
{
    const bool negative = units < 0;
    QString digits;
    for (Wide rest = negative ? -units : units; rest != 0 || digits.size() <= decimals; rest /= 10)
        digits.prepend(QChar('0' + int(rest % 10)));
    digits.insert(digits.size() - decimals, '.');
    while (digits.endsWith('0'))
        digits.chop(1);
    if (digits.endsWith('.'))
        digits.chop(1);
    return negative ? '-' + digits : digits;
}

// The workers' statements wait at the gate while this lives.
struct HeldWorkers
{
    HeldWorkers() { WorkerGate::hold(); }
    ~HeldWorkers() { WorkerGate::release(); }
};

}

class TestStockView : public QObject
{
    Q_OBJECT

private slots:
    // The list is there as soon as 查询 returns, its totals still being
    // worked out; they come in as the plain sums of the listed rows.
    void theListIsUsableBeforeItsTotals()
    {
        DbFixture fixture;
        addShop();
        View view;
        view.query("A1", QStringLiteral("所有"));
        // Nothing has been handed over yet: that takes the event loop.
        QVERIFY(view->totalsPending());
        QCOMPARE(view->sb1->panel(1)->text(), QStringLiteral("统计中…"));
        QVERIFY(dbhouse->qkcr->isActive());
        QCOMPARE(sorted(view.listed()), (QStringList{"A100@分仓", "A100@总仓", "A200@总仓", "C400@分仓"}));
        QVERIFY(view.pick("A200", QStringLiteral("总仓")));
        QCOMPARE(view.totals(), (QStringList{"18", "170"}));
    }

    // Totals that cannot be counted (another PC holds its lock past the
    // bound; a stored value that is no number) leave no "统计中…": both
    // panels say "无法统计", with why as their tooltip, the operator is told
    // once, in words of a read; the next 查询 that counts shows the figures.
    void totalsThatCannotBeCountedSaySo_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::newRow("a lock held past the bound") << "lock";
        QTest::newRow("a value that is no number") << "value";
    }

    void totalsThatCannotBeCountedSaySo()
    {
        QFETCH(QString, cause);
        DbFixture fixture;
        addShop();
        View view;
        QCOMPARE(view.totals(), (QStringList{"26", "184"}));
        ScriptedResponder responder;
        std::optional<OtherPcLock> lock;
        if (cause == "lock") {
            HeldWorkers held;
            view->BitBtn38->click();   // the list is read, its totals wait at the gate
            QTRY_COMPARE(WorkerGate::waiting(), 1);
            lock.emplace("dd_kcb");
        } else {
            shared().execute(shared().backend() == Backend::SQLite ? "update dd_kcb set kcsl = 1e999 where spbh = 'A200'"
                                                                   : "update dd_kcb set kcsl = 'Infinity' where spbh = 'A200'");
            view->BitBtn38->click();
        }
        QCOMPARE(view.totals(), QStringList(2, QStringLiteral("无法统计")));
        QCOMPARE(responder.texts().size(), 1);
        const QString told = responder.texts().first();
        QVERIFY2(told.startsWith(QStringLiteral("库存的总数量和总金额未能算出：")), qPrintable(told));
        QVERIFY2(!told.contains(QStringLiteral("保存")) && !told.contains(QStringLiteral("写入")), qPrintable(told));
        for (int panel : {1, 3})
            QCOMPARE(view->sb1->panel(panel)->toolTip(), told);

        if (lock)
            lock->release();
        else
            shared().execute("update dd_kcb set kcsl = 4 where spbh = 'A200'");
        view->BitBtn38->click();
        QCOMPARE(view.totals(), (QStringList{"26", "184"}));
        for (int panel : {1, 3})
            QCOMPARE(view->sb1->panel(panel)->toolTip(), QString());
        QCOMPARE(responder.texts().size(), 1);
    }

    // Logging out or ending the program while the totals wait for another
    // PC's lock: the wait is given up at once. The close returns with the
    // worker's connection already closed, while that lock still stands.
    void leavingWhileTheTotalsWaitForALock()
    {
        DbFixture fixture;
        addShop();
        View view;
        view.totals();
        ScriptedResponder responder;
        std::optional<OtherPcLock> lock;
        {
            HeldWorkers held;
            view->BitBtn38->click();
            QTRY_COMPARE(WorkerGate::waiting(), 1);
            lock.emplace("dd_kcb");
        }
        QVERIFY(lock->awaitWorkerWaiting());
        QVERIFY(view->totalsPending());
        // As the main window ends a login: its windows close, then the connection.
        view->close();
        dbhouse->adoconn.close();
        QVERIFY(!QSqlDatabase::connectionNames().contains("background"));
        QVERIFY(lock->holds());
        lock->release();
        QCoreApplication::processEvents();
        QCOMPARE(responder.texts(), QStringList());
    }

    // A 查询 while the totals of the one before are worked out: only its own
    // totals are shown, once.
    void aQueryDuringTheWaitShowsOnlyItsOwnTotals()
    {
        DbFixture fixture;
        addShop();
        View view;
        view.totals();
        int shown = 0;
        connect(view.form, &TFormkccxr::totalsShown, this, [&shown] { ++shown; });
        view.query("A1", QStringLiteral("所有"));
        view.query("", QStringLiteral("分仓"));
        QCOMPARE(view.totals(), (QStringList{"4", "50"}));
        QTest::qWait(100);
        QCOMPARE(shown, 1);
        QCOMPARE(view.totals(), (QStringList{"4", "50"}));
    }

    // Closing the view while its totals are worked out leaves nothing behind
    // that would reach the closed list.
    void closingDuringTheWait()
    {
        DbFixture fixture;
        addShop();
        {
            View view;
            view.query("A1", QStringLiteral("所有"));
            QVERIFY(view->totalsPending());
        }
        QTest::qWait(100);
        QVERIFY(!dbhouse->qkcr->isActive());
        QVERIFY(!Formkccxr);
    }

    // A click on a name title reads the list again in that order page by
    // page, every stock row once, as one read of the whole order gives it:
    // names shared by many goods run across the page boundaries.
    void aNameOrderReadsEveryRowOncePageByPage_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("warehouse");
        QTest::newRow("商品名称, 所有") << "spmc" << "所有";
        QTest::newRow("商品名称, one warehouse") << "spmc" << "总仓";
        QTest::newRow("仓库名称") << "ckmc" << "所有";
    }

    void aNameOrderReadsEveryRowOncePageByPage()
    {
        QFETCH(QString, field);
        QFETCH(QString, warehouse);
        DbFixture fixture;
        addShop();
        const QStringList names{QStringLiteral("长袍"), QStringLiteral("啊裙"), QStringLiteral("Zebra"),
                                QStringLiteral("zebra"), QStringLiteral("中山装")};
        RunInTransaction(shared(), [&] {
            for (int n = 0; n < 140; ++n) {
                const QString code = QString("N%1").arg(n, 3, 10, QChar('0'));
                shared().execute("insert into dd_spmcb(spbh,spmc,lb,jhdj) values(:spbh,:spmc,:lb,1)",
                                 {{"spbh", code}, {"spmc", names.at(n % names.size())}, {"lb", n % 3 ? "Q" : "P"}});
                for (const QString &into : {QStringLiteral("总仓"), QStringLiteral("分仓")}) {
                    StockRows::Seed line;
                    line.spbh = code;
                    StockRows::add(shared(), line, into, 1);
                }
            }
        });
        View view;
        view.query("", warehouse);
        QHeaderView *titles = view->dbgrid1->horizontalHeader();
        const int section = view->dbgrid1->columnOf(field);
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                          QPoint(titles->sectionViewportPosition(section) + titles->sectionSize(section) / 2,
                                 titles->height() / 2));
        DataSet &rows = *dbhouse->qkcr;
        QCOMPARE(rows.fetchedCount(), DataGrid::ScreenRows);
        QVERIFY(rows.hasMore());
        rows.fetchMore();
        QVERIFY(rows.fetchedCount() > DataGrid::ScreenRows);
        QStringList paged;
        for (int row = 0; row < rows.recordCount(); ++row)
            paged << rows.value(row, "iid").toString();
        // The same order in one statement: the list's, by the field first.
        QString order = " order by " + QString(field == "spmc" ? "dd_spmcb." : "dd_kcb.") + field;
        // A title click orders text in pinyin, through the collation SQLite is given.
        if (shared().backend() == Backend::SQLite)
            order += " collate pinyin";
        for (const char *term : {"dd_spmcb.lb", "dd_spmcb.spbh", "dd_spmcb.spmc", "dd_kcb.iid"})
            if (!QString(term).endsWith("." + field))
                order += QString(",") + term;
        QVariantMap values;
        QString sql = QString(Tdbhouse::StockViewSql);
        if (warehouse != QStringLiteral("所有")) {
            sql += " and ckmc= :ckmc ";
            values.insert("ckmc", warehouse);
        }
        QSqlQuery whole = shared().run(sql + order, values);
        QStringList expected;
        while (whole.next())
            expected << whole.value("iid").toString();
        QCOMPARE(paged.size(), expected.size());
        QCOMPARE(QSet<QString>(paged.begin(), paged.end()).size(), paged.size());
        QCOMPARE(paged, expected);
    }

    // On the server, the first screen in name order comes through the goods'
    // name index: the goods are not all sorted first.
    void theFirstScreenByNameWalksTheNameIndex_data()
    {
        QTest::addColumn<QString>("warehouse");
        QTest::newRow("one warehouse") << "总仓";
        QTest::newRow("every warehouse") << "所有";
    }

    void theFirstScreenByNameWalksTheNameIndex()
    {
        QFETCH(QString, warehouse);
        DbFixture fixture;
        if (shared().backend() != Backend::PostgreSQL)
            QSKIP("the plan of the server");
        addShop();
        shared().execute("insert into dd_spmcb(spbh,spmc,lb,jhdj) select 'G'||i, (array['长袍','短裙','礼服'])[i%3+1]||(i%700),"
                         " 'Q', 1 from generate_series(1,20000) i");
        shared().execute("insert into dd_kcb(spbh,ckmc,kcsl) select spbh, w, 1 from dd_spmcb cross join "
                         "(values ('总仓'),('分仓')) ws(w) where spbh like 'G%'");
        // What the server knows of the tables, as on a shop that has grown to this.
        QSqlQuery analyze(shared().database());
        QVERIFY(analyze.exec("analyze dd_spmcb") && analyze.exec("analyze dd_kcb"));
        // The server explains no prepared statement: the warehouse as a literal.
        QString sql = QString(Tdbhouse::StockViewSql);
        if (warehouse != QStringLiteral("所有"))
            sql += " and ckmc= '" + warehouse + "' ";
        QSqlQuery plan(shared().database());
        QVERIFY(plan.exec("explain select * from (" + sql
                          + ") as paged order by paged.spmc, paged.lb, paged.spbh, paged.iid limit 100"));
        QString steps;
        while (plan.next())
            steps += plan.value(0).toString() + '\n';
        QVERIFY2(steps.contains("ix_dd_spmcb_spmc_lb_spbh"), qPrintable(steps));
        QVERIFY2(!steps.contains(QRegularExpression("(^|->  )Sort ")), qPrintable(steps));
    }

    // The operator's own warehouse is chosen at the start; one that is not
    // among the warehouses leaves "所有".
    void theOperatorsWarehouseComesFirst_data()
    {
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("分仓") << "分仓" << "分仓" << QStringList{"A100@分仓", "C400@分仓"};
        QTest::newRow("none") << "" << "所有"
                              << QStringList{"A100@分仓", "A100@总仓", "A200@总仓", "B300@总仓", "C400@分仓",
                                             "D500@总仓"};
        QTest::newRow("gone") << "北仓" << "所有"
                              << QStringList{"A100@分仓", "A100@总仓", "A200@总仓", "B300@总仓", "C400@分仓",
                                             "D500@总仓"};
    }

    void theOperatorsWarehouseComesFirst()
    {
        QFETCH(QString, own);
        QFETCH(QString, chosen);
        QFETCH(QStringList, listed);
        DbFixture fixture;
        addShop();
        Settings->str_ckmc = own;
        View view;
        QCOMPARE(view->ComboBox2->currentText(), chosen);
        QCOMPARE(view->ComboBox2->count(), 3);
        QCOMPARE(view->ComboBox2->itemText(0), QStringLiteral("所有"));
        QCOMPARE(sorted(view.listed()), listed);
    }

    // Goods code, name, model or batch by their beginning, any case; not
    // inside, not by pinyin; a warehouse as typed. Totals follow the same
    // conditions; goods without a record are never listed.
    void searchAndTotals_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("totals");
        QTest::newRow("everything") << "" << "所有"
                                    << QStringList{"A100@分仓", "A100@总仓", "A200@总仓", "B300@总仓", "C400@分仓",
                                                   "D500@总仓"}
                                    << QStringList{"26", "184"};
        QTest::newRow("A1") << "A1" << "所有" << QStringList{"A100@分仓", "A100@总仓", "A200@总仓", "C400@分仓"}
                            << QStringList{"18", "170"};
        QTest::newRow("a1 in another case") << "a1" << "所有"
                                            << QStringList{"A100@分仓", "A100@总仓", "A200@总仓", "C400@分仓"}
                                            << QStringList{"18", "170"};
        QTest::newRow("a name") << "长" << "总仓" << QStringList{"A100@总仓"} << QStringList{"10", "100"};
        QTest::newRow("pinyin") << "cp" << "所有" << QStringList{} << QStringList{"0", "0"};
        QTest::newRow("a warehouse") << "" << "分仓" << QStringList{"A100@分仓", "C400@分仓"}
                                     << QStringList{"4", "50"};
        QTest::newRow("no such warehouse") << "" << "北仓" << QStringList{} << QStringList{"0", "0"};
    }

    void searchAndTotals()
    {
        QFETCH(QString, search);
        QFETCH(QString, warehouse);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, totals);
        DbFixture fixture;
        addShop();
        View view;
        view.query(search, warehouse);
        QCOMPARE(sorted(view.listed()), listed);
        QCOMPARE(view.totals(), totals);
    }

    // The totals are the plain sums of the rows the list shows, whatever the
    // filter: also over stock rows whose code differs from their goods' code
    // only in letter case (a stock-in line with the code typed in another
    // case writes one), once over a row found by both its goods and its
    // batch, and never over stock without goods.
    void totalsAreThePlainSumsOfTheListedRows_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QStringList>("totals");
        QTest::newRow("everything") << "" << "所有" << QStringList{"38", "228"};
        QTest::newRow("总仓") << "" << "总仓" << QStringList{"26", "146"};
        QTest::newRow("分仓") << "" << "分仓" << QStringList{"12", "82"};
        QTest::newRow("a, every warehouse") << "a" << "所有" << QStringList{"23", "195"};
        QTest::newRow("E6 in 分仓") << "E6" << "分仓" << QStringList{"1", "3"};
        QTest::newRow("b in 分仓") << "b" << "分仓" << QStringList{"2", "4"};
        QTest::newRow("stock without goods") << "z9" << "所有" << QStringList{"0", "0"};
        QTest::newRow("a code and a batch in another case") << "a20" << "所有" << QStringList{"9", "45"};
        QTest::newRow("a name") << "长袍" << "所有" << QStringList{"13", "130"};
        QTest::newRow("a name in 总仓") << "袜子" << "总仓" << QStringList{"4", "12"};
        QTest::newRow("a batch in another case") << "a1批" << "所有" << QStringList{"1", "20"};
        QTest::newRow("a wildcard as typed") << "%袍" << "所有" << QStringList{"13", "130"};
        QTest::newRow("a backslash as typed") << "a\\20" << "所有" << QStringList{"0", "0"};
        QTest::newRow("nothing") << "无此商品" << "所有" << QStringList{"0", "0"};
    }

    void totalsAreThePlainSumsOfTheListedRows()
    {
        QFETCH(QString, search);
        QFETCH(QString, warehouse);
        QFETCH(QStringList, totals);
        DbFixture fixture;
        addShop();
        addRow("dd_spmcb", {{"spbh", "e600"}, {"spmc", QStringLiteral("袜子")}, {"xhgg", "S"},
                            {"dw", QStringLiteral("双")}, {"lb", "Q"}, {"jhdj", 3.0}});
        const auto typedIn = [](const QString &code, const QString &into, double quantity) {
            StockRows::Seed line;
            line.spbh = code;
            StockRows::add(shared(), line, into, quantity);
        };
        typedIn("a200", QStringLiteral("分仓"), 5);
        typedIn("b300", QStringLiteral("分仓"), 2);
        typedIn("E600", QStringLiteral("总仓"), 4);
        typedIn("E600", QStringLiteral("分仓"), 1);
        shared().execute("update dd_kcb set ph = 'A20x' where spbh = 'a200'");
        QCOMPARE(shared().scalar("select spbh from dd_kcb where spbh = 'A200' and ckmc = :c", {{"c", QStringLiteral("分仓")}})
                     .toString(),
                 QString("a200"));
        View view;
        view.query(search, warehouse);
        QCOMPARE(view.totals(), totals);
        double quantity = 0, amount = 0;
        const DataSet &rows = *dbhouse->qkcr;
        for (int row = 0; row < rows.recordCount(); ++row) {
            quantity += rows.value(row, "kcsl").toDouble();
            amount += rows.value(row, "expr1001").toDouble();
        }
        QCOMPARE((QStringList{FloatToStr(quantity), FloatToStr(amount)}), totals);
    }

    // The value total is quantity × cost summed: shown with the digits it
    // really has (up to 7 decimals), without the noise of adding binary
    // fractions (230 × 21.41 would show as 4924.29999999998).
    void theValueTotalShowsItsRealDigits_data()
    {
        QTest::addColumn<int>("goods");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("cost");
        QTest::addColumn<QStringList>("totals");
        QTest::newRow("230 at 21.41") << 230 << 1.0 << 21.41 << QStringList{"230", "4924.3"};
        QTest::newRow("seven decimals kept") << 3 << 0.001 << 21.4101 << QStringList{"0.003", "0.0642303"};
        QTest::newRow("tenths") << 100 << 0.1 << 0.1 << QStringList{"10", "1"};
    }

    void theValueTotalShowsItsRealDigits()
    {
        QFETCH(int, goods);
        QFETCH(double, quantity);
        QFETCH(double, cost);
        QFETCH(QStringList, totals);
        DbFixture fixture;
        addRow("dd_ckmcb", {{"ckbh", "01"}, {"ckmc", QStringLiteral("总仓")}, {"sfzck", QStringLiteral("是")}});
        RunInTransaction(shared(), [&] {
            for (int n = 0; n < goods; ++n) {
                const QString code = QString("G%1").arg(n, 4, 10, QChar('0'));
                shared().execute("insert into dd_spmcb(spbh,spmc,lb,jhdj) values(:spbh,:spmc,'Q',:jhdj)",
                                 {{"spbh", code}, {"spmc", QStringLiteral("演出服") + code}, {"jhdj", cost}});
                StockRows::Seed line;
                line.spbh = code;
                StockRows::add(shared(), line, QStringLiteral("总仓"), quantity);
            }
        });
        View view;
        view.query("", QStringLiteral("所有"));
        QCOMPARE(view.totals(), totals);
    }

    // The totals of many stock rows are their exact sums, also where adding
    // them as doubles leaves noise in the last shown digits: 200,000 rows
    // whose values have two decimals, adding up to 83875745.85 (as doubles
    // 83875745.8499981 or 83875745.8500156, by the order); rows at the bounds
    // a line may type, a quantity of 99999.999 at a cost of 999999.9999; and
    // rows whose stock has grown by such lines far past that bound, above
    // and below 0 (a million lines of 99999.999: a row worth 10^17, 10^24 units
    // of the value's last decimal). Goods g cost p(g), warehouse w holds q(w)
    // of every goods; the test adds them in whole units.
    void totalsOfManyRowsAreExact_data()
    {
        QTest::addColumn<int>("goods");
        QTest::addColumn<int>("warehouses");
        QTest::addColumn<QString>("stock");
        QTest::newRow("200,000 rows of two-decimal values") << 100 << 2000 << "plain";
        QTest::newRow("10,000 rows at a line's bounds") << 20 << 500 << "bound";
        QTest::newRow("10,000 rows grown past a line's bounds") << 20 << 500 << "grown";
    }

    void totalsOfManyRowsAreExact()
    {
        QFETCH(int, goods);
        QFETCH(int, warehouses);
        QFETCH(QString, stock);
        DbFixture fixture;
        // Units of 1/10000 of a cost, of 1/1000 of a quantity.
        const bool plain = stock == "plain";
        const auto cost = [plain](int g) -> qint64 {
            return plain ? (1 + qint64(g) * 7919 % 17011) * 100 : 9999999999 - g;
        };
        const auto held = [&stock](int w) -> Wide {
            if (stock == "bound")
                return 99999999 - w % 5;
            if (stock == "grown")
                return Wide(99999999999999 - w % 5) * (w % 3 == 0 ? -1 : 1);
            return (1 + w % 9) * 1000;
        };
        const QString heldSql = stock == "bound"   ? "99999.999-(n.i % 5)/1000.0"
                                : stock == "grown" ? "(99999999999999-(n.i % 5))/1000.0*(case when n.i % 3 = 0 then -1 "
                                                     "else 1 end)"
                                                   : "1+n.i % 9";
        Wide costs = 0, quantities = 0;
        RunInTransaction(shared(), [&] {
            for (int g = 0; g < goods; ++g) {
                costs += cost(g);
                addRow("dd_spmcb", {{"spbh", QString("G%1").arg(g, 4, 10, QChar('0'))},
                                    {"spmc", QStringLiteral("演出服")}, {"lb", "Q"}, {"jhdj", cost(g) / 10000.0}});
            }
            shared().execute(
                QString("with recursive n(i) as (select 0 union all select i+1 from n where i < %1) "
                        "insert into dd_kcb(spbh,ckmc,kcsl) select g.spbh,'W'||cast(n.i as text),%2 "
                        "from n cross join dd_spmcb g")
                    .arg(warehouses - 1)
                    .arg(heldSql));
        });
        for (int w = 0; w < warehouses; ++w)
            quantities += held(w);
        QCOMPARE(stockRows(), goods * warehouses);
        View view;
        view.query("", QStringLiteral("所有"));
        QCOMPARE(view.totals(), (QStringList{unitsText(quantities * goods, 3), unitsText(quantities * costs, 7)}));
    }

    void theListIsInCategoryAndCodeOrder()
    {
        DbFixture fixture;
        addShop();
        View view;
        QStringList codes;
        for (const QString &row : view.listed())
            codes << row.section('@', 0, 0);
        QCOMPARE(codes, (QStringList{"A100", "A100", "A200", "B300", "C400", "D500"}));
        QCOMPARE(view->dbgrid1->cellText(0, view->dbgrid1->columnOf("kcsl")).size() > 0, true);
        const int row = view.listed().indexOf(QStringLiteral("A100@总仓"));
        QCOMPARE(view->dbgrid1->cellText(row, view->dbgrid1->columnOf("kcsl")), QString("10.00"));
        QCOMPARE(view->dbgrid1->cellText(row, view->dbgrid1->columnOf("expr1001")), QString("100.00"));
    }

    // 库存状态 is worked out row by row and keeps the list's order; the
    // other titles sort.
    void theStatusTitleDoesNotSort()
    {
        DbFixture fixture;
        addShop();
        shared().execute("update dd_kcb set sx = 100, xx = 50 where spbh = 'A200'");
        View view;
        const QStringList before = view.listed();
        QCOMPARE(view->dbgrid1->cellText(before.indexOf(QStringLiteral("A200@总仓")), view->dbgrid1->columnOf("kczt2")),
                 QStringLiteral("不足"));
        QHeaderView *titles = view->dbgrid1->horizontalHeader();
        const auto clickTitle = [&](const QString &field) {
            const int section = view->dbgrid1->columnOf(field);
            const QPoint at(titles->sectionViewportPosition(section) + titles->sectionSize(section) / 2,
                            titles->height() / 2);
            QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, at);
        };
        clickTitle("kczt2");
        QCOMPARE(view.listed(), before);
        QVERIFY(!titles->isSortIndicatorShown());
        clickTitle("kcsl");
        QList<double> quantities;
        for (int row = 0; row < dbhouse->qkcr->recordCount(); ++row)
            quantities << dbhouse->qkcr->value(row, "kcsl").toDouble();
        QVERIFY(std::is_sorted(quantities.begin(), quantities.end()));
        QVERIFY(view.listed() != before);
        clickTitle("kczt2");
        QCOMPARE(titles->sortIndicatorSection(), view->dbgrid1->columnOf("kcsl"));
    }

    // 库存状态 shows the status of the current quantity; the colour follows
    // the status stored with the limits.
    void statusAndColour_data()
    {
        QTest::addColumn<double>("kcsl");
        QTest::addColumn<QVariant>("sx");
        QTest::addColumn<QVariant>("xx");
        QTest::addColumn<QVariant>("kczt");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QColor>("colour");
        const QColor black, green(0, 128, 0), red(255, 0, 0);
        QTest::newRow("no limits, some stock") << 3.0 << QVariant() << QVariant() << QVariant() << "过量" << black;
        QTest::newRow("no limits, none") << 0.0 << QVariant() << QVariant() << QVariant() << "不足" << black;
        QTest::newRow("no limits, negative") << -1.0 << QVariant() << QVariant() << QVariant() << "不足" << black;
        QTest::newRow("at the lower limit, stored 正常")
            << 10.0 << QVariant(20.0) << QVariant(10.0) << QVariant("正常") << "不足" << black;
        QTest::newRow("raised since stored 不足")
            << 50.0 << QVariant(100.0) << QVariant(10.0) << QVariant("不足") << "正常" << red;
        QTest::newRow("stored 过量") << 5.0 << QVariant(2.0) << QVariant(1.0) << QVariant("过量") << "过量" << green;
    }

    void statusAndColour()
    {
        QFETCH(double, kcsl);
        QFETCH(QVariant, sx);
        QFETCH(QVariant, xx);
        QFETCH(QVariant, kczt);
        QFETCH(QString, shown);
        QFETCH(QColor, colour);
        DbFixture fixture;
        addShop();
        shared().execute("delete from dd_kcb");
        addStock("A100", QStringLiteral("总仓"), kcsl, {{"sx", sx}, {"xx", xx}, {"kczt", kczt}});
        View view;
        QCOMPARE(view.listed(), QStringList{QStringLiteral("A100@总仓")});
        QCOMPARE(view->dbgrid1->cellText(0, view->dbgrid1->columnOf("kczt2")), shown);
        QCOMPARE(view->dbgrid1->rowTextColour(0), colour);
    }

    // ">>>" puts the code of the goods found by the beginning of its code,
    // name, model or pinyin into the search text; the list waits for 查询.
    void theGoodsSearchFillsTheSearchText()
    {
        DbFixture fixture;
        addShop();
        View view;
        view->Edit41->setFocus();
        QTest::keyClicks(view->Edit41, "cp");
        QVERIFY(view->BitBtn1->isVisible());
        QVERIFY(withModal(Formdcsptqb, [](TFormdcsptqb &lookup) { lookup.BitBtn6->click(); },
                          [&] { view->BitBtn1->click(); }));
        QCOMPARE(view->Edit41->text(), QString("A100"));   // one match: taken, also when cancelled
        QVERIFY(!view->BitBtn1->isVisible());
        QCOMPARE(view.listed().size(), 6);

        view->Edit41->setText("a");
        QStringList offered;
        QVERIFY(withModal(Formdcsptqb, [&](TFormdcsptqb &lookup) {
            for (int row = 0; row < dbhouse->qspcx->recordCount(); ++row)
                offered << dbhouse->qspcx->value(row, "spbh").toString();
            QVERIFY(dbhouse->qspcx->locate("spbh", "A200"));
            lookup.BitBtn5->click();
        }, [&] { view->BitBtn1->click(); }));
        QCOMPARE(sorted(offered), (QStringList{"A100", "A200", "D500"}));
        QCOMPARE(view->Edit41->text(), QString("A200"));

        view->Edit41->setText("nothing");
        QVERIFY(!withModal(Formdcsptqb, [](TFormdcsptqb &) {}, [&] { view->BitBtn1->click(); }));
        QCOMPARE(view->Edit41->text(), QString("nothing"));
    }

    // The dialog writes the row it shows by its key; the code is not for
    // editing. The list shows the new quantity with the cursor back on the
    // row, reached by the keyboard; the totals wait for 查询.
    void theQuantityDialogWritesItsRow()
    {
        DbFixture fixture;
        addShop();
        View view;
        QVERIFY(view.pick("A200", QStringLiteral("总仓")));
        QTest::keyClick(view->dbgrid1, Qt::Key_Up);
        const QString reached = view.listed().value(dbhouse->qkcr->row());
        QVERIFY(reached.startsWith("A100@"));
        const QString warehouse = reached.section('@', 1);
        const QString other = warehouse == QStringLiteral("分仓") ? QStringLiteral("总仓") : QStringLiteral("分仓");
        const double before = quantity("A100", warehouse).toDouble();
        const double otherBefore = quantity("A100", other).toDouble();
        ScriptedResponder responder;
        QVERIFY(withModal(Formqckcgl, [&](TFormqckcgl &dialog) {
            QCOMPARE(dialog.Edit1->text(), QString("A100"));
            QVERIFY(dialog.Edit1->isReadOnly());
            QCOMPARE(dialog.Edit2->text(), QStringLiteral("长袍"));
            QCOMPARE(dialog.Edit6->text(), warehouse);
            QCOMPARE(dialog.Edit9->text(), QString::number(before));
            dialog.Edit9->clear();
            typeText(dialog.Edit9, "8.5x");          // the letter is kept out
            dialog.BitBtn1->click();
        }, [&] { view->BitBtn2->click(); }));
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("保存成功")});
        QCOMPARE(quantity("A100", warehouse).toDouble(), 8.5);
        QCOMPARE(quantity("A100", other).toDouble(), otherBefore);
        QCOMPARE(view.listed().value(dbhouse->qkcr->row()), reached);
        QCOMPARE(dbhouse->qkcr->number("kcsl"), 8.5);
        QCOMPARE(view.totals(), (QStringList{"26", "184"}));
        view->BitBtn38->click();
        QCOMPARE(view.totals().first(), QString::number(26 - before + 8.5));
    }

    // The cursor goes back to the row changed, not to another warehouse's
    // row of the same goods listed before it.
    void theCursorStaysOnTheWarehouseRowChanged()
    {
        DbFixture fixture;
        addShop();
        View view;
        const QString second = view.listed().value(1);
        QVERIFY(second.startsWith("A100@"));
        QVERIFY(view.pick("A100", second.section('@', 1)));
        ScriptedResponder responder;
        QVERIFY(withModal(Formqckcgl, [](TFormqckcgl &dialog) {
            dialog.Edit9->setText("12");
            dialog.BitBtn1->click();
        }, [&] { view->BitBtn2->click(); }));
        QCOMPARE(view.listed().value(dbhouse->qkcr->row()), second);
        QCOMPARE(view->dbgrid1->currentIndex().row(), dbhouse->qkcr->row());
        QCOMPARE(dbhouse->qkcr->number("kcsl"), 12.0);
    }

    // Another PC's stock-in while the dialog is open: its quantity stays,
    // and the operator is told instead of "保存成功".
    void aQuantityChangedMeanwhileIsNotOverwritten()
    {
        DbFixture fixture;
        addShop();
        View view;
        QVERIFY(view.pick("A100", QStringLiteral("分仓")));
        ScriptedResponder responder;
        QVERIFY(withModal(Formqckcgl, [](TFormqckcgl &dialog) {
            StockRows::addIfPresent(shared(), "A100", QStringLiteral("分仓"), 2);
            dialog.Edit9->setText("8");
            dialog.BitBtn1->click();
            QVERIFY(!dialog.isVisible());
        }, [&] { view->BitBtn2->click(); }));
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("库存数量已被其他电脑改变，请重新打开！")});
        QCOMPARE(quantity("A100", QStringLiteral("分仓")).toDouble(), 5.0);
        QCOMPARE(dbhouse->qkcr->number("kcsl"), 5.0);     // the list shows what is stored now
        QCOMPARE(view.totals().first(), QString("26"));
    }

    void aRowDeletedMeanwhileOpensNoDialog()
    {
        DbFixture fixture;
        addShop();
        View view;
        QVERIFY(view.pick("A100", QStringLiteral("分仓")));
        shared().execute("delete from dd_kcb where spbh = 'A100' and ckmc = :c", {{"c", QStringLiteral("分仓")}});
        ScriptedResponder responder;
        QVERIFY(!withModal(Formqckcgl, [](TFormqckcgl &) {}, [&] { view->BitBtn2->click(); }));
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("此库存记录已被其他电脑删除！")});
        QVERIFY(!view.listed().contains(QStringLiteral("A100@分仓")));
    }

    // Refused quantities keep the dialog open and write nothing; 返回 writes nothing.
    void refusedQuantities_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("told");
        QTest::newRow("empty") << "" << "期初库存数量不能为空！";
        QTest::newRow("a lone minus") << "-" << "期初数量不是有效的数字！";
        QTest::newRow("two points") << "1.2.3" << "期初数量不是有效的数字！";
        QTest::newRow("back without saving") << "7" << "";
    }

    void refusedQuantities()
    {
        QFETCH(QString, typed);
        QFETCH(QString, told);
        DbFixture fixture;
        addShop();
        View view;
        QVERIFY(view.pick("A100", QStringLiteral("分仓")));
        ScriptedResponder responder;
        QVERIFY(withModal(Formqckcgl, [&](TFormqckcgl &dialog) {
            dialog.Edit9->setText(typed);
            if (told.isEmpty()) {
                dialog.BitBtn2->click();
                return;
            }
            dialog.BitBtn1->click();
            QVERIFY(dialog.isVisible());
        }, [&] { view->BitBtn2->click(); }));
        QCOMPARE(responder.texts(), told.isEmpty() ? QStringList() : QStringList{told});
        QCOMPARE(quantity("A100", QStringLiteral("分仓")).toDouble(), 3.0);
    }

    // Two PCs set the quantity of one row from the same shown value at the
    // same moment: one writes, the other is refused.
    void twoPcsSettingOneQuantity()
    {
        DbFixture fixture;
        addShop();
        const qlonglong iid = rowId("A100", QStringLiteral("分仓"));
        const QStringList outcomes = OnTwoPcsAtOnce([iid](Connection &db, int pc) {
            return QString::number(StockRows::setQuantity(db, iid, 3, 20 + pc));
        });
        QCOMPARE(sorted(outcomes), (QStringList{"0", "1"}));
        QCOMPARE(quantity("A100", QStringLiteral("分仓")).toDouble(), outcomes.at(0) == "1" ? 20.0 : 21.0);
    }

    // One PC sets the quantity while another deletes the row: the row stays deleted.
    void aQuantitySetWhileTheRowIsDeleted()
    {
        DbFixture fixture;
        addShop();
        const qlonglong iid = rowId("A100", QStringLiteral("分仓"));
        const QStringList outcomes = OnTwoPcsAtOnce([iid](Connection &db, int pc) {
            if (pc == 0)
                return QString::number(StockRows::setQuantity(db, iid, 3, 20));
            StockRows::removeRow(db, iid);
            return QStringLiteral("deleted");
        });
        QVERIFY(outcomes.at(0) == "0" || outcomes.at(0) == "1");
        QCOMPARE(outcomes.at(1), QString("deleted"));
        QVERIFY(quantity("A100", QStringLiteral("分仓")).isNull());
    }

    void deletingARowAsksFirst()
    {
        DbFixture fixture;
        addShop();
        View view;
        QVERIFY(view.pick("B300", QStringLiteral("总仓")));
        ScriptedResponder responder;
        responder.answer(false);
        view->N1->trigger();
        QCOMPARE(stockRows(), 7);
        responder.answer(true);
        view->N1->trigger();
        QCOMPARE(responder.texts(), QStringList(2, QStringLiteral("您确定要删除你选择的这条记录吗？")));
        QVERIFY(quantity("B300", QStringLiteral("总仓")).isNull());
        QCOMPARE(stockRows(), 6);
        // The cursor stays where the row was; the totals wait for 查询.
        QCOMPARE(view.listed().value(dbhouse->qkcr->row()), QStringLiteral("C400@分仓"));
        QCOMPARE(view.totals(), (QStringList{"26", "184"}));
        view->BitBtn38->click();
        QCOMPARE(view.totals(), (QStringList{"20", "172"}));
    }

    // Limits and stock-taking open their windows over the view, and the
    // list shows what was changed there once they close.
    void theLimitsAndStockTakingWindows()
    {
        DbFixture fixture;
        addShop();
        View view;
        ScriptedResponder responder;
        view.query("", QStringLiteral("总仓"));
        QCOMPARE(view.totals().first(), QString("22"));
        const auto setA100 = [](double to) {
            shared().execute("update dd_kcb set kcsl = :q where spbh = 'A100' and ckmc = :c",
                             {{"q", to}, {"c", QStringLiteral("总仓")}});
        };
        QVERIFY(withModal(Formkjxx, [&](TFormkjxx &) { setA100(99); }, [&] { view->BitBtn73->click(); }));
        QCOMPARE(view.totals().first(), QString("111"));
        QVERIFY(!dbhouse->qbj->isActive());
        QVERIFY(withModal(Formckpdgl, [&](TFormckpdgl &) { setA100(1); }, [&] { view->BitBtn51->click(); }));
        QCOMPARE(view.totals().first(), QString("13"));
        QVERIFY(!dbhouse->qpdcx->isActive());
        QCOMPARE(responder.texts(), QStringList());
    }
};

CHENGHE_DB_TEST_MAIN(TestStockView)
#include "tst_kccxr.moc"
