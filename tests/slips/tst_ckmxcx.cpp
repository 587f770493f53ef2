/*
 * Drives the rental line query window as a user would and checks which lines it lists, what its
 * footer adds up, and what it tells or asks. Each test builds a QueryWindow, which pins the clock,
 * stores the lines and then opens the form from the main window. Filters go in through the form's
 * edits and its query button; results are read back from the dataset dbhouse->qckmxcx and the
 * grid's footer. The global Formckmxcx is the one handle on the form, so the helpers work only
 * while it is open. A ScriptedResponder collects messages, and the tests compare them with what
 * they expect, mostly none.
 */
#include "core/dbware.h"
#include "core/main.h"
#include "dbfixture.h"
#include "mainwindowfixture.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"
#include "responder.h"
#include "sliptest.h"
#include "slips/ckmxcx.h"
#include "slips/slipwindows.h"
#include "testmain.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>

using namespace SlipTest;

namespace {

// The values overlap on purpose: the codes share the start K00 and two names share 张, while "3333"
// occurs only in Li's telephone and 小明 only in Ming's name. A filter test can therefore tell a
// match at the start from a match inside. The keys are column names, merged as they stand into the
// stored line.
const QVariantMap Zhang{{"khbh", "K001"}, {"khmc", QStringLiteral("张三")}, {"lxdh", "13911112222"}};
const QVariantMap Li{{"khbh", "K002"}, {"khmc", QStringLiteral("李四")}, {"lxdh", "13933334444"}};
const QVariantMap Ming{{"khbh", "K004"}, {"khmc", QStringLiteral("张小明")}, {"lxdh", "13955556666"}};

// Stores one line with quantity 1 by adding the goods columns to a copy of the customer's. An
// empty customer map leaves khbh, khmc and lxdh out of what is passed on, which is how G5 comes to
// have no customer.
void line(const QString &slip, const QString &goods, const QString &name, const QString &model, double amount,
          const QDateTime &day, const QVariantMap &customer, const QString &remark = {})
{
    QVariantMap more = customer;
    more.insert({{"spmc", name}, {"xhgg", model}, {"je", amount}, {"drq", day}, {"czy", "admin"}});
    // An empty remark is left out of the map rather than passed as an empty string.
    if (!remark.isEmpty())
        more.insert("bzsm", remark);
    storeLine(slip, goods, 1, QStringLiteral("总仓"), more);
}

// Lines of five slips; each goods code marks one line. G5's slip has no
// customer columns at all; G4 lies one day before the opening range.
void storeLines()
{
    // CK02 is stored before CK01 although the tests expect G1, G2, G3, so the expected order can't
    // come from the order of storing.
    line("CK02", "G3", QStringLiteral("帽子"), "L", 30, at(10), Li, QStringLiteral("演出"));
    line("CK01", "G1", QStringLiteral("上衣"), "M", 10, at(0, QTime(18, 0)), Zhang, QStringLiteral("婚礼"));
    line("CK01", "G2", QStringLiteral("裤子"), "XL", 20, at(0, QTime(18, 0)), Zhang);
    line("CK03", "G4", QStringLiteral("鞋"), "42", 40, at(16), Ming);
    line("CK04", "G5", QStringLiteral("伞"), "", 50, at(1), {});
}

// The line query as the main window shows it: opened by its navigation button.
struct QueryWindow
{
    // Members are built in this order before the constructor body runs, so the day is already
    // pinned when the window works out its opening range.
    MainWindowFixture fixture;
    PinnedClock clock;

