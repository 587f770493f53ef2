// libgsf before Qt: glib's headers use names Qt defines as macros.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

#include "platform/files/xlsreader.h"

#include "platform/base/apperror.h"
#include "platform/files/gbk.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Where the cell of `column` stands in a row, or would stand.
template<typename Cells>
auto columnAt(Cells &cells, int column)
{
    return std::lower_bound(cells.begin(), cells.end(), column,
                            [](const XlsColumnCell &held, int wanted) { return held.column < wanted; });
}

const QString Damaged = QStringLiteral("文件已损坏，或者不是 Excel 97-2003 工作簿(*.xls)；可在 Excel 中打开后另存为"
                                       "“Excel 97-2003 工作簿(*.xls)”再导入。");
// Not null: an empty cell is stored as an empty text, not as NULL.
const QString EmptyText = QStringLiteral("");
const QString NoWorksheet = QStringLiteral("工作簿中没有工作表。");
const QString Protected = QStringLiteral("工作簿有密码保护，请先在 Excel 中取消密码。");

// Why a workbook cannot be read, before the file's name is put in front.
struct Unreadable
{
    QString why;
};

AppError unreadable(const QString &fileName, const QString &why)
{
    return AppError(QStringLiteral("无法读取文件“%1”：%2").arg(QFileInfo(fileName).fileName(), why));
}

// Record types; BIFF2 has its own for the cells, BIFF3 and BIFF4 their own
// beginning of file, formula and cell format.
enum : quint16 {
    Integer2 = 0x0002,
    Number2 = 0x0003,
    Label2 = 0x0004,
    BoolErr2 = 0x0005,
    Formula = 0x0006,   // BIFF2, BIFF5 and BIFF8
    String2 = 0x0007,
    Bof2 = 0x0009,
    EndOfFile = 0x000A,
    Format2 = 0x001E,   // BIFF2 and BIFF3
    DateMode = 0x0022,
    FilePass = 0x002F,
    Continue = 0x003C,
    CodePage = 0x0042,
    Xf2 = 0x0043,
    BoundSheet = 0x0085,
    MulRk = 0x00BD,
    Xf5 = 0x00E0,
    RString = 0x00D6,
    Sst = 0x00FC,
    LabelSst = 0x00FD,
    Number = 0x0203,
    Label = 0x0204,
    BoolErr = 0x0205,
    Formula3 = 0x0206,
    StringResult = 0x0207,
    Bof3 = 0x0209,
    ArrayFormula = 0x0221,
    DataTable = 0x0236,
    Xf3 = 0x0243,
    Rk = 0x027E,
    Formula4 = 0x0406,
    Bof4 = 0x0409,
    Format4 = 0x041E,   // BIFF4 to BIFF8
    Xf4 = 0x0443,
    SharedFormula = 0x04BC,
    Bof = 0x0809,
};

// Columns A to IV: a workbook of this form has no more.
constexpr int MaxColumns = 256;

// What a substream that begins with BOF holds.
enum : quint16 {
    WorkbookGlobals = 0x0005,
    VbModule = 0x0006,
    Worksheet = 0x0010,
    Chart = 0x0020,
    MacroSheet = 0x0040,
    Biff4Workbook = 0x0100,
};

// A sheet's type in its BOUNDSHEET record: worksheet, macro sheet, chart, VB module.
bool isSheetType(quint8 type)
{
    return type == 0 || type == 1 || type == 2 || type == 6;
}

quint16 word(QByteArrayView data, qsizetype at)
{
    return qFromLittleEndian<quint16>(reinterpret_cast<const uchar *>(data.constData()) + at);
}

quint32 dword(QByteArrayView data, qsizetype at)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar *>(data.constData()) + at);
}

double number(QByteArrayView data, qsizetype at)
{
    return qFromLittleEndian<double>(reinterpret_cast<const uchar *>(data.constData()) + at);
}

// The number an RK value packs: 30 bits of a whole number or the high bits
// of a double, maybe hundredfold.
double rkNumber(quint32 rk)
{
    double value;
    if (rk & 2) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return rk & 1 ? value / 100 : value;
}

