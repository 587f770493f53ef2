/*
 * Reads spreadsheet files back in two independent ways and builds a small workbook in memory.
 * readXlsRecords() cuts a file into records, xlsCells() turns the cell records among them into
 * values, and xlsCell() and xlsCellText() look those up by position. readXlsWithXlrd() leaves the
 * reading to a Python child process instead. Biff8Workbook() goes the other way, from rows of text
 * to the bytes of a record stream.
 */
#include "xlsrecords.h"

#include "platform/files/gbk.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

#include <cstring>

// Leaves `error` alone on success. An empty file also gives an empty list, so only `error` tells
// it from a failure.
QList<XlsRecordRead> readXlsRecords(const QString &fileName, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return {};
    }
    const QByteArray bytes = file.readAll();
    QList<XlsRecordRead> records;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        if (bytes.size() - pos < 4) {
            *error = QString("a record header is cut at byte %1").arg(pos);
            return {};
        }
        // The header is two little-endian words, type and data length. The bytes 02 00 09 00 mean
        // type 2 with 9 bytes of data, so the next record starts 13 bytes further on.
        XlsRecordRead record;
        record.type = qFromLittleEndian<quint16>(bytes.constData() + pos);
        const quint16 length = qFromLittleEndian<quint16>(bytes.constData() + pos + 2);
        if (bytes.size() - pos - 4 < length) {
            *error = QString("record %1 at byte %2 runs past the end").arg(record.type).arg(pos);
            return {};
        }
        record.data = bytes.mid(pos + 4, length);
        records.append(record);
        pos += 4 + length;
    }
    return records;
}

QList<XlsCellRead> xlsCells(const QList<XlsRecordRead> &records)
{
    QList<XlsCellRead> cells;
    for (const XlsRecordRead &record : records) {
        // Row, column and attributes take 7 bytes, and the value starts at offset 7. A shorter
        // record cannot be placed and is skipped, while one with a wrong value size is still
        // listed, with an invalid value.
        if (record.type < 2 || record.type > 4 || record.data.size() < 7)
            continue;
        const char *d = record.data.constData();
        XlsCellRead cell;
        cell.type = record.type;
        cell.row = qFromLittleEndian<quint16>(d);
        cell.column = qFromLittleEndian<quint16>(d + 2);
        for (int i = 0; i < 3; ++i)
            cell.attributes[i] = quint8(d[4 + i]);
        if (record.type == 2 && record.data.size() == 9) {
            cell.value = qFromLittleEndian<quint16>(d + 7);
        } else if (record.type == 3 && record.data.size() == 15) {
            // Goes through an integer so that the byte order is put right before the bits become a
            // double.
            const quint64 bits = qFromLittleEndian<quint64>(d + 7);
            double value;
            std::memcpy(&value, &bits, sizeof value);
            cell.value = value;
        } else if (record.type == 4 && record.data.size() >= 8) {
            // Offset 7 holds the text's length: with 3 there, the record must have 11 bytes, and
            // the text is the last 3.
            const int length = quint8(d[7]);
            // A length byte that disagrees with the record gives an invalid value.
            if (record.data.size() == 8 + length)
                cell.value = record.data.mid(8, length);
        }
        cells.append(cell);
    }
    return cells;
}

// The pointer points into `cells`, so it must not outlive the list or a change to it. With
// duplicates the first cell wins.
const XlsCellRead *xlsCell(const QList<XlsCellRead> &cells, int row, int column)
{
    for (const XlsCellRead &cell : cells)
        if (cell.row == row && cell.column == column)
            return &cell;
    return nullptr;
}

QString xlsCellText(const QList<XlsCellRead> &cells, int row, int column)
{
    const XlsCellRead *cell = xlsCell(cells, row, column);
    return cell ? Gbk::decode(cell->value.toByteArray()) : QString();
}

