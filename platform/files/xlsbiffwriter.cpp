/*
 * Writes a one-sheet BIFF2 workbook as records that gather in the buffer of XlsFile and go to the
 * output file in chunks of about 64 KB. XlsCreateFile writes the opening records, the cell writers
 * follow, and XlsCloseFile comes last to end, flush and commit the file. The XlsSetCell functions
 * change attributes that later cell records copy, so they are called before the cells they are
 * meant for. Labels also keep counts by column, from which the notices for the operator are made.
 */
#include "platform/files/xlsbiffwriter.h"

#include "platform/base/apperror.h"
#include "platform/files/gbk.h"

#include <QStringList>
#include <QtEndian>

#include <cstring>

namespace {

constexpr qsizetype flushThreshold = 64 * 1024;

// Formats 0 to 20 that every BIFF2 reader knows by number.
const char *const builtInFormats[] = {
    "General", "0", "0.00", "#,##0", "#,##0.00",
    "\"$\"#,##0_);(\"$\"#,##0)", "\"$\"#,##0_);[Red](\"$\"#,##0)",
    "\"$\"#,##0.00_);(\"$\"#,##0.00)", "\"$\"#,##0.00_);[Red](\"$\"#,##0.00)",
    "0%", "0.00%", "0.00E+00", "m/d/yy", "d-mmm-yy", "d-mmm", "mmm-yy",
    "h:mm AM/PM", "h:mm:ss AM/PM", "h:mm", "h:mm:ss", "m/d/yy h:mm",
};

constexpr quint16 gbkCodePage = 936;

void flush(XlsFile &xls)
{
    if (xls.buffer.isEmpty())
        return;
    xls.file->put(xls.buffer);
    xls.buffer.clear();
}

// A cell record is built whole, then appended at once: an export writes
// hundreds of thousands of them.
struct CellRecord
{
    // Record header, then row, column and attributes, then a length byte and the longest text: 267
    // bytes. The 8 bytes of a number fit as well; what is passed to add() must stay within this.
    char bytes[4 + 7 + 1 + XlsMaxLabelBytes];
    int size = 0;

    // The length counts what follows the 4-byte header, so it is 7 for row, column and attributes
    // plus the size of the value: 9 for an integer, 15 for a number.
    CellRecord(const XlsFile &xls, quint16 type, quint16 length, quint16 row, quint16 column)
    {
        qToLittleEndian(type, bytes);
        qToLittleEndian(length, bytes + 2);
        qToLittleEndian(row, bytes + 4);
        qToLittleEndian(column, bytes + 6);
        bytes[8] = char(xls.protection);
        bytes[9] = char(xls.fontFormat);
        bytes[10] = char(xls.style);
        size = 11;
    }

    void add(const void *data, int length)
    {
        std::memcpy(bytes + size, data, size_t(length));
        size += length;
    }

    void appendTo(XlsFile &xls) const
    {
        // Checked before appending, so the buffer may pass the threshold by at most one record.
        if (xls.buffer.size() >= flushThreshold)
            flush(xls);
        xls.buffer.append(bytes, size);
    }
};
}

XlsFile XlsCreateFile(const QString &fileName)
{
    XlsFile xls;
    xls.file = std::make_unique<OutputFile>(fileName);
    // The spare 512 bytes take the record that crosses the threshold, so the buffer need not grow
    // before its first flush.
    xls.buffer.reserve(flushThreshold + 512);
    XlsWriteBof(xls);
    XlsWriteCodePage(xls, gbkCodePage);
    XlsSetCellProtection(xls, false, false);
    XlsSetCellFontFormat(xls, 0, 0);
    XlsSetCellStyle(xls, false, false, false, 0, false, false);
    // A cell refers to a format by its position in this sequence, so the order of the table
    // matters: format 2 is "0.00".
    XlsWriteFormatCount(xls, quint16(std::size(builtInFormats)));
    for (const char *format : builtInFormats)
        XlsWriteFormat(xls, QByteArray(format));
    return xls;
}