// The records of a workbook stream from an offset: type, then the record's bytes.
class BiffRecords
{
public:
    BiffRecords(QByteArrayView stream, qsizetype offset) : m_stream(stream), m_next(offset) {}

    // False at the end of the stream; a record that runs past it is damage.
    bool next()
    {
        if (m_next < 0 || m_next + 4 > m_stream.size())
            return false;
        type = word(m_stream, m_next);
        const qsizetype size = word(m_stream, m_next + 2);
        if (m_next + 4 + size > m_stream.size())
            throw Unreadable{Damaged};
        data = m_stream.sliced(m_next + 4, size);
        m_next += 4 + size;
        return true;
    }

    // The record and the CONTINUE records right after it, which it goes on in.
    QList<QByteArrayView> continued()
    {
        QList<QByteArrayView> pieces{data};
        while (m_next + 4 <= m_stream.size() && word(m_stream, m_next) == Continue) {
            next();
            pieces.append(data);
        }
        return pieces;
    }

    quint16 type = 0;
    QByteArrayView data;

private:
    QByteArrayView m_stream;
    qsizetype m_next;
};

// Reads through a record and its continuations as one run of bytes, except
// that the characters of a BIFF8 text start each continuation with a flag
// byte of their own (one or two bytes a character).
class Pieces
{
public:
    explicit Pieces(QList<QByteArrayView> pieces) : m_pieces(std::move(pieces)) {}

    bool skip(qsizetype count) { return take(nullptr, count); }
    bool byte(quint8 &value) { return take(&value, 1); }
    bool word(quint16 &value)
    {
        uchar bytes[2];
        if (!take(bytes, 2))
            return false;
        value = qFromLittleEndian<quint16>(bytes);
        return true;
    }
    bool dword(quint32 &value)
    {
        uchar bytes[4];
        if (!take(bytes, 4))
            return false;
        value = qFromLittleEndian<quint32>(bytes);
        return true;
    }

    // `count` characters, starting in the width `wide` says.
    bool characters(qsizetype count, bool wide, QString &text)
    {
        while (count > 0) {
            if (m_at == current().size()) {
                if (m_piece + 1 >= m_pieces.size())
                    return false;
                ++m_piece;
                m_at = 0;
                quint8 flags = 0;
                if (!byte(flags))
                    return false;
                wide = flags & 1;
            }
            const qsizetype width = wide ? 2 : 1;
            const qsizetype here = qMin(count, (current().size() - m_at) / width);
            if (here == 0)
                return false;   // half a character
            const char *from = current().constData() + m_at;
            if (wide) {
                const qsizetype start = text.size();
                text.resize(start + here);
                qFromLittleEndian<quint16>(from, here, text.data() + start);
            } else {
                text += QLatin1StringView(from, here);
            }
            m_at += here * width;
            count -= here;
        }
        return true;
    }

private:
    QByteArrayView current() const { return m_pieces.at(m_piece); }

    bool take(void *out, qsizetype count)
    {
        auto *to = static_cast<char *>(out);
        while (count > 0) {
            if (m_at == current().size()) {
                if (m_piece + 1 >= m_pieces.size())
                    return false;
                ++m_piece;
                m_at = 0;
                continue;
            }
            const qsizetype here = qMin(count, current().size() - m_at);
            if (to) {
                std::memcpy(to, current().constData() + m_at, size_t(here));
                to += here;
            }
            m_at += here;
            count -= here;
        }
        return true;
    }

    QList<QByteArrayView> m_pieces;
    qsizetype m_piece = 0;
    qsizetype m_at = 0;
};

// A BIFF8 text: its length (a byte or a word), flags, then the characters;
// formatting runs and phonetic data after them are passed over.
bool unicodeText(Pieces &pieces, bool wordLength, QString &text)
{
    quint16 length = 0;
    quint8 shortLength = 0;
    quint8 flags = 0;
    if (!(wordLength ? pieces.word(length) : (pieces.byte(shortLength) && (length = shortLength, true)))
        || !pieces.byte(flags))
        return false;
    quint16 runs = 0;
    quint32 phonetic = 0;
    if ((flags & 0x08) && !pieces.word(runs))
        return false;
    if ((flags & 0x04) && !pieces.dword(phonetic))
        return false;
    text.reserve(length);
    return pieces.characters(length, flags & 1, text) && pieces.skip(qsizetype(runs) * 4)
           && pieces.skip(phonetic);
}

