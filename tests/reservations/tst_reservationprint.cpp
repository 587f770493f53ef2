/*
 * Fills in a reservation in its editor, triggers the print and design menu items and compares
 * three places: the rows staged for the templates, the text of the previewed pages and the
 * editor's working tables. Staging tables are read through adobd, the stored reservation tables
 * through adoconn, where a print must leave nothing. A printing test sets up the shop and its
 * templates, then the editor and its input, then the preview that catches the pages, mostly with a
 * responder that records messages. Both have to be in place before the menu item is triggered.
 */
#include "core/CommonFuncs.h"
#include "core/Global.h"
#include "core/dbware.h"
#include "pdfpreview.h"
#include "platform/base/programfolder.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"
#include "reservationeditor.h"
#include "reservations/xzgkdd.h"
#include "responder.h"
#include "testmain.h"
#include "tests/slips/editordriver.h"
#include "tests/slips/slipeditor.h"
#include "tests/slips/sliptest.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>

#include <tuple>

using namespace SlipTest;
using namespace EditorDriver;
using namespace ReservationTest;

namespace {

// The number expected on the prints. No test types it, so it has to come from the editor; the page
// groups add _1, _2 to it.
const QString Number = "DD2605100010001";

// A shop with the own company and the program's templates beside the program.
struct PrintShop : Shop
{
    // Shop is built before this body runs, so its fixture folder and database already exist here.
    // sdgck1wdd.rmf is the template of the reservation and stpt2.rmf that of the deposit receipt;
    // the design test expects the same two paths.
    PrintShop()
    {
        QDir().mkpath(fixture.file("report"));
        for (const char *name : {"sdgck1wdd.rmf", "stpt2.rmf"})
            QFile::copy(QStringLiteral(CHENGHE_SOURCE_DIR "/report/") + name,
                        fixture.file(QStringLiteral("report/") + name));
        // Without a where clause this names whatever company rows the table holds. The name has to
        // turn up again in gsmc of the staged header and on the printed pages.
        dbhouse->adoconn.execute("update dd_yfgsmcb set gsmc= :m, gsdh= :h, gsdz= :z",
                                 {{"m", QStringLiteral("澄禾演出服装")}, {"h", "0571-1234567"},
                                  {"z", QStringLiteral("文化路1号")}});
    }
};

// 张三, a member at 8.5 tenths, reserves three goods for 3 days from
// 2026-05-20 with a deposit of 200; two fees.
void writeReservation(TFormxzckdd &f, const QString &customer = "K001")
{
    takeCustomer(f, customer);
    f.Edit22->setText(QStringLiteral("周年演出"));
    f.ComboBox4->setEditText(QStringLiteral("王经理"));
    f.Edit17->setText("13900001111");
    f.Edit20->setText(QStringLiteral("加急"));
    f.Edit23->setText("3");
    f.eksrq->setText("2026-05-20");
    f.edjje->setText("200");
    // Line amounts are pieces by price by days: 2 x 12.5 x 3 = 75, then 1 x 20 x 3 = 60 and 3 x 8
    // x 3 = 72, together 207 for 6 pieces. The first line alone names a warehouse, which the print
    // has to drop.
    typeLine(0, {{"spbh", "80001"}, {"spmc", QStringLiteral("上衣")}, {"xhgg", "M"}, {"dw", QStringLiteral("件")},
                 {"sl", 2}, {"dj", 12.5}, {"ts", 3}, {"ckmc", QStringLiteral("总仓")}});
    typeLine(1, {{"spbh", "80002"}, {"spmc", QStringLiteral("裤子")}, {"sl", 1}, {"dj", 20}, {"ts", 3}});
    typeLine(2, {{"spbh", "80003"}, {"spmc", QStringLiteral("帽子")}, {"sl", 3}, {"dj", 8}, {"ts", 3}});
    // The fees make 120.5. For K001 the discount covers them too: (207 + 120.5) x 0.85 = 278.375,
    // which the editor holds as 278.38.
    typeFee(0, {{"fymc", QStringLiteral("运费")}, {"je", 100}});
    typeFee(1, {{"fymc", QStringLiteral("清洗费")}, {"je", 20.5}});
    // The tax is taken on the rounded 278.38, giving 16.7028 and a total of 295.0828.
    f.Edit25->setText("0.06");
}

QList<QVariantMap> staged(const QString &table)
{
    // Reads the local database, where the prints stage their rows; storedCount asks the other
    // connection, so the two cannot stand in for each other.
    return read(dbhouse->adobd, "select * from " + table);
}

int storedCount(const QString &table)
{
    return dbhouse->adoconn.scalar("select count(*) from " + table).toInt();
}

// `lines` working lines of one piece each at 2, and nothing else.
void fillLines(TFormxzckdd &f, int lines)
{
    Connection &local = dbhouse->adobd;
    // Takes the editor's blank rows away as well, so the table holds exactly `lines` rows
    // afterwards. The number is read from Edit2, which must be filled by then.
    local.execute("delete from dd_ckmxblsdd");
    Transaction transaction(local);
    // Pieces, price and days are 1, 2 and 1, so je is 2 and the total is twice the number of
    // lines: 562 for 281. The goods get different codes and names, which keeps the lines distinct.
    for (int i = 1; i <= lines; ++i)
        local.execute("insert into dd_ckmxblsdd (xsdh, spbh, spmc, sl, dj, ts, je) values (:x, :b, :m, 1, 2, 1, 2)",
                      {{"x", f.Edit2->text()}, {"b", QString::number(80000 + i)},
                       {"m", QStringLiteral("演出服%1号").arg(i)}});
    transaction.commit();
    // The rows were written past the editor's dataset, which has to be opened again to hold them.
    ReopenWorkingTable(f.kind().lines);
}

}

