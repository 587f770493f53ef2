#include "errorof.h"
#include "platform/ui/formbehaviour.h"
#include "refusewrites.h"
#include "responder.h"
#include "stock/dbxg.h"
#include "testmain.h"
#include "transfertest.h"

#include <QApplication>
#include <QSqlQuery>

using namespace TransferTest;

namespace {

// Stock of goods at a warehouse as "n", or "none" without a row.
QString stock(const QString &code, const QString &warehouse)
{
    const QVariant held = StockTest::quantity(code, warehouse);
    return held.isNull() ? QString("none") : QString::number(held.toDouble());
}

// The stored transfer's header and lines, as text.
QString stored(const QString &djh)
{
    QSqlQuery header = shared().run("select dcckmc,drckmc,dbsl,drq,bzsm,czy from dd_dbhzb where djh= :d", {{"d", djh}});
    if (!header.next())
        return "none";
    QString text = QString("%1>%2 %3 %4 %5 %6:")
                       .arg(header.value(0).toString(), header.value(1).toString())
                       .arg(header.value(2).toDouble())
                       .arg(Sql::toDateTime(header.value(3)).date().toString(Qt::ISODate), header.value(4).toString(),
                            header.value(5).toString());
    QSqlQuery stored = shared().run("select spbh,dbsl,dw,sccj,ph from dd_dbmxb where djh= :d order by iid", {{"d", djh}});
    while (stored.next())
        text += QString(" %1 %2 %3 %4 %5")
                    .arg(stored.value(0).toString())
                    .arg(stored.value(1).toDouble())
                    .arg(stored.value(2).toString(), stored.value(3).toString(), stored.value(4).toString());
    return text;
}

}