// The parts of a value a number format shows.
enum DateParts { NoDate = 0, DatePart = 1, TimePart = 2 };

// Whether a number format shows dates or times: its letters y, d, m, h, s
// outside quoted text, escapes and brackets (elapsed time "[h]" aside); "m"
// is minutes beside hours or seconds, else months. Only the section for
// positive numbers counts.
int dateParts(const QString &format)
{
    const QString f = format.toLower();
    int parts = NoDate;
    bool months = false;
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f.at(i);
        if (c == ';')
            break;
        if (c == '"') {
            const qsizetype end = f.indexOf('"', i + 1);
            i = end < 0 ? f.size() : end;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;
        } else if (c == '[') {
            const qsizetype end = f.indexOf(']', i + 1);
            const QString inside = f.mid(i + 1, end < 0 ? -1 : end - i - 1);
            if (!inside.isEmpty() && QStringView(inside).count(inside.at(0)) == inside.size()
                && QStringLiteral("hms").contains(inside.at(0)))
                parts |= TimePart;
            i = end < 0 ? f.size() : end;
        } else if (f.mid(i, 7) == QLatin1String("general")) {
            i += 6;
        } else if (f.mid(i, 5) == QLatin1String("am/pm")) {
            parts |= TimePart;
            i += 4;
        } else if (f.mid(i, 3) == QLatin1String("a/p")) {
            parts |= TimePart;
            i += 2;
        } else if (c == 'y' || c == 'd') {
            parts |= DatePart;
        } else if (c == 'h' || c == 's') {
            parts |= TimePart;
        } else if (c == 'm') {
            months = true;
        }
    }
    if (months && !(parts & TimePart))
        parts |= DatePart;
    return parts;
}

// A date or time serial as the format shows it, in the program's forms.
QString dateText(double serial, bool from1904, int parts)
{
    if (!(serial >= 0 && serial < 2958466))   // before 1900 or after 9999
        return SpreadsheetNumberText(serial);
    const qint64 seconds = qRound64(serial * 86400);
    const qint64 days = seconds / 86400;
    const QTime time = QTime(0, 0).addSecs(int(seconds % 86400));
    // The 1900 system counts a 29 February 1900 that never was.
    const QDate date = from1904 ? QDate(1904, 1, 1).addDays(days)
                       : days > 60 ? QDate(1899, 12, 30).addDays(days)
                                   : QDate(1899, 12, 31).addDays(days);
    const QString dateForm = date.toString(QStringLiteral("yyyy-MM-dd"));
    const QString timeForm = time.toString(QStringLiteral("hh:mm:ss"));
    if (!(parts & TimePart))
        return dateForm;
    if (!(parts & DatePart))
        return timeForm;
    return dateForm + ' ' + timeForm;
}

QString errorValue(quint8 code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    default: return QStringLiteral("#%1").arg(code);
    }
}

XlsCell errorCell(quint8 code)
{
    return {QString(), QStringLiteral("是错误值 %1").arg(errorValue(code))};
}

// A text cell; a NUL cannot be stored, and cutting the text there would lose the rest.
XlsCell textCell(const QString &text)
{
    if (text.contains(QChar(0)))
        return {QString(), QStringLiteral("的文字中有空字符（NUL），数据库不能保存")};
    return {text.isNull() ? EmptyText : text, {}};
}

// Reads the workbook's records into the first worksheet's cells.
class SheetParser
{
public:
    explicit SheetParser(QByteArrayView stream) : m_stream(stream) {}

