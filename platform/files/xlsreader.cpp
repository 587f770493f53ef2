#include "platform/files/xlsreader.h"

#include "platform/base/apperror.h"

#include <QFile>
#include <QFileInfo>

#include <freexl.h>

#include <cmath>

namespace {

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
}

XlsSheetReader::~XlsSheetReader()
{
    if (m_handle)
        freexl_close(m_handle);
}

QString XlsSheetReader::text(int row, int column) const
{
    if (row < 0 || column < 0 || row >= m_rows || column >= m_columns)
        return {};
    FreeXL_CellValue cell;
    if (freexl_get_cell_value(m_handle, unsigned(row), static_cast<unsigned short>(column), &cell) != FREEXL_OK)
        return {};
    switch (cell.type) {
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
        return {};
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