void XlsCloseFile(XlsFile &xls)
{
    XlsWriteEof(xls);
    // EOF has only reached the buffer so far; without this flush the tail of the sheet would be
    // missing from the committed file.
    flush(xls);
    xls.file->commit();
}

void XlsSetCellProtection(XlsFile &xls, bool hidden, bool locked)
{
    xls.protection = quint8((hidden ? 128 : 0) + (locked ? 64 : 0));
}

void XlsSetCellFontFormat(XlsFile &xls, int font, int format)
{
    // The font takes the top two bits and the format the low six: font 1 with format 4 gives 68.
    // Larger values wrap, so format 64 would become 0.
    xls.fontFormat = quint8((font & 3) * 64 + (format & 63));
}

void XlsSetCellStyle(XlsFile &xls, bool shaded, bool bottom, bool top, int alignment, bool left,
                     bool right)
{
    // Each flag has a bit of its own above the three alignment bits: alignment 2 with bottom and
    // top gives 2 + 64 + 32 = 98.
    xls.style = quint8((alignment & 7) + (shaded ? 128 : 0) + (bottom ? 64 : 0) + (top ? 32 : 0)
                       + (right ? 16 : 0) + (left ? 8 : 0));
}

void XlsWriteInteger(XlsFile &xls, quint16 row, quint16 column, qint64 value)
{
    if (value < 0 || value > 65535) {
        // A double holds whole numbers exactly up to 2^53; larger ones may be rounded.
        XlsWriteNumber(xls, row, column, double(value));
        return;
    }
    CellRecord cell(xls, XlsRecord::integer, 9, row, column);
    char word[2];
    qToLittleEndian(quint16(value), word);
    cell.add(word, 2);
    cell.appendTo(xls);
}

void XlsWriteNumber(XlsFile &xls, quint16 row, quint16 column, double value)
{
    CellRecord cell(xls, XlsRecord::number, 15, row, column);
    quint64 bits;
    static_assert(sizeof bits == sizeof value);
    // The bits are copied into an integer of the same size so that they can be put in
    // little-endian order on any machine.
    std::memcpy(&bits, &value, sizeof bits);
    char bytes[8];
    qToLittleEndian(bits, bytes);
    cell.add(bytes, 8);
    cell.appendTo(xls);
}

void XlsWriteLabel(XlsFile &xls, quint16 row, quint16 column, const QString &text)
{
    int lost = 0;
    const QByteArray gbk = Gbk::encode(text, &lost);
    const QByteArray bytes = GbkPrefix(gbk, XlsMaxLabelBytes);
    // A column's count starts at 0 when first used. One label can be counted both here and in
    // cutCells.
    if (lost > 0)
        ++xls.lostCells[column];
    if (bytes.size() < gbk.size())
        ++xls.cutCells[column];
    // 8 is the 7 bytes of row, column and attributes plus the length byte; a text of 3 bytes gives
    // 11.
    CellRecord cell(xls, XlsRecord::label, quint16(8 + bytes.size()), row, column);
    const char length = char(quint8(bytes.size()));
    cell.add(&length, 1);
    cell.add(bytes.constData(), int(bytes.size()));
    cell.appendTo(xls);
}

QString XlsLostCharactersNotice(const XlsFile &xls, const std::function<QString(quint16 column)> &titleOf)
{
    if (xls.lostCells.isEmpty())
        return {};
    int cells = 0;
    QStringList columns;
    // The map is ordered by key, so the columns are named from left to right.
    for (auto it = xls.lostCells.cbegin(); it != xls.lostCells.cend(); ++it) {
        cells += it.value();
        columns << QStringLiteral("“%1”列 %2 个").arg(titleOf(it.key())).arg(it.value());
    }
    return QStringLiteral("有 %1 个单元格含有 Excel 文件存不下的字符（如表情符号、少见的生僻字、文字方向符），"
                          "这些字符在文件中写成了“?”：%2。")
        .arg(cells)
        .arg(columns.join(QStringLiteral("，")));
}