    void parse()
    {
        BiffRecords records(m_stream, 0);
        if (!records.next() || !isBof(records.type) || records.data.size() < 4)
            throw Unreadable{Damaged};
        begin(records);
        const quint16 kind = word(records.data, 2);
        if (kind == Worksheet) {   // BIFF2 to BIFF4: one sheet, its formats in front
            readSubstream(records);
            return;
        }
        if (kind == Chart || kind == MacroSheet || kind == VbModule)
            throw Unreadable{NoWorksheet};
        if (kind != WorkbookGlobals && kind != Biff4Workbook)
            throw Unreadable{Damaged};
        readSubstream(records);
        if (m_biff >= 5) {
            if (m_firstSheet < 0)
                throw Unreadable{NoWorksheet};
            BiffRecords sheet(m_stream, m_firstSheet);
            if (!sheet.next() || sheet.type != Bof || sheet.data.size() < 4 || word(sheet.data, 2) != Worksheet)
                throw Unreadable{Damaged};
            readSubstream(sheet);
            return;
        }
        // An Excel 4 workbook: its sheets follow the globals, each from its own BOF.
        while (records.next()) {
            if (!isBof(records.type))
                continue;
            if (records.data.size() >= 4 && word(records.data, 2) == Worksheet) {
                readSubstream(records);
                return;
            }
            skipSubstream(records);
        }
        throw Unreadable{NoWorksheet};
    }

    // By row, each row's cells that hold a value by column.
    QList<XlsRowCells> cells;
    int columns = 0;

private:
    static bool isBof(quint16 type) { return type == Bof2 || type == Bof3 || type == Bof4 || type == Bof; }

    void begin(const BiffRecords &bof)
    {
        switch (bof.type) {
        case Bof2: m_biff = 2; break;
        case Bof3: m_biff = 3; break;
        case Bof4: m_biff = 4; break;
        default: m_biff = word(bof.data, 0) == 0x0600 ? 8 : 5;
        }
        setCodePage(1252);   // until a CODEPAGE record says otherwise
    }

    // From after a BOF to its EOF, records of substreams inside left out.
    void skipSubstream(BiffRecords &records)
    {
        for (int depth = 1; depth > 0;) {
            if (!records.next())
                throw Unreadable{Damaged};
            if (isBof(records.type))
                ++depth;
            else if (records.type == EndOfFile)
                --depth;
        }
    }

    void readSubstream(BiffRecords &records)
    {
        int depth = 1;
        bool awaitingText = false;   // a formula's text result comes in the next STRING record
        std::pair<int, int> resultCell;
        while (depth > 0) {
            if (!records.next())
                throw Unreadable{Damaged};
            const quint16 type = records.type;
            if (isBof(type)) {
                ++depth;
                continue;
            }
            if (type == EndOfFile) {
                --depth;
                continue;
            }
            if (depth > 1)   // a chart inside the sheet
                continue;
            if (awaitingText) {
                if (type == SharedFormula || type == ArrayFormula || type == DataTable)
                    continue;
                awaitingText = false;
                if (type == StringResult || type == String2) {
                    put(resultCell.first, resultCell.second, textCell(stringResult(records)));
                    continue;
                }
            }
            if (record(records)) {
                awaitingText = true;
                resultCell = m_formulaCell;
            }
        }
    }

    // Takes one record in; true when it was a formula that left a text result to come.
    bool record(BiffRecords &records)
    {
        const QByteArrayView data = records.data;
        switch (records.type) {
        case FilePass:
            throw Unreadable{Protected};
        case CodePage:
            if (data.size() >= 2)
                setCodePage(word(data, 0));
            break;
        case DateMode:
            m_1904 = data.size() >= 2 && word(data, 0) == 1;
            break;
        case Format2:
        case Format4:
            format(records);
            break;
        case Xf2:
        case Xf3:
        case Xf4:
        case Xf5:
            if (m_biff >= 5 && data.size() >= 4)
                m_xfFormats.append(word(data, 2));
            else if (m_biff >= 3 && data.size() >= 2)
                m_xfFormats.append(quint8(data.at(1)));
            break;
        case Sst:
            sharedTexts(records);
            break;
        case BoundSheet:
            // A sheet's entry cut short or of no known type is damage; taken
            // for a chart, it would leave a damaged workbook "without worksheets".
            if (data.size() < 6 || !isSheetType(quint8(data.at(5))))
                throw Unreadable{Damaged};
            // The first sheet that is a worksheet (not a chart or macro sheet).
            if (m_firstSheet < 0 && quint8(data.at(5)) == 0)
                m_firstSheet = dword(data, 0);
            break;
        case Integer2:
            need(data, 9);
            put(data, QString::number(word(data, 7)));
            break;
        case Number2:
            need(data, 15);
            put(data, numberText(number(data, 7), biff2Format(data)));
            break;
        case Label2:
            need(data, 8);
            put(data, textCell(eightBit(data.sliced(8).first(qMin<qsizetype>(quint8(data.at(7)), data.size() - 8)))));
            break;
        case BoolErr2:
            need(data, 9);
            put(data, boolErr(quint8(data.at(7)), data.at(8)));
            break;
        case Number:
            need(data, 14);
            put(data, numberText(number(data, 6), xfFormat(word(data, 4))));
            break;
        case Rk:
            need(data, 10);
            put(data, numberText(rkNumber(dword(data, 6)), xfFormat(word(data, 4))));
            break;
        case MulRk:
            mulRk(data);
            break;
        case BoolErr:
            need(data, 8);
            put(data, boolErr(quint8(data.at(6)), data.at(7)));
            break;
        case Label:
        case RString:
            label(records);
            break;
        case LabelSst: {
            need(data, 10);
            const quint32 index = dword(data, 6);
            if (index >= quint32(m_sharedTexts.size()))
                throw Unreadable{Damaged};
            put(data, textCell(m_sharedTexts.at(index)));
            break;
        }
        case Formula:
        case Formula3:
        case Formula4:
            return formula(data);
        default:   // BLANK, MULBLANK (a cell only formatted holds no value) and what is not a cell
            break;
        }
        return false;
    }

