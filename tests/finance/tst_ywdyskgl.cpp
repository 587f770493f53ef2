/*
 * Drives the receivables window against a test database: it selects a slip, works the receipt
 * editor by its buttons and fields, and compares messages, printed text and stored rows. The tests
 * on receipts share one path: Receivables stores two slips, open() shows the window, clickSlip()
 * picks the slip and receive() runs a lambda inside the modal editor. Results are read back by
 * fresh queries through money() and balance(), or from the datasets in dbhouse. Message and
 * preview responders have to exist before the click that triggers them. Slips and balances are
 * changed before the window opens, except where a test plays another PC.
 */
#include "core/dbware.h"
#include "dbfixture.h"
#include "finance/dczyxx.h"
#include "finance/financewindows.h"
#include "finance/xzysk.h"
#include "finance/ywdyskgl.h"
#include "fitcheck.h"
#include "formdriver.h"
#include "platform/ui/windowtitles.h"
#include "mainwindowfixture.h"
#include "pdftext.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"
#include "platform/ui/datagrid.h"
#include "responder.h"
#include "testmain.h"
#include "tests/slips/sliptest.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTabWidget>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace SlipTest;

namespace {

// Stands in for the operator at the preview: the prepared report as PDF text.
struct Preview
{
    // Counts previews so that a test can prove exactly one came up; it also numbers the PDF files.
    int shown = 0;
    // Holds the pages of the latest preview only, because each new one replaces the list.
    QStringList pages;
    QTemporaryDir folder;

    Preview()
    {
        // The lambda captures this, so the object has to stay where it is and outlive every
        // preview of the test.
        Report::setPreviewResponder([this](Report &report) {
            // The counter goes up before the name is built, so the first file is preview1.pdf and
            // a second print never writes over it.
            const QString pdf = folder.filePath(QString("preview%1.pdf").arg(++shown));
            // A failed export leaves the list empty; value(0) then gives an empty string and the
            // text checks of the test fail instead of reading old pages.
            pages = report.exportPdf(pdf) ? pdfPages(pdf) : QStringList();
        });
    }
    // Takes the responder out again, since it points into this object and would otherwise be
    // called after its end.
    ~Preview() { Report::setPreviewResponder({}); }
};

// 张三 (member, 300 prepaid) owes 807 on CK2605100010001; 李四 owes 100 on
// CK2605100010002. The receipt template lies beside the program.
struct Receivables
{
    // Declared first and so destroyed last: the destructor body below removes the window while the
    // database and the pinned clock still exist.
    DbFixture fixture;
    PinnedClock clock;
    // A QPointer turns null by itself if the window is deleted elsewhere, so the destructor cannot
    // delete it twice.
    QPointer<TFormywdyskgl> form;

    Receivables()
    {
        addShop();
        // The slip of at(1) is listed before the one of at(0), so clickSlip(0) means the 807 slip
        // and clickSlip(1) the 100 slip throughout the tests.
        storeSlip("CK2605100010001", at(1), "K001", QStringLiteral("总仓"),
                  {{"hjyskje", 807}, {"yfkje", 0}, {"wfkje", 807}, {"lxdh", "13800000001"}});
        storeLine("CK2605100010001", "80001", 2, QStringLiteral("总仓"));
        storeFee("CK2605100010001", QStringLiteral("运费"), 100);
        storeSlip("CK2605100010002", at(0), "K002", QStringLiteral("总仓"), {{"hjyskje", 100}, {"yfkje", 0}, {"wfkje", 100}});
        // QFile::copy does not create folders, so the report folder has to be made first.
        QDir().mkpath(fixture.file("report"));
        QFile::copy(QStringLiteral(CHENGHE_SOURCE_DIR "/report/stpt.rmf"), fixture.file("report/stpt.rmf"));
    }

    ~Receivables()
    {
        if (form) {
            form->close();
            delete form;
        }
    }

    // Has to run after a test's own changes to customers or phrases and before clickSlip() or
    // receive(), which both use the form.
    void open()
    {
        form = new TFormywdyskgl;
        // A set size and an exposed window give the grid real geometry, which clickSlip() needs to
        // turn a cell into a mouse position.
        form->resize(1200, 760);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
    }

