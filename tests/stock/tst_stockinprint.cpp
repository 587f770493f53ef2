/*
 * Presses the print button of the stock-in editor and checks what the print leaves behind. The
 * data goes from the grid's working table dd_rkmxbls into two local staging tables, tb_mxb for the
 * lines and tb_khb for the page groups, and from there through a template into a preview whose
 * page texts are captured. Each test sets up the shop and the settings first, then the editor, and
 * creates the preview catcher before the click. The messages, the staging tables, the grid and the
 * stored stock are compared afterwards.
 */
#include "core/Global.h"
#include "pdfpreview.h"
#include "platform/report/report.h"
#include "responder.h"
#include "stockintest.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace StockInTest;

namespace {

// The shop with the own company, the program's stock-in templates, and the
// print settings the main window sets at every start.
struct PrintShop : Shop
{
    PrintShop()
    {
        // The directory has to exist first, since QFile::copy() does not create one.
        QDir().mkpath(fixture.file("report"));
        for (const char *name : {"sdgrk.rmf", "sdgrk1.rmf", "sdgrk1w.rmf", "sdgrk2.rmf", "sdgrk2w.rmf", "sdgrkw.rmf"})
            QFile::copy(QStringLiteral(CHENGHE_SOURCE_DIR "/report/") + name, fixture.file(QStringLiteral("report/") + name));
        shared().execute("update dd_yfgsmcb set gsmc= :m, gsdh= :h, gsdz= :z",
                         {{"m", QStringLiteral("澄禾演出服装")}, {"h", "0571-1234567"}, {"z", QStringLiteral("文化路1号")}});
        // strdyhs is the number of lines in a page group, strdyxz the paper layout, strdyspbh
        // whether goods codes are printed, and ss_ws the price decimals. A test that needs another
        // value sets it after this constructor has run.
        Settings->strdyhs = "280";
        Settings->strdyxz = "1";
        Settings->strdyspbh = QStringLiteral("否");
        Settings->ss_ws = "2";
    }
};

// The staging tables are in the local database behind dbhouse->adobd, not in the shared one. The
// table name goes into the SQL as it is, so pass a fixed name.
QList<QVariantMap> staged(const QString &table)
{
    return read(dbhouse->adobd, "select * from " + table);
}

QStringList columnOf(const QList<QVariantMap> &rows, const QString &field)
{
    QStringList values;
    for (const QVariantMap &row : rows)
        values << text(row.value(field));
    return values;
}

// `count` working lines of one piece each at 2, and nothing else.
void fillLines(TFormxzrk &f, int count)
{
    // The lines go in by SQL, past the table the editor has open. They carry the document number
    // from Edit2, so that they belong to this document.
    Connection &local = dbhouse->adobd;
    local.execute("delete from dd_rkmxbls");
    // One transaction for all the inserts, so that hundreds of lines do not each cost a commit of
    // their own.
    Transaction transaction(local);
    for (int i = 1; i <= count; ++i)
        local.execute("insert into dd_rkmxbls (ddbh, spbh, spmc, sl, dj, je) values (:d, :b, :m, 1, 2, 2)",
                      {{"d", f.Edit2->text()}, {"b", QString::number(90000 + i)}, {"m", QStringLiteral("演出服%1号").arg(i)}});
    transaction.commit();
    // Without reopening, the editor would still hold the rows it read before the delete.
    ReopenWorkingTable(f.kind().lines);
}

}

