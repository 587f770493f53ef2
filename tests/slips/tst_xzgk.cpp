#include "core/Pickdate.h"
#include "core/dbware.h"
#include "dbfixture.h"
#include "formdriver.h"
#include "masterdata/dckhtqb.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"
#include "reservations/dcydcx.h"
#include "reservations/reservationwindows.h"
#include "responder.h"
#include "sliptest.h"
#include "slips/xzgk.h"
#include "testmain.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace SlipTest;

namespace {

// A slip editor as its list opens it for a new slip, on the screen.
struct Editor
{
    TFormxzck form;

    Editor()
    {
        EditingReservation = false;
        form.ini();
        form.show();
        form.activateWindow();
        if (!QTest::qWaitForWindowActive(&form))
            qWarning("the slip editor did not become active");
    }
};

QWidget *focused()
{
    return QApplication::focusWidget();
}

// The operator types into a field and presses Enter there.
void typeAndEnter(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    typeText(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// The operator types into a cell of the line grid, key by key, as into the grid.
void typeCell(DataGrid *grid, int row, const QString &field, const QString &text)
{
    grid->setFocus();
    grid->setCurrentCell(row, field);
    for (const QChar c : text)
        typeText(focused(), QString(c));
}

void pressInGrid(int key)
{
    QTest::keyClick(focused(), Qt::Key(key));
}

// The operator picks a name in an editable list and leaves it with Enter.
void pick(QComboBox *box, const QString &name)
{
    box->setFocus();
    box->lineEdit()->selectAll();
    typeText(box->lineEdit(), name);
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
}

}

class TestXzgk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { RegisterReservationWindows(); }

    // ---- Form, working tables, resets ---------------------------------------

    void aNewSlipIsNumberedAndPaddedWithBlankRows()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        Editor editor;
        TFormxzck &f = editor.form;

        QCOMPARE(f.windowTitle(), QStringLiteral("编辑业务单管理"));
        QCOMPARE(f.Edit2->text(), QString("CK2605100010001"));
        QCOMPARE(f.Edit1->text(), QString("2026-05-10"));
        QCOMPARE(f.eksrq->text(), QString("2026-05-10"));
        QCOMPARE(f.ejsrq->text(), QString("2026-05-11"));
        QCOMPARE(f.Edit23->text(), QString("1"));
        for (QLineEdit *amount : {f.Edit24, f.eyhje, f.eyhhje, f.Edit25, f.Edit26, f.Edit27, f.edjje, f.eye})
            QCOMPARE(amount->text(), QString("0"));
        QCOMPARE(f.ezk->text(), QString("10"));
        QCOMPARE(f.ehjyskje->text(), QString());      // empty, not "0"
        QCOMPARE(f.esffy->text(), QString());
        QCOMPARE(f.cbfydj->currentIndex(), -1);
        QCOMPARE(f.cbfydj->count(), 2);
        QCOMPARE(f.ComboBox1->currentText(), QStringLiteral("总仓"));
        QCOMPARE(f.ComboBox1->count(), 2);
        QCOMPARE(f.ComboBox4->currentText(), QString());
        QCOMPARE(f.ComboBox4->count(), 2);
        QCOMPARE(f.skfs, QStringLiteral("现金"));

        QCOMPARE(count("dd_ckmxbls"), 100);
        QCOMPARE(count("dd_ckmxbls", "xsdh = 'CK2605100010001' and spmc = '' and sl is null and ts is null "
                                     "and qx = 1 and sfzx = 0 and drq is null"),
                 100);
        QCOMPARE(count("x_qtfylsb"), 30);
        QCOMPARE(count("x_qtfylsb", "djh = 'CK2605100010001' and fymc = '' and je is null"), 30);
        QCOMPARE(dbhouse->qckbd->recordCount(), 100);
        QCOMPARE(dbhouse->qckbd->row(), 0);
        QCOMPARE(dbhouse->qqtls->recordCount(), 30);
        QCOMPARE(f.DBGrid1->model()->rowCount(), 100);
        QCOMPARE(f.BitBtn10->isVisible(), false);
        QCOMPARE(f.BitBtn21->isVisible(), true);
    }

