/*
 * Checks that a grid exported as xls, txt, csv, htm or rtf comes out as the grid shows it, and
 * that the operator is told when something is lost or fails. Some tests call WriteGridFile
 * directly and examine the bytes; others go through ExportGridToFile with scripted answers to its
 * dialogs and compare the requests it made. Small parsers turn the text formats back into rows,
 * and separate readers do the same for xls, so results can be compared with the rows expected.
 * Before a test, init makes an empty output folder and a fresh store; the test then fills the
 * table and puts a data set and a grid over it; cleanup takes these down in reverse order.
 */
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/ddl.h"
#include "platform/files/gbk.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/gridexport.h"
#include "filefaults.h"
#include "responder.h"
#include "testmain.h"
#include "xlsrecords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <optional>
#include <stdexcept>

#include <sys/stat.h>

using Kind = Schema::Kind;
using Rows = QList<QStringList>;

namespace {

// The inserts leave out iid, so the store numbers the rows itself. Tests that compare iid count on
// a fresh table numbering from 1 in insertion order.
const QList<Schema::Table> tables{{"lines", Schema::Store::Shared,
                                   {{"iid", Kind::AutoId, {}}, {"spbh", Kind::Text, {}},
                                    {"spmc", Kind::Text, {}}, {"sl", Kind::Number, {}},
                                    {"dj", Kind::Number, {}}, {"drq", Kind::DateTime, {}}},
                                   {}}};

// An unreadable or absent file gives an empty array, just as an empty file does. Comparisons with
// non-empty bytes therefore fail when the export wrote nothing.
QByteArray contents(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// RFC 4180 read back: quoted fields may hold commas, quotes and line breaks.
Rows parseCsv(const QString &text)
{
    // The parser is a two-state scan: inside quotes only a quote is special, outside them a quote,
    // a comma and CR LF are.
    Rows rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // A doubled quote stands for one quote and must be tested before the closing quote.
            // Reading \"他说\"\"好\"\"\" gives 他说, a quote, 好, a quote, and only the last mark closes
            // the field.
            if (c == '"' && i + 1 < text.size() && text.at(i + 1) == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.append(field);
            // Only CR LF outside quotes ends a row; a lone CR or LF there becomes part of the
            // field, so a writer that used the wrong line end would fail the comparison.
            field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n') {
            row.append(field);
            rows.append(row);
            row.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // A row is added only when its CR LF is met. If the last row lacked its line end it would be
    // missing here, and the comparison with the expected rows would show it.
    return rows;
}

// Takes each <tr> in turn and the th and td cells inside it, so the title row comes back as the
// first row like in the other parsers.
Rows parseHtml(const QString &html)
{
    // The lazy match stops at the nearest closing tag, and the dot has to match line breaks too,
    // since a row's markup may run over several lines.
    static const QRegularExpression rowPattern("<tr>(.*?)</tr>", QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression cellPattern("<t[hd][^>]*>(.*?)</t[hd]>",
                                                QRegularExpression::DotMatchesEverythingOption);
    Rows rows;
    for (auto r = rowPattern.globalMatch(html); r.hasNext();) {
        QStringList cells;
        const QString row = r.next().captured(1);
        for (auto c = cellPattern.globalMatch(row); c.hasNext();) {
            QString text = c.next().captured(1);
            // The ampersand is decoded last, in its own step. A cell holding the literal text &lt;
            // is written as &amp;lt; and decoding the ampersand first would turn it into a bare <
            // instead.
            text.replace("<br>", "\n").replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"");
            text.replace("&amp;", "&");
            cells.append(text);
        }
        rows.append(cells);
    }
    return rows;
}

// The table's text as an RTF reader sees it: escapes decoded, control words
// dropped, \cell and \row ending cells and rows.
Rows parseRtf(const QByteArray &rtf)
{
    Rows rows;
    QStringList row;
    QString cell;
    // Reading starts at the first \trowd because plain characters in the header before it would
    // otherwise be collected as text of the first cell. Latin-1 maps each byte to one character,
    // so no byte is lost or merged.
    const QString text = QString::fromLatin1(rtf.mid(rtf.indexOf("\\trowd")));
    // The loop header does not advance i; each branch below has to move it on by what it consumed.
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        // Raw line ends and braces are layout in RTF, not text. Braces that belong to a cell
        // arrive with a backslash and are taken by the escape branch.
        if (c == '\r' || c == '\n' || c == '{' || c == '}') {
            ++i;
        } else if (c != '\\') {
            cell += c;
            ++i;
        } else if (i + 1 < text.size() && QString("\\{}").contains(text.at(i + 1))) {
            cell += text.at(i + 1);
            i += 2;
        } else {
            // A control word: letters, a number that may be negative, one blank
            // that ends it. Read by hand: a pattern matched at each of them
            // would check the whole text again every time.
            const qsizetype nameStart = ++i;
            while (i < text.size() && text.at(i) >= 'a' && text.at(i) <= 'z')
                ++i;
            const QString name = text.mid(nameStart, i - nameStart);
            const qsizetype numberStart = i;
            if (i + 1 < text.size() && text.at(i) == '-' && text.at(i + 1).isDigit())
                ++i;
            while (i < text.size() && text.at(i).isDigit())
                ++i;
            const QString number = text.mid(numberStart, i - numberStart);
            // A backslash followed by neither an escaped character nor a lower-case letter is a
            // form this reader does not handle. Returning no rows makes the caller's comparison
            // fail instead of passing on half-read text.
            if (name.isEmpty())
                return {};
            // Just one blank belongs to the control word; a second one would be text of the cell.
            // So \line b reads as a line break followed by b.
            if (i < text.size() && text.at(i) == ' ')
                ++i;
            // Words without a branch here add nothing to the cell. \tab is one of them, so this
            // reader cannot be used to compare texts that contain tabs.
            if (name == "u") {
                // RTF gives the code unit as a signed 16-bit number, so units above 0x7fff come
                // out negative: -244 converts to 65292, which is U+FF0C, the full-width comma.
                // Characters beyond 16 bits take two such words, one for each surrogate.
                cell += QChar(ushort(number.toShort()));
                // The question mark after the number is the substitute for readers without
                // Unicode. Only one is dropped, so a real question mark that follows in the text
                // is kept.
                if (i < text.size() && text.at(i) == '?')
                    ++i;
            } else if (name == "line") {
                cell += '\n';
            } else if (name == "cell") {
                // The cell must be cleared here, since everything read until the next \cell is
                // added to it.
                row.append(cell);
                cell.clear();
            } else if (name == "row") {
                rows.append(row);
                row.clear();
            }
        }
    }
    return rows;
}

// The control words that open each row of an RTF table.
QByteArray rowStartOf(const QByteArray &rtf)
{
    // Cuts from the first \trowd through the CR LF that ends its line. Tests can then require the
    // same opening on later rows without spelling out the column widths.
    const qsizetype start = rtf.indexOf("\\trowd");
    return rtf.mid(start, rtf.indexOf("\r\n", start) + 2 - start);
}

} // namespace

// Qt Test runs every private slot as a test, apart from its reserved names initTestCase, init and
// cleanup and the functions ending in _data, which supply rows to the test they are named after.
// Helpers therefore stay above the slots section, or they would run as tests themselves.
class TestDataGridExport : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Replaced for each test and kept apart from the store's folder, so a listing of it shows what
    // the export left and nothing else.
    std::unique_ptr<QTemporaryDir> out;
    Connection db{"tst_datagridexport"};
    // Declared after the connection and before the grid, which gets only a raw pointer to it;
    // destruction in reverse order then matches what cleanup does by hand.
    std::unique_ptr<DataSet> ds;
    std::unique_ptr<DataGrid> grid;

