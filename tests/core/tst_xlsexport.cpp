/*
 * Runs ExportDataSetToXls against a database and checks both what the operator is told and what
 * lands in the file. Goods rows go into dd_spmcb, a shared dbhouse dataset is opened over them,
 * and a Grid decides which columns the export sees. A ScriptedResponder stands in for the
 * operator: it must exist, with its file name queued, before the export runs, and it records the
 * dialogs in order. The written file is then read back, either record by record or through xlrd as
 * an independent reader. The DbFixture comes first in each test, before dbhouse is touched.
 */
#include "core/XlsExport.h"
#include "core/dbware.h"
#include "dbfixture.h"
#include "platform/db/datasetmodel.h"
#include "platform/files/gbk.h"
#include "responder.h"
#include "testmain.h"
#include "xlsrecords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSet>
#include <QTableView>
#include <QTest>

namespace {

// A list window's grid over a dataset, as the operator sees it.
struct Grid
{
    // Declared ahead of the view so that it is destroyed after it; the view holds a bare pointer
    // to this model.
    DataSetModel model;
    QTableView view;

    // Keeps a pointer to the dataset, which must outlive the grid. A column's place in the list is
    // its number in the view, and so the column number expected in the file.
    Grid(DataSet &data, const QList<DataSetModel::Column> &columns) : model(&data)
    {
        model.setColumns(columns);
        view.setModel(&model);
    }
};

// Inserts one goods row from a map of field to value. Keys go into the SQL as they are, so they
// must be real column names; values are bound. With spbh and qx given, the map's key order yields
// "(qx, spbh) values (:qx, :spbh)". Fields left out are not named in the insert at all.
void addGoods(const QVariantMap &values)
{
    // Both lists are filled in one pass over the map, which keeps each column name in step with
    // its marker.
    QStringList names, markers;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        names.append(it.key());
        markers.append(":" + it.key());
    }
    // The two-argument arg() fills both places in one pass, so text put in for %1 is not searched
    // again for %2.
    dbhouse->adoconn.execute(
        QString("insert into dd_spmcb (%1) values (%2)").arg(names.join(", "), markers.join(", ")), values);
}

// Reopens the shared qspcx over all goods. Sorting by spbh fixes the file's row numbers: 80001
// lands in row 1, 80002 in row 2, below the titles in row 0. The reference is to the shared
// dataset, so a later call changes what an earlier caller holds.
DataSet &openGoods()
{
    DataSet &data = *dbhouse->qspcx;
    data.close();
    data.setSql("select * from dd_spmcb order by spbh");
    data.open();
    return data;
}

// Reads a written file back as cells. A read error is only logged here; the test fails later, on
// the cell count or value it compares.
QList<XlsCellRead> cellsOf(const QString &fileName)
{
    QString error;
    const QList<XlsRecordRead> records = readXlsRecords(fileName, &error);
    if (!error.isEmpty())
        qWarning("%s", qPrintable(error));
    return xlsCells(records);
}

// Reduces the recorded dialogs to their kinds in order, so one comparison catches a missing, extra
// or misplaced box.
QList<Dialogs::Kind> kindsOf(const ScriptedResponder &responder)
{
    QList<Dialogs::Kind> kinds;
    for (const Dialogs::Request &request : responder.requests)
        kinds.append(request.kind);
    return kinds;
}

// Mostly compared as the whole message, so an unexpected note appended to it fails the test.
const QString done = "数据导出完毕！";

// What the export of one value says: the long text's cell is told as cut;
// no other cell is.
QString toldAfter(const QString &field, const QVariant &stored)
{
    // size() counts characters, not bytes. For two-byte characters 128 is the first length over
    // the limit: 128 * 2 = 256 bytes against 255. A NULL reads as an empty string here and gets
    // the plain message.
    if (field != "bzsm" || stored.toString().size() < 128)
        return done;
    // The note names the column by its grid title, "值", which cellOfEachFieldKind gives its only
    // column.
    return done + QStringLiteral("\n有 1 个单元格的文字超过了 Excel 文件一个单元格能存的 255 个字节（约 127 个汉字），"
                                 "在文件中只写了前面的部分：“值”列 1 个。");
}

}

