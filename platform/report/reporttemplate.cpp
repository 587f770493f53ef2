/*
 * Turns the XML of a report template into a ReportTemplate and stops at the first thing it does
 * not accept, with an AppError naming the file and the place. The parser walks the elements in
 * document order; each read method starts on a start tag and leaves the reader on the matching end
 * tag, so that its caller's loop can go on. The data element must come before the bands, because
 * placeholders are checked against its links while the bands are read. Default fonts and the
 * height check wait until the end, since the page and font elements may stand anywhere.
 */
#include "platform/report/reporttemplate.h"

#include "platform/base/abridged.h"
#include "platform/base/apperror.h"
#include "platform/files/gbk.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace {

// Last resort for a text's font, after its own attributes and the template's font element; see
// applyFonts.
const QString DefaultFamily = QStringLiteral("WenQuanYi Zen Hei");
constexpr double DefaultSize = 10;

const QHash<QString, BandKind> &bandKinds()
{
    // The keys are the exact, case-sensitive spellings that the kind attribute accepts. The error
    // text in readBand lists them too, so a new kind goes in both places.
    static const QHash<QString, BandKind> kinds{
        {"pageHeader", BandKind::PageHeader},     {"master", BandKind::Master},
        {"columnHeader", BandKind::ColumnHeader}, {"detail", BandKind::Detail},
        {"masterFooter", BandKind::MasterFooter}, {"pageFooter", BandKind::PageFooter}};
    return kinds;
}

// The encoding the XML declaration names; empty when it names none.
QString declaredEncoding(const QByteArray &text)
{
    // Latin-1 maps every byte to one character, so the declaration can be searched before the
    // encoding is known; a byte order mark then shows up as the three characters skipped here. For
    // <?xml version="1.0" encoding="GBK"?> the capture is GBK.
    static const QRegularExpression declared(R"(^(?:\xEF\xBB\xBF)?\s*<\?xml[^>]*encoding\s*=\s*["']([^"']*)["'])");
    return declared.match(QString::fromLatin1(text.left(200))).captured(1);
}

bool isUtf8Name(const QString &encoding)
{
    return encoding.compare(QLatin1String("utf-8"), Qt::CaseInsensitive) == 0
        || encoding.compare(QLatin1String("utf8"), Qt::CaseInsensitive) == 0;
}

// Line and column of the first character that is not UTF-8, in a text that
// declares no other encoding (the reader follows a declared one).
std::optional<std::pair<qint64, qint64>> firstBadByte(const QByteArray &text)
{
    const QString encoding = declaredEncoding(text);
    if (Gbk::isUtf8(text) || (!encoding.isEmpty() && !isUtf8Name(encoding)))
        return std::nullopt;
    // Decoding puts U+FFFD where bytes are not valid UTF-8, so the first one marks the spot. The
    // column therefore counts decoded characters, not bytes.
    const QString decoded = QString::fromUtf8(text);
    const qsizetype at = decoded.indexOf(QChar::ReplacementCharacter);
    const qsizetype lineStart = decoded.lastIndexOf('\n', at) + 1;
    return std::pair<qint64, qint64>(decoded.left(at).count('\n') + 1, at - lineStart + 1);
}

// Reads one template in a single forward pass, so run() can be called only once. The declared
// encoding and the bad byte are worked out from the raw bytes beforehand and are used only to
// explain a failure of the reader.
class Parser
{
public:
    Parser(const QByteArray &text, const QString &fileName)
        : m_xml(text)
        , m_fileName(fileName)
        , m_empty(text.trimmed().isEmpty())
        , m_encoding(declaredEncoding(text))
        , m_badByte(firstBadByte(text))
    {
        m_result.fileName = fileName;
    }

