/*
 * Takes report templates through the whole chain: parsing the XML, laying bands out on pages,
 * formatting values, preview, and export to PDF or pictures. Memory sources stand in for the
 * database rows and a scripted responder takes the dialogs, so the tests run without a user and
 * can check the exact messages. Small templates built in the test give page breaks that can be
 * worked out by hand, while the program's own templates are printed and their text is read back
 * from the PDF. Other tests check that failed loads, full disks and broken edits leave old files
 * and the last good preview as they were.
 */
#include "platform/base/apperror.h"
#include "platform/base/programfolder.h"
#include "platform/files/outputfile.h"
#include "platform/report/report.h"
#include "platform/report/reporteditor.h"
#include "platform/report/reportpreview.h"
#include "filefaults.h"
#include "pdftext.h"
#include "responder.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The order here is the column order of the source; addRow() puts named values in it.
const QStringList HeaderFields{
    "ddbh", "khbh", "khmc", "khdz", "pyzjh", "lxr", "lxdh", "ywy", "ddsl", "ddje", "drq", "czy", "bzsm", "htbh",
    "ddzt", "zdjh", "jedx", "gsmc", "gsdh", "gsdz", "slz", "se", "jshjje", "qtfysm", "qtje", "xmmc", "xmaddr",
    "xmfzr", "xmfzrdh", "ts", "sffy", "fydj", "ydjhksrq", "yhje", "yhhje", "hjyskje", "djje", "zk", "dcckmc",
    "drckmc"};
const QStringList LineFields{"ddbh", "khbh", "khmc", "khdz", "khpyzjh", "lxr", "lxdh", "ywy", "spbh", "spmc", "xhgg",
                             "sppyzjh", "dw", "ddsl", "dj", "ddje", "czy", "yjrq", "drq", "bzsm", "yjsl", "wjsl",
                             "ddzt", "jhdj", "zdjh", "ixh", "scrq", "qx", "qxdw", "yxrq", "ph", "pzwh", "ts"};
const QStringList ReceiptFields{"drq", "dwmc", "skfs", "je", "jedx", "zy", "czy", "cn", "djh", "qje", "hje",
                                "sffy", "fydj", "khbh"};

// Turns named values into a row by position. A field without a value gets a null QVariant, and a
// name that is not among the source's fields is dropped without a word, so a misspelt name in a
// test shows up only as an empty cell.
void addRow(MemorySource &source, const QVariantMap &values)
{
    QVariantList row;
    for (const QString &field : source.fieldNames())
        row.append(values.value(field));
    source.addRow(row);
}

// Staging as a slip print leaves it: one header row per page group of
// document D, the lines numbered over the whole print.
struct Staging
{
    // Held by shared pointers because the links use the same sources; a test can clear or refill a
    // source after the links were made.
    std::shared_ptr<MemorySource> headers = std::make_shared<MemorySource>(HeaderFields);
    std::shared_ptr<MemorySource> lines = std::make_shared<MemorySource>(LineFields);
    ReportLinks links;

    explicit Staging(const QList<int> &groupSizes, const QString &document = "CK2405010010001")
    {
        links.add("qkhdb_s", headers);
        links.add("qdddb_s", lines);
        // Set up outside the group loop so that the numbering runs on from one group to the next.
        int ixh = 0;
        for (int g = 0; g < groupSizes.size(); ++g) {
            const QString group = document + "_" + QString::number(g + 1);
            addRow(*headers, {{"ddbh", document}, {"khbh", "80001"}, {"khmc", "星光艺术团"}, {"khdz", "人民路 8 号"},
                              {"lxr", "王芳"}, {"lxdh", "13800000000"}, {"ddsl", "12.00"}, {"ddje", "1234.50"},
                              {"drq", QDateTime(QDate(2024, 5, 1), QTime(0, 0))}, {"czy", "张三"}, {"zdjh", group},
                              {"jedx", "壹仟贰佰叁拾肆元伍角"}, {"gsmc", "澄禾演出服装"}, {"gsdh", "0571-1234567"},
                              {"gsdz", "文化路 1 号"}, {"slz", 0.06}, {"se", 74.07}, {"jshjje", 1308.57},
                              {"qtfysm", "运费(100);清洗费(20.5);"}, {"qtje", 120.5}, {"xmmc", "春节晚会"},
                              {"xmfzr", "李四"}, {"ts", "3;(开始 2024-05-01截止 2024-05-04)"}, {"sffy", "是"},
                              {"fydj", "金卡"}, {"ydjhksrq", QDateTime(QDate(2024, 5, 1), QTime(0, 0))},
                              {"yhje", 123.45}, {"yhhje", 1111.05}, {"hjyskje", 1011.05}, {"djje", 100}, {"zk", "9"}});
            for (int line = 0; line < groupSizes[g]; ++line) {
                ++ixh;
                addRow(*lines, {{"ddbh", document}, {"spbh", QString("SP%1").arg(ixh, 4, 10, QChar('0'))},
                                {"spmc", QString("演出服%1号").arg(ixh)}, {"xhgg", "XL"}, {"dw", "套"},
                                {"ddsl", "2"}, {"dj", "12.50"}, {"ddje", "75.00"}, {"zdjh", group}, {"ixh", ixh},
                                {"ts", "3"}});
            }
        }
    }
};

// Depends on the program folder set in initTestCase().
QString programTemplate(const QString &name)
{
    return ProgramFolder::file("report/" + name);
}

// A test template: bands of the given heights (mm) on paper 100 mm high with
// 10 mm margins; a band of height 0 is left out.
QByteArray layoutTemplate(double header, double master, double columns, double detail, double footer,
                          double pageFooter)
{
    // Paper 100 mm wide less two margins of 10 leaves the 80 mm that the texts take.
    QByteArray xml = R"(<report><page width="100" height="100" left="10" top="10" right="10" bottom="10"/>
<data master="qkhdb_s" detail="qdddb_s" key="zdjh" order="ixh"/>
)";
    // %2 occurs twice, so the text is as high as its band. The strings passed in start with a
    // different letter for each kind of band, and the layout test reads the kind back from that
    // letter.
    auto band = [&](const char *kind, double height, const char *text) {
        if (height > 0)
            xml += QString(R"(<band kind="%1" height="%2"><text x="0" y="0" w="80" h="%2">%3</text></band>
)").arg(kind).arg(height).arg(text).toUtf8();
    };
    band("pageHeader", header, "H{zdjh}");
    band("master", master, "M{zdjh}");
    band("columnHeader", columns, "C");
    band("detail", detail, "D{ixh}");
    band("masterFooter", footer, "F{ddje}");
    band("pageFooter", pageFooter, "P{#page}/{#pages}");
    xml += "</report>";
    return xml;
}

