/*
 * Runs the two lists of what is due, one for rental slips and one for reservations, through the
 * real main window on a test database. Rows on both sides of the due limit are stored under a
 * pinned clock, then a list is opened by its button or by the reminder pop-up. The checks compare
 * the dataset behind the list, the grid on it, the empty-list hint and the messages met. Other
 * tests open a list while one is already open, and read an exported spreadsheet back.
 */
#include "core/dbware.h"
#include "core/initdb.h"
#include "core/main.h"
#include "mainwindowfixture.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/desktoppopup.h"
#include "reservations/reservationwindows.h"
#include "reservations/yddqcx.h"
#include "responder.h"
#include "sliptest.h"
#include "slips/dqcx.h"
#include "slips/slipwindows.h"
#include "testmain.h"
#include "xlsrecords.h"

#include <QLabel>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>

using namespace SlipTest;

namespace {

// Lets one test body serve both lists. The globals are read anew at each call, so form() gives
// null once the list is gone and the new window after a reopening; a caller that needs the old
// window has to keep its own pointer.
struct Kind
{
    bool reservations;
    DataSet *due() const { return reservations ? dbhouse->qyddqcx : dbhouse->qdqcx; }
    QWidget *form() const { return reservations ? static_cast<QWidget *>(Formyddqcx) : Formdqcx; }
    DueList *list() const { return reservations ? static_cast<DueList *>(Formyddqcx) : Formdqcx; }
    QString button() const { return reservations ? "spSkinButton20" : "spSkinButton14"; }
    DesktopPopUp *popUp() const { return reservations ? Formmain->MSNPopUp2 : Formmain->MSNPopUp; }
};

// Two slips due (one at today 00:00), one ending later today, one ended;
// two reservations due (one at tomorrow 00:00), one starting tomorrow 08:00,
// one taken over.
void storeDue()
{
    // at() counts days back from today: at(3) is three days ago and at(-1) is tomorrow. CK2 is
    // stored before CK1 although the tests expect CK1 first, so a list left in order of insertion
    // would fail.
    storeSlip("CK2", at(0), "K001", QStringLiteral("总仓"), {{"jsrq", at(0)}, {"xmmc", QStringLiteral("演出")}});
    storeSlip("CK1", at(0), "K002", QStringLiteral("总仓"), {{"jsrq", at(3, QTime(18, 0))}});
    storeSlip("CK3", at(0), "K001", QStringLiteral("总仓"), {{"jsrq", at(0, QTime(10, 0))}});
    storeSlip("CK4", at(0), "K001", QStringLiteral("总仓"), {{"jsrq", at(9)}, {"sfwc", QStringLiteral("是")}});
    const auto reservation = [](const QString &number, const QDateTime &start, const QString &taken) {
        insert("dd_ddhzb", {{"xsdh", number}, {"khbh", "K001"}, {"khmc", QStringLiteral("张三")}, {"ksrq", start},
                            {"sfwc", taken}});
    };
    reservation("DD2", at(-1), QStringLiteral("否"));
    reservation("DD1", at(2), QStringLiteral("否"));
    // Same day as DD2 but eight hours later: a reservation is due up to tomorrow 00:00, and not
    // for the whole of tomorrow.
    reservation("DD3", at(-1, QTime(8, 0)), QStringLiteral("否"));
    reservation("DD4", at(5), QStringLiteral("是"));
}

}