    // Valid only after init has made the output folder. It builds a name and creates nothing, so
    // tests can also use it for files and folders that must not exist.
    QString path(const QString &name) const { return QDir(out->path()).filePath(name); }

    // Lines with the texts that trouble each format; the grid shows them sorted
    // by quantity, highest first, with the price column hidden.
    void openLines()
    {
        // The four rows carry a comma, quotes, a line break, and markup with braces and a
        // backslash. The null quantity and null dates check that missing values come out empty.
        db.execute("insert into lines (spbh, spmc, sl, dj, drq) values "
                   "('80001', '演出服, 红色', 2, 10, '2026-12-12'), "
                   "('80002', '他说\"好\"', 1234.5, 20, null), "
                   "('80003', '第一行\n第二行', 0.25, 5, '2026-01-02'), "
                   "('80004', '<b>&amp; {x}\\y', null, 7, null)");
        showLines();
    }

    // Names with characters GBK lacks: an emoji, right-to-left and
    // left-to-right marks, a character of CJK extension B. The grid shows
    // them in this order.
    void openNames()
    {
        // The bound quantities count down from 4 to 1, so sorting by quantity, highest first,
        // keeps the order of the list and row i + 1 of a file belongs to names[i].
        for (qsizetype i = 0; i < names.size(); ++i)
            db.execute("insert into lines (spbh, spmc, sl) values (:spbh, :spmc, :sl)",
                       {{"spbh", names[i][0]}, {"spmc", names[i][1]}, {"sl", double(names.size() - i)}});
        showLines();
    }
    // Both characters lie beyond 16 bits, so QString holds each as two units. They must be
    // declared before names, whose initializer uses them.
    const QString emoji = QString::fromUcs4(U"\U0001F600"), extB = QString::fromUcs4(U"\U00020000");
    // Four cells hold something GBK lacks: the names of the first three rows and the code of the
    // third. The last row is plain and must come through unchanged.
    const QList<QStringList> names{{"80001", "张" + emoji + "三"},
                                   {"80002", QChar(0x200F) + QString("阿里") + QChar(0x200E)},
                                   {"8000" + emoji, extB + "王"},
                                   {"80004", "李四"}};

    // Puts a data set and a grid over whatever the table holds, so the rows must be inserted
    // first. The query runs in iid order while the grid sorts differently, which lets a test
    // notice an export that follows the query instead of the grid.
    void showLines()
    {
        ds = std::make_unique<DataSet>("qckmxcx", &db);
        ds->setSql("select * from lines order by iid");
        ds->open();
        grid = std::make_unique<DataGrid>();
        grid->setColumns({{.field = "iid", .title = "序号", .width = 40},
                          {.field = "spbh", .title = "设备编号"},
                          {.field = "spmc", .title = "设备名称", .width = 160},
                          {.field = "dj", .title = "单价", .hidden = true},
                          {.field = "sl", .title = "数量", .displayFormat = "#,##0.00"},
                          {.field = "drq", .title = "日期"}});
        grid->setDataSet(ds.get());
        // Quantities 2, 1234.5, 0.25 and null put the rows of openLines in the order iid 2, 1, 3,
        // 4, with the missing quantity last.
        grid->sortByField("sl", Qt::DescendingOrder);
    }

    // What a text export of openLines must read back as: titles first, rows in the grid's order,
    // quantities as formatted, empty text for null, and no price column because it is hidden.
    const Rows shown{{"序号", "设备编号", "设备名称", "数量", "日期"},
                     {"2", "80002", "他说\"好\"", "1,234.50", ""},
                     {"1", "80001", "演出服, 红色", "2.00", "2026-12-12"},
                     {"3", "80003", "第一行\n第二行", "0.25", "2026-01-02"},
                     {"4", "80004", "<b>&amp; {x}\\y", "", ""}};

    // Rows enough for a text file of several hundred kilobytes in any text
    // format, their names long and Chinese, in a list read page by page: the
    // export reads the rest and writes them in more than one piece.
    void openLongList()
    {
        // A recursive query makes the 3000 rows in one statement, numbered from 1. The long name
        // is pasted into the SQL text and not bound, so it has to stay free of apostrophes.
        db.execute("insert into lines (spbh, spmc) with recursive n(i) as (select 1 union all select i + 1 from n "
                   "where i < 3000) select 'B' || i, '" + longName + "' || i from n");
        ds = std::make_unique<DataSet>("qckmxcx", &db);
        // With 100 rows to a page the 3000 rows make 30 pages, so an export that wrote only what
        // had been read so far would come out short.
        ds->setPageRows(100);
        ds->setSql("select * from lines order by iid");
        ds->open();
        grid = std::make_unique<DataGrid>();
        grid->setColumns({{.field = "iid", .title = "序号"}, {.field = "spbh", .title = "编号"},
                          {.field = "spmc", .title = "名称"}});
        grid->setDataSet(ds.get());
    }
    // 13 characters repeated 6 times are 78, or 234 bytes in UTF-8. Over 3000 rows the names alone
    // take 702,000 bytes, which puts the file above the 600 KB that the long-list test asks for.
    const QString longName = QStringLiteral("舞蹈演出服装古典民族系列第").repeated(6);

