/*
 * Checks the printing of a stock transfer from the editor: the working lines are copied to the
 * local staging tables tb_mxb and tb_khb, and the template db.rmf turns these into a preview whose
 * page texts are captured. A transfer is staged without prices, amounts or an amount in words, and
 * is cut into sheets of 200 lines. The shop comes first, then the editor and its lines, then the
 * preview and the responder, and last the click on BitBtn5. Refused prints must leave an earlier
 * staging row and the grid untouched.
 */
#include "pdfpreview.h"
#include "platform/report/report.h"
#include "responder.h"
#include "testmain.h"
#include "transfertest.h"

#include <QDir>
#include <QFile>

using namespace TransferTest;

namespace {

// The shop with the own company and the program's transfer template; the
// print settings ask for 280 lines a page, which a transfer ignores.
struct PrintShop : Shop
{
    PrintShop()
    {
        QDir().mkpath(fixture.file("report"));
        QFile::copy(QStringLiteral(CHENGHE_SOURCE_DIR "/report/db.rmf"), fixture.file("report/db.rmf"));
        shared().execute("update dd_yfgsmcb set gsmc= :m, gsdh= :h, gsdz= :z",
                         {{"m", QStringLiteral("澄禾演出服装")}, {"h", "0571-1234567"}, {"z", QStringLiteral("文化路1号")}});
        Settings->strdyhs = "280";
    }
};

// A column of a staging table, as text, in iid order.
QStringList staged(const QString &table, const QString &column)
{
    // Sorted by rowid, so a position in the result is a position in the staging table; the sheet
    // checks count on that. The query lives in the loop header and is gone when the loop ends, so
    // it does not keep the table busy for the next print.
    QStringList values;
    for (QSqlQuery rows = dbhouse->adobd.run("select " + column + " from " + table + " order by rowid"); rows.next();)
        values << rows.value(0).toString();
    return values;
}

// `count` working lines of one piece each, and nothing else.
void fillLines(TFormxzdb &f, int count)
{
    Connection &local = dbhouse->adobd;
    // Clears the editor's lines by SQL and writes new ones past its open table, which is why the
    // table has to be reopened at the end.
    local.execute("delete from dd_dbbls");
    Transaction transaction(local);
    for (int i = 1; i <= count; ++i)
        local.execute("insert into dd_dbbls (djh, spbh, spmc, dbsl, dbdj, dbje) values (:d, :b, :m, 1, 2, 2)",
                      {{"d", f.Edit2->text()}, {"b", QString::number(90000 + i)}, {"m", QStringLiteral("演出服%1号").arg(i)}});
    transaction.commit();
    ReopenWorkingTable(f.kind().lines);
}

}

class TestTransferPrint : public QObject
{
    Q_OBJECT

private slots:
    // The transfer prints from the working copy: quantities and line remarks,
    // no prices, both warehouses and the total; nothing is stored, no stock
    // moves, the lines stay.
    void theTransferPrintsFromTheWorkingCopy()
    {
        PrintShop shop;
        Editor editor;
        TFormxzdb &f = editor.form;
        addLine(f, "A100", QStringLiteral("长袍"), "2.5");
        // Set between the two lines, so the remark belongs to the second one only; the first is
        // staged with an empty remark.
        f.Edit15->setText(QStringLiteral("加急"));
        addLine(f, "B300", QStringLiteral("帽子A1"), "3");
        // Only the receiving warehouse is chosen. The sending one is already 总仓 in a new transfer,
        // as the staged header shows.
        f.ComboBox2->setCurrentIndex(f.ComboBox2->findText(Branch));
        f.Edit4->setText(QStringLiteral("换季"));
        PdfPreview preview;
        ScriptedResponder responder;
        f.BitBtn5->click();
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(preview.shown, 1);
        QCOMPARE(staged("tb_mxb", "spbh"), (QStringList{"A100", "B300"}));
        QCOMPARE(staged("tb_mxb", "ddsl"), (QStringList{"2.5", "3"}));
        QCOMPARE(staged("tb_mxb", "bzsm"), (QStringList{"", QStringLiteral("加急")}));
        // The grid holds prices and amounts, 10/25 and 2/6, but both are staged as 0.
        QCOMPARE(staged("tb_mxb", "dj"), (QStringList{"0", "0"}));
        QCOMPARE(staged("tb_mxb", "ddje"), (QStringList{"0", "0"}));
        QCOMPARE(staged("tb_mxb", "zdjh"), (QStringList{number(1) + "_1", number(1) + "_1"}));
        QCOMPARE(staged("tb_khb", "ddsl"), QStringList{"5.50"});
        QCOMPARE(staged("tb_khb", "ddje"), QStringList{"0"});
        QCOMPARE(staged("tb_khb", "jedx"), QStringList{""});
        // The two columns hold one value each; joined, they give the sending and then the
        // receiving warehouse.
        QCOMPARE(staged("tb_khb", "dcckmc") + staged("tb_khb", "drckmc"), (QStringList{Main, Branch}));

        const QString page = preview.pages.value(0);
        for (const QString &shown : {QStringLiteral("澄禾演出服装"), QStringLiteral("商品调拨单"), number(1),
                                     QStringLiteral("调出仓库：总仓"), QStringLiteral("调入仓库：分仓"),
                                     QStringLiteral("长袍"), QStringLiteral("加急"), QString("5.50"),
                                     QStringLiteral("制单：管理员")})
            QVERIFY2(page.contains(shown), qPrintable(shown + " not in:\n" + page));
        QVERIFY(!page.contains(QStringLiteral("换季")));   // the transfer's remark is not printed

        // Unlike a stock-in print, the grid is not rebuilt: the same two lines are there with
        // their prices.
        QCOMPARE(shownLines(), (QStringList{"A100 2.5 件 10/25", "B300 3 件 2/6"}));
        QCOMPARE(total(f), QString("5.5"));
        QCOMPARE(shared().scalar("select count(*) from dd_dbhzb").toInt(), 0);
        // A100 still has its 10 at 总仓, although the printed transfer sends 2.5 away.
        QCOMPARE(StockTest::quantity("A100", Main).toDouble(), 10.0);
    }

