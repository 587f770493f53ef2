#include "platform/ui/gridexport.h"

#include "platform/base/apperror.h"
#include "platform/db/dataset.h"
#include "platform/files/outputfile.h"
#include "platform/files/xlsbiffwriter.h"
#include "platform/ui/cellformat.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QStringEncoder>

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <string_view>
#include <thread>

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
// Bytes gathered before they go to the file.
constexpr qsizetype bufferBytes = 256 * 1024;

// The grid's shown columns, each decided once: where its field stands in the
// dataset, its kind and how its values become the texts the grid shows.
struct Table
{
    QList<int> columns;     // the grid's shown columns, left to right
    QStringList titles;
    QList<int> positions;   // of each column's field in the dataset; -1 none
    QList<Kind> kinds;
    QList<CellFormat> formats;
    QList<bool> numeric;    // right-aligned in htm and rtf
    QList<int> widths;      // pixels
    const DataSet *data = nullptr;
    int rows = 0;           // as counted before the walk; the walk reads on to the last row
    std::function<void(int rows)> progress;

    bool has(int row) const { return data && data->isActive() && data->hasRow(row); }

    // The text the grid shows in shown column `i` of `row`.
    QString text(int row, qsizetype i) const
    {
        const int position = positions.at(i);
        return position < 0 ? QString() : formats.at(i).text(data->value(row, position));
    }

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
    const bool open = dataSet && dataSet->isActive();
    table.columns = grid.visibleColumns();
    for (int column : std::as_const(table.columns)) {
        const DataGrid::Column definition = grid.column(column);
        const bool known = open && dataSet->hasField(definition.field);
        const Kind kind = known ? dataSet->fieldKind(definition.field) : Kind::Text;
        table.titles.append(definition.title.isEmpty() ? definition.field : definition.title);
        table.positions.append(known ? dataSet->fieldPosition(definition.field) : -1);
        table.kinds.append(kind);
        table.formats.append(CellFormat(definition.displayFormat));
        table.numeric.append(known && (kind == Kind::Number || kind == Kind::Integer || kind == Kind::AutoId));
        table.widths.append(grid.columnWidth(column) > 0 ? grid.columnWidth(column) : definition.width);
    }
    table.data = open ? dataSet : nullptr;
    table.rows = open ? dataSet->countAll() : 0;
    return table;
}

// A file written through a buffer and put in place (replacing one of its
// name) only once it is complete. A thread of its own hands each full buffer
// to the system and has the disk start on it while the next one is made: the
// sync before the file is put in place then waits for little more than the
// last buffer, not for the whole file.
class BufferedFile
{
public:
    explicit BufferedFile(const QString &fileName) : m_file(fileName)
    {
        m_buffer.reserve(bufferBytes + 4096);
        m_handed.reserve(bufferBytes + 4096);
        m_writer = std::thread([this] { writeHandedOver(); });
    }

    ~BufferedFile() { stopWriter(); }

    BufferedFile(const BufferedFile &) = delete;
    BufferedFile &operator=(const BufferedFile &) = delete;

    void append(QByteArrayView bytes)
    {
        m_buffer.append(bytes);
        handOverIfFull();
    }

    void appendUtf8(QStringView text)
    {
        const qsizetype at = m_buffer.size();
        m_buffer.resize(at + m_utf8.requiredSpace(text.size()));
        char *end = m_utf8.appendToBuffer(m_buffer.data() + at, text);
        m_buffer.truncate(end - m_buffer.constData());
        handOverIfFull();
    }

    // Throws what the writes met.
    void commit()
    {
        handOver();
        stopWriter();
        if (m_failure)
            std::rethrow_exception(m_failure);
        m_file.commit();
    }

private:
    void handOverIfFull()
    {
        if (m_buffer.size() >= bufferBytes)
            handOver();
    }

    // Gives the buffer to the writer once it has written the one before.
    void handOver()
    {
        std::unique_lock lock(m_mutex);
        m_written.wait(lock, [this] { return m_handed.isEmpty(); });
        if (m_failure)
            std::rethrow_exception(m_failure);
        m_handed.swap(m_buffer);
        m_handedOver.notify_one();
    }

    void writeHandedOver()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_handedOver.wait(lock, [this] { return !m_handed.isEmpty() || m_stopping; });
            if (m_handed.isEmpty())
                return;
            if (!m_failure) {
                lock.unlock();
                std::exception_ptr failure;
                try {
                    m_file.put(m_handed);
                    m_file.startWriteback();
                } catch (...) {
                    failure = std::current_exception();
                }
                lock.lock();
                m_failure = failure;
            }
            m_handed.truncate(0);
            m_written.notify_one();
        }
    }

    void stopWriter()
    {
        if (!m_writer.joinable())
            return;
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_handedOver.notify_one();
        m_writer.join();
    }

    OutputFile m_file;
    QByteArray m_buffer;
    QStringEncoder m_utf8{QStringEncoder::Utf8};
    std::mutex m_mutex;
    std::condition_variable m_handedOver, m_written;
    QByteArray m_handed;                // the buffer the writer writes; empty once written
    std::exception_ptr m_failure;       // of the first write that failed
    bool m_stopping = false;
    std::thread m_writer;
};