    ReportTemplate run()
    {
        // Covers text of white space only as well. The reader would call this a premature end, and
        // the message would then speak of unclosed elements.
        if (m_empty)
            failAt(1, QStringLiteral("文件是空的"));
        if (!m_xml.readNextStartElement())
            failXml();
        if (m_xml.name() != QLatin1String("report"))
            fail(QStringLiteral("根元素应为 <report>，而不是 <%1>").arg(Quoted(m_xml.name().toString())));
        allowOnly({});
        while (m_xml.readNextStartElement()) {
            const auto name = m_xml.name();
            if (name == QLatin1String("page"))
                readPage();
            else if (name == QLatin1String("data"))
                readData();
            else if (name == QLatin1String("font"))
                readFont();
            else if (name == QLatin1String("band"))
                readBand();
            else
                fail(QStringLiteral("未知元素 <%1>").arg(Quoted(name.toString())));
        }
        // The loop ends in the same way at </report> and on broken XML; only the error state tells
        // them apart.
        if (m_xml.hasError())
            failXml();
        // readBand demands the master link too, but a template without bands gets here without
        // that check.
        if (m_result.masterLink.isEmpty())
            failAt(1, QStringLiteral("缺少 <data master=\"...\"/>"));
        // The reader is already at the end of the report, so the line remembered by readBand is
        // used.
        if (m_result.band(BandKind::Detail) && m_result.detailLink.isEmpty())
            failAt(m_detailLine, QStringLiteral("有 detail 区域，但 <data> 没有 detail 数据连接"));
        applyFonts();
        m_result.checkFits(m_result.pageSize);
        return m_result;
    }

private:
    [[noreturn]] void failAt(qint64 line, const QString &what) const
    {
        throw AppError(QStringLiteral("报表模板 %1 第 %2 行：%3").arg(m_fileName).arg(line).arg(what));
    }
    // Names the line the reader has reached, so it suits checks made while still on the start tag.
    // Later checks pass a remembered line to failAt.
    [[noreturn]] void fail(const QString &what) const { failAt(m_xml.lineNumber(), what); }

    // The reader's own words (English, or what Qt's translation makes of
    // them) go to the details; the message says in Chinese what is wrong.
    [[noreturn]] void failXml() const
    {
        QString what;
        qint64 line = m_xml.lineNumber(), column = m_xml.columnNumber();
        switch (m_xml.error()) {
        case QXmlStreamReader::PrematureEndOfDocumentError:
            what = QStringLiteral("文件不完整，到文件末尾仍有元素没有结束标记（如 </band>、</report>）");
            break;
        // Comes from readElementText in readText, which is told to treat a child element as an
        // error.
        case QXmlStreamReader::UnexpectedElementError:
            what = QStringLiteral("<text> 中只能写文字和占位符，不能含有元素");
            break;
        default:
            // The decoder is invalid when Qt knows no encoding of that name. This case never has a
            // bad byte to point to, because firstBadByte looks only at text that declares UTF-8 or
            // nothing.
            if (!m_encoding.isEmpty() && !QStringDecoder(m_encoding.toLatin1().constData()).isValid()) {
                what = QStringLiteral("文件声明的编码“%1”无法识别，请以 UTF-8 保存模板，并把 encoding 写为 \"UTF-8\"")
                           .arg(Quoted(m_encoding));
            } else if (m_badByte) {
                // The reader stops where it gave up decoding, not at the byte.
                what = QStringLiteral("文件不是 UTF-8 编码，请以 UTF-8 保存模板");
                line = m_badByte->first;
                column = m_badByte->second;
            } else {
                what = QStringLiteral("XML 格式错误（标记不配对、属性值缺少引号，或含有单独的 < 或 &）");
            }
            break;
        }
        // The reader counts columns from 0, and a 0 is left out of the message. The columns of
        // m_badByte start at 1, so they are shown.
        const QString where = column > 0 ? QStringLiteral("第 %1 行第 %2 列").arg(line).arg(column)
                                         : QStringLiteral("第 %1 行").arg(line);
        // The details keep the reader's own position even when the message points to the bad byte
        // instead.
        throw AppError(QStringLiteral("报表模板 %1 %2：%3").arg(m_fileName, where, what),
                       QStringLiteral("第 %1 行第 %2 列：%3")
                           .arg(m_xml.lineNumber())
                           .arg(m_xml.columnNumber())
                           .arg(m_xml.errorString()));
    }