// The file is closed when the function returns, so its content is complete on disk by the time a
// caller uses the path.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return path;
}

}

// The failure tests count the dialogs as well as reading them, so a second message for the same
// trouble does not pass.
class TestReport : public QObject
{
    Q_OBJECT

private slots:
    // The program's templates are looked for in the bin folder beside the one the test program is
    // in. If this check fails, Qt Test runs none of the tests, which is clearer than a failure in
    // each one that loads a template.
    void initTestCase()
    {
        ProgramFolder::setPath(QCoreApplication::applicationDirPath() + "/../bin");
        QVERIFY2(QFile::exists(programTemplate("sdgck1w.rmf")), qPrintable(programTemplate("sdgck1w.rmf")));
    }

    void layoutPlacesBandsOnPages_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QList<int>>("groups");
        // Per page: the bands in order, a detail band as its ixh.
        QTest::addColumn<QStringList>("pages");

        // Usable height 80 mm: header 10 + page footer 10 leave 60 for the rest.
        const QByteArray full = layoutTemplate(10, 10, 5, 5, 10, 10);
        // Fills the page to the last millimetre: master 10 + column header 5 + 7 lines of 5 +
        // footer 10 = 60.
        QTest::newRow("one group fits") << full << QList<int>{7}
                                        << QStringList{"H M C 1 2 3 4 5 6 7 F P"};
        // With 8 lines the sum before the footer is 55 and the footer needs 10 more, so it goes to
        // the next page undivided. No lines follow there, so the column header is not repeated.
        QTest::newRow("footer moves whole to a new page")
            << full << QList<int>{8} << QStringList{"H M C 1 2 3 4 5 6 7 8 P", "H F P"};
        QTest::newRow("column header repeats")
            << full << QList<int>{20}
            << QStringList{"H M C 1 2 3 4 5 6 7 8 9 P", "H C 10 11 12 13 14 15 16 17 18 19 20 P", "H F P"};
        QTest::newRow("each group starts a page")
            << full << QList<int>{2, 0, 1} << QStringList{"H M C 1 2 F P", "H M C F P", "H M C 3 F P"};
        QTest::newRow("no master row shows the bands empty")
            << full << QList<int>{} << QStringList{"H M C F P"};
        // Without any other band the whole 80 mm hold 4 lines of 20.
        QTest::newRow("detail only")
            << layoutTemplate(0, 0, 0, 20, 0, 0) << QList<int>{5} << QStringList{"1 2 3 4", "5"};
        // The header takes 10 of the 80 mm, so 7 lines of 10 fit and the eighth starts a page.
        QTest::newRow("without page footer the detail runs to the margin")
            << layoutTemplate(10, 0, 0, 10, 0, 0) << QList<int>{8} << QStringList{"H 1 2 3 4 5 6 7", "H 8"};
    }

    // Writes each laid page as one string of band marks and compares it with the table. It also
    // checks that bands do not overlap or cross the bottom margin, and that laying out brings up
    // no dialog.
    void layoutPlacesBandsOnPages()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QList<int>, groups);
        QFETCH(QStringList, pages);
        Staging staging(groups);
        ScriptedResponder responder;
        auto parsed = std::make_shared<const ReportTemplate>(parseReportTemplate(xml, "test.rmf"));
        const ReportLayout layout = layOutReport(parsed, staging.links);

        QStringList actual;
        for (const LaidPage &page : layout.pages) {
            QStringList bands;
            double y = 0;
            for (const LaidBand &band : page.bands) {
                // value(0) gives an empty item for a band without any, where an index would be out
                // of range.
                const QString text = band.items.value(0).text;
                // A detail text such as "D7" is reduced to its line number; from the others only
                // the first letter is kept, because their field values would make the expected
                // strings long.
                if (band.kind == BandKind::Detail)
                    bands.append(text.mid(1));
                else
                    bands.append(text.left(1));
                // The page footer is held to the bottom margin only, not to the band before it.
                if (band.kind != BandKind::PageFooter) {
                    QVERIFY2(band.rect.top() >= y - 1e-9, "bands overlap");
                    y = band.rect.bottom();
                }
                // 90 is the paper height of 100 less the bottom margin of 10. The tiny allowance
                // takes up rounding in the sums of doubles.
                QVERIFY(band.rect.bottom() <= 90 + 1e-9);
            }
            actual.append(bands.join(' '));
        }
        QCOMPARE(actual, pages);
        QVERIFY(responder.requests.isEmpty());
    }

    void layoutResolvesFieldsAndPageNumbers()
    {
        // 20 lines take three pages as in the table above, and the second group starts the fourth.
        Staging staging({20, 1});
        auto parsed = std::make_shared<const ReportTemplate>(
            parseReportTemplate(layoutTemplate(10, 10, 5, 5, 10, 10), "test.rmf"));
        const ReportLayout layout = layOutReport(parsed, staging.links);
        QCOMPARE(layout.pages.size(), 4);
        // Headers on the continuation page still show their own group.
        QCOMPARE(layout.pages[2].bands.first().items.first().text, QString("HCK2405010010001_1"));
        QCOMPARE(layout.pages[3].bands.first().items.first().text, QString("HCK2405010010001_2"));
        QCOMPARE(layout.pages[3].bands.last().items.first().text, QString("P4/4"));
        QCOMPARE(layout.pages[2].bands.last().items.first().text, QString("P3/4"));
        // Items land on the page at band origin + item offset.
        const LaidBand &master = layout.pages[0].bands[1];
        // 10 is the left margin; 20 is the top margin of 10 plus the page header of 10.
        QCOMPARE(master.items.first().rect, QRectF(10, 20, 80, 10));
    }

    void detailFollowsKeyAndOrder()
    {
        // Lines arrive shuffled and mixed; each group shows its own lines by ixh.
        auto headers = std::make_shared<MemorySource>(QStringList{"zdjh"});
        // "D_1" is also the beginning of "D_10", so a key compared by its start would mix the two
        // groups.
        auto lines = std::make_shared<MemorySource>(QStringList{"zdjh", "ixh", "spmc"});
        headers->addRow({"D_1"});
        headers->addRow({"D_10"});
        headers->addRow({"D_2"});
        lines->addRow({"D_2", 12, "c"});
        lines->addRow({"D_1", 10, "b"});
        lines->addRow({"D_10", 11, "x"});
        // 9 comes after 10 in the source and would also sort after it as text; the expected order
        // "a", "b" needs a numeric sort.
        lines->addRow({"D_1", 9, "a"});
        lines->addRow({"D_2", 2, "d"});   // an odd order field still sorts as a number
        ReportLinks links;
        links.add("QKHDB_S", headers);   // link names ignore case
        links.add("qdddb_s", lines);
        // {SPMC} is written in capitals to show that field names ignore case too. {qkhdb_s.zdjh}
        // names its link, which lets a detail line show a field of its master row.
        auto parsed = std::make_shared<const ReportTemplate>(parseReportTemplate(
            R"(<report><data master="qkhdb_s" detail="qdddb_s" key="zdjh" order="ixh"/>
<band kind="master" height="5"><text x="0" y="0" w="50" h="5">{zdjh}</text></band>
<band kind="detail" height="5"><text x="0" y="0" w="50" h="5">{SPMC}{qkhdb_s.zdjh}</text></band></report>)",
            "t.rmf"));
        const ReportLayout layout = layOutReport(parsed, links);
        QStringList pages;
        for (const LaidPage &page : layout.pages) {
            QStringList texts;
            for (const LaidBand &band : page.bands)
                texts.append(band.items.first().text);
            pages.append(texts.join(' '));
        }
        // The groups come in the order of the header rows, not of their keys or of the lines, and
        // each starts a page.
        QCOMPARE(pages, (QStringList{"D_1 aD_1 bD_1", "D_10 xD_10", "D_2 dD_2 cD_2"}));
    }

    void valuesFormat_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        // A string without a format is not taken for a number, so its trailing zero stays. A
        // number without one is written as short as possible.
        QTest::newRow("text as it stands") << QVariant("12.50") << "" << "12.50";
        QTest::newRow("number shortest") << QVariant(2.5) << "" << "2.5";
        QTest::newRow("integer number") << QVariant(3.0) << "" << "3";
        QTest::newRow("two decimals") << QVariant(12.5) << "0.00" << "12.50";
        QTest::newRow("three decimals") << QVariant(3.3333) << "0.000" << "3.333";
        // With a number pattern, text that reads as a number is formatted like one; text that does
        // not, as in the row with "abc", is passed through.
        QTest::newRow("number text formatted") << QVariant("1234.5") << "#,##0.00" << "1,234.50";
        QTest::newRow("grouping millions") << QVariant(-1234567.891) << "#,##0.00" << "-1,234,567.89";
        QTest::newRow("optional decimals") << QVariant(2.5) << "0.##" << "2.5";
        QTest::newRow("whole number pattern") << QVariant(2.6) << "0" << "3";
        // -0.001 rounds to zero at two decimals, and the minus sign has to go with it.
        QTest::newRow("negative zero") << QVariant(-0.001) << "0.00" << "0.00";
        QTest::newRow("not a number stays") << QVariant("abc") << "0.00" << "abc";
        QTest::newRow("null is empty") << QVariant() << "0.00" << "";
        // A time of exactly midnight counts as no time and is left out; any other is printed to
        // the second.
        QTest::newRow("date time at midnight") << QVariant(QDateTime(QDate(2024, 5, 1), QTime(0, 0))) << ""
                                               << "2024-05-01";
        QTest::newRow("date time") << QVariant(QDateTime(QDate(2024, 5, 1), QTime(9, 5, 7))) << ""
                                   << "2024-05-01 09:05:07";
        QTest::newRow("date pattern") << QVariant(QDate(2024, 5, 1)) << "yyyy年M月d日" << "2024年5月1日";
        // Here the value is a string. It is read as a date because the format is a date pattern,
        // and a text that is no date stays unchanged.
        QTest::newRow("date text pattern") << QVariant("2024-05-01 00:00:00") << "yyyy/MM/dd" << "2024/05/01";
        QTest::newRow("undated text stays") << QVariant("明天") << "yyyy-MM-dd" << "明天";
    }

    void valuesFormat()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, text);
        QCOMPARE(formatReportValue(value, format), text);
    }

    // A template an editor or a copy left broken: the message says in Chinese
    // what is wrong and where; what the XML reader says of a damage goes to
    // the details, and only there.
    void brokenTemplateTellsFileAndLine_data()
    {
        QTest::addColumn<QByteArray>("xml");
        // Begins with the blank or the colon that follows the file name, since the test joins the
        // two directly.
        QTest::addColumn<QString>("message");   // after the file name
        // True where the XML reader itself stops, so that its own words must turn up in the
        // details; false where the XML is well formed and the template's rules are broken, or the
        // file is blank.
        QTest::addColumn<bool>("readerSays");
        const QByteArray data = R"(<data master="qkhdb_s" detail="qdddb_s" key="zdjh"/>)";
        // A blank and a line break count as empty too.
        QTest::newRow("empty") << QByteArray(" \n") << " 第 1 行：文件是空的" << false;
        QTest::newRow("wrong root") << QByteArray("<rapport/>") << " 第 1 行：根元素应为 <report>" << false;
        QTest::newRow("unknown band") << "<report>\n" + data + "\n<band kind=\"summary\" height=\"5\"/></report>"
                                      << " 第 3 行：未知区域类型 \"summary\"" << false;
        QTest::newRow("missing height") << "<report>" + data + "\n\n<band kind=\"detail\"/></report>"
                                        << " 第 3 行：<band> 缺少属性 height" << false;
        QTest::newRow("bad number")
            << "<report>" + data + "\n<band kind=\"detail\" height=\"5\"><text x=\"a\" y=\"0\" w=\"5\" h=\"5\"/></band></report>"
            << " 第 2 行：属性 x 应为非负数字（毫米），而不是 \"a\"" << false;
        QTest::newRow("misspelt attribute")
            << "<report>" + data + "\n<band kind=\"detail\" height=\"5\"><box x=\"0\" y=\"0\" w=\"5\" hh=\"5\"/></band></report>"
            << " 第 2 行：<box> 没有属性 hh" << false;
        QTest::newRow("unclosed placeholder")
            << "<report>" + data + "\n<band kind=\"detail\" height=\"5\">\n<text x=\"0\" y=\"0\" w=\"5\" h=\"5\">{spmc</text></band></report>"
            << " 第 3 行：\"{\" 没有对应的 \"}\"" << false;
        QTest::newRow("detail field outside detail")
            << "<report>" + data + "\n<band kind=\"master\" height=\"5\"><text x=\"0\" y=\"0\" w=\"5\" h=\"5\">{qdddb_s.spmc}</text></band></report>"
            << " 第 2 行：{qdddb_s.spmc}：明细字段只能用在 detail 区域" << false;
        QTest::newRow("detail band without detail link")
            << QByteArray("<report><data master=\"qkdst2_s\"/>\n<band kind=\"detail\" height=\"5\"/></report>")
            << " 第 2 行：有 detail 区域，但 <data> 没有 detail 数据连接" << false;
        QTest::newRow("no data") << QByteArray("<report><page/></report>") << " 第 1 行：缺少 <data master=\"...\"/>" << false;
        QTest::newRow("data after bands") << QByteArray("<report>\n<band kind=\"master\" height=\"5\"/></report>")
                                          << " 第 2 行：<data> 须写在区域之前" << false;
        // The two bands together need 20 + 20 = 40 mm and only 30 are there. No single line is to
        // blame, so the message names none.
        QTest::newRow("bands taller than the page")
            << "<report><page height=\"50\"/>" + data + "<band kind=\"master\" height=\"20\"/>"
               "<band kind=\"detail\" height=\"20\"/></report>"
            << "：区域太高，一页放不下（页眉、页脚之间可用 30.0 毫米，需要 40.0 毫米）" << false;
        // Damages the XML reader finds.
        const QByteArray damagedHead = "<report>\n<data master=\"qkhdb_s\" detail=\"qdddb_s\" key=\"zdjh\"/>\n";
        const QByteArray text = "<text x=\"0\" y=\"0\" w=\"50\" h=\"5\">";
        QTest::newRow("cut off") << damagedHead + "<band kind=\"detail\" height=\"5\">\n" + text + "{spmc}</text>\n"
                                 << " 第 5 行：文件不完整，到文件末尾仍有元素没有结束标记" << true;
        // Column 9 is the last character of </report>, where the reader finds that the open
        // element is another one.
        QTest::newRow("end tags crossed") << damagedHead + "<band kind=\"detail\" height=\"5\">\n</report>\n</band>"
                                          << " 第 4 行第 9 列：XML 格式错误（标记不配对" << true;
        // <band kind= takes 11 characters, so the value without its quote starts at column 12.
        QTest::newRow("unquoted attribute") << damagedHead + "<band kind=detail height=\"5\"/>\n</report>"
                                            << " 第 3 行第 12 列：XML 格式错误" << true;
        // The <text> tag is 31 characters long. Three Chinese characters, a blank and the
        // ampersand bring the count to 36, and the reader stops at the next one, 37. Columns
        // therefore count characters, not UTF-8 bytes.
        QTest::newRow("bare ampersand") << damagedHead + "<band kind=\"detail\" height=\"5\">\n" + text
                                               + "演出服 & 道具</text></band></report>"
                                        << " 第 4 行第 37 列：XML 格式错误" << true;
        QTest::newRow("element inside a text") << damagedHead + "<band kind=\"detail\" height=\"5\">\n" + text
                                                      + "<b>{spmc}</b></text></band></report>"
                                               << " 第 4 行第 34 列：<text> 中只能写文字和占位符，不能含有元素" << true;
        // These bytes follow the 31 characters of the tag, hence column 32. The same bytes are
        // accepted in declaredEncodingIsRead(), where the declaration names their encoding.
        QTest::newRow("saved as GBK") << damagedHead + "<band kind=\"detail\" height=\"5\">\n" + text
                                             + "\xd1\xdd\xb3\xf6\xb7\xfe</text></band></report>"
                                      << " 第 4 行第 32 列：文件不是 UTF-8 编码，请以 UTF-8 保存模板" << true;
        // The declaration is 36 characters long, so the reader refuses the encoding at its end.
        QTest::newRow("an unknown encoding declared")
            << "<?xml version=\"1.0\" encoding=\"foo\"?>\n" + damagedHead + "</report>"
            << " 第 1 行第 36 列：文件声明的编码“foo”无法识别，请以 UTF-8 保存模板" << true;
        // A value of the file is quoted by its head, however long.
        QTest::newRow("a long band kind")
            << "<report>\n" + data + "\n<band kind=\"" + QByteArray(5000, 'k') + "\" height=\"5\"/></report>"
            << " 第 3 行：未知区域类型 \"kkkkkkkkkkkkkkkkkkkk…\"（" << false;
    }

    // Loads the damaged file and expects exactly one dialog with the right text. It then checks
    // that the report object stays inert: prepare() fails and showPreview() opens nothing, both
    // without a further message.
    void brokenTemplateTellsFileAndLine()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, message);
        QFETCH(bool, readerSays);
        QTemporaryDir dir;
        const QString file = writeFile(dir, "broken.rmf", xml);
        Staging staging({1});
        int previews = 0;
        // The responder is shared by all reports, not tied to one, and this one refers to a local
        // counter. It therefore has to be taken out again at the end of the test.
        Report::setPreviewResponder([&](Report &) { ++previews; });
        ScriptedResponder responder;
        Report report(staging.links);
        QVERIFY(!report.loadFromFile(file));
        QCOMPARE(responder.requests.size(), 1);
        QVERIFY2(responder.lastText().startsWith("报表模板 " + file + message), qPrintable(responder.lastText()));
        const Dialogs::Request &told = responder.requests.first();
        if (readerSays) {
            // The details read as a place, a full-width colon and the reader's words; this keeps
            // what follows the first colon.
            const QString reason = told.detail.section(QStringLiteral("："), 1);
            QVERIFY2(told.detail.startsWith(QStringLiteral("第 ")) && reason.size() > 4, qPrintable(told.detail));
            QVERIFY2(!told.text.contains(reason), qPrintable(told.text));
            // Two Latin words with a blank between them are taken for an English sentence, while a
            // single name such as <text> may appear. The check skips as many characters as the
            // path has, so that most of the path, which could hold such words, is left out.
            static const QRegularExpression english(R"([A-Za-z]+ [A-Za-z]+)");
            QVERIFY2(!english.match(told.text.mid(file.size())).hasMatch(), qPrintable(told.text));
        } else {
            QCOMPARE(told.detail, QString());
        }
        // The caller goes on as usual and nothing else happens.
        QVERIFY(!report.prepare());
        report.showPreview();
        QCOMPARE(previews, 0);
        QCOMPARE(responder.requests.size(), 1);
        Report::setPreviewResponder({});
    }

    // A template that names its encoding in the XML declaration is read in it.
    void declaredEncodingIsRead()
    {
        // The bytes of the text are not valid UTF-8, so the result can come out right only if the
        // declared encoding is followed. A master link alone is enough, since the template has no
        // detail band.
        const QByteArray xml = "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<report><data master=\"qkhdb_s\"/>"
                               "<band kind=\"master\" height=\"5\"><text x=\"0\" y=\"0\" w=\"50\" h=\"5\">"
                               "\xd1\xdd\xb3\xf6\xb7\xfe</text></band></report>";
        const ReportTemplate parsed = parseReportTemplate(xml, "gbk.rmf");
        QCOMPARE(parsed.band(BandKind::Master)->items.first().parts.first().text, QStringLiteral("演出服"));
    }

    // Loads a good template first, then one that does not exist. The failed load must leave the
    // report empty and not with the earlier template, or the caller would print the wrong form.
    void missingTemplateDropsTheOldOne()
    {
        Staging staging({1});
        ScriptedResponder responder;
        Report report(staging.links);
        QVERIFY(report.loadFromFile(programTemplate("sdgck1w.rmf")));
        QVERIFY(report.prepare());
        const QString missing = programTemplate("nosuch.rmf");
        QVERIFY(!report.loadFromFile(missing));
        QCOMPARE(responder.texts(), QStringList{"报表模板 " + missing + " 不存在。"});
        QVERIFY(!report.isLoaded());
        // Refuses quietly: the count of dialogs below stays at the one for the missing file.
        QVERIFY(!report.exportPdf(QDir::temp().filePath("never.pdf")));
        QCOMPARE(responder.requests.size(), 1);
    }

    // These templates are sound by themselves and fail only against the data at hand.
    void dataThatDoNotSuitTheTemplate_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing link") << R"(<data master="qkhdb_s" detail="nosuch_s" key="zdjh"/>)"
                                      << " 用到的数据连接 nosuch_s 不存在。";
        QTest::newRow("missing field")
            << "<data master=\"qkhdb_s\"/>\n<band kind=\"master\" height=\"5\">\n"
               "<text x=\"0\" y=\"0\" w=\"5\" h=\"5\">{khmc}{nosuch}</text></band>"
            << " 第 3 行：数据连接 qkhdb_s 没有字段 nosuch";
        QTest::newRow("missing key") << R"(<data master="qkhdb_s" detail="qdddb_s" key="iid"/>)"
                                     << " <data>：数据连接 qkhdb_s 没有字段 iid";
    }

    void dataThatDoNotSuitTheTemplate()
    {
        QFETCH(QString, body);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString file = writeFile(dir, "t.rmf", ("<report>" + body + "</report>").toUtf8());
        Staging staging({1});
        ScriptedResponder responder;
        Report report(staging.links);
        // Loading has to succeed, because the fields and links are compared with the data in
        // prepare().
        QVERIFY(report.loadFromFile(file));
        QVERIFY(!report.prepare());
        QCOMPARE(responder.texts(), QStringList{"报表模板 " + file + message});
    }

    void slipPrintsToPdf()
    {
        // Three page groups: 50 lines run over two pages, then 3 and 1.
        Staging staging({50, 3, 1});
        QTemporaryDir dir;
        const QString pdf = dir.filePath("slip.pdf");
        ScriptedResponder responder;
        Report report(staging.links);
        QVERIFY(report.loadFromFile(programTemplate("sdgck1w.rmf")));
        QVERIFY(report.prepare());
        QVERIFY(report.exportPdf(pdf));
        QVERIFY(responder.requests.isEmpty());

        const QStringList pages = pdfPages(pdf);
        // The count the report gives must agree with the pages really in the PDF.
        QCOMPARE(pages.size(), report.pageCount());
        QCOMPARE(pages.size(), 4);
        for (int i = 0; i < pages.size(); ++i) {
            QVERIFY(pages[i].contains("澄禾演出服装"));
            QVERIFY(pages[i].contains("租赁业务单"));
            // pdftotext closes the blanks between Chinese characters up.
            QVERIFY(pages[i].contains(QString("第%1页共4页").arg(i + 1)));
            QVERIFY(pages[i].contains("商品名称"));   // column header on every page with lines
        }
        QVERIFY(pages[0].contains("客户名称：星光艺术团"));
        QVERIFY(pages[0].contains("演出服1号"));
        // The total belongs to the end of a group, so it may not show on the first of its two
        // pages. In the same way the customer data stand at the start of the group and are not
        // repeated on the second.
        QVERIFY(!pages[0].contains("合计应收款金额"));
        QVERIFY(!pages[1].contains("客户名称"));
        QVERIFY(pages[1].contains("演出服50号"));
        QVERIFY(pages[1].contains("合计应收款金额：1011.05"));
        QVERIFY(pages[1].contains("金额合计大写：壹仟贰佰叁拾肆元伍角"));
        QVERIFY(pages[1].contains("其他费用：运费(100);清洗费(20.5);"));
        QVERIFY(pages[1].contains("登记日期：2024-05-01"));
        QVERIFY(pages[0].contains("使用天数：3;(开始 2024-05-01截止 2024-05-04)"));
        QVERIFY(pages[2].contains("演出服51号") && pages[2].contains("演出服53号"));
        QVERIFY(!pages[2].contains("演出服54号"));
        QVERIFY(pages[3].contains("演出服54号"));
        // One line reads in column order.
        QVERIFY(QRegularExpression(R"(54\s+SP0054\s+演出服54号\s+XL\s+套\s+2\s+12.50\s+3\s+75.00)")
                    .match(pages[3]).hasMatch());
    }

    // A name with a character of CJK extension B prints whole in every way a
    // text is painted: glyph by glyph, laid out in a bold face, wrapped, shrunk.
    void everyCharacterOfANamePrints_data()
    {
        // Extra attributes put into the <text> element as they stand; each row leads the text
        // through another way of painting.
        QTest::addColumn<QString>("attributes");
        QTest::newRow("plain") << QString();
        QTest::newRow("bold") << QString(R"(bold="true")");
        QTest::newRow("wrapped") << QString(R"(wrap="true")");
        QTest::newRow("shrunk") << QString(R"(shrink="true" size="30")");
    }

    void everyCharacterOfANamePrints()
    {
        QFETCH(QString, attributes);
        // The first and third characters lie beyond the 16-bit range, so a QString holds each as a
        // pair of units. Painting that steps through the string unit by unit would tear them
        // apart. The common characters between them show whether the text goes on properly
        // afterwards.
        const QString name = QString::fromUcs4(U"\U00020000") + QStringLiteral("王") + QString::fromUcs4(U"\U0002A6D6")
                             + QStringLiteral("芳");
        QTemporaryDir dir;
        const QString file = writeFile(dir, "name.rmf",
                                       QString(R"(<report><page width="100" height="50"/><data master="m"/>
<band kind="master" height="20"><text x="0" y="0" w="40" h="15" %1>客户：{name}</text></band></report>)")
                                           .arg(attributes)
                                           .toUtf8());
        auto names = std::make_shared<MemorySource>(QStringList{"name"});
        names->addRow({name});
        ReportLinks links;
        links.add("m", names);
        ScriptedResponder responder;
        Report report(links);
        QVERIFY(report.loadFromFile(file));
        QVERIFY(report.prepare());
        QVERIFY(report.exportPdf(dir.filePath("name.pdf")));
        QVERIFY2(responder.requests.isEmpty(), qPrintable(responder.texts().join('\n')));
        const QStringList pages = pdfPages(dir.filePath("name.pdf"));
        QCOMPARE(pages.size(), 1);
        // All white space is removed before the search, since a wrapped text is broken over lines
        // and the extracted text may hold blanks between characters.
        QVERIFY2(QString(pages[0]).remove(QRegularExpression(R"(\s)")).contains(QStringLiteral("客户：") + name),
                 qPrintable(pages[0]));
    }

    // One row for each template, with the paper it must use, texts that must appear and texts that
    // must not. The hidden texts tell apart templates that look alike, such as the same form with
    // and without goods codes.
    void everyTemplatePrints_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSizeF>("paper");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        const QSizeF a4(210, 297);
        const QStringList goods{"演出服1号", "演出服12号", "星光艺术团"};
        QTest::newRow("slip") << "sdgck1w.rmf" << a4 << goods + QStringList{"租赁业务单", "合计应收款金额：1011.05"}
                              << QStringList{};
        // A delivery note must not give away prices: neither the unit price 12.50 nor the total
        // may show.
        QTest::newRow("delivery note") << "sdgck1w_fh.rmf" << a4 << goods + QStringList{"发货单", "SP0012"}
                                       << QStringList{"合计应收款", "12.50"};
        QTest::newRow("reservation") << "sdgck1wdd.rmf" << a4
                                     << goods + QStringList{"租赁预定单", "预计开始日期：2024-05-01", "12.50"}
                                     << QStringList{"合计应收款", "定金"};
        QTest::newRow("transfer") << "db.rmf" << a4 << QStringList{"商品调拨单", "演出服12号", "调出仓库：一号库"}
                                  << QStringList{"12.50"};
        const QStringList stockIn{"商品入库单", "演出服1号", "演出服12号", "供货商名称：星光艺术团", "12.50"};
        QTest::newRow("stock-in A4 with codes") << "sdgrk1.rmf" << a4 << stockIn + QStringList{"SP0012"} << QStringList{};
        QTest::newRow("stock-in A4") << "sdgrk1w.rmf" << a4 << stockIn << QStringList{"SP0012"};
        // 148.5 mm is half the height of A4, and the 99 mm further down are a third of it.
        QTest::newRow("stock-in half with codes") << "sdgrk2.rmf" << QSizeF(210, 148.5) << stockIn + QStringList{"SP0012"}
                                                  << QStringList{};
        QTest::newRow("stock-in half") << "sdgrk2w.rmf" << QSizeF(210, 148.5) << stockIn << QStringList{"SP0012"};
        QTest::newRow("stock-in third with codes") << "sdgrk.rmf" << QSizeF(210, 99) << stockIn + QStringList{"SP0012"}
                                                   << QStringList{};
        QTest::newRow("stock-in third") << "sdgrkw.rmf" << QSizeF(210, 99) << stockIn << QStringList{"SP0012"};
        const QStringList receipt{"星光艺术团", "伍佰元整", "￥500.00", "DD2405020010001", "日期：2024-05-02"};
        // The source holds the amount as the number 500.0, so ￥500.00 in the list above also
        // covers the formatting.
        QTest::newRow("receipt") << "stpt.rmf" << QSizeF(210, 140) << receipt + QStringList{"收款收据", "产品预定租赁定金"}
                                 << QStringList{};
        QTest::newRow("deposit receipt") << "stpt2.rmf" << QSizeF(210, 140) << receipt + QStringList{"定金收据"}
                                         << QStringList{};
    }

    void everyTemplatePrints()
    {
        QFETCH(QString, file);
        QFETCH(QSizeF, paper);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        Staging staging({12});
        // The usual header row is replaced by one that has the warehouse and few other values. Its
        // key must stay CK2405010010001_1, since the 12 lines made by Staging are found by it.
        staging.headers->clear();
        addRow(*staging.headers, {{"ddbh", "D1"}, {"khmc", "星光艺术团"}, {"zdjh", "CK2405010010001_1"},
                                  {"dcckmc", "一号库"}, {"ydjhksrq", QDate(2024, 5, 1)}, {"hjyskje", 1011.05}});
        auto receipt = std::make_shared<MemorySource>(ReceiptFields);
        addRow(*receipt, {{"drq", "2024-05-02"}, {"dwmc", "星光艺术团"}, {"je", 500.0}, {"jedx", "伍佰元整"},
                          {"zy", "产品预定租赁定金"}, {"czy", "张三"}, {"djh", "DD2405020010001"}, {"qje", 0.0},
                          {"hje", 0.0}, {"sffy", "否"}, {"khbh", "80001"}});
        // The receipts read another link than the slips. All templates get the same set of links,
        // and those a template does not use do not disturb it.
        staging.links.add("qkdst2_s", receipt);

        QTemporaryDir dir;
        ScriptedResponder responder;
        Report report(staging.links);
        QVERIFY(report.loadFromFile(programTemplate(file)));
        QVERIFY(report.prepare());
        QCOMPARE(report.layout().pageSize, paper);
        QVERIFY(report.exportPdf(dir.filePath("out.pdf")));
        QVERIFY(responder.requests.isEmpty());
        const QStringList pages = pdfPages(dir.filePath("out.pdf"));
        QCOMPARE(pages.size(), report.pageCount());
        // The form feed keeps the pages apart, so an expected text cannot be made up of the end of
        // one page and the start of the next.
        const QString text = pages.join('\f');
        for (const QString &expected : shown)
            QVERIFY2(text.contains(expected), qPrintable(expected + " missing in\n" + text));
        for (const QString &unexpected : hidden)
            QVERIFY2(!text.contains(unexpected), qPrintable(unexpected));
    }

    void previewCountsPagesAndExports()
    {
        Staging staging({50, 3, 1});
        QTemporaryDir dir;
        ScriptedResponder responder;
        Report report(staging.links);
        QVERIFY(report.loadFromFile(programTemplate("sdgck1w.rmf")));
        QVERIFY(report.prepare());
        ReportPreview preview(report);
        QCOMPARE(preview.pageCount(), 4);
        QVERIFY(preview.pageLabel()->text().contains("共 4 页"));

        // The answers are taken in the order the dialogs come, so the PDF name must be first, as
        // in the two calls below.
        responder.answer(dir.filePath("out.pdf")).answer(dir.filePath("page.png"));
        preview.exportPdfClick();
        preview.exportImageClick();
        QCOMPARE(pdfPages(dir.filePath("out.pdf")).size(), 4);
        // One name was given for four pages; each file gets the page number added before the
        // extension, from page_1.png to page_4.png.
        for (int page = 1; page <= 4; ++page) {
            const QImage image(dir.filePath(QString("page_%1.png").arg(page)));
            QCOMPARE(image.size(), QSize(1240, 1754));   // A4 at 150 dpi
        }
        QCOMPARE(responder.unanswered, 0);

        // A cancelled export writes nothing.
        responder.cancel();
        preview.exportPdfClick();
        // Five files are the PDF and the four pictures from before; the cancelled export adds
        // none.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 5);
    }

    // A PDF or a picture that the disk cannot hold whole says so in words,
    // and an old file of that name stays as it was.
    void anExportOntoAFullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("pdf") << "out.pdf";
        QTest::newRow("picture") << "page.png";
    }

    // Puts a file with known content in the export's way, lets the disk fill during the export and
    // checks that this content survived. The name's extension decides which of the two exports
    // runs.
    void anExportOntoAFullDiskKeepsTheOldFile()
    {
        QFETCH(QString, name);
        Staging staging({3});
        QTemporaryDir dir;
        ScriptedResponder responder;
        Report report(staging.links);
        QVERIFY(report.loadFromFile(programTemplate("sdgck1w.rmf")));
        QVERIFY(report.prepare());
        const QString target = dir.filePath(name);
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("keep me");
        old.close();
        {
            // The shortage lasts for this block only, so the checks after it work on a normal
            // disk.
            FullDisk full(dir.path(), 1000);
            QVERIFY(name.endsWith(".pdf") ? !report.exportPdf(target) : !report.exportImages(target));
        }
        QCOMPARE(responder.texts().size(), 1);
        QVERIFY2(responder.lastText().contains(QStringLiteral("磁盘已满"))
                     && responder.lastText().contains(QStringLiteral("原来的文件没有改动")),
                 qPrintable(responder.lastText()));
        // Hidden entries are listed too, so a temporary file left behind would be seen.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{name});
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("keep me"));
    }

    // Pages saved as pictures are written all or none: a disk that fills at
    // any page leaves every old page as it was, and no new one beside them.
    void pagePicturesOntoADiskThatFillsPartWay_data()
    {
        QTest::addColumn<int>("failing");   // the page the disk fills at
        QTest::newRow("the second page") << 2;
        QTest::newRow("the last page") << 4;
    }

    // Exports four pages onto a disk that fills in the middle of a chosen page, then once more
    // with room. The first attempt must change nothing and the second must replace all four files.
    void pagePicturesOntoADiskThatFillsPartWay()
    {
        QFETCH(int, failing);
        Staging staging({50, 3, 1});
        ScriptedResponder responder;
        Report report(staging.links);
        QVERIFY(report.loadFromFile(programTemplate("sdgck1w.rmf")));
        QVERIFY(report.prepare());
        ReportPreview preview(report);
        QCOMPARE(preview.pageCount(), 4);
        // The room the pages before the failing one take, and half of that one.
        QTemporaryDir measure;
        // A first export into another folder gives the real sizes of the pictures, so the test
        // does not depend on fixed numbers.
        QVERIFY(report.exportImages(measure.filePath("page.png")));
        qint64 room = 0;
        for (int page = 1; page <= failing; ++page) {
            const qint64 size = QFileInfo(measure.filePath(QString("page_%1.png").arg(page))).size();
            // For failing = 2 the room is the whole of page 1 and half of page 2: the first
            // picture fits and the second breaks off part way.
            room += page < failing ? size : size / 2;
        }

        QTemporaryDir dir;
        QStringList pages;
        for (int page = 1; page <= 4; ++page) {
            pages << QString("page_%1.png").arg(page);
            // Old files with different contents, so that a page replaced or swapped would be
            // noticed.
            writeFile(dir, pages.last(), "old " + QByteArray::number(page));
        }
        // The responder records the question for the file name as well; only the messages are
        // counted here.
        const auto messages = [&] {
            QStringList texts;
            for (const Dialogs::Request &request : std::as_const(responder.requests))
                if (request.kind == Dialogs::Kind::Message)
                    texts << request.text;
            return texts;
        };
        responder.answer(dir.filePath("page.png"));
        {
            FullDisk full(dir.path(), room);
            preview.exportImageClick();
        }
        QCOMPARE(messages().size(), 1);
        const QString told = messages().last();
        // The message must name the page that failed, not the name the user typed, and say that
        // none of the pages was saved.
        QVERIFY2(told.contains(dir.filePath(pages[failing - 1])) && told.contains(QStringLiteral("磁盘已满"))
                     && told.contains(QStringLiteral("各个文件都没有保存，原来的文件没有改动")),
                 qPrintable(told));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), pages);
        for (int page = 1; page <= 4; ++page) {
            QFile old(dir.filePath(pages[page - 1]));
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), "old " + QByteArray::number(page));
        }

        // With room again the same export replaces every page.
        responder.answer(dir.filePath("page.png"));
        preview.exportImageClick();
        // Still the one message of the failed attempt, so the second export went through without a
        // word.
        QCOMPARE(messages().size(), 1);
        QCOMPARE(responder.unanswered, 0);
        for (int page = 1; page <= 4; ++page)
            QCOMPARE(QImage(dir.filePath(pages[page - 1])).size(), QSize(1240, 1754));
    }

    // Files saved as one that cannot all be put in place say which were
    // replaced; the others stay as they were and no temporary file is left.
    void filesPutInPlacePartWayNameTheReplacedOnes()
    {
        QTemporaryDir dir;
        const QStringList names{"page_1.png", "page_2.png", "page_3.png"};
        QStringList files;
        for (const QString &name : names)
            files << writeFile(dir, name, "old " + name.toLatin1());
        QString told;
        try {
            // The files are named up front, each is then written in that order, and commit() puts
            // them in place at the end. Until then the old files can still be seen under their
            // names.
            OutputFiles output(files);
            for (const QString &name : names)
                output.write([&](OutputFile &file) { file.put("new " + name.toLatin1()); });
            // Something takes the second page's place meanwhile.
            QVERIFY(QFile::remove(files[1]));
            // A folder with something in it now has the name page_2.png, and a file cannot be
            // moved over it. The first file is in place by then and the third has not been
            // touched.
            QVERIFY(QDir(dir.path()).mkpath("page_2.png/inside"));
            output.commit();
        } catch (const AppError &error) {
            told = error.message();
        }
        // The message starts with the file that failed and ends with the list of those already
        // replaced, here just the first.
        QVERIFY2(told.startsWith(QStringLiteral("无法写入文件 %1：").arg(files[1]))
                     && told.endsWith(QStringLiteral("已经换成新文件的：page_1.png；其余的文件没有改动。")),
                 qPrintable(told));
        // page_2.png is still in the list, but as the folder made above.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), names);
        QFile first(files[0]), third(files[2]);
        QVERIFY(first.open(QIODevice::ReadOnly) && third.open(QIODevice::ReadOnly));
        QCOMPARE(first.readAll(), QByteArray("new page_1.png"));
        QCOMPARE(third.readAll(), QByteArray("old page_3.png"));
    }

    void pageSetupLaysOutAgain()
    {
        Staging staging({50});
        ScriptedResponder responder;
        Report report(staging.links);
        QVERIFY(report.loadFromFile(programTemplate("sdgck1w.rmf")));
        QVERIFY(report.prepare());
        ReportPreview preview(report);
        QCOMPARE(preview.pageCount(), 2);
        // As the page setup dialog leaves it: landscape A4 holds fewer lines a page.
        preview.printer()->setPageOrientation(QPageLayout::Landscape);
        // Makes the preview widget ask for its pages again, which lays out the report on the
        // printer's new paper. Without this the counts below would still be those of the portrait
        // layout.
        preview.view()->updatePreview();
        QCOMPARE(report.layout().pageSize, QSizeF(297, 210));
        // 21 lines under the customer data, 25 on the next page, 4 and the footer on the last.
        QCOMPARE(preview.pageCount(), 3);
        // The preview works on the caller's report and not on a copy, so the new layout shows
        // there as well.
        QCOMPARE(report.pageCount(), 3);
        QVERIFY(responder.requests.isEmpty());
    }

    void showPreviewGoesToTheResponder()
    {
        Staging staging({3});
        int pages = -1;
        // Takes the place of the preview window. The -1 set before tells a responder that was not
        // called from a report without pages.
        Report::setPreviewResponder([&](Report &shown) { pages = shown.pageCount(); });
        ScriptedResponder responder;
        Report report(staging.links);
        QVERIFY(report.loadFromFile(programTemplate("sdgck1w.rmf")));
        report.showPreview();   // prepares when the caller did not
        // Taken out before the test ends, since the responder refers to the local variable above.
        Report::setPreviewResponder({});
        QCOMPARE(pages, 1);
    }

    // Follows one editing session: a good template, a typo that must neither reach the file nor
    // spoil the preview, then a valid change that is saved and can be closed without a question.
    void editorPreviewsAndSaves()
    {
        Staging staging({50});
        QTemporaryDir dir;
        QFile original(programTemplate("sdgck1w.rmf"));
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(original.readAll());
        // The editor works on a copy, so saving does not touch the program's own template.
        const QString file = writeFile(dir, "slip.rmf", text.toUtf8());
        ScriptedResponder responder;
        ReportEditor editor(file, staging.links);
        QCOMPARE(editor.pageCount(), 2);
        QVERIFY(editor.problem().isEmpty());

        // A typo: the preview says where, and the save refuses.
        QString broken = text;
        // Depends on this exact band element in the program's template. If it is written
        // differently there, nothing is replaced and the check of the problem text below fails.
        broken.replace("<band kind=\"detail\" height=\"6\">", "<band kind=\"detail\" hieght=\"6\">");
        editor.textEdit()->setPlainText(broken);
        // Brings the preview up to date at once. The later change leaves this call out and waits
        // instead, to show that the preview follows the typing by itself.
        editor.refresh();
        QVERIFY2(editor.problem().contains("<band> 没有属性 hieght"), qPrintable(editor.problem()));
        QCOMPARE(editor.statusLabel()->text(), editor.problem());
        QCOMPARE(editor.pageCount(), 2);   // the last good preview stays
        editor.saveButton()->click();
        QVERIFY(responder.lastText().startsWith("模板有错误，未保存："));
        // An unchanged size stands for an unchanged file: the refused save wrote nothing.
        QCOMPARE(QFile(file).size(), original.size());

        // Taller lines: fewer on a page, more pages, and the live preview follows.
        QString taller = text;
        taller.replace("<band kind=\"detail\" height=\"6\">", "<band kind=\"detail\" height=\"12\">");
        editor.textEdit()->setPlainText(taller);
        // Lines twice as high, 12 mm instead of 6, spread the 50 lines over a third page. The
        // macro keeps checking until the delayed preview has caught up or its time is over.
        QTRY_COMPARE(editor.pageCount(), 3);
        editor.saveButton()->click();
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(saved.readAll()), taller);
        const int messages = int(responder.requests.size());
        editor.closeButton()->click();   // saved: nothing to ask
        QCOMPARE(responder.requests.size(), messages);
    }

    // Opens an editor twice on a file that does not exist. The new template counts as changed from
    // the start, so closing asks; "no" leaves the disk empty and "yes" writes the file.
    void editorAsksBeforeDroppingChanges()
    {
        Staging staging({1});
        QTemporaryDir dir;
        const QString file = dir.filePath("new.rmf");
        ScriptedResponder responder;
        {
            ReportEditor editor(file, staging.links);
            QCOMPARE(responder.texts(), QStringList{"报表模板 " + file + " 不存在，保存时将新建。"});
            QCOMPARE(editor.pageCount(), 1);
            // The answer has to be ready before the click, because the question comes up while
            // click() is still running.
            responder.answer(false);
            editor.closeButton()->click();
            QCOMPARE(responder.lastText(), QString("报表模板已修改，是否保存？"));
            QVERIFY(!QFile::exists(file));
        }
        {
            ReportEditor editor(file, staging.links);
            responder.answer(true);
            editor.closeButton()->click();
            QVERIFY(QFile::exists(file));
        }
        // What the editor started and saved is a template the report takes.
        Report report(staging.links);
        // The saved file is read back through the normal loading path, so a starting template the
        // parser would refuse cannot pass.
        QVERIFY(report.loadFromFile(file));
        QVERIFY(report.prepare());
        QCOMPARE(report.pageCount(), 1);
        QCOMPARE(responder.unanswered, 0);
    }
};

CHENGHE_TEST_MAIN(TestReport)
#include "tst_report.moc"
