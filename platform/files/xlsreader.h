#pragma once

#include <QHash>
#include <QString>

#include <optional>

// The first worksheet of an Excel workbook of Excel 97 to 2003 or older
// (.xls), read cell by cell through libfreexl. The whole file is checked
// when it is opened, so a workbook that cannot be read is refused before any
// of its cells is used. libfreexl reads a formula cell as empty: the result
// a spreadsheet program stored with each formula is read from the
// workbook's own records instead (Excel 97-2003 and 95 workbooks).
class XlsSheetReader
{
public:
    // Throws AppError naming the file and saying why it cannot be read: not
    // found, an Excel 2007 workbook (.xlsx), damaged or not a workbook,
    // protected by a password, or without a worksheet.
    explicit XlsSheetReader(const QString &fileName);
    ~XlsSheetReader();
    XlsSheetReader(const XlsSheetReader &) = delete;
    XlsSheetReader &operator=(const XlsSheetReader &) = delete;

    // Rows and columns up to the last one that holds a cell.
    int rowCount() const { return m_rows; }
    int columnCount() const { return m_columns; }
    // The cell's text as the operator typed it: numbers without a needless
    // ".0" or exponent ("1001", "13800138000", "12.5"), dates "yyyy-MM-dd";
    // empty for an empty cell and outside the sheet. Not trimmed. A formula
    // gives its stored result ("TRUE"/"FALSE" for a truth value). Nothing
    // when the cell holds no value that can be read: a formula whose result
    // is an error (#DIV/0! ...), a cell the reader does not know.
    std::optional<QString> text(int row, int column) const;

private:
    const void *m_handle = nullptr;
    // The stored results of the sheet's formulas by cellKey(); nothing for
    // one that cannot be read.
    QHash<quint32, std::optional<QString>> m_formulas;
    int m_rows = 0;
    int m_columns = 0;
};

// A number as a spreadsheet shows it in its formula bar: at most 15
// significant digits, in plain decimal notation.
QString SpreadsheetNumberText(double value);