    // Without this a misspelt attribute would pass unnoticed and its default would be used. Call
    // it on the start tag, while the attributes are still there.
    void allowOnly(const QStringList &names)
    {
        for (const auto &attribute : m_xml.attributes())
            if (!names.contains(attribute.name().toString()))
                fail(QStringLiteral("<%1> 没有属性 %2").arg(m_xml.name(), Quoted(attribute.name().toString())));
    }

    // required asks only that the attribute is present: a blank value comes back as an empty
    // string, and callers that cannot use one must test for it.
    QString text(const QString &name, bool required = false)
    {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        if (!attributes.hasAttribute(name)) {
            if (required)
                fail(QStringLiteral("<%1> 缺少属性 %2").arg(m_xml.name(), name));
            return {};
        }
        return attributes.value(name).toString().trimmed();
    }

    // A blank optional attribute counts as missing and gives the fallback, while a blank required
    // one fails as not a number. The fallback itself is not checked: size is read with positive
    // set and fallback 0, so 0 means "not given" although a written 0 is refused.
    double number(const QString &name, double fallback, bool required = false, bool positive = false)
    {
        const QString value = text(name, required);
        if (value.isEmpty() && !required)
            return fallback;
        bool ok = false;
        const double result = value.toDouble(&ok);
        if (!ok || result < 0 || (positive && result <= 0))
            fail(QStringLiteral("属性 %1 应为%2数字（毫米），而不是 \"%3\"")
                     .arg(name, positive ? QStringLiteral("正") : QStringLiteral("非负"), Quoted(value)));
        return result;
    }

    // Missing and blank both mean false. Other spellings, such as "1" or "yes", are errors rather
    // than a silent false.
    bool flag(const QString &name)
    {
        const QString value = text(name);
        if (value.isEmpty() || value == QLatin1String("false"))
            return false;
        if (value == QLatin1String("true"))
            return true;
        fail(QStringLiteral("属性 %1 应为 true 或 false，而不是 \"%2\"").arg(name, Quoted(value)));
    }

    void readPage()
    {
        allowOnly({"width", "height", "left", "top", "right", "bottom"});
        m_result.pageSize = {number("width", 210, false, true), number("height", 297, false, true)};
        m_result.margins = {number("left", 10), number("top", 10), number("right", 10), number("bottom", 10)};
        // Equal is refused too, as it leaves no width; 210 with margins of 10 and 10 leaves 190.
        // The top and bottom margins enter into checkFits, which also knows the band heights.
        if (m_result.margins.left() + m_result.margins.right() >= m_result.pageSize.width())
            fail(QStringLiteral("左右页边距之和不小于纸宽"));
        // Moves on to the end tag. Otherwise the loop in run() would meet that end tag first, take
        // it for the end of the report and stop early.
        m_xml.skipCurrentElement();
    }

    void readData()
    {
        allowOnly({"master", "detail", "key", "order"});
        m_result.masterLink = text("master", true);
        m_result.detailLink = text("detail");
        m_result.key = text("key");
        m_result.order = text("order");
        // Catches master="", which counts as present for text().
        if (m_result.masterLink.isEmpty())
            fail(QStringLiteral("<data> 的 master 不能为空"));
        if (!m_result.detailLink.isEmpty() && m_result.key.isEmpty())
            fail(QStringLiteral("有 detail 数据连接时必须给出 key（主从关联字段）"));
        m_xml.skipCurrentElement();
    }

    // Only remembers the defaults; applyFonts hands them out later, so they also reach bands
    // written above this element.
    void readFont()
    {
        allowOnly({"family", "size"});
        m_family = text("family");
        m_size = number("size", 0, false, true);
        m_xml.skipCurrentElement();
    }