class TestReservationPrint : public QObject
{
    Q_OBJECT

private slots:
    // The reservation prints from the working copy, saved or not: one
    // document per page group, each with the whole reservation's totals, the
    // line total in capitals, the fees, the member's discount and the planned
    // start, no deposit; the lines without a warehouse. Afterwards the grids
    // hold the printed rows and 100 and 30 blank ones, a second print gives
    // the same, and nothing is stored.
    void aReservationPrintsInPageGroups()
    {
        PrintShop shop;
        // Two lines to a group, so the three goods make two groups: 上衣 and 裤子 in the first, 帽子
        // alone in the second.
        Settings->strdyhs = "2";
        ReservationEditor editor;
        TFormxzckdd &f = editor.form;
        writeReservation(f);
        ScriptedResponder responder;
        PdfPreview preview;
        f.MenuItem1->trigger();
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(preview.shown, 1);

        // The amounts print rounded to cents, as the editor shows them they are not.
        QCOMPARE((QStringList{f.eyhhje->text(), f.Edit26->text(), f.Edit27->text()}),
                 (QStringList{"278.38", "16.7028", "295.0828"}));
        const QList<QVariantMap> headers = staged("tb_khb");
        // One header for each group, told apart by zdjh, while ddbh keeps the plain number. Both
        // headers are held against the same values below, so a group that summed just its own
        // lines would fail.
        QCOMPARE(column(headers, "zdjh"), (QStringList{Number + "_1", Number + "_2"}));
        for (const QVariantMap &h : headers) {
            // Tax 16.7028 and total 295.0828 arrive here as 16.7 and 295.08. The deposit of 200
            // was typed in, yet djje has to stay empty.
            const QMap<QString, QString> expected = {
                {"ddbh", Number}, {"khbh", "K001"}, {"khmc", QStringLiteral("张三")}, {"pyzjh", ""},
                {"ywy", QStringLiteral("王经理")}, {"ddsl", "6.00"}, {"ddje", "207.00"}, {"drq", "2026-05-10"},
                {"czy", QStringLiteral("管理员")}, {"bzsm", QStringLiteral("加急")},
                {"jedx", QStringLiteral("贰佰零柒元整")}, {"gsmc", QStringLiteral("澄禾演出服装")},
                {"slz", "0.06"}, {"se", "16.7"}, {"jshjje", "295.08"},
                {"qtfysm", QStringLiteral("运费(100);清洗费(20.5);")}, {"qtje", "120.5"},
                {"xmmc", QStringLiteral("周年演出")}, {"xmfzrdh", "13900001111"}, {"ts", "3"},
                {"sffy", QStringLiteral("是")}, {"fydj", QStringLiteral("金卡")}, {"ydjhksrq", "2026-05-20"},
                {"yhhje", "278.38"}, {"zk", "8.5"}, {"hjyskje", ""}, {"djje", ""}};
            // Values are compared as text, so a number with the wrong decimals fails as well:
            // 207.00 is not 207. The message names the column, since the loop would otherwise hide
            // which one differs.
            for (auto it = expected.cbegin(); it != expected.cend(); ++it)
                QVERIFY2(DataSet::textOf(h.value(it.key())) == it.value(),
                         qPrintable(it.key() + ": " + DataSet::textOf(h.value(it.key()))));
        }
        const QList<QVariantMap> lines = staged("tb_mxb");
        QCOMPARE(column(lines, "ixh"), (QStringList{"1", "2", "3"}));
        QCOMPARE(column(lines, "ddbh"), QStringList(3, Number));
        // The line numbers run on over the groups, and these amounts add up to the 207.00 in both
        // headers.
        QCOMPARE(column(lines, "ddje"), (QStringList{"75.00", "60.00", "72.00"}));

        QCOMPARE(preview.pages.size(), 2);
        for (const QString &page : preview.pages) {
            for (const QString &shown :
                 {QStringLiteral("租赁预定单"), QStringLiteral("单号：") + Number, QStringLiteral("客户名称：张三"),
                  QStringLiteral("预计开始日期：2026-05-20"), QStringLiteral("其他费用：运费(100);清洗费(20.5);"),
                  QStringLiteral("折扣：8.5"), QStringLiteral("澄禾演出服装")})
                QVERIFY2(page.contains(shown), qPrintable(shown + "\n" + page));
            // Looks for the total line as a whole: the amount in capitals, one more entry and the
            // figure must follow one another. Finding them scattered over the page would not prove
            // that they stand in one line.
            QVERIFY2(QRegularExpression(QStringLiteral(R"(合计\s+金额合计大写：贰佰零柒元整\s+\S+\s+207\.00)"))
                         .match(page).hasMatch(),
                     qPrintable(page));
            QVERIFY(!page.contains(QStringLiteral("定金")));
        }
        QVERIFY(preview.pages[1].contains(QStringLiteral("帽子")) && !preview.pages[0].contains(QStringLiteral("帽子")));

        // The table had 100 rows with the three goods among them; now it has the three printed
        // rows and 100 blank ones. The fees go from 30 to 32 in the same way.
        QCOMPARE(count("dd_ckmxblsdd"), 103);
        // The printed rows now carry the customer code, and the warehouse 总仓 of the first one is
        // gone.
        QCOMPARE(count("dd_ckmxblsdd", "khbh = 'K001' and ckmc = ''"), 3);
        QCOMPARE(count("x_qtfylsbdd"), 32);
        // The datasets behind the grids must have been opened again, or they would still show the
        // counts from before the print.
        QCOMPARE(dbhouse->qckbd->recordCount(), 103);
        QCOMPARE(dbhouse->qqtls->recordCount(), 32);
        for (const char *table : {"dd_ddhzb", "dd_ddmxb", "x_qtfybdd"})
            QCOMPARE(storedCount(table), 0);

        // The second print starts from 103 rows, not 100. Equal counts afterwards show that the
        // blank rows are filled up anew and not added on top, and that the staged lines are
        // replaced.
        f.MenuItem1->trigger();
        QCOMPARE(preview.shown, 2);
        QCOMPARE(staged("tb_mxb").size(), 3);
        QCOMPARE(count("dd_ckmxblsdd"), 103);
        QCOMPARE(count("x_qtfylsbdd"), 32);
    }

