// libgsf before Qt: glib's headers use names Qt defines as macros.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

#include "platform/files/xlsreader.h"

#include "platform/base/apperror.h"
#include "platform/files/gbk.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <freexl.h>

#include <cmath>
#include <memory>

namespace {

quint32 cellKey(int row, int column)
{
    return quint32(row) << 16 | quint32(column);
}

// The workbook stream of a compound document ("Workbook", "Book" before
// Excel 97); empty when the file is none or has neither.
QByteArray workbookStream(const QString &fileName)
{
    [[maybe_unused]] static const bool ready = (gsf_init(), true);
    const auto unref = [](void *object) {
        if (object)
            g_object_unref(object);
    };
    std::unique_ptr<GsfInput, decltype(unref)> file(
        gsf_input_stdio_new(QFile::encodeName(fileName).constData(), nullptr), unref);
    if (!file)
        return {};
    std::unique_ptr<GsfInfile, decltype(unref)> document(gsf_infile_msole_new(file.get(), nullptr), unref);
    if (!document)
        return {};
    for (const char *name : {"Workbook", "Book"}) {
        std::unique_ptr<GsfInput, decltype(unref)> stream(gsf_infile_child_by_name(document.get(), name), unref);
        if (!stream)
            continue;
        const gsf_off_t size = gsf_input_size(stream.get());
        QByteArray bytes(qsizetype(size), Qt::Uninitialized);
        if (size > 0 && !gsf_input_read(stream.get(), size_t(size), reinterpret_cast<guint8 *>(bytes.data())))
            return {};
        return bytes;
    }
    return {};
}

// The records of a workbook stream from `offset`: type, then the record's bytes.
class BiffRecords
{
public:
    BiffRecords(const QByteArray &stream, qsizetype offset) : m_stream(stream), m_next(offset) {}

    bool next()
    {
        if (m_next < 0 || m_next + 4 > m_stream.size())
            return false;
        const auto *at = reinterpret_cast<const uchar *>(m_stream.constData()) + m_next;
        type = qFromLittleEndian<quint16>(at);
        const qsizetype size = qFromLittleEndian<quint16>(at + 2);
        if (m_next + 4 + size > m_stream.size())
            return false;
        data = QByteArrayView(m_stream).sliced(m_next + 4, size);
        m_next += 4 + size;
        return true;
    }