    // Picks the parser that undoes the given format. Text and CSV start with a three-byte UTF-8
    // mark, which is cut off first or it would stick to the first title.
    static Rows readBack(GridFileFormat format, const QByteArray &bytes)
    {
        switch (format) {
        case GridFileFormat::Text: {
            // Every line ends in CR LF, so the split leaves one empty piece after the last of
            // them, which is not a row.
            QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n");
            lines.removeLast();
            Rows rows;
            for (const QString &line : std::as_const(lines))
                rows.append(line.split('\t'));
            return rows;
        }
        case GridFileFormat::Csv:
            return parseCsv(QString::fromUtf8(bytes.mid(3)));
        case GridFileFormat::Html:
            return parseHtml(QString::fromUtf8(bytes));
        case GridFileFormat::Rtf:
            return parseRtf(bytes);
        // The xls format is binary and has its own readers, so there is nothing to parse here and
        // the result is empty.
        case GridFileFormat::Xls:
            break;
        }
        return {};
    }

private slots:
    // Runs once, ahead of every init, which needs the tables defined when it creates the store.
    void initTestCase() { Schema::define(tables); }

    // Runs before every test and every data row. Assigning a new folder deletes the previous one
    // with its files, and the store must be open before its tables can be made.
    void init()
    {
        out = std::make_unique<QTemporaryDir>();
        TestDb::openFreshShared(db, dir.path());
        Ddl::ensureStore(db, tables, 1);
    }

    // Qt Test calls this after a failed test as well, so it must cope with whatever was set up.
    // The grid holds a pointer to the data set and the data set one to the connection, hence this
    // order.
    void cleanup()
    {
        grid.reset();
        ds.reset();
        db.close();
    }

    // The index is the number of the chosen filter, counted from 1 in the order of the dialog's
    // filter list. The last column holds the bytes the file must begin with, which shows that the
    // format followed the filter.
    void theFilterIndexChoosesFormatAndExtension_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("start");