    void readBand()
    {
        allowOnly({"kind", "height"});
        const QString kindName = text("kind", true);
        // Tested before value() below, which would return a default kind for an unknown name.
        if (!bandKinds().contains(kindName))
            fail(QStringLiteral("未知区域类型 \"%1\"（可用：pageHeader, master, columnHeader, detail, "
                                "masterFooter, pageFooter）")
                     .arg(Quoted(kindName)));
        // placeholder() compares link prefixes with the names from the data element, so a band
        // read earlier would have its valid prefixes refused.
        if (m_result.masterLink.isEmpty())
            fail(QStringLiteral("<data> 须写在区域之前"));
        ReportBand band;
        band.kind = bandKinds().value(kindName);
        band.height = number("height", 0, true, true);
        if (m_result.bands[size_t(band.kind)])
            fail(QStringLiteral("区域 %1 重复").arg(kindName));
        if (band.kind == BandKind::Detail)
            m_detailLine = m_xml.lineNumber();
        // On broken XML this loop simply ends and the half-read band is stored. The loop in run()
        // then ends as well and the error is raised there.
        while (m_xml.readNextStartElement()) {
            const auto name = m_xml.name();
            if (name == QLatin1String("text"))
                band.items.append(readText(band.kind));
            else if (name == QLatin1String("line"))
                band.items.append(readLine());
            else if (name == QLatin1String("box"))
                band.items.append(readBox());
            else
                fail(QStringLiteral("区域中的未知元素 <%1>").arg(Quoted(name.toString())));
        }
        m_result.bands[size_t(band.kind)] = band;
    }

    ReportItem readText(BandKind band)
    {
        allowOnly({"x", "y", "w", "h", "font", "size", "bold", "italic", "align", "valign", "frame", "line",
                   "wrap", "shrink"});
        ReportItem item;
        item.kind = ReportItem::Text;
        // Taken before the content is read, because a long text can end several lines further
        // down.
        item.line = int(m_xml.lineNumber());
        item.rect = QRectF(number("x", 0, true), number("y", 0, true), number("w", 0, true, true),
                           number("h", 0, true, true));
        // A blank family and a size of 0 mean "not given" and are filled in by applyFonts.
        item.family = text("font");
        item.size = number("size", 0, false, true);
        item.bold = flag("bold");
        item.italic = flag("italic");
        item.lineWidth = number("line", 0.2);
        item.wrap = flag("wrap");
        item.shrink = flag("shrink");
        item.align = horizontal(text("align")) | vertical(text("valign"));
        item.frame = frame(text("frame"));
        // Leaves the start tag, so every attribute has to be read above this line.
        const QString content = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        // After an error the returned string cannot be relied on, so it must not reach parts().
        if (m_xml.hasError())
            failXml();
        item.parts = parts(content, band, item.line);
        return item;
    }

    ReportItem readLine()
    {
        allowOnly({"x1", "y1", "x2", "y2", "line"});
        ReportItem item;
        item.kind = ReportItem::Line;
        item.line = int(m_xml.lineNumber());
        // Holds two end points, not an area: from (50, 10) to (20, 10) the width is -30 and the
        // height 0. Normalizing it would turn a rising diagonal into a falling one.
        item.rect = QRectF(QPointF(number("x1", 0, true), number("y1", 0, true)),
                           QPointF(number("x2", 0, true), number("y2", 0, true)));
        item.lineWidth = number("line", 0.2);
        m_xml.skipCurrentElement();
        return item;
    }

    ReportItem readBox()
    {
        allowOnly({"x", "y", "w", "h", "line"});
        ReportItem item;
        item.kind = ReportItem::Box;
        item.line = int(m_xml.lineNumber());
        item.rect = QRectF(number("x", 0, true), number("y", 0, true), number("w", 0, true, true),
                           number("h", 0, true, true));
        item.lineWidth = number("line", 0.2);
        m_xml.skipCurrentElement();
        return item;
    }

    int horizontal(const QString &value)
    {
        if (value.isEmpty() || value == QLatin1String("left"))
            return Qt::AlignLeft;
        if (value == QLatin1String("center"))
            return Qt::AlignHCenter;
        if (value == QLatin1String("right"))
            return Qt::AlignRight;
        fail(QStringLiteral("align 应为 left、center 或 right，而不是 \"%1\"").arg(Quoted(value)));
    }

