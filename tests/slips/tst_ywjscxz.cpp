/*
 * Drives the window that lists slips with their settled state and sets that state for the ticked
 * ones. Most tests build a shop of four slips, open the window over it, act through its buttons
 * and check boxes, then compare two things: what the window shows, and what the tables hold when
 * read back with plain SQL. Window and tests share the datasets of `dbhouse`, so the rows must be
 * stored before the window first reads them. A scripted responder collects the message texts,
 * which lets a test also prove that nothing was said.
 */
#include "core/dbware.h"
#include "core/initdb.h"
#include "core/main.h"
#include "dbfixture.h"
#include "formdriver.h"
#include "mainwindowfixture.h"
#include "otherpc.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "responder.h"
#include "sliptest.h"
#include "slips/sfjstsz.h"
#include "slips/slipwindows.h"
#include "slips/ywjscxz.h"
#include "statuswindow.h"
#include "testmain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenuBar>
#include <QRadioButton>

using namespace SlipTest;

namespace {

const QString Yes = QStringLiteral("是");
const QString No = QStringLiteral("否");

// Four slips of the last days, by number: nothing unpaid, overpaid by 5,
// 10 unpaid, the unpaid amount unknown.
void storeSlips()
{
    // The values sit on both sides of the paid/unpaid boundary: 0 and -5 count as paid, 10 as
    // unpaid. The null matches neither filter, so that slip appears only when no payment filter
    // applies.
    const QVariant unpaid[] = {0.0, -5.0, 10.0, QVariant()};
    for (int n = 0; n < 4; ++n) {
        const QString number = QString("CK260510001000%1").arg(n + 1);
        storeSlip(number, at(4 - n), "K001", QStringLiteral("总仓"), {{"wfkje", unpaid[n]}});
        // The line's quantity equals the slip's position, so a line list reading "1" proves that
        // the first slip is the current one.
        storeLine(number, "80001", n + 1, QStringLiteral("总仓"));
    }
}

// Returns the first column of each row as text, in the order the query gives; no rows give an
// empty list. Callers expecting several rows therefore need an `order by`.
QStringList column(const QString &sql, const QVariantMap &parameters = {})
{
    QStringList values;
    QSqlQuery rows = dbhouse->adoconn.run(sql, parameters);
    while (rows.next())
        values << DataSet::textOf(rows.value(0));
    return values;
}

// Members are built in declaration order, so the database and the pinned clock are ready before
// the constructor body stores rows. Tests declare the shop before the window, so the window is
// destroyed first, while the database still exists.
struct Shop
{
    DbFixture fixture;
    PinnedClock clock;
    Shop()
    {
        addShop();
        addGoods();
        storeSlips();
    }
};

using Window = StatusWindow<TFormywjscxz>;

// The first lambda is the script for the modal dialog, the second the click that opens it. A
// failed check returns from this helper or its lambda, not from the calling test, which goes on to
// its own comparisons.
void setSettled(const Window &window, const QString &choice)
{
    QVERIFY(withModal(Formsfjstsz, [&](TFormsfjstsz &dialog) {
        QCOMPARE(dialog.windowTitle(), QStringLiteral("业务单据是否结算设置"));
        // An empty choice leaves the box as the dialog opened it, which is how the refusal is
        // provoked.
        if (!choice.isEmpty())
            dialog.ComboBox1->setCurrentText(choice);
        dialog.BitBtn1->click();
    }, [&] { window->spSkinButton2->click(); }));
}

}