    // A cell record too short for its value is damage: the cell is not
    // passed over as if it were empty.
    static void need(QByteArrayView data, qsizetype size)
    {
        if (data.size() < size)
            throw Unreadable{Damaged};
    }

    // Row and column of a cell record, where every cell record starts.
    void put(QByteArrayView data, XlsCell cell) { put(word(data, 0), word(data, 2), std::move(cell)); }
    void put(QByteArrayView data, QString text) { put(data, XlsCell{std::move(text), {}}); }

    void put(int row, int column, XlsCell cell)
    {
        if (column >= MaxColumns)
            throw Unreadable{Damaged};
        if (row >= cells.size())
            cells.resize(row + 1);
        XlsRowCells &cellsOfRow = cells[row];
        // Cells come left to right as a rule; one out of order goes into its place.
        const auto at = cellsOfRow.isEmpty() || cellsOfRow.constLast().column < column ? cellsOfRow.end()
                                                                                       : columnAt(cellsOfRow, column);
        if (at != cellsOfRow.end() && at->column == column)
            at->cell = std::move(cell);
        else
            cellsOfRow.insert(at, XlsColumnCell{column, std::move(cell)});
        columns = qMax(columns, column + 1);
    }

    bool formula(QByteArrayView data)
    {
        const qsizetype at = m_biff == 2 ? 7 : 6;   // the result
        need(data, at + 8);
        const int row = word(data, 0);
        const int column = word(data, 2);
        const QByteArrayView value = data.sliced(at, 8);
        if (word(value, 6) != 0xFFFF) {
            const int format = m_biff == 2 ? biff2Format(data) : xfFormat(word(data, 4));
            put(row, column, XlsCell{numberText(number(value, 0), format), {}});
            return false;
        }
        switch (value.at(0)) {
        case 0:   // text, in the STRING record that follows
            put(row, column, XlsCell{QString(), QStringLiteral("的公式结果无法读取")});
            m_formulaCell = {row, column};
            return true;
        case 1:
            put(row, column, XlsCell{value.at(2) ? QStringLiteral("TRUE") : QStringLiteral("FALSE"), {}});
            break;
        case 2:
            put(row, column, errorCell(quint8(value.at(2))));
            break;
        default:   // an empty text
            put(row, column, textCell(QString()));
        }
        return false;
    }

    QString stringResult(BiffRecords &records)
    {
        if (m_biff == 2) {
            const QByteArrayView data = records.data;
            if (data.isEmpty())
                throw Unreadable{Damaged};
            return eightBit(data.sliced(1).first(qMin<qsizetype>(quint8(data.at(0)), data.size() - 1)));
        }
        return longText(records, 0);
    }

    void label(BiffRecords &records)
    {
        need(records.data, 8);
        const int row = word(records.data, 0);
        const int column = word(records.data, 2);
        put(row, column, textCell(longText(records, 6)));
    }