    int vertical(const QString &value)
    {
        if (value.isEmpty() || value == QLatin1String("middle"))
            return Qt::AlignVCenter;
        if (value == QLatin1String("top"))
            return Qt::AlignTop;
        if (value == QLatin1String("bottom"))
            return Qt::AlignBottom;
        fail(QStringLiteral("valign 应为 top、middle 或 bottom，而不是 \"%1\"").arg(Quoted(value)));
    }

    // Builds a bit mask of edges, so order and repeats do not matter: "top, left" equals
    // "left,top". "none" and "all" work only alone, and an empty entry, as in "left,", is an
    // error.
    int frame(const QString &value)
    {
        if (value.isEmpty() || value == QLatin1String("none"))
            return 0;
        if (value == QLatin1String("all"))
            return FrameAll;
        int edges = 0;
        for (const QString &edge : value.split(',')) {
            const QString e = edge.trimmed();
            if (e == QLatin1String("left"))
                edges |= FrameLeft;
            else if (e == QLatin1String("top"))
                edges |= FrameTop;
            else if (e == QLatin1String("right"))
                edges |= FrameRight;
            else if (e == QLatin1String("bottom"))
                edges |= FrameBottom;
            else
                fail(QStringLiteral("frame 应为 none、all 或 left,top,right,bottom 的组合，而不是 \"%1\"")
                         .arg(Quoted(value)));
        }
        return edges;
    }

    // "{field}", "{field:format}", "{link.field}", "{#page}", "{#pages}";
    // "{{" and "}}" stand for the braces themselves.
    QList<TextPart> parts(const QString &content, BandKind band, int line)
    {
        QList<TextPart> result;
        QString literal;
        // Drops empty literals, so "{a}{b}" gives two parts with nothing between them.
        auto flush = [&] {
            if (!literal.isEmpty())
                result.append({TextPart::Literal, literal, {}, false});
            literal.clear();
        };
        for (qsizetype i = 0; i < content.size(); ++i) {
            const QChar c = content[i];
            const QChar next = i + 1 < content.size() ? content[i + 1] : QChar();
            // Must come before the single-brace tests: "{{x}}" becomes the literal {x} and never
            // opens a placeholder. At the end of the text next is a null character, which matches
            // no brace.
            if ((c == '{' || c == '}') && next == c) {
                literal += c;
                ++i;
                continue;
            }
            // The brace that closes a placeholder is stepped over below, so one met here has no
            // opening partner.
            if (c == '}')
                failAt(line, QStringLiteral("多余的 \"}\"（字面的花括号写作 \"}}\"）"));
            if (c != '{') {
                literal += c;
                continue;
            }
            // The first closing brace ends the placeholder, so a format cannot contain one.
            const qsizetype end = content.indexOf('}', i);
            if (end < 0)
                failAt(line, QStringLiteral("\"{\" 没有对应的 \"}\"（字面的花括号写作 \"{{\"）"));
            // The literal collected so far goes in first, to keep the parts in reading order.
            flush();
            result.append(placeholder(content.mid(i + 1, end - i - 1).trimmed(), band, line));
            // The loop's own increment then passes the closing brace. In "No. {id}" i is 4 and end
            // 7: mid(5, 2) gives "id" and the scan goes on at 8.
            i = end;
        }
        flush();
        return result;
    }