    // Every amount the reservation prints is the decimal the editor holds (a
    // fee total the exact sum of the fees) rounded once to cents, halves
    // away from zero, and staged so that the template has nothing left to round.
    void printedAmountsAreRoundedOnce_data()
    {
        QTest::addColumn<QStringList>("fees");
        QTest::addColumn<double>("price");   // of the one line, 1 piece for 1 day
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("feeTotal");
        // 0.6 + 2.075 is 2.675, a tie that goes up to 2.68. As a double 2.675 lies just below the
        // tie, so rounding the binary value would give 2.67; 1.005 in the next row behaves the
        // same way.
        QTest::newRow("0.6 + 2.075 beside 10") << QStringList{"0.6", "2.075"} << 10.0 << "0" << "" << "2.68";
        QTest::newRow("1 + 0.005") << QStringList{"1", "0.005"} << 10.0 << "0" << "" << "1.01";
        // The exact sum is 3.335 and gives 3.34; rounding each fee to 0.33 first would end at
        // 3.30.
        QTest::newRow("ten of 0.3335") << QStringList(10, "0.3335") << 10.0 << "0" << "" << "3.34";
        // Rounding in two steps would go from 2.6745 to 2.675 and on to 2.68; once to cents it is
        // 2.67.
        QTest::newRow("a fourth decimal below a tie") << QStringList{"2.6745"} << 10.0 << "0" << "" << "2.67";
        // 10.25 x 0.06 is 0.615, so here the tax itself falls on half a cent. Without fees the fee
        // total is 0.00.
        QTest::newRow("a tax on a tie") << QStringList{} << 10.25 << "0.06" << "" << "0.00";
        QTest::newRow("a discount on a tie") << QStringList{"0.5"} << 20.0 << "0.06" << "0.005" << "0.50";
    }