class TestXzdb : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InstallFormBehaviour(); }   // as the program runs

    // The lookup fills 数量 with 1 and puts the focus there; the operator's
    // click into it, then 4, makes the quantity 4, not 14.
    void aClickIntoThePrefilledQuantityTypesOverIt()
    {
        Shop shop;
        Editor editor;
        TFormxzdb &f = editor.form;
        QVERIFY(pickStockRow(f, "A", "A200", Main));
        QCOMPARE(f.Edit12->text(), QString("1"));
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QTest::mouseClick(f.Edit12, Qt::LeftButton, {}, QPoint(f.Edit12->width() - 6, f.Edit12->height() / 2));
        QTest::keyClick(f.Edit12, '4');
        QCOMPARE(f.Edit12->text(), QString("4"));
        f.BitBtn1->click();
        QCOMPARE(lines().recordCount(), 1);
        QCOMPARE(lines().text("spbh"), QString("A200"));
        QCOMPARE(lines().number("dbsl"), 4.0);
    }

    // The ">>>" of 日期 and 商品编号 show while their field has the focus;
    // hidden, they keep their room: the window and its controls stay put.
    void aHiddenButtonKeepsItsRoom()
    {
        Shop shop;
        Editor editor;
        TFormxzdb &f = editor.form;
        const auto places = [&f] {
            QStringList at{QString("window %1x%2").arg(f.width()).arg(f.height())};
            for (QWidget *w : std::initializer_list<QWidget *>{f.Edit1, f.Edit2, f.Edit6, f.Edit7, f.Edit12, f.BitBtn1})
                at << QString("%1 %2,%3 %4").arg(w->objectName()).arg(w->mapTo(&f, QPoint()).x())
                          .arg(w->mapTo(&f, QPoint()).y()).arg(w->width());
            return at;
        };
        f.Edit4->setFocus();
        QCoreApplication::processEvents();
        QVERIFY(!f.BitBtn12->isVisible() && !f.BitBtn11->isVisible());
        const QStringList hidden = places();
        for (QLineEdit *field : {f.Edit1, f.Edit6}) {
            field->setFocus();
            QCoreApplication::processEvents();
            QVERIFY(f.BitBtn12->isVisible() || f.BitBtn11->isVisible());
            QCOMPARE(places(), hidden);
        }
        QVERIFY(pickStockRow(f, "A", "A200", Main));
        QVERIFY(!f.BitBtn11->isVisible());
        QCOMPARE(places(), hidden);
    }

    // A new transfer: today, the next number, the main warehouse as the
    // from-warehouse, no to-warehouse, the unit list, no line.
    void aNewTransferStartsEmpty()
    {
        Shop shop;
        Editor editor;
        TFormxzdb &f = editor.form;
        QCOMPARE(f.Edit1->text(), QString("2026-05-10"));
        QCOMPARE(f.Edit2->text(), number(1));
        QCOMPARE(f.ComboBox1->currentText(), Main);
        QCOMPARE(f.ComboBox2->currentIndex(), -1);
        QCOMPARE(f.ComboBox2->count(), 2);
        QCOMPARE(f.ComboBox3->count(), 2);
        QCOMPARE(f.ComboBox3->itemText(0), QStringLiteral("件"));
        QCOMPARE(lines().recordCount(), 0);
        QCOMPARE(total(f), QString("0"));
        QVERIFY(f.BitBtn1 && f.BitBtn2 && f.BitBtn3 && f.BitBtn13);
        QCOMPARE(f.image88, nullptr);
        for (const char *field : {"spbh", "dbsl"})
            QVERIFY(f.DBGrid1->column(f.DBGrid1->columnOf(field)).readOnly);
    }

    // Without a main warehouse the from-warehouse starts empty too.
    void noMainWarehouseNoFromWarehouse()
    {
        Shop shop;
        MainWarehouse.clear();
        Editor editor;
        QCOMPARE(editor.form.ComboBox1->currentIndex(), -1);
    }

    // The stock lookup lists every warehouse's rows by warehouse; a single
    // row still opens it; the chosen row fills the panel with quantity 1.
    void theLookupFillsThePanel()
    {
        Shop shop;
        shared().execute("update dd_spmcb set sfxz= :t, sfzx= :t where spbh='D500'", {{"t", true}});
        Editor editor;
        TFormxzdb &f = editor.form;
        QStringList offered;
        QVERIFY(pickStockRow(f, "A", "A200", Main, &offered));
        // By warehouse; the text matches codes, names, models, batches and initials.
        QCOMPARE(offered, (QStringList{"A100@分仓", "C400@分仓", "A100@总仓", "A200@总仓", "B300@总仓", "D500@总仓"}));
        QCOMPARE(f.Edit6->text(), QString("A200"));
        QCOMPARE(f.Edit7->text(), QStringLiteral("短裙"));
        QCOMPARE(f.Edit8->text(), QString("A1-S"));
        QCOMPARE(f.Edit12->text(), QString("1"));
        QCOMPARE(f.focusWidget(), f.Edit12);

        shared().execute("update dd_spmcb set cd= :cd where spbh='C400'", {{"cd", QStringLiteral("温州")}});
        offered.clear();
        QVERIFY(pickStockRow(f, "C4", "C400", Branch, &offered));
        QCOMPARE(offered, QStringList{"C400@分仓"});
        QCOMPARE(f.eph->text(), QStringLiteral("A1批"));
        QCOMPARE(f.Edit15->text(), QStringLiteral("温州"));
        f.BitBtn1->click();
        QCOMPARE(shownLines(), QStringList{"C400 1 件 20/20"});
        QCOMPARE(lines().text("ph"), QStringLiteral("A1批"));
        QCOMPARE(lines().text("sccj"), QStringLiteral("温州"));
        QCOMPARE(total(f), QString("1"));
        // The ticks of the shared goods table, another PC's, are left alone.
        QCOMPARE(shared().scalar("select spbh from dd_spmcb where sfxz= :t and sfzx= :t", {{"t", true}}).toString(),
                 QString("D500"));
    }

    // A search without a stock row shows nothing and sends the operator to
    // the goods name, the panel as it was.
    void noStockRowGoesToTheName()
    {
        Shop shop;
        Editor editor;
        TFormxzdb &f = editor.form;
        f.Edit12->setText("3");
        QVERIFY(!pickStockRow(f, "XX", "XX", Main));
        QCOMPARE(f.focusWidget(), f.Edit7);
        QCOMPARE(f.Edit12->text(), QString("3"));
    }

    void addingALine_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("added");
        QTest::newRow("goods on file") << "2026-05-10" << "A100" << QStringLiteral("长袍") << "2.5" << "" << "A100 2.5 件 10/25";
        QTest::newRow("empty quantity is 0") << "2026-05-10" << "A100" << QStringLiteral("长袍") << "" << "" << "A100 0 件 10/0";
        QTest::newRow("negative quantity") << "2026-05-10" << "A100" << QStringLiteral("长袍") << "-1" << "" << "A100 -1 件 10/-10";
        QTest::newRow("unknown code costs 0") << "2026-05-10" << "Q1" << QStringLiteral("旗") << "4" << "" << "Q1 4 件 0/0";
        QTest::newRow("no date") << "" << "A100" << QStringLiteral("长袍") << "1" << QStringLiteral("日期不能为空！") << "";
        QTest::newRow("no code") << "2026-05-10" << "" << QStringLiteral("长袍") << "1" << QStringLiteral("商品编号不能为空！") << "";
        QTest::newRow("no name") << "2026-05-10" << "A100" << "" << "1" << QStringLiteral("商品名称不能为空！") << "";
        QTest::newRow("not a date") << "2026-5-x" << "A100" << QStringLiteral("长袍") << "1"
                                    << QStringLiteral("“2026-5-x”不是有效的日期，格式如：2028-09-01") << "";
        QTest::newRow("not a number") << "2026-05-10" << "A100" << QStringLiteral("长袍") << "1.2.3"
                                      << QStringLiteral("数量不是有效的数字！") << "";
    }

    // The checks of a line, in order, and the row it adds: the cost price of
    // the goods file, 0 for goods not on file; a refused line adds nothing
    // and keeps the panel.
    void addingALine()
    {
        QFETCH(QString, date);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, quantity);
        QFETCH(QString, message);
        QFETCH(QString, added);
        Shop shop;
        Editor editor;
        TFormxzdb &f = editor.form;
        f.Edit1->setText(date);
        ScriptedResponder responder;
        addLine(f, code, name, quantity);
        QCOMPARE(responder.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(shownLines(), added.isEmpty() ? QStringList() : QStringList{added});
        QCOMPARE(f.Edit6->text(), added.isEmpty() ? code : QString());
        QCOMPARE(f.ComboBox3->currentText(), added.isEmpty() ? QStringLiteral("件") : QString());
        if (!added.isEmpty()) {
            QCOMPARE(lines().text("czy"), QStringLiteral("管理员"));
            QCOMPARE(lines().text("dcckmc"), Main);
            QCOMPARE(lines().text("drckmc"), QString(""));
            QVERIFY(lines().value("scrq").isNull());
            QCOMPARE(QApplication::focusWidget(), f.Edit6);
        }
    }

    // The Down arrow anywhere in the window adds the panel, and still moves
    // the grid; not while a box of the editor's own is open.
    void downArrowAddsTheLine()
    {
        Shop shop;
        Editor editor;
        TFormxzdb &f = editor.form;
        ScriptedResponder responder;
        f.DBGrid1->setFocus();
        QTest::keyClick(f.DBGrid1, Qt::Key_Down);
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("商品编号不能为空！")});
        f.Edit6->setText("A100");
        f.Edit7->setText(QStringLiteral("长袍"));
        f.Edit12->setText("3");
        f.Edit12->setFocus();
        QTest::keyClick(f.Edit12, Qt::Key_Down);
        QCOMPARE(shownLines(), QStringList{"A100 3  10/30"});
        QCOMPARE(total(f), QString("3"));
    }

    // 修改: 确定 takes the quantity and unit and zeroes price and amount,
    // keeping the rest; 取消, or a quantity that is no number, changes nothing.
    void changingALine_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("confirmed") << true << "7" << "" << QStringList{"A100 2 件 10/20", "B300 7 套 0/0"};
        QTest::newRow("cancelled") << false << "7" << "" << QStringList{"A100 2 件 10/20", "B300 1 件 2/2"};
        QTest::newRow("no number") << true << "x" << QStringLiteral("数量不是有效的数字！")
                                   << QStringList{"A100 2 件 10/20", "B300 1 件 2/2"};
    }

    void changingALine()
    {
        QFETCH(bool, confirm);
        QFETCH(QString, quantity);
        QFETCH(QString, message);
        QFETCH(QStringList, after);
        Shop shop;
        Editor editor;
        TFormxzdb &f = editor.form;
        addLine(f, "A100", QStringLiteral("长袍"), "2");
        f.Edit15->setText(QStringLiteral("加急"));
        addLine(f, "B300", QStringLiteral("帽子A1"), "1");
        QVERIFY(lines().locate("spbh", "B300"));
        ScriptedResponder responder;
        QStringList shown;
        QVERIFY(withModal(Formdbxg, [&](TFormdbxg &dialog) {
            shown << dialog.Edit6->text() << dialog.Edit7->text() << dialog.ComboBox1->currentText()
                  << dialog.Edit12->text() << dialog.Edit15->text();
            QVERIFY(dialog.Edit6->isReadOnly());
            dialog.ComboBox1->setEditText(QStringLiteral("套"));
            dialog.Edit12->setText(quantity);
            (confirm ? dialog.BitBtn1 : dialog.BitBtn2)->click();
        }, [&f] { clickRow(f.DBGrid1, "B300", true); }));
        QCOMPARE(shown, (QStringList{"B300", QStringLiteral("帽子A1"), QStringLiteral("件"), "1", QStringLiteral("加急")}));
        QCOMPARE(responder.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(shownLines(), after);
        QVERIFY(lines().locate("spbh", "B300"));
        QCOMPARE(lines().text("sccj"), QStringLiteral("加急"));
        QCOMPARE(total(f), confirm && message.isEmpty() ? QString("9") : QString("3"));
    }

    // 删除一行 asks first; 修改 and 删除一行 do nothing without a line.
    void deletingALine()
    {
        Shop shop;
        Editor editor;
        TFormxzdb &f = editor.form;
        ScriptedResponder responder;
        QVERIFY(!withModal(Formdbxg, [](TFormdbxg &) {}, [&f] { f.BitBtn3->click(); }));
        f.BitBtn13->click();
        QCOMPARE(responder.requests.size(), 0);
        addLine(f, "A100", QStringLiteral("长袍"), "2");
        addLine(f, "B300", QStringLiteral("帽子A1"), "1");
        QVERIFY(lines().locate("spbh", "A100"));
        responder.answer(false).answer(true);
        f.BitBtn13->click();
        QCOMPARE(shownLines().size(), 2);
        f.BitBtn13->click();
        QCOMPARE(responder.texts(), (QStringList(2, QStringLiteral("您确定要删除你选择的这条记录吗"))));
        QCOMPARE(shownLines(), QStringList{"B300 1 件 2/2"});
        QCOMPARE(total(f), QString("1"));
    }

    // From the editor: three goods go from 总仓 to 分仓 (one with no stock
    // row at 分仓 and one with none at 总仓, which goes negative), the editor
    // starts the next transfer; 重填调拨单 draws the same number again when
    // nothing was saved.
    void aTransferMovesTheStock()
    {
        Shop shop;
        Editor editor;
        TFormxzdb &f = editor.form;
        f.BitBtn4->click();
        QCOMPARE(f.Edit2->text(), number(1));
        addLine(f, "A100", QStringLiteral("长袍"), "4");
        addLine(f, "B300", QStringLiteral("帽子A1"), "6");
        addLine(f, "C400", QStringLiteral("鞋"), "2");
        f.ComboBox2->setCurrentIndex(f.ComboBox2->findText(Branch));
        f.Edit4->setText(QStringLiteral("换季"));
        ScriptedResponder responder;
        f.BitBtn6->click();
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(stored(number(1)),
                 QStringLiteral("总仓>分仓 12 2026-05-10 换季 管理员: A100 4 件   B300 6 件   C400 2 件  "));
        QCOMPARE((QStringList{stock("A100", Main), stock("A100", Branch), stock("B300", Main), stock("B300", Branch),
                              stock("C400", Main), stock("C400", Branch)}),
                 (QStringList{"6", "7", "0", "6", "-2", "3"}));
        QCOMPARE(f.Edit2->text(), number(2));
        QCOMPARE(lines().recordCount(), 0);
        QCOMPARE(total(f), QString("0"));
    }

    void refusedSaves_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");
        QTest::newRow("no date") << "" << Main << Branch << QStringLiteral("日期不能为空！");
        QTest::newRow("not a date") << "10.5.2026" << Main << Branch
                                    << QStringLiteral("“10.5.2026”不是有效的日期，格式如：2028-09-01");
        QTest::newRow("no from-warehouse") << "2026-05-10" << "" << Branch << QStringLiteral("调出仓库名称不能为空！");
        QTest::newRow("no to-warehouse") << "2026-05-10" << Main << "" << QStringLiteral("调入仓库名称不能为空！");
        QTest::newRow("the same warehouse") << "2026-05-10" << Main << Main
                                            << QStringLiteral("调入仓库和调出仓库名称不能相同！");
    }

    // A refused save writes nothing and keeps the lines.
    void refusedSaves()
    {
        QFETCH(QString, date);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);
        Shop shop;
        Editor editor;
        TFormxzdb &f = editor.form;
        addLine(f, "A100", QStringLiteral("长袍"), "4");
        f.Edit1->setText(date);
        f.ComboBox1->setCurrentIndex(f.ComboBox1->findText(from));
        f.ComboBox2->setCurrentIndex(f.ComboBox2->findText(to));
        ScriptedResponder responder;
        f.BitBtn6->click();
        QCOMPARE(responder.texts(), QStringList{message});
        QCOMPARE(shared().scalar("select count(*) from dd_dbhzb").toInt(), 0);
        QCOMPARE(stock("A100", Main), QString("10"));
        QCOMPARE(shownLines(), QStringList{"A100 4 件 10/40"});
    }

    // A save failing part-way stores nothing, moves no stock and keeps the
    // lines and the number for another try.
    void aFailingSaveKeepsTheWork()
    {
        Shop shop;
        Editor editor;
        TFormxzdb &f = editor.form;
        addLine(f, "A100", QStringLiteral("长袍"), "4");
        addLine(f, "B300", QStringLiteral("帽子A1"), "1");
        f.ComboBox2->setCurrentIndex(f.ComboBox2->findText(Branch));
        RefuseWrites(shared(), "noheader", "insert", "dd_dbhzb", "1 = 1");
        ScriptedResponder responder;
        f.BitBtn6->click();
        QCOMPARE(responder.texts().size(), 1);
        QCOMPARE(shared().scalar("select count(*) from dd_dbmxb").toInt(), 0);
        QCOMPARE(stock("A100", Main), QString("10"));
        QCOMPARE(stock("B300", Branch), QString("none"));
        QCOMPARE(shownLines(), (QStringList{"A100 4 件 10/40", "B300 1 件 2/2"}));
        QCOMPARE(f.Edit2->text(), number(1));
        QCOMPARE(total(f), QString("5"));
    }

    // A stored transfer loaded, changed and saved again: the stored lines
    // come back in their order with price 0, the header as stored; the save
    // moves only the difference and keeps the number. A bad date on the
    // re-save changes nothing.
    void aStoredTransferChanged()
    {
        Shop shop;
        {
            Editor first;
            addLine(first.form, "A100", QStringLiteral("长袍"), "4");
            addLine(first.form, "B300", QStringLiteral("帽子A1"), "1");
            first.form.ComboBox2->setCurrentIndex(first.form.ComboBox2->findText(Branch));
            first.form.Edit4->setText(QStringLiteral("换季"));
            first.form.BitBtn6->click();
        }
        TFormxzdb f;
        f.loadTransfer(number(1));
        f.show();
        QCOMPARE(shownLines(), (QStringList{"A100 4 件 0/0", "B300 1 件 0/0"}));
        QCOMPARE(f.Edit2->text(), number(1));
        QCOMPARE(f.Edit4->text(), QStringLiteral("换季"));
        QCOMPARE(f.ComboBox1->currentText(), Main);
        QCOMPARE(f.ComboBox2->currentText(), Branch);
        QCOMPARE(total(f), QString("5"));

        ScriptedResponder responder;
        f.Edit1->setText("2026-02-30");
        f.BitBtn6->click();
        QCOMPARE(responder.texts().size(), 1);
        QCOMPARE(stock("A100", Main), QString("6"));
        QVERIFY(stored(number(1)).startsWith(QStringLiteral("总仓>分仓 5 2026-05-10 换季 ")));

        f.Edit1->setText("2026-05-09");
        QVERIFY(lines().locate("spbh", "B300"));
        responder.answer(true);
        f.BitBtn13->click();
        f.BitBtn6->click();
        QCOMPARE(stored(number(1)), QStringLiteral("总仓>分仓 4 2026-05-09 换季 管理员: A100 4 件  "));
        QCOMPARE((QStringList{stock("A100", Main), stock("A100", Branch), stock("B300", Main), stock("B300", Branch)}),
                 (QStringList{"6", "7", "6", "0"}));
        QCOMPARE(f.Edit2->text(), number(2));
    }

    // A transfer another PC deleted meanwhile is not loaded.
    void aDeletedTransferIsNotLoaded()
    {
        Shop shop;
        TFormxzdb f;
        QCOMPARE(errorOf([&f] { f.loadTransfer(number(9)); }),
                 QStringLiteral("调拨单%1已不存在，可能已被删除！").arg(number(9)));
    }
};

CHENGHE_DB_TEST_MAIN(TestXzdb)
#include "tst_xzdb.moc"
