#include "platform/ui/windowtitles.h"
#include "fitcheck.h"
#include "core/dbware.h"
#include "core/initdb.h"
#include "core/main.h"
#include "dbfixture.h"
#include "formdriver.h"
#include "mainwindowfixture.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "responder.h"
#include "sliptest.h"
#include "slips/sfjsts.h"
#include "slips/slipreturn.h"
#include "slips/slipwindows.h"
#include "slips/ywjscx.h"
#include "statuswindow.h"
#include "testmain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMdiArea>
#include <QMenuBar>
#include <QProgressBar>

using namespace SlipTest;

namespace {

const QString Yes = QStringLiteral("是");
const QString No = QStringLiteral("否");

// In the default range, by number: 张三's slip 1 from 总仓 (上衣 ×3, 裤子 ×2),
// 李四's slip 2 from 总仓 (帽子 ×4), ended, and 张小明's slip 3 from 分仓 (上衣
// ×1), its goods back in stock; before the range, an old slip.
void storeSlips()
{
    storeSlip("CK2605100010001", at(3), "K001", QStringLiteral("总仓"));
    storeLine("CK2605100010001", "80001", 3, QStringLiteral("总仓"));
    storeLine("CK2605100010001", "80002", 2, QStringLiteral("总仓"));
    storeFee("CK2605100010001", QStringLiteral("运费"), 30);
    storeSlip("CK2605100010002", at(2), "K002", QStringLiteral("总仓"), {{"sfwc", Yes}});
    storeLine("CK2605100010002", "80003", 4, QStringLiteral("总仓"));
    storeSlip("CK2605100010003", at(1), "K004", QStringLiteral("分仓"), {{"sfzdrk", Yes}});
    storeLine("CK2605100010003", "80001", 1, QStringLiteral("分仓"), {{"ghsl", 1}});
    storeSlip("CK2511100010001", at(181), "K001", QStringLiteral("总仓"));
    storeLine("CK2511100010001", "80001", 5, QStringLiteral("总仓"));
}

QStringList column(const QString &sql, const QVariantMap &parameters = {})
{
    QStringList values;
    QSqlQuery rows = dbhouse->adoconn.run(sql, parameters);
    while (rows.next())
        values << DataSet::textOf(rows.value(0));
    return values;
}

// "ghsl/sfsg/sfje" of the stored lines of a slip, in order.
QStringList returns(const QString &number)
{
    QStringList lines;
    QSqlQuery rows = dbhouse->adoconn.run("select ghsl, sfsg, sfje from dd_ckmxb where xsdh = :xsdh order by iid",
                                          {{"xsdh", number}});
    while (rows.next())
        lines << DataSet::textOf(rows.value(0)) + "/" + rows.value(1).toString() + "/"
                     + DataSet::textOf(rows.value(2));
    return lines;
}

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

using Window = StatusWindow<TFormywjscx>;

// Answers the flag dialog with `choice` (none when empty) and 确定.
void setEnded(const Window &window, const QString &choice)
{
    QVERIFY(withModal(Formsfjsts, [&](TFormsfjsts &dialog) {
        QCOMPARE(dialog.windowTitle(), QStringLiteral("业务单据是否结束设置"));
        VERIFY_NOTHING_CUT(&dialog);
        if (!choice.isEmpty())
            dialog.ComboBox1->setCurrentText(choice);
        dialog.BitBtn1->click();
    }, [&] { window->spSkinButton2->click(); }));
}

}

