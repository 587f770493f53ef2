/*
 * Fills in a rental slip through the editor's own widgets, triggers its print or design actions
 * and compares what was staged, shown and reported with figures worked out by hand. A print runs
 * from the working tables in dbhouse->adobd to the staged headers in tb_khb and lines in tb_mxb,
 * and from there through the template to the page text that PdfPreview collects. The tests read
 * all three places, since a figure can be right in one and wrong in the next. Shop data, templates
 * and Settings are prepared before the Editor is built; ScriptedResponder and PdfPreview have to
 * exist before an action is triggered, as they record the messages and the pages.
 */
#include "core/CommonFuncs.h"
#include "core/Global.h"
#include "core/dbware.h"
#include "pdfpreview.h"
#include "platform/base/programfolder.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"
#include "responder.h"
#include "slipeditor.h"
#include "sliptest.h"
#include "slips/xzgk.h"
#include "testmain.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>

#include <tuple>

using namespace SlipTest;

namespace {

// The program's templates beside the program of the fixture.
void installTemplates(const DbFixture &fixture)
{
    // QFile::copy creates no folders, so report/ has to exist before the loop runs.
    QDir().mkpath(fixture.file("report"));
    for (const char *name : {"sdgck1w.rmf", "sdgck1w_fh.rmf"})
        QFile::copy(QStringLiteral(CHENGHE_SOURCE_DIR "/report/") + name, fixture.file(QStringLiteral("report/") + name));
}

// A shop with the own company and the program's templates.
struct PrintShop : Shop
{
    // The base Shop is constructed first, so its fixture and the open database are there to be
    // used in this body.
    PrintShop()
    {
        installTemplates(fixture);
        // The update has no where clause and inserts nothing, so it relies on the company row
        // being there already. The three values come back as gsmc, gsdh and gsdz of each staged
        // header.
        dbhouse->adoconn.execute("update dd_yfgsmcb set gsmc= :m, gsdh= :h, gsdz= :z",
                                 {{"m", QStringLiteral("澄禾演出服装")}, {"h", "0571-1234567"},
                                  {"z", QStringLiteral("文化路1号")}});
    }
};

// 张三, a member at 8.5 tenths, rents three goods for 3 days; two fees.
void writeSlip(TFormxzck &f)
{
    // The amounts the tests expect come from here: the lines make 2 x 12.5 x 3 = 75, 1 x 20 x 3 =
    // 60 and 3 x 8 x 3 = 72, together 207, and the fees 120.5. The member's discount covers both:
    // 327.5 x 0.85 = 278.375, held as 278.38. The 6 % tax is taken from that rounded figure,
    // 16.7028, which makes 295.0828 due.
    takeCustomer(f, "K001");
    f.Edit22->setText(QStringLiteral("周年演出"));
    f.ComboBox4->setEditText(QStringLiteral("王经理"));
    f.Edit17->setText("13900001111");
    f.Edit20->setText(QStringLiteral("加急"));
    f.htbh = "HT-1";
    f.Edit23->setText("3");
    typeLine(0, {{"spbh", "80001"}, {"spmc", QStringLiteral("上衣")}, {"xhgg", "M"}, {"dw", QStringLiteral("件")},
                 {"ph", QStringLiteral("服装")}, {"sl", 2}, {"dj", 12.5}, {"ts", 3}, {"bzsm", QStringLiteral("红色")}});
    typeLine(1, {{"spbh", "80002"}, {"spmc", QStringLiteral("裤子")}, {"sl", 1}, {"dj", 20}, {"ts", 3}});
    typeLine(2, {{"spbh", "80003"}, {"spmc", QStringLiteral("帽子")}, {"sl", 3}, {"dj", 8}, {"ts", 3}});
    // Only two of the 30 blank fee rows are filled, so a finished print leaves 2 + 30 = 32 of
    // them.
    typeFee(0, {{"fymc", QStringLiteral("运费")}, {"je", 100}});
    typeFee(1, {{"fymc", QStringLiteral("清洗费")}, {"je", 20.5}});
    f.Edit25->setText("0.06");
}

// Rows of a staging table in the order they were written.
QList<QVariantMap> staged(const QString &table)
{
    // A table name cannot be bound as a parameter, so it is joined into the statement; the callers
    // pass literals.
    return read(dbhouse->adobd, "select * from " + table);
}

// Going through DataSet::textOf lets numbers and dates be compared with plain string literals. The
// row order is kept, so comparing the list checks the order as well as the values.
QStringList column(const QList<QVariantMap> &rows, const QString &field)
{
    QStringList values;
    for (const QVariantMap &row : rows)
        values << DataSet::textOf(row.value(field));
    return values;
}

// `lines` working lines of one piece each, and nothing else.
void fillLines(TFormxzck &f, int lines)
{
    // The rows are written by SQL and not typed, which keeps the case of 281 lines short. The
    // blank rows are deleted first, so the table holds exactly `lines` rows and the counts after a
    // print can be foretold.
    Connection &local = dbhouse->adobd;
    local.execute("delete from dd_ckmxbls");
    Transaction transaction(local);
    for (int i = 1; i <= lines; ++i)
        local.execute("insert into dd_ckmxbls (xsdh, spbh, spmc, sl, dj, ts, je) values (:x, :b, :m, 1, 2, 1, 2)",
                      {{"x", f.Edit2->text()}, {"b", QString::number(80000 + i)},
                       {"m", QStringLiteral("演出服%1号").arg(i)}});
    // The commit comes before the reopening: the editor's data set knows nothing of rows inserted
    // behind its back and has to read them anew.
    transaction.commit();
    ReopenWorkingTable(f.kind().lines);
}

}