// The tests keep their data and windows in locals rather than members, so none relies on rows or
// ticks left by another.
class TestYwjscxz : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { RegisterSlipWindows(); }

    void opensFromTheMainWindow_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("menu") << "N19";
        QTest::newRow("navigation") << "spSkinButton10";
    }

    void opensFromTheMainWindow()
    {
        QFETCH(QString, command);
        MainWindowFixture fixture;
        PinnedClock clock;
        addShop();
        addGoods();
        storeSlips();
        ScriptedResponder responder;
        fixture.show();
        LogIn(fixture, "admin", DefaultAdminPassword());
        // One body serves both rows: "N19" is found as a menu action, while "spSkinButton10" is
        // not, so the lookup gives null and the panel's button is clicked instead.
        if (QAction *item = Formmain->MainMenu1->findChild<QAction *>(command))
            item->trigger();
        else
            Formmain->ExPanel1->findChild<QPushButton *>(command)->click();
        QPointer<TFormywjscxz> form = Formywjscxz;
        QVERIFY(IsTheMaximizedChild(form));
        QCOMPARE(form->windowTitle(), QStringLiteral("业务单据是否结算状态查询"));
        // The range offered at opening spans 180 days, 2025-11-11 to 2026-05-10; such fixed texts
        // hold only under the pinned clock.
        QCOMPARE(form->Edit2->text(), QString("2025-11-11"));
        QCOMPARE(form->Edit3->text(), QString("2026-05-10"));
        QCOMPARE(numbers(*dbhouse->qckhzcx).size(), 4);
        QCOMPARE(numbers(*dbhouse->qckmxcx, "sl"), QStringList{"1"});
        // Showing lines writes nothing here.
        QCOMPARE(column("select ghsl from dd_ckmxb order by iid"), (QStringList{"0", "0", "0", "0"}));
        QCOMPARE(CompensationMode, 0);
        form->spSkinButton4->click();
        // A deletion requested with `deleteLater` waits for the event loop, so it is delivered
        // here by hand; otherwise the guarded pointer could still be set at the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(form.isNull());
        QCOMPARE(responder.texts(), QStringList());
    }

    void thePaymentFilterSelects_data()
    {
        QTest::addColumn<QString>("payment");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("所有") << "rbb1"
                            << QStringList{"CK2605100010001", "CK2605100010002", "CK2605100010003", "CK2605100010004"};
        QTest::newRow("已付清: nothing or less than nothing unpaid")
            << "rbb2" << QStringList{"CK2605100010001", "CK2605100010002"};
        QTest::newRow("未付清") << "rbb3" << QStringList{"CK2605100010003"};
    }

    // Choosing a payment empties the slip list until the next query.
    void thePaymentFilterSelects()
    {
        QFETCH(QString, payment);
        QFETCH(QStringList, listed);
        Shop shop;
        Window window;
        ScriptedResponder responder;
        window->findChild<QRadioButton *>(payment)->click();
        QVERIFY(!dbhouse->qckhzcx->isActive());
        QCOMPARE(numbers(*dbhouse->qckmxcx, "sl"), QStringList{"1"});
        // No dialog script is supplied here: with the slip list closed, the button must return
        // without opening the dialog.
        window->spSkinButton2->click();   // no list: nothing, silently
        window->spSkinButton5->click();
        QCOMPARE(window.listed(), listed);
        QCOMPARE(responder.texts(), QStringList());
    }

    // 结算状态设置 sets exactly the ticked slips, not the current one
    // unticked; nothing else of them changes, and the list comes back
    // without ticks. Without a choice nothing is written.
    void theTickedSlipsAreSettled()
    {
        Shop shop;
        Window window;
        ScriptedResponder responder;
        for (int row : {0, 1, 3})
            window.tick(row);
        // Makes the third slip current without ticking it, so that settling the current row by
        // mistake would show up in its `jszt`.
        window.click(window->dbgrid3, 2, "khmc");
        setSettled(window, QString());
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("是否结算不能为空！")});
        QCOMPARE(column("select jszt from dd_ckhzb order by xsdh"), (QStringList{No, No, No, No}));
        // Nothing is ticked again after the refusal, so this also proves that the refused attempt
        // kept the three ticks.
        setSettled(window, Yes);
        QCOMPARE(column("select jszt from dd_ckhzb order by xsdh"), (QStringList{Yes, Yes, No, Yes}));
        QCOMPARE(column("select sfwc from dd_ckhzb order by xsdh"), (QStringList{No, No, No, No}));
        QCOMPARE(stock(), InitialStock);
        QCOMPARE(window.ticked(), QStringList());
        // Still the one message from the refused attempt: the successful one adds none.
        QCOMPARE(responder.requests.size(), 1);
        // Settled slips are drawn in red; row 2, left at 否, has no colour of its own, which is the
        // invalid `QColor()`.
        for (int row = 0; row < 4; ++row)
            QCOMPARE(window->dbgrid3->rowTextColour(row), row == 2 ? QColor() : QColor(255, 0, 0));

        window->ComboBox1->setCurrentText(Yes);
        window->spSkinButton5->click();
        QCOMPARE(window.listed(), (QStringList{"CK2605100010001", "CK2605100010002", "CK2605100010004"}));
    }

    // Ticks are this PC's: a tick stored by an older program shows unticked,
    // ticking writes nothing, and another PC clearing the shared column
    // clears nothing here. 全选 ticks and unticks every listed slip.
    void ticksStayOnThisPc()
    {
        Shop shop;
        // Stored before the window opens, so the first reading of the list already meets the old
        // tick.
        dbhouse->adoconn.execute("update dd_ckhzb set sfxz = :t where xsdh = 'CK2605100010004'", {{"t", true}});
        Window window;
        ScriptedResponder responder;
        QCOMPARE(window.ticked(), QStringList());
        window.tick(1);
        QCOMPARE(column("select xsdh from dd_ckhzb where sfxz = :t", {{"t", true}}), QStringList{"CK2605100010004"});
        {
            OtherPcCommit other("update dd_ckhzb set sfxz = false");
            QCOMPARE(other.finish(), QString());
        }
        // The tick on the second slip survives although `sfxz` is now false in each row; settling
        // then changes that slip alone, not the fourth, whose tick was merely stored.
        QCOMPARE(window.ticked(), QStringList{"CK2605100010002"});
        setSettled(window, Yes);
        QCOMPARE(column("select jszt from dd_ckhzb order by xsdh"), (QStringList{No, Yes, No, No}));

        window->cbxz->click();
        QCOMPARE(window.ticked().size(), 4);
        window->cbxz->click();
        QCOMPARE(window.ticked(), QStringList());
        QCOMPARE(responder.texts(), QStringList());
    }

    // 全选 over a list longer than its first screen ticks the slips not read
    // yet as well, and 结算状态设置 settles every one of them but the slip
    // unticked after it.
    void selectAllReachesSlipsBeyondTheFirstScreen()
    {
        const ShopBeyondAScreen shop;
        const QStringList &numbers = shop.numbers;
        Window window;
        ScriptedResponder responder;
        const DataSet &headers = *dbhouse->qckhzcx;
        // A precondition of the test: if the whole list were already read, ticking it would prove
        // nothing about unread slips. The same check after the click shows that 全选 did not fetch
        // the rest either.
        QVERIFY(headers.fetchedCount() < numbers.size());
        window->cbxz->click();
        QVERIFY(headers.fetchedCount() < numbers.size());
        // 全选 has already ticked row 0, so this tick takes it off again.
        window.tick(0);
        QStringList settled = numbers;
        // The number is taken from the list before settling, and removing it keeps the others in
        // order, as the sorted query below needs.
        settled.removeOne(headers.value(0, "xsdh").toString());
        setSettled(window, Yes);
        QCOMPARE(column("select xsdh from dd_ckhzb where jszt = :y order by xsdh", {{"y", Yes}}), settled);
        QCOMPARE(window.ticked(), QStringList());
        QCOMPARE(responder.texts(), QStringList());
    }
};

CHENGHE_DB_TEST_MAIN(TestYwjscxz)
#include "tst_ywjscxz.moc"
