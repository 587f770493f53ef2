#include "core/dbware.h"
#include "dbfixture.h"
#include "finance/financewindows.h"
#include "finance/khyecx.h"
#include "formdriver.h"
#include "mainwindowfixture.h"
#include "masterdata/spcxts.h"
#include "platform/ui/datagrid.h"
#include "responder.h"
#include "testmain.h"
#include "tests/masterdata/customertest.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

using namespace CustomerTest;

namespace {

// The category tree of the customer tests with K001 张三 (member, 300) in
// 衬衫, K002 李四 in 上衣, K003 王五 (member) in 女装 and K004 赵六 under
// the root; K003 holds 12.5.
struct BalanceWindow
{
    DbFixture fixture;
    QPointer<TFormkhyecx> form;

    BalanceWindow()
    {
        addShop();
        dbhouse->adoconn.execute("update dd_khmcb set ye=12.5 where khbh='K003'");
        form = new TFormkhyecx;
        form->resize(1100, 600);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QVERIFY(treeLoaded(form->tree1, 2));
    }
    ~BalanceWindow()
    {
        if (form) {
            form->close();
            delete form;
        }
    }
    QStringList listed() const { return codes(*dbhouse->qkhcx); }
};

}

class TestBalances : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { RegisterFinanceWindows(); }

    void theMainWindowOpensIt()
    {
        MainWindowFixture fixture;
        LogInAsAdminAndRun(fixture, "spSkinButton18");
        QPointer<QWidget> form = Formkhyecx;
        QVERIFY(IsTheMaximizedChild(form));
        QCOMPARE(form->windowTitle(), QStringLiteral("客户余额查询"));
        Formkhyecx->BitBtn4->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!Formkhyecx);
        QVERIFY(!dbhouse->qkhcx->isActive());
    }

    // Opened, it lists every customer, members and others, in order of
    // entry, with the balance to the cent and the discount as stored.
    void everyCustomerWithTheirBalance()
    {
        BalanceWindow window;
        QCOMPARE(window.listed(), (QStringList{"K001", "K002", "K003", "K004"}));
        DataGrid *grid = window.form->dbgrid3;
        const int balance = grid->columnOf("ye");
        QCOMPARE(grid->column(balance).title, QStringLiteral("余额"));
        QCOMPARE(grid->cellText(0, balance), QString("300.00"));
        QCOMPARE(grid->cellText(2, balance), QString("12.50"));
        QCOMPARE(grid->cellText(2, grid->columnOf("zk")), QString("9"));
        QCOMPARE(grid->cellText(1, grid->columnOf("sffy")), QStringLiteral("否"));
        // The tree only filters: no category menu.
        QCOMPARE(window.form->tree1->contextMenuPolicy(), Qt::DefaultContextMenu);
    }

    // A category lists itself and what lies below it; the root everybody.
    void byCategory_data()
    {
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("男装") << QStringList{QStringLiteral("男装")} << QStringList{"K001", "K002"};
        QTest::newRow("衬衫") << QStringList{QStringLiteral("男装"), QStringLiteral("上衣"), QStringLiteral("衬衫")}
                            << QStringList{"K001"};
        QTest::newRow("女装") << QStringList{QStringLiteral("女装")} << QStringList{"K003"};
        QTest::newRow("所有") << QStringList{} << QStringList{"K001", "K002", "K003", "K004"};
    }

    void byCategory()
    {
        QFETCH(QStringList, path);
        BalanceWindow window;
        QVERIFY(clickNode(window.form->tree1, {QStringLiteral("女装")}));
        QVERIFY(clickNode(window.form->tree1, path));
        QTEST(window.listed(), "listed");
    }

    // 查询 searches every customer whatever the tree selects; 取消 keeps the list.
    void searching()
    {
        BalanceWindow window;
        QVERIFY(clickNode(window.form->tree1, {QStringLiteral("女装")}));
        withModal(Formspcxts, [](TFormspcxts &prompt) {
            QCOMPARE(prompt.Label1->text(), QStringLiteral("输入客户编号或名称或助记符"));
            prompt.Edit1->setText("zs");
            prompt.BitBtn1->click();
        }, [&] { window.form->BitBtn6->click(); });
        QCOMPARE(window.listed(), QStringList{"K001"});
        withModal(Formspcxts, [](TFormspcxts &prompt) {
            prompt.Edit1->setText("K00");
            prompt.BitBtn2->click();
        }, [&] { window.form->BitBtn6->click(); });
        QCOMPARE(window.listed(), QStringList{"K001"});
    }
};

CHENGHE_DB_TEST_MAIN(TestBalances)
#include "tst_khyecx.moc"
