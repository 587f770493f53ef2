#include "platform/base/apperror.h"
#include "platform/files/xlsbiffwriter.h"
#include "platform/files/xlsreader.h"
#include "testmain.h"
#include "xlsrecords.h"
#include "workbooks.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// The cell's text; why it cannot be stored, in angle brackets, for a cell
// that is refused.
QString cell(const XlsSheetReader &sheet, int row, int column)
{
    const XlsCell cell = sheet.text(row, column);
    return cell.readable() ? cell.text : "<" + cell.refusal + ">";
}

// The cell the test row names (file, row, column) against the text it gives.
void compareTheRowsCell()
{
    QFETCH(QString, file);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, text);
    XlsSheetReader sheet(WorkbookFixture(file));
    QCOMPARE(cell(sheet, row, column), text);
    // An empty cell is an empty text, which the database stores as such, not NULL.
    QVERIFY(!sheet.text(row, column).text.isNull() || !sheet.text(row, column).readable());
}

// Why the reader refuses the file; nothing when it reads it.
std::optional<QString> refusal(const QString &fileName)
{
    try {
        XlsSheetReader sheet(fileName);
        return std::nullopt;
    } catch (const AppError &error) {
        return error.message();
    }
}

}

class TestXlsReader : public QObject
{
    Q_OBJECT

private slots:
    // Cells come as an operator typed them, whatever kind the sheet stored.
    void cellsReadAsTyped_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << 0 << 0 << "文字";
        QTest::newRow("small whole number") << 0 << 1 << "1001";
        QTest::newRow("phone") << 0 << 2 << "13800138000";
        QTest::newRow("fraction") << 0 << 3 << "12.5";
        QTest::newRow("negative") << 0 << 4 << "-3";
        QTest::newRow("tenth") << 0 << 5 << "0.1";
        QTest::newRow("19-digit account, 15 digits kept") << 1 << 0 << "6222020200112230000";
        QTest::newRow("tiny") << 1 << 1 << "0.0000001";
        QTest::newRow("long fraction") << 1 << 2 << "1234567.89";
        QTest::newRow("zero") << 1 << 3 << "0";
        QTest::newRow("date") << 1 << 4 << "2024-03-05";
        QTest::newRow("blanks kept") << 1 << 5 << "  留白  ";
        QTest::newRow("empty row") << 2 << 0 << "";
        QTest::newRow("empty cell before data") << 3 << 0 << "";
        QTest::newRow("last row") << 3 << 2 << "末行";
        QTest::newRow("below the sheet") << 4 << 0 << "";
        QTest::newRow("right of the sheet") << 0 << 6 << "";
        QTest::newRow("negative row") << -1 << 0 << "";
    }

    void cellsReadAsTyped()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, text);
        XlsSheetReader sheet(WorkbookFixture("cells.xls"));
        QCOMPARE(cell(sheet, row, column), text);
    }

    // A formula gives the result the spreadsheet program stored with it, of
    // whatever kind; an error value cannot be read. The workbooks were saved
    // by LibreOffice.
    void formulasGiveTheirStoredResults_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << "formulas.xls" << 1 << 0 << "F101";
        QTest::newRow("texts joined") << "formulas.xls" << 1 << 1 << "演出服装厂";
        QTest::newRow("text of a function") << "formulas.xls" << 1 << 2 << "杭州市西湖区";
        QTest::newRow("plain text beside formulas") << "formulas.xls" << 1 << 3 << "王经理";
        QTest::newRow("phone number") << "formulas.xls" << 1 << 4 << "13800138001";
        QTest::newRow("empty text") << "formulas.xls" << 1 << 9 << "";
        QTest::newRow("long text in two records") << "formulas.xls" << 1 << 10 << QString(5000, QChar(0x957F));
        QTest::newRow("fraction") << "formulas.xls" << 2 << 4 << "0.3333";
        QTest::newRow("truth value") << "formulas.xls" << 2 << 5 << "TRUE";
        QTest::newRow("text of other cells") << "formulas.xls" << 2 << 7 << "F102-4";
        QTest::newRow("empty cell") << "formulas.xls" << 2 << 2 << "";
        QTest::newRow("code in other letters") << "formulas.xls" << 3 << 0 << "f101";
        QTest::newRow("number of another cell") << "formulas.xls" << 3 << 4 << "13800138001";
        QTest::newRow("division by zero") << "formula_error.xls" << 2 << 4 << "<是错误值 #DIV/0!>";
        QTest::newRow("text above the error") << "formula_error.xls" << 1 << 4 << "13800000001";
        QTest::newRow("text below the error") << "formula_error.xls" << 3 << 1 << "第三家";
    }

    void formulasGiveTheirStoredResults()
    {
        compareTheRowsCell();
    }

    // Every kind of cell a workbook holds, as a spreadsheet program shows it:
    // texts up to the longest a cell can hold (shared strings going on in
    // CONTINUE records, rich-text runs split there too), an empty text, typed
    // truth values; an error value or a NUL is refused with its reason.
    // texts.xls was saved by LibreOffice; error_values.xls, nul_text.xls and
    // records.xls come from make_workbooks.pl (LibreOffice writes none of them).
    void cellsOfEveryKind_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::newRow("10,000 characters, CJK and ASCII") << "texts.xls" << 1 << 2 << MixedText(10000);
        QTest::newRow("10,000 characters, ASCII") << "texts.xls" << 1 << 9 << AsciiText(10000);
        QTest::newRow("32,767 characters") << "texts.xls" << 2 << 2 << MixedText(32767);
        QTest::newRow("text after the long ones") << "texts.xls" << 1 << 3 << "王经理";
        QTest::newRow("empty cell between filled ones") << "texts.xls" << 1 << 4 << "";
        QTest::newRow("an error value typed as text") << "texts.xls" << 2 << 9 << "#DIV/0!";
        QTest::newRow("empty text") << "texts.xls" << 3 << 2 << "";
        QTest::newRow("last column") << "texts.xls" << 3 << 9 << "末列";
        QTest::newRow("empty text, written by another program") << "empty_text.xls" << 1 << 2 << "";
        QTest::newRow("beside the empty text") << "empty_text.xls" << 1 << 1 << "空文本";
        QTest::newRow("typed TRUE") << "error_values.xls" << 1 << 3 << "TRUE";
        QTest::newRow("typed FALSE") << "error_values.xls" << 2 << 3 << "FALSE";
        QTest::newRow("typed #DIV/0!") << "error_values.xls" << 2 << 4 << "<是错误值 #DIV/0!>";
        QTest::newRow("typed #N/A") << "error_values.xls" << 3 << 4 << "<是错误值 #N/A>";
        QTest::newRow("above the error") << "error_values.xls" << 1 << 4 << "13800000001";
        QTest::newRow("a NUL in a text") << "nul_text.xls" << 2 << 2 << "<的文字中有空字符（NUL），数据库不能保存>";
        QTest::newRow("below the NUL") << "nul_text.xls" << 3 << 2 << "上海市";
        QTest::newRow("formatted text (RSTRING)") << "records.xls" << 0 << 0 << "富文本ABC";
        QTest::newRow("16-bit LABEL") << "records.xls" << 1 << 0 << "标签";
        QTest::newRow("8-bit LABEL") << "records.xls" << 1 << 1 << "plain";
        QTest::newRow("MULRK, whole number") << "records.xls" << 2 << 0 << "1001";
        QTest::newRow("MULRK, hundredfold") << "records.xls" << 2 << 1 << "12.5";
        QTest::newRow("MULRK, a double's high bits") << "records.xls" << 2 << 2 << "0.5";
        QTest::newRow("built-in date format, 1904 system") << "records.xls" << 3 << 0 << "2024-03-05";
        QTest::newRow("built-in date and time format") << "records.xls" << 3 << 1 << "2024-03-05 12:00:00";
        QTest::newRow("empty cell beside a date") << "records.xls" << 3 << 2 << "";
    }

    void cellsOfEveryKind()
    {
        compareTheRowsCell();
    }

    // The first sheet only, up to its last row and column with a cell.
    void theFirstSheetsSize_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::newRow("second sheet left out") << "cells.xls" << 4 << 6;
        QTest::newRow("heading only") << "heading_only.xls" << 1 << 10;
        QTest::newRow("empty text in the last row") << "empty_text.xls" << 2 << 10;
        QTest::newRow("long texts") << "texts.xls" << 4 << 10;
        QTest::newRow("error values") << "error_values.xls" << 4 << 10;
        QTest::newRow("written record by record") << "records.xls" << 4 << 3;
    }

    void theFirstSheetsSize()
    {
        QFETCH(QString, file);
        QFETCH(int, rows);
        QFETCH(int, columns);
        XlsSheetReader sheet(WorkbookFixture(file));
        QCOMPARE(sheet.rowCount(), rows);
        QCOMPARE(sheet.columnCount(), columns);
        QCOMPARE(cell(sheet, 0, 1), file == "records.xls" ? QString() : file == "cells.xls" ? "1001" : "供货商名称");
    }

    void numbersAsASpreadsheetShowsThem_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 1001.0 << "1001";
        QTest::newRow("eleven digits") << 13800138000.0 << "13800138000";
        QTest::newRow("fifteen digits") << 123456789012345.0 << "123456789012345";
        QTest::newRow("sixteen digits") << 1234567890123456.0 << "1234567890123460";
        QTest::newRow("huge negative") << -2.5e20 << "-250000000000000000000";
        QTest::newRow("binary fraction") << 0.1 + 0.2 << "0.3";
        QTest::newRow("small negative") << -0.000012 << "-0.000012";
        QTest::newRow("zero") << 0.0 << "0";
    }

    void numbersAsASpreadsheetShowsThem()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(SpreadsheetNumberText(value), text);
    }

    // Older worksheets too: the lists' own exports (BIFF2, GBK text).
    void readsTheListsOwnExports()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath("export.xls");
        XlsFile xls = XlsCreateFile(name);
        XlsWriteLabel(xls, 0, 0, "供应商编号");
        XlsWriteLabel(xls, 1, 0, "G001");
        XlsWriteLabel(xls, 1, 1, "北京道具");
        XlsWriteInteger(xls, 1, 2, 1001);
        XlsWriteNumber(xls, 1, 3, 13800138000.0);
        XlsCloseFile(xls);

        XlsSheetReader sheet(name);
        QCOMPARE(sheet.rowCount(), 2);
        QCOMPARE(cell(sheet, 0, 0), QString("供应商编号"));
        QCOMPARE(cell(sheet, 1, 1), QString("北京道具"));
        QCOMPARE(cell(sheet, 1, 2), QString("1001"));
        QCOMPARE(cell(sheet, 1, 3), QString("13800138000"));
    }

    // A row keeps only the cells that hold a value: one far to the right (in
    // the last column, IV) reads as one near, cells written out of column
    // order land in their columns, and a cell written again keeps the later
    // value. The rows in between read empty.
    void cellsFarRightReadAsCellsNear_data()
    {
        QTest::addColumn<int>("far");
        QTest::newRow("column K") << 10;
        QTest::newRow("column IV") << 255;
    }

    void cellsFarRightReadAsCellsNear()
    {
        QFETCH(int, far);
        QTemporaryDir dir;
        const QString name = dir.filePath("wide.xls");
        XlsFile xls = XlsCreateFile(name);
        for (quint16 row = 0; row < 4; ++row) {
            XlsWriteLabel(xls, row, quint16(far), QString("far %1").arg(row));
            XlsWriteLabel(xls, row, 3, QString("d%1").arg(row));
            XlsWriteLabel(xls, row, 0, QString("a%1").arg(row));
            XlsWriteInteger(xls, row, 1, 100 + row);
            XlsWriteLabel(xls, row, 3, QString("D%1").arg(row));
        }
        XlsWriteLabel(xls, 6, 2, "c6");
        XlsCloseFile(xls);

        XlsSheetReader sheet(name);
        QCOMPARE(sheet.rowCount(), 7);
        QCOMPARE(sheet.columnCount(), far + 1);
        for (int row = 0; row < 4; ++row) {
            QStringList cells;
            for (int column = 0; column <= far + 1; ++column)
                cells << cell(sheet, row, column);
            QStringList expected{QString("a%1").arg(row), QString::number(100 + row), "", QString("D%1").arg(row)};
            while (expected.size() < far)
                expected << "";
            expected << QString("far %1").arg(row) << "";
            QCOMPARE(cells, expected);
        }
        QCOMPARE(cell(sheet, 4, 0), QString());
        QCOMPARE(cell(sheet, 5, far), QString());
        QCOMPARE(cell(sheet, 6, 2), QString("c6"));
        QCOMPARE(cell(sheet, 6, far), QString());
    }

    // Excel 2 worksheets, as the program's own exports and older programs
    // write them: cells of every kind, dates by the format number the cell
    // carries, in either date system. Written here: no spreadsheet program
    // at hand saves this form.
    void readsOlderWorksheets_data()
    {
        QTest::addColumn<bool>("from1904");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << false << 0 << "供应商编号";
        QTest::newRow("integer") << false << 1 << "1001";
        QTest::newRow("number") << false << 2 << "13800138000";
        QTest::newRow("date") << false << 3 << "2024-03-05";
        QTest::newRow("date and time") << false << 4 << "2024-03-05 12:00:00";
        QTest::newRow("time") << false << 5 << "18:00:00";
        QTest::newRow("truth value") << false << 6 << "TRUE";
        QTest::newRow("error value") << false << 7 << "<是错误值 #DIV/0!>";
        QTest::newRow("empty text") << false << 8 << "";
        QTest::newRow("date, 1904 system") << true << 3 << "2024-03-05";
        QTest::newRow("number, 1904 system") << true << 2 << "13800138000";
    }

    void readsOlderWorksheets()
    {
        QFETCH(bool, from1904);
        QFETCH(int, row);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString name = dir.filePath("old.xls");
        XlsFile xls = XlsCreateFile(name);
        if (from1904) {   // DATEMODE
            XlsWriteRecordHeader(xls, 0x0022, 2);
            XlsWriteWord(xls, 1);
        }
        const auto dated = [&](quint16 at, int format, double value) {
            XlsSetCellFontFormat(xls, 0, format);   // the built-in formats' numbers in an Excel 2 file
            XlsWriteNumber(xls, at, 0, value);
            XlsSetCellFontFormat(xls, 0, 0);
        };
        const auto boolErr = [&](quint16 at, quint8 value, bool isError) {
            XlsWriteRecordHeader(xls, 0x0005, 9);
            XlsWriteWord(xls, at);
            XlsWriteWord(xls, 0);
            XlsWriteBytes(xls, QByteArray(3, '\0'));
            XlsWriteByte(xls, value);
            XlsWriteByte(xls, isError);
        };
        XlsWriteLabel(xls, 0, 0, "供应商编号");
        XlsWriteInteger(xls, 1, 0, 1001);
        XlsWriteNumber(xls, 2, 0, 13800138000.0);
        const double march5th = from1904 ? 43894 : 45356;
        dated(3, 12, march5th);           // m/d/yy
        dated(4, 20, march5th + 0.5);     // m/d/yy h:mm
        dated(5, 18, 0.75);               // h:mm
        boolErr(6, 1, false);
        boolErr(7, 0x07, true);
        XlsWriteLabel(xls, 8, 0, "");
        XlsCloseFile(xls);

        XlsSheetReader sheet(name);
        QCOMPARE(cell(sheet, row, 0), text);
        QCOMPARE(sheet.rowCount(), 9);
    }

    // A file it cannot read is refused at once, naming the file and why.
    void unreadableFilesAreRefused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        const QString damaged = "文件已损坏，或者不是 Excel 97-2003 工作簿(*.xls)；可在 Excel 中打开后另存为"
                                "“Excel 97-2003 工作簿(*.xls)”再导入。";
        QTest::newRow("Excel 2007") << "suppliers.xlsx"
                                    << "无法读取文件“suppliers.xlsx”：这是 Excel 2007 以后的工作簿(.xlsx)，请在 Excel "
                                       "中另存为“Excel 97-2003 工作簿(*.xls)”后再导入。";
        QTest::newRow("cut off") << "broken.xls" << "无法读取文件“broken.xls”：" + damaged;
        QTest::newRow("plain text") << "text" << "无法读取文件“notes.xls”：" + damaged;
        QTest::newRow("empty file") << "empty" << "无法读取文件“notes.xls”：" + damaged;
        QTest::newRow("missing") << "missing" << "无法读取文件“notes.xls”：文件不存在。";
        QTest::newRow("password") << "password" << "无法读取文件“notes.xls”：工作簿有密码保护，请先在 Excel 中取消密码。";
        QTest::newRow("a cell right of column IV") << "wide" << "无法读取文件“notes.xls”：" + damaged;
        QTest::newRow("a number cell cut short") << "short cell" << "无法读取文件“notes.xls”：" + damaged;
        QTest::newRow("OpenDocument under an .xls name")
            << "opendocument.xls"
            << "无法读取文件“opendocument.xls”：这是 OpenDocument 电子表格(.ods)，请在表格程序中另存为"
               "“Excel 97-2003 工作簿(*.xls)”后再导入。";
        // A damaged list of sheets is damage, not a workbook without worksheets.
        QTest::newRow("a sheet entry cut short") << "entry cut" << "无法读取文件“notes.xls”：" + damaged;
        QTest::newRow("a sheet entry of no known kind") << "entry kind" << "无法读取文件“notes.xls”：" + damaged;
        QTest::newRow("a first part of no known kind") << "globals kind" << "无法读取文件“notes.xls”：" + damaged;
        QTest::newRow("only a chart") << "chart" << "无法读取文件“notes.xls”：工作簿中没有工作表。";
    }

    void unreadableFilesAreRefused()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QString fileName = dir.filePath("notes.xls");
        if (file.contains('.')) {
            fileName = WorkbookFixture(file);
            QVERIFY(QFile::exists(fileName));
        } else if (file == "password") {
            XlsFile xls = XlsCreateFile(fileName);
            XlsWriteRecordHeader(xls, 0x002F, 4);   // FILEPASS: the records after it are enciphered
            XlsWriteBytes(xls, QByteArray("\x12\x34\x56\x78", 4));
            XlsWriteLabel(xls, 0, 0, "G001");
            XlsCloseFile(xls);
        } else if (file == "wide") {
            XlsFile xls = XlsCreateFile(fileName);
            XlsWriteLabel(xls, 0, 256, "G001");
            XlsCloseFile(xls);
        } else if (file == "short cell") {
            XlsFile xls = XlsCreateFile(fileName);
            XlsWriteLabel(xls, 0, 0, "G001");
            XlsWriteRecordHeader(xls, 0x0003, 9);   // NUMBER of Excel 2 without its value
            XlsWriteBytes(xls, QByteArray("\x01\x00\x00\x00\x00\x00\x00\x00\x00", 9));
            XlsCloseFile(xls);
        } else if (file.startsWith("entry") || file == "globals kind" || file == "chart") {
            const QByteArray cut("\x00\x02\x00", 3);
            const QByteArray ofKind(file == "chart" ? "\x40\x00\x00\x00\x00\x02\x01\x00C" : "\x40\x00\x00\x00\x00\x37\x01\x00S", 9);
            const bool entry = file != "globals kind";
            QByteArray workbook = Biff8Workbook({{"G001"}}, entry ? (file == "entry cut" ? &cut : &ofKind) : nullptr);
            if (!entry)
                workbook[6] = '\x34';   // the kind word of the first BOF
            QFile notes(fileName);
            QVERIFY(notes.open(QIODevice::WriteOnly));
            notes.write(workbook);
        } else if (file != "missing") {
            QFile notes(fileName);
            QVERIFY(notes.open(QIODevice::WriteOnly));
            notes.write(file == "text" ? "供货商编号,供货商名称\n1001,华艺\n" : "");
        }
        QCOMPARE(refusal(fileName), std::optional<QString>(message));
    }
};

CHENGHE_TEST_MAIN(TestXlsReader)
#include "tst_xlsreader.moc"