    // A text of a word's length from `at` of the record: BIFF8's own form,
    // or eight-bit characters in the workbook's code page before it.
    QString longText(BiffRecords &records, qsizetype at)
    {
        if (m_biff < 8) {
            const QByteArrayView data = records.data;
            if (data.size() < at + 2)
                throw Unreadable{Damaged};
            return eightBit(data.sliced(at + 2).first(qMin<qsizetype>(word(data, at), data.size() - at - 2)));
        }
        Pieces pieces(records.continued());
        QString text;
        if (!pieces.skip(at) || !unicodeText(pieces, true, text))
            throw Unreadable{Damaged};
        return text;
    }

    void sharedTexts(BiffRecords &records)
    {
        Pieces pieces(records.continued());
        quint32 total = 0;
        quint32 unique = 0;
        if (!pieces.dword(total) || !pieces.dword(unique))
            throw Unreadable{Damaged};
        m_sharedTexts.reserve(qMin<quint32>(unique, 1u << 20));
        for (quint32 n = 0; n < unique; ++n) {
            QString text;
            if (!unicodeText(pieces, true, text))
                throw Unreadable{Damaged};
            m_sharedTexts.append(text);
        }
    }

    void mulRk(QByteArrayView data)
    {
        need(data, 6);
        const int row = word(data, 0);
        const int first = word(data, 2);
        for (qsizetype at = 4, n = 0; at + 6 <= data.size() - 2; at += 6, ++n)
            put(row, first + int(n), XlsCell{numberText(rkNumber(dword(data, at + 2)), xfFormat(word(data, at))), {}});
    }