class TestStockInPrint : public QObject
{
    Q_OBJECT

private slots:
    // The stock-in prints from the working copy, with the document's totals
    // and the amount in capitals; afterwards the grid holds the printed
    // lines and 80 blank ones. Nothing is stored and no stock moves.
    void theStockInPrintsFromTheWorkingCopy()
    {
        PrintShop shop;
        Editor editor;
        TFormxzrk &f = editor.form;
        takeSupplier(f, "G001");
        f.Edit9->setText("CG-1");
        typeLine(0, {{"spbh", "A100"}, {"spmc", QStringLiteral("长袍")}, {"xhgg", "XL"}, {"dw", QStringLiteral("件")},
                     {"ph", "F"}, {"sl", 5}, {"dj", 10}});
        // 2.5 × 3.333 is 8.3325, staged as 8.33; with the 50 of the first line the document comes
        // to 58.33.
        typeLine(1, {{"spbh", "B300"}, {"spmc", QStringLiteral("帽子A1")}, {"sl", 2.5}, {"dj", 3.333}});
        typeLine(2, {{"sl", 4}, {"dj", 1}});   // no goods: neither printed nor counted
        PdfPreview preview;
        ScriptedResponder responder;
        f.BitBtn5->click();
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(preview.shown, 1);

        const QList<QVariantMap> printed = staged("tb_mxb");
        QCOMPARE(columnOf(printed, "spmc"), (QStringList{QStringLiteral("长袍"), QStringLiteral("帽子A1")}));
        // In the line table ddbh holds the text typed into Edit9, while in the group table below
        // the same column holds the document's own number.
        QCOMPARE(columnOf(printed, "ddbh"), (QStringList{"CG-1", "CG-1"}));
        QCOMPARE(columnOf(printed, "ddsl"), (QStringList{"5", "2.5"}));
        QCOMPARE(columnOf(printed, "dj"), (QStringList{"10.00", "3.33"}));
        QCOMPARE(columnOf(printed, "ddje"), (QStringList{"50.00", "8.33"}));
        QCOMPARE(columnOf(printed, "ixh"), (QStringList{"1", "2"}));
        // The document number and the page group, joined by an underscore. The group rows carry
        // the same key, which ties the lines to their group.
        QCOMPARE(columnOf(printed, "zdjh"), (QStringList{number(1) + "_1", number(1) + "_1"}));
        const QList<QVariantMap> groups = staged("tb_khb");
        QCOMPARE(groups.size(), 1);
        QCOMPARE(text(groups.first().value("ddbh")), number(1));
        // 5 + 2.5; the 4 of the line without goods is left out.
        QCOMPARE(text(groups.first().value("ddsl")), QString("7.50"));
        QCOMPARE(text(groups.first().value("ddje")), QString("58.33"));
        QCOMPARE(text(groups.first().value("jedx")), QStringLiteral("伍拾捌元叁角叁分"));

        // value(0) gives an empty text when no page was captured, so the checks below fail with a
        // message instead of reading past the end.
        const QString page = preview.pages.value(0);
        for (const QString &shown : {QStringLiteral("澄禾演出服装"), QStringLiteral("商品入库单"), number(1),
                                     QStringLiteral("华服厂"), QStringLiteral("长袍"), QStringLiteral("帽子A1"),
                                     QString("3.33"), QString("58.33"), QStringLiteral("伍拾捌元叁角叁分")})
            QVERIFY2(page.contains(shown), qPrintable(shown + " not in:\n" + page));
        QVERIFY(!page.contains("A100"));   // this layout prints no goods codes

        // The 2 printed lines and 80 blank ones. The third typed line is gone, so its place is
        // blank and the editor's totals drop to the printed 7.5.
        QCOMPARE(lines().recordCount(), 82);
        QCOMPARE(line(0, "spbh"), QString("A100"));
        QCOMPARE(line(2, "spmc"), QString());
        QCOMPARE(totals(f), (QStringList{"7.5", "58.33"}));
        // Printing reads the working copy only: no stock-in header is stored, and the stock is
        // still what the shop began with.
        QCOMPARE(count(shared(), "dd_rkhzb"), 0);
        QCOMPARE(stock(), InitialStock);
    }