    void printedAmountsAreRoundedOnce()
    {
        QFETCH(QStringList, fees);
        QFETCH(double, price);
        QFETCH(QString, rate);
        QFETCH(QString, discount);
        QFETCH(QString, feeTotal);
        PrintShop shop;
        ReservationEditor editor;
        TFormxzckdd &f = editor.form;
        takeCustomer(f, "K002");
        f.eksrq->setText("2026-05-20");
        typeLine(0, {{"spmc", QStringLiteral("上衣")}, {"sl", 1}, {"dj", price}, {"ts", 1}});
        // Adds the fees as whole numbers taken from their text, so the sum has no binary error,
        // while the editor gets the same fees as doubles.
        qint64 feeUnits = 0;
        for (int i = 0; i < fees.size(); ++i) {
            typeFee(i, {{"fymc", QStringLiteral("费用%1").arg(i + 1)}, {"je", fees.at(i).toDouble()}});
            feeUnits += UnitsOf(fees.at(i));
        }
        // Holds the expected text of the data row against exact arithmetic before the print is
        // measured by it.
        QCOMPARE(CentsText(feeUnits), feeTotal);
        f.Edit25->setText(rate);
        f.eyhje->setText(discount);
        ScriptedResponder responder;
        PdfPreview preview;
        f.MenuItem1->trigger();
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(preview.shown, 1);

        // Checks the staged header and the page against the same figures; an empty text means that
        // no figure differs. value(0) gives an empty entry instead of failing when nothing was
        // staged or shown.
        const QString misprinted =
            MisprintedFigure(staged("tb_khb").value(0), preview.pages.value(0), SharedPrintedFigures(f, feeTotal));
        QVERIFY2(misprinted.isEmpty(), qPrintable(misprinted));
    }