    void clickSlip(int row) const
    {
        DataGrid *grid = form->dbgrid3;
        // The column is found by its field name, so the click lands on the slip number wherever
        // that column stands; row counts from 0 in the order shown.
        const QRect cell = grid->visualRect(grid->model()->index(row, grid->columnOf("xsdh")));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // 新增单个收款 on the highlighted slip; `operate` works the editor.
    bool receive(const std::function<void(TFormxzysk &)> &operate) const
    {
        // The click opens a modal dialog and does not come back until it ends, so the steps for
        // the editor are handed over beforehand.
        return withModal(Formxzysk, operate, [this] { form->spSkinButton9->click(); });
    }
};

// Gives paid and unpaid amount as one string, such as "300/507", so one comparison covers both; an
// unknown slip gives an empty string. The numbers are written with up to six significant digits,
// enough for the amounts used here.
QString money(const QString &slip)
{
    QSqlQuery row = dbhouse->adoconn.run("select yfkje,wfkje from dd_ckhzb where xsdh= :x", {{"x", slip}});
    return row.next() ? QString("%1/%2").arg(row.value(0).toDouble()).arg(row.value(1).toDouble()) : QString();
}

double balance(const QString &customer)
{
    return dbhouse->adoconn.scalar("select ye from dd_khmcb where khbh= :k", {{"k", customer}}).toDouble();
}

}

// Tests build their fixtures as locals, so rows stored by one are not carried into the next. A
// slot with a partner ending in _data runs once for each row of that table.
class TestReceivables : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, so the registration is in place when the main
    // window's button is clicked.
    void initTestCase()
    {
        RegisterFinanceWindows();
        KeepWindowTitlesWhole();
    }

    // The button of the main window opens the list maximised, on the
    // receipts page, without the slip list's own commands.
    void theMainWindowOpensIt()
    {
        MainWindowFixture fixture;
        LogInAsAdminAndRun(fixture, "spSkinButton17");
        // The window is created by the main window here, so it is reached through the global
        // pointer and not through Receivables.
        QPointer<QWidget> form = Formywdyskgl;
        QVERIFY(IsTheMaximizedChild(form));
        QCOMPARE(form->windowTitle(), QStringLiteral("业务单应收款管理"));
        QCOMPARE(Formywdyskgl->pg1->currentIndex(), 0);
        QCOMPARE(Formywdyskgl->pg1->tabText(0), QStringLiteral("应收款管理"));
        // findChild also finds hidden widgets, so these checks demand that the buttons do not
        // exist at all.
        QVERIFY(!form->findChild<QPushButton *>("spSkinButton2"));
        QVERIFY(!form->findChild<QPushButton *>("spSkinButton6"));
        QVERIFY(!form->findChild<QPushButton *>("spSkinButton1"));
        QVERIFY(Formywdyskgl->Label8->text().startsWith(QStringLiteral("提示：先在订单汇总列表中选择")));
        QCOMPARE(Formywdyskgl->dbgrid3->columns().first().title, QStringLiteral("是否租赁结束"));
        form->close();
    }