    quint16 type = 0;
    QByteArrayView data;

private:
    const QByteArray &m_stream;
    qsizetype m_next;
};

quint16 word(QByteArrayView data, qsizetype at)
{
    return qFromLittleEndian<quint16>(reinterpret_cast<const uchar *>(data.constData()) + at);
}

enum : quint16 {
    Formula = 0x0006,
    EndOfFile = 0x000A,
    Continue = 0x003C,
    CodePage = 0x0042,
    BoundSheet = 0x0085,
    StringResult = 0x0207,
    ArrayFormula = 0x0221,
    DataTable = 0x0236,
    SharedFormula = 0x04BC,
    BeginOfFile = 0x0809,
};

// The characters of a formula's string result, which may go on in CONTINUE
// records, each starting with its own flag of one or two bytes a character.
std::optional<QString> stringResult(BiffRecords &records, bool excel97, bool gbk)
{
    QByteArrayView data = records.data;
    if (data.size() < 2)
        return std::nullopt;
    qsizetype left = word(data, 0);
    if (!excel97) {
        const QByteArray bytes = data.sliced(2).first(qMin(left, data.size() - 2)).toByteArray();
        return gbk ? Gbk::decode(bytes) : QString::fromLatin1(bytes);
    }
    QString text;
    qsizetype at = 2;
    for (;;) {
        if (at >= data.size())
            return std::nullopt;
        const bool wide = data.at(at) & 1;
        ++at;
        while (left > 0 && at + (wide ? 2 : 1) <= data.size()) {
            text += wide ? QChar(word(data, at)) : QChar(uchar(data.at(at)));
            at += wide ? 2 : 1;
            --left;
        }
        if (left == 0)
            return text;
        if (!records.next() || records.type != Continue)
            return std::nullopt;
        data = records.data;
        at = 0;
    }
}

// The results a spreadsheet program stored with the formulas of the first
// worksheet, by cellKey().
QHash<quint32, std::optional<QString>> formulaResults(const QString &fileName)
{
    QHash<quint32, std::optional<QString>> results;
    const QByteArray stream = workbookStream(fileName);
    BiffRecords globals(stream, 0);
    if (!globals.next() || globals.type != BeginOfFile || globals.data.size() < 2)
        return results;
    const bool excel97 = word(globals.data, 0) == 0x0600;
    bool gbk = false;
    qsizetype firstSheet = -1;
    while (firstSheet < 0 && globals.next() && globals.type != EndOfFile) {
        if (globals.type == CodePage && globals.data.size() >= 2)
            gbk = word(globals.data, 0) == 936;
        else if (globals.type == BoundSheet && globals.data.size() >= 4)
            firstSheet = qFromLittleEndian<quint32>(reinterpret_cast<const uchar *>(globals.data.constData()));
    }
    BiffRecords sheet(stream, firstSheet);
    if (!sheet.next() || sheet.type != BeginOfFile)
        return results;
    // A formula with a text result: the STRING record after its own records holds the text.
    bool awaitingText = false;
    quint32 textCell = 0;
    while (sheet.next() && sheet.type != EndOfFile) {
        if (awaitingText) {
            if (sheet.type == StringResult) {
                results.insert(textCell, stringResult(sheet, excel97, gbk));
                awaitingText = false;
                continue;
            }
            if (sheet.type == SharedFormula || sheet.type == ArrayFormula || sheet.type == DataTable)
                continue;
            awaitingText = false;
        }
        if (sheet.type != Formula || sheet.data.size() < 14)
            continue;
        const quint32 key = cellKey(word(sheet.data, 0), word(sheet.data, 2));
        const QByteArrayView value = sheet.data.sliced(6, 8);
        if (word(value, 6) != 0xFFFF) {
            results.insert(key, SpreadsheetNumberText(qFromLittleEndian<double>(value.constData())));
            continue;
        }
        switch (value.at(0)) {
        case 0:
            results.insert(key, std::nullopt);   // until its text is found
            awaitingText = true;
            textCell = key;
            break;
        case 1:
            results.insert(key, value.at(2) ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            break;
        case 3:
            results.insert(key, QString());
            break;
        default:   // an error value
            results.insert(key, std::nullopt);
        }
    }
    return results;
}

const QString Damaged = QStringLiteral("文件已损坏，或者不是 Excel 97-2003 工作簿(*.xls)；可在 Excel 中打开后另存为"
                                       "“Excel 97-2003 工作簿(*.xls)”再导入。");

AppError unreadable(const QString &fileName, const QString &why)
{
    return AppError(QStringLiteral("无法读取文件“%1”：%2").arg(QFileInfo(fileName).fileName(), why));
}

// freexl does not tell an Excel 2007 workbook from any other file that is no
// compound document; its zip signature does.
bool isZip(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArray("PK\x03\x04", 4);
}

QString openFailure(const QString &fileName, int code)
{
    if (code == FREEXL_FILE_NOT_FOUND)
        return QFileInfo::exists(fileName) ? QStringLiteral("文件无法打开。") : QStringLiteral("文件不存在。");
    if (isZip(fileName))
        return QStringLiteral("这是 Excel 2007 以后的工作簿(.xlsx)，请在 Excel 中另存为"
                              "“Excel 97-2003 工作簿(*.xls)”后再导入。");
    if (code == FREEXL_INSUFFICIENT_MEMORY)
        return QStringLiteral("内存不足。");
    return Damaged;
}

}

XlsSheetReader::XlsSheetReader(const QString &fileName)
{
    const void *handle = nullptr;
    const int opened = freexl_open(QFile::encodeName(fileName).constData(), &handle);
    m_handle = handle;
    if (opened != FREEXL_OK) {
        // freexl wants its handle closed even when the open failed.
        if (m_handle)
            freexl_close(m_handle);
        m_handle = nullptr;
        throw unreadable(fileName, openFailure(fileName, opened));
    }
    // Some workbooks (an empty text cell among them) make freexl give up
    // while it still reports success, without a handle.
    if (!m_handle)
        throw unreadable(fileName, Damaged);
    unsigned int info = 0;
    if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        freexl_close(m_handle);
        m_handle = nullptr;
        throw unreadable(fileName, QStringLiteral("工作簿有密码保护，请先在 Excel 中取消密码。"));
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info == 0
        || freexl_select_active_worksheet(m_handle, 0) != FREEXL_OK
        || freexl_worksheet_dimensions(m_handle, &rows, &columns) != FREEXL_OK) {
        freexl_close(m_handle);
        m_handle = nullptr;
        throw unreadable(fileName, QStringLiteral("工作簿中没有工作表。"));
    }
    m_rows = int(rows);
    m_columns = columns;
    m_formulas = formulaResults(fileName);
}

XlsSheetReader::~XlsSheetReader()
{
    if (m_handle)
        freexl_close(m_handle);
}

std::optional<QString> XlsSheetReader::text(int row, int column) const
{
    if (row < 0 || column < 0 || row >= m_rows || column >= m_columns)
        return QString();
    if (const auto formula = m_formulas.constFind(cellKey(row, column)); formula != m_formulas.cend())
        return *formula;
    FreeXL_CellValue cell;
    if (freexl_get_cell_value(m_handle, unsigned(row), static_cast<unsigned short>(column), &cell) != FREEXL_OK)
        return std::nullopt;
    switch (cell.type) {
    case FREEXL_CELL_NULL:
        return QString();
    case FREEXL_CELL_INT:
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return SpreadsheetNumberText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return QString::fromUtf8(cell.value.text_value);
    default:
        return std::nullopt;
    }
}

QString SpreadsheetNumberText(double value)
{
    const QString shortest = QString::number(value, 'g', 15);
    const qsizetype e = shortest.indexOf('e');
    if (!std::isfinite(value) || e < 0)
        return shortest;
    // Spell the exponent out: "1.38e+10" -> "13800000000".
    QString mantissa = shortest.left(e);
    const int exponent = shortest.mid(e + 1).toInt();
    const bool negative = mantissa.startsWith('-');
    if (negative)
        mantissa.remove(0, 1);
    const QString digits = QString(mantissa).remove('.');
    const int point = 1 + exponent;   // the mantissa has one digit before its point
    QString plain;
    if (point >= digits.size())
        plain = digits + QString(point - digits.size(), '0');
    else if (point <= 0)
        plain = "0." + QString(-point, '0') + digits;
    else
        plain = digits.left(point) + '.' + digits.mid(point);
    return negative ? '-' + plain : plain;
}