    // 281 lines at strdyhs 280 give two groups that carry the totals of all
    // 281 lines, numbered 1 to 281 across them.
    void manyLinesPrintInTwoGroups()
    {
        PrintShop shop;
        // One line fewer than the reservation has, so the second group holds a single line: the
        // smallest group that still has to carry the totals of all lines.
        Settings->strdyhs = "280";
        ReservationEditor editor;
        TFormxzckdd &f = editor.form;
        takeCustomer(f, "K002");
        fillLines(f, 281);
        PdfPreview preview;
        f.MenuItem1->trigger();
        QCOMPARE(preview.shown, 1);
        const QList<QVariantMap> headers = staged("tb_khb");
        QCOMPARE(column(headers, "zdjh"), (QStringList{Number + "_1", Number + "_2"}));
        // 281 lines at 2 each make 562.00 in both headers, not 560.00 and 2.00.
        QCOMPARE(column(headers, "ddje"), QStringList(2, "562.00"));
        QCOMPARE(column(headers, "zk"), QStringList(2, ""));   // no member, no discount
        const QStringList numbers = column(staged("tb_mxb"), "ixh");
        QCOMPARE(numbers.size(), 281);
        QCOMPARE(numbers.last(), QString("281"));
        // The working line itself is stamped with its group, and just one of them may belong to
        // the second.
        QCOMPARE(count("dd_ckmxblsdd", "zdjh = '" + Number + "_2'"), 1);
    }

    // Each of these stops the print with its message before anything is
    // staged: the staging tables keep the last print, the working copy its
    // lines unstamped and its blank rows.
    void badHeaderValuesStopThePrint_data()
    {
        // The field is the object name of a line edit on the form, which the test looks up with
        // findChild. Each row spoils one value of an otherwise complete reservation, so exactly
        // one message can be expected.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("no date") << "Edit1" << "" << QStringLiteral("日期不能为空！");
        QTest::newRow("no number") << "Edit2" << "" << QStringLiteral("订单号不能为空！");
        QTest::newRow("no customer code") << "Edit21" << "" << QStringLiteral("客户编号不能为空！");
        QTest::newRow("bad date") << "Edit1" << "10.5.2026" << QStringLiteral("登记日期格式不对，格式如：2028-09-01");
        QTest::newRow("no planned start") << "eksrq" << "" << QStringLiteral("预定计划开始日期不能为空！");
        // Written in the right form, but February 2026 has 28 days: the form of the text alone
        // must not be enough.
        QTest::newRow("bad planned start")
            << "eksrq" << "2026-02-30" << QStringLiteral("预定计划开始日期格式不对，格式如：2028-09-01");
        QTest::newRow("tax rate") << "Edit25" << "abc" << QStringLiteral("税率不是有效的数字！");
        QTest::newRow("discount amount") << "eyhje" << "1.5.2" << QStringLiteral("优惠金额不是有效的数字！");
    }

