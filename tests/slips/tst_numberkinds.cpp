#include "core/numberkinds.h"
#include "dbfixture.h"
#include "editordriver.h"
#include "finance/xzfydj.h"
#include "masterdata/khgl.h"
#include "masterdata/xgqcjf.h"
#include "responder.h"
#include "slipeditor.h"
#include "masterdata/xzsp.h"
#include "stock/srqcsj.h"
#include "stock/xzpd.h"
#include "testmain.h"
#include "tests/masterdata/customertest.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <QPointer>

#include <functional>

using namespace SlipTest;
using namespace EditorDriver;

namespace {

// What became of a text typed into a number field: the messages the
// operator was shown, and the value stored for the field ("" for none).
struct Outcome
{
    QStringList told;
    QString stored;
};

QString storedText(const QString &sql)
{
    const QVariant value = dbhouse->adoconn.scalar(sql);
    return value.isValid() && !value.isNull() ? DataSet::textOf(value.toDouble()) : QString();
}

// The slip editor with two lines of 李四 (上衣 2 × 12.5, 裤子 1 × 20, for 3 days).
struct Slip
{
    Shop shop;
    Editor editor;

    Slip()
    {
        TFormxzck &f = editor.form;
        takeCustomer(f, "K002");
        f.Edit23->setText("3");
        typeLine(0, {{"spbh", "80001"}, {"spmc", QStringLiteral("上衣")}, {"sl", 2}, {"dj", 12.5}, {"ts", 3}});
        typeLine(1, {{"spbh", "80002"}, {"spmc", QStringLiteral("裤子")}, {"sl", 1}, {"dj", 20}, {"ts", 3}});
    }
};

// A header field of the slip typed, then the slip saved.
Outcome slipHeader(QLineEdit *TFormxzck::*field, const char *column, const QString &text)
{
    Slip slip;
    TFormxzck &f = slip.editor.form;
    ScriptedResponder responder;
    (f.*field)->setText(text);
    f.BitBtn6->click();
    return {responder.texts(), storedText(QString("select %1 from dd_ckhzb").arg(column))};
}

// A cell of the first line typed over (told where it is typed; the operator
// then takes the number back with Esc), then the slip saved.
Outcome slipCell(const char *field, const QString &text)
{
    Slip slip;
    TFormxzck &f = slip.editor.form;
    ScriptedResponder responder;
    f.DBGrid1->setFocus();
    f.DBGrid1->setCurrentCell(0, field);
    f.DBGrid1->edit(f.DBGrid1->currentIndex());
    auto *cell = qobject_cast<QLineEdit *>(focused());
    if (!cell)
        return {{"no cell editor"}, {}};
    cell->setText(text);
    pressInGrid(Qt::Key_Tab);
    if (!responder.texts().isEmpty())
        pressInGrid(Qt::Key_Escape);
    f.DBGrid1->setCurrentCell(1, "spmc");
    QCoreApplication::processEvents();
    f.BitBtn6->click();
    return {responder.texts(), storedText(QString("select %1 from dd_ckmxb where spbh='80001'").arg(field))};
}

// The opening stock of 鞋, which has no stock row yet, in 分仓.
Outcome openingStock(const QString &text)
{
    Shop shop;
    TFormsrqcsj form;
    form.ini();
    form.Edit1->setText("80004");
    form.Edit2->setText(QStringLiteral("鞋"));
    form.cbck->setCurrentIndex(form.cbck->findText(QStringLiteral("分仓")));
    form.Edit10->setText(text);
    ScriptedResponder responder;
    form.BitBtn1->click();
    QStringList told = responder.texts();
    told.removeAll(QStringLiteral("新增成功！"));
    return {told, storedText("select kcsl from dd_kcb where spbh='80004'")};
}

// A new member grade 铜卡.
Outcome newGrade(const QString &text)
{
    Shop shop;
    TFormxzfydj dialog;
    dialog.iniClick();
    dialog.Edit1->setText(QStringLiteral("铜卡"));
    dialog.Edit2->setText(text);
    ScriptedResponder responder;
    dialog.BitBtn1->click();
    QStringList told = responder.texts();
    told.removeAll(QStringLiteral("新增保存成功！"));
    return {told, storedText(QStringLiteral("select zk from dd_fydjb where fydj='铜卡'"))};
}

// The opening points of 张三 (120), changed from the customer list.
Outcome openingPoints(const QString &text)
{
    DbFixture fixture;
    CustomerTest::addShop();
    QPointer<TFormkhgl> form = new TFormkhgl;
    form->resize(1000, 600);
    form->show();
    if (!CustomerTest::treeLoaded(form->tree1, 2) || !clickRow(form->dbgrid3, "K001"))
        return {{"no customer list"}, {}};
    ScriptedResponder responder;
    withModal(Formxgqcjf, [&](TFormxgqcjf &points) {
        points.Edit3->setText(text);
        points.BitBtn1->click();
    }, [&] { form->N9->trigger(); });
    const Outcome outcome{responder.texts(), storedText("select jf from dd_khmcb where khbh='K001'")};
    form->close();
    delete form;
    return outcome;
}

// What the operator met leaving a number field of a shown window by Tab
// with a text in it: the messages, and whether the focus came back to the
// field with the text kept.
struct Left
{
    QStringList told;
    bool back = false;
};

Left leaveWith(QWidget &window, QLineEdit *field, const QString &text)
{
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return {{"the window did not become active"}, false};
    field->setFocus(Qt::MouseFocusReason);
    field->setText(text);   // as pasted: the days field tells of bad keys while typed
    ScriptedResponder responder;
    QTest::keyClick(field, Qt::Key_Tab);
    QCoreApplication::processEvents();
    if (field->text() != text)
        return {{"the text was changed to " + field->text()}, false};
    return {responder.texts(), field->hasFocus()};
}

using Probe = std::function<Outcome(const QString &)>;

// One field of each kind, in the editor that has it.
Probe probeOf(NumberKind kind)
{
    switch (kind) {
    case NumberKind::Quantity:
        return [](const QString &text) { return slipCell("sl", text); };
    case NumberKind::SignedQuantity:
        return openingStock;
    case NumberKind::Price:
        return [](const QString &text) { return slipCell("dj", text); };
    case NumberKind::Amount:
        return [](const QString &text) { return slipHeader(&TFormxzck::eyhje, "yhje", text); };
    case NumberKind::Total:
        return [](const QString &text) { return slipHeader(&TFormxzck::eyhhje, "yhhje", text); };
    case NumberKind::Days:
        return [](const QString &text) { return slipHeader(&TFormxzck::Edit23, "ts", text); };
    case NumberKind::Discount:
        return newGrade;
    case NumberKind::Rate:
        return [](const QString &text) { return slipHeader(&TFormxzck::Edit25, "slz", text); };
    case NumberKind::Points:
        return openingPoints;
    }
    return {};
}

}

