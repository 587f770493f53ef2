#include "platform/ui/gridexport.h"

#include "platform/base/apperror.h"
#include "platform/db/dataset.h"
#include "platform/files/xlsbiffwriter.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <QProgressDialog>
#include <QSaveFile>

#include <new>

namespace {

using Kind = Schema::Kind;

// The save dialog's entries, in filter-index order, with their extensions.
struct FormatEntry
{
    const char *filter;
    const char *extension;
};
const FormatEntry formatEntries[] = {
    {"Excel 文档 (*.xls)", "xls"},
    {"文本文件 (*.txt)", "txt"},
    {"逗号分隔文件 (*.csv)", "csv"},
    {"网页文件 (*.htm)", "htm"},
    {"Word 文档 (*.rtf)", "rtf"},
};

// The BIFF2 sheet counts rows in 16 bits, the title row included.
constexpr int xlsMaxDataRows = 65535;
// Rows between two progress reports.
constexpr int progressStep = 256;

struct Table
{
    QList<int> columns;     // the grid's shown columns, left to right
    QStringList titles;
    QList<bool> numeric;    // right-aligned in htm and rtf
    QList<int> widths;      // pixels
    const DataSet *data = nullptr;
    int rows = 0;           // as counted before the walk; the walk reads on to the last row
    std::function<void(int rows)> progress;

    bool has(int row) const { return data && data->isActive() && data->hasRow(row); }

    // Called before each row is written.
    void step(int row) const
    {
        if (progress && row % progressStep == 0)
            progress(row);
    }
};

Table tableOf(const DataGrid &grid)
{
    Table table;
    const DataSet *dataSet = grid.dataSet();
    table.columns = grid.visibleColumns();
    for (int column : std::as_const(table.columns)) {
        const DataGrid::Column definition = grid.column(column);
        table.titles.append(definition.title.isEmpty() ? definition.field : definition.title);
        table.numeric.append(dataSet && dataSet->hasField(definition.field)
                             && (dataSet->fieldKind(definition.field) == Kind::Number
                                 || dataSet->fieldKind(definition.field) == Kind::Integer
                                 || dataSet->fieldKind(definition.field) == Kind::AutoId));
        table.widths.append(grid.columnWidth(column) > 0 ? grid.columnWidth(column) : definition.width);
    }
    table.data = dataSet;
    table.rows = dataSet && dataSet->isActive() ? dataSet->countAll() : 0;
    return table;
}

QStringList rowTexts(const DataGrid &grid, const Table &table, int row)
{
    QStringList texts;
    for (int column : table.columns)
        texts.append(grid.cellText(row, column));
    return texts;
}

void writeAll(const QString &fileName, const QByteArray &bytes)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(QStringLiteral("无法创建文件 %1：%2").arg(fileName, file.errorString()));
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw AppError(QStringLiteral("无法写入文件 %1：%2").arg(fileName, file.errorString()));
}

const QByteArray utf8Bom("\xEF\xBB\xBF");

// Numbers as numbers and whole numbers as integers, so that a spreadsheet can
// add them up; everything else as the text the grid shows.
QString writeXls(const DataGrid &grid, const Table &table, const QString &fileName)
{
    if (table.rows > xlsMaxDataRows)
        throw AppError(QStringLiteral("Excel 文件最多只能保存 %1 行数据，本表有 %2 行，请缩小范围或选择其他格式导出")
                           .arg(xlsMaxDataRows)
                           .arg(table.rows));
    const DataSet *dataSet = grid.dataSet();
    XlsFile xls = XlsCreateFile(fileName);
    for (int i = 0; i < table.titles.size(); ++i)
        XlsWriteLabel(xls, 0, quint16(i), table.titles.at(i));
    for (int row = 0; table.has(row); ++row) {
        if (row == xlsMaxDataRows)
            throw AppError(QStringLiteral("Excel 文件最多只能保存 %1 行数据，本表的行数超过了它，请缩小范围或选择其他格式导出")
                               .arg(xlsMaxDataRows));
        table.step(row);
        const quint16 line = quint16(row + 1);
        for (int i = 0; i < table.columns.size(); ++i) {
            const int column = table.columns.at(i);
            const QString field = grid.column(column).field;
            if (!dataSet->hasField(field))
                continue;
            const QVariant value = dataSet->value(row, field);
            if (value.isNull())
                continue;
            const Kind kind = dataSet->fieldKind(field);
            if (kind == Kind::Number && value.typeId() == QMetaType::Double)
                XlsWriteNumber(xls, line, quint16(i), value.toDouble());
            else if ((kind == Kind::Integer || kind == Kind::AutoId) && value.typeId() == QMetaType::LongLong)
                XlsWriteInteger(xls, line, quint16(i), value.toLongLong());
            else
                XlsWriteLabel(xls, line, quint16(i), grid.cellText(row, column));
        }
    }
    XlsCloseFile(xls);
    return XlsLostCharactersNotice(xls, [&table](quint16 column) { return table.titles.value(column); });
}