    void badHeaderValuesStopThePrint()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        PrintShop shop;
        // Marks of an earlier print. A print that clears the staging tables before it has checked
        // the header would lose them.
        dbhouse->adobd.execute("insert into tb_khb (zdjh) values ('LAST_1')");
        dbhouse->adobd.execute("insert into tb_mxb (zdjh) values ('LAST_1')");
        ReservationEditor editor;
        TFormxzckdd &f = editor.form;
        writeReservation(f);
        f.findChild<QLineEdit *>(field)->setText(value);
        ScriptedResponder responder;
        PdfPreview preview;
        f.MenuItem1->trigger();
        QCOMPARE(responder.texts(), QStringList{message});
        QCOMPARE(preview.shown, 0);
        QCOMPARE(column(staged("tb_khb"), "zdjh"), QStringList{"LAST_1"});
        QCOMPARE(column(staged("tb_mxb"), "zdjh"), QStringList{"LAST_1"});
        // Still 100 rows with three of them filled; a print that went through would leave 103.
        QCOMPARE(count("dd_ckmxblsdd"), 100);
        QCOMPARE(count("dd_ckmxblsdd", "spmc <> ''"), 3);
        // A successful print writes both columns into the lines, so one filled value would show
        // that stamping had begun before the check.
        QCOMPARE(count("dd_ckmxblsdd", "khbh is not null or zdjh is not null"), 0);
        QCOMPARE(count("x_qtfylsbdd"), 30);
        QCOMPARE(dbhouse->qckbd->recordCount(), 100);
    }

    // A statement failing midway takes the whole print back.
    void aFailingPrintChangesNothing()
    {
        PrintShop shop;
        dbhouse->adobd.execute("insert into tb_khb (zdjh) values ('LAST_1')");
        ReservationEditor editor;
        TFormxzckdd &f = editor.form;
        writeReservation(f);
        // The header values are good, so the print gets past its checks and fails at a statement
        // that needs this table.
        dbhouse->adobd.execute("alter table tb_mxb rename to tb_mxb_away");
        ScriptedResponder responder;
        PdfPreview preview;
        f.MenuItem1->trigger();
        // Renamed back before the checks, because a QCOMPARE that fails returns at once and would
        // leave the table under its other name.
        dbhouse->adobd.execute("alter table tb_mxb_away rename to tb_mxb");
        QCOMPARE(preview.shown, 0);
        // Just the number of messages is checked, as the text comes from the failing statement.
        QCOMPARE(responder.requests.size(), 1);
        // The old header must be back and no new one beside it, which shows that the staging was
        // undone along with the stamps and the added rows.
        QCOMPARE(column(staged("tb_khb"), "zdjh"), QStringList{"LAST_1"});
        QCOMPARE(count("dd_ckmxblsdd"), 100);
        QCOMPARE(count("dd_ckmxblsdd", "khbh is not null or zdjh is not null"), 0);
        QCOMPARE(count("x_qtfylsbdd"), 30);
        QCOMPARE(dbhouse->qckbd->recordCount(), 100);
    }

    // The deposit prints as typed, its amount in capitals, on a receipt of
    // its own; the working copy stays as it is and nothing is stored.
    void theDepositReceipt_data()
    {
        // The second customer is no member and the amount has a gap and no whole figure: 1005.5
        // needs 零 for the missing hundreds and tens, and ends in 伍角 instead of 整.
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("deposit");
        QTest::addColumn<QString>("capitals");
        QTest::newRow("member, whole amount") << "K001" << "200" << QStringLiteral("贰佰元整");
        QTest::newRow("no member, cents") << "K002" << "1005.5" << QStringLiteral("壹仟零伍元伍角");
    }

    void theDepositReceipt()
    {
        QFETCH(QString, customer);
        QFETCH(QString, deposit);
        QFETCH(QString, capitals);
        PrintShop shop;
        // An older receipt, which has to be gone afterwards: the print expects a single staged
        // row.
        dbhouse->adobd.execute("insert into x_hkdyb (djh) values ('LAST')");
        ReservationEditor editor;
        TFormxzckdd &f = editor.form;
        writeReservation(f, customer);
        f.edjje->setText(deposit);
        ScriptedResponder responder;
        PdfPreview preview;
        f.MenuItem3->trigger();
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(preview.shown, 1);
        const QList<QVariantMap> receipts = staged("x_hkdyb");
        QCOMPARE(receipts.size(), 1);
        const QVariantMap &r = receipts.first();
        QCOMPARE(AmountInCapitals(deposit), capitals);
        const QStringList values = {DataSet::textOf(r.value("drq")), DataSet::textOf(r.value("dwmc")),
                                    DataSet::textOf(r.value("khbh")), DataSet::textOf(r.value("djh")),
                                    DataSet::textOf(r.value("je")),   DataSet::textOf(r.value("jedx")),
                                    DataSet::textOf(r.value("zy")),   DataSet::textOf(r.value("czy")),
                                    DataSet::textOf(r.value("sffy")), DataSet::textOf(r.value("skfs")),
                                    DataSet::textOf(r.value("cn")),   DataSet::textOf(r.value("fydj")),
                                    DataSet::textOf(r.value("qje")),  DataSet::textOf(r.value("hje"))};
        // je is staged as typed, 1005.5, while the page below shows two decimals, ￥1005.50. fydj
        // stays empty for the member too, unlike in the reservation print.
        QCOMPARE(values, (QStringList{"2026-05-10", f.Edit3->text(), customer, Number, deposit, capitals,
                                      QStringLiteral("产品预定租赁定金"), QStringLiteral("管理员"), f.esffy->text(),
                                      "", "", "", "0", "0"}));
        QCOMPARE(preview.pages.size(), 1);
        const QString page = preview.pages.first();
        for (const QString &shown :
             {QStringLiteral("定金收据"), QStringLiteral("预定单号：") + Number, QStringLiteral("日期：2026-05-10"),
              f.Edit3->text(), QStringLiteral("产品预定租赁定金"), capitals,
              QStringLiteral("￥") + QString::number(deposit.toDouble(), 'f', 2),
              QStringLiteral("收款人：管理员")})
            QVERIFY2(page.contains(shown), qPrintable(shown + "\n" + page));
        // Unlike the reservation print this one adds no blank rows and writes no customer code
        // into the lines, so the count stays at 100.
        QCOMPARE(count("dd_ckmxblsdd"), 100);
        QCOMPARE(count("dd_ckmxblsdd", "khbh is not null"), 0);
        QCOMPARE(storedCount("dd_ddhzb"), 0);
    }

    // A deposit with a third or fourth decimal prints rounded once to cents,
    // halves away from zero, its figures and capitals of that one amount.
    void theDepositReceiptRoundsOnce_data()
    {
        QTest::addColumn<QString>("deposit");
        QTest::addColumn<QString>("capitals");
        // Just below the tie as a double, so rounding the binary value would print 2.67; the
        // decimal as typed gives 2.68.
        QTest::newRow("2.675") << "2.675" << QStringLiteral("贰元陆角捌分");
        QTest::newRow("234.565") << "234.565" << QStringLiteral("贰佰叁拾肆元伍角柒分");
        // Exactly a tie in binary as well, so this row tests the rule itself: away from zero gives
        // 0.13, where rounding to the even digit would give 0.12.
        QTest::newRow("0.125, a tie in binary too") << "0.125" << QStringLiteral("元壹角叁分");
        // Going through 1.005 first would make it 1.01; rounded once it is 1.00, and the capitals
        // end in 整.
        QTest::newRow("1.0049, below a tie") << "1.0049" << QStringLiteral("壹元整");
        QTest::newRow("1.0051") << "1.0051" << QStringLiteral("壹元零壹分");
    }

    void theDepositReceiptRoundsOnce()
    {
        QFETCH(QString, deposit);
        QFETCH(QString, capitals);
        PrintShop shop;
        ReservationEditor editor;
        TFormxzckdd &f = editor.form;
        writeReservation(f, "K002");
        f.edjje->setText(deposit);
        ScriptedResponder responder;
        PdfPreview preview;
        f.MenuItem3->trigger();
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(preview.shown, 1);
        // Worked out from the text and not from a double, so the expected figure is free of binary
        // error. It then serves for the staged amount and for the page, which must agree with each
        // other.
        const QString cents = CentsText(UnitsOf(deposit));
        const QVariantMap receipt = staged("x_hkdyb").value(0);
        // Compared as numbers, because the staged amount need not carry two decimals; the page is
        // checked for the exact text.
        QCOMPARE(receipt.value("je").toDouble(), cents.toDouble());
        QCOMPARE(receipt.value("jedx").toString(), capitals);
        const QString page = preview.pages.value(0);
        QVERIFY2(page.contains(QStringLiteral("￥") + cents) && page.contains(capitals), qPrintable(page));
    }

    // No receipt without a deposit, or with one that is no number; the
    // focus goes to 定金金额 and the receipt staged last stays.
    void noReceiptWithoutADeposit_data()
    {
        QTest::addColumn<QString>("deposit");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "" << QStringLiteral("金额不能为空！");
        // Zero has a message of its own, apart from the empty field, and 0.00 below must get the
        // same one: the value decides, not the text.
        QTest::newRow("zero") << "0" << QStringLiteral("定金金额为 0 不能打印");
        QTest::newRow("zero with decimals") << "0.00" << QStringLiteral("定金金额为 0 不能打印");
        // The letter O twice in place of zeros, which must be refused and not read as 2.
        QTest::newRow("no number") << "2OO" << QStringLiteral("定金金额不是有效的数字！");
    }

    void noReceiptWithoutADeposit()
    {
        QFETCH(QString, deposit);
        QFETCH(QString, message);
        PrintShop shop;
        dbhouse->adobd.execute("insert into x_hkdyb (djh) values ('LAST')");
        ReservationEditor editor;
        TFormxzckdd &f = editor.form;
        writeReservation(f);
        f.edjje->setText(deposit);
        // Puts the focus elsewhere first, so that finding it in edjje at the end proves that the
        // refused print moved it.
        f.Edit3->setFocus();
        ScriptedResponder responder;
        PdfPreview preview;
        f.MenuItem3->trigger();
        QCOMPARE(responder.texts(), QStringList{message});
        QCOMPARE(preview.shown, 0);
        QCOMPARE(column(staged("x_hkdyb"), "djh"), QStringList{"LAST"});
        QCOMPARE(QApplication::focusWidget(), f.edjje);
    }

    // 打印预览 and 报表设计 offer their menus; the designs open the templates
    // in the program folder and stage nothing.
    void theMenusAndTheDesigns()
    {
        PrintShop shop;
        ReservationEditor editor;
        TFormxzckdd &f = editor.form;
        f.BitBtn5->click();
        QVERIFY(f.popdy->isVisible());
        QCOMPARE(f.MenuItem1->text(), QStringLiteral("打印定单"));
        QCOMPARE(f.MenuItem3->text(), QStringLiteral("打印定金收据"));
        // Closed again before the next button is clicked, so that the second menu is tested on its
        // own.
        f.popdy->hide();
        f.BitBtn8->click();
        QVERIFY(f.popsj->isVisible());
        QCOMPARE(f.N5->text(), QStringLiteral("设计预定单"));
        QCOMPARE(f.N7->text(), QStringLiteral("设计定金打印格式"));
        f.popsj->hide();

        QStringList designed;
        // Receives the template path when a design is asked for. It holds a reference to the local
        // list, so it must not outlive this function.
        Report::setDesignResponder([&](const QString &file) { designed << file; });
        f.N5->trigger();
        f.N7->trigger();
        // Taken out before the comparisons, because a QCOMPARE that fails returns at once and
        // would leave a responder pointing at a list that is gone.
        Report::setDesignResponder({});
        QCOMPARE(designed, (QStringList{ProgramFolder::file("report/sdgck1wdd.rmf"),
                                        ProgramFolder::file("report/stpt2.rmf")}));
        // Both staging tables stay empty and the working lines keep their 100 rows, so opening a
        // design has not run the print behind it.
        QCOMPARE(staged("tb_khb").size(), 0);
        QCOMPARE(staged("x_hkdyb").size(), 0);
        QCOMPARE(count("dd_ckmxblsdd"), 100);
    }
};

CHENGHE_DB_TEST_MAIN(TestReservationPrint)
#include "tst_reservationprint.moc"
