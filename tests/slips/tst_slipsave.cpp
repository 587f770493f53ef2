/*
 * Drives the slip editor form TFormxzck through its fields, its working rows and the save button
 * BitBtn6, then checks what reached the shared database. Each test builds a Shop, then an Editor,
 * and reads the stored rows back through shared(), while count() looks at the editor's working
 * tables dd_ckmxbls and x_qtfylsb. A ScriptedResponder collects the messages, so an empty list
 * means that the save raised none. Stock starts with 80001 at 4 in 分仓 and 10 in 总仓, and 80002 and
 * 80003 at 10 in 总仓; whole stock lists are compared, so goods moved twice or not taken back show
 * up. The later tests let another PC write through a second Connection or OtherPcCommit before or
 * during the save.
 */
#include "core/HzSpell.h"
#include "core/dbware.h"
#include "formdriver.h"
#include "numbercases.h"
#include "otherpc.h"
#include "platform/db/dataset.h"
#include "responder.h"
#include "slipeditor.h"
#include "sliptest.h"
#include "slips/slipreturn.h"
#include "slips/slipstore.h"
#include "slips/xzgk.h"
#include "testmain.h"

#include <QComboBox>

#include <cmath>

using namespace SlipTest;

namespace {

Connection &shared()
{
    return dbhouse->adoconn;
}

// Rows come back in no promised order unless the statement has an order by, so tests that index
// into the result either sort by iid or expect a single row.
QList<QVariantMap> rows(const QString &sql, const QVariantMap &parameters = {})
{
    return read(shared(), sql, parameters);
}

// The condition is pasted into the statement as it stands, so it must be complete SQL with its own
// quotes. Where a value comes from a variable, savingAStoredSlipReplacesIt binds it in a scalar
// query of its own instead.
int storedCount(const QString &table, const QString &condition = "1=1")
{
    return shared().scalar("select count(*) from " + table + " where " + condition).toInt();
}

// Brings numbers, dates and strings to one textual form, so that a column can be compared with a
// literal whatever type the database driver returns: a quantity reads "8", a date "2026-05-10".
QString text(const QVariant &value)
{
    return DataSet::textOf(value);
}

// 李四 rents two goods from 总仓 for 3 days.
void writeTwoLines(TFormxzck &f)
{
    // The amounts are 2 × 12.5 × 3 = 75 and 1 × 20 × 3 = 60. The form is passed only for its
    // customer and days; typeLine takes no form and writes to the working rows open at that
    // moment, so an Editor must exist before this is called.
    takeCustomer(f, "K002");
    f.Edit23->setText("3");
    typeLine(0, {{"spbh", "80001"}, {"spmc", QStringLiteral("上衣")}, {"sl", 2}, {"dj", 12.5}, {"ts", 3}});
    typeLine(1, {{"spbh", "80002"}, {"spmc", QStringLiteral("裤子")}, {"sl", 1}, {"dj", 20}, {"ts", 3}});
}

}