    // 重填业务单 throws the working copy away; the days stay, the end is tomorrow again.
    void refillingKeepsTheDaysOnly()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        Editor editor;
        TFormxzck &f = editor.form;
        f.Edit21->setText("K9");
        f.Edit3->setText(QStringLiteral("散客"));
        f.eyddjh->setText("DD1");
        f.ddbh = "X";
        f.htbh = "Y";
        typeAndEnter(f.Edit23, "3");
        QCOMPARE(f.ejsrq->text(), QString("2026-05-13 00:00:00"));
        typeCell(f.DBGrid1, 0, "spmc", QStringLiteral("自带道具"));
        pressInGrid(Qt::Key_Tab);
        Settings->str_ckmc = QStringLiteral("不存在的仓库");

        f.BitBtn4->click();
        QCOMPARE(f.Edit23->text(), QString("3"));
        QCOMPARE(f.ejsrq->text(), QString("2026-05-11"));
        QCOMPARE(f.Edit21->text(), QString());
        QCOMPARE(f.Edit3->text(), QString());
        QCOMPARE(f.eyddjh->text(), QString());
        QCOMPARE(f.ddbh, QString());
        QCOMPARE(f.htbh, QString());
        QCOMPARE(count("dd_ckmxbls"), 100);
        QCOMPARE(count("dd_ckmxbls", "spmc <> ''"), 0);
        QCOMPARE(f.ComboBox1->currentIndex(), -1);   // the operator's warehouse is not among them
    }

    void thirtyMoreBlankRows()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        Editor editor;
        TFormxzck &f = editor.form;
        f.DBGrid1->setCurrentCell(40, "spmc");
        f.N301->trigger();
        QCOMPARE(count("dd_ckmxbls", "xsdh = 'CK2605100010001'"), 130);
        QCOMPARE(dbhouse->qckbd->recordCount(), 130);
        QCOMPARE(dbhouse->qckbd->row(), 0);
        f.N302->trigger();
        QCOMPARE(count("x_qtfylsb", "djh = 'CK2605100010001'"), 60);
        QCOMPARE(dbhouse->qqtls->recordCount(), 60);
        QCOMPARE(count("dd_ckmxbls"), 130);
        QCOMPARE(f.Edit24->text(), QString("0"));
    }

    // ---- Customer ----------------------------------------------------------

    void theCustomerIsSearchedFirst_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("dialogRow");     // -1: no dialog is expected
        QTest::addColumn<QString>("code");      // what 客户编号 holds afterwards
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("tenths");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("grade");
        QTest::addColumn<QString>("focus");
        QTest::newRow("initials, one match") << "zs" << -1 << "K001" << QStringLiteral("是") << "8.5" << "300"
                                             << QStringLiteral("金卡") << "Edit22";
        QTest::newRow("code, no member") << "K002" << -1 << "K002" << QStringLiteral("否") << "10" << "0" << ""
                                         << "Edit22";
        QTest::newRow("member without discount") << QStringLiteral("王") << -1 << "K003" << QStringLiteral("是")
                                                 << "10" << "50" << QStringLiteral("银卡") << "Edit22";
        QTest::newRow("several, chosen") << QStringLiteral("张") << 1 << "K004" << QStringLiteral("否") << "10"
                                         << "0" << "" << "Edit22";
        QTest::newRow("none") << "nobody" << -1 << "nobody" << "" << "10" << "0" << "" << "Edit3";
    }

    void theCustomerIsSearchedFirst()
    {
        QFETCH(QString, typed);
        QFETCH(int, dialogRow);
        QFETCH(QString, code);
        QFETCH(QString, member);
        QFETCH(QString, tenths);
        QFETCH(QString, balance);
        QFETCH(QString, grade);
        QFETCH(QString, focus);
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        Editor editor;
        TFormxzck &f = editor.form;
        QStringList offered;
        const bool shown = withModal(Formdckhtqb, [&](TFormdckhtqb &dialog) {
            for (DataSet &rows = *dbhouse->qkhcx; rows.row() < rows.recordCount() && !rows.eof(); rows.next())
                offered << rows.text("khbh");
            dialog.grid()->setCurrentCell(dialogRow, "khbh");
            dialog.BitBtn1->click();
        }, [&] { typeAndEnter(f.Edit21, typed); });

        QCOMPARE(shown, dialogRow >= 0);
        if (shown)
            QCOMPARE(offered, (QStringList{"K001", "K004"}));   // ordered by name: 张三, 张小明
        QCOMPARE(f.Edit21->text(), code);
        QCOMPARE(f.esffy->text(), member);
        QCOMPARE(f.ezk->text(), tenths);
        QCOMPARE(f.eye->text(), balance);
        QCOMPARE(f.cbfydj->currentText(), grade);
        QCOMPARE(f.focusWidget()->objectName(), focus);   // the window may not be active again yet
        QVERIFY(!dbhouse->qkhcx->isActive());
        QVERIFY(!f.BitBtn10->isVisible());
        if (code == "K001") {
            QCOMPARE(f.Edit3->text(), QStringLiteral("张三"));
            QCOMPARE(f.Edit4->text(), QStringLiteral("张先生"));
            QCOMPARE(f.Edit16->text(), QString("13800000001"));
            QCOMPARE(f.Edit5->text(), QStringLiteral("东街1号"));
        }
    }

    void aCancelledCustomerLookupChangesNothing()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        Editor editor;
        TFormxzck &f = editor.form;
        QVERIFY(withModal(Formdckhtqb, [](TFormdckhtqb &dialog) { dialog.BitBtn2->click(); },
                          [&] { typeAndEnter(f.Edit21, QStringLiteral("张")); }));
        QCOMPARE(f.Edit21->text(), QStringLiteral("张"));
        QCOMPARE(f.Edit3->text(), QString());
        QCOMPARE(f.ezk->text(), QString("10"));
        QVERIFY(!f.BitBtn10->isVisible());
    }

    // The ">>>" shows while 客户编号 has the focus, and runs the same lookup.
    void theCustomerButtonFollowsTheFocus()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        Editor editor;
        TFormxzck &f = editor.form;
        f.Edit21->setFocus();
        QVERIFY(f.BitBtn10->isVisible());
        f.Edit3->setFocus();
        QVERIFY(!f.BitBtn10->isVisible());
        f.Edit21->setFocus();
        f.Edit21->setText("ls");
        f.BitBtn10->setFocus();
        QVERIFY(f.BitBtn10->isVisible());
        f.BitBtn10->click();
        QCOMPARE(f.Edit3->text(), QStringLiteral("李四"));
        QVERIFY(!f.BitBtn10->isVisible());
    }

    // ---- Header keys, salesman, dates -------------------------------------

    void enterMovesAlongTheHeader()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        Editor editor;
        TFormxzck &f = editor.form;
        const QList<QPair<QWidget *, QString>> chain = {
            {f.Edit3, "Edit4"}, {f.Edit4, "Edit16"}, {f.Edit16, "Edit5"}, {f.Edit5, "ComboBox4"}};
        for (const auto &[from, to] : chain) {
            from->setFocus();
            QTest::keyClick(from, Qt::Key_Return);
            QWidget *now = focused();
            QCOMPARE(now == f.ComboBox4->lineEdit() ? QString("ComboBox4") : now->objectName(), to);
        }
        QTest::keyClick(f.ComboBox4->lineEdit(), Qt::Key_Return);
        QCOMPARE(focused(), f.Edit20);
        QTest::keyClick(f.Edit20, Qt::Key_Return);
        QCOMPARE(focused(), f.DBGrid1);
        QCOMPARE(f.DBGrid1->currentField(), QString("spbh"));
    }

    void theDaysTakeOnlyDigitsAndAPoint()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        Editor editor;
        TFormxzck &f = editor.form;
        f.Edit23->setFocus();
        f.Edit23->selectAll();
        typeText(f.Edit23, "a-2x.5\r");
        QCOMPARE(f.Edit23->text(), QString("2.5"));
    }

    void theProjectManagerBringsHisPhone()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        Editor editor;
        TFormxzck &f = editor.form;
        pick(f.ComboBox4, QStringLiteral("李经理"));
        QCOMPARE(f.Edit17->text(), QString("13900002222"));
        f.ComboBox4->setFocus();
        f.ComboBox4->lineEdit()->selectAll();
        typeText(f.ComboBox4->lineEdit(), QStringLiteral("外聘"));
        QCOMPARE(f.Edit17->text(), QString());             // no such salesman
        f.Edit17->setText("123");
        QTest::keyClick(f.ComboBox4->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(f.ComboBox4->lineEdit(), Qt::Key_Backspace);
        QCOMPARE(f.Edit17->text(), QString());             // emptied with the name
        f.Edit17->setText("123");
        f.ComboBox4->setEditText(QStringLiteral("王经理"));  // written by the program: no reaction
        QCOMPARE(f.Edit17->text(), QString("123"));
    }

    void theEndFollowsTheDays_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("message");
        QTest::newRow("two days") << "2026-05-01" << "2" << "2026-05-03 00:00:00" << "";
        QTest::newRow("a day and a half") << "2026-05-01" << "1.5" << "2026-05-02 12:00:00" << "";
        QTest::newRow("start with a time") << "2026-05-01 08:00:00" << "1" << "2026-05-02 08:00:00" << "";
        QTest::newRow("days emptied") << "2026-05-01" << "" << "2026-05-11" << "";
        QTest::newRow("a lone point") << "2026-05-01" << "." << "2026-05-11" << "";
        QTest::newRow("bad start") << "5/1/2026" << "2" << "2026-05-11"
                                   << QStringLiteral("租赁开始日期格式不对，格式如：2028-09-01");
    }

    void theEndFollowsTheDays()
    {
        QFETCH(QString, start);
        QFETCH(QString, days);
        QFETCH(QString, end);
        QFETCH(QString, message);
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        Editor editor;
        TFormxzck &f = editor.form;
        ScriptedResponder responder;
        f.eksrq->setText(start);
        QCOMPARE(f.ejsrq->text(), QString("2026-05-11"));   // a new start alone moves nothing
        f.Edit23->setFocus();
        f.Edit23->selectAll();
        QTest::keyClick(f.Edit23, Qt::Key_Backspace);
        typeText(f.Edit23, days);
        QCOMPARE(f.ejsrq->text(), end);
        QCOMPARE(responder.texts().value(0), message);
    }

    void theStartDateButton()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        Editor editor;
        TFormxzck &f = editor.form;
        QVERIFY(f.BitBtn21->isVisible());
        QVERIFY(withModal(BrDateForm, [](TBrDateForm &picker) {
            picker.Calendar->setSelectedDate(QDate(2026, 6, 1));
            picker.OKBtn->click();
        }, [&] { f.BitBtn21->click(); }));
        QCOMPARE(f.eksrq->text(), QString("2026-06-01"));
        QCOMPARE(f.ejsrq->text(), QString("2026-05-11"));   // waits for the days
        QCOMPARE(f.focusWidget(), f.Edit23);
        QVERIFY(!f.BitBtn21->isVisible());
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        f.eksrq->setFocus();
        QVERIFY(f.BitBtn21->isVisible());

        QVERIFY(withModal(BrDateForm, [](TBrDateForm &picker) {
            picker.Calendar->setSelectedDate(QDate(2026, 5, 8));
            picker.OKBtn->click();
        }, [&] { f.BitBtn12->click(); }));
        QCOMPARE(f.Edit1->text(), QString("2026-05-08"));
        QCOMPARE(f.focusWidget(), f.Edit21);
        QVERIFY(withModal(BrDateForm, [](TBrDateForm &picker) { picker.cancelBtn->click(); },
                          [&] { f.BitBtn12->click(); }));
        QCOMPARE(f.Edit1->text(), QString("2026-05-08"));
    }
};

CHENGHE_DB_TEST_MAIN(TestXzgk)
#include "tst_xzgk.moc"
