/*
 * Works the reservation picker through its widgets inside its modal loop and compares what the
 * query behind it lists, what its filters hold and what it answers. A test builds the database
 * fixture and the pinned clock first, then the reservations, and hands its steps to a helper that
 * shows the picker and runs them. The picker is gone once that helper returns, so the steps copy
 * texts and states into locals, and most checks follow outside. The query is reached through
 * dbhouse and not through the picker, so it can still be examined after the dialog has closed.
 */
#include "platform/ui/windowtitles.h"
#include "fitcheck.h"
#include "core/Pickdate.h"
#include "core/dbware.h"
#include "dbfixture.h"
#include "formdriver.h"
#include "masterdata/dckhtqb.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/formbehaviour.h"
#include "reservations/dcydcx.h"
#include "responder.h"
#include "testmain.h"
#include "tests/slips/sliptest.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

using namespace SlipTest;

namespace {

// Reservations registered 0, 3, 45 and 46 days ago; the one of 3 days ago is
// taken over. Customers: 张三 (K001), 李四 (K002, phone 13800000002).
void addReservations()
{
    addShop();
    const struct
    {
        const char *number;
        // Days before Today, stored as the date drq. With Today at 2026-05-10 the ages 45 and 46
        // become 2026-03-26 and 2026-03-25, one on each side of the limit of the opening list; the
        // digits after DD in the number repeat that date.
        int age;
        const char *code;
        const char *name;
        const char *phone;
        const char *remark;
        const char *taken;
    } reservations[] = {{"DD2605100010001", 0, "K002", "李四", "13800000002", "毕业典礼", "否"},
                        {"DD2605070010001", 3, "K001", "张三", "13800000001", "婚礼", "是"},
                        {"DD2603260010001", 45, "K001", "张三", "13800000001", "年会", "否"},
                        {"DD2603250010001", 46, "K002", "李四", "13800000002", "婚礼", "否"}};
    // The rows go in newest first while the tests expect them oldest first, so the order of
    // insertion cannot pass for sorting. pyzjh gets the initials zs or ls, without which the
    // filter "ls" would find nothing here.
    for (const auto &r : reservations)
        insert("dd_ddhzb", {{"xsdh", r.number}, {"drq", Today.addDays(-r.age)}, {"khbh", r.code},
                            {"khmc", QString::fromUtf8(r.name)}, {"pyzjh", r.code == QString("K001") ? "zs" : "ls"},
                            {"lxdh", r.phone}, {"bzsm", QString::fromUtf8(r.remark)},
                            {"sfwc", QString::fromUtf8(r.taken)}, {"djje", 100}});
}

// The numbers in the order the query holds them. A closed query gives an empty list, just like one
// that found nothing, so a test that must tell the two apart asks isActive itself.
QStringList listed()
{
    QStringList numbers;
    const DataSet &rows = *dbhouse->qckhzcx2;
    if (rows.isActive())
        for (int row = 0; row < rows.recordCount(); ++row)
            numbers << rows.value(row, "xsdh").toString();
    return numbers;
}

// Shows the picker as the slip editor does; `operate` works it.
int runPicker(const std::function<void(TFormdcydcx &)> &operate)
{
    // Neither of the answers 6 and 7 that the tests know, so a picker that never ran cannot be
    // taken for one that answered.
    int result = -1;
    withModal(Formdcydcx, [&](TFormdcydcx &picker) {
        picker.activateWindow();
        // Focus and keys need the active window. A QVERIFY failing in here leaves the lambda and
        // not the test: `operate` is skipped and the caller's locals keep their starting values,
        // so those should be values the later checks refuse.
        QVERIFY(QTest::qWaitForWindowActive(&picker));
        operate(picker);
    }, [&] {
        TFormdcydcx picker;
        result = picker.exec();
    });
    return result;
}

}