const QByteArray utf8Bom("\xEF\xBB\xBF");

// The lines of a text format: each row's cells joined into one reused line,
// written as UTF-8 after the byte-order mark.
void writeLines(const Table &table, const QString &fileName,
                const std::function<void(QString &line, const QString &cell, qsizetype column)> &appendCell)
{
    BufferedFile file(fileName);
    file.append(utf8Bom);
    QString line;
    for (qsizetype i = 0; i < table.titles.size(); ++i)
        appendCell(line, table.titles.at(i), i);
    line += u"\r\n";
    file.appendUtf8(line);
    for (int row = 0; table.has(row); ++row) {
        table.step(row);
        line.truncate(0);
        for (qsizetype i = 0; i < table.columns.size(); ++i)
            appendCell(line, table.text(row, i), i);
        line += u"\r\n";
        file.appendUtf8(line);
    }
    file.commit();
}

void refuseOverXlsRows(int rows)
{
    if (rows > xlsMaxDataRows)
        throw AppError(QStringLiteral("Excel 文件最多只能保存 %1 行数据，本表有 %2 行，请缩小范围或选择其他格式导出")
                           .arg(xlsMaxDataRows)
                           .arg(rows));
}

// Numbers as numbers and whole numbers as integers, so that a spreadsheet can
// add them up; everything else as the text the grid shows.
QString writeXls(const Table &table, const QString &fileName)
{
    refuseOverXlsRows(table.rows);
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
            const int position = table.positions.at(i);
            if (position < 0)
                continue;
            const QVariant value = table.data->value(row, position);
            if (value.isNull())
                continue;
            const Kind kind = table.kinds.at(i);
            if (kind == Kind::Number && value.typeId() == QMetaType::Double)
                XlsWriteNumber(xls, line, quint16(i), value.toDouble());
            else if ((kind == Kind::Integer || kind == Kind::AutoId) && value.typeId() == QMetaType::LongLong)
                XlsWriteInteger(xls, line, quint16(i), value.toLongLong());
            else
                XlsWriteLabel(xls, line, quint16(i), table.formats.at(i).text(value));
        }
    }
    XlsCloseFile(xls);
    return XlsExportNotice(xls, [&table](quint16 column) { return table.titles.value(column); });
}

// Tab-separated lines; a tab or line break inside a cell would split it, so it
// becomes a blank (a CR LF pair one blank).
void writeText(const Table &table, const QString &fileName)
{
    writeLines(table, fileName, [](QString &line, const QString &cell, qsizetype column) {
        if (column > 0)
            line += u'\t';
        // The characters between two breaks go at once.
        qsizetype plain = 0;
        for (qsizetype i = 0; i < cell.size(); ++i) {
            const QChar c = cell.at(i);
            if (c != u'\t' && c != u'\r' && c != u'\n')
                continue;
            line.append(cell.constData() + plain, i - plain);
            line += u' ';
            if (c == u'\r' && i + 1 < cell.size() && cell.at(i + 1) == u'\n')
                ++i;
            plain = i + 1;
        }
        line.append(cell.constData() + plain, cell.size() - plain);
    });
}

// Quoted as RFC 4180 asks where a cell holds a comma, quote or line break.
void writeCsv(const Table &table, const QString &fileName)
{
    writeLines(table, fileName, [](QString &line, const QString &cell, qsizetype column) {
        if (column > 0)
            line += u',';
        const bool quoted = std::any_of(cell.cbegin(), cell.cend(), [](QChar c) {
            return c == u',' || c == u'"' || c == u'\r' || c == u'\n';
        });
        if (!quoted) {
            line += cell;
            return;
        }
        line += u'"';
        for (QChar c : cell) {
            if (c == u'"')
                line += u'"';
            line += c;
        }
        line += u'"';
    });
}

// The cell's text escaped for HTML, line breaks as <br>; the characters
// between two escapes go at once.
void appendHtml(QString &out, const QString &text)
{
    qsizetype plain = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QStringView escaped;
        switch (text.at(i).unicode()) {
        case u'<':
            escaped = u"&lt;";
            break;
        case u'>':
            escaped = u"&gt;";
            break;
        case u'&':
            escaped = u"&amp;";
            break;
        case u'"':
            escaped = u"&quot;";
            break;
        case u'\r':
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                escaped = u"<br>";
            break;
        case u'\n':
            escaped = u"<br>";
            break;
        default:
            break;
        }
        if (escaped.isEmpty())
            continue;
        out.append(text.constData() + plain, i - plain);
        out += escaped;
        if (text.at(i) == u'\r')
            ++i;
        plain = i + 1;
    }
    out.append(text.constData() + plain, text.size() - plain);
}