QString XlsCutTextsNotice(const XlsFile &xls, const std::function<QString(quint16 column)> &titleOf)
{
    if (xls.cutCells.isEmpty())
        return {};
    int cells = 0;
    QStringList columns;
    for (auto it = xls.cutCells.cbegin(); it != xls.cutCells.cend(); ++it) {
        cells += it.value();
        columns << QStringLiteral("“%1”列 %2 个").arg(titleOf(it.key())).arg(it.value());
    }
    return QStringLiteral("有 %1 个单元格的文字超过了 Excel 文件一个单元格能存的 %2 个字节（约 %3 个汉字），"
                          "在文件中只写了前面的部分：%4。")
        .arg(cells)
        .arg(XlsMaxLabelBytes)
        .arg(XlsMaxLabelBytes / 2)
        .arg(columns.join(QStringLiteral("，")));
}

QString XlsExportNotice(const XlsFile &xls, const std::function<QString(quint16 column)> &titleOf)
{
    QStringList notices{XlsLostCharactersNotice(xls, titleOf), XlsCutTextsNotice(xls, titleOf)};
    // Drops the notices that do not apply, so that a single one gets no blank line beside it.
    notices.removeAll(QString());
    return notices.join('\n');
}

void XlsWriteFormat(XlsFile &xls, const QByteArray &format)
{
    const QByteArray bytes = GbkPrefix(format, XlsMaxLabelBytes);
    XlsWriteRecordHeader(xls, XlsRecord::format, quint16(bytes.size() + 1));
    XlsWriteByte(xls, quint8(bytes.size()));
    XlsWriteBytes(xls, bytes);
}

void XlsWriteFormatCount(XlsFile &xls, quint16 count)
{
    XlsWriteRecordHeader(xls, XlsRecord::formatCount, 2);
    XlsWriteWord(xls, count);
}

void XlsWriteBof(XlsFile &xls)
{
    XlsWriteRecordHeader(xls, XlsRecord::bof, 4);
    XlsWriteWord(xls, 5);
    XlsWriteWord(xls, 0x0010);   // a worksheet follows
}

void XlsWriteEof(XlsFile &xls)
{
    XlsWriteRecordHeader(xls, XlsRecord::eof, 0);
}

void XlsWriteCodePage(XlsFile &xls, quint16 codePage)
{
    XlsWriteRecordHeader(xls, XlsRecord::codePage, 2);
    XlsWriteWord(xls, codePage);
}

// Starts a record; the caller must then append exactly `length` bytes, or a reader would take the
// wrong bytes for the next header. The buffer is flushed here and not in the functions that write
// the body.
void XlsWriteRecordHeader(XlsFile &xls, quint16 type, quint16 length)
{
    if (xls.buffer.size() >= flushThreshold)
        flush(xls);
    XlsWriteWord(xls, type);
    XlsWriteWord(xls, length);
}

void XlsWriteWord(XlsFile &xls, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    xls.buffer.append(bytes, 2);
}

void XlsWriteByte(XlsFile &xls, quint8 value)
{
    xls.buffer.append(char(value));
}

void XlsWriteDouble(XlsFile &xls, double value)
{
    quint64 bits;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    char bytes[8];
    qToLittleEndian(bits, bytes);
    xls.buffer.append(bytes, 8);
}

void XlsWriteBytes(XlsFile &xls, const QByteArray &bytes)
{
    xls.buffer.append(bytes);
}

QByteArray GbkPrefix(const QByteArray &gbk, int maxBytes)
{
    if (gbk.size() <= maxBytes)
        return gbk;
    qsizetype end = 0;
    // Scans from the start because the second byte of a character can also be 0x81 or above, so a
    // cut point cannot be judged from the bytes around it. With a limit of 255, 200 Chinese
    // characters of two bytes each are cut to 127, or 254 bytes, as the next would end at 256.
    for (qsizetype i = 0; i < gbk.size();) {
        // A lead byte with nothing after it counts as a single byte, which keeps the scan inside
        // the array.
        const qsizetype width = static_cast<unsigned char>(gbk[i]) >= 0x81 && i + 1 < gbk.size() ? 2 : 1;
        if (i + width > maxBytes)
            break;
        i += width;
        end = i;
    }
    return gbk.left(end);
}