// Tab-separated lines; a tab or line break inside a cell would split it, so it
// becomes a blank.
void writeText(const DataGrid &grid, const Table &table, const QString &fileName)
{
    const auto line = [](QStringList cells) {
        for (QString &cell : cells) {
            cell.replace("\r\n", " ");
            cell.replace(QChar('\t'), QChar(' ')).replace(QChar('\r'), QChar(' ')).replace(QChar('\n'), QChar(' '));
        }
        return cells.join('\t') + "\r\n";
    };
    QString text = line(table.titles);
    for (int row = 0; table.has(row); ++row) {
        table.step(row);
        text += line(rowTexts(grid, table, row));
    }
    writeAll(fileName, utf8Bom + text.toUtf8());
}

QString csvField(const QString &text)
{
    if (!text.contains(',') && !text.contains('"') && !text.contains('\r') && !text.contains('\n'))
        return text;
    QString quoted = text;
    quoted.replace("\"", "\"\"");
    return '"' + quoted + '"';
}

void writeCsv(const DataGrid &grid, const Table &table, const QString &fileName)
{
    const auto line = [](const QStringList &cells) {
        QStringList fields;
        for (const QString &cell : cells)
            fields.append(csvField(cell));
        return fields.join(',') + "\r\n";
    };
    QString text = line(table.titles);
    for (int row = 0; table.has(row); ++row) {
        table.step(row);
        text += line(rowTexts(grid, table, row));
    }
    writeAll(fileName, utf8Bom + text.toUtf8());
}

QString htmlCell(const QString &text)
{
    QString escaped = text.toHtmlEscaped();
    escaped.replace("\r\n", "<br>").replace(QChar('\n'), "<br>");
    return escaped;
}

void writeHtml(const DataGrid &grid, const Table &table, const QString &fileName)
{
    QString html = "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>"
                   + htmlCell(QFileInfo(fileName).completeBaseName())
                   + "</title>\r\n</head>\r\n<body>\r\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\r\n<tr>";
    for (const QString &title : table.titles)
        html += "<th>" + htmlCell(title) + "</th>";
    html += "</tr>\r\n";
    for (int row = 0; table.has(row); ++row) {
        table.step(row);
        const QStringList cells = rowTexts(grid, table, row);
        html += "<tr>";
        for (int i = 0; i < cells.size(); ++i)
            html += (table.numeric.at(i) ? "<td align=\"right\">" : "<td>") + htmlCell(cells.at(i)) + "</td>";
        html += "</tr>\r\n";
    }
    html += "</table>\r\n</body>\r\n</html>\r\n";
    writeAll(fileName, html.toUtf8());
}

// RTF is 7-bit: every other character goes as \uN (N a signed 16-bit UTF-16
// unit) with "?" for readers that do not know it.
QByteArray rtfText(const QString &text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const ushort unit = c.unicode();
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += char(unit);
        } else if (c == '\n') {
            out += "\\line ";
        } else if (c == '\r') {
            if (i + 1 >= text.size() || text.at(i + 1) != '\n')
                out += "\\line ";
        } else if (c == '\t') {
            out += "\\tab ";
        } else if (unit >= 0x20 && unit < 0x80) {
            out += char(unit);
        } else if (unit >= 0x80) {
            out += "\\u" + QByteArray::number(qint16(unit)) + '?';
        }
    }
    return out;
}