    // 281 lines are two page groups of the document number, both carrying
    // the whole document's totals; the lines are numbered through.
    void manyLinesAreCutIntoPageGroups()
    {
        PrintShop shop;
        Editor editor;
        TFormxzrk &f = editor.form;
        takeSupplier(f, "G001");
        // One line more than the 280 that PrintShop allows in a group, so the second group holds a
        // single line.
        fillLines(f, 281);
        PdfPreview preview;
        ScriptedResponder responder;
        f.BitBtn5->click();
        QCOMPARE(responder.texts(), QStringList());
        const QList<QVariantMap> groups = staged("tb_khb");
        QCOMPARE(columnOf(groups, "zdjh"), (QStringList{number(1) + "_1", number(1) + "_2"}));
        QCOMPARE(columnOf(groups, "ddsl"), (QStringList{"281.00", "281.00"}));
        // 281 lines at 2 each make 562, and both groups show that sum rather than 560 and 2.
        QCOMPARE(columnOf(groups, "ddje"), (QStringList{"562.00", "562.00"}));
        const QList<QVariantMap> printed = staged("tb_mxb");
        QCOMPARE(printed.size(), 281);
        // Index 279 is the 280th line, the last of the first group; index 280 opens the second and
        // is still numbered 281, not 1.
        QCOMPARE(text(printed.at(279).value("zdjh")), number(1) + "_1");
        QCOMPARE(text(printed.at(280).value("zdjh")), number(1) + "_2");
        QCOMPARE(text(printed.at(280).value("ixh")), QString("281"));
        QVERIFY(preview.pages.size() >= 2);
    }

    void thePriceHasTheSetDecimals_data()
    {
        QTest::addColumn<QString>("decimals");
        QTest::addColumn<QString>("price");
        QTest::newRow("2") << "2" << "3.33";
        // The setting is not a digit count: "4" does not give 3.3330 but leaves the price as
        // typed.
        QTest::newRow("anything else") << "4" << "3.333";
    }

    void thePriceHasTheSetDecimals()
    {
        QFETCH(QString, decimals);
        QFETCH(QString, price);
        PrintShop shop;
        // Has to come after PrintShop, whose constructor sets "2", and before the editor is
        // opened.
        Settings->ss_ws = decimals;
        Editor editor;
        takeSupplier(editor.form, "G001");
        typeLine(0, {{"spbh", "B300"}, {"spmc", QStringLiteral("帽子A1")}, {"sl", 1}, {"dj", 3.333}});
        PdfPreview preview;
        editor.form.BitBtn5->click();
        QCOMPARE(columnOf(staged("tb_mxb"), "dj"), QStringList{price});
    }