// Qt Test runs each private slot as a test; a slot ending in _data only supplies rows, and the
// slot it is named after runs once for each of them. Every test builds its own shop and editor, so
// none depends on what another has printed.
class TestSlipPrint : public QObject
{
    Q_OBJECT

private slots:
    // The editor's total and the printed total are the exact sums of the
    // lines and fees, whatever their number: 1,000 lines of amounts near
    // 100000 with 2 decimals, one of 0.005 and a fee of 0.07. The printout
    // rounds that sum once, a half cent up, its figures and capitals alike.
    void totalsAreTheExactSums()
    {
        PrintShop shop;
        Editor editor;
        TFormxzck &f = editor.form;
        takeCustomer(f, "K001");
        Connection &local = dbhouse->adobd;
        local.execute("delete from dd_ckmxbls");
        // The expected sum is kept in whole thousandths, as adding doubles would bring in the very
        // error the test looks for. It starts at 5 for the line of 0.005 inserted after the loop.
        // About 100,000,000 are added per line, so the sum needs 64 bits.
        qint64 thousandths = 5;   // of a yuan
        {
            Transaction transaction(local);
            for (int i = 1; i <= 1000; ++i) {
                // Spreads the amounts without random numbers: the remainder lies between 0 and
                // 99990, so an amount lies between 99000.09 and 99999.99. For i = 1 it is 9999999
                // - 7919 = 9992080 cents, or 99920.80.
                const qint64 cents = 9999999 - (qint64(i) * 7919 % 99991);
                thousandths += cents * 10;
                local.execute("insert into dd_ckmxbls (xsdh, spbh, spmc, sl, dj, ts, je) values (:x, :b, :m, 1, :je, 1, :je)",
                              {{"x", f.Edit2->text()}, {"b", QString::number(80000 + i)}, {"m", QStringLiteral("演出服")},
                               {"je", cents / 100.0}});
            }
            local.execute("insert into dd_ckmxbls (xsdh, spbh, spmc, sl, dj, ts, je) values (:x, '90000', :m, 1, 0.005, 1, 0.005)",
                          {{"x", f.Edit2->text()}, {"m", QStringLiteral("配件")}});
            transaction.commit();
        }
        ReopenWorkingTable(f.kind().lines);
        // The fee of 0.07 is 70 thousandths. The 1,000 lines add multiples of ten, so the sum ends
        // in 5 and the third decimal is needed in the text compared below.
        thousandths += 70;
        typeFee(0, {{"fymc", QStringLiteral("运费")}, {"je", 0.07}});
        // The remainder is padded to three digits, or 5 thousandths would read as .5 and not .005.
        const QString exact = QString("%1.%2").arg(thousandths / 1000).arg(thousandths % 1000, 3, 10, QChar('0'));
        QCOMPARE(f.Edit24->text(), exact);

        ScriptedResponder responder;
        PdfPreview preview;
        f.MenuItem1->trigger();
        QCOMPARE(preview.shown, 1);
        // The lines' total as printed: the fee is not in it.
        const qint64 lines = thousandths - 70;
        // Adding 5 before the integer division rounds half a cent up: 12345 thousandths become
        // 12350 / 10 = 1235 cents. Since `lines` ends in 5 as well, this is a tie each time the
        // test runs.
        const qint64 cents = (lines + 5) / 10;
        const QString printed = QString("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QChar('0'));
        const QList<QVariantMap> headers = staged("tb_khb");
        QVERIFY(!headers.isEmpty());
        // The staged figure, its capitals and the page are all held against one text, so none of
        // them can have been rounded by a way of its own.
        QCOMPARE(DataSet::textOf(headers.first().value("ddje")), printed);
        QCOMPARE(DataSet::textOf(headers.first().value("jedx")), AmountInCapitals(printed));
        QVERIFY2(preview.pages.value(0).contains(printed), qPrintable(preview.pages.value(0)));
    }

    // Every amount the slip prints is the decimal the editor holds (a fee
    // total the exact sum of the fees) rounded once to cents, halves away
    // from zero, and staged so: the template's "0.00" has nothing left to
    // round, and a page adds up where the editor's amounts do.
    void printedAmountsAreRoundedOnce_data()
    {
        // The fees are given as text, so that the test can add them as exact decimals while the
        // editor receives them as doubles.
        QTest::addColumn<QStringList>("fees");
        QTest::addColumn<double>("price");   // of the one line, 1 piece for 1 day
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("deposit");
        QTest::addColumn<QString>("feeTotal");
        // The sum is 2.675, a tie that has to go up to 2.68. The double nearest to 2.675 lies a
        // little below it, so rounding the binary value would print 2.67.
        QTest::newRow("0.6 + 2.075 beside 10") << QStringList{"0.6", "2.075"} << 10.0 << "0" << "" << "0" << "2.68";
        QTest::newRow("1 + 0.005") << QStringList{"1", "0.005"} << 10.0 << "0" << "" << "0" << "1.01";
        // Ten times 0.3335 is 3.335, printed as 3.34. Rounding each fee before adding would give
        // ten times 0.33, or 3.30.
        QTest::newRow("ten of 0.3335") << QStringList(10, "0.3335") << 10.0 << "0" << "" << "0" << "3.34";
        // Rounded once, 2.6745 is 2.67. Going by way of three decimals would make it 2.675 first
        // and then 2.68.
        QTest::newRow("a fourth decimal below a tie") << QStringList{"2.6745"} << 10.0 << "0" << "" << "0" << "2.67";
        // 0.0049 + 0.0001 is 0.0050, a tie that rounds to 0.01, though each fee alone rounds to
        // 0.00. The sum must therefore keep the fourth decimal.
        QTest::newRow("fourth decimals adding to a tie") << QStringList{"0.0049", "0.0001"} << 10.0 << "0" << ""
                                                         << "0" << "0.01";
        // The tax is 10.25 x 0.06 = 0.615, a tie that belongs at 0.62. Without fees their total
        // still prints, as 0.00.
        QTest::newRow("a tax on a tie") << QStringList{} << 10.25 << "0.06" << "" << "0" << "0.00";
        QTest::newRow("discount and deposit on ties") << QStringList{"0.5"} << 20.0 << "0.06" << "0.005" << "2.675"
                                                      << "0.50";
    }

    void printedAmountsAreRoundedOnce()
    {
        QFETCH(QStringList, fees);
        QFETCH(double, price);
        QFETCH(QString, rate);
        QFETCH(QString, discount);
        QFETCH(QString, deposit);
        QFETCH(QString, feeTotal);
        PrintShop shop;
        Editor editor;
        TFormxzck &f = editor.form;
        // K002 is no member, so no member's discount blurs the amounts of the row.
        takeCustomer(f, "K002");
        typeLine(0, {{"spmc", QStringLiteral("上衣")}, {"sl", 1}, {"dj", price}, {"ts", 1}});
        // The fees are added as whole units taken from their text, without any binary fraction.
        // Comparing the result with the row's feeTotal proves the expected value itself before
        // anything is printed.
        qint64 feeUnits = 0;
        for (int i = 0; i < fees.size(); ++i) {
            typeFee(i, {{"fymc", QStringLiteral("费用%1").arg(i + 1)}, {"je", fees.at(i).toDouble()}});
            feeUnits += UnitsOf(fees.at(i));
        }
        QCOMPARE(CentsText(feeUnits), feeTotal);
        f.Edit25->setText(rate);
        f.eyhje->setText(discount);
        f.edjje->setText(deposit);
        ScriptedResponder responder;
        PdfPreview preview;
        f.MenuItem1->trigger();
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(preview.shown, 1);

        // Each PrintedFigure ties a column of the header to its label on the page and to the text
        // expected in both. Deposit and amount due are added here because the delivery note leaves
        // those two columns null. An empty result means that every figure agreed; otherwise it
        // serves as the failure message.
        const QString misprinted = MisprintedFigure(
            staged("tb_khb").value(0), preview.pages.value(0),
            SharedPrintedFigures(f, feeTotal)
                + QList<PrintedFigure>{{"djje", QStringLiteral("定金金额："), CentsText(UnitsOf(f.edjje->text()))},
                                       {"hjyskje", QStringLiteral("合计应收款金额："),
                                        CentsText(UnitsOf(f.ehjyskje->text()))}});
        QVERIFY2(misprinted.isEmpty(), qPrintable(misprinted));
    }

    // The slip prints from the working copy: one document per page group of
    // strdyhs lines, each with the same header, totals, fees and company;
    // afterwards the grid holds the printed lines and 100 blank ones. Nothing
    // is stored.
    void aSlipPrintsInPageGroups()
    {
        PrintShop shop;
        // Three lines at two to a group make two groups, of two lines and one. The setting is made
        // before the editor is built.
        Settings->strdyhs = "2";
        Editor editor;
        TFormxzck &f = editor.form;
        writeSlip(f);
        ScriptedResponder responder;
        PdfPreview preview;
        f.MenuItem1->trigger();
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(preview.shown, 1);

        const QString number = "CK2605100010001";
        // The amounts print rounded to cents, as the editor shows them they are not.
        QCOMPARE((QStringList{f.eyhhje->text(), f.Edit26->text(), f.Edit27->text(), f.ehjyskje->text()}),
                 (QStringList{"278.38", "16.7028", "295.0828", "295.0828"}));
        const QList<QVariantMap> headers = staged("tb_khb");
        // A header and its lines belong together by zdjh, which is the slip's number followed by
        // an underscore and the group.
        QCOMPARE(column(headers, "zdjh"), (QStringList{number + "_1", number + "_2"}));
        for (const QVariantMap &h : headers) {
            // Every group repeats the figures of the whole slip, so ddsl is 2 + 1 + 3 = 6 and ddje
            // 207 in both headers, though the second has only the hats. ddje and its capitals
            // leave out the fees, which stand in qtje; yhhje, se and hjyskje build on both. The
            // tax of 16.7028 is staged as 16.70 and reads back as 16.7.
            const QMap<QString, QString> expected = {
                {"ddbh", number}, {"khbh", "K001"}, {"khmc", QStringLiteral("张三")}, {"khdz", QStringLiteral("东街1号")},
                {"pyzjh", ""}, {"lxr", QStringLiteral("张先生")}, {"lxdh", "13800000001"}, {"ywy", QStringLiteral("王经理")},
                {"ddsl", "6.00"}, {"ddje", "207.00"}, {"drq", "2026-05-10"}, {"czy", QStringLiteral("管理员")},
                {"bzsm", QStringLiteral("加急")}, {"htbh", "HT-1"}, {"ddzt", ""}, {"jedx", QStringLiteral("贰佰零柒元整")},
                {"gsmc", QStringLiteral("澄禾演出服装")}, {"gsdh", "0571-1234567"}, {"gsdz", QStringLiteral("文化路1号")},
                {"slz", "0.06"}, {"se", "16.7"}, {"jshjje", "295.08"},
                {"qtfysm", QStringLiteral("运费(100);清洗费(20.5);")}, {"qtje", "120.5"},
                {"xmmc", QStringLiteral("周年演出")}, {"xmaddr", QStringLiteral("东街1号")},
                {"xmfzr", QStringLiteral("王经理")}, {"xmfzrdh", "13900001111"},
                {"ts", QStringLiteral("3;(开始 2026-05-10截止 ") + f.ejsrq->text() + ")"}, {"sffy", QStringLiteral("是")},
                {"fydj", QStringLiteral("金卡")}, {"ydjhksrq", "2026-05-10"}, {"yhje", "0"}, {"yhhje", "278.38"},
                {"hjyskje", "295.08"}, {"djje", "0"}, {"zk", "8.5"}};
            // Checking column by column with the key in the message tells which column is wrong;
            // comparing the values alone would not.
            for (auto it = expected.cbegin(); it != expected.cend(); ++it)
                QVERIFY2(DataSet::textOf(h.value(it.key())) == it.value(),
                         qPrintable(it.key() + ": " + DataSet::textOf(h.value(it.key()))));
        }
        const QList<QVariantMap> lines = staged("tb_mxb");
        QCOMPARE(column(lines, "ixh"), (QStringList{"1", "2", "3"}));
        QCOMPARE(column(lines, "zdjh"), (QStringList{number + "_1", number + "_1", number + "_2"}));
        QCOMPARE(column(lines, "spmc"), (QStringList{QStringLiteral("上衣"), QStringLiteral("裤子"), QStringLiteral("帽子")}));
        QCOMPARE(column(lines, "ddsl"), (QStringList{"2", "1", "3"}));
        QCOMPARE(column(lines, "dj"), (QStringList{"12.50", "20.00", "8.00"}));
        QCOMPARE(column(lines, "ddje"), (QStringList{"75.00", "60.00", "72.00"}));
        QCOMPARE(column(lines, "ddbh"), QStringList(3, number));
        QCOMPARE(column(lines, "khmc"), QStringList(3, QStringLiteral("张三")));
        QCOMPARE(column(lines, "ts"), QStringList(3, "3"));
        QCOMPARE(column(lines, "qx"), QStringList(3, "1"));
        QCOMPARE(column(lines, "yjsl"), QStringList(3, "0"));
        QCOMPARE(column(lines, "drq"), QStringList(3, "2026-05-10"));
        // Only the first line was given a remark, so only that one is compared.
        QCOMPARE(column(lines, "bzsm").first(), QStringLiteral("红色"));

        // One document per page group, each with its lines and the same footer.
        QCOMPARE(preview.pages.size(), 2);
        // Each page must stand alone when the sheets are separated, so the header and footer texts
        // are looked for on all of them and the goods only on their own page.
        for (const QString &page : preview.pages) {
            for (const QString &shown :
                 {QStringLiteral("澄禾演出服装"), QStringLiteral("租赁业务单"), QStringLiteral("单号：") + number,
                  QStringLiteral("客户名称：张三"), QStringLiteral("项目名称：周年演出"),
                  QStringLiteral("其他费用：运费(100);清洗费(20.5);"), QStringLiteral("是否会员：是"), QStringLiteral("折扣：8.5"),
                  QStringLiteral("合计应收款金额：") + QString::number(f.ehjyskje->text().toDouble(), 'f', 2),
                  QStringLiteral("登记日期：2026-05-10"),
                  QStringLiteral("文化路1号")})
                QVERIFY2(page.contains(shown), qPrintable(shown + "\n" + page));
        }
        // The capitals stand in the total row beside the line total they spell, apart from the amount due.
        for (const QString &page : preview.pages)
            QVERIFY2(QRegularExpression(QStringLiteral(R"(合计\s+金额合计大写：贰佰零柒元整\s+\S+\s+207\.00)"))
                         .match(page).hasMatch(),
                     qPrintable(page));
        QVERIFY(preview.pages[0].contains(QStringLiteral("上衣")) && preview.pages[0].contains(QStringLiteral("裤子")));
        QVERIFY(!preview.pages[0].contains(QStringLiteral("帽子")));
        QVERIFY(preview.pages[1].contains(QStringLiteral("帽子")));
        // The pattern fixes the order of the cells in a row but not the spacing, which depends on
        // how the text is laid out and taken from the page.
        QVERIFY(QRegularExpression(QStringLiteral(R"(1\s+80001\s+上衣\s+M\s+件\s+2\s+12.50\s+3\s+75.00\s+红色)"))
                    .match(preview.pages[0]).hasMatch());

        // The 103 rows are the three printed lines and 100 new blank ones; the blank rows left
        // over from typing are gone. The fees likewise make 2 + 30. The open data set has to show
        // the same count as the table, or the grid would display an old state.
        QCOMPARE(count("dd_ckmxbls"), 103);
        QCOMPARE(count("dd_ckmxbls", "zdjh like 'CK2605100010001_%' and khbh = 'K001'"), 3);
        QCOMPARE(count("x_qtfylsb"), 32);
        QCOMPARE(dbhouse->qckbd->recordCount(), 103);
        // dd_ckhzb lies in the shop's own database and not in the working copy, so a zero there
        // shows that printing does not save the slip.
        QCOMPARE(dbhouse->adoconn.scalar("select count(*) from dd_ckhzb").toInt(), 0);

        // Printing again purges the blank lines and adds 100 new ones.
        f.MenuItem1->trigger();
        QCOMPARE(preview.shown, 2);
        QCOMPARE(count("dd_ckmxbls"), 103);
        QCOMPARE(count("x_qtfylsb"), 32);
    }

    // Groups are named in text order and every line is numbered across them.
    void pageGroups_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("perGroup");
        QTest::addColumn<QStringList>("groups");   // name:lines, in the order staged
        QTest::newRow("281 lines at 280") << 281 << "280" << QStringList{"_1:280", "_2:1"};
        QTest::newRow("280 lines at 280") << 280 << "280" << QStringList{"_1:280"};
        // As text, _10, _11 and _12 come before _2, so the headers are expected in this order and
        // not in that of the numbers.
        QStringList twelve;
        for (const int n : {1, 10, 11, 12, 2, 3, 4, 5, 6, 7, 8, 9})
            twelve << QString("_%1:1").arg(n);
        QTest::newRow("one line each") << 12 << "1" << twelve;
        // A setting of 0 acts like 1, which gives each line its own group.
        QTest::newRow("0 lines to a group") << 3 << "0" << QStringList{"_1:1", "_2:1", "_3:1"};
        QTest::newRow("only blank rows") << 0 << "280" << QStringList{};
    }