void writeRtf(const DataGrid &grid, const Table &table, const QString &fileName)
{
    constexpr int twipsPerPixel = 15;
    QByteArray rowStart = "\\trowd\\trgaph60\\trleft0";
    int right = 0;
    for (int width : table.widths) {
        right += std::max(width, 1) * twipsPerPixel;
        rowStart += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
                    "\\clbrdrr\\brdrs\\brdrw10\\cellx"
                    + QByteArray::number(right);
    }
    rowStart += "\r\n";
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1\r\n"
                     "{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\r\n"
                     "\\viewkind4\\pard\\f0\\fs18\r\n";
    rtf += rowStart;
    for (const QString &title : table.titles)
        rtf += "\\pard\\intbl\\qc\\b " + rtfText(title) + "\\b0\\cell\r\n";
    rtf += "\\row\r\n";
    for (int row = 0; table.has(row); ++row) {
        table.step(row);
        const QStringList cells = rowTexts(grid, table, row);
        rtf += rowStart;
        for (int i = 0; i < cells.size(); ++i)
            rtf += QByteArray("\\pard\\intbl") + (table.numeric.at(i) ? "\\qr " : "\\ql ") + rtfText(cells.at(i))
                   + "\\cell\r\n";
        rtf += "\\row\r\n";
    }
    rtf += "\\pard\\par\r\n}\r\n";
    writeAll(fileName, rtf);
}

class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace

QString WriteGridFile(const DataGrid &grid, const QString &fileName, GridFileFormat format,
                      const std::function<void(int rows)> &progress)
{
    Table table = tableOf(grid);
    table.progress = progress;
    switch (format) {
    case GridFileFormat::Xls:
        return writeXls(grid, table, fileName);
    case GridFileFormat::Text:
        writeText(grid, table, fileName);
        break;
    case GridFileFormat::Csv:
        writeCsv(grid, table, fileName);
        break;
    case GridFileFormat::Html:
        writeHtml(grid, table, fileName);
        break;
    case GridFileFormat::Rtf:
        writeRtf(grid, table, fileName);
        break;
    }
    return {};
}

void ExportGridToFile(DataGrid *grid)
{
    QWidget *owner = grid->window();
    const DataSet *dataSet = grid->dataSet();
    if (!dataSet || !dataSet->isActive() || dataSet->isEmpty()) {
        Dialogs::information(QStringLiteral("提示"), QStringLiteral("没有可导出的数据"), owner);
        return;
    }
    QStringList filters;
    for (const FormatEntry &entry : formatEntries)
        filters.append(QString::fromUtf8(entry.filter));
    try {
        const Dialogs::SaveChoice choice =
            Dialogs::saveFile(QStringLiteral("另存为"), filters.join(";;"), {}, owner, false);
        const int index = choice.filterIndex;
        if (choice.fileName.trimmed().isEmpty() || index < 1 || index > int(std::size(formatEntries)))
            return;
        const QString extension = QString::fromLatin1(formatEntries[index - 1].extension);
        QString fileName = choice.fileName;
        // A name that ends in the extension's letters, dot or not, keeps its name.
        if (fileName.right(3).toUpper() != extension.toUpper())
            fileName += '.' + extension;
        if (QFileInfo::exists(fileName)
            && !Dialogs::confirm(QStringLiteral("提示"), QStringLiteral("文件名已存在，是否覆盖   "), owner))
            return;
        QString lost;
        {
            WaitCursor wait;
            QProgressDialog progress(QStringLiteral("正在导出数据……"), QString(), 0, dataSet->countAll(), owner);
            progress.setWindowModality(Qt::WindowModal);
            progress.setMinimumDuration(1000);
            lost = WriteGridFile(*grid, fileName, GridFileFormat(index),
                                 [&progress](int rows) { progress.setValue(rows); });
        }
        Dialogs::information(QStringLiteral("提示"),
                             lost.isEmpty() ? QStringLiteral("导出成功  ") : QStringLiteral("导出成功，但") + lost,
                             owner);
        Dialogs::showFolder(fileName);
    } catch (const AppError &error) {
        Dialogs::error(QStringLiteral("错误"), error.message(), owner);
    } catch (const std::bad_alloc &) {
        Dialogs::error(QStringLiteral("错误"), QStringLiteral("内存不足，无法导出这么多行，请缩小查询范围后再导出"), owner);
    } catch (const std::exception &error) {
        Dialogs::error(QStringLiteral("错误"),
                       QStringLiteral("导出失败，文件没有写成。\n详细信息：%1").arg(QString::fromLocal8Bit(error.what())),
                       owner);
    } catch (...) {
        Dialogs::error(QStringLiteral("错误"), QStringLiteral("导出失败，文件没有写成。"), owner);
    }
}