    QueryWindow()
    {
        // The lines must be stored before the window opens, because it queries once on opening and
        // the tests read that first list without pressing the query button.
        addShop();
        storeLines();
        LogInAsAdminAndRun(fixture, "spSkinButton21");
    }
    TFormckmxcx *operator->() const { return Formckmxcx; }
    // Reads the goods codes in the dataset's row order, so comparing the list checks the sorting
    // as well as the selection.
    QStringList listed() const { return numbers(*dbhouse->qckmxcx, "spbh"); }
    QString total() const { return Formckmxcx->DBGrid2->footerText(Formckmxcx->DBGrid2->columnOf("je")); }
    // Sets all six edits each time, so an empty argument clears what the window or an earlier
    // query left there; empty dates thus remove the opening range. The arguments don't follow the
    // edits' numbering: the slip number goes to Edit1 and the goods text to Edit6.
    void query(const QString &from, const QString &to, const QString &customer, const QString &remark,
               const QString &number, const QString &goods) const
    {
        Formckmxcx->Edit2->setText(from);
        Formckmxcx->Edit3->setText(to);
        Formckmxcx->Edit4->setText(customer);
        Formckmxcx->Edit5->setText(remark);
        Formckmxcx->Edit1->setText(number);
        Formckmxcx->Edit6->setText(goods);
        Formckmxcx->spSkinButton5->click();
    }
};

}