class TestDcydcx : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the test functions, so both settings are in force before the
    // first picker is built.
    void initTestCase()
    {
        InstallFormBehaviour();   // as the program runs: Tab as the form reads where no order is given
        KeepWindowTitlesWhole();
    }

    // Tab takes the filters in the order Edit2, Edit3, Edit4, Edit5, Edit1,
    // then the buttons, then the grid; Shift+Tab the other way.
    void theFiltersTabInTheirOrder()
    {
        DbFixture fixture;
        PinnedClock clock;
        addReservations();
        const QStringList order{"Edit2", "Edit3", "Edit4", "Edit5", "Edit1", "BitBtn1", "BitBtn5", "BitBtn6",
                                "dbgrid333"};
        QStringList forth, back;
        runPicker([&](TFormdcydcx &picker) {
            // The walk counts its start, so eight steps from Edit2 give the nine names up to
            // dbgrid333. The way back begins at BitBtn6, the stop before the grid, and seven steps
            // bring it to Edit2, which makes eight names.
            forth = tabWalk(picker.Edit2, 8);
            back = tabWalk(picker.BitBtn6, 7, true);
        });
        QCOMPARE(forth, order);
        std::reverse(back.begin(), back.end());
        QCOMPARE(back, order.mid(0, 8));   // Shift+Tab in the grid moves along its cells
    }

    // It opens on the last 45 days, taken over or not, and answers 6 only for 确定.
    void itOpensOnTheLast45Days_data()
    {
        // The action word selects the branch in the test below; a word it does not know falls to
        // the last branch, the Enter key in the grid.
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("result");
        QTest::newRow("确定") << "choose" << 6;
        QTest::newRow("返回") << "back" << 7;
        QTest::newRow("close box") << "close" << 7;
        QTest::newRow("Enter in the grid chooses nothing") << "enter" << 7;
    }

    void itOpensOnTheLast45Days()
    {
        QFETCH(QString, action);
        QFETCH(int, result);
        DbFixture fixture;
        PinnedClock clock;
        addReservations();
        QStringList opened;
        QString from, to, takenOver;
        const int answer = runPicker([&](TFormdcydcx &picker) {
            VERIFY_NOTHING_CUT(&picker);
            opened = listed();
            from = picker.Edit2->text();
            to = picker.Edit3->text();
            // Puts the query on the middle one of the three rows, the reservation taken over: its
            // sfwc cell must read 是, and the row can be recognised again after the picker has
            // closed.
            QVERIFY(dbhouse->qckhzcx2->locate("xsdh", "DD2605070010001"));
            takenOver = picker.dbgrid333->cellText(dbhouse->qckhzcx2->row(), picker.dbgrid333->columnOf("sfwc"));
            if (action == "choose")
                picker.BitBtn5->click();
            else if (action == "back")
                picker.BitBtn6->click();
            else if (action == "close")
                picker.close();
            else
                QTest::keyClick(picker.dbgrid333, Qt::Key_Return);
        });
        QCOMPARE(answer, result);
        // 45 days back from 2026-05-10: 10 to April 30, 30 more to March 31, 5 more to March 26.
        // The bound belongs to the range, so the reservation of 45 days ago is listed and the one
        // of 46 is not.
        QCOMPARE(from, QString("2026-03-26"));
        QCOMPARE(to, QString("2026-05-10"));
        QCOMPARE(opened, (QStringList{"DD2603260010001", "DD2605070010001", "DD2605100010001"}));
        QCOMPARE(takenOver, QStringLiteral("是"));
        // The list outlives the picker, on the row the operator stood on.
        QVERIFY(dbhouse->qckhzcx2->isActive());
        QCOMPARE(dbhouse->qckhzcx2->text("xsdh"), QString("DD2605070010001"));
    }

    void theFiltersNarrowTheList_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QStringList>("found");
        // Includes the reservation of 46 days ago, which the opening list leaves out: an empty
        // date filter sets no bound.
        const QStringList all{"DD2603250010001", "DD2603260010001", "DD2605070010001", "DD2605100010001"};
        QTest::newRow("nothing given") << "" << "" << "" << "" << "" << all;
        QTest::newRow("code prefix") << "K0" << "" << "" << "" << "" << all;
        // 0000002 ends the phone of 李四 and occurs nowhere in that of 张三, so a match inside the
        // number finds the two reservations of K002.
        QTest::newRow("phone digits inside") << "0000002" << "" << "" << "" << ""
                                             << QStringList{"DD2603250010001", "DD2605100010001"};
        QTest::newRow("name inside") << QStringLiteral("三") << "" << "" << "" << ""
                                     << QStringList{"DD2603260010001", "DD2605070010001"};
        // Both bounds are the day of registration itself, so this fails if either of them excludes
        // its own day.
        QTest::newRow("registered on the last day") << "" << "2026-05-07" << "2026-05-07" << "" << ""
                                                    << QStringList{"DD2605070010001"};
        QTest::newRow("remark inside") << "" << "" << "" << QStringLiteral("婚") << ""
                                       << QStringList{"DD2603250010001", "DD2605070010001"};
        QTest::newRow("number inside") << "" << "" << "" << "" << "0326" << QStringList{"DD2603260010001"};
        // The filters must hold together: "ls" leaves the two reservations of 李四, and 婚礼 drops
        // today's 毕业典礼, which shares just the last character. The empty end date leaves the range
        // open above.
        QTest::newRow("all together") << "ls" << "2026-01-01" << "" << QStringLiteral("婚礼") << "DD26"
                                      << QStringList{"DD2603250010001"};
    }

    void theFiltersNarrowTheList()
    {
        QFETCH(QString, customer);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, remark);
        QFETCH(QString, number);
        QFETCH(QStringList, found);
        DbFixture fixture;
        PinnedClock clock;
        addReservations();
        QStringList shown;
        runPicker([&](TFormdcydcx &picker) {
            picker.Edit4->setText(customer);
            // The dates are overwritten even when the row gives none, because the picker opens
            // with 2026-03-26 and 2026-05-10 in these two fields and would go on hiding the oldest
            // reservation.
            picker.Edit2->setText(from);
            picker.Edit3->setText(to);
            picker.Edit5->setText(remark);
            picker.Edit1->setText(number);
            picker.BitBtn1->click();
            shown = listed();
            picker.BitBtn6->click();
        });
        QCOMPARE(shown, found);
    }

    void aDateThatIsNoDateStopsTheQuery()
    {
        DbFixture fixture;
        PinnedClock clock;
        addReservations();
        ScriptedResponder responder;
        // Starts true so that steps that never ran cannot pass. The picker opens with an active
        // query, so false afterwards means that the refused date closed the old list instead of
        // leaving it under a filter it does not match.
        bool open = true;
        runPicker([&](TFormdcydcx &picker) {
            picker.Edit2->setText("2026/05/01");
            picker.BitBtn1->click();
            open = dbhouse->qckhzcx2->isActive();
            picker.BitBtn6->click();
        });
        QVERIFY(!open);
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("“2026/05/01”不是有效的日期，格式如：2028-09-01")});
    }

    // The customer button puts the chosen customer's name into the filter.
    void theCustomerButton_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<QString>("filter");
        // "ls" fits one customer, who is taken without a dialog; "K" fits both codes, so the
        // lookup has to ask; 赵 fits nobody, and the typed text stays as it was.
        QTest::newRow("one by initials") << "ls" << false << QStringLiteral("李四");
        QTest::newRow("several, chosen") << "K" << true << QStringLiteral("张三");
        QTest::newRow("none") << QStringLiteral("赵") << false << QStringLiteral("赵");
    }

    void theCustomerButton()
    {
        QFETCH(QString, typed);
        QFETCH(bool, dialog);
        QFETCH(QString, filter);
        DbFixture fixture;
        PinnedClock clock;
        addReservations();
        QString text;
        bool shown = false;
        QString focus;
        bool buttonShown = true;
        runPicker([&](TFormdcydcx &picker) {
            // The button is hidden when the picker opens and appears with the focus in Edit4, so
            // the focus has to come before the click.
            picker.Edit4->setFocus();
            QVERIFY(picker.BitBtn4->isVisible());
            picker.Edit4->setText(typed);
            shown = withModal(Formdckhtqb, [](TFormdckhtqb &lookup) {
                dbhouse->qkhcx->locate("khbh", "K001");
                lookup.BitBtn1->click();
            }, [&] { picker.BitBtn4->click(); });
            text = picker.Edit4->text();
            focus = picker.focusWidget() ? picker.focusWidget()->objectName() : QString();
            buttonShown = picker.BitBtn4->isVisible();
            picker.BitBtn6->click();
        });
        QCOMPARE(shown, dialog);
        QCOMPARE(text, filter);
        // Found or not, the focus moves on to Edit2, the button hides again and the lookup query
        // is closed.
        QCOMPARE(focus, QString("Edit2"));
        QVERIFY(!buttonShown);
        QVERIFY(!dbhouse->qkhcx->isActive());
    }

    void theDateButtons()
    {
        DbFixture fixture;
        PinnedClock clock;
        addReservations();
        QString from, to;
        // Collects, as words, what held at each step, so a failed comparison names the step that
        // is missing.
        QStringList hidden;
        runPicker([&](TFormdcydcx &picker) {
            QVERIFY(!picker.BitBtn4->isVisible());
            picker.Edit2->setFocus();
            QVERIFY(picker.BitBtn2->isVisible());
            withModal(BrDateForm, [](TBrDateForm &date) {
                date.Calendar->setSelectedDate(QDate(2026, 4, 1));
                date.OKBtn->click();
            }, [&] { picker.BitBtn2->click(); });
            from = picker.Edit2->text();
            if (picker.focusWidget() == picker.Edit3)
                hidden << "focus on Edit3";
            if (!picker.BitBtn2->isVisible())
                hidden << "BitBtn2";
            // The date dialog took the activation with it; the picker has to be the active window
            // again before Edit3 can take the focus.
            picker.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&picker));
            picker.Edit3->setFocus();
            // Cancelling keeps the date the picker opened with, 2026-05-10, yet hides the button
            // just as OK does.
            withModal(BrDateForm, [](TBrDateForm &date) { date.cancelBtn->click(); },
                      [&] { picker.BitBtn3->click(); });
            to = picker.Edit3->text();
            if (!picker.BitBtn3->isVisible())
                hidden << "BitBtn3";
            picker.BitBtn6->click();
        });
        QCOMPARE(from, QString("2026-04-01"));
        QCOMPARE(to, QString("2026-05-10"));
        QCOMPARE(hidden, (QStringList{"focus on Edit3", "BitBtn2", "BitBtn3"}));
    }
};

CHENGHE_DB_TEST_MAIN(TestDcydcx)
#include "tst_dcydcx.moc"