Q_DECLARE_METATYPE(NumberKind)

class TestNumberKinds : public QObject
{
    Q_OBJECT

private slots:
    // Per kind the signs, the bounds, the decimals and an empty field, typed
    // into a real field of that kind and saved: stored as typed, or refused
    // with the field's caption and nothing of it stored (a refused cell keeps
    // the number it had; an emptied one is what its editor makes of it).
    void aFieldOfEachKind_data()
    {
        QTest::addColumn<NumberKind>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("told");
        QTest::addColumn<QString>("stored");
        const auto row = [](const char *name, NumberKind kind, const QString &text, const QString &told,
                            const QString &stored) {
            QTest::newRow(name) << kind << text << (told.isEmpty() ? QStringList() : QStringList{told}) << stored;
        };
        using K = NumberKind;
        // 数量 of a line: refused in the cell, the line keeps its 2.
        row("数量 3", K::Quantity, "3", {}, "3");
        row("数量 0.125", K::Quantity, "0.125", {}, "0.125");
        row("数量 100000", K::Quantity, "100000", {}, "100000");
        row("数量 -5", K::Quantity, "-5", "数量不能小于0！", "2");
        row("数量 100001", K::Quantity, "100001", "数量不能大于100000！", "2");
        row("数量 1e15", K::Quantity, "1e15", "数量不能大于100000！", "2");
        row("数量 0.1234", K::Quantity, "0.1234", "数量最多只能有3位小数！", "2");
        row("数量 emptied: the line is no line", K::Quantity, "", {}, "");
        // 期初库存数量: below 0 as the opening stock may be.
        row("期初 -4.5", K::SignedQuantity, "-4.5", {}, "-4.5");
        row("期初 -100000", K::SignedQuantity, "-100000", {}, "-100000");
        row("期初 -100001", K::SignedQuantity, "-100001", "期初库存数量不能小于-100000！", "");
        row("期初 1e15", K::SignedQuantity, "1e15", "期初库存数量不能大于100000！", "");
        row("期初 1.0005", K::SignedQuantity, "1.0005", "期初库存数量最多只能有3位小数！", "");
        row("期初 empty", K::SignedQuantity, "", "当前数量不能为空！", "");
        // 租赁单价/天 of a line.
        row("单价 0", K::Price, "0", {}, "0");
        row("单价 8.125", K::Price, "8.125", {}, "8.125");
        row("单价 1000000", K::Price, "1000000", {}, "1000000");
        row("单价 -1", K::Price, "-1", "租赁单价/天不能小于0！", "12.5");
        row("单价 1000000.5", K::Price, "1000000.5", "租赁单价/天不能大于1000000！", "12.5");
        row("单价 0.00001", K::Price, "0.00001", "租赁单价/天最多只能有4位小数！", "12.5");
        row("单价 emptied", K::Price, "", "租赁单价/天不能为空！", "");
        // 优惠金额 of the header.
        row("优惠 12.345", K::Amount, "12.345", {}, "12.345");
        row("优惠 100000000", K::Amount, "100000000", {}, "100000000");
        row("优惠 -0.01", K::Amount, "-0.01", "优惠金额不能小于0！", "");
        row("优惠 100000000.01", K::Amount, "100000000.01", "优惠金额不能大于100000000！", "");
        row("优惠 1e15", K::Amount, "1e15", "优惠金额不能大于100000000！", "");
        row("优惠 0.00001", K::Amount, "0.00001", "优惠金额最多只能有4位小数！", "");
        row("优惠 empty counts as 0", K::Amount, "", {}, "0");
        // 优惠后金额: below 0 when the discount exceeds the total.
        row("优惠后 -5", K::Total, "-5", {}, "-5");
        row("优惠后 -100000001", K::Total, "-100000001", "优惠后金额不能小于-100000000！", "");
        row("优惠后 1e15", K::Total, "1e15", "优惠后金额不能大于100000000！", "");
        row("优惠后 empty", K::Total, "", {}, "0");
        // 使用天数.
        row("天数 1.5", K::Days, "1.5", {}, "1.5");
        row("天数 3650", K::Days, "3650", {}, "3650");
        row("天数 0", K::Days, "0", "使用天数不能为0！", "");
        row("天数 -1", K::Days, "-1", "使用天数不能小于0！", "");
        row("天数 3651", K::Days, "3651", "使用天数不能大于3650！", "");
        row("天数 0.0001", K::Days, "0.0001", "使用天数最多只能有3位小数！", "");
        row("天数 empty is one day", K::Days, "", {}, "1");
        // 打几折 of a new grade.
        row("打几折 8.5", K::Discount, "8.5", {}, "8.5");
        row("打几折 0", K::Discount, "0", {}, "0");
        row("打几折 10", K::Discount, "10", {}, "10");
        row("打几折 -1", K::Discount, "-1", "打几折不能小于0！", "");
        row("打几折 10.5", K::Discount, "10.5", "打几折不能大于10！", "");
        row("打几折 8.125", K::Discount, "8.125", "打几折最多只能有2位小数！", "");
        row("打几折 empty", K::Discount, "", "打几折 不能为空！", "");
        // 税率 of the header.
        row("税率 0.06", K::Rate, "0.06", {}, "0.06");
        row("税率 1", K::Rate, "1", {}, "1");
        row("税率 -0.06", K::Rate, "-0.06", "税率不能小于0！", "");
        row("税率 6 per cent typed as 6", K::Rate, "6", "税率不能大于1！", "");
        row("税率 0.00001", K::Rate, "0.00001", "税率最多只能有4位小数！", "");
        row("税率 empty is none", K::Rate, "", {}, "0");
        // 积分 of a customer, 120 before.
        row("积分 50.5", K::Points, "50.5", {}, "50.5");
        row("积分 -1", K::Points, "-1", "积分不能小于0！", "120");
        row("积分 1e15", K::Points, "1e15", "积分不能大于1000000000！", "120");
        row("积分 0.001", K::Points, "0.001", "积分最多只能有2位小数！", "120");
    }

