#include "xlsrecords.h"

#include "platform/files/gbk.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

#include <cstring>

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
            const quint64 bits = qFromLittleEndian<quint64>(d + 7);
            double value;
            std::memcpy(&value, &bits, sizeof value);
            cell.value = value;
        } else if (record.type == 4 && record.data.size() >= 8) {
            const int length = quint8(d[7]);
            // A length byte that disagrees with the record gives an invalid value.
            if (record.data.size() == 8 + length)
                cell.value = record.data.mid(8, length);
        }
        cells.append(cell);
    }
    return cells;
}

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
