#pragma once

#include <QList>
#include <QString>

// What a cell gives: its text as a spreadsheet program shows it, or why it
// has none that can be stored.
struct XlsCell
{
    QString text;
    // Completes "单元格…" for the operator ("是错误值 #DIV/0!"); empty when
    // the text can be used.
    QString refusal;

    bool readable() const { return refusal.isEmpty(); }
};

// A cell that holds a value, by its column; a row keeps only those, left to
// right, so that a row with one value far to the right costs one cell.
struct XlsColumnCell
{
    int column = 0;
    XlsCell cell;
};
using XlsRowCells = QList<XlsColumnCell>;

// The first worksheet of an Excel workbook of Excel 97 to 2003 or older
// (.xls, BIFF2 to BIFF8; Excel 5 and later inside a compound document),
// read whole when it is opened: a workbook that cannot be read is refused
// before any of its cells is used.
class XlsSheetReader
{
public:
    // Throws AppError naming the file and saying why it cannot be read: not
    // found, an Excel 2007 workbook (.xlsx), damaged or not a workbook,
    // protected by a password, or without a worksheet.
    explicit XlsSheetReader(const QString &fileName);

    // Rows and columns up to the last one that holds a value (an empty text
    // too; a cell that is only formatted does not count).
    int rowCount() const { return int(m_cells.size()); }
    int columnCount() const { return m_columns; }
    // The cell as the operator typed it: numbers without a needless ".0" or
    // exponent ("1001", "13800138000", "12.5"), dates "yyyy-MM-dd" (with
    // " hh:mm:ss" when the cell's format shows a time), truth values
    // "TRUE"/"FALSE"; a formula gives its stored result. Empty (not null)
    // for an empty cell and outside the sheet. Not trimmed. Refused: an
    // error value (typed or a formula's result), a text holding a NUL.
    const XlsCell &text(int row, int column) const;

private:
    QList<XlsRowCells> m_cells;   // by row
    int m_columns = 0;
};

// A number as a spreadsheet shows it in its formula bar: at most 15
// significant digits, in plain decimal notation.
QString SpreadsheetNumberText(double value);