    void pageGroups()
    {
        QFETCH(int, lines);
        QFETCH(QString, perGroup);
        QFETCH(QStringList, groups);
        PrintShop shop;
        Settings->strdyhs = perGroup;
        Editor editor;
        TFormxzck &f = editor.form;
        takeCustomer(f, "K002");
        // With 0 lines the table is left alone: fillLines would delete the blank rows, and this
        // case is about a grid that holds nothing else.
        if (lines > 0)
            fillLines(f, lines);
        ScriptedResponder responder;
        PdfPreview preview;
        f.MenuItem1->trigger();
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(preview.shown, 1);

        const QString number = f.Edit2->text();
        // For each header the lines bearing its zdjh are counted, and the slip's number is cut
        // off: a group of 280 reads "_1:280". A header without lines would show up as ":0".
        QStringList found;
        const QList<QVariantMap> staging = staged("tb_mxb");
        for (const QVariantMap &header : staged("tb_khb")) {
            const QString group = header.value("zdjh").toString();
            int members = 0;
            for (const QVariantMap &line : staging)
                members += line.value("zdjh").toString() == group;
            found << group.mid(number.size()) + ":" + QString::number(members);
        }
        QCOMPARE(found, groups);
        QStringList numbers;
        for (int i = 1; i <= lines; ++i)
            numbers << QString::number(i);
        QCOMPARE(column(staging, "ixh"), numbers);
        // Without any group the preview still shows one page, hence the lower bound of 1. The type
        // is spelled out because std::max needs both arguments to be of one type.
        if (lines <= 12)   // a group of a few lines fills one page
            QCOMPARE(preview.pages.size(), std::max<qsizetype>(1, groups.size()));
        QCOMPARE(count("dd_ckmxbls"), lines + 100);
        QCOMPARE(count("x_qtfylsb"), 30);
    }

