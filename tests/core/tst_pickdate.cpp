/*
 * Drives the date picker both directly and through PickDate, which shows it modally and writes the
 * chosen date into a line edit. The direct tests build a TBrDateForm and read its calendar, labels
 * and buttons. The modal tests call whenPickerOpens first and PickDate second, because PickDate
 * does not return until the picker is closed. The clock is pinned for each test, so "today" is
 * 2025-12-10.
 */
#include "core/Pickdate.h"
#include "formdriver.h"
#include "platform/base/clock.h"
#include "platform/ui/formbehaviour.h"
#include "testmain.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {

// Runs `operate` on the picker once it is shown modally; a picker still open
// afterwards is closed, so a failed step cannot hang the test.
void whenPickerOpens(std::function<void(TBrDateForm &)> operate)
{
    // A zero timer fires when an event loop next runs, which here is the picker's own modal loop.
    QTimer::singleShot(0, [operate] {
        // Without a picker there is nothing to operate; PickDate's result then decides the test.
        if (!BrDateForm)
            return;
        if (QTest::qWaitForWindowExposed(BrDateForm))
            operate(*BrDateForm);
        // The global is read again because operate may have closed the picker, after which it can
        // be null.
        if (BrDateForm && BrDateForm->isVisible())
            BrDateForm->reject();
    });
}

// Joins the three labels as they stand, without padding: 10 January 2026 reads 2026-1-10.
QString shownDate(const TBrDateForm &form)
{
    return form.nf->text() + "-" + form.yf->text() + "-" + form.rq->text();
}

// The calendar cell of a day of the shown month: day 15 appears once in the grid.
QPoint dayCell(QCalendarWidget *calendar, int day)
{
    // Found by the object name Qt gives the table inside its calendar widget.
    auto *view = calendar->findChild<QTableView *>("qt_calendar_calendarview");
    for (int row = 0; row < view->model()->rowCount(); ++row)
        for (int column = 0; column < view->model()->columnCount(); ++column) {
            const QModelIndex index = view->model()->index(row, column);
            // The match is on the cell's text, taken row by row, so a number shown twice, such as
            // a 1 of the next month, gives the first cell found.
            if (index.data().toString() == QString::number(day))
                return view->visualRect(index).center();
        }
    return {};
}

// A window with two fields, standing in for a form that calls the picker. The window is declared
// first because the fields are created as its children, and it deletes them. The second field
// shows where the focus goes after a date is taken.
struct CallerForm
{
    QWidget window;
    QLineEdit *date = new QLineEdit(&window);
    QLineEdit *next = new QLineEdit(&window);

    CallerForm()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(date);
        layout->addWidget(next);
        window.show();
        window.activateWindow();
        date->setFocus();
    }
};

}