// Holds no members: each test builds its database, grid and responder as locals, so nothing but
// the dbhouse datasets is shared, and those are given their SQL anew.
class TestXlsExport : public QObject
{
    Q_OBJECT

private slots:
    void exportWritesVisibleColumnsAtTheirGridNumbers()
    {
        DbFixture fixture;
        addGoods({{"spbh", "80001"}, {"spmc", "红色演出服"}, {"qx", 300}, {"xsdj", 12.5},
                  {"scrq", QDate(2025, 12, 10)}});
        // No scrq is given for this row or the next, so their dates are NULL; the export must
        // still write a cell for them.
        addGoods({{"spbh", "80002"}, {"spmc", "蓝色演出服"}, {"qx", 2}, {"xsdj", 8}});
        addGoods({{"spbh", "80003"}, {"spmc", "舞鞋"}, {"qx", 0}, {"xsdj", 0.1}});
        DataSet &data = openGoods();
        // Leaves the cursor on the last of the three rows, so the export has to go back to the
        // first row by itself to write all of them.
        data.moveTo(2);
        Grid grid(data, {{"spbh", "商品编号"}, {"spmc", "商品名称"}, {"qx", "数量"}, {"xsdj", "单价"},
                         {"scrq", "生产日期"}});
        // Hiding column 1 must leave a gap in the file: the columns after it keep the numbers 2, 3
        // and 4 instead of moving left.
        grid.view.setColumnHidden(1, true);

        const QString fileName = fixture.file("goods.xls");
        ScriptedResponder responder;
        // Queued beforehand because the save dialog is answered while the export call is still
        // running.
        responder.answer(fileName);
        ExportDataSetToXls(data, grid.view);

        QCOMPARE(kindsOf(responder),
                 (QList<Dialogs::Kind>{Dialogs::Kind::SaveFile, Dialogs::Kind::Message, Dialogs::Kind::ShowFolder}));
        QCOMPARE(responder.requests[0].filter, QStringLiteral("Excel 文件 (*.xls)"));
        QCOMPARE(responder.requests[1].text, done);
        // Canonical paths are compared because the same folder may be spelled differently, for
        // instance through a symbolic link.
        QCOMPARE(QFileInfo(responder.requests[2].text).canonicalFilePath(),
                 QFileInfo(fixture.folder()).canonicalFilePath());
        // Null means that no override cursor is left on the application's stack once the export
        // returns.
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(data.row(), 0);

        QString error;
        const QList<XlsRecordRead> records = readXlsRecords(fileName, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(records.first().type, quint16(9));
        QCOMPARE(records.last().type, quint16(10));
        // The exporter's own format follows the 21 built-in ones.
        QCOMPARE(records[24].type, quint16(30));
        // Index 24 leaves 24 records ahead of this one: the 21 built-in formats and three others.
        // mid(1) drops the byte in front of the format's text.
        QCOMPARE(records[24].data.mid(1), QByteArray("yyyy-mm-dd hh:mm:ss"));

        const QList<XlsCellRead> cells = xlsCells(records);
        // Four visible columns times four rows, the titles and three goods. The count includes the
        // cells of NULL dates.
        QCOMPARE(cells.size(), 4 * 4);
        for (const XlsCellRead &cell : cells) {
            QVERIFY2(cell.column != 1, "the hidden column stays empty");
            QVERIFY(cell.row <= 3);
            // Built from a count, since a string literal of zero bytes would end at its first
            // byte.
            QCOMPARE(QByteArray(reinterpret_cast<const char *>(cell.attributes), 3), QByteArray(3, '\0'));
        }
        const XlsCellRead *title = xlsCell(cells, 0, 0);
        QVERIFY(title);
        QCOMPARE(title->type, quint16(4));
        // Compared as raw bytes, two for each of the four characters, so this check does not lean
        // on Gbk::decode as the next one does.
        QCOMPARE(title->value.toByteArray(), QByteArray("\xC9\xCC\xC6\xB7\xB1\xE0\xBA\xC5"));   // 商品编号
        QCOMPARE(Gbk::decode(xlsCell(cells, 0, 4)->value.toByteArray()), QString("生产日期"));

        QCOMPARE(Gbk::decode(xlsCell(cells, 1, 0)->value.toByteArray()), QString("80001"));
        QCOMPARE(xlsCell(cells, 1, 2)->type, quint16(2));
        QCOMPARE(xlsCell(cells, 1, 2)->value.toInt(), 300);
        QCOMPARE(xlsCell(cells, 1, 3)->type, quint16(3));
        QCOMPARE(xlsCell(cells, 1, 3)->value.toDouble(), 12.5);
        QCOMPARE(xlsCell(cells, 1, 4)->type, quint16(4));
        QCOMPARE(xlsCell(cells, 1, 4)->value.toByteArray(), QByteArray("2025-12-10"));
        QCOMPARE(xlsCell(cells, 2, 4)->value.toByteArray(), QByteArray());   // no date
        QCOMPARE(Gbk::decode(xlsCell(cells, 3, 0)->value.toByteArray()), QString("80003"));
        // QCOMPARE compares doubles with a small tolerance, so 0.1 need not match to the last bit.
        QCOMPARE(xlsCell(cells, 3, 3)->value.toDouble(), 0.1);
    }

    // Each field kind becomes the cell the grid's value calls for.
    void cellOfEachFieldKind_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("expected");   // a number, or the label's text

        QTest::newRow("integer") << "qx" << QVariant(300) << 2 << QVariant(300.0);
        // 70000 is above 65535, the largest 16-bit number, so the cell changes from type 2 to type
        // 3 and must keep its full value.
        QTest::newRow("integer above 16 bits") << "qx" << QVariant(70000) << 3 << QVariant(70000.0);
        // A small negative number also goes out as type 3; type 2 is expected only for integers
        // from 0 up.
        QTest::newRow("negative integer") << "qx" << QVariant(-5) << 3 << QVariant(-5.0);
        QTest::newRow("integer NULL reads 0") << "qx" << QVariant() << 2 << QVariant(0.0);
        QTest::newRow("float") << "xsdj" << QVariant(12.5) << 3 << QVariant(12.5);
        QTest::newRow("date") << "scrq" << QVariant(QDate(2025, 12, 10)) << 4 << QVariant("2025-12-10");
        QTest::newRow("date and time") << "yxrq" << QVariant(QDateTime(QDate(2025, 12, 10), QTime(8, 30)))
                                       << 4 << QVariant("2025-12-10 08:30:00");
        QTest::newRow("flag") << "sfzx" << QVariant(true) << 4 << QVariant("True");
        QTest::newRow("text NULL") << "bzsm" << QVariant() << 4 << QVariant("");
        // The text takes 1 + 200 * 2 = 401 bytes. The leading "a" and 127 two-byte characters make
        // 1 + 254 = 255, exactly the limit, so 73 characters are dropped and none is split.
        QTest::newRow("long text cut between characters")
            << "bzsm" << QVariant("a" + QString(200, QChar(0x6F14))) << 4
            << QVariant("a" + QString(127, QChar(0x6F14)));
    }