    // The delivery note stages the same lines, and its header without the
    // member, discount, deposit and receivable columns; its days stand alone.
    void theDeliveryNote()
    {
        PrintShop shop;
        // All three lines fit into one group, so a single header is expected.
        Settings->strdyhs = "280";
        Editor editor;
        TFormxzck &f = editor.form;
        writeSlip(f);
        ScriptedResponder responder;
        PdfPreview preview;
        // The slip is printed first to have its lines for comparison. Equal lists after the second
        // print also show that staging replaces the earlier rows; appending would give six lines.
        f.MenuItem1->trigger();
        const QList<QVariantMap> slipLines = staged("tb_mxb");
        f.MenuItem3->trigger();
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(preview.shown, 2);
        QCOMPARE(staged("tb_mxb"), slipLines);
        const QList<QVariantMap> headers = staged("tb_khb");
        QCOMPARE(headers.size(), 1);
        const QVariantMap h = headers.first();
        // These columns were filled by the slip just before, so finding them null also proves that
        // no header of that print is left.
        for (const char *left : {"sffy", "fydj", "ydjhksrq", "yhje", "yhhje", "hjyskje", "djje", "zk"})
            QVERIFY2(h.value(left).isNull(), left);
        QCOMPARE(h.value("ts").toString(), QString("3"));
        QCOMPARE(h.value("ddje").toString(), QString("207.00"));
        QCOMPARE(h.value("gsmc").toString(), QStringLiteral("澄禾演出服装"));

        QCOMPARE(preview.pages.size(), 1);
        const QString page = preview.pages.first();
        for (const QString &shown : {QStringLiteral("发货单"), QStringLiteral("上衣"), QStringLiteral("帽子"),
                                     QStringLiteral("客户名称：张三"), QStringLiteral("使用天数：3")})
            QVERIFY2(page.contains(shown), qPrintable(shown));
        // The prices are staged for the delivery note too, since its lines equal the slip's; it is
        // the template that keeps 12.50 off the page.
        for (const QString &hidden : {QStringLiteral("是否会员"), QStringLiteral("合计应收款"), QStringLiteral("定金"),
                                      QStringLiteral("12.50"), QStringLiteral("开始")})
            QVERIFY2(!page.contains(hidden), qPrintable(hidden));
    }