class TestPickdate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InstallFormBehaviour(); }   // as the program runs
    // Pinned before any form is built, since the picker takes its starting date when it is
    // created.
    void init() { Clock::pin(QDateTime(QDate(2025, 12, 10), QTime(9, 30))); }
    void cleanup() { Clock::unpin(); }

    void opensOnTodayWithItsButtons()
    {
        TBrDateForm form;
        QCOMPARE(form.windowTitle(), QString("选择日期"));
        QCOMPARE(form.GetDate(), QDate(2025, 12, 10));
        QCOMPARE(shownDate(form), QString("2025-12-10"));
        QCOMPARE(form.Calendar->firstDayOfWeek(), Qt::Sunday);
        QCOMPARE(form.prioryear->text(), QString("上年&P"));
        QCOMPARE(form.nextyear->text(), QString("下年&N"));
        QCOMPARE(form.PrevMonthBtn->text(), QString("上月&S"));
        QCOMPARE(form.NextMonthBtn->text(), QString("下月&X"));
        QCOMPARE(form.OKBtn->text(), QString("确定&Y"));
        // The caption ends in a space, and the comparison counts it.
        QCOMPARE(form.cancelBtn->text(), QString("关闭&C "));
        QVERIFY(form.OKBtn->isDefault());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The calendar may pass the focus to its inner table, so a focused child counts as well.
        QVERIFY(form.Calendar->hasFocus() || form.Calendar->isAncestorOf(QApplication::focusWidget()));
    }

    // The calendar comes first in the tab order, then the buttons from the top.
    void theCalendarComesFirst()
    {
        TBrDateForm form;
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QWidget *calendar = QApplication::focusWidget();
        QVERIFY(form.Calendar->isAncestorOf(calendar));
        // The walk starts and ends on the same widget: seven steps pass the six buttons and come
        // back to the calendar's table.
        const QString view = calendar->objectName();
        QCOMPARE(tabWalk(calendar, 7), (QStringList{view, "prioryear", "nextyear", "PrevMonthBtn", "NextMonthBtn",
                                                    "OKBtn", "cancelBtn", view}));
    }

    void movesByMonthAndYear_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("next month") << QDate(2025, 12, 10) << "NextMonthBtn" << QDate(2026, 1, 10);
        QTest::newRow("previous month") << QDate(2025, 1, 10) << "PrevMonthBtn" << QDate(2024, 12, 10);
        // February 2024 has no 31st, so the day falls back to the 29th of that leap year and does
        // not run over into March.
        QTest::newRow("31st into a short month") << QDate(2024, 1, 31) << "NextMonthBtn" << QDate(2024, 2, 29);
        QTest::newRow("31st back into April") << QDate(2025, 5, 31) << "PrevMonthBtn" << QDate(2025, 4, 30);
        QTest::newRow("next year") << QDate(2025, 12, 10) << "nextyear" << QDate(2026, 12, 10);
        QTest::newRow("prior year") << QDate(2025, 12, 10) << "prioryear" << QDate(2024, 12, 10);
        QTest::newRow("29 February, next year") << QDate(2024, 2, 29) << "nextyear" << QDate(2025, 2, 28);
        QTest::newRow("29 February, prior year") << QDate(2024, 2, 29) << "prioryear" << QDate(2023, 2, 28);
    }

    void movesByMonthAndYear()
    {
        QFETCH(QDate, start);
        QFETCH(QString, button);
        QFETCH(QDate, expected);
        TBrDateForm form;
        form.Calendar->setSelectedDate(start);
        form.findChild<QPushButton *>(button)->click();
        QCOMPARE(form.GetDate(), expected);
        // The page shown and the labels must follow the selected date, so each is checked apart
        // from GetDate.
        QCOMPARE(form.Calendar->yearShown(), expected.year());
        QCOMPARE(form.Calendar->monthShown(), expected.month());
        QCOMPARE(shownDate(form), expected.toString("yyyy-M-d"));
    }

    void okWritesTheDateAndMovesOn()
    {
        CallerForm caller;
        caller.date->setText("2020-01-01");
        QDate opened;
        // Moving one month on before OK makes the written date, 2026-01-10, differ from the
        // opening one, so a picker that wrote back its starting date would fail.
        whenPickerOpens([&opened](TBrDateForm &form) {
            opened = form.GetDate();
            form.NextMonthBtn->click();
            form.OKBtn->click();
        });
        QVERIFY(PickDate(caller.date, &caller.window));
        QCOMPARE(opened, QDate(2025, 12, 10));   // today, not the field's date
        QCOMPARE(caller.date->text(), QString("2026-01-10"));
        QCOMPARE(caller.window.focusWidget(), caller.next);
        QVERIFY(!BrDateForm);
    }

    void enterPressesOk()
    {
        CallerForm caller;
        // The key goes to the form itself and not to the calendar, so it is the default button
        // that answers.
        whenPickerOpens([](TBrDateForm &form) { QTest::keyClick(&form, Qt::Key_Return); });
        QVERIFY(PickDate(caller.date, &caller.window));
        QCOMPARE(caller.date->text(), QString("2025-12-10"));
    }

    void doubleClickOnADayClosesWithIt()
    {
        CallerForm caller;
        whenPickerOpens([](TBrDateForm &form) {
            auto *view = form.Calendar->findChild<QTableView *>("qt_calendar_calendarview");
            const QPoint cell = dayCell(form.Calendar, 15);
            // The first click of a double-click, then the second.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
            // Checked here, before the helper's own reject could close the picker and hide a
            // double-click that did nothing.
            QVERIFY(!form.isVisible());
        });
        QVERIFY(PickDate(caller.date, &caller.window));
        QCOMPARE(caller.date->text(), QString("2025-12-15"));
    }

    void cancelLeavesTheField_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("button") << "button";
        QTest::newRow("esc") << "esc";
        QTest::newRow("close") << "close";
    }

    void cancelLeavesTheField()
    {
        QFETCH(QString, how);
        CallerForm caller;
        caller.date->setText("2020-01-01");
        whenPickerOpens([how](TBrDateForm &form) {
            // The date is moved first, so a cancel that still wrote its date would show in the
            // field.
            form.NextMonthBtn->click();
            if (how == "button")
                form.cancelBtn->click();
            else if (how == "esc")
                QTest::keyClick(&form, Qt::Key_Escape);
            else
                form.close();
        });
        QVERIFY(!PickDate(caller.date, &caller.window));
        QCOMPARE(caller.date->text(), QString("2020-01-01"));
        QVERIFY(!BrDateForm);
    }
};

CHENGHE_TEST_MAIN(TestPickdate)
#include "tst_pickdate.moc"