        // The length is given because the bytes include zeros: without it QByteArray would stop at
        // the first zero and the check would compare a single byte.
        const QByteArray xls("\x09\x00\x04\x00", 4), bom("\xEF\xBB\xBF");
        QTest::newRow("xls") << 1 << "list" << "list.xls" << xls;
        // These rows fix the naming rule: the extension is added unless the name already ends in
        // the format's letters, whatever their case and with or without a dot. A different
        // extension is not replaced but followed by the right one.
        QTest::newRow("xls in capitals stays") << 1 << "list.XLS" << "list.XLS" << xls;
        QTest::newRow("the letters without a dot stay") << 1 << "listxls" << "listxls" << xls;
        QTest::newRow("another extension gets one more") << 1 << "list.txt" << "list.txt.xls" << xls;
        // Text and CSV begin with the same mark and title, so the separator after the title is
        // what tells them apart.
        QTest::newRow("txt") << 2 << "list" << "list.txt" << bom + "序号\t";
        QTest::newRow("csv after .xls") << 3 << "list.xls" << "list.xls.csv" << bom + "序号,";
        QTest::newRow("htm") << 4 << "list.htm" << "list.htm" << QByteArray("<!DOCTYPE html>");
        QTest::newRow("rtf") << 5 << "报表" << "报表.rtf" << QByteArray("{\\rtf1\\ansi");
    }

    // Runs a whole successful export. Three requests are expected in order: the save dialog, the
    // success message and the request to show the folder.
    void theFilterIndexChoosesFormatAndExtension()
    {
        QFETCH(int, index);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(QByteArray, start);
        openLines();
        // Moves off the first row so that the check at the end can notice an export that leaves
        // the data set on another row.
        ds->moveTo(2);
        ScriptedResponder responder;
        // The answer to the save dialog is a pair, the chosen path and the filter number.
        responder.answer(QVariantList{path(typed), index});
        ExportGridToFile(grid.get());

        // Comparing the whole listing checks the name and also that no second file was left beside
        // it.
        QCOMPARE(QDir(out->path()).entryList(QDir::Files), QStringList{written});
        QVERIFY(contents(path(written)).startsWith(start));
        QCOMPARE(responder.requests.size(), 3);
        const Dialogs::Request &dialog = responder.requests.at(0);
        QCOMPARE(dialog.kind, Dialogs::Kind::SaveFile);
        QCOMPARE(dialog.filter, QString("Excel 文档 (*.xls);;文本文件 (*.txt);;逗号分隔文件 (*.csv);;"
                                        "网页文件 (*.htm);;Word 文档 (*.rtf)"));
        QCOMPARE(responder.requests.at(1).kind, Dialogs::Kind::Information);
        QCOMPARE(responder.requests.at(1).title, QString("提示"));
        QCOMPARE(responder.requests.at(1).text, QString("导出成功  "));
        QCOMPARE(responder.requests.at(2).kind, Dialogs::Kind::ShowFolder);
        QCOMPARE(QDir(responder.requests.at(2).text), QDir(out->path()));
        QCOMPARE(ds->row(), 2);                                    // the grid's row is left alone
    }

    // The raw bytes are checked as well as the rows read back, since a mark or a quoting rule that
    // the writer and this parser both got wrong could pass the comparison alone.
    void csvReadsBackAsShown()
    {
        openLines();
        WriteGridFile(*grid, path("a.csv"), GridFileFormat::Csv);
        const QByteArray bytes = contents(path("a.csv"));
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(bytes.contains("\"他说\"\"好\"\"\""));
        QCOMPARE(parseCsv(QString::fromUtf8(bytes.mid(3))), shown);
    }

    // Splits by hand on CR LF and tab, which works only if no cell contains either; the text with
    // the line break tests that.
    void txtIsTabSeparatedLines()
    {
        openLines();
        WriteGridFile(*grid, path("a.txt"), GridFileFormat::Text);
        const QByteArray bytes = contents(path("a.txt"));
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n");
        // An empty last piece proves that the final row ends in CR LF too.
        QCOMPARE(lines.takeLast(), QString());
        Rows rows;
        for (const QString &line : lines)
            rows.append(line.split('\t'));
        // Index 0 holds the titles, so index 3 is the row of 80003. Only its name differs from the
        // rows the other formats give.
        Rows expected = shown;
        expected[3][2] = "第一行 第二行";                         // a line break would split the line
        QCOMPARE(rows, expected);
    }

    // Looks at the markup first and then reads it back, because the parser ignores attributes such
    // as the alignment of numbers.
    void htmEscapesItsText()
    {
        openLines();
        WriteGridFile(*grid, path("a.htm"), GridFileFormat::Html);
        const QString html = QString::fromUtf8(contents(path("a.htm")));
        QVERIFY(html.contains("<meta charset=\"utf-8\">"));
        // The cell already contains the text &amp; and its ampersand has to be escaped again,
        // giving &amp;amp; or a browser would show a plain ampersand.
        QVERIFY(html.contains("&lt;b&gt;&amp;amp; {x}\\y"));
        // The page may hold no bold tag at all, so this check relies on the titles being marked up
        // in some other way.
        QVERIFY(!html.contains("<b>"));
        QVERIFY(html.contains("<td align=\"right\">1,234.50</td>"));
        QCOMPARE(parseHtml(html), shown);
    }

    void rtfEscapesEverythingOutsideAscii()
    {
        openLines();
        WriteGridFile(*grid, path("a.rtf"), GridFileFormat::Rtf);
        const QByteArray rtf = contents(path("a.rtf"));
        // The cast matters where char is signed: a byte from 0x80 up would be negative there and
        // pass the comparison.
        QVERIFY(std::all_of(rtf.begin(), rtf.end(), [](char c) { return uchar(c) < 0x80; }));
        QVERIFY(rtf.contains("\\u28436?\\u20986?\\u26381?"));    // 演出服
        QVERIFY(rtf.contains("\\\\y"));
        QVERIFY(rtf.contains("\\{x\\}"));
        // One title row and four data rows. \trowd is not counted, because a t stands between its
        // backslash and the letters row.
        QCOMPARE(rtf.count("\\row"), 5);
        QCOMPARE(parseRtf(rtf), shown);
    }

    // A cell's breaks, tabs and marked-up characters as each text format
    // writes them, byte for byte, wherever they stand in the cell.
    void cellsAreWrittenByteForByte_data()
    {
        // One cell text, then the exact bytes each of the four text formats must produce for it,
        // without separators or line ends.
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QByteArray>("txt");
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QByteArray>("htm");
        QTest::addColumn<QByteArray>("rtf");
        // A CR LF pair counts as one break: one blank in txt, one <br> in htm, one \line in rtf.
        // CSV keeps both characters and quotes the field.
        QTest::newRow("CR LF") << "a\r\nb" << QByteArray("a b") << QByteArray("\"a\r\nb\"") << QByteArray("a<br>b")
                               << QByteArray("a\\line b");
        // A lone CR is treated as a break by txt, csv and rtf, while htm passes it through
        // unchanged.
        QTest::newRow("CR alone") << "a\rb" << QByteArray("a b") << QByteArray("\"a\rb\"") << QByteArray("a\rb")
                                  << QByteArray("a\\line b");
        // Two pairs and a single LF make three breaks, so three blanks, tags or words are
        // expected. This catches a writer that trims the cell or counts CR and LF separately.
        QTest::newRow("breaks only") << "\r\n\r\n\n" << QByteArray("   ") << QByteArray("\"\r\n\r\n\n\"")
                                     << QByteArray("<br><br><br>") << QByteArray("\\line \\line \\line ");
        // The tab separates columns in txt and so turns into a blank there. CSV needs no quotes
        // for it.
        QTest::newRow("tab") << "\ta\tb\t" << QByteArray(" a b ") << QByteArray("\ta\tb\t") << QByteArray("\ta\tb\t")
                             << QByteArray("\\tab a\\tab b\\tab ");
        // The quotes alone force quoting in CSV, where each is doubled. In htm all four kinds of
        // character are escaped.
        QTest::newRow("marked up") << "<&>\"x\"" << QByteArray("<&>\"x\"") << QByteArray("\"<&>\"\"x\"\"\"")
                                   << QByteArray("&lt;&amp;&gt;&quot;x&quot;") << QByteArray("<&>\"x\"");
        QTest::newRow("ends marked up") << "x&" << QByteArray("x&") << QByteArray("x&") << QByteArray("x&amp;")
                                        << QByteArray("x&");
        // The full-width comma is not the CSV separator, so the field stays unquoted. In RTF it is
        // 65292 - 65536 = -244, and the exclamation mark is 65281 - 65536 = -255.
        QTest::newRow("Chinese, a unit past 0x7fff") << "演出，！" << QByteArray("演出，！") << QByteArray("演出，！")
                                                     << QByteArray("演出，！")
                                                     << QByteArray("\\u28436?\\u20986?\\u-244?\\u-255?");
        QTest::newRow("RTF's own characters") << "{a\\b}" << QByteArray("{a\\b}") << QByteArray("{a\\b}")
                                              << QByteArray("{a\\b}") << QByteArray("\\{a\\\\b\\}");
    }

    // Writes the same one-cell grid in four formats, so whatever surrounds the cell is known in
    // full and the files can be compared byte for byte.
    void cellsAreWrittenByteForByte()
    {
        QFETCH(QString, cell);
        QFETCH(QByteArray, txt);
        QFETCH(QByteArray, csv);
        QFETCH(QByteArray, htm);
        QFETCH(QByteArray, rtf);
        // The text is bound, so its quotes, breaks and backslashes reach the table unchanged.
        db.execute("insert into lines (spbh) values (:spbh)", {{"spbh", cell}});
        ds = std::make_unique<DataSet>("qckmxcx", &db);
        ds->setSql("select * from lines order by iid");
        ds->open();
        grid = std::make_unique<DataGrid>();
        grid->setColumns({{.field = "spbh", .title = "编号"}});
        grid->setDataSet(ds.get());
        // With a single column there is no separator, so txt and csv share this opening line.
        const QByteArray title = "\xEF\xBB\xBF" + QByteArray("编号\r\n");
        WriteGridFile(*grid, path("a.txt"), GridFileFormat::Text);
        QCOMPARE(contents(path("a.txt")), title + txt + "\r\n");
        WriteGridFile(*grid, path("a.csv"), GridFileFormat::Csv);
        QCOMPARE(contents(path("a.csv")), title + csv + "\r\n");
        WriteGridFile(*grid, path("a.htm"), GridFileFormat::Html);
        // The pattern includes the end of the title row and the end of the table, so the cell must
        // be the only data row and carry nothing around its text.
        QVERIFY(contents(path("a.htm")).contains("</tr>\r\n<tr><td>" + htm + "</td></tr>\r\n</table>"));
        WriteGridFile(*grid, path("a.rtf"), GridFileFormat::Rtf);
        // The expected bytes run from the end of the title row to the close of the table. The data
        // row must open with the same control words as the title row, which rowStartOf takes from
        // the file itself.
        QVERIFY(contents(path("a.rtf")).contains("\\b0\\cell\r\n\\row\r\n" + rowStartOf(contents(path("a.rtf")))
                                                 + "\\pard\\intbl\\ql " + rtf + "\\cell\r\n\\row\r\n\\pard\\par"));
    }

    // A formatted number is written as its cell shows it: the decimal it was
    // stored as, rounded once, halves away from zero.
    void numbersAreWrittenAsTheirCellsShowThem()
    {
        // As a double, 2.675 lies slightly below its decimal value, so rounding the binary number
        // would give 2.67. 2.6745 catches rounding twice: by way of 2.675 it would end at 2.68
        // instead of 2.67. The last value is an exact half and must go up.
        const QList<QPair<double, QString>> amounts = {
            {2.675, "2.68"}, {1.005, "1.01"}, {0.3335, "0.33"}, {-2.675, "-2.68"}, {2.6745, "2.67"}, {1234567.125, "1234567.13"}};
        // The name shown hides the class member here, and only the amount is stored; the texts are
        // compared further down.
        for (const auto &[amount, shown] : amounts)
            db.execute("insert into lines (spbh, sl) values ('80001', :sl)", {{"sl", amount}});
        ds = std::make_unique<DataSet>("qckmxcx", &db);
        ds->setSql("select * from lines order by iid");
        ds->open();
        grid = std::make_unique<DataGrid>();
        grid->setColumns({{.field = "sl", .title = "金额", .displayFormat = "0.00"}});
        grid->setDataSet(ds.get());
        QByteArray expected = "\xEF\xBB\xBF" + QByteArray("金额\r\n");
        // The cell's own text is checked first, and the same text then goes into the expected
        // file, so grid and files are held to one result.
        for (int row = 0; row < amounts.size(); ++row) {
            QCOMPARE(grid->cellText(row, 0), amounts.at(row).second);
            expected += amounts.at(row).second.toUtf8() + "\r\n";
        }
        WriteGridFile(*grid, path("a.txt"), GridFileFormat::Text);
        QCOMPARE(contents(path("a.txt")), expected);
        WriteGridFile(*grid, path("a.csv"), GridFileFormat::Csv);
        // The format 0.00 has no thousands separator, so no value contains a comma and the csv
        // file equals the txt file.
        QCOMPARE(contents(path("a.csv")), expected);
    }

    void xlsHoldsNumbersAsNumbers()
    {
        openLines();
        WriteGridFile(*grid, path("a.xls"), GridFileFormat::Xls);
        QString error;
        const QList<XlsRecordRead> records = readXlsRecords(path("a.xls"), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QList<XlsCellRead> cells = xlsCells(records);
        // Type 4 is a text cell. A missing cell or one of another type gives (none), so a number
        // stored as text, or the reverse, fails the comparison. Row 0 holds the titles.
        const auto label = [&](int row, int column) {
            const XlsCellRead *cell = xlsCell(cells, row, column);
            return cell && cell->type == 4 ? Gbk::decode(cell->value.toByteArray()) : QString("(none)");
        };
        QCOMPARE(label(0, 2), QString("设备名称"));
        QCOMPARE(label(0, 3), QString("数量"));                    // the hidden price takes no column
        QCOMPARE(xlsCell(cells, 1, 0)->type, quint16(2));          // an integer as INTEGER
        QCOMPARE(xlsCell(cells, 1, 0)->value.toInt(), 2);
        QCOMPARE(label(1, 1), QString("80002"));
        QCOMPARE(xlsCell(cells, 1, 3)->type, quint16(3));          // a number as NUMBER, unformatted
        QCOMPARE(xlsCell(cells, 1, 3)->value.toDouble(), 1234.5);
        QCOMPARE(label(2, 4), QString("2026-12-12"));
        QVERIFY(!xlsCell(cells, 4, 3));                            // no quantity, no cell
        QCOMPARE(label(3, 2), QString("第一行\n第二行"));

        // Reading the file with xlrd as well keeps the test from depending on one reader's idea of
        // the format. Its rows are arrays of cells, and the value of a cell stands at index 1.
        const QJsonObject book = readXlsWithXlrd(path("a.xls"), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QJsonArray rows = book.value("rows").toArray();
        // The title row and the four lines; the row without a quantity still counts.
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows.at(2).toArray().at(2).toArray().at(1).toString(), QString("演出服, 红色"));
        QCOMPARE(rows.at(1).toArray().at(3).toArray().at(1).toDouble(), 1234.5);
        QCOMPARE(rows.at(4).toArray().at(2).toArray().at(1).toString(), QString("<b>&amp; {x}\\y"));
    }

    // The xls file's GBK text cannot hold every character: the file is written
    // all the same and the operator is told which cells lost characters. The
    // UTF-8 formats keep them.
    void charactersAFormatCannotHoldAreTold_data()
    {
        // The index is the filter number again, and the text is what the operator must be told
        // after the save dialog.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("told");
        // Cells are counted, not characters: the name in the second row loses two direction marks
        // but counts once. One code and three names make the four.
        QTest::newRow("xls") << 1
                             << QStringLiteral("导出成功，但有 4 个单元格含有 Excel 文件存不下的字符（如表情符号、少见的生僻字、"
                                               "文字方向符），这些字符在文件中写成了“?”：“设备编号”列 1 个，“设备名称”列 3 个。");
        // Filters 2 to 5 are the text formats, which lose nothing and so give the plain success
        // message.
        for (int index = 2; index <= 5; ++index)
            QTest::newRow(qPrintable(QString("format %1").arg(index))) << index << QString("导出成功  ");
    }

    // Checks the message for every format and the content for two: xls, where characters are lost,
    // and csv, which must keep them.
    void charactersAFormatCannotHoldAreTold()
    {
        QFETCH(int, index);
        QFETCH(QString, told);
        openNames();
        ScriptedResponder responder;
        responder.answer(QVariantList{path("names"), index});
        ExportGridToFile(grid.get());
        // Text 0 is the save dialog and text 1 the message after it. value() gives an empty string
        // if there was no second request, so the comparison fails cleanly.
        QCOMPARE(responder.texts().value(1), told);
        const QString written = QDir(out->path()).entryList(QDir::Files).value(0);
        QVERIFY(!written.isEmpty());
        if (index == 1) {
            QString error;
            const QList<XlsCellRead> cells = xlsCells(readXlsRecords(path(written), &error));
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QStringList read;
            for (int row = 1; row <= names.size(); ++row)
                read << xlsCellText(cells, row, 1) + " " + xlsCellText(cells, row, 2);
            // Each lost character leaves one question mark, even an emoji that takes two units in
            // a QString, and the characters around it stay.
            QCOMPARE(read, (QStringList{"80001 张?三", "80002 ?阿里?", "8000? ?王", "80004 李四"}));
        } else if (index == 3) {
            // Row 3 is names[2], whose quantity is 4 - 2 = 2; both of its texts must come back
            // with their rare characters.
            QCOMPARE(parseCsv(QString::fromUtf8(contents(path(written)).mid(3))).value(3),
                     (QStringList{"3", names[2][0], names[2][1], "2.00", ""}));
        }
    }

    // A cell of the xls file holds at most 255 bytes of GBK text: longer names
    // are cut between characters and the operator hears how many cells were
    // cut in which columns. The other formats keep the whole text.
    void textsAFormatCannotHoldWholeAreTold_data()
    {
        // The xls row expects two cut cells, one in each column. The csv row expects the plain
        // message for the same data.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("told");
        QTest::newRow("xls") << 1
                             << QStringLiteral("导出成功，但有 2 个单元格的文字超过了 Excel 文件一个单元格能存的 255 个字节"
                                               "（约 127 个汉字），在文件中只写了前面的部分：“设备编号”列 1 个，“设备名称”列 1 个。");
        QTest::newRow("csv") << 3 << QString("导出成功  ");
    }

    void textsAFormatCannotHoldWholeAreTold()
    {
        QFETCH(int, index);
        QFETCH(QString, told);
        // GBK needs two bytes for this character. 130 of them are 260 bytes and get cut; 127 are
        // 254 bytes and fit, so that name must not be counted. The code is 300 single bytes. The
        // local longName hides the member of that name.
        const QString longName(130, QChar(0x6F14)), longCode(300, '8'), fullName(127, QChar(0x6F14));
        // Quantities 2 and 1 put the row with the overlong texts first, in file row 1.
        db.execute("insert into lines (spbh, spmc, sl) values (:a, :b, 2), ('80002', :c, 1)",
                   {{"a", longCode}, {"b", longName}, {"c", fullName}});
        showLines();
        ScriptedResponder responder;
        responder.answer(QVariantList{path("long"), index});
        ExportGridToFile(grid.get());
        QCOMPARE(responder.texts().value(1), told);
        const QString written = QDir(out->path()).entryList(QDir::Files).value(0);
        if (index == 1) {
            QString error;
            const QList<XlsCellRead> cells = xlsCells(readXlsRecords(path(written), &error));
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QCOMPARE(xlsCellText(cells, 1, 1), QString(255, '8'));
            // A 128th character would end at byte 256, so the cut falls after 127 characters and
            // one of the 255 bytes stays unused.
            QCOMPARE(xlsCellText(cells, 1, 2), QString(127, QChar(0x6F14)));
            QCOMPARE(xlsCellText(cells, 2, 2), fullName);
        } else {
            const Rows rows = parseCsv(QString::fromUtf8(contents(path(written)).mid(3)));
            QCOMPARE(rows.value(1).value(1), longCode);
            QCOMPARE(rows.value(1).value(2), longName);
        }
    }

    // Where the desktop cannot show the folder, the operator learns where the
    // file went, in every format.
    void aFolderThatCannotBeShownIsNamed_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("written");
        QTest::newRow("xls") << 1 << "list.xls";
        QTest::newRow("csv") << 3 << "list.csv";
    }

    // Here the request to show the folder is refused, which must bring a fourth request after the
    // success message.
    void aFolderThatCannotBeShownIsNamed()
    {
        QFETCH(int, index);
        QFETCH(QString, written);
        openLines();
        ScriptedResponder responder;
        responder.foldersShown = false;
        responder.answer(QVariantList{path("list"), index});
        ExportGridToFile(grid.get());
        QCOMPARE(responder.requests.size(), 4);
        QCOMPARE(responder.requests.at(1).text, QString("导出成功  "));
        QCOMPARE(responder.requests.at(2).kind, Dialogs::Kind::ShowFolder);
        QCOMPARE(responder.requests.at(3).kind, Dialogs::Kind::Information);
        QCOMPARE(responder.requests.at(3).title, QString("提示"));
        // The message gives the absolute path in the platform's own notation, with the extension
        // that the export added to the typed name.
        QCOMPARE(responder.requests.at(3).text, QStringLiteral("不能打开文件所在的文件夹，导出的文件在：")
                                                    + QDir::toNativeSeparators(QFileInfo(path(written)).absoluteFilePath()));
        QVERIFY(QFile::exists(path(written)));
    }

    // Runs the export twice on one existing file, first refusing to replace it and then agreeing.
    void anExistingFileIsReplacedOnlyAfterOk()
    {
        openLines();
        QFile existing(path("old.csv"));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("keep me");
        existing.close();

        ScriptedResponder refuse;
        // The first answer goes to the save dialog, the second to the question whether to
        // overwrite.
        refuse.answer(path("old.csv")).answer(false);
        ExportGridToFile(grid.get());
        QCOMPARE(contents(path("old.csv")), QByteArray("keep me"));
        QCOMPARE(refuse.requests.size(), 2);                       // no further box, no folder
        QVERIFY(!refuse.requests.at(0).confirmOverwrite);          // the dialog asks nothing of its own
        QCOMPARE(refuse.requests.at(1).kind, Dialogs::Kind::Question);
        QCOMPARE(refuse.requests.at(1).title, QString("提示"));
        QCOMPARE(refuse.requests.at(1).text, QString("文件名已存在，是否覆盖   "));

        // The same export with a yes. The file is now read as a whole, so nothing of the old
        // content may remain in it.
        ScriptedResponder accept;
        accept.answer(path("old.csv")).answer(true);
        ExportGridToFile(grid.get());
        QCOMPARE(parseCsv(QString::fromUtf8(contents(path("old.csv")).mid(3))), shown);
        QCOMPARE(accept.texts().at(2), QString("导出成功  "));
        QCOMPARE(accept.requests.last().kind, Dialogs::Kind::ShowFolder);
    }

    // Each row ends the export without a file. The texts column lists every request expected, so
    // one further box of any kind fails the test.
    void whatEndsAnExportEarly_data()
    {
        QTest::addColumn<bool>("rows");
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<QStringList>("texts");

        QTest::newRow("no rows") << false << QVariant() << QStringList{"没有可导出的数据"};
        QTest::newRow("dialog cancelled") << true << QVariant() << QStringList{"另存为"};
        QTest::newRow("blank name") << true << QVariant(QVariantList{"  ", 1}) << QStringList{"另存为"};
        // There are five filters, so 6 matches no format.
        QTest::newRow("filter out of range") << true << QVariant(QVariantList{"x", 6}) << QStringList{"另存为"};
    }

    // An empty table must be reported before any dialog opens; in the other cases the save dialog
    // is the last thing the operator sees.
    void whatEndsAnExportEarly()
    {
        QFETCH(bool, rows);
        QFETCH(QVariant, answer);
        QFETCH(QStringList, texts);
        if (rows) {
            openLines();
        } else {
            ds = std::make_unique<DataSet>("qqt", &db);
            ds->setSql("select * from lines");
            ds->open();
            grid = std::make_unique<DataGrid>();
            grid->setDataSet(ds.get());
        }
        ScriptedResponder responder;
        // In the case without rows no dialog asks for this answer, so it stays unused.
        responder.answer(answer);
        const QString previous = QDir::currentPath();
        QDir::setCurrent(out->path());                             // a relative name would land here
        ExportGridToFile(grid.get());
        // The working directory belongs to the whole process and a failing comparison returns at
        // once, so it is put back before anything is checked.
        QDir::setCurrent(previous);
        QCOMPARE(responder.texts(), texts);
        if (!rows)
            QCOMPARE(responder.requests.first().title, QString("提示"));
        QVERIFY(QDir(out->path()).isEmpty());
    }

    // The folder in the chosen path does not exist. The export must name the full target with its
    // extension, must not create the folder, and must end with the error, without asking to show a
    // folder.
    void aFailedWriteIsShownAsAnError()
    {
        openLines();
        ScriptedResponder responder;
        responder.answer(QVariantList{path("missing/list"), 4});
        ExportGridToFile(grid.get());
        QCOMPARE(responder.requests.size(), 2);
        QCOMPARE(responder.requests.at(1).kind, Dialogs::Kind::Message);
        QCOMPARE(responder.requests.at(1).title, QString("错误"));
        QVERIFY(responder.lastText().contains(path("missing/list.htm")));
        QVERIFY(!QFile::exists(path("missing")));
    }

    // A write that fails says why in words, whatever the format: a disk that
    // fills during the write or is full from its first byte, a folder or a
    // disk that is read-only, with an old file of that name or without.
    // The old file stays as it was, and nothing else is left in the folder.
    void aFailedWriteSaysWhyAndKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("old");
        QTest::addColumn<QString>("why");
        const QString full = QStringLiteral("磁盘已满");
        // All five formats meet a disk that fills, with an old file in place; the other failures
        // are each tried with one format.
        for (int format = 1; format <= 5; ++format)
            QTest::addRow("format %d, the disk fills part-way", format) << format << "fills" << true << full;
        QTest::newRow("the disk full from the first byte") << 3 << "full" << false << full;
        QTest::newRow("a new file in a read-only folder") << 1 << "read-only folder" << false
                                                          << QStringLiteral("文件夹或文件是只读的");
        QTest::newRow("an old file in a read-only folder") << 2 << "read-only folder" << true
                                                           << QStringLiteral("文件夹或文件是只读的");
        QTest::newRow("a new file on a read-only disk") << 4 << "read-only disk" << false
                                                        << QStringLiteral("文件夹是只读的");
        QTest::newRow("a folder that is not there") << 5 << "missing" << false
                                                    << QStringLiteral("文件或文件夹不存在");
    }

    // Sets up one kind of failure, exports into it, lifts it again, and then checks the message
    // and the folder.
    void aFailedWriteSaysWhyAndKeepsTheOldFile()
    {
        QFETCH(int, format);
        QFETCH(QString, failure);
        QFETCH(bool, old);
        QFETCH(QString, why);
        openLines();
        const QString folder = path("to");
        std::optional<TestVolume> volume;
        // The volume is set up at the folder's path before anything is put there, and the test is
        // skipped where mounting is not permitted.
        if (failure == "read-only disk") {
            volume.emplace(folder, true);
            if (!volume->mounted)
                QSKIP("this account may not mount a volume");
        }
        QVERIFY(QDir().mkpath(folder));
        const QString name = QString("list.") + QStringList{"xls", "txt", "csv", "htm", "rtf"}.at(format - 1);
        const QString target = (failure == "missing" ? path("missing") : folder) + "/" + name;
        // The old file has to be written before the fault is put in place, since afterwards the
        // folder could not take it.
        if (old) {
            QFile existing(target);
            QVERIFY(existing.open(QIODevice::WriteOnly));
            existing.write("keep me");
        }
        ScriptedResponder responder;
        responder.answer(QVariantList{target, format});
        if (old)
            responder.answer(true);   // replace it
        {
            std::optional<FullDisk> fullDisk;
            std::optional<WithoutOverride> readOnly;
            // Both cases use the same tool: a limit of 100 lets the write begin and then fail, a
            // limit of 0 refuses the first byte.
            if (failure == "fills")
                fullDisk.emplace(folder, 100);
            else if (failure == "full")
                fullDisk.emplace(folder, 0);
            if (failure == "read-only folder") {
                // Mode 0555 takes away the right to write into the folder. Root is not bound by
                // modes, so that override has to be given up too, and the test is skipped where it
                // cannot be.
                QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
                readOnly.emplace(folder);
                if (!readOnly->inEffect())
                    QSKIP("root here cannot give up its rights over a file's mode");
            }
            ExportGridToFile(grid.get());
        }
        ::chmod(QFile::encodeName(folder).constData(), 0755);

        // The error must be the last request, so neither a success message nor a folder may follow
        // it.
        const Dialogs::Request told = responder.requests.last();
        QCOMPARE(told.kind, Dialogs::Kind::Message);
        QCOMPARE(told.title, QString("错误"));
        QVERIFY2(told.text.contains(target) && told.text.contains(why), qPrintable(told.text));
        // The sentence about the old file must appear exactly when there was one.
        QCOMPARE(told.text.contains(QStringLiteral("原来的文件没有改动")), old);
        QString words = told.text;
        // The path contains Latin letters of its own and is taken out first; any run of three that
        // is left would come from a system error text.
        words.remove(target);
        QVERIFY2(!words.contains(QRegularExpression("[A-Za-z]{3}")), qPrintable(words));   // no system's English
        // Hidden entries are listed too, so a temporary file left behind would be found whatever
        // its name.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 old ? QStringList{name} : QStringList{});
        if (old)
            QCOMPARE(contents(target), QByteArray("keep me"));
    }

    void longWritesReportTheirProgress_data()
    {
        QTest::addColumn<int>("format");
        for (int format = 1; format <= 5; ++format)
            QTest::newRow(qPrintable(QString("format %1").arg(format))) << format;
    }

    // Passes a callback to WriteGridFile and compares the row counts it was given.
    void longWritesReportTheirProgress()
    {
        QFETCH(int, format);
        db.execute("insert into lines (sl) with recursive n(i) as (select 1 union all select i + 1 from n "
                   "where i < 1000) select i from n");
        ds = std::make_unique<DataSet>("qckmxcx", &db);
        ds->setSql("select * from lines");
        ds->open();
        grid = std::make_unique<DataGrid>();
        grid->setDataSet(ds.get());
        QList<int> reported;
        WriteGridFile(*grid, path("long"), GridFileFormat(format), [&reported](int rows) { reported << rows; });
        // With 1000 rows, reports come at 0 and then every 256 rows. The next would be 1024, past
        // the end, and there is no closing report at 1000.
        QCOMPARE(reported, (QList<int>{0, 256, 512, 768}));
    }

    void aLongListIsWrittenWholeInItsOrder_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("txt") << int(GridFileFormat::Text);
        QTest::newRow("csv") << int(GridFileFormat::Csv);
        QTest::newRow("htm") << int(GridFileFormat::Html);
        QTest::newRow("rtf") << int(GridFileFormat::Rtf);
    }

    // Writes the 3000 rows from a list of which the data set reads one page at a time, then
    // compares every row in order.
    void aLongListIsWrittenWholeInItsOrder()
    {
        QFETCH(int, format);
        openLongList();
        WriteGridFile(*grid, path("long"), GridFileFormat(format));
        const QByteArray bytes = contents(path("long"));
        // Guards the test itself: if the file were small it might be written in one piece, and the
        // case meant here would go untested.
        QVERIFY2(bytes.size() > 600 * 1024, qPrintable(QString::number(bytes.size())));
        Rows expected{{"序号", "编号", "名称"}};
        for (int i = 1; i <= 3000; ++i)
            expected.append({QString::number(i), "B" + QString::number(i), longName + QString::number(i)});
        QCOMPARE(readBack(GridFileFormat(format), bytes), expected);
    }

    // Uses the same four formats as the test above, by calling its data function.
    void aDiskThatFillsDuringALongExportKeepsTheOldFile_data() { aLongListIsWrittenWholeInItsOrder_data(); }

    // The disk fills after the first pieces of the file are written, while
    // the rest are still being made: the export stops with the reason, the
    // old file stays as it was and nothing else is left beside it.
    void aDiskThatFillsDuringALongExportKeepsTheOldFile()
    {
        QFETCH(int, format);
        openLongList();
        const QString target = path("long");
        {
            // The inner block closes the old file, so its bytes are written before the disk is
            // limited.
            QFile existing(target);
            QVERIFY(existing.open(QIODevice::WriteOnly));
            existing.write("keep me");
        }
        QString told;
        {
            // The limit is 307,200 bytes, while these files exceed 614,400, so the disk fills
            // before half of the file is written. The limit ends with the block, before the
            // results are read.
            FullDisk fullDisk(out->path(), 300 * 1024);
            // WriteGridFile reports failure by throwing AppError, whereas ExportGridToFile shows
            // it in a box. If nothing is thrown, told stays empty and the check below fails.
            try {
                WriteGridFile(*grid, target, GridFileFormat(format));
            } catch (const AppError &error) {
                told = error.message();
            }
        }
        QVERIFY2(told.contains(QStringLiteral("磁盘已满")) && told.contains(QStringLiteral("原来的文件没有改动")),
                 qPrintable(told));
        QCOMPARE(contents(target), QByteArray("keep me"));
        QCOMPARE(QDir(out->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"long"});
    }

    // The number selects what is thrown. Only the library's error has a text to pass on, which
    // must appear under the heading for details.
    void errorsOfAnyKindAreTold_data()
    {
        QTest::addColumn<int>("thrown");
        QTest::addColumn<QString>("told");
        QTest::newRow("out of memory") << 0 << QStringLiteral("内存不足，无法导出这么多行，请缩小查询范围后再导出");
        QTest::newRow("a library's error") << 1 << QStringLiteral("导出失败，文件没有写成。\n详细信息：disk gone");
        QTest::newRow("anything else") << 2 << QStringLiteral("导出失败，文件没有写成。");
    }

    // Whatever fails inside the export ends in a message, not in a crash.
    void errorsOfAnyKindAreTold()
    {
        QFETCH(int, thrown);
        QFETCH(QString, told);
        openLines();
        QList<Dialogs::Request> requests;
        // The responder throws out of the save dialog, which puts the error inside the export's
        // own call. It keeps references to local variables, so it must not stay installed after
        // the test.
        Dialogs::setResponder([&](const Dialogs::Request &request) -> QVariant {
            requests << request;
            if (request.kind == Dialogs::Kind::SaveFile) {
                if (thrown == 0)
                    throw std::bad_alloc();
                if (thrown == 1)
                    throw std::runtime_error("disk gone");
                // A plain int does not derive from std::exception, so only a handler for
                // everything can catch it.
                throw 42;
            }
            return true;
        });
        ExportGridToFile(grid.get());
        // Removed before the comparisons, because a failing one returns from the function while
        // the responder still refers to its locals.
        Dialogs::setResponder({});
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.at(1).title, QString("错误"));
        QCOMPARE(requests.at(1).text, told);
        QVERIFY(QDir(out->path()).isEmpty());
    }

    // The sheet's limit is 65535 rows of data and the table gets 65536, one more than fits. The
    // message must name the limit and no file may be left.
    void xlsRefusesMoreRowsThanASheetHolds()
    {
        db.execute("insert into lines (sl) with recursive n(i) as (select 1 union all select i + 1 from n "
                   "where i < 65536) select i from n");
        ds = std::make_unique<DataSet>("qckmxcx", &db);
        ds->setSql("select * from lines");
        ds->open();
        grid = std::make_unique<DataGrid>();
        grid->setDataSet(ds.get());
        ScriptedResponder responder;
        responder.answer(QVariantList{path("big"), 1});
        ExportGridToFile(grid.get());
        QCOMPARE(responder.requests.last().title, QString("错误"));
        QVERIFY(responder.lastText().contains("65535"));
        QVERIFY(QDir(out->path()).isEmpty());

        ScriptedResponder csv;                                     // other formats have no such limit
        csv.answer(QVariantList{path("big"), 3});
        ExportGridToFile(grid.get());
        // 65536 rows and the title line give 65537 line ends.
        QCOMPARE(contents(path("big.csv")).count("\r\n"), 65537);
    }
};

// The class with Q_OBJECT stands in a .cpp file, so the code moc generates for it has to be
// included after the class, at the end of the file.
CHENGHE_DB_TEST_MAIN(TestDataGridExport)
#include "tst_datagridexport.moc"
