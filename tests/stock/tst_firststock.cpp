// A shop starting from an empty database: its warehouse, a goods item and the
// opening stock of it entered through the windows, then a slip saved for it.

#include "core/dbware.h"
#include "core/initdb.h"
#include "core/main.h"
#include "formdriver.h"
#include "mainwindowfixture.h"
#include "masterdata/dcsptqb.h"
#include "masterdata/dckcxx.h"
#include "masterdata/masterdatawindows.h"
#include "masterdata/spgl.h"
#include "masterdata/xzsp.h"
#include "platform/ui/datagrid.h"
#include "reservations/reservationwindows.h"
#include "responder.h"
#include "slips/ckgl.h"
#include "slips/slipwindows.h"
#include "slips/xzgk.h"
#include "stock/ckmcgl.h"
#include "stock/srqcsj.h"
#include "stock/stockwindows.h"
#include "stocktest.h"
#include "testmain.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QPushButton>

using namespace StockTest;

namespace {

// Finds the action by its object name, not its caption, and triggers it as a choice from the menu
// would. The name has to exist under MainMenu1, as the result is used directly.
void menu(const QString &item)
{
    Formmain->MainMenu1->findChild<QAction *>(item)->trigger();
}

// The same for the buttons of ExPanel1, again by object name.
void navigate(const QString &button)
{
    Formmain->ExPanel1->findChild<QPushButton *>(button)->click();
}

// The operator types into a cell of a grid.
void typeCell(DataGrid *grid, int row, const QString &field, const QString &text)
{
    grid->window()->activateWindow();
    // Keys are sent to the widget that has the focus, and there is one only while a window of the
    // program is active.
    if (!QTest::qWaitForWindowActive(grid->window()))
        qWarning("the grid's window did not become active");
    grid->setFocus();
    grid->setCurrentCell(row, field);
    // The focus is looked up again for every character, because the first key may open an editor
    // in the cell that takes the focus, and the rest must go there.
    for (const QChar c : text)
        typeText(QApplication::focusWidget(), QString(c));
}

// Goes to whatever has the focus, so after typeCell it reaches the cell just typed in.
void press(Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget(), key);
}

}