    void aFieldOfEachKind()
    {
        QFETCH(NumberKind, kind);
        QFETCH(QString, text);
        QFETCH(QStringList, told);
        QFETCH(QString, stored);
        const Outcome outcome = probeOf(kind)(text);
        QCOMPARE(outcome.told, told);
        QCOMPARE(outcome.stored, stored);
    }

    // Leaving a header field of each kind with a number out of it: told at
    // once in the field's words, and back in the field with the text kept; a
    // number of its kind lets the operator go on.
    void aBadNumberIsRefusedWhenTheFieldIsLeft()
    {
        Shop shop;
        Editor slip;
        TFormxzck &f = slip.form;
        TFormxzpd count;
        count.ini();
        TFormsrqcsj opening;
        opening.ini();
        TFormxzsp goods;
        goods.ini();
        TFormxzfydj grade;
        grade.iniClick();
        TFormxgqcjf points;
        struct Case
        {
            QWidget *window;
            QLineEdit *field;
            QString text, told;
        };
        const QList<Case> cases = {
            {&count, count.Edit10, "-1", QStringLiteral("盘点库存数量不能小于0！")},
            {&count, count.Edit10, "100001", QStringLiteral("盘点库存数量不能大于100000！")},
            {&count, count.Edit10, "7.5", {}},
            {&opening, opening.Edit10, "-100001", QStringLiteral("期初库存数量不能小于-100000！")},
            {&opening, opening.Edit10, "-4.5", {}},
            {&goods, goods.Edit4, "-1", QStringLiteral("进货价不能小于0！")},
            {&goods, goods.Edit4, "12.5", {}},
            {&goods, goods.Edit5, "1000000.5", QStringLiteral("租赁价不能大于1000000！")},
            {&f, f.eyhje, "-0.01", QStringLiteral("优惠金额不能小于0！")},
            {&f, f.eyhje, "1e15", QStringLiteral("优惠金额不能大于100000000！")},
            {&f, f.eyhje, "x", QStringLiteral("优惠金额不是有效的数字！")},
            {&f, f.eyhje, "5", {}},
            {&f, f.eyhhje, "-100000001", QStringLiteral("优惠后金额不能小于-100000000！")},
            {&f, f.eyhhje, "-5", {}},
            {&f, f.Edit23, "0", QStringLiteral("使用天数不能为0！")},
            {&f, f.Edit23, "3651", QStringLiteral("使用天数不能大于3650！")},
            {&f, f.Edit23, "1.5", {}},
            {&f, f.Edit25, "6", QStringLiteral("税率不能大于1！")},
            {&f, f.Edit25, "0.06", {}},
            {&grade, grade.Edit2, "10.5", QStringLiteral("打几折不能大于10！")},
            {&grade, grade.Edit2, "8.125", QStringLiteral("打几折最多只能有2位小数！")},
            {&grade, grade.Edit2, "8.5", {}},
            {&points, points.Edit3, "-1", QStringLiteral("积分不能小于0！")},
            {&points, points.Edit3, "50.5", {}},
        };
        for (const Case &c : cases) {
            for (QWidget *other : {static_cast<QWidget *>(&f), static_cast<QWidget *>(&count),
                                   static_cast<QWidget *>(&opening), static_cast<QWidget *>(&goods),
                                   static_cast<QWidget *>(&grade), static_cast<QWidget *>(&points)})
                if (other != c.window)
                    other->hide();
            const Left left = leaveWith(*c.window, c.field, c.text);
            const QString which = c.field->objectName() + " " + c.text + ": " + left.told.join(" | ");
            QVERIFY2(left.told == (c.told.isEmpty() ? QStringList() : QStringList{c.told}), qPrintable(which));
            QVERIFY2(left.back == !c.told.isEmpty(), qPrintable(which));
        }
    }