    TextPart placeholder(const QString &inside, BandKind band, int line)
    {
        if (inside == QLatin1String("#page"))
            return {TextPart::PageNumber, {}, {}, false};
        if (inside == QLatin1String("#pages"))
            return {TextPart::PageCount, {}, {}, false};
        // Optional link, field, optional format after the first colon: "qkhdb_s.name:0.00" splits
        // into qkhdb_s, name and 0.00. Here \w takes ASCII letters, digits and underscores only.
        static const QRegularExpression field(R"(^(?:(\w+)\.)?(\w+)(?::(.+))?$)");
        const auto match = field.match(inside);
        if (!match.hasMatch())
            failAt(line, QStringLiteral("无法识别的占位符 {%1}").arg(Quoted(inside)));
        TextPart part{TextPart::Field, match.captured(2), match.captured(3).trimmed(), false};
        const QString link = match.captured(1);
        const bool inDetail = band == BandKind::Detail;
        // A bare name belongs to the band's own data: detail inside the detail band, master
        // elsewhere. A prefix overrides that, so a detail band can show master fields; if both
        // links have the same name, the prefix means detail.
        if (link.isEmpty())
            part.fromDetail = inDetail;
        else if (link.compare(m_result.detailLink, Qt::CaseInsensitive) == 0 && !m_result.detailLink.isEmpty())
            part.fromDetail = true;
        else if (link.compare(m_result.masterLink, Qt::CaseInsensitive) != 0)
            failAt(line, QStringLiteral("{%1} 中的数据连接 %2 不是本报表的 master 或 detail")
                             .arg(Quoted(inside), Quoted(link)));
        // Only an explicit detail prefix can lead here, since a bare name outside the detail band
        // is a master field.
        if (part.fromDetail && !inDetail)
            failAt(line, QStringLiteral("{%1}：明细字段只能用在 detail 区域").arg(Quoted(inside)));
        return part;
    }

    // Gives every item a family and a positive size. A text with size 8 keeps it; one without
    // takes the font element's size, say 9, or 10 when there is none.
    void applyFonts()
    {
        const QString family = m_family.isEmpty() ? DefaultFamily : m_family;
        const double size = m_size > 0 ? m_size : DefaultSize;
        for (auto &band : m_result.bands) {
            if (!band)
                continue;
            for (ReportItem &item : band->items) {
                if (item.family.isEmpty())
                    item.family = family;
                if (item.size <= 0)
                    item.size = size;
            }
        }
    }

    // Its current position decides which element text(), number(), flag() and fail() refer to.
    QXmlStreamReader m_xml;
    QString m_fileName;
    bool m_empty;
    QString m_encoding;   // as the XML declaration names it
    std::optional<std::pair<qint64, qint64>> m_badByte;   // line, column
    ReportTemplate m_result;
    QString m_family;
    // 0 until a font element gives a size.
    double m_size = 0;
    // Start of the detail band, kept for the missing-link error that run() can raise only after
    // everything is read.
    qint64 m_detailLine = 0;
};

}

// Master, column header and one detail row must fit together between page header and page footer;
// the master footer is measured alone. On 297 mm with margins of 10 and 10, header 15 and footer
// 12, 250 is usable; bands of 40, 8 and 7 with a master footer of 60 need 60.
void ReportTemplate::checkFits(QSizeF page) const
{
    const double usable = page.height() - margins.top() - margins.bottom() - bandHeight(BandKind::PageHeader)
                          - bandHeight(BandKind::PageFooter);
    const double needed = std::max(bandHeight(BandKind::Master) + bandHeight(BandKind::ColumnHeader)
                                       + bandHeight(BandKind::Detail),
                                   bandHeight(BandKind::MasterFooter));
    // The small allowance absorbs rounding in the sums, so bands that fill the page exactly still
    // pass.
    if (needed > usable + 1e-6)
        throw AppError(QStringLiteral("报表模板 %1：区域太高，一页放不下（页眉、页脚之间可用 %2 毫米，需要 %3 毫米）")
                           .arg(fileName)
                           .arg(usable, 0, 'f', 1)
                           .arg(needed, 0, 'f', 1));
}

// fileName is not opened here; it only goes into the result and the messages.
ReportTemplate parseReportTemplate(const QByteArray &text, const QString &fileName)
{
    return Parser(text, fileName).run();
}

ReportTemplate loadReportTemplate(const QString &fileName)
{
    QFile file(fileName);
    // Tested apart from open() so that a missing file gets its own message instead of the system's
    // error text.
    if (!QFileInfo::exists(fileName))
        throw AppError(QStringLiteral("报表模板 %1 不存在。").arg(fileName));
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("报表模板 %1 无法读取：%2").arg(fileName, file.errorString()));
    // The file is opened without text mode, so the encoding checks see its bytes unchanged.
    return parseReportTemplate(file.readAll(), fileName);
}