// Qt Test runs each private slot as a test, and a slot named like another with _data added
// supplies its rows. The test body runs once for each row with a new Shop, so no row sees what an
// earlier one stored.
class TestSlipSave : public QObject
{
    Q_OBJECT

private slots:
    // Three goods lines, a quantity without goods, two fees and one without an
    // amount, a reservation typed in: what is stored, and the stock it takes.
    void aNewSlipIsStoredWithItsStock()
    {
        // Shop is constructed before anything that uses dbhouse, and as a local it is destroyed
        // after the editor. The same order holds in the other tests.
        Shop shop;
        addReservation("DD2605050010001", 5);
        Editor editor;
        TFormxzck &f = editor.form;
        takeCustomer(f, "K002");
        f.Edit22->setText(QStringLiteral("周年演出"));
        f.ComboBox4->setEditText(QStringLiteral("王经理"));
        f.Edit17->setText("13900001111");
        f.Edit20->setText(QStringLiteral("加急"));
        f.Edit23->setText("3");
        f.eyddjh->setText("DD2605050010001");
        f.ComboBox2->setEditText(QStringLiteral("婚礼套装"));
        f.ddbh = "Y-01";
        f.htbh = "HT-1";
        f.skfs = QStringLiteral("转账");
        typeLine(0, {{"spbh", "80001"}, {"spmc", QStringLiteral("上衣")}, {"xhgg", "M"}, {"dw", QStringLiteral("件")},
                     {"ph", QStringLiteral("服装")}, {"sl", 2}, {"dj", 12.5}, {"ts", 3}, {"bzsm", QStringLiteral("红色")}});
        typeLine(1, {{"spbh", "80002"}, {"spmc", QStringLiteral("裤子")}, {"sl", 1}, {"dj", 20}, {"ts", 3}});
        // The row adds 4 to the quantity and 4 × 1 × 1 = 4 to the amount of the header, which is
        // why the header below holds 8 pieces while the stored lines hold only 2 + 1 + 1.
        typeLine(2, {{"sl", 4}, {"dj", 1}, {"ts", 1}});   // no goods: not stored, yet counted
        typeLine(3, {{"spbh", "80004"}, {"spmc", QStringLiteral("鞋")}, {"xhgg", "42"}, {"dw", QStringLiteral("双")},
                     {"ph", QStringLiteral("配饰")}, {"sl", 1}, {"dj", 30}, {"ts", 3}, {"bzsm", QStringLiteral("新")},
                     {"scrq", QDate(2026, 1, 2)}, {"qx", 6}, {"jhdj", 80}, {"sfzx", true}});
        typeFee(0, {{"fymc", QStringLiteral("运费")}, {"je", 100}, {"bzsm", QStringLiteral("送货")}});
        typeFee(1, {{"fymc", QStringLiteral("清洗费")}, {"je", 20.5}});
        typeFee(2, {{"fymc", QStringLiteral("押金说明")}, {"je", 0}});
        f.Edit25->setText("0.06");
        // The lines make 75 + 60 + 4 + 90 = 229 and the fees 100 + 20.5 = 120.5, together 349.5.
        // The tax is 349.5 × 0.06 = 20.97.
        QCOMPARE(f.Edit24->text(), QString("349.5"));
        const QString tax = f.Edit26->text();
        QCOMPARE(tax, QString("20.97"));
        // These two are read before the click because a successful save resets the form; the
        // stored header is compared with them further down.
        const QString withTax = f.Edit27->text();
        const QString receivable = f.ehjyskje->text();
        QCOMPARE(receivable, withTax);

        ScriptedResponder responder;
        f.BitBtn6->click();
        QCOMPARE(responder.texts(), QStringList());

        const QList<QVariantMap> headers = rows("select * from dd_ckhzb");
        QCOMPARE(headers.size(), 1);
        const QVariantMap h = headers.first();
        // The end date follows from the start and the days: 2026-05-10 plus 3 is 2026-05-13. With
        // no discount yhhje equals dzje, 349.5, and with nothing paid wfkje equals the whole
        // receivable. The map holds texts, so each value is compared in the form that text() gives
        // it.
        const QMap<QString, QString> expected = {
            {"xsdh", "CK2605100010001"}, {"ddbh", "Y-01"}, {"khbh", "K002"}, {"khmc", QStringLiteral("李四")},
            {"khdz", QStringLiteral("西街2号")}, {"pyzjh", "ls"}, {"lxr", QStringLiteral("李女士")},
            {"lxdh", "13800000002"}, {"ywy", QStringLiteral("王经理")}, {"sl", "8"}, {"je", "229"},
            {"drq", "2026-05-10"}, {"czy", QStringLiteral("管理员")}, {"bzsm", QStringLiteral("加急")},
            {"htbh", "HT-1"}, {"llje", "0"}, {"ddzt", ""}, {"skfs", QStringLiteral("转账")},
            {"xslx", QStringLiteral("批发")}, {"jf", "0"}, {"ckmc", QStringLiteral("总仓")},
            {"xmmc", QStringLiteral("周年演出")}, {"xmdz", QStringLiteral("西街2号")}, {"xmfzr", QStringLiteral("王经理")},
            {"xmfzrdh", "13900001111"}, {"ts", "3"}, {"zllb", QStringLiteral("婚礼套装")}, {"slz", "0.06"},
            {"se", tax}, {"jshjje", withTax}, {"sfwc", QStringLiteral("否")},
            {"jszt", QStringLiteral("否")}, {"dzje", "349.5"}, {"ksrq", "2026-05-10"}, {"jsrq", "2026-05-13"},
            {"djje", "0"}, {"sffy", QStringLiteral("否")}, {"fydj", ""}, {"zk", "10"}, {"yhje", "0"},
            {"yhhje", "349.5"}, {"hjyskje", receivable}, {"yddjh", "DD2605050010001"}, {"fyye", "0"},
            {"sfzdrk", QStringLiteral("否")}, {"yfkje", "0"}, {"wfkje", receivable}};
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(text(h.value(it.key())) == it.value(),
                     qPrintable(it.key() + ": " + text(h.value(it.key())) + " <> " + it.value()));

        const QList<QVariantMap> lines = rows("select * from dd_ckmxb order by iid");
        QCOMPARE(lines.size(), 3);
        QStringList goods, amounts;
        for (const QVariantMap &line : lines) {
            goods << line.value("spbh").toString();
            amounts << text(line.value("je"));
            // Every stored line repeats values of the header, such as the customer, warehouse,
            // date and reservation number, and starts as not ended, not settled and with nothing
            // returned. The check runs over all three lines, since a value copied to the first one
            // alone would otherwise pass.
            for (const auto &[column, value] : QList<QPair<QString, QString>>{
                     {"xsdh", "CK2605100010001"}, {"ckmc", QStringLiteral("总仓")}, {"sfwc", QStringLiteral("否")},
                     {"jszt", QStringLiteral("否")}, {"xslx", QStringLiteral("批发")}, {"ghsl", "0"},
                     {"sfsg", QStringLiteral("否")}, {"sfje", "0"}, {"yddjh", "DD2605050010001"},
                     {"skfs", QStringLiteral("转账")}, {"drq", "2026-05-10"}, {"khbh", "K002"}, {"khpyzjh", "ls"},
                     {"czy", QStringLiteral("管理员")}, {"htbh", "HT-1"}, {"ddbh", "Y-01"}, {"sffy", QStringLiteral("否")},
                     {"ywy", QStringLiteral("王经理")}})
                QVERIFY2(text(line.value(column)) == value, qPrintable(column + ": " + text(line.value(column))));
        }
        QCOMPARE(goods, (QStringList{"80001", "80002", "80004"}));
        QCOMPARE(amounts, (QStringList{"75", "60", "90"}));
        const QVariantMap shoes = lines.last();
        QCOMPARE(text(shoes.value("scrq")), QString("2026-01-02"));
        QVERIFY(shoes.value("yxrq").isNull());
        QCOMPARE(shoes.value("qx").toInt(), 6);
        QCOMPARE(shoes.value("jhdj").toDouble(), 80.0);
        QCOMPARE(shoes.value("sfzx").toBool(), true);
        QCOMPARE(shoes.value("ph").toString(), QStringLiteral("配饰"));

        const QList<QVariantMap> fees = rows("select * from x_qtfyb order by iid");
        QCOMPARE(fees.size(), 2);
        QCOMPARE(fees[0].value("djh").toString(), QString("CK2605100010001"));
        QCOMPARE(fees[0].value("fymc").toString(), QStringLiteral("运费"));
        QCOMPARE(fees[0].value("bzsm").toString(), QStringLiteral("送货"));
        QCOMPARE(fees[1].value("je").toDouble(), 20.5);

        // 80001 falls from 10 to 8 and 80002 from 10 to 9, both in 总仓 only. 80004 had no stock row
        // there, so the save creates one and takes 1 from nothing, which leaves -1: a shortage
        // does not stop a save.
        QCOMPARE(stock(), (QStringList{QStringLiteral("80001@分仓=4"), QStringLiteral("80001@总仓=8"),
                                       QStringLiteral("80002@总仓=9"), QStringLiteral("80003@总仓=10"),
                                       QStringLiteral("80004@总仓=-1")}));
        // The created stock row is filled from the slip line: its cd takes the line's bzsm, and
        // the initials are made from the goods name. Its dj stays 0 and does not take the rental
        // price of 30.
        const QVariantMap created = rows("select * from dd_kcb where spbh = '80004'").value(0);
        QCOMPARE(created.value("spmc").toString(), QStringLiteral("鞋"));
        QCOMPARE(created.value("sppyzjh").toString(), PinyinInitials(QStringLiteral("鞋")));
        QCOMPARE(created.value("ph").toString(), QStringLiteral("配饰"));
        QCOMPARE(created.value("cd").toString(), QStringLiteral("新"));
        QCOMPARE(text(created.value("scrq")), QString("2026-01-02"));
        QCOMPARE(created.value("pzwh").toString(), QString(""));
        QCOMPARE(created.value("dj").toDouble(), 0.0);

        // Saving with a reservation number also marks the reservation as finished, in its header
        // and in both of its lines.
        QCOMPARE(storedCount("dd_ddhzb", QStringLiteral("sfwc = '是'")), 1);
        QCOMPARE(storedCount("dd_ddmxb", QStringLiteral("sfwc = '是'")), 2);

        // The editor goes on with a new slip; a second click meets its empty header.
        QCOMPARE(f.Edit2->text(), QString("CK2605100010002"));
        // An empty customer code shows that the reset went through. The 100 rows already carry the
        // next number, so they are new blank rows and not the old ones left behind.
        QCOMPARE(f.Edit21->text(), QString());
        QCOMPARE(count("dd_ckmxbls", "spmc = '' and xsdh = 'CK2605100010002'"), 100);
        QCOMPARE(count("x_qtfylsb"), 30);
        f.BitBtn6->click();
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("客户编号不能为空！")});
        QCOMPARE(storedCount("dd_ckhzb"), 1);
    }

    // Empty fields take their defaults: one day of use (the end follows), no
    // receivable; the lines keep their own days.
    void emptyFieldsTakeTheirDefaults()
    {
        Shop shop;
        Editor editor;
        TFormxzck &f = editor.form;
        takeCustomer(f, "K002");
        // A price of 0 makes the line worth nothing, and the receivable field then shows an empty
        // text instead of 0. The save has to turn that empty text into a stored 0.
        typeLine(0, {{"spbh", "80003"}, {"spmc", QStringLiteral("帽子")}, {"sl", 1}, {"dj", 0}, {"ts", 2}});
        QCOMPARE(f.ehjyskje->text(), QString());
        f.Edit23->clear();
        f.eyhje->clear();
        f.eye->clear();
        ScriptedResponder responder;
        f.BitBtn6->click();
        QCOMPARE(responder.texts(), QStringList());
        const QVariantMap h = rows("select * from dd_ckhzb").value(0);
        // The cleared header field becomes 1 day, so the end moves to 2026-05-11. The line typed
        // with 2 days keeps them; the default of the header is not passed down.
        QCOMPARE(text(h.value("ts")), QString("1"));
        QCOMPARE(text(h.value("jsrq")), QString("2026-05-11"));
        QCOMPARE(text(h.value("hjyskje")), QString("0"));
        QCOMPARE(text(h.value("wfkje")), QString("0"));
        QCOMPARE(text(h.value("yhje")), QString("0"));
        QCOMPARE(text(h.value("fyye")), QString("0"));
        QCOMPARE(text(rows("select ts from dd_ckmxb").value(0).value("ts")), QString("2"));
    }

    // A line needs a goods name and a quantity; a fee needs an amount. What is
    // dropped is not stored, but a dropped line's quantity and amount still
    // count in the header, as they count in the editor's total.
    void blankRowsAreNotStored_data()
    {
        QTest::addColumn<QVariantMap>("line");
        QTest::addColumn<QVariantMap>("fee");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("fees");
        QTest::addColumn<QString>("quantity");   // header sl
        QTest::addColumn<QStringList>("stock");
        const QStringList untouched = InitialStock;
        QTest::newRow("goods and quantity")
            << QVariantMap{{"spbh", "80003"}, {"spmc", QStringLiteral("帽子")}, {"sl", 2}, {"dj", 0}, {"ts", 1}}
            << QVariantMap{{"fymc", QStringLiteral("运费")}, {"je", 10}} << 1 << 1 << "2"
            << QStringList{QStringLiteral("80001@分仓=4"), QStringLiteral("80001@总仓=10"),
                           QStringLiteral("80002@总仓=10"), QStringLiteral("80003@总仓=8")};
        // The code 80003 alone does not make a line: without a goods name nothing is stored and
        // its stock stays at 10, though the 2 pieces still reach the header. The fee has a name
        // but no amount and is dropped too.
        QTest::newRow("quantity without goods name")
            << QVariantMap{{"spbh", "80003"}, {"sl", 2}} << QVariantMap{{"fymc", QStringLiteral("运费")}}
            << 0 << 0 << "2" << untouched;
        QTest::newRow("goods without quantity")
            << QVariantMap{{"spbh", "80003"}, {"spmc", QStringLiteral("帽子")}, {"sl", 0}}
            << QVariantMap{{"fymc", QStringLiteral("运费")}, {"je", 0}} << 0 << 0 << "0" << untouched;
        // The goods name is what counts, not the code, so this line is stored and moves stock
        // under an empty code. Its row reads "@总仓=-1" and comes last because the list is sorted as
        // text and '@' follows the digits.
        QTest::newRow("goods name without code, a fee without name")
            << QVariantMap{{"spmc", QStringLiteral("自带道具")}, {"sl", 1}, {"dj", 0}, {"ts", 1}} << QVariantMap{{"je", 5}}
            << 1 << 1 << "1"
            << QStringList{QStringLiteral("80001@分仓=4"), QStringLiteral("80001@总仓=10"), QStringLiteral("80002@总仓=10"),
                           QStringLiteral("80003@总仓=10"), QStringLiteral("@总仓=-1")};
        QTest::newRow("only blank rows") << QVariantMap{} << QVariantMap{} << 0 << 0 << "0" << untouched;
    }

    void blankRowsAreNotStored()
    {
        QFETCH(QVariantMap, line);
        QFETCH(QVariantMap, fee);
        QFETCH(int, lines);
        QFETCH(int, fees);
        QFETCH(QString, quantity);
        // This local hides the function stock(), which is why the comparison at the end has to
        // call ::stock().
        QFETCH(QStringList, stock);
        Shop shop;
        Editor editor;
        TFormxzck &f = editor.form;
        takeCustomer(f, "K002");
        f.ddbh = "Y-01";
        if (!line.isEmpty())
            typeLine(5, line);
        if (!fee.isEmpty())
            typeFee(3, fee);
        ScriptedResponder responder;
        f.BitBtn6->click();
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(storedCount("dd_ckhzb"), 1);
        QCOMPARE(storedCount("dd_ckmxb"), lines);
        QCOMPARE(storedCount("x_qtfyb"), fees);
        const QVariantMap h = rows("select * from dd_ckhzb").value(0);
        QCOMPARE(text(h.value("sl")), quantity);
        // The header keeps ddbh only when at least one goods line was stored; with none it is left
        // empty, although the form held Y-01.
        QCOMPARE(h.value("ddbh").toString(), lines ? QString("Y-01") : QString(""));
        QCOMPARE(::stock(), stock);
    }

    // Each of these ends the save with its message before anything changes:
    // no stored rows, no stock moved, the working copy as it was.
    void badHeaderValuesChangeNothing_data()
    {
        // Each row spoils one field of an otherwise complete slip, so the single message expected
        // can come from that field alone. A field name must be the object name of a QLineEdit on
        // the form, or ComboBox1, which the test treats apart.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("no date") << "Edit1" << "" << QStringLiteral("日期不能为空！");
        QTest::newRow("no customer code") << "Edit21" << "" << QStringLiteral("客户编号不能为空！");
        QTest::newRow("no customer name") << "Edit3" << "" << QStringLiteral("客户名称不能为空！");
        QTest::newRow("no warehouse") << "ComboBox1" << "" << QStringLiteral("仓库名称不能为空！");
        QTest::newRow("no start") << "eksrq" << "" << QStringLiteral("租赁开始日期不能为空！");
        QTest::newRow("bad start") << "eksrq" << "5/1/2026"
                                   << QStringLiteral("租赁开始日期格式不对，格式如：2028-09-01");
        QTest::newRow("no end") << "ejsrq" << "" << QStringLiteral("租赁结束日期不能为空！");
        QTest::newRow("bad end") << "ejsrq" << "2026-05-32"
                                 << QStringLiteral("租赁结束日期格式不对，格式如：2028-09-01");
        QTest::newRow("bad date") << "Edit1" << "2026-02-30" << QStringLiteral("登记日期格式不对，格式如：2028-09-01");
        QTest::newRow("discount amount") << "eyhje" << "abc" << QStringLiteral("优惠金额不是有效的数字！");
        QTest::newRow("tax rate") << "Edit25" << "6%" << QStringLiteral("税率不是有效的数字！");
        QTest::newRow("amount after discount") << "eyhhje" << "1.2.3" << QStringLiteral("优惠后金额不是有效的数字！");
    }

    void badHeaderValuesChangeNothing()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        Shop shop;
        Editor editor;
        TFormxzck &f = editor.form;
        writeTwoLines(f);
        // The warehouse is a list and not a line edit, so it is emptied by selecting nothing. For
        // the others findChild returns null when no QLineEdit has that name, and a misspelt row
        // would then crash here instead of failing with a message.
        if (field == "ComboBox1")
            f.ComboBox1->setCurrentIndex(-1);
        else
            f.findChild<QLineEdit *>(field)->setText(value);
        // Read after the bad value went in, because the fields recalculate one another as they
        // change. What is compared afterwards is therefore the effect of the click alone.
        const QString total = f.Edit24->text();
        ScriptedResponder responder;
        f.BitBtn6->click();
        QCOMPARE(responder.texts(), QStringList{message});
        QCOMPARE(storedCount("dd_ckhzb"), 0);
        QCOMPARE(storedCount("dd_ckmxb"), 0);
        QCOMPARE(stock(), InitialStock);
        QCOMPARE(count("dd_ckmxbls"), 100);
        QCOMPARE(count("x_qtfylsb"), 30);
        // A save that passes the checks copies header values such as khbh into the working lines
        // before storing them. Finding none filled shows that the checks came before that step.
        QCOMPARE(count("dd_ckmxbls", "khbh is not null"), 0);   // not stamped
        QCOMPARE(f.Edit2->text(), QString("CK2605100010001"));
        QCOMPARE(f.Edit24->text(), total);
        if (field == "ComboBox1")
            QCOMPARE(f.focusWidget(), f.ComboBox1);
    }

    // What the header's 优惠金额 holds is stored as that number or refused
    // before anything is written; never infinity, NaN or NULL.
    void headerNumbersAreStoredOrRefused_data()
    {
        NumberCases::addRows("typed");
    }

    void headerNumbersAreStoredOrRefused()
    {
        // The shared number cases give the typed text and the number expected in the database. An
        // empty kept means that the text must be refused.
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        Shop shop;
        Editor editor;
        TFormxzck &f = editor.form;
        writeTwoLines(f);
        ScriptedResponder responder;
        // The responder exists before the text is set, so a message raised by the field itself
        // would be collected as well. The exact lists below thus also show that setting the text
        // raises none.
        f.eyhje->setText(typed);
        f.BitBtn6->click();
        if (kept.isEmpty()) {
            QCOMPARE(responder.texts(), QStringList{QStringLiteral("优惠金额不是有效的数字！")});
            QCOMPARE(storedCount("dd_ckhzb"), 0);
            QCOMPARE(storedCount("dd_ckmxb"), 0);
            QCOMPARE(stock(), InitialStock);
            return;
        }
        QCOMPARE(responder.texts(), QStringList());
        const QVariantMap h = rows("select * from dd_ckhzb").value(0);
        QCOMPARE(text(h.value("yhje")), kept);
        // These columns are worked out from the discount or stand beside it in the same header, so
        // an infinite or NaN discount could spread into them even when yhje itself looked right.
        for (const char *column : {"yhhje", "hjyskje", "jshjje", "se", "wfkje"}) {
            const QVariant value = h.value(column);
            QVERIFY2(!value.isNull() && std::isfinite(value.toDouble()), column);
        }
    }

    // 使用天数 is a number of days above 0 up to 3650, fractions included:
    // anything else is refused where it is typed (the end date stays; a 0
    // may still become 0.5) and again by the save.
    void badDaysAreRefusedAtTheFieldAndBySaving_data()
    {
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("told");
        const QString bad = QStringLiteral("使用天数不是有效的数字！");
        const QString above = QStringLiteral("使用天数不能大于3650！");
        const QString zero = QStringLiteral("使用天数不能为0！");
        QTest::newRow("NaN") << "NaN" << bad;
        QTest::newRow("inf") << "inf" << bad;
        // The text has only digits and is a valid number, 20260230, so it is the upper limit of
        // 3650 that refuses it and not the number check. The 42 nines go the same way.
        QTest::newRow("a date filtered to digits") << "20260230" << above;
        QTest::newRow("42 digits") << QString(42, '9') << above;
        QTest::newRow("-0") << "-0" << zero;
        QTest::newRow("zero") << "0" << zero;
        // A day has 1440 minutes, so one minute is about 0.0007 of a day. That needs four
        // decimals, one more than the field accepts.
        QTest::newRow("a minute") << "0.0007" << QStringLiteral("使用天数最多只能有3位小数！");
        QTest::newRow("two points") << "1.5.1" << bad;
        QTest::newRow("3651") << "3651" << above;
    }

    void badDaysAreRefusedAtTheFieldAndBySaving()
    {
        QFETCH(QString, days);
        QFETCH(QString, told);
        Shop shop;
        Editor editor;
        TFormxzck &f = editor.form;
        writeTwoLines(f);
        const QString end = f.ejsrq->text();
        ScriptedResponder responder;
        pasteText(f.Edit23, days);
        // A zero is let through in silence at the field and refused only by the save, so its
        // message is expected once. Every other value is told twice: for 3651 once after pasting
        // and once more after the click.
        const QStringList atTheField = told.endsWith(QStringLiteral("不能为0！")) ? QStringList() : QStringList{told};
        QCOMPARE(responder.texts(), atTheField);
        // The end date is derived from the days, so it must not move for a refused value, nor for
        // a 0 that may still be unfinished.
        QCOMPARE(f.ejsrq->text(), end);
        f.BitBtn6->click();
        QCOMPARE(responder.texts(), atTheField + QStringList{told});
        QCOMPARE(f.focusWidget(), f.Edit23);
        QCOMPARE(storedCount("dd_ckhzb"), 0);
        QCOMPARE(storedCount("dd_ckmxb"), 0);
        QCOMPARE(stock(), InitialStock);
    }

    // Days a stored slip holds are the program's writing, not the operator's:
    // the slip opens without a word and only its save refuses them.
    void storedDaysThatAreNoNumberOfDaysWaitForTheSave_data()
    {
        QTest::addColumn<double>("days");
        QTest::addColumn<QString>("told");
        QTest::newRow("zero") << 0.0 << QStringLiteral("使用天数不能为0！");
        QTest::newRow("-2") << -2.0 << QStringLiteral("使用天数不能小于0！");
        QTest::newRow("3651") << 3651.0 << QStringLiteral("使用天数不能大于3650！");
    }

    void storedDaysThatAreNoNumberOfDaysWaitForTheSave()
    {
        QFETCH(double, days);
        QFETCH(QString, told);
        Shop shop;
        // The slip is first stored with valid days by an editor that is closed at the end of the
        // block. The bad value is then written straight into the database, since the form itself
        // would refuse it.
        const QString number = "CK2605100010001";
        {
            Editor editor;
            writeTwoLines(editor.form);
            editor.form.BitBtn6->click();
        }
        shared().execute("update dd_ckhzb set ts = :ts", {{"ts", days}});
        const QVariantMap before = rows("select * from dd_ckhzb").value(0);
        const QStringList stockBefore = stock();
        ScriptedResponder responder;
        Editor editor;
        TFormxzck &f = editor.form;
        f.loadSlip(number);
        // Loading puts the days into the same field that complains about a pasted value, so this
        // separates text set by the program from text entered by the operator.
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(f.Edit23->text(), FloatToStr(days));
        f.BitBtn6->click();
        QCOMPARE(responder.texts(), QStringList{told});
        QCOMPARE(f.focusWidget(), f.Edit23);
        // The whole header row is compared, iid included, so a save that deleted the slip and
        // stored an equal one again would be noticed too.
        QCOMPARE(rows("select * from dd_ckhzb"), QList<QVariantMap>{before});
        QCOMPARE(stock(), stockBefore);
    }

    // Saving a slip loaded from the list replaces it: the stock of its stored
    // lines goes back where it came from and is taken anew; the slip starts
    // again as not ended, not settled, nothing given back; its receipts stay.
    void savingAStoredSlipReplacesIt_data()
    {
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<bool>("receipts");
        QTest::addColumn<QStringList>("stockAfter");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("unpaid");
        QTest::newRow("unchanged") << QStringLiteral("总仓") << false
                                   << QStringList{QStringLiteral("80001@分仓=4"), QStringLiteral("80001@总仓=8"),
                                                  QStringLiteral("80002@总仓=9"), QStringLiteral("80003@总仓=10")}
                                   << "0" << "807";
        // The goods go back to the warehouse of the stored lines and are taken from the newly
        // chosen one. 总仓 returns to 8 + 2 = 10 and 9 + 1 = 10; 分仓 falls from 4 to 2 for 80001 and
        // gets a new row at -1 for 80002.
        QTest::newRow("warehouse changed")
            << QStringLiteral("分仓") << false
            << QStringList{QStringLiteral("80001@分仓=2"), QStringLiteral("80001@总仓=10"), QStringLiteral("80002@分仓=-1"),
                           QStringLiteral("80002@总仓=10"), QStringLiteral("80003@总仓=10")}
            << "0" << "807";
        QTest::newRow("receipts of 300 against 807")
            << QStringLiteral("总仓") << true
            << QStringList{QStringLiteral("80001@分仓=4"), QStringLiteral("80001@总仓=8"),
                           QStringLiteral("80002@总仓=9"), QStringLiteral("80003@总仓=10")}
            << "300" << "507";
    }

    void savingAStoredSlipReplacesIt()
    {
        QFETCH(QString, warehouse);
        QFETCH(bool, receipts);
        QFETCH(QStringList, stockAfter);
        QFETCH(QString, paid);
        QFETCH(QString, unpaid);
        Shop shop;
        ScriptedResponder responder;
        const QString number = "CK2605100010001";
        {
            Editor editor;
            TFormxzck &f = editor.form;
            takeCustomer(f, "K002");
            typeLine(0, {{"spbh", "80001"}, {"spmc", QStringLiteral("上衣")}, {"sl", 2}, {"dj", 100}, {"ts", 3}});
            typeLine(1, {{"spbh", "80002"}, {"spmc", QStringLiteral("裤子")}, {"sl", 1}, {"dj", 107}, {"ts", 1}});
            typeFee(0, {{"fymc", QStringLiteral("运费")}, {"je", 100}});
            // 2 × 100 × 3 = 600 and 1 × 107 × 1 = 107 for the lines, plus 100 for the fee.
            QCOMPARE(f.ehjyskje->text(), QString("807"));
            f.BitBtn6->click();
        }
        QCOMPARE(stock(), (QStringList{QStringLiteral("80001@分仓=4"), QStringLiteral("80001@总仓=8"),
                                       QStringLiteral("80002@总仓=9"), QStringLiteral("80003@总仓=10")}));
        // Ended, settled and given back since; two receipts, one of them for the slip.
        shared().execute(QStringLiteral("update dd_ckhzb set sfwc = '是', jszt = '是'"));
        // Each line now says that 1 piece was returned, yet replacing the slip must give back the
        // full sl. For 80001 that is 8 + 2 = 10; going by ghsl would give 9, and the expected
        // stock would not be met.
        shared().execute(QStringLiteral("update dd_ckmxb set sfwc = '是', ghsl = 1, sfje = 5, sfsg = '是'"));
        if (receipts) {
            // Only a receipt whose bz is 应收款 counts as paid, so the 50 below is left out: 300 is
            // paid and 807 - 300 = 507 stays open.
            insert("dd_hkb", {{"zddh", "CW26051000100001"}, {"qkdh", number}, {"bz", QStringLiteral("应收款")},
                              {"hkje", 300}});
            insert("dd_hkb", {{"zddh", "CW26051000100002"}, {"qkdh", number}, {"bz", QStringLiteral("其他")},
                              {"hkje", 50}});
        }

        Editor editor;
        TFormxzck &f = editor.form;
        // The flags were changed before this load, so the editor knows the slip as ended and
        // settled and may replace it. The same change made after the load gets the save refused,
        // as aSlipChangedElsewhereIsNotSaved shows.
        f.loadSlip(number);
        QCOMPARE(f.ehjyskje->text(), QString("807"));
        f.ComboBox1->setCurrentIndex(f.ComboBox1->findText(warehouse));
        f.BitBtn6->click();
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(f.Edit2->text(), QString("CK2605100010002"));   // reset onto a new slip

        QCOMPARE(stock(), stockAfter);
        QCOMPARE(storedCount("dd_ckhzb"), 1);
        QCOMPARE(storedCount("dd_ckmxb"), 2);
        QCOMPARE(storedCount("x_qtfyb"), 1);
        const QVariantMap h = rows("select * from dd_ckhzb").value(0);
        QCOMPARE(h.value("xsdh").toString(), number);
        QCOMPARE(h.value("ckmc").toString(), warehouse);
        QCOMPARE(text(h.value("yfkje")), paid);
        QCOMPARE(text(h.value("wfkje")), unpaid);
        QCOMPARE(h.value("sfwc").toString(), QStringLiteral("否"));
        QCOMPARE(h.value("jszt").toString(), QStringLiteral("否"));
        // Both lines are written anew with nothing returned and no damage, so the returns recorded
        // on the old ones are gone after the save.
        QCOMPARE(storedCount("dd_ckmxb", QStringLiteral("sfwc = '否' and ghsl = 0 and sfje = 0 and sfsg = '否'")), 2);
        QCOMPARE(shared().scalar("select count(*) from dd_ckmxb where ckmc = :c", {{"c", warehouse}}).toInt(), 2);
        QCOMPARE(storedCount("dd_hkb"), receipts ? 2 : 0);
    }

    // Putting the goods back took them into stock; saving again would take
    // them out while they are on the shelf.
    void aSlipWhoseGoodsWerePutBackIsNotSaved()
    {
        Shop shop;
        ScriptedResponder responder;
        {
            Editor editor;
            writeTwoLines(editor.form);
            editor.form.BitBtn6->click();
        }
        // These three statements imitate a finished put-back: the slip is flagged, each line is
        // returned in full and the stock of 总仓 is at 10 again.
        shared().execute(QStringLiteral("update dd_ckhzb set sfzdrk = '是', sfwc = '是'"));
        shared().execute(QStringLiteral("update dd_ckmxb set ghsl = sl"));
        shared().execute(QStringLiteral("update dd_kcb set kcsl = 10 where ckmc = '总仓'"));
        Editor editor;
        TFormxzck &f = editor.form;
        f.loadSlip("CK2605100010001");
        // Another warehouse is chosen so that a save that went through would be seen in the stored
        // ckmc and in the stock of both warehouses.
        f.ComboBox1->setCurrentIndex(f.ComboBox1->findText(QStringLiteral("分仓")));
        f.BitBtn6->click();
        QCOMPARE(responder.texts(),
                 QStringList{QStringLiteral("业务单CK2605100010001的商品已归还入库，请先在“业务结束状态查询”中取消入库，再保存！")});
        QCOMPARE(stock(), InitialStock);
        QCOMPARE(storedCount("dd_ckhzb", QStringLiteral("sfzdrk = '是' and ckmc = '总仓'")), 1);
        QCOMPARE(storedCount("dd_ckmxb", "ghsl = 2"), 1);
        QCOMPARE(f.Edit2->text(), QString("CK2605100010001"));   // not reset
        QCOMPARE(count("dd_ckmxbls"), 92);                        // not even stamped
    }

    // A statement failing after the lines, the stock and the header were
    // written takes all of it back; the retry stores one slip and moves the
    // stock once. For a stored slip being replaced, the stored one stays.
    void aFailureMidwayWritesNothing_data()
    {
        QTest::addColumn<bool>("replacing");
        QTest::newRow("new slip") << false;
        QTest::newRow("stored slip") << true;
    }

    void aFailureMidwayWritesNothing()
    {
        QFETCH(bool, replacing);
        Shop shop;
        ScriptedResponder responder;
        QString number = "CK2605100010001";
        QStringList before = InitialStock;
        if (replacing) {
            Editor first;
            writeTwoLines(first.form);
            // The fee matters here: it gives the save a row to write into the table that is
            // renamed below.
            typeFee(0, {{"fymc", QStringLiteral("运费")}, {"je", 100}});
            first.form.BitBtn6->click();
            before = stock();
        }
        Editor editor;
        TFormxzck &f = editor.form;
        if (replacing) {
            f.loadSlip(number);
            f.ComboBox1->setCurrentIndex(f.ComboBox1->findText(QStringLiteral("分仓")));
        } else {
            writeTwoLines(f);
            typeFee(0, {{"fymc", QStringLiteral("运费")}, {"je", 100}});
        }
        // Renamed only now, after the slip was loaded, so the missing table is first met by the
        // save. The goods lines and the stock are dealt with before the fees, so there is
        // something to roll back when this statement fails.
        shared().execute("alter table x_qtfyb rename to x_qtfyb_away");
        f.BitBtn6->click();
        QCOMPARE(responder.requests.size(), 1);                 // the statement's error
        QCOMPARE(responder.lastText(), QStringLiteral("数据库操作失败！"));   // the server's text apart, as detail
        QVERIFY(responder.requests.last().detail.contains("x_qtfyb"));
        QCOMPARE(stock(), before);
        QCOMPARE(storedCount("dd_ckhzb"), replacing ? 1 : 0);
        QCOMPARE(storedCount("dd_ckmxb"), replacing ? 2 : 0);
        // The editor had 分仓 selected, so the two lines still naming 总仓 are the old ones and not a
        // rewritten pair.
        QCOMPARE(storedCount("dd_ckmxb", QStringLiteral("ckmc = '总仓'")), replacing ? 2 : 0);
        QCOMPARE(f.Edit2->text(), number);                      // the editor keeps the slip
        QCOMPARE(f.Edit21->text(), QString("K002"));
        QCOMPARE(count("dd_ckmxbls"), replacing ? 92 : 100);    // and its working copy, blank rows and all
        // The two filled rows of a loaded slip carry the khbh of their stored lines. For a new
        // slip the values copied in by the failed save must be gone, hence 0; otherwise the retry
        // would start from a half-prepared working copy.
        QCOMPARE(count("dd_ckmxbls", "khbh is not null"), replacing ? 2 : 0);
        // The open dataset must agree with the table beneath it. If the rows were restored but the
        // dataset was not read again, the grid would show something other than what the retry
        // stores.
        QCOMPARE(dbhouse->qckbd->recordCount(), count("dd_ckmxbls"));

        shared().execute("alter table x_qtfyb_away rename to x_qtfyb");
        f.BitBtn6->click();
        QCOMPARE(responder.requests.size(), 1);
        QCOMPARE(storedCount("dd_ckhzb"), 1);
        QCOMPARE(storedCount("dd_ckmxb"), 2);
        QCOMPARE(storedCount("x_qtfyb"), 1);
        // When replacing, the retry moves the goods from 总仓 to 分仓, which the failed attempt had
        // not done. Either list would be off by a whole slip if any of the first attempt's stock
        // changes had survived.
        if (replacing)
            QCOMPARE(stock(), (QStringList{QStringLiteral("80001@分仓=2"), QStringLiteral("80001@总仓=10"),
                                           QStringLiteral("80002@分仓=-1"), QStringLiteral("80002@总仓=10"),
                                           QStringLiteral("80003@总仓=10")}));
        else
            QCOMPARE(stock(), (QStringList{QStringLiteral("80001@分仓=4"), QStringLiteral("80001@总仓=8"),
                                           QStringLiteral("80002@总仓=9"), QStringLiteral("80003@总仓=10")}));
    }

    // The save is its commit: when the reset after it fails, the operator is
    // told the slip was saved and what failed, and the editor holds the
    // stored slip, so that saving again replaces it instead of storing it a
    // second time under the next number.
    void aFailureAfterTheCommitNeverStoresTwice()
    {
        Shop shop;
        Editor editor;
        TFormxzck &f = editor.form;
        writeTwoLines(f);
        ScriptedResponder responder;
        // Another PC stored a number that cannot be continued: the next number cannot be made.
        insert("dd_ckhzb", {{"xsdh", "CK260510001ABCD"}, {"khbh", "K001"}, {"khmc", QStringLiteral("别的电脑")}});
        // The editor took its own number when it was opened, before the odd one was stored, so the
        // save succeeds as CK2605100010001. Only the reset has to look for a following number and
        // fails on it.
        f.BitBtn6->click();
        const QStringList told = responder.texts();
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().startsWith(QStringLiteral("业务单CK2605100010001已保存，但重填业务单时出错：已有单据编号"
                                                        "“CK260510001ABCD”的流水号不是4位数字")),
                 qPrintable(told.first()));
        const QStringList taken = {QStringLiteral("80001@分仓=4"), QStringLiteral("80001@总仓=8"),
                                   QStringLiteral("80002@总仓=9"), QStringLiteral("80003@总仓=10")};
        QCOMPARE(storedCount("dd_ckhzb", "xsdh = 'CK2605100010001'"), 1);
        QCOMPARE(stock(), taken);
        QCOMPARE(f.Edit2->text(), QString("CK2605100010001"));
        QCOMPARE(f.Edit21->text(), QString("K002"));

        shared().execute("delete from dd_ckhzb where xsdh = 'CK260510001ABCD'");
        f.BitBtn6->click();
        // The list still holds just the first message, so the second save and its reset went
        // through without a word.
        QCOMPARE(responder.texts(), told);
        QCOMPARE(storedCount("dd_ckhzb"), 1);
        QCOMPARE(storedCount("dd_ckhzb", QStringLiteral("xsdh = 'CK2605100010001' and khmc = '李四'")), 1);
        QCOMPARE(storedCount("dd_ckmxb"), 2);
        // The second save gave back 2 and 1 and took them again, so the stock stays at 8 and 9.
        // Storing the slip as a new one would have left 6 and 8.
        QCOMPARE(stock(), taken);
        QCOMPARE(f.Edit2->text(), QString("CK2605100010002"));   // reset onto a new slip at last
    }

    // A slip open in the editor that another PC deleted, or replaced, or
    // deleted and whose number a third PC then gave a new slip, or set ended
    // or settled: saving it is refused, writes nothing (the flag stays), and
    // the editor keeps it.
    void aSlipChangedElsewhereIsNotSaved_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("deleted") << "deleted";
        QTest::newRow("changed") << "changed";
        QTest::newRow("deleted and its number reused") << "reused";
        QTest::newRow("ended") << "ended";
        QTest::newRow("settled") << "settled";
    }

    void aSlipChangedElsewhereIsNotSaved()
    {
        QFETCH(QString, meanwhile);
        Shop shop;
        ScriptedResponder responder;
        const QString number = "CK2605100010001";
        {
            Editor first;
            writeTwoLines(first.form);
            first.form.BitBtn6->click();
        }
        Editor editor;
        TFormxzck &f = editor.form;
        f.loadSlip(number);
        f.ComboBox1->setCurrentIndex(f.ComboBox1->findText(QStringLiteral("分仓")));

        Connection other("other_pc");
        other.openLike(shared());
        // The iid tells one stored version of a slip from another under the same number. Given to
        // StoreSlip it replaces that version; left out, as for the reused number below, it stores
        // a new slip.
        const qlonglong iid = shared().scalar("select iid from dd_ckhzb").toLongLong();
        if (meanwhile == "deleted" || meanwhile == "reused")
            DeleteSlip(other, number, iid);
        if (meanwhile == "changed")
            StoreSlip(other, memberSlip(number, {1, 1, 1}, iid));
        if (meanwhile == "reused")
            StoreSlip(other, memberSlip(number, {1, 1, 1}));
        // SetSlipFlag returns the numbers it could not find, so an empty list means that the flag
        // was really set.
        if (meanwhile == "ended" || meanwhile == "settled")
            QCOMPARE(SetSlipFlag(other, meanwhile == "ended" ? SlipFlag::Ended : SlipFlag::Settled,
                                 QStringLiteral("是"), {number}),
                     QStringList());
        // Taken after the other PC has finished, because its deletion or change moves stock of its
        // own. Only what the refused save does may count against these figures.
        const QStringList before = stock();
        const int lines = storedCount("dd_ckmxb");

        f.BitBtn6->click();
        QCOMPARE(responder.texts(),
                 QStringList{QStringLiteral("业务单CK2605100010001已被其他电脑修改或删除，请重新打开后再修改！")});
        QCOMPARE(stock(), before);
        QCOMPARE(storedCount("dd_ckmxb"), lines);
        QCOMPARE(storedCount("dd_ckhzb"), meanwhile == "deleted" ? 0 : 1);
        const bool replaced = meanwhile == "changed" || meanwhile == "reused";
        // The other PC's slip belongs to 张三 and the editor's to 李四, so the customer's name tells
        // whose version is stored.
        QCOMPARE(storedCount("dd_ckhzb", QStringLiteral("khmc = '张三'")), replaced ? 1 : 0);
        if (meanwhile == "ended" || meanwhile == "settled")
            QCOMPARE(storedCount("dd_ckhzb", QStringLiteral("%1 = '是' and ckmc = '总仓'")
                                                 .arg(meanwhile == "ended" ? "sfwc" : "jszt")),
                     1);
        QCOMPARE(f.Edit2->text(), number);   // the editor keeps the slip and its working copy
        // The two rows are those loaded from the stored slip. The operator's work is still there
        // after the refusal, even when the slip itself no longer exists in the database.
        QCOMPARE(count("dd_ckmxbls", "khbh is not null"), 2);
    }

    // Another PC saved a slip under the number this editor shows: the new
    // slip is stored under the next number and the operator told; the other
    // PC's slip stays. Whether the other PC committed long ago or is still
    // committing while this save runs.
    void aNewSlipNeverReplacesAnotherPcsSlip_data()
    {
        QTest::addColumn<bool>("racing");
        QTest::newRow("saved before") << false;
        QTest::newRow("saving meanwhile") << true;
    }

    void aNewSlipNeverReplacesAnotherPcsSlip()
    {
        QFETCH(bool, racing);
        Shop shop;
        Editor editor;
        TFormxzck &f = editor.form;
        // The lines are typed before the other PC writes, so the editor already shows
        // CK2605100010001 and cannot have avoided the clash when it was opened.
        writeTwoLines(f);
        typeFee(0, {{"fymc", QStringLiteral("运费")}, {"je", 100}});
        ScriptedResponder responder;
        {
            OtherPcCommit other(QStringLiteral("insert into dd_ckhzb(xsdh,khbh,khmc) "
                                               "values('CK2605100010001','K001','别的电脑')"));
            // In the first case the other PC has committed before the click; in the second its
            // insert is still open when the save starts. The call after the click covers both, so
            // finish() runs twice in the first case and must return an empty text each time.
            if (!racing)
                QCOMPARE(other.finish(), QString());
            f.BitBtn6->click();
            QCOMPARE(other.finish(), QString());
        }
        QCOMPARE(responder.texts(), QStringList{QStringLiteral(
                                        "业务单号CK2605100010001已被其他电脑保存，本单已改存为业务单号CK2605100010002！")});
        QCOMPARE(rows("select khmc from dd_ckhzb where xsdh = 'CK2605100010001'").value(0).value("khmc").toString(),
                 QStringLiteral("别的电脑"));
        QCOMPARE(storedCount("dd_ckhzb"), 2);
        QCOMPARE(storedCount("dd_ckhzb", QStringLiteral("xsdh = 'CK2605100010002' and khmc = '李四'")), 1);
        QCOMPARE(storedCount("dd_ckmxb", "xsdh = 'CK2605100010002'"), 2);
        // Together with the line before, this shows that no goods line was left under the number
        // first tried.
        QCOMPARE(storedCount("dd_ckmxb"), 2);
        QCOMPARE(storedCount("x_qtfyb", "djh = 'CK2605100010002'"), 1);
        // The goods are taken once, although the save had to move on to a second number: 10 - 2 =
        // 8 and 10 - 1 = 9.
        QCOMPARE(stock(), (QStringList{QStringLiteral("80001@分仓=4"), QStringLiteral("80001@总仓=8"),
                                       QStringLiteral("80002@总仓=9"), QStringLiteral("80003@总仓=10")}));
        QCOMPARE(f.Edit2->text(), QString("CK2605100010003"));
    }
};

// The test class is defined in this source file with Q_OBJECT, so the generated .moc has to be
// included here, after the class, or the program will not link.
CHENGHE_DB_TEST_MAIN(TestSlipSave)
#include "tst_slipsave.moc"