    // The two print settings name the template; a paper layout without one
    // shows no preview, and the lines are staged and padded all the same.
    void theSettingsNameTheTemplate_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("codes");
        QTest::addColumn<QString>("name");
        // Layouts 1 and 2 put their digit into the name and layout 3 puts none. A "w" is added
        // when the codes are not asked for, and an empty setting counts as not asked for.
        QTest::newRow("A4 without codes") << "1" << QStringLiteral("否") << "sdgrk1w.rmf";
        QTest::newRow("A4 with codes") << "1" << QStringLiteral("是") << "sdgrk1.rmf";
        QTest::newRow("half A4") << "2" << QStringLiteral("否") << "sdgrk2w.rmf";
        QTest::newRow("a third with codes") << "3" << QStringLiteral("是") << "sdgrk.rmf";
        QTest::newRow("a third without") << "3" << "" << "sdgrkw.rmf";
        QTest::newRow("no such layout") << "4" << QStringLiteral("是") << "";
    }

    void theSettingsNameTheTemplate()
    {
        QFETCH(QString, layout);
        QFETCH(QString, codes);
        QFETCH(QString, name);
        PrintShop shop;
        Settings->strdyxz = layout;
        Settings->strdyspbh = codes;
        // A static function that works from the settings alone, so it can be checked before any
        // editor exists.
        QCOMPARE(TFormxzrk::StockInTemplate(), name);
        Editor editor;
        takeSupplier(editor.form, "G001");
        typeLine(0, {{"spbh", "A100"}, {"spmc", QStringLiteral("长袍")}, {"sl", 1}, {"dj", 1}});
        PdfPreview preview;
        ScriptedResponder responder;
        editor.form.BitBtn5->click();
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(preview.shown, name.isEmpty() ? 0 : 1);
        // Without a template there are no pages, the joined text is empty, and the code cannot be
        // found even though the setting asks for it.
        QCOMPARE(preview.pages.join('\n').contains("A100"), codes == QStringLiteral("是") && !name.isEmpty());
        // 1 line and 80 blank ones, also for the layout that has no template.
        QCOMPARE(lines().recordCount(), 81);
    }

    // A print with no line to print shows nothing and leaves the grid and the
    // staging tables as they were.
    void anAllBlankPrintKeepsTheLines()
    {
        PrintShop shop;
        Editor editor;
        TFormxzrk &f = editor.form;
        takeSupplier(f, "G001");
        typeLine(3, {{"sl", 4}, {"dj", 1}});   // a quantity without goods
        // A marker row: it survives only if the refused print does not empty the staging table.
        dbhouse->adobd.execute("insert into tb_khb(ddbh) values('earlier')");
        PdfPreview preview;
        ScriptedResponder responder;
        f.BitBtn5->click();
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(preview.shown, 0);
        // The full grid of 100 lines, not the printed lines plus 80.
        QCOMPARE(lines().recordCount(), 100);
        QCOMPARE(line(3, "sl"), QString("4"));
        // A print gives its lines a page group key in zdjh, and here no working line has got one.
        QCOMPARE(count(dbhouse->adobd, "dd_rkmxbls", "zdjh is not null"), 0);
        QCOMPARE(columnOf(staged("tb_khb"), "ddbh"), QStringList{"earlier"});
        // The editor's own totals do count a line without goods, 4 × 1, unlike those of a print.
        QCOMPARE(totals(f), (QStringList{"4", "4"}));
        // Lines typed afterwards print.
        typeLine(0, {{"spbh", "A100"}, {"spmc", QStringLiteral("长袍")}, {"sl", 1}, {"dj", 1}});
        f.BitBtn5->click();
        QCOMPARE(preview.shown, 1);
    }

    // The print's own checks come before anything is written.
    void aBadHeaderPrintsNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        // The first column is the object name of the edit to overwrite; the others are its new
        // text and the message expected for it.
        QTest::newRow("no date") << "Edit1" << "" << QStringLiteral("日期不能为空！");
        QTest::newRow("no supplier code") << "Edit21" << "" << QStringLiteral("供商商编号不能为空！");
        QTest::newRow("no supplier name") << "Edit3" << "" << QStringLiteral("供商商名称不能为空！");
        QTest::newRow("no date at all") << "Edit1" << "5/10" << QStringLiteral("日期格式不对，格式如：2028-09-01");
    }

    void aBadHeaderPrintsNothing()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        PrintShop shop;
        Editor editor;
        TFormxzrk &f = editor.form;
        takeSupplier(f, "G001");
        typeLine(0, {{"spbh", "A100"}, {"spmc", QStringLiteral("长袍")}, {"sl", 1}, {"dj", 1}});
        // findChild() returns null for an unknown name, so the names in the data rows must match
        // the form's object names exactly.
        f.findChild<QLineEdit *>(field)->setText(value);
        PdfPreview preview;
        ScriptedResponder responder;
        f.BitBtn5->click();
        QCOMPARE(responder.texts(), QStringList{message});
        QCOMPARE(preview.shown, 0);
        // The grid keeps its 100 lines, so the refusal came before the working copy was cut down
        // to the printed lines.
        QCOMPARE(lines().recordCount(), 100);
        QCOMPARE(count(dbhouse->adobd, "tb_mxb"), 0);
    }
};

CHENGHE_DB_TEST_MAIN(TestStockInPrint)
#include "tst_stockinprint.moc"