class TestYwjscx : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        RegisterSlipWindows();
        KeepWindowTitlesWhole();
    }

    void opensFromTheMainWindow_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("menu") << "N18";
        QTest::newRow("navigation") << "spSkinButton9";
    }

    // It opens on the last 180 days with the first slip's untouched lines
    // stored as fully returned, and keeps the data module in compensation mode
    // while it is open: also when the main window closes it and opens the next
    // one before the first is deleted.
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
        const auto run = [&](const QString &name) {
            if (QAction *item = Formmain->MainMenu1->findChild<QAction *>(name))
                item->trigger();
            else
                Formmain->ExPanel1->findChild<QPushButton *>(name)->click();
        };
        run(command);

        QPointer<TFormywjscx> first = Formywjscx;
        QVERIFY(IsTheMaximizedChild(first));
        QCOMPARE(first->windowTitle(), QStringLiteral("业务结束状态查询(产品归还管理)"));
        QCOMPARE(first->Edit2->text(), QString("2025-11-11"));
        QCOMPARE(first->Edit3->text(), QString("2026-05-10"));
        QCOMPARE(numbers(*dbhouse->qckhzcx), (QStringList{"CK2605100010001", "CK2605100010002", "CK2605100010003"}));
        QCOMPARE(numbers(*dbhouse->qckmxcx, "ghsl"), (QStringList{"3", "2"}));
        QCOMPARE(returns("CK2605100010001"), (QStringList{"3/否/0", "2/否/0"}));
        QCOMPARE(returns("CK2605100010002"), QStringList{"0/否/0"});
        QCOMPARE(CompensationMode, 1);

        run(command == "N18" ? "spSkinButton9" : "N18");
        QPointer<TFormywjscx> second = Formywjscx;
        QVERIFY(second && second != first);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());
        QCOMPARE(CompensationMode, 1);

        second->spSkinButton4->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(second.isNull());
        QCOMPARE(CompensationMode, 0);
        QVERIFY(Formmain->MdiArea->subWindowList().isEmpty());
        for (DataSet *closed : {dbhouse->qckhzcx, dbhouse->qckmxcx, dbhouse->qqt})
            QVERIFY(!closed->isActive());
        QCOMPARE(responder.texts(), QStringList());
    }

    void theFiltersSelectAndEndedSlipsAreRed_data()
    {
        QTest::addColumn<QString>("ended");
        QTest::addColumn<QString>("putBack");
        QTest::addColumn<QStringList>("listed");
        const QString all = QStringLiteral("所有");
        QTest::newRow("all") << all << all
                             << QStringList{"CK2605100010001", "CK2605100010002", "CK2605100010003"};
        QTest::newRow("ended") << Yes << all << QStringList{"CK2605100010002"};
        QTest::newRow("not ended") << No << all << QStringList{"CK2605100010001", "CK2605100010003"};
        QTest::newRow("put back") << all << Yes << QStringList{"CK2605100010003"};
        QTest::newRow("not put back") << all << No << QStringList{"CK2605100010001", "CK2605100010002"};
        QTest::newRow("ended, put back") << Yes << Yes << QStringList{};
    }

    void theFiltersSelectAndEndedSlipsAreRed()
    {
        QFETCH(QString, ended);
        QFETCH(QString, putBack);
        QFETCH(QStringList, listed);
        Shop shop;
        Window window;
        ScriptedResponder responder;
        window->ComboBox1->setCurrentText(ended);
        window->ComboBox2->setCurrentText(putBack);
        window->spSkinButton5->click();
        QCOMPARE(window.listed(), listed);
        // Ended slips are drawn red, the others as usual.
        for (int row = 0; row < listed.size(); ++row)
            QCOMPARE(window->dbgrid3->rowTextColour(row),
                     listed[row] == "CK2605100010002" ? QColor(255, 0, 0) : QColor());
        QCOMPARE(responder.texts(), QStringList());
    }

    // The three commands change the ticked slips only, never the current row
    // unticked; each ends with a fresh list without ticks. Put back and
    // cancel move the returned quantities at the slip's warehouse.
    void commandsChangeTheTickedSlipsOnly()
    {
        Shop shop;
        Window window;
        ScriptedResponder responder;
        window.tick(1);
        window.click(window->dbgrid3, 0, "khmc");
        QCOMPARE(window.ticked(), QStringList{"CK2605100010002"});
        QCOMPARE(dbhouse->qckhzcx->text("xsdh"), QString("CK2605100010001"));
        // The tick stays on this PC.
        QCOMPARE(column("select count(*) from dd_ckhzb where sfxz = :t", {{"t", true}}), QStringList{"0"});

        setEnded(window, QString());
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("是否结束不能为空！")});
        setEnded(window, No);
        QCOMPARE(column("select sfwc from dd_ckhzb order by xsdh"), (QStringList{No, No, No, No}));
        QCOMPARE(window.ticked(), QStringList());

        window.tick(1);
        window.click(window->dbgrid3, 0, "khmc");
        responder.answer(false);
        window->spSkinButton1->click();
        QCOMPARE(stock(), InitialStock);
        responder.answer(true);
        window->spSkinButton1->click();
        QCOMPARE(responder.texts().mid(1),
                 (QStringList{QStringLiteral("您确定要把钩先好的记录自动入库吗，自动入库后，库存数量自动增加"),
                              QStringLiteral("您确定要把钩先好的记录自动入库吗，自动入库后，库存数量自动增加"),
                              QStringLiteral("自动入库成功！\n1张业务单已入库。")}));
        QCOMPARE(stock(), (QStringList{QStringLiteral("80001@分仓=4"), QStringLiteral("80001@总仓=10"),
                                       QStringLiteral("80002@总仓=10"), QStringLiteral("80003@总仓=14")}));
        QCOMPARE(column("select sfzdrk from dd_ckhzb order by xsdh"), (QStringList{No, No, Yes, Yes}));
        QCOMPARE(returns("CK2605100010002"), QStringList{"4/否/0"});
        QCOMPARE(window.ticked(), QStringList());
        QCOMPARE(window->pgg1->value(), 0);

        window.tick(1);
        window.tick(2);
        window.click(window->dbgrid3, 0, "khmc");
        responder.requests.clear();
        responder.answer(true);
        window->spSkinButton6->click();
        QCOMPARE(responder.texts(), (QStringList{QStringLiteral("您确定要把钩先好的记录，且已入库的记录，取消吗？"),
                                                 QStringLiteral("钩选好的记录取消入库 成功！\n2张业务单已取消入库。")}));
        QCOMPARE(stock(), (QStringList{QStringLiteral("80001@分仓=3"), QStringLiteral("80001@总仓=10"),
                                       QStringLiteral("80002@总仓=10"), QStringLiteral("80003@总仓=10")}));
        QCOMPARE(column("select sfzdrk from dd_ckhzb order by xsdh"), (QStringList{No, No, No, No}));
        QCOMPARE(column("select sfwc from dd_ckhzb order by xsdh"), (QStringList{No, No, No, No}));
        QCOMPARE(responder.unanswered, 0);
    }

    // 全选 over a list longer than its first screen ticks the slips not read
    // yet as well: 结束状态设置 ends every one, and after the fresh list comes
    // back without ticks, 全选 and 自动入库 put every one back.
    void selectAllReachesSlipsBeyondTheFirstScreen()
    {
        const ShopBeyondAScreen shop;
        const QStringList &numbers = shop.numbers;
        Window window;
        ScriptedResponder responder;
        const DataSet &headers = *dbhouse->qckhzcx;
        window->cbxz->click();
        QVERIFY(headers.fetchedCount() < numbers.size());
        setEnded(window, Yes);
        QCOMPARE(column("select xsdh from dd_ckhzb where sfwc = :y order by xsdh", {{"y", Yes}}), numbers);
        QCOMPARE(window.ticked(), QStringList());

        window->cbxz->setChecked(false);
        window->cbxz->click();
        responder.answer(true);
        window->spSkinButton1->click();
        QCOMPARE(column("select xsdh from dd_ckhzb where sfzdrk = :y order by xsdh", {{"y", Yes}}), numbers);
        QCOMPARE(stock(), (QStringList{QStringLiteral("80001@分仓=4"), QStringLiteral("80001@总仓=%1").arg(10 + numbers.size()),
                                       QStringLiteral("80002@总仓=10"), QStringLiteral("80003@总仓=10")}));
        QCOMPARE(responder.texts().last(), QStringLiteral("自动入库成功！\n%1张业务单已入库。").arg(numbers.size()));
    }

    // A list shown before another PC put the slip back still adds its goods
    // once, and the operator reads that the other PC did it.
    void aStaleListPutsBackOnce()
    {
        Shop shop;
        Window window;
        ScriptedResponder responder;
        {
            Connection other("other_pc");
            other.openLike(dbhouse->adoconn);
            QCOMPARE(PutBackSlips(other, {"CK2605100010001"}).moved, QStringList{"CK2605100010001"});
        }
        const QStringList back = stock();
        QCOMPARE(back.filter("80001@总仓"), QStringList{QStringLiteral("80001@总仓=13")});
        window.tick(0);
        responder.answer(true);
        window->spSkinButton1->click();
        QCOMPARE(responder.lastText(),
                 QStringLiteral("0张业务单已入库。\n业务单CK2605100010001已由其他电脑入库，没有重复入库。"));
        QCOMPARE(stock(), back);
    }

    // What the operator does with a line: a click alone marks it set here with
    // the damage of its returned quantity; a typed quantity prices the rest
    // at the purchase price, also above the rented one; goods without a goods
    // row cost nothing; a negative quantity is refused and nothing stored.
    void linesTypedInTheGrid_data()
    {
        QTest::addColumn<QString>("goods");
        QTest::addColumn<double>("rented");
        QTest::addColumn<QString>("typed");   // empty: only clicked
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("clicked") << "80002" << 2.0 << "" << "2/是/0" << QStringList{};
        QTest::newRow("part returned") << "80002" << 10.0 << "7" << "7/是/90" << QStringList{};
        QTest::newRow("more than rented") << "80002" << 10.0 << "12" << "12/是/-60" << QStringList{};
        QTest::newRow("nothing returned") << "80002" << 10.0 << "0" << "0/是/300" << QStringList{};
        QTest::newRow("goods unknown") << "99999" << 10.0 << "4" << "4/是/0" << QStringList{};
        // Entering the cell already stored the line as it was.
        QTest::newRow("negative") << "80002" << 10.0 << "-1" << "10/是/0"
                                  << QStringList{QStringLiteral("归还数量不能小于0！")};
    }

    void linesTypedInTheGrid()
    {
        QFETCH(QString, goods);
        QFETCH(double, rented);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QStringList, messages);
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        addGoods();
        dbhouse->adoconn.execute("update dd_spmcb set jhdj = 30 where spbh = '80002'");
        storeSlip("CK2605100010001", at(1), "K001", QStringLiteral("总仓"));
        storeLine("CK2605100010001", goods, rented, QStringLiteral("总仓"));
        Window window;
        ScriptedResponder responder;
        if (typed.isEmpty())
            window.click(window->DBGrid2, 0, "spmc");
        else
            window.type(0, "ghsl", typed);
        QCOMPARE(returns("CK2605100010001"), QStringList{stored});
        QCOMPARE(responder.texts(), messages);

        // What was stored stays through the next query and a put-back.
        if (!messages.isEmpty())
            return;
        window->spSkinButton5->click();
        window.tick(0);
        responder.answer(true);
        window->spSkinButton1->click();
        QCOMPARE(returns("CK2605100010001"), QStringList{stored});
        if (goods == "80002")
            QCOMPARE(stock().filter("80002@总仓"),
                     QStringList{"80002@总仓=" + QString::number(10 + stored.section('/', 0, 0).toInt())});
    }

    // Once the goods are back in stock, their returned quantity cannot change
    // until the put-back is cancelled; the cancel takes out what went in.
    void aReturnPutBackCannotChange()
    {
        Shop shop;
        Window window;
        ScriptedResponder responder;
        window.tick(0);
        responder.answer(true);
        window->spSkinButton1->click();
        QCOMPARE(stock().filter("总仓"), (QStringList{QStringLiteral("80001@总仓=13"),
                                                      QStringLiteral("80002@总仓=12"),
                                                      QStringLiteral("80003@总仓=10")}));
        responder.requests.clear();
        window.type(0, "ghsl", "1");
        QCOMPARE(responder.texts(),
                 QStringList{QStringLiteral(
                     "业务单CK2605100010001的商品已归还入库，请先“钩选好的记录入库取消”，再修改归还数量！")});
        QCOMPARE(returns("CK2605100010001"), (QStringList{"3/是/0", "2/否/0"}));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        dbhouse->qckmxcx->cancel();

        responder.requests.clear();
        window.tick(0);
        responder.answer(true);
        window->spSkinButton6->click();
        QCOMPARE(responder.lastText(), QStringLiteral("钩选好的记录取消入库 成功！\n1张业务单已取消入库。"));
        QCOMPARE(stock(), InitialStock);
    }

    // A date that is none, or none at all, ends every command with its
    // message before anything is written.
    void aBadDateWritesNothing_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");
        QTest::newRow("no date") << "2026-13-01" << QStringLiteral("“2026-13-01”不是有效的日期，格式如：2028-09-01");
        QTest::newRow("empty") << "" << QStringLiteral("“”不是有效的日期，格式如：2028-09-01");
    }

    void aBadDateWritesNothing()
    {
        QFETCH(QString, to);
        QFETCH(QString, message);
        Shop shop;
        Window window;
        ScriptedResponder responder;
        window.tick(0);
        window.tick(1);
        window->Edit3->setText(to);
        responder.answer(true);
        window->spSkinButton1->click();
        setEnded(window, Yes);
        QCOMPARE(responder.texts(),
                 (QStringList{QStringLiteral("您确定要把钩先好的记录自动入库吗，自动入库后，库存数量自动增加"), message,
                              message}));
        QCOMPARE(stock(), InitialStock);
        QCOMPARE(column("select sfwc from dd_ckhzb order by xsdh"), (QStringList{No, No, Yes, No}));
        QCOMPARE(column("select sfzdrk from dd_ckhzb order by xsdh"), (QStringList{No, No, No, Yes}));
    }

    // The three exports ask for a file only when their grid has rows.
    void exportsNeedRows()
    {
        Shop shop;
        Window window;
        ScriptedResponder responder;
        window->spSkinButton3->click();
        window->spSkinButton7->click();
        window->N1->trigger();
        QCOMPARE(responder.requests.size(), 3);
        for (const Dialogs::Request &request : responder.requests)
            QCOMPARE(request.kind, Dialogs::Kind::SaveFile);
        responder.requests.clear();
        window->Edit1->setText("none");
        window->spSkinButton5->click();
        window->spSkinButton3->click();
        window->spSkinButton7->click();
        window->N1->trigger();
        QCOMPARE(responder.requests.size(), 0);
    }
};

CHENGHE_DB_TEST_MAIN(TestYwjscx)
#include "tst_ywjscx.moc"