    // 返回 clicked while a header field holds a bad number closes the editor
    // without a word (the save refuses the number itself).
    void aBadNumberHoldsNoOneBack()
    {
        Slip slip;
        TFormxzck &f = slip.editor.form;
        f.eyhje->setFocus(Qt::MouseFocusReason);
        f.eyhje->setText("-3");
        ScriptedResponder responder;
        QTest::mouseClick(f.BitBtn9, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(responder.texts(), QStringList());
        QVERIFY(!f.isVisible());
    }

    // A number out of its kind that did not come through the grid (a line or
    // a fee as a stored slip brought it) is refused again by the save, a
    // fee's 金额 named as the fees'; nothing is stored and the working copy
    // stays.
    void theSaveChecksEveryLineAgain_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("told");
        const QString lines = "dd_ckmxbls";
        QTest::newRow("days emptied") << lines << "ts" << QVariant() << QStringLiteral("天数不能为空！");
        QTest::newRow("price emptied") << lines << "dj" << QVariant() << QStringLiteral("租赁单价/天不能为空！");
        QTest::newRow("negative quantity") << lines << "sl" << QVariant(-5) << QStringLiteral("数量不能小于0！");
        QTest::newRow("ten thousand years") << lines << "ts" << QVariant(3650000) << QStringLiteral("天数不能大于3650！");
        // The total it makes is refused first.
        QTest::newRow("an amount beyond the capitals")
            << lines << "je" << QVariant(1e9) << QStringLiteral("不含税金额合计不能大于100000000！");
        QTest::newRow("a negative fee")
            << "x_qtfylsb" << "je" << QVariant(-5) << QStringLiteral("其他费用的金额不能小于0！");
    }

