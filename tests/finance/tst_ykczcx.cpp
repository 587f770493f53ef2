#include "core/dbware.h"
#include "dbfixture.h"
#include "finance/financewindows.h"
#include "finance/receiptstore.h"
#include "finance/rechargestore.h"
#include "finance/xgykcz.h"
#include "finance/ykcz.h"
#include "finance/ykczcx.h"
#include "formdriver.h"
#include "masterdata/dckhtqb.h"
#include "mainwindowfixture.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"
#include "responder.h"
#include "testmain.h"
#include "tests/slips/sliptest.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>

using namespace SlipTest;

namespace {

Connection &db()
{
    return dbhouse->adoconn;
}

double balance(const QString &customer)
{
    return db().scalar("select ye from dd_khmcb where khbh= :k", {{"k", customer}}).toDouble();
}

// Every stored recharge: member, qje/bcje/kxhje/hje, in order of entry.
QStringList recharges()
{
    QSqlQuery rows = db().run("select khbh,qje,bcje,kxhje,hje from dd_khczb order by iid");
    QStringList text;
    while (rows.next())
        text << QString("%1 %2/%3/%4/%5")
                    .arg(rows.value(0).toString())
                    .arg(rows.value(1).toDouble())
                    .arg(rows.value(2).toDouble())
                    .arg(rows.value(3).toDouble())
                    .arg(rows.value(4).toDouble());
    return text;
}

// A stored recharge of `member` on the day `date`.
void storeRecharge(const QString &number, const QString &member, const QString &phone, double spendable,
                   const QDateTime &date)
{
    insert("dd_khczb", {{"djh", number}, {"khbh", member}, {"khmc", member}, {"lxdh", phone}, {"bcje", spendable},
                        {"kxhje", spendable}, {"drq", date}, {"zk", 8.5}, {"qje", 0}, {"hje", spendable}});
}

// The shop of the slip tests (张三 K001, a member with 300; 王五 K003, a
// member with 50; 李四 K002, no member), with the recharge list shown.
struct RechargeList
{
    DbFixture fixture;
    PinnedClock clock;
    QPointer<TFormykczcx> form;

    RechargeList(const std::function<void()> &stored = {})
    {
        addShop();
        if (stored)
            stored();
        form = new TFormykczcx;
        form->resize(1200, 700);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
    }
    ~RechargeList()
    {
        if (form) {
            form->close();
            delete form;
        }
    }
    bool recharge(const std::function<void(TFormykcz &)> &operate) const
    {
        return withModal(Formykcz, operate, [this] { form->spSkinButton3->click(); });
    }
    bool change(const std::function<void(TFormxgykcz &)> &operate) const
    {
        return withModal(Formxgykcz, operate, [this] { form->spSkinButton8->click(); });
    }
    QStringList listed() const { return numbers(*dbhouse->qfyczcx, "djh"); }
    void clickRow(int row) const
    {
        DataGrid *grid = form->dbgrid1;
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
};

void lookUp(TFormykcz &dialog, const QString &text)
{
    dialog.Edit1->setFocus();
    dialog.Edit1->clear();
    typeText(dialog.Edit1, text);
    QTest::keyClick(dialog.Edit1, Qt::Key_Return);
}

// The focus enters a field, by Tab or a click.
void enter(QLineEdit *field)
{
    field->setFocus();
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(field, &in);
}

}

class TestRecharges : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { RegisterFinanceWindows(); }