    XlsCell boolErr(quint8 value, bool isError)
    {
        if (isError)
            return errorCell(value);
        return {value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"), {}};
    }

    void format(BiffRecords &records)
    {
        const QByteArrayView data = records.data;
        if (m_biff >= 5) {
            if (data.size() < 3)
                return;
            const quint16 index = word(data, 0);
            QString text;
            if (m_biff == 8) {
                Pieces pieces(records.continued());
                if (!pieces.skip(2) || !unicodeText(pieces, true, text))
                    return;
            } else {
                text = eightBit(data.sliced(3).first(qMin<qsizetype>(quint8(data.at(2)), data.size() - 3)));
            }
            m_formats.insert(index, dateParts(text));
            return;
        }
        // Before Excel 5 formats are numbered as they come.
        const qsizetype at = m_biff == 4 ? 2 : 0;
        const int index = m_formatCount++;
        if (data.size() < at + 1)
            return;
        const QByteArrayView text = data.sliced(at + 1).first(qMin<qsizetype>(quint8(data.at(at)), data.size() - at - 1));
        m_formats.insert(index, dateParts(eightBit(text)));
    }

    // The format number a BIFF2 cell carries in its attributes.
    static int biff2Format(QByteArrayView data) { return quint8(data.at(5)) & 0x3F; }

    int xfFormat(quint16 xf) const { return xf < m_xfFormats.size() ? m_xfFormats.at(xf) : 0; }

    QString numberText(double value, int format) const
    {
        int parts = NoDate;
        if (const auto found = m_formats.constFind(format); found != m_formats.cend())
            parts = *found;
        else if (m_biff >= 5)   // the built-in date and time formats, which no FORMAT record names
            parts = format >= 14 && format <= 17   ? DatePart
                    : format >= 18 && format <= 21 ? TimePart
                    : format == 22                 ? DatePart | TimePart
                    : format >= 45 && format <= 47 ? TimePart
                                                   : NoDate;
        return parts == NoDate ? SpreadsheetNumberText(value) : dateText(value, m_1904, parts);
    }

    void setCodePage(quint16 codePage)
    {
        m_codePage = codePage;
        m_decoder.reset();
        if (codePage == 936 || codePage == 1200 || codePage == 367)
            return;
        // 32769 is how Excel 2 to 4 name Windows 1252; 10000 and 32768 are Apple Roman.
        const QString name = codePage == 32769                      ? QStringLiteral("windows-1252")
                             : codePage == 10000 || codePage == 32768 ? QStringLiteral("macintosh")
                             : codePage == 874 || (codePage >= 1250 && codePage <= 1258)
                                 ? QStringLiteral("windows-%1").arg(codePage)
                                 : QStringLiteral("cp%1").arg(codePage);
        auto decoder = std::make_unique<QStringDecoder>(name.toLatin1().constData(), QStringConverter::Flag::Stateless);
        if (decoder->isValid())
            m_decoder = std::move(decoder);
    }

    QString eightBit(QByteArrayView bytes) const
    {
        if (m_codePage == 936)
            return Gbk::decode(bytes.toByteArray());
        if (m_decoder)
            return m_decoder->decode(bytes);
        return QString::fromLatin1(bytes);
    }

    QByteArrayView m_stream;
    int m_biff = 8;
    quint16 m_codePage = 1252;
    std::unique_ptr<QStringDecoder> m_decoder;
    bool m_1904 = false;
    QList<QString> m_sharedTexts;
    QList<quint16> m_xfFormats;      // the format number of each cell format
    QHash<int, int> m_formats;       // DateParts of the formats a FORMAT record names
    int m_formatCount = 0;
    qsizetype m_firstSheet = -1;
    std::pair<int, int> m_formulaCell;   // row and column
};

// The workbook stream of a compound document ("Workbook", "Book" before
// Excel 97); empty when the document has neither.
QByteArray workbookStream(const QString &fileName)
{
    [[maybe_unused]] static const bool ready = [] {
        gsf_init();
        // A damaged document is refused as such; the library's own complaints about it go nowhere.
        g_log_set_handler("libgsf:msole", GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
                          [](const gchar *, GLogLevelFlags, const gchar *, gpointer) {}, nullptr);
        return true;
    }();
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

// What a ZIP file is, by the names of its parts (a ZIP keeps them
// uncompressed): an OpenDocument file names its kind in its first part
// "mimetype", a workbook of Excel 2007 on holds "xl/workbook.*".
QString zipKind(const QByteArray &zip)
{
    if (zip.indexOf("mimetypeapplication/vnd.oasis.opendocument.spreadsheet") >= 0)
        return QStringLiteral("这是 OpenDocument 电子表格(.ods)，请在表格程序中另存为"
                              "“Excel 97-2003 工作簿(*.xls)”后再导入。");
    if (zip.indexOf("mimetypeapplication/vnd.oasis.opendocument") >= 0)
        return QStringLiteral("这是 OpenDocument 文档，不是 Excel 工作簿。");
    if (zip.indexOf("xl/workbook.") >= 0)
        return QStringLiteral("这是 Excel 2007 以后的工作簿(.xlsx)，请在 Excel 中另存为"
                              "“Excel 97-2003 工作簿(*.xls)”后再导入。");
    return Damaged;
}

// The records of the workbook: inside a compound document from Excel 5 on,
// the file itself before.
QByteArray biffStream(const QString &fileName)
{
    if (!QFileInfo::exists(fileName))
        throw Unreadable{QStringLiteral("文件不存在。")};
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Unreadable{QStringLiteral("文件无法打开。")};
    const QByteArray start = file.peek(8);
    if (start.startsWith(QByteArray("PK\x03\x04", 4)))
        throw Unreadable{zipKind(file.readAll())};
    if (start == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
        file.close();
        return workbookStream(fileName);
    }
    return file.readAll();
}

}

XlsSheetReader::XlsSheetReader(const QString &fileName)
{
    try {
        const QByteArray stream = biffStream(fileName);
        SheetParser parser(stream);
        parser.parse();
        m_cells = std::move(parser.cells);
        m_columns = parser.columns;
    } catch (const Unreadable &failure) {
        throw unreadable(fileName, failure.why);
    }
}

const XlsCell &XlsSheetReader::text(int row, int column) const
{
    static const XlsCell empty{EmptyText, {}};
    if (row < 0 || column < 0 || row >= m_cells.size())
        return empty;
    const XlsRowCells &cells = m_cells.at(row);
    const auto at = columnAt(cells, column);
    if (at == cells.cend() || at->column != column)
        return empty;
    return at->cell.text.isNull() && at->cell.readable() ? empty : at->cell;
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