    void theSaveChecksEveryLineAgain()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, told);
        Slip slip;
        TFormxzck &f = slip.editor.form;
        // Past the data module's events, which work the amount out again.
        const QString row = table == "dd_ckmxbls" ? "spbh='80001'" : "iid in (select min(iid) from " + table + ")";
        dbhouse->adobd.execute("update " + table + " set " + field + "= :v where " + row, {{"v", value}});
        dbhouse->qqtls->requery();
        dbhouse->qckbd->requery();
        dbhouse->qckbd->moveTo(1);
        ScriptedResponder responder;
        f.BitBtn6->click();
        QCOMPARE(responder.texts(), QStringList{told});
        QCOMPARE(dbhouse->adoconn.scalar("select count(*) from dd_ckhzb").toInt(), 0);
        QCOMPARE(dbhouse->adoconn.scalar("select count(*) from dd_ckmxb").toInt(), 0);
        QCOMPARE(dbhouse->adoconn.scalar("select kcsl from dd_kcb where spbh='80001' and ckmc='总仓'").toDouble(), 10.0);
        QCOMPARE(dbhouse->adobd.scalar("select count(*) from dd_ckmxbls where spbh='80001'").toInt(), 1);
    }

    // 使用天数 takes a fraction of a day; the end of the rental moves by its
    // hours.
    void aFractionOfADayEndsWithinTheDay_data()
    {
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("end");
        QTest::newRow("one and a half") << "1.5" << "2026-03-02 12:00:00";
        QTest::newRow("a quarter") << "0.25" << "2026-03-01 06:00:00";
        QTest::newRow("two") << "2" << "2026-03-03 00:00:00";
    }

    void aFractionOfADayEndsWithinTheDay()
    {
        QFETCH(QString, days);
        QFETCH(QString, end);
        Shop shop;
        Editor editor;
        TFormxzck &f = editor.form;
        ScriptedResponder responder;
        f.eksrq->setText("2026-03-01");
        f.Edit23->clear();
        f.Edit23->setFocus();
        typeText(f.Edit23, days);
        QCOMPARE(f.Edit23->text(), days);
        QCOMPARE(f.ejsrq->text(), end);
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(EndOfRent(QDateTime(QDate(2026, 3, 1), QTime(0, 0)), days.toDouble()).toString("yyyy-MM-dd HH:mm:ss"),
                 end);
    }
};

CHENGHE_DB_TEST_MAIN(TestNumberKinds)
#include "tst_numberkinds.moc"