class TestDueList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        RegisterSlipWindows();
        RegisterReservationWindows();
    }

    void opensOnWhatTheMainWindowFilled_data()
    {
        QTest::addColumn<bool>("reservations");
        QTest::addColumn<bool>("byPopUp");
        QTest::addColumn<bool>("anyDue");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("slips, pop-up") << false << true << true << QStringList{"CK1", "CK2"};
        QTest::newRow("slips, button, none due") << false << false << false << QStringList{};
        QTest::newRow("reservations, pop-up") << true << true << true << QStringList{"DD1", "DD2"};
        QTest::newRow("reservations, button, none due") << true << false << false << QStringList{};
    }

    // The hint shows only over an empty list; 返回 closes the list and its dataset.
    void opensOnWhatTheMainWindowFilled()
    {
        QFETCH(bool, reservations);
        QFETCH(bool, byPopUp);
        QFETCH(bool, anyDue);
        QFETCH(QStringList, listed);
        const Kind kind{reservations};
        MainWindowFixture fixture;
        // CK3 ends today at 10:00 and must not be listed yet, so the expected rows depend on the
        // time of day as well as on the date.
        PinnedClock clock;
        addShop();
        if (anyDue)
            storeDue();
        ScriptedResponder responder;
        if (byPopUp) {
            fixture.show();
            LogIn(fixture, "admin", DefaultAdminPassword());
            // The timer's handler is called directly, so the test need not wait for the reminder;
            // the click on the pop-up's text then opens the list.
            Formmain->tdqTimer();
            QTest::mouseClick(kind.popUp()->findChild<QLabel *>("text"), Qt::LeftButton);
        } else {
            LogInAsAdminAndRun(fixture, kind.button());
        }

        // The QPointer turns null when the window is destroyed, which is how the end of the test
        // tells a freed form from one merely closed.
        QPointer<QWidget> form = kind.form();
        QVERIFY(IsTheMaximizedChild(form));
        QCOMPARE(form->windowTitle(), reservations ? QStringLiteral("产品预定日到了提醒") : QStringLiteral("租赁业务到期查询"));
        QLabel *hint = form->findChild<QLabel *>("lts");
        QCOMPARE(hint->isVisibleTo(form), !anyDue);
        QVERIFY(hint->text().startsWith(reservations ? QStringLiteral("提示：当前没有预定到期记录")
                                                     : QStringLiteral("提示：当前没有租赁到期记录")));
        QVERIFY(form->findChild<QWidget *>(reservations ? "Panel1" : "GroupBox16"));
        QCOMPARE(numbers(*kind.due()), listed);
        // Checked apart from the dataset, since the right rows could be there and the grid still
        // show none.
        QCOMPARE(kind.list()->dbgrid3->model()->rowCount(), listed.size());

        // 导出Excel over an empty list asks nothing at all.
        if (!anyDue) {
            kind.list()->BitBtn1->click();
            QCOMPARE(responder.requests.size(), 0);
        }
        kind.list()->BitBtn2->click();
        // Deferred deletions wait for an event loop to handle them; without this flush the form
        // would still exist at the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(form.isNull());
        QVERIFY(!kind.form());
        QVERIFY(!kind.due()->isActive());
        QCOMPARE(responder.texts(), QStringList());
    }

    void aSecondOpeningGivesAFreshFilledList_data()
    {
        QTest::addColumn<bool>("reservations");
        QTest::newRow("slips") << false;
        QTest::newRow("reservations") << true;
    }

    // The main window closes the open list, refills the dataset and opens a
    // new list before the old one is freed: that freeing must leave the
    // new list's rows alone.
    void aSecondOpeningGivesAFreshFilledList()
    {
        QFETCH(bool, reservations);
        const Kind kind{reservations};
        MainWindowFixture fixture;
        PinnedClock clock;
        addShop();
        storeDue();
        ScriptedResponder responder;
        fixture.show();
        LogIn(fixture, "admin", DefaultAdminPassword());
        Formmain->tdqTimer();
        // The first opening goes by the button, leaving the pop-up raised by the timer free to be
        // clicked for the second.
        Formmain->ExPanel1->findChild<QPushButton *>(kind.button())->click();
        QPointer<QWidget> first = kind.form();
        QVERIFY(first);

        QTest::mouseClick(kind.popUp()->findChild<QLabel *>("text"), Qt::LeftButton);
        // Frees the first list now. The rows are compared only afterwards, because damage done by
        // that freeing would not show any earlier.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QVERIFY(first.isNull());
        QVERIFY(kind.form());
        QVERIFY(IsTheMaximizedChild(kind.form()));
        QCOMPARE(numbers(*kind.due()), reservations ? (QStringList{"DD1", "DD2"}) : (QStringList{"CK1", "CK2"}));
        QCOMPARE(kind.list()->dbgrid3->model()->rowCount(), 2);
        QVERIFY(!kind.form()->findChild<QLabel *>("lts")->isVisibleTo(kind.form()));
        QCOMPARE(responder.texts(), QStringList());
    }

    // The spreadsheet holds the grid's titles in order and every listed slip.
    void exportWritesTheListedSlips()
    {
        MainWindowFixture fixture;
        PinnedClock clock;
        addShop();
        storeDue();
        ScriptedResponder responder;
        LogInAsAdminAndRun(fixture, "spSkinButton14");
        QVERIFY(Formdqcx);
        const QString fileName = fixture.file("due.xls");
        // The answer is queued before the click, as the export asks for its file name while
        // click() is still running.
        responder.answer(fileName);
        Formdqcx->BitBtn1->click();

        QString error;
        const QList<XlsCellRead> cells = xlsCells(readXlsRecords(fileName, &error));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QStringList titles;
        for (int column = 0; column < 13; ++column)
            titles << xlsCellText(cells, 0, column);
        QCOMPARE(titles, (QStringList{QStringLiteral("项目名称"), QStringLiteral("项目地址"), QStringLiteral("租赁结束日期"),
                                      QStringLiteral("客户编号"), QStringLiteral("客户名称"), QStringLiteral("联系人"),
                                      QStringLiteral("项目负责人"), QStringLiteral("项目负责人电话"),
                                      QStringLiteral("租赁开始日期"), QStringLiteral("天数"),
                                      QStringLiteral("租赁项目类别"), QStringLiteral("备注说明"),
                                      QStringLiteral("业务单号")}));
        // Row 0 holds the titles, so the slips start at row 1; column 12 is the last of the
        // thirteen, 业务单号.
        QCOMPARE(xlsCellText(cells, 1, 12), QString("CK1"));
        QCOMPARE(xlsCellText(cells, 2, 12), QString("CK2"));
        // Only CK2 was stored with a project name, so this shows that the values stand under their
        // own title and in their own slip's row.
        QCOMPARE(xlsCellText(cells, 2, 0), QStringLiteral("演出"));
        // No third slip follows: CK3, not yet due, and CK4, already ended, stay out of the file.
        QVERIFY(!xlsCell(cells, 3, 12));
    }
};

CHENGHE_DB_TEST_MAIN(TestDueList)
#include "tst_duelist.moc"