    void theMainWindowOpensIt()
    {
        MainWindowFixture fixture;
        LogInAsAdminAndRun(fixture, "spSkinButton19");
        QPointer<QWidget> form = Formykczcx;
        QVERIFY(IsTheMaximizedChild(form));
        QCOMPARE(form->windowTitle(), QStringLiteral("会员充值管理"));
        QVERIFY(dbhouse->qfyczcx->isActive());
        Formykczcx->spSkinButton2->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!Formykczcx);
        QVERIFY(!dbhouse->qfyczcx->isActive());
    }

    // Two recharges in one sitting: one member found by name, the other by
    // phone and saved by Enter from 备注, where the spendable amount, never
    // entered, takes the amount paid. The list behind follows each save.
    void rechargingMembers()
    {
        RechargeList list;
        db().execute("update dd_khmcb set ye=100.5 where khbh='K001'");
        ScriptedResponder responder;
        QVERIFY(list.recharge([&](TFormykcz &f) {
            QCOMPARE(f.Edit7->text(), QString("2026-05-10"));
            lookUp(f, QStringLiteral("张三"));
            QCOMPARE(f.Edit1->text(), QString("K001"));
            QCOMPARE(f.Edit2->text(), QStringLiteral("张三"));
            QCOMPARE(f.efydj->text(), QStringLiteral("金卡"));
            QCOMPARE(f.ezk->text(), QString("8.5"));
            QCOMPARE(f.elxdh->text(), QString("13800000001"));
            QCOMPARE(f.Edit3->text(), QString("100.5"));
            QCOMPARE(f.focusWidget(), f.Edit4);
            typeText(f.Edit4, "100");
            enter(f.ekxhje);
            QCOMPARE(f.ekxhje->text(), QString("100"));
            f.ekxhje->setText("120");
            enter(f.Edit5);
            enter(f.ekxhje);
            QCOMPARE(f.ekxhje->text(), QString("120"));
            f.spSkinButton2->click();
            QCOMPARE(responder.lastText(), QStringLiteral("充值成功\r\n当前余额为：220.5"));
            QCOMPARE(f.Edit1->text(), QString());
            QCOMPARE(f.Edit7->text(), QString("2026-05-10"));
            QCOMPARE(list.listed().size(), 1);

            lookUp(f, "13800000003");
            QCOMPARE(f.Edit2->text(), QStringLiteral("王五"));
            typeText(f.Edit4, "300");
            QTest::keyClick(f.Edit4, Qt::Key_Return);
            QCOMPARE(f.focusWidget(), f.Edit5);
            typeText(f.Edit5, QStringLiteral("微信"));
            QTest::keyClick(f.Edit5, Qt::Key_Return);
        }));
        QCOMPARE(responder.lastText(), QStringLiteral("充值成功\r\n当前余额为：350"));
        QCOMPARE(recharges(), (QStringList{"K001 100.5/100/120/220.5", "K003 50/300/300/350"}));
        QCOMPARE(balance("K001"), 220.5);
        QCOMPARE(balance("K003"), 350.0);
        QCOMPARE(list.listed(), (QStringList{"CZ2605100010001", "CZ2605100010002"}));
        QCOMPARE(list.form->dbgrid1->footerText(4), QString("400"));
        QCOMPARE(list.form->dbgrid1->footerText(5), QString("420"));
        QCOMPARE(db().scalar("select czy from dd_khczb where khbh='K003'").toString(), CurrentUserName);

        // A receipt then draws on the recharged balance.
        storeSlip("CK2605100010001", at(0), "K001", QStringLiteral("总仓"), {{"hjyskje", 200}, {"wfkje", 200}});
        const ReceiptSaved receipt = SaveReceipt(
            db(),
            {.number = "CW2605100010001", .handNumber = {}, .slip = "CK2605100010001", .customer = "K001",
             .customerName = QStringLiteral("张三"), .phone = {}, .summary = {}, .method = QStringLiteral("现金"),
             .amount = 200, .date = QDate(2026, 5, 10), .operatorCode = "admin", .member = QStringLiteral("是"),
             .grade = QStringLiteral("金卡"), .settledUnpaid = std::nullopt},
            [] { return QString("CW2605100010002"); });
        QCOMPARE(receipt.outcome, ReceiptSaved::Outcome::Saved);
        QCOMPARE(balance("K001"), 20.5);
    }

    // What the dialog refuses keeps every text and stores nothing.
    void refusals_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("message");
        QTest::newRow("no code") << "" << "100" << "" << QStringLiteral("客户编号不能为空！");
        QTest::newRow("no amount") << "K001" << "" << "" << QStringLiteral("本次充值金额不能为空！");
        QTest::newRow("amount 0") << "K001" << "0" << "" << QStringLiteral("本次充值金额不能0！");
        QTest::newRow("amount no number") << "K001" << "1..2" << ""
                                          << QStringLiteral("本次充值金额“1..2”不是有效的数字！");
        QTest::newRow("date no date") << "K001" << "100" << "2026-13-01"
                                      << QStringLiteral("充值日期“2026-13-01”不是有效的日期，格式如：2028-09-01");
        QTest::newRow("code no customer has") << "K999" << "100" << ""
                                              << QStringLiteral("没有编号为“K999”的客户，请按回车或点“>>>”查询会员！");
        QTest::newRow("balance past the money bound")
            << "K001" << "99999800" << "" << QStringLiteral("充值后会员余额将为100000100，不能大于100000000！");
    }

    void refusals()
    {
        QFETCH(QString, code);
        QFETCH(QString, paid);
        QFETCH(QString, date);
        RechargeList list;
        ScriptedResponder responder;
        list.recharge([&](TFormykcz &f) {
            f.Edit1->setText(code);
            f.Edit4->setText(paid);
            f.Edit7->setText(date);
            f.spSkinButton2->click();
            QVERIFY(f.isVisible());
            QCOMPARE(f.Edit1->text(), code);
            QCOMPARE(f.Edit4->text(), paid);
        });
        QTEST(responder.lastText(), "message");
        QCOMPARE(recharges(), QStringList());
        QCOMPARE(balance("K001"), 300.0);
    }

    // The lookup finds members only; a code typed over a member taken
    // earlier forgets that member.
    void theLookupKeepsToMembers()
    {
        RechargeList list;
        ScriptedResponder responder;
        list.recharge([&](TFormykcz &f) {
            lookUp(f, QStringLiteral("李四"));
            QCOMPARE(responder.lastText(), QStringLiteral("没有查询到您需要的数据！"));
            QCOMPARE(f.Edit2->text(), QString());
            // Several members: the lookup offers them, and its own search
            // keeps to members too.
            QVERIFY(withModal(Formdckhtqb, [](TFormdckhtqb &lookup) {
                QStringList offered = numbers(*dbhouse->qkhcx, "khbh");
                offered.sort();
                QCOMPARE(offered, (QStringList{"K001", "K003"}));
                lookup.Edit1->setText("1380000000");
                lookup.BitBtn3->click();
                offered = numbers(*dbhouse->qkhcx, "khbh");
                offered.sort();
                QCOMPARE(offered, (QStringList{"K001", "K003"}));
                dbhouse->qkhcx->locate("khbh", "K003");
                lookup.BitBtn1->click();
            }, [&] { lookUp(f, ""); }));
            QCOMPARE(f.Edit2->text(), QStringLiteral("王五"));
            f.Edit1->setFocus();
            typeText(f.Edit1, "9");
            QCOMPARE(f.Edit2->text(), QString());
            QCOMPARE(f.Edit3->text(), QString());
        });
    }

    // 充值修改 moves the balance by the difference and returns to the row
    // clicked; a refusal keeps the dialog open with what was typed.
    // A ">>>" shows while its field has the focus and hides after use (the
    // member lookup by 客户编号 and Enter); the window keeps its size and its
    // buttons stay where they were, so a click meant for 确定 lands on 确定.
    void aHiddenButtonKeepsItsRoom()
    {
        RechargeList list([] { storeRecharge("CZ2605100010001", "K001", "13800000001", 120, at(0)); });
        ScriptedResponder responder;
        const auto places = [](QDialog &f, QList<QWidget *> buttons) {
            QStringList at{QString("window %1x%2").arg(f.width()).arg(f.height())};
            for (QWidget *button : buttons)
                at << QString("%1 %2").arg(button->objectName()).arg(
                    QString("%1,%2 %3x%4").arg(button->mapTo(&f, QPoint()).x()).arg(button->mapTo(&f, QPoint()).y())
                        .arg(button->width()).arg(button->height()));
            return at;
        };
        QStringList opened, lookedUp, dated;
        QVERIFY(list.recharge([&](TFormykcz &f) {
            const QList<QWidget *> buttons{f.spSkinButton2, f.spSkinButton1, f.Edit1, f.Edit7};
            f.BitBtn2->show();   // as while 客户编号 has the focus
            opened = places(f, buttons);
            lookUp(f, QStringLiteral("张三"));
            QCOMPARE(f.Edit2->text(), QStringLiteral("张三"));
            QVERIFY(!f.BitBtn2->isVisible());
            lookedUp = places(f, buttons);
            f.BitBtn3->show();   // as while 充值日期 has the focus
            dated = places(f, buttons);
        }));
        QCOMPARE(lookedUp, opened);
        QCOMPARE(dated, opened);

        list.clickRow(0);
        QVERIFY(list.change([&](TFormxgykcz &f) {
            const QList<QWidget *> buttons{f.BitBtn1, f.Edit7};
            QVERIFY(!f.BitBtn3->isVisible());
            opened = places(f, buttons);
            f.BitBtn3->show();   // as while 充值日期 has the focus
            dated = places(f, buttons);
        }));
        QCOMPARE(dated, opened);
    }

    void changingARecharge()
    {
        RechargeList list([] {
            storeRecharge("CZ2605100010001", "K003", "13800000003", 20, at(1));
            storeRecharge("CZ2605100010002", "K001", "13800000001", 120, at(0));
        });
        ScriptedResponder responder;
        list.clickRow(1);
        QVERIFY(list.change([&](TFormxgykcz &f) {
            QCOMPARE(f.Edit1->text(), QString("K001"));
            QCOMPARE(f.ekxhje->text(), QString("120"));
            QCOMPARE(f.Edit7->text(), QString("2026-05-10"));
            f.ekxhje->setText("0");
            f.Edit4->setText("130");
            f.BitBtn1->click();
            QVERIFY(f.isVisible());
            QCOMPARE(responder.lastText(), QStringLiteral("本次可消费金额不能0！"));
            QCOMPARE(f.Edit4->text(), QString("130"));
            f.ekxhje->setText("150");
            f.BitBtn1->click();
        }));
        QCOMPARE(responder.lastText(), QStringLiteral("修改充值成功\r\n当前余额为：330"));
        QCOMPARE(balance("K001"), 330.0);
        QCOMPARE(recharges().value(1), QString("K001 180/130/150/330"));
        QCOMPARE(dbhouse->qfyczcx->text("djh"), QString("CZ2605100010002"));

        list.change([](TFormxgykcz &f) {
            f.Edit4->setText("1");
            f.BitBtn2->click();
        });
        QCOMPARE(recharges().value(1), QString("K001 180/130/150/330"));
    }

    // Deleting takes the spendable amount off; a recharge another PC
    // deleted meanwhile is not taken off twice.
    void deletingARecharge()
    {
        RechargeList list([] { storeRecharge("CZ2605100010001", "K001", "13800000001", 120, at(0)); });
        ScriptedResponder responder;
        responder.answer(true);
        list.form->spSkinButton4->click();
        QCOMPARE(balance("K001"), 180.0);
        QCOMPARE(list.listed(), QStringList());

        storeRecharge("CZ2605100010002", "K001", "13800000001", 30, at(0));
        list.form->spSkinButton1->click();
        db().execute("delete from dd_khczb");
        responder.answer(true);
        list.form->spSkinButton4->click();
        QCOMPARE(responder.lastText(), RechargeGoneMessage());
        QCOMPARE(balance("K001"), 180.0);
    }

    // The search text anywhere in the code, name or phone; the to-date
    // counts its day whole.
    void filtering_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("listed");
        const QStringList all{"CZ1", "CZ2", "CZ3"};
        QTest::newRow("everything") << "" << "" << "" << all;
        QTest::newRow("phone inside") << "00003" << "" << "" << QStringList{"CZ2"};
        QTest::newRow("code inside") << "001" << "" << "" << QStringList{"CZ1", "CZ3"};
        QTest::newRow("from") << "" << "2026-05-09" << "" << QStringList{"CZ2", "CZ3"};
        QTest::newRow("to today, afternoon included") << "" << "" << "2026-05-10" << all;
        QTest::newRow("to yesterday") << "" << "" << "2026-05-09" << QStringList{"CZ1", "CZ2"};
    }

    void filtering()
    {
        QFETCH(QString, text);
        QFETCH(QString, from);
        QFETCH(QString, to);
        RechargeList list([] {
            storeRecharge("CZ1", "K001", "13800000001", 10, at(5));
            storeRecharge("CZ2", "K003", "13800000003", 20, at(1, QTime(18, 0)));
            storeRecharge("CZ3", "K001", "13800000001", 30, at(0, QTime(15, 0)));
        });
        list.form->Edit1->setText(text);
        list.form->Edit2->setText(from);
        list.form->Edit3->setText(to);
        list.form->spSkinButton1->click();
        QTEST(list.listed(), "listed");
    }
};

CHENGHE_DB_TEST_MAIN(TestRecharges)
#include "tst_ykczcx.moc"