void writeHtml(const Table &table, const QString &fileName)
{
    BufferedFile file(fileName);
    QString part = QStringLiteral("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>");
    appendHtml(part, QFileInfo(fileName).completeBaseName());
    part += u"</title>\r\n</head>\r\n<body>\r\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\r\n<tr>";
    for (const QString &title : table.titles) {
        part += u"<th>";
        appendHtml(part, title);
        part += u"</th>";
    }
    part += u"</tr>\r\n";
    file.appendUtf8(part);
    for (int row = 0; table.has(row); ++row) {
        table.step(row);
        part.truncate(0);
        part += u"<tr>";
        for (qsizetype i = 0; i < table.columns.size(); ++i) {
            part += table.numeric.at(i) ? u"<td align=\"right\">" : u"<td>";
            appendHtml(part, table.text(row, i));
            part += u"</td>";
        }
        part += u"</tr>\r\n";
        file.appendUtf8(part);
    }
    file.appendUtf8(u"</table>\r\n</body>\r\n</html>\r\n");
    file.commit();
}

// RTF is 7-bit: every other character goes as \uN (N a signed 16-bit UTF-16
// unit) with "?" for readers that do not know it. Written in place into room
// for the longest form of every character: most cells of a Chinese list are
// all \uN, and appending them piece by piece costs more than the rest of the
// row.
void appendRtf(QByteArray &out, const QString &text)
{
    constexpr qsizetype longest = 9;   // \u-32768?
    const qsizetype at = out.size();
    out.resize(at + text.size() * longest);
    char *end = out.data() + at;
    const auto put = [&end](std::string_view bytes) {
        std::memcpy(end, bytes.data(), bytes.size());
        end += bytes.size();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const ushort unit = c.unicode();
        if (c == '\\' || c == '{' || c == '}') {
            *end++ = '\\';
            *end++ = char(unit);
        } else if (c == '\n') {
            put("\\line ");
        } else if (c == '\r') {
            if (i + 1 >= text.size() || text.at(i + 1) != '\n')
                put("\\line ");
        } else if (c == '\t') {
            put("\\tab ");
        } else if (unit >= 0x20 && unit < 0x80) {
            *end++ = char(unit);
        } else if (unit >= 0x80) {
            put("\\u");
            end = std::to_chars(end, end + 6, int(qint16(unit))).ptr;
            *end++ = '?';
        }
    }
    out.truncate(end - out.constData());
}

void writeRtf(const Table &table, const QString &fileName)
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
    BufferedFile file(fileName);
    QByteArray part = "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1\r\n"
                      "{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\r\n"
                      "\\viewkind4\\pard\\f0\\fs18\r\n";
    part += rowStart;
    for (const QString &title : table.titles) {
        part += "\\pard\\intbl\\qc\\b ";
        appendRtf(part, title);
        part += "\\b0\\cell\r\n";
    }
    part += "\\row\r\n";
    file.append(part);
    for (int row = 0; table.has(row); ++row) {
        table.step(row);
        part.truncate(0);
        part += rowStart;
        for (qsizetype i = 0; i < table.columns.size(); ++i) {
            part += table.numeric.at(i) ? "\\pard\\intbl\\qr " : "\\pard\\intbl\\ql ";
            appendRtf(part, table.text(row, i));
            part += "\\cell\r\n";
        }
        part += "\\row\r\n";
        file.append(part);
    }
    file.append("\\pard\\par\r\n}\r\n");
    file.commit();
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
    // The rows left are read by one statement: page by page, each page would
    // run the list's statement again.
    if (const DataSet *dataSet = grid.dataSet(); dataSet && dataSet->isActive() && dataSet->hasMore()) {
        if (format == GridFileFormat::Xls)   // refused before the rows are read
            refuseOverXlsRows(dataSet->countAll());
        dataSet->fetchAll();
    }
    Table table = tableOf(grid);
    table.progress = progress;
    switch (format) {
    case GridFileFormat::Xls:
        return writeXls(table, fileName);
    case GridFileFormat::Text:
        writeText(table, fileName);
        break;
    case GridFileFormat::Csv:
        writeCsv(table, fileName);
        break;
    case GridFileFormat::Html:
        writeHtml(table, fileName);
        break;
    case GridFileFormat::Rtf:
        writeRtf(table, fileName);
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
            // Its length is known once the rows are read.
            QProgressDialog progress(QStringLiteral("正在导出数据……"), QString(), 0, 0, owner);
            progress.setWindowModality(Qt::WindowModal);
            progress.setMinimumDuration(1000);
            lost = WriteGridFile(*grid, fileName, GridFileFormat(index), [&progress, dataSet](int rows) {
                if (progress.maximum() == 0)
                    progress.setMaximum(dataSet->countAll());
                progress.setValue(rows);
            });
        }
        Dialogs::information(QStringLiteral("提示"),
                             lost.isEmpty() ? QStringLiteral("导出成功  ") : QStringLiteral("导出成功，但") + lost,
                             owner);
        ShowExportedFile(fileName, owner);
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

void ShowExportedFile(const QString &fileName, QWidget *owner)
{
    if (Dialogs::showFolder(fileName))
        return;
    Dialogs::information(QStringLiteral("提示"),
                         QStringLiteral("不能打开文件所在的文件夹，导出的文件在：%1")
                             .arg(QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath())),
                         owner);
}