QJsonObject readXlsWithXlrd(const QString &fileName, QString *error)
{
    // Debian's own interpreter first: python3-xlrd installs for it, whatever
    // other python3 comes first on the PATH.
    QString python = QStandardPaths::findExecutable("python3", {"/usr/bin"});
    if (python.isEmpty())
        python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty()) {
        *error = "python3 is not installed (the check needs python3 and python3-xlrd)";
        return {};
    }
    // Only the JSON may reach standard output, so xlrd's log goes to standard error. A text given
    // to sys.exit() lands there too, with exit code 1, and so ends up in `error`.
    static const char script[] = R"(
import json, sys
try:
    import xlrd
except ImportError:
    sys.exit("python3-xlrd is not installed")
book = xlrd.open_workbook(sys.argv[1], logfile=sys.stderr)
sheet = book.sheet_by_index(0)
rows = [[[cell.ctype, cell.value] for cell in sheet.row(r)] for r in range(sheet.nrows)]
json.dump({"encoding": book.encoding, "rows": rows}, sys.stdout, ensure_ascii=True)
)";
    QProcess process;
    process.start(python, {"-c", script, fileName});
    // Also catches an interpreter that did not start or is still running after 60 seconds.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        *error = "xlrd could not read the file: " + QString::fromUtf8(process.readAllStandardError());
        return {};
    }
    const QJsonDocument document = QJsonDocument::fromJson(process.readAllStandardOutput());
    if (!document.isObject()) {
        *error = "xlrd gave no result";
        return {};
    }
    return document.object();
}

namespace {

// Writes the header that readXlsRecords() takes apart; type 0x000A without data becomes 0A 00 00
// 00. The size must fit 16 bits.
QByteArray biffRecord(quint16 type, const QByteArray &data)
{
    QByteArray record;
    for (quint16 word : {type, quint16(data.size())}) {
        record.append(char(word & 0xFF));
        record.append(char(word >> 8));
    }
    return record + data;
}

QByteArray words(std::initializer_list<quint16> values)
{
    QByteArray bytes;
    for (quint16 word : values) {
        bytes.append(char(word & 0xFF));
        bytes.append(char(word >> 8));
    }
    return bytes;
}

QByteArray biff8Bof(quint16 kind)
{
    return biffRecord(0x0809, words({0x0600, kind, 0, 0, 0, 0, 0, 0}));
}

}

QByteArray Biff8Workbook(const QList<QStringList> &rows, const QByteArray *boundSheet)
{
    // The explicit length keeps the zero byte, where a plain literal would end. The 6 counts the
    // letters of "Sheet1".
    const QByteArray name = QByteArray("\x06\x00", 2) + "Sheet1";
    // The globals hold the sheet's own offset, which depends on their size. They are therefore
    // built twice, first with 0 just to be measured; the offset field has a fixed width, so the
    // size stays the same. With the default entry that is 20 + 18 + 4 = 42 bytes, and the sheet
    // starts at byte 42.
    const auto globals = [&](quint32 sheetAt) {
        const QByteArray entry = boundSheet ? *boundSheet
                                            : words({quint16(sheetAt & 0xFFFF), quint16(sheetAt >> 16)})
                                                  + QByteArray("\x00\x00", 2) + name;
        return biff8Bof(0x0005) + biffRecord(0x0085, entry) + biffRecord(0x000A, {});
    };
    QByteArray sheet = biff8Bof(0x0010);
    for (int row = 0; row < rows.size(); ++row)
        for (int column = 0; column < rows.at(row).size(); ++column) {
            const QString &text = rows.at(row).at(column);
            const QByteArray utf16(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
            // The length counts 16-bit units, and the byte 1 marks the text as 16-bit. A text of n
            // units makes 9 + 2n bytes of data, so 32763 units is the most a record's size field
            // can express.
            sheet += biffRecord(0x0204, words({quint16(row), quint16(column), 0x0F, quint16(text.size())})
                                            + QByteArray("\x01", 1) + utf16);
        }
    sheet += biffRecord(0x000A, {});
    return globals(quint32(globals(0).size())) + sheet;
}