class TestFirstStock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The one test passes through windows of several areas, so all of them are registered
        // first.
        RegisterMasterDataWindows();
        RegisterSlipWindows();
        RegisterReservationWindows();
        RegisterStockWindows();
    }

    // One long path in which each step needs what the one before stored: the opening stock needs
    // the warehouse and the goods, and the slip needs the stock. The order of the blocks therefore
    // cannot be changed.
    void aNewShopStocksItsGoodsAndRentsThemOut()
    {
        MainWindowFixture fixture;
        fixture.show();
        LogIn(fixture, "admin", DefaultAdminPassword());
        ScriptedResponder responder;

        // 仓库名称设置: the main warehouse.
        menu("N2");
        QVERIFY(IsTheMaximizedChild(Formckmcgl));
        typeText(Formckmcgl->Edit2, "01");
        typeText(Formckmcgl->Edit1, QStringLiteral("总仓"));
        Formckmcgl->ComboBox1->setEditText(QStringLiteral("是"));
        Formckmcgl->BitBtn1->click();
        // Looked up by the 是 flag, so this shows that both the name and the flag were stored.
        QCOMPARE(shared().scalar("select ckmc from dd_ckmcb where sfzck = :z", {{"z", QStringLiteral("是")}}).toString(),
                 QStringLiteral("总仓"));

        // 产品资料登记: a goods item under the root of the empty category tree.
        menu("s_spsz");
        QVERIFY(IsTheMaximizedChild(Formspgl));
        QVERIFY(CustomerTest::treeLoaded(Formspgl->tree1, 0));
        // The empty path stands for the root, the only node there is while no category exists.
        QVERIFY(CustomerTest::clickNode(Formspgl->tree1, {}));
        QVERIFY(withModal(Formxzsp, [](TFormxzsp &editor) {
            editor.SpeedButton1->click();
            typeText(editor.Edit2, QStringLiteral("演出长袍"));
            editor.BitBtn1->click();
            editor.BitBtn2->click();
        }, [] { Formspgl->BitBtn9->click(); }));
        // No code is typed in the editor, so the one it was stored under is read back. The query
        // needs no condition, as this is the only goods item.
        const QString code = shared().scalar("select spbh from dd_spmcb").toString();
        QCOMPARE(code, QString("80001"));

        // 库存管理 → 期初数据录入: ten of it in the warehouse.
        navigate("spSkinButton4");
        QVERIFY(IsTheMaximizedChild(Formkccxr));
        QCOMPARE(dbhouse->qkcr->recordCount(), 0);
        QVERIFY(withModal(Formsrqcsj, [&](TFormsrqcsj &entry) {
            typeText(entry.Edit1, code);
            // The lookup opens on top of the entry dialog, so one withModal runs inside the other.
            // Taking the goods there fills in the name checked next.
            QVERIFY(withModal(Formdcsptqb, [](TFormdcsptqb &lookup) { lookup.BitBtn5->click(); },
                              [&] { entry.BitBtn4->click(); }));
            QCOMPARE(entry.Edit2->text(), QStringLiteral("演出长袍"));
            entry.cbck->setCurrentIndex(entry.cbck->findText(QStringLiteral("总仓")));
            typeText(entry.Edit10, "10");
            entry.BitBtn1->click();
            entry.BitBtn2->click();
        }, [] { Formkccxr->BitBtn3->click(); }));
        QCOMPARE(dbhouse->qkcr->recordCount(), 1);
        // The totals are worked out after the list is shown. QTRY_VERIFY keeps the event loop
        // running until they have arrived; reading the panel at once could find it unfinished.
        QTRY_VERIFY(!Formkccxr->totalsPending());
        QCOMPARE(Formkccxr->sb1->panel(1)->text(), QString("10"));

        // 租赁业务管理 → 新增: two of them rented to a customer typed in.
        menu("s_ckdgl");
        QVERIFY(IsTheMaximizedChild(Formckgl));
        QString number;
        QVERIFY(withModal(Formxzck, [&](TFormxzck &slip) {
            // Kept for the checks at the end, when the slip has been closed.
            number = slip.Edit2->text();
            slip.Edit21->setText("K001");
            slip.Edit3->setText(QStringLiteral("张三"));
            slip.ComboBox1->setCurrentIndex(slip.ComboBox1->findText(QStringLiteral("总仓")));
            // Only the beginning of 80001 is typed; Return then opens the lookup, which supplies
            // the rest.
            typeCell(slip.DBGrid1, 0, "spbh", "8");
            QVERIFY(withModal(Formdckcxx, [](TFormdckcxx &lookup) { lookup.BitBtn1->click(); },
                              [] { press(Qt::Key_Return); }));
            QCOMPARE(dbhouse->qckbd->value(0, "spmc").toString(), QStringLiteral("演出长袍"));
            typeCell(slip.DBGrid1, 0, "sl", "2");
            // Leaves the cell so that the quantity is taken over before the slip is saved.
            press(Qt::Key_Tab);
            slip.BitBtn6->click();
        }, [] { Formckgl->spSkinButton2->click(); }));

        // The goods editor and the opening stock tell what they stored; the rest says nothing.
        QCOMPARE(responder.texts(), QStringList(2, QStringLiteral("新增成功！")));
        QCOMPARE(shared().scalar("select khmc from dd_ckhzb where xsdh = :x", {{"x", number}}).toString(),
                 QStringLiteral("张三"));
        QCOMPARE(shared().scalar("select sl from dd_ckmxb where xsdh = :x and spbh = :s", {{"x", number}, {"s", code}})
                     .toDouble(),
                 2.0);
        // 10 entered, 2 rented out.
        QCOMPARE(quantity(code, QStringLiteral("总仓")).toDouble(), 8.0);
        // The rental lowers the existing stock row and adds none.
        QCOMPARE(stockRows(), 1);
    }
};

CHENGHE_DB_TEST_MAIN(TestFirstStock)
#include "tst_firststock.moc"