class TestCkmxcx : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { RegisterSlipWindows(); }

    // It opens on the last 15 days, today's lines whatever their time; the
    // footer sums the listed amounts, a title sort leaves it, 返回 closes.
    void opensOnTheLastFifteenDays()
    {
        QueryWindow window;
        ScriptedResponder responder;
        // The QPointer turns null when the form is destroyed, which lets the end of the test prove
        // that closing deletes it and doesn't just hide it.
        QPointer<TFormckmxcx> form = Formckmxcx;
        QVERIFY(IsTheMaximizedChild(form));
        QCOMPARE(form->windowTitle(), QStringLiteral("租赁业务明细查询"));
        // The pinned day is 2026-05-10, and 15 days back gives 2026-04-25. G4 at 16 days back
        // falls on 2026-04-24 and stays out, so the footer shows 10 + 20 + 30 = 60.
        QCOMPARE(form->Edit2->text(), QString("2026-04-25"));
        QCOMPARE(form->Edit3->text(), QString("2026-05-10"));
        QCOMPARE(window.listed(), (QStringList{"G1", "G2", "G3"}));
        QCOMPARE(form->DBGrid2->footerText(0), QStringLiteral("合计："));
        QCOMPARE(window.total(), QString("60"));

        form->DBGrid2->sortByField("je", Qt::DescendingOrder);
        QCOMPARE(window.listed(), (QStringList{"G3", "G2", "G1"}));
        QCOMPARE(window.total(), QString("60"));
        // With the dates emptied G4 joins and the total is 60 + 40 = 100. G5's 50 is still
        // missing, since its line has no customer.
        window.query("", "", "", "", "", "");
        QCOMPARE(window.total(), QString("100"));

        form->spSkinButton4->click();
        // A deferred delete waits for an event loop the test doesn't return to, so it is carried
        // out here; otherwise the form would still exist at the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(form.isNull());
        QVERIFY(!Formckmxcx);
        QVERIFY(!dbhouse->qckmxcx->isActive());
        QCOMPARE(responder.texts(), QStringList());
    }

    void theFiltersSelect_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("goods");
        QTest::addColumn<QStringList>("listed");
        const QStringList named{"G1", "G2", "G3", "G4"};
        QTest::newRow("nothing given: every line with a customer") << "" << "" << "" << "" << "" << "" << named;
        // The same day at both ends still selects that day: G3 lies 10 days before 2026-05-10, on
        // 2026-04-30.
        QTest::newRow("one day") << "2026-04-30" << "2026-04-30" << "" << "" << "" << "" << QStringList{"G3"};
        QTest::newRow("customer code from its start") << "" << "" << "K00" << "" << "" << "" << named;
        QTest::newRow("customer code not inside") << "" << "" << "001" << "" << "" << "" << QStringList{};
        QTest::newRow("telephone inside") << "" << "" << "3333" << "" << "" << "" << QStringList{"G3"};
        QTest::newRow("name inside") << "" << "" << QStringLiteral("小明") << "" << "" << "" << QStringList{"G4"};
        QTest::newRow("pinyin initials are not searched") << "" << "" << "zxm" << "" << "" << "" << QStringList{};
        QTest::newRow("remark inside") << "" << "" << "" << QStringLiteral("演") << "" << "" << QStringList{"G3"};
        // "K0" stands inside CK01 to CK04 and not at their start, so this row would come out empty
        // if the number were matched from its beginning.
        QTest::newRow("slip number inside") << "" << "" << "" << "" << "K0" << "" << named;
        QTest::newRow("slip number") << "" << "" << "" << "" << "01" << "" << QStringList{"G1", "G2"};
        // The code is stored as G4, so the lower-case text also shows that case doesn't matter.
        QTest::newRow("goods code") << "" << "" << "" << "" << "" << "g4" << QStringList{"G4"};
        QTest::newRow("goods name") << "" << "" << "" << "" << "" << QStringLiteral("裤") << QStringList{"G2"};
        QTest::newRow("goods model") << "" << "" << "" << "" << "" << "XL" << QStringList{"G2"};
        QTest::newRow("every filter holds") << "2026-05-10" << "2026-05-10" << QStringLiteral("张三")
                                            << QStringLiteral("婚礼") << "CK01" << "M" << QStringList{"G1"};
        // 裤 alone would find G2, but G2 has no remark 婚礼, and G1, which has it, is not 裤. No line
        // meets both, so the filters must be joined with "and".
        QTest::newRow("one filter fails") << "2026-05-10" << "2026-05-10" << QStringLiteral("张三")
                                          << QStringLiteral("婚礼") << "CK01" << QStringLiteral("裤")
                                          << QStringList{};
    }

    void theFiltersSelect()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, customer);
        QFETCH(QString, remark);
        QFETCH(QString, number);
        QFETCH(QString, goods);
        QFETCH(QStringList, listed);
        // A fresh window for each row keeps one row's filters and stored lines from reaching the
        // next.
        QueryWindow window;
        ScriptedResponder responder;
        window.query(from, to, customer, remark, number, goods);
        QCOMPARE(window.listed(), listed);
        QCOMPARE(responder.texts(), QStringList());
    }

    // The ">>>" searches pinyin initials too and puts the name in; the query
    // then finds the customer's lines by that name.
    void theCustomerSearchFillsTheName()
    {
        QueryWindow window;
        ScriptedResponder responder;
        window->Edit4->setText("zxm");
        // One customer has these initials, so the name is filled in and nothing is asked. The
        // query itself finds nothing for "zxm", as the filter table shows.
        window->BitBtn4->click();
        QCOMPARE(window->Edit4->text(), QStringLiteral("张小明"));
        QCOMPARE(window.listed(), (QStringList{"G1", "G2", "G3"}));   // no query yet
        window.query("", "", window->Edit4->text(), "", "", "");
        QCOMPARE(window.listed(), QStringList{"G4"});
        QCOMPARE(responder.texts(), QStringList());
    }

    // A date that is none is told; the lines of the last query stay listed.
    void aBadDateKeepsTheList()
    {
        QueryWindow window;
        ScriptedResponder responder;
        // The text has the right form but names a day that doesn't exist, so the check must go by
        // the calendar and not just by the pattern.
        window.query("2026-02-30", "", "", "", "", "");
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("“2026-02-30”不是有效的日期，格式如：2028-09-01")});
        QCOMPARE(window.listed(), (QStringList{"G1", "G2", "G3"}));
        QCOMPARE(window.total(), QString("60"));
    }

    // Export of nothing asks nothing.
    void exportOfAnEmptyListAsksNothing()
    {
        QueryWindow window;
        ScriptedResponder responder;
        // No customer matches this text, which empties the list before the export button is
        // pressed.
        window.query("", "", "nobody", "", "", "");
        window->spSkinButton2->click();
        QCOMPARE(responder.requests.size(), 0);
    }
};

CHENGHE_DB_TEST_MAIN(TestCkmxcx)
#include "tst_ckmxcx.moc"