    // The operator records a receipt against a member's slip, prints it and
    // deletes it: the slip's amounts and the balance follow.
    void recordPrintAndDeleteAReceipt()
    {
        Receivables shop;
        shop.open();
        // Fixes the order of the rows, on which the click on row 0 below depends.
        QCOMPARE(numbers(*dbhouse->qckhzcx), (QStringList{"CK2605100010001", "CK2605100010002"}));
        shop.clickSlip(0);
        VERIFY_NOTHING_CUT(shop.form);
        ScriptedResponder responder;
        QVERIFY(shop.receive([](TFormxzysk &f) {
            VERIFY_NOTHING_CUT(&f);
            // A number of another day and operator, of wider digits.
            const QString made = f.Edit6->text();
            f.Edit6->setText("CW26121300100001");
            VERIFY_NOTHING_CUT(&f);
            // The generated number goes back before the save, because the later checks on the
            // printed and deleted receipt expect it.
            f.Edit6->setText(made);
            QCOMPARE(f.windowTitle(), QStringLiteral("新增应收款管理"));
            QCOMPARE(f.Edit1->text(), QString("CK2605100010001"));
            QCOMPARE(f.Edit3->text(), QString("K001"));
            QCOMPARE(f.Edit2->text(), QStringLiteral("张三"));
            QCOMPARE(f.Edit11->text(), QString("13800000001"));
            QCOMPARE(f.esffy->text(), QStringLiteral("是"));
            QCOMPARE(f.eye->text(), QString("300"));
            QCOMPARE(f.Edit4->text(), QString("807"));
            QCOMPARE(f.Edit5->text(), QString("0"));
            // The pinned day 2026-05-10 appears in the number as 260510, after the letters CW.
            QVERIFY(f.Edit6->text().startsWith("CW260510"));
            QCOMPARE(f.Edit10->text(), QString("2026-05-10"));
            QCOMPARE(f.ComboBox5->currentText(), QStringLiteral("现金"));
            typeText(f.Edit9, "300");
            f.Edit8->setText(QStringLiteral("首付"));
            f.spSkinButton1->click();
        }));
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("数据保存成功！")});
        // 807 less the 300 received leaves 507 unpaid, and the same 300 uses up the member's whole
        // balance.
        QCOMPARE(money("CK2605100010001"), QString("300/507"));
        QCOMPARE(balance("K001"), 0.0);
        // The receipts list has to show the new receipt for the selected slip without another
        // click.
        QCOMPARE(dbhouse->qhkmxcx->text("qkdh"), QString("CK2605100010001"));
        QCOMPARE(dbhouse->qhkmxcx->recordCount(), 1);
        // Saving also remembers the summary as a phrase, in the table from which choosingAPhrase()
        // picks.
        QCOMPARE(dbhouse->adoconn.scalar("select count(*) from x_zyb where zymc= :z", {{"z", QStringLiteral("首付")}}).toInt(), 1);
        // Its number shows whole in the receipts list, as every text there.
        QCOMPARE(shop.form->DBGridEh2->cellText(0, shop.form->DBGridEh2->columnOf("zddh")).size(), 16);
        VERIFY_NOTHING_CUT(shop.form);

        Preview preview;
        shop.form->spSkinButton16->click();
        QCOMPARE(preview.shown, 1);
        const QString page = preview.pages.value(0);
        for (const QString &shown : {QStringLiteral("收款收据"), QStringLiteral("叁佰元整"), QString("300.00"),
                                     QStringLiteral("首付"), QStringLiteral("张三"), QStringLiteral("金卡")})
            QVERIFY2(page.contains(shown), qPrintable(shown + " missing in " + page));
        // The print data is staged through adobd, a different connection from the adoconn that
        // holds slips and receipts. It carries the balance before (300) and after (0) this receipt
        // and its number.
        QSqlQuery staged = dbhouse->adobd.run("select qje,hje,djh from x_hkdyb");
        QVERIFY(staged.next());
        QCOMPARE(staged.value(0).toDouble(), 300.0);
        QCOMPARE(staged.value(1).toDouble(), 0.0);
        QVERIFY(staged.value(2).toString().startsWith("CW260510"));

        // The answer to the confirmation has to be ready before the click, since the question is
        // asked while the click is still being handled.
        responder.answer(true);
        shop.form->spSkinButton14->click();
        QVERIFY(responder.lastText().startsWith(QStringLiteral("您确定要删除自动单号为：CW260510")));
        // Deleting undoes both effects of the save: the slip owes 807 again and the 300 returns to
        // the member.
        QCOMPARE(money("CK2605100010001"), QString("0/807"));
        QCOMPARE(balance("K001"), 300.0);
        QCOMPARE(dbhouse->qhkmxcx->recordCount(), 0);
    }

    // The paid state filters on the unpaid amount: 0 or less is paid, an
    // empty amount shows only among all.
    void thePaidState_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("所有") << "rbb1" << QStringList{"CK1", "CK2", "CK3", "CK4"};
        QTest::newRow("已付清") << "rbb2" << QStringList{"CK1", "CK2"};
        QTest::newRow("未付清") << "rbb3" << QStringList{"CK3"};
    }

    void thePaidState()
    {
        QFETCH(QString, state);
        QFETCH(QStringList, listed);
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        // The amounts sit on both sides of the limit: -5 is overpaid and 0 is settled, so both
        // count as paid, while 0.01 is already unpaid. The empty amount of CK4 is neither.
        storeSlip("CK1", at(3), "K002", QStringLiteral("总仓"), {{"wfkje", -5}});
        storeSlip("CK2", at(2), "K002", QStringLiteral("总仓"), {{"wfkje", 0}});
        storeSlip("CK3", at(1), "K002", QStringLiteral("总仓"), {{"wfkje", 0.01}});
        // Registered this afternoon: the last day counts whole.
        storeSlip("CK4", at(0, QTime(15, 0)), "K002", QStringLiteral("总仓"), {{"wfkje", QVariant()}});
        QPointer<TFormywdyskgl> form = new TFormywdyskgl;
        form->show();
        form->findChild<QRadioButton *>(state)->click();
        // Picking another state closes the old result, so the list never shows slips that
        // contradict the chosen button; the search button has to fill it again. For rbb1 nothing
        // is demanded at this point.
        QVERIFY(state == "rbb1" || !dbhouse->qckhzcx->isActive());
        form->spSkinButton5->click();
        QCOMPARE(numbers(*dbhouse->qckhzcx), listed);
        // The window goes before the fixture does, because the locals declared above are destroyed
        // only at the end of the function.
        form->close();
        delete form;
    }

    // 结清 copies the unpaid amount; when another PC received meanwhile the
    // editor shows what is stored and saves nothing.
    void settling_data()
    {
        QTest::addColumn<bool>("meanwhile");
        // The expected result has the form money() returns, paid before unpaid; QTEST fetches it
        // by this column name.
        QTest::addColumn<QString>("money");
        QTest::newRow("as shown") << false << "807/0";
        QTest::newRow("received meanwhile") << true << "100/707";
    }

    void settling()
    {
        QFETCH(bool, meanwhile);
        Receivables shop;
        // The usual 300 would not cover 807 and the save would be refused for the balance; 1000
        // lets the receipt through.
        dbhouse->adoconn.execute("update dd_khmcb set ye=1000");
        shop.open();
        shop.clickSlip(0);
        ScriptedResponder responder;
        shop.receive([meanwhile](TFormxzysk &f) {
            f.BitBtn2->click();
            QCOMPARE(f.Edit9->text(), QString("807"));
            // The change is made after the amount was copied and before the save, so the editor
            // still holds 807 when the stored debt is already 707.
            if (meanwhile)
                dbhouse->adoconn.execute("update dd_ckhzb set yfkje=100,wfkje=707 where xsdh='CK2605100010001'");
            f.spSkinButton1->click();
            if (meanwhile) {
                // The refused save keeps the editor open with the stored amounts, so the operator
                // can settle again from 707.
                QVERIFY(f.isVisible());
                QCOMPARE(f.Edit4->text(), QString("707"));
                QCOMPARE(f.Edit5->text(), QString("100"));
            }
        });
        QTEST(money("CK2605100010001"), "money");
        // 1000 less 807 leaves 193; the refused save must leave the full 1000.
        QCOMPARE(balance("K001"), meanwhile ? 1000.0 : 193.0);
        QCOMPARE(responder.texts(),
                 QStringList{meanwhile ? QStringLiteral("本张单据的欠款已被其他电脑改变，已刷新为707，请重新结清后再保存！")
                                       : QStringLiteral("数据保存成功！")});
    }

    // The number shown was stored meanwhile: the receipt takes the next one
    // and the operator is told.
    void aTakenNumberIsReplaced()
    {
        Receivables shop;
        shop.open();
        shop.clickSlip(1);
        ScriptedResponder responder;
        QString shown;
        shop.receive([&shown](TFormxzysk &f) {
            shown = f.Edit6->text();
            // The number is taken by a receipt for another slip, CK9, so the query by slip number
            // below finds only the receipt saved from the editor.
            dbhouse->adoconn.execute("insert into dd_hkb(zddh,qkdh,bz,hkje) values(:z,'CK9',:bz,1)",
                                     {{"z", shown}, {"bz", QStringLiteral("应收款")}});
            f.Edit9->setText("40");
            f.spSkinButton1->click();
        });
        const QString stored =
            dbhouse->adoconn.scalar("select zddh from dd_hkb where qkdh='CK2605100010002'").toString();
        QVERIFY(!stored.isEmpty() && stored != shown);
        // The order counts too: the operator hears of the new number first and of the successful
        // save after it.
        QCOMPARE(responder.texts(), (QStringList{QStringLiteral("收款单号已被占用，已改为%1").arg(stored),
                                                 QStringLiteral("数据保存成功！")}));
        QCOMPARE(money("CK2605100010002"), QString("40/60"));
    }

    // Input the save refuses, writing nothing.
    void refusedInput_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("told");
        QTest::newRow("no amount") << "" << "2026-05-10" << QStringLiteral("金额不能为空！");
        QTest::newRow("no number") << "12a" << "2026-05-10" << QStringLiteral("收款金额不是有效的数字！");
        // The text has the right shape, but month 13 and day 40 do not exist, so checking the
        // pattern alone would let it pass.
        QTest::newRow("bad date") << "12" << "2026-13-40" << QStringLiteral("登记日期格式不对，格式如：2028-09-01");
        QTest::newRow("no date") << "12" << "" << QStringLiteral("登记日期不能为空！");
        QTest::newRow("blank date") << "12" << "  " << QStringLiteral("登记日期不能为空！");
        // 300.01 is well below the 807 owed, so it is the member's balance of 300 that refuses it,
        // by the smallest step.
        QTest::newRow("a cent above the balance") << "300.01" << "2026-05-10"
                                                  << QStringLiteral("此客户余额不足支付本次收款金额，请先充值！");
    }

    void refusedInput()
    {
        QFETCH(QString, amount);
        QFETCH(QString, date);
        QFETCH(QString, told);
        Receivables shop;
        shop.open();
        shop.clickSlip(0);
        ScriptedResponder responder;
        shop.receive([&](TFormxzysk &f) {
            f.Edit9->setText(amount);
            f.Edit10->setText(date);
            f.spSkinButton1->click();
            QVERIFY(f.isVisible());
        });
        // The whole list is compared, so a second message after the first refusal would fail the
        // test as well.
        QCOMPARE(responder.texts(), QStringList{told});
        // Receipt, slip and balance are checked separately, because a save that stopped halfway
        // could have changed just one of them.
        QCOMPARE(dbhouse->adoconn.scalar("select count(*) from dd_hkb").toInt(), 0);
        QCOMPARE(money("CK2605100010001"), QString("0/807"));
        QCOMPARE(balance("K001"), 300.0);
    }

    // The receipt keeps the member flag as the editor showed it; only "是"
    // draws on the balance.
    void theMemberFlagIsStoredAsShown_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::newRow("否") << QStringLiteral("否");
        QTest::newRow("empty") << QString("");
    }

    void theMemberFlagIsStoredAsShown()
    {
        QFETCH(QString, flag);
        Receivables shop;
        // The receipt of 60 is larger than this balance of 45.5, so a draw on it could not go
        // unnoticed. The flag is set before the window opens, so that the editor reads it.
        dbhouse->adoconn.execute("update dd_khmcb set sffy= :s, ye=45.5 where khbh='K002'", {{"s", flag}});
        shop.open();
        shop.clickSlip(1);
        ScriptedResponder responder;
        QVERIFY(shop.receive([&](TFormxzysk &f) {
            QCOMPARE(f.esffy->text(), flag);
            typeText(f.Edit9, "60");
            f.spSkinButton1->click();
        }));
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("数据保存成功！")});
        QSqlQuery stored = dbhouse->adoconn.run("select sffy,qye,hye from dd_hkb where qkdh='CK2605100010002'");
        QVERIFY(stored.next());
        QCOMPARE(stored.value(0).toString(), flag);
        // The stored receipt keeps 0 for the balance before and after, although the customer has
        // 45.5, because nothing was drawn.
        QCOMPARE(stored.value(1).toDouble(), 0.0);
        QCOMPARE(stored.value(2).toDouble(), 0.0);
        QCOMPARE(balance("K002"), 45.5);
        QCOMPARE(money("CK2605100010002"), QString("60/40"));
    }

    // The preview prints the receipt as typed, before it is stored; the
    // balance shown goes along for a non-member too, who draws nothing from it.
    void thePreviewBeforeTheSave_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<double>("before");
        QTest::addColumn<double>("after");
        // For the member 300 less 120 gives 180. The non-member's 45.5 is staged as the balance
        // before, but the balance after is 0 and not a subtraction.
        QTest::newRow("member") << 0 << 300.0 << 180.0;
        QTest::newRow("non-member") << 1 << 45.5 << 0.0;
    }

    void thePreviewBeforeTheSave()
    {
        QFETCH(int, row);
        QFETCH(double, before);
        QFETCH(double, after);
        Receivables shop;
        dbhouse->adoconn.execute("update dd_khmcb set ye=45.5 where khbh='K002'");
        shop.open();
        shop.clickSlip(row);
        Preview preview;
        QString number;
        shop.receive([&number](TFormxzysk &f) {
            number = f.Edit6->text();
            f.Edit9->setText("120");
            f.spSkinButton3->click();
            QVERIFY(f.isVisible());
        });
        QCOMPARE(preview.shown, 1);
        QVERIFY(preview.pages.value(0).contains(QStringLiteral("壹佰贰拾元整")));
        QSqlQuery staged = dbhouse->adobd.run("select qje,hje,djh from x_hkdyb");
        QVERIFY(staged.next());
        QCOMPARE(staged.value(0).toDouble(), before);
        QCOMPARE(staged.value(1).toDouble(), after);
        // The preview carries the number the editor already shows, while the count below proves
        // that no receipt was stored under it.
        QCOMPARE(staged.value(2).toString(), number);
        QCOMPARE(dbhouse->adoconn.scalar("select count(*) from dd_hkb").toInt(), 0);
    }

    // An amount with a third decimal prints as one amount, its decimal
    // rounded once, halves away from zero: its figures and its capitals say
    // the same; the receipt keeps the amount as typed. The member's balance
    // after it (300 before) prints rounded the same way.
    void aPrintedAmountIsRoundedOnce_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("figures");
        QTest::addColumn<QString>("capitals");
        QTest::addColumn<QString>("other");   // what rounding the binary double, or rounding twice, would print
        QTest::addColumn<QString>("after");
        // The balance after comes from the exact amount: 300 less 234.565 is 65.435, printed as
        // 65.44. Subtracting the printed 234.57 would give 65.43 instead.
        QTest::newRow("234.565") << "234.565" << QStringLiteral("￥234.57") << QStringLiteral("贰佰叁拾肆元伍角柒分")
                                 << QStringLiteral("陆分") << "65.44";
        // The nearest double to 2.675 lies slightly below it, so rounding the binary value would
        // give 2.67; the decimal as typed gives 2.68.
        QTest::newRow("2.675") << "2.675" << QStringLiteral("￥2.68") << QStringLiteral("贰元陆角捌分")
                               << QStringLiteral("柒分") << "297.33";
        // 0.125 is exact in binary, so this row tells the tie rules apart: rounding halves to even
        // would give 0.12. The capitals are searched from 元 onwards, which leaves open what is
        // printed before it.
        QTest::newRow("0.125, an exact tie") << "0.125" << QStringLiteral("￥0.13") << QStringLiteral("元壹角叁分")
                                             << QStringLiteral("贰分") << "299.88";
        // Rounding twice would go from 2.6745 to 2.675 and then to 2.68; rounding once gives 2.67.
        QTest::newRow("2.6745, below a tie") << "2.6745" << QStringLiteral("￥2.67") << QStringLiteral("贰元陆角柒分")
                                             << QStringLiteral("捌分") << "297.33";
    }

    void aPrintedAmountIsRoundedOnce()
    {
        QFETCH(QString, typed);
        QFETCH(QString, figures);
        QFETCH(QString, capitals);
        QFETCH(QString, other);
        QFETCH(QString, after);
        Receivables shop;
        shop.open();
        shop.clickSlip(0);
        Preview preview;
        ScriptedResponder responder;
        shop.receive([&typed](TFormxzysk &f) {
            f.Edit9->setText(typed);
            f.spSkinButton3->click();   // 打印 before the save
            f.spSkinButton1->click();
        });
        // The save that followed the print must not have brought up a preview of its own.
        QCOMPARE(preview.shown, 1);
        const QString page = preview.pages.value(0);
        QVERIFY2(page.contains(figures) && page.contains(capitals), qPrintable(page));
        // The wrong last digit may not appear anywhere on the page, which catches capitals rounded
        // differently from the figures.
        QVERIFY2(!page.contains(other), qPrintable(page));
        QVERIFY2(page.contains("300.00") && page.contains(after), qPrintable(page));
        // The stored amount still has its third decimal, so the rounding belongs to printing
        // alone.
        QCOMPARE(dbhouse->adoconn.scalar("select hkje from dd_hkb").toDouble(), typed.toDouble());

        // The stored receipt prints the same.
        QCOMPARE(dbhouse->qhkmxcx->recordCount(), 1);
        shop.form->spSkinButton16->click();
        // The second preview has replaced the pages, so the checks below read the print of the
        // stored receipt and not the earlier one.
        QCOMPARE(preview.shown, 2);
        QVERIFY2(preview.pages.value(0).contains(figures) && preview.pages.value(0).contains(capitals)
                     && preview.pages.value(0).contains(after),
                 qPrintable(preview.pages.value(0)));
    }

    // 选择 looks the summary up among the remembered phrases.
    void choosingAPhrase_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<QString>("taken");
        // Without a match the typed text stays, a single match is taken at once, and the dialog
        // opens only when there is a choice: 定 fits both 定金一 and 定金二, 首付 only 首付款.
        QTest::newRow("none") << QStringLiteral("尾") << false << QStringLiteral("尾");
        QTest::newRow("one") << QStringLiteral("首付") << false << QStringLiteral("首付款");
        QTest::newRow("several") << QStringLiteral("定") << true << QStringLiteral("定金二");
    }

    void choosingAPhrase()
    {
        QFETCH(QString, typed);
        QFETCH(bool, dialog);
        Receivables shop;
        for (const char *phrase : {"首付款", "定金一", "定金二"})
            dbhouse->adoconn.execute("insert into x_zyb(zymc) values(:z)", {{"z", QString::fromUtf8(phrase)}});
        shop.open();
        shop.clickSlip(0);
        bool shown = false;
        shop.receive([&](TFormxzysk &f) {
            f.Edit8->setText(typed);
            // This dialog opens on top of the editor, so its steps are nested in those of the
            // editor. The result is false when no dialog came up, as the first two rows expect.
            shown = withModal(Formdczyxx, [](TFormdczyxx &d) {
                QCOMPARE(dbhouse->qcwzy->recordCount(), 2);
                // The choice is made by moving the current row of the shared dataset, which the
                // choose button then takes over.
                dbhouse->qcwzy->locate("zymc", QStringLiteral("定金二"));
                d.chooseButton()->click();
            }, [&f] { f.BitBtn4->click(); });
            QTEST(f.Edit8->text(), "taken");
        });
        QCOMPARE(shown, dialog);
    }
};

// The Q_OBJECT class stands in this source file itself, so the moc file has to be included at its
// end for the test to link.
CHENGHE_DB_TEST_MAIN(TestReceivables)
#include "tst_ywdyskgl.moc"