    // Prices follow ss_ws and round as typed; quantities and days print as
    // they are; the discount prints for members only.
    void numbersAndDiscount_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("decimals");
        QTest::addColumn<double>("typed");
        QTest::addColumn<double>("days");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("staged");   // quantity, days, amount
        QTest::addColumn<QString>("discount");
        QTest::newRow("member, two decimals") << "K001" << "2" << 12.5 << 1.0 << "12.50" << "2 1 25.00" << "8.5";
        // ss_ws governs the price alone: with three decimals it reads 12.500, while the amount 2 x
        // 12.5 x 1 stays at 25.00.
        QTest::newRow("no member, three decimals") << "K002" << "3" << 12.5 << 1.0 << "12.500" << "2 1 25.00" << "";
        // The price prints as 2.68, but the amount comes from 2.675 as typed: the rounded price
        // would give 2 x 2.68 x 1.5 = 8.04, not 8.02.
        QTest::newRow("a price half way") << "K002" << "2" << 2.675 << 1.5 << "2.68" << "2 1.5 8.02" << "";
    }

    void numbersAndDiscount()
    {
        QFETCH(QString, customer);
        QFETCH(QString, decimals);
        QFETCH(double, typed);
        QFETCH(double, days);
        QFETCH(QString, price);
        QFETCH(QString, staged);
        QFETCH(QString, discount);
        PrintShop shop;
        Settings->ss_ws = decimals;
        Editor editor;
        TFormxzck &f = editor.form;
        takeCustomer(f, customer);
        typeLine(0, {{"spmc", QStringLiteral("上衣")}, {"sl", 2}, {"dj", typed}, {"ts", days}});
        PdfPreview preview;
        f.MenuItem1->trigger();
        // The fetched variable `staged` hides the helper of the same name inside this function, so
        // the helper is called with a leading ::.
        const QVariantMap line = ::staged("tb_mxb").value(0);
        QCOMPARE(line.value("dj").toString(), price);
        QCOMPARE(QStringList({line.value("ddsl").toString(), line.value("ts").toString(), line.value("ddje").toString()})
                     .join(' '),
                 staged);
        QCOMPARE(column(::staged("tb_khb"), "zk"), QStringList{discount});
        // For a customer who is no member the editor shows 10, that is 10 tenths or the full
        // price, while the printed discount stays empty.
        QCOMPARE(f.ezk->text(), discount.isEmpty() ? QString("10") : discount);
    }

    // An amount not filled in prints as 0 (合计应收款金额 is empty after a
    // reset until the amounts change); without a company row the company is blank.
    void emptyAmountsPrintAsZero()
    {
        PrintShop shop;
        dbhouse->adoconn.execute("delete from dd_yfgsmcb");
        Editor editor;
        TFormxzck &f = editor.form;
        takeCustomer(f, "K002");
        // A price of 0 leaves the amounts unchanged, so the amount due is still the empty text the
        // reset left, as the next check confirms.
        typeLine(0, {{"spmc", QStringLiteral("自带道具")}, {"sl", 1}, {"dj", 0}, {"ts", 1}});
        QCOMPARE(f.ehjyskje->text(), QString());
        f.Edit25->clear();
        ScriptedResponder responder;
        PdfPreview preview;
        f.MenuItem1->trigger();
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(preview.shown, 1);
        const QVariantMap h = staged("tb_khb").value(0);
        QCOMPARE(DataSet::textOf(h.value("hjyskje")), QString("0"));
        QCOMPARE(DataSet::textOf(h.value("slz")), QString("0"));
        // Printing also writes the 0 back into the emptied tax rate, so the editor shows the value
        // that was printed.
        QCOMPARE(f.Edit25->text(), QString("0"));
        QCOMPARE(h.value("jedx").toString(), QStringLiteral("元整"));
        for (const char *company : {"gsmc", "gsdh", "gsdz"})
            QCOMPARE(h.value(company), QVariant(QString("")));
    }

    // Each of these stops the print with its message before anything changes:
    // the staging tables keep the last print, the grid its blank rows.
    void badHeaderValuesStopThePrint_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        // The rows alternate between the two actions, so that both are seen to check the header
        // before they stage anything.
        QTest::addColumn<bool>("deliveryNote");
        QTest::addColumn<QString>("message");
        QTest::newRow("no date") << "Edit1" << "" << false << QStringLiteral("日期不能为空！");
        QTest::newRow("no number") << "Edit2" << "" << true << QStringLiteral("订单号不能为空！");
        QTest::newRow("no customer code") << "Edit21" << "" << false << QStringLiteral("客户编号不能为空！");
        QTest::newRow("no customer name") << "Edit3" << "" << true << QStringLiteral("客户名称不能为空！");
        QTest::newRow("bad date") << "Edit1" << "10.5.2026" << true
                                  << QStringLiteral("登记日期格式不对，格式如：2028-09-01");
        QTest::newRow("bad start") << "eksrq" << "x" << false
                                   << QStringLiteral("租赁开始日期格式不对，格式如：2028-09-01");
        QTest::newRow("tax rate") << "Edit25" << "abc" << true << QStringLiteral("税率不是有效的数字！");
        QTest::newRow("discount amount") << "eyhje" << "abc" << false << QStringLiteral("优惠金额不是有效的数字！");
    }

    void badHeaderValuesStopThePrint()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, deliveryNote);
        QFETCH(QString, message);
        PrintShop shop;
        // This row stands for the last print. Finding it alone in tb_khb afterwards shows that
        // staging was neither emptied nor filled.
        dbhouse->adobd.execute("insert into tb_khb (zdjh) values ('LAST_1')");
        Editor editor;
        TFormxzck &f = editor.form;
        writeSlip(f);
        // The field is found by its object name, so the names in the data rows must match the
        // widgets. It is set after writeSlip, so nothing filled in there can overwrite the bad
        // value.
        f.findChild<QLineEdit *>(field)->setText(value);
        ScriptedResponder responder;
        PdfPreview preview;
        (deliveryNote ? f.MenuItem3 : f.MenuItem1)->trigger();
        QCOMPARE(responder.texts(), QStringList{message});
        QCOMPARE(preview.shown, 0);
        QCOMPARE(column(staged("tb_khb"), "zdjh"), QStringList{"LAST_1"});
        // The typed lines occupy three of the 100 blank rows, so an untouched grid counts 100 and
        // a printed one 103. Without a khbh on any row, the lines have not been stamped for
        // printing either.
        QCOMPARE(count("dd_ckmxbls"), 100);
        QCOMPARE(count("dd_ckmxbls", "khbh is not null"), 0);
        QCOMPARE(count("x_qtfylsb"), 30);
    }

    // A statement failing midway takes the whole print back: the working
    // copy and the staging tables stay as they were.
    void aFailingPrintChangesNothing()
    {
        PrintShop shop;
        dbhouse->adobd.execute("insert into tb_khb (zdjh) values ('LAST_1')");
        Editor editor;
        TFormxzck &f = editor.form;
        writeSlip(f);
        // Renaming the table makes the statement on tb_mxb fail inside the running print without
        // any hook in the program. It is renamed back before the checks, which need the table
        // again for the second print.
        dbhouse->adobd.execute("alter table tb_mxb rename to tb_mxb_away");
        ScriptedResponder responder;
        PdfPreview preview;
        f.MenuItem1->trigger();
        QCOMPARE(preview.shown, 0);
        QCOMPARE(responder.requests.size(), 1);
        QVERIFY(responder.requests.last().detail.contains("tb_mxb"));
        dbhouse->adobd.execute("alter table tb_mxb_away rename to tb_mxb");
        QCOMPARE(column(staged("tb_khb"), "zdjh"), QStringList{"LAST_1"});
        QCOMPARE(count("dd_ckmxbls"), 100);
        QCOMPARE(count("dd_ckmxbls", "khbh is not null or zdjh is not null"), 0);
        QCOMPARE(count("x_qtfylsb"), 30);
        QCOMPARE(dbhouse->qckbd->recordCount(), 100);
        // A second print has to succeed: it would not if the failed one had left its transaction
        // open or the lines half changed.
        f.MenuItem1->trigger();
        QCOMPARE(preview.shown, 1);
        QCOMPARE(staged("tb_mxb").size(), 3);
    }

    // A template that is not there is named in a message; the grid gets its
    // blank rows back all the same.
    void aMissingTemplateIsReported()
    {
        PrintShop shop;
        // Only the delivery note's template is removed, and that is the one printed below.
        QVERIFY(QFile::remove(shop.fixture.file("report/sdgck1w_fh.rmf")));
        Editor editor;
        TFormxzck &f = editor.form;
        writeSlip(f);
        ScriptedResponder responder;
        PdfPreview preview;
        f.MenuItem3->trigger();
        QCOMPARE(preview.shown, 0);
        QCOMPARE(responder.requests.size(), 1);
        QVERIFY(responder.lastText().contains("sdgck1w_fh.rmf"));
        // Unlike a failing statement, a missing template does not take the staging back: the
        // header stays and the rows count 103 and 32, as after a finished print.
        QCOMPARE(staged("tb_khb").size(), 1);
        QCOMPARE(count("dd_ckmxbls"), 103);
        QCOMPARE(count("x_qtfylsb"), 32);
    }

    // A program folder without report/ prints with the templates shipped
    // beside the program; designing one puts it into the program folder,
    // where an edited template stays.
    void aProgramFolderWithoutTemplatesUsesTheShippedOnes()
    {
        PrintShop shop;
        QVERIFY(QDir(shop.fixture.file("report")).removeRecursively());
        // The shipped path is not tied to the fixture and would reach into the tests that follow,
        // so it is cleared again further down.
        ProgramFolder::setShippedPath(QStringLiteral(CHENGHE_SOURCE_DIR));
        Editor editor;
        TFormxzck &f = editor.form;
        writeSlip(f);
        ScriptedResponder responder;
        PdfPreview preview;
        f.MenuItem1->trigger();
        QCOMPARE(preview.shown, 1);
        QVERIFY(!preview.pages.isEmpty());
        QVERIFY2(preview.pages.first().contains(QStringLiteral("租赁业务单")), qPrintable(preview.pages.first()));
        // Printing reads the shipped template where it lies and leaves no copy behind; only
        // designing does that.
        QVERIFY(!QFileInfo::exists(shop.fixture.file("report/sdgck1w.rmf")));

        // A file with contents of its own takes the place of the edited template. If designing
        // copied the shipped one over it, the comparison at the end would fail. The folder has to
        // be made anew, as it was removed above.
        QFile edited(shop.fixture.file("report/sdgck1w_fh.rmf"));
        QVERIFY(QDir().mkpath(shop.fixture.file("report")));
        QVERIFY(edited.open(QIODevice::WriteOnly));
        edited.write("<report/>");
        edited.close();
        QStringList designed;
        // The responder receives the file in place of a designer window. It holds a reference to
        // `designed`, so it must be taken off before that list goes out of scope.
        Report::setDesignResponder([&](const QString &file) { designed << file; });
        f.N5->trigger();
        f.N7->trigger();
        Report::setDesignResponder({});
        ProgramFolder::setShippedPath({});
        QCOMPARE(designed, (QStringList{ProgramFolder::file("report/sdgck1w.rmf"),
                                        ProgramFolder::file("report/sdgck1w_fh.rmf")}));
        QVERIFY(QFileInfo::exists(shop.fixture.file("report/sdgck1w.rmf")));
        // The file is opened anew, so what is compared is its state on disk after the design.
        QVERIFY(edited.open(QIODevice::ReadOnly));
        QCOMPARE(edited.readAll(), QByteArray("<report/>"));
    }

    // 打印预览 and 业务单报表设计 offer their menus; the designs open the
    // templates beside the program and stage nothing.
    void theMenusAndTheDesigns()
    {
        PrintShop shop;
        Editor editor;
        TFormxzck &f = editor.form;
        // The click returns with the menu still open, which lets the test look at it. Each menu is
        // hidden before the other button is clicked.
        f.BitBtn5->click();
        QVERIFY(f.popdy->isVisible());
        QCOMPARE(f.popdy->actions().size(), 3);
        QCOMPARE(f.MenuItem1->text(), QStringLiteral("打印业务单"));
        QCOMPARE(f.MenuItem3->text(), QStringLiteral("打印发货单"));
        f.popdy->hide();
        f.BitBtn8->click();
        QVERIFY(f.popsj->isVisible());
        QCOMPARE(f.N5->text(), QStringLiteral("设计业务单"));
        QCOMPARE(f.N7->text(), QStringLiteral("设计发货单"));
        f.popsj->hide();

        QStringList designed;
        Report::setDesignResponder([&](const QString &file) { designed << file; });
        f.N5->trigger();
        f.N7->trigger();
        Report::setDesignResponder({});
        QCOMPARE(designed, (QStringList{ProgramFolder::file("report/sdgck1w.rmf"),
                                        ProgramFolder::file("report/sdgck1w_fh.rmf")}));
        // This shop has printed nothing, so an empty tb_khb and the 100 blank rows show that
        // designing skips the staging altogether.
        QCOMPARE(staged("tb_khb").size(), 0);
        QCOMPARE(count("dd_ckmxbls"), 100);
    }
};

// A class with Q_OBJECT declared in a .cpp file needs its .moc file included after it, or its
// meta-object code is missing when linking.
CHENGHE_DB_TEST_MAIN(TestSlipPrint)
#include "tst_slipprint.moc"