    void cellOfEachFieldKind()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, stored);
        QFETCH(int, type);
        QFETCH(QVariant, expected);

        DbFixture fixture;
        // spbh is always supplied along with the field under test, so the table's rows here have a
        // goods number whatever the data row stores.
        addGoods({{"spbh", "80001"}, {field, stored}});
        DataSet &data = openGoods();
        Grid grid(data, {{field, "值"}});
        const QString fileName = fixture.file("kind.xls");
        ScriptedResponder responder;
        responder.answer(fileName);
        ExportDataSetToXls(data, grid.view);
        // Entry 0 belongs to the save dialog and entry 1 to the closing message. value() yields an
        // empty string if no message came, so the test fails instead of reading past the end.
        QCOMPARE(responder.texts().value(1), toldAfter(field, stored));

        const QList<XlsCellRead> cells = cellsOf(fileName);
        // One column and one record: the title at row 0 and the value at row 1.
        QCOMPARE(cells.size(), 2);
        const XlsCellRead *cell = xlsCell(cells, 1, 0);
        QVERIFY(cell);
        QCOMPARE(int(cell->type), type);
        if (type == 4)
            QCOMPARE(Gbk::decode(cell->value.toByteArray()), expected.toString());
        else
            QCOMPARE(cell->value.toDouble(), expected.toDouble());
    }

    void realReaderSeesChineseTitlesAndValues()
    {
        // Here xlrd judges the file instead of the test's own record reader, so a mistake shared
        // by writer and reader cannot hide. The file name is Chinese as well.
        DbFixture fixture;
        addGoods({{"spbh", "80001"}, {"spmc", "演出服装（红）"}, {"qx", 3}, {"xsdj", 99.9},
                  {"scrq", QDate(2025, 12, 10)}});
        addGoods({{"spbh", "80002"}, {"spmc", "舞鞋"}, {"qx", 70000}, {"xsdj", 1}});
        DataSet &data = openGoods();
        Grid grid(data, {{"spbh", "商品编号"}, {"spmc", "商品名称"}, {"qx", "数量"}, {"xsdj", "单价"},
                         {"scrq", "生产日期"}});
        grid.view.setColumnHidden(3, true);
        const QString fileName = fixture.file("中文名.xls");
        ScriptedResponder responder;
        responder.answer(fileName);
        ExportDataSetToXls(data, grid.view);

        QString error;
        const QJsonObject book = readXlsWithXlrd(fileName, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // cp936 is the Windows code page for GBK; a reader that assumed another one would garble
        // the titles.
        QCOMPARE(book["encoding"].toString(), QString("cp936"));
        const QJsonArray rows = book["rows"].toArray();
        QCOMPARE(rows.size(), 3);
        // A cell arrives as an array with its xlrd type at index 0 and its value at index 1. Type
        // 0 is an empty cell, which is how the hidden column shows up.
        const auto cell = [&rows](int r, int c) { return rows[r].toArray()[c].toArray(); };
        QCOMPARE(cell(0, 0)[1].toString(), QString("商品编号"));
        QCOMPARE(cell(0, 1)[1].toString(), QString("商品名称"));
        QCOMPARE(cell(0, 2)[1].toString(), QString("数量"));
        QCOMPARE(cell(0, 3)[0].toInt(), 0);   // hidden column: empty
        QCOMPARE(cell(0, 4)[1].toString(), QString("生产日期"));
        QCOMPARE(cell(1, 1)[1].toString(), QString("演出服装（红）"));
        QCOMPARE(cell(1, 2)[1].toDouble(), 3.0);
        QCOMPARE(cell(1, 3)[0].toInt(), 0);
        QCOMPARE(cell(1, 4)[1].toString(), QString("2025-12-10"));
        QCOMPARE(cell(2, 1)[1].toString(), QString("舞鞋"));
        QCOMPARE(cell(2, 2)[1].toDouble(), 70000.0);
    }

    // Names GBK cannot hold (an emoji, a right-to-left mark, CJK extension B)
    // are written with '?' for those characters, and the operator hears which
    // cells lost characters once the file is written.
    void cellsThatLostCharactersAreTold()
    {
        DbFixture fixture;
        // Both lie above U+FFFF and take two QChars each, yet each must become a single '?'.
        const QString emoji = QString::fromUcs4(U"\U0001F600"), extB = QString::fromUcs4(U"\U00020000");
        addGoods({{"spbh", "80001"}, {"spmc", "张" + emoji + "三"}, {"xhgg", "XL"}});
        // This row loses characters in two columns and counts as two cells. With the names of rows
        // 1 and 3 that makes four: three names and one xhgg.
        addGoods({{"spbh", "80002"}, {"spmc", QChar(0x200F) + QString("王五")}, {"xhgg", extB}});
        addGoods({{"spbh", "80003"}, {"spmc", extB + "李"}, {"xhgg", "M"}});
        addGoods({{"spbh", "80004"}, {"spmc", "舞鞋"}, {"xhgg", "S"}});
        DataSet &data = openGoods();
        Grid grid(data, {{"spbh", "商品编号"}, {"spmc", "商品名称"}, {"xhgg", "规格型号"}});
        const QString fileName = fixture.file("names.xls");
        ScriptedResponder responder;
        responder.answer(fileName);
        ExportDataSetToXls(data, grid.view);

        QCOMPARE(kindsOf(responder),
                 (QList<Dialogs::Kind>{Dialogs::Kind::SaveFile, Dialogs::Kind::Message, Dialogs::Kind::ShowFolder}));
        // The loss is told inside the closing message, not in a box of its own, with a count for
        // each column.
        QCOMPARE(responder.requests[1].text,
                 done + QStringLiteral("\n有 4 个单元格含有 Excel 文件存不下的字符（如表情符号、少见的生僻字、文字方向符），"
                                       "这些字符在文件中写成了“?”：“商品名称”列 3 个，“规格型号”列 1 个。"));
        const QList<XlsCellRead> cells = cellsOf(fileName);
        QStringList names;
        for (int row = 1; row <= 4; ++row)
            names << xlsCellText(cells, row, 1) + "/" + xlsCellText(cells, row, 2);
        QCOMPARE(names, (QStringList{"张?三/XL", "?王五/?", "?李/M", "舞鞋/S"}));
    }

    // A cell holds at most 255 bytes of GBK text: a longer text is cut between
    // two characters, and the operator hears how many cells were cut in which
    // columns, after the cells that lost characters. A text of exactly 255
    // bytes is whole.
    void textsCutAtTheFormatsLimitAreTold()
    {
        DbFixture fixture;
        const QString emoji = QString::fromUcs4(U"\U0001F600");
        // The name needs 150 * 2 = 300 bytes. 127 characters fill 254, and the one byte left
        // cannot hold half a character. The 256 letters are just one byte too long and lose only
        // the last.
        addGoods({{"spbh", "80001"}, {"spmc", QString(150, QChar(0x6F14))}, {"xhgg", QString(256, 'A')}});
        // Both texts are exactly 255 bytes, 127 * 2 + 1 and 255 * 1, so neither may be cut or
        // counted.
        addGoods({{"spbh", "80002"}, {"spmc", QString(127, QChar(0x6F14)) + "A"}, {"xhgg", QString(255, 'B')}});
        // The emoji becomes a one-byte '?', which leaves room for 127 of the 200 characters. This
        // cell is counted in both notes.
        addGoods({{"spbh", "80003"}, {"spmc", emoji + QString(200, QChar(0x6F14))}, {"xhgg", "M"}});
        DataSet &data = openGoods();
        Grid grid(data, {{"spbh", "商品编号"}, {"spmc", "商品名称"}, {"xhgg", "规格型号"}});
        const QString fileName = fixture.file("long.xls");
        ScriptedResponder responder;
        responder.answer(fileName);
        ExportDataSetToXls(data, grid.view);

        QCOMPARE(responder.requests.value(1).text,
                 done + QStringLiteral("\n有 1 个单元格含有 Excel 文件存不下的字符（如表情符号、少见的生僻字、文字方向符），"
                                       "这些字符在文件中写成了“?”：“商品名称”列 1 个。"
                                       "\n有 3 个单元格的文字超过了 Excel 文件一个单元格能存的 255 个字节（约 127 个汉字），"
                                       "在文件中只写了前面的部分：“商品名称”列 2 个，“规格型号”列 1 个。"));
        const QList<XlsCellRead> cells = cellsOf(fileName);
        QCOMPARE(xlsCellText(cells, 1, 1), QString(127, QChar(0x6F14)));
        QCOMPARE(xlsCellText(cells, 1, 2), QString(255, 'A'));
        QCOMPARE(xlsCellText(cells, 2, 1), QString(127, QChar(0x6F14)) + "A");
        QCOMPARE(xlsCellText(cells, 2, 2), QString(255, 'B'));
        QCOMPARE(xlsCellText(cells, 3, 1), "?" + QString(127, QChar(0x6F14)));
    }

    // Where the desktop cannot show the folder, the operator learns where the
    // file went.
    void aFolderThatCannotBeShownIsNamed()
    {
        DbFixture fixture;
        addGoods({{"spbh", "80001"}, {"spmc", "舞鞋"}});
        DataSet &data = openGoods();
        Grid grid(data, {{"spbh", "商品编号"}, {"spmc", "商品名称"}});
        const QString fileName = fixture.file("goods.xls");
        ScriptedResponder responder;
        // Makes the responder report that the folder could not be shown, which should bring up the
        // fourth box.
        responder.foldersShown = false;
        responder.answer(fileName);
        ExportDataSetToXls(data, grid.view);

        QCOMPARE(kindsOf(responder), (QList<Dialogs::Kind>{Dialogs::Kind::SaveFile, Dialogs::Kind::Message,
                                                           Dialogs::Kind::ShowFolder, Dialogs::Kind::Information}));
        QCOMPARE(responder.requests[1].text, done);
        QCOMPARE(responder.requests[3].text, QStringLiteral("不能打开文件所在的文件夹，导出的文件在：")
                                                 + QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath()));
        // Failing to show the folder must not undo the export.
        QVERIFY(QFile::exists(fileName));
    }

    // What the operator picks in the save dialog, and what lands on disk.
    void savedFile_data()
    {
        QTest::addColumn<QString>("chosen");      // relative to the program folder; empty cancels
        QTest::addColumn<QString>("written");     // empty: no file
        QTest::addColumn<QString>("reply");       // the box shown after the dialog; empty: none
        QTest::addColumn<bool>("folderShown");

        // The empty name is turned into an invalid QVariant below, which is how the responder
        // plays a cancelled dialog.
        QTest::newRow("cancelled") << "" << "" << "" << false;
        QTest::newRow("extension added") << "list" << "list.xls" << done << true;
        // The extension is recognised whatever its case; otherwise the file would end up as
        // list.XLS.xls.
        QTest::newRow("own extension kept") << "list.XLS" << "list.XLS" << done << true;
        QTest::newRow("existing file replaced") << "old.xls" << "old.xls" << done << true;
        QTest::newRow("folder missing") << "no-such-folder/list.xls" << "" << "无法创建文件" << false;
        // The test makes a folder called taken.xls beforehand, so no file can be created under
        // that name.
        QTest::newRow("a folder of that name") << "taken.xls" << "" << "无法创建文件" << false;
    }

    // Looks at the folder as a whole afterwards, so a stray or half-made file is noticed as well
    // as a missing one.
    void savedFile()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QFETCH(QString, reply);
        QFETCH(bool, folderShown);

        DbFixture fixture;
        {
            // Present before each case: one row replaces it, and in the others it must survive
            // byte for byte. The block closes the file, so its text is on disk before the export
            // starts.
            QFile old(fixture.file("old.xls"));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("not a worksheet");
        }
        QVERIFY(QDir(fixture.folder()).mkdir("taken.xls"));
        addGoods({{"spbh", "80001"}});
        DataSet &data = openGoods();
        Grid grid(data, {{"spbh", "商品编号"}});

        ScriptedResponder responder;
        responder.answer(chosen.isEmpty() ? QVariant() : QVariant(fixture.file(chosen)));
        ExportDataSetToXls(data, grid.view);

        QCOMPARE(responder.requests.first().kind, Dialogs::Kind::SaveFile);
        // The save dialog, then a message if one is expected, then the folder: 1 for a cancel, 2
        // for a failure, 3 for a success.
        QCOMPARE(responder.requests.size(), 1 + int(!reply.isEmpty()) + int(folderShown));
        if (!reply.isEmpty()) {
            QCOMPARE(responder.requests[1].kind, Dialogs::Kind::Message);
            // Only the beginning is fixed, so the message may go on with details.
            QVERIFY2(responder.requests[1].text.startsWith(reply), qPrintable(responder.requests[1].text));
        }
        QVERIFY(!QApplication::overrideCursor());

        // The bare "list" pattern would catch a file written without its extension. QDir::Files
        // leaves out the taken.xls folder.
        const QStringList files = QDir(fixture.folder()).entryList({"*.xls", "*.XLS", "list"}, QDir::Files);
        const QStringList expectedFiles = written.isEmpty() || written == "old.xls"
                                              ? QStringList{"old.xls"}
                                              : QStringList{written, "old.xls"};
        // Compared as sets because the order of the listing does not matter.
        QCOMPARE(QSet<QString>(files.begin(), files.end()),
                 QSet<QString>(expectedFiles.begin(), expectedFiles.end()));
        QFile old(fixture.file("old.xls"));
        QVERIFY(old.open(QIODevice::ReadOnly));
        // A replaced file holds two cells, the title and the one goods number, and nothing of its
        // earlier text.
        if (written == "old.xls")
            QCOMPARE(cellsOf(old.fileName()).size(), 2);
        else
            QCOMPARE(old.readAll(), QByteArray("not a worksheet"));
        if (!written.isEmpty() && written != "old.xls")
            QCOMPARE(cellsOf(fixture.file(written)).size(), 2);
    }

    // No goods are added, so the first export meets an open dataset without records and the second
    // a closed one. Both must return without any dialog, not even the save dialog.
    void closedOrEmptyDataSetAsksNothing()
    {
        DbFixture fixture;
        DataSet &data = openGoods();
        Grid grid(data, {{"spbh", "商品编号"}});
        ScriptedResponder responder;
        ExportDataSetToXls(data, grid.view);
        data.close();
        ExportDataSetToXls(data, grid.view);
        QVERIFY(responder.requests.isEmpty());
    }

    // Rows are 16-bit and row 0 holds the titles.
    void recordLimit_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("exported");
        // 65535 records take rows 1 to 65535, the highest 16-bit number. One more would need row
        // 65536.
        QTest::newRow("65535 fit") << 65535 << true;
        QTest::newRow("65536 refused") << 65536 << false;
    }

    void recordLimit()
    {
        QFETCH(int, records);
        QFETCH(bool, exported);

        DbFixture fixture;
        DataSet &data = *dbhouse->qcx;
        // The query makes the numbers 1 to :last itself, which spares inserting 65536 goods. Since
        // i starts at 1 below the title row, record i belongs in file row i.
        data.setSql("with recursive n(i) as (select 1 union all select i + 1 from n where i < :last) "
                    "select i from n");
        data.setParam("last", records);
        data.open();
        // Confirms that the dataset really holds the boundary count before the export is judged on
        // it.
        QCOMPARE(data.recordCount(), records);
        Grid grid(data, {{"i", "序号"}});
        const QString fileName = fixture.file("many.xls");
        ScriptedResponder responder;
        responder.answer(fileName);
        ExportDataSetToXls(data, grid.view);

        QCOMPARE(QFile::exists(fileName), exported);
        if (exported) {
            QCOMPARE(responder.texts().value(1), done);
            const QList<XlsCellRead> cells = cellsOf(fileName);
            QCOMPARE(cells.size(), records + 1);
            QCOMPARE(cells.last().row, quint16(65535));
            // The last record's value equals its row number, so no record was skipped or repeated
            // on the way.
            QCOMPARE(cells.last().value.toDouble(), 65535.0);
        } else {
            // The limit is checked before a file name is asked for, so the refusal is the only
            // box.
            QCOMPARE(kindsOf(responder), QList<Dialogs::Kind>{Dialogs::Kind::Message});
            QVERIFY(responder.lastText().contains("65535"));
            QCOMPARE(responder.pendingAnswers(), 1);   // no save dialog was shown
        }
    }
};

// TestXlsExport is declared in a .cpp file, so its moc code has to be included after the class, at
// the end.
CHENGHE_DB_TEST_MAIN(TestXlsExport)
#include "tst_xlsexport.moc"
