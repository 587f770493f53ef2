#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>

// Reads a BIFF2 worksheet file back: record by record, and through a real
// spreadsheet reader (python3-xlrd).
struct XlsRecordRead
{
    quint16 type = 0;
    QByteArray data;
};

struct XlsCellRead
{
    quint16 type = 0;   // 2 INTEGER, 3 NUMBER, 4 LABEL
    quint16 row = 0;
    quint16 column = 0;
    quint8 attributes[3] = {0, 0, 0};
    QVariant value;     // quint16, double, or the LABEL's GBK bytes
};

// Empty list and `error` set when the file is not a clean sequence of records.
QList<XlsRecordRead> readXlsRecords(const QString &fileName, QString *error);
QList<XlsCellRead> xlsCells(const QList<XlsRecordRead> &records);
const XlsCellRead *xlsCell(const QList<XlsCellRead> &cells, int row, int column);
// The cell's GBK bytes as text; empty when there is no cell.
QString xlsCellText(const QList<XlsCellRead> &cells, int row, int column);

// xlrd's view of the first sheet: {"encoding": ..., "rows": [[[ctype, value], ...], ...]}.
// Sets `error` when python3 or xlrd is missing or the file does not open.
QJsonObject readXlsWithXlrd(const QString &fileName, QString *error);

// An Excel 97 workbook as its bare record stream, which the reader takes
// outside a compound document too: the globals with one BOUNDSHEET, then a
// worksheet of text cells (16-bit texts, any length a record holds). With
// `boundSheet`, that record holds these bytes instead, as a damaged file does.
QByteArray Biff8Workbook(const QList<QStringList> &rows, const QByteArray *boundSheet = nullptr);