    // 201 lines: two sheets of the number, 200 lines and 1, each with the
    // total of all 201; no warehouse chosen prints none.
    void twoHundredLinesASheet()
    {
        PrintShop shop;
        Editor editor;
        TFormxzdb &f = editor.form;
        fillLines(f, 201);
        // Takes away the preselected sending warehouse. The print does not refuse this and stages
        // an empty name on both sheets.
        f.ComboBox1->setCurrentIndex(-1);
        PdfPreview preview;
        ScriptedResponder responder;
        f.BitBtn5->click();
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(staged("tb_khb", "zdjh"), (QStringList{number(1) + "_1", number(1) + "_2"}));
        QCOMPARE(staged("tb_khb", "ddsl"), (QStringList{"201.00", "201.00"}));
        QCOMPARE(staged("tb_khb", "dcckmc"), (QStringList{"", ""}));
        const QStringList groups = staged("tb_mxb", "zdjh");
        QCOMPARE(groups.size(), 201);
        // Index 199 is the 200th line and the last of sheet one. With the 280 from the settings,
        // all 201 lines would have shared one sheet.
        QCOMPARE(groups.at(199), number(1) + "_1");
        QCOMPARE(groups.at(200), number(1) + "_2");
        QCOMPARE(staged("tb_mxb", "ixh").last(), QString("201"));
        QVERIFY(preview.pages.size() >= 2);
        QVERIFY(preview.pages.last().contains(QStringLiteral("演出服201号")));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("message");
        QTest::newRow("no date") << "" << QStringLiteral("日期不能为空！");
        // Well formed but not in the calendar, so the date has to be really converted and not just
        // matched by its shape.
        QTest::newRow("not a date") << "2026-02-30" << QStringLiteral("“2026-02-30”不是有效的日期，格式如：2028-09-01");
    }

    // A refused print shows nothing and leaves the staging and the lines.
    void refusals()
    {
        QFETCH(QString, date);
        QFETCH(QString, message);
        PrintShop shop;
        Editor editor;
        TFormxzdb &f = editor.form;
        addLine(f, "A100", QStringLiteral("长袍"), "2");
        // A row left by an earlier print: it is still there afterwards only if the date is checked
        // before the staging is cleared.
        dbhouse->adobd.execute("insert into tb_khb (ddbh) values ('earlier')");
        f.Edit1->setText(date);
        PdfPreview preview;
        ScriptedResponder responder;
        f.BitBtn5->click();
        QCOMPARE(responder.texts(), QStringList{message});
        QCOMPARE(preview.shown, 0);
        QCOMPARE(staged("tb_khb", "ddbh"), QStringList{"earlier"});
        QCOMPARE(shownLines(), QStringList{"A100 2 件 10/20"});
    }
};

CHENGHE_DB_TEST_MAIN(TestTransferPrint)
#include "tst_transferprint.moc"
