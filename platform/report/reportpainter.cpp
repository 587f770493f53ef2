/*
 * Draws laid-out pages through QPainter for a printer, a PDF file or an image. All three go
 * through PagePainter, which scales millimetres to device pixels, paints texts as it meets them
 * and strokes the collected lines at the end. A single-line text is drawn glyph by glyph where
 * possible and as a Qt text line otherwise; a wrapped text is laid out by Qt. While a PDF is
 * painted, characters that need the fallback face are recorded in painting order, and that order
 * later becomes the text map appended to the finished bytes.
 */
#include "platform/report/reportpainter.h"

#include "platform/base/apperror.h"
#include "platform/files/outputfile.h"

#include <QBuffer>
#include <QHash>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

// Shrinking stops here, even if the text is still too large; an item set smaller than this keeps
// its own size.
constexpr double MinimumShrink = 3;   // points
constexpr double TextInset = 0.5;     // mm between a text and the sides of its rectangle
// Characters of CJK extension B and later, found in real names, that the
// template's font lacks (fonts-hanazono).
const QString ExtensionBFamily = QStringLiteral("HanaMinB");

// The characters a PDF gets from the extension B face, in the order the PDF
// writer first meets them: its font subset numbers them so. Qt maps only the
// basic plane back to text, so these are added to the PDF afterwards.
class FallbackCharacters
{
public:
    // Call it in painting order: a character's place in order becomes its glyph number in
    // fallbackTextMap(), so a changed order would give the PDF wrong text.
    void record(const QString &family, const QString &text)
    {
        const QRawFont *primary = nullptr;
        for (const char32_t c : text.toUcs4()) {
            if (c < 0x80 || m_seen.contains(c))
                continue;
            if (!primary)
                primary = &faceOf(family);
            // A character missing from both faces is not recorded, as the fallback font has no
            // glyph to map.
            if (!primary->supportsCharacter(c) && faceOf(ExtensionBFamily).supportsCharacter(c)) {
                m_seen.insert(c);
                order.append(c);
            }
        }
    }

    QList<char32_t> order;

private:
    // Keeps one face per family, so a family is loaded once per document rather than once per
    // text.
    const QRawFont &faceOf(const QString &family)
    {
        auto found = m_faces.find(family);
        if (found == m_faces.end())
            found = m_faces.insert(family, QRawFont::fromFont(QFont(family)));
        return *found;
    }

    QSet<char32_t> m_seen;
    QHash<QString, QRawFont> m_faces;
};

// Texts are painted as they come; every line of the page (frames, lines,
// boxes) is collected first and stroked in one call per pen width, the edges
// of neighbouring cells joined into long strokes: a PDF of framed tables
// would otherwise spend most of its time on short single strokes.
class PagePainter
{
public:
    // 25.4 mm make an inch: at 600 dpi one millimetre is about 23.6 pixels.
    explicit PagePainter(QPainter &painter, FallbackCharacters *fallback = nullptr)
        : m_p(painter),
          m_fallback(fallback),
          m_x(painter.device()->logicalDpiX() / 25.4),
          m_y(painter.device()->logicalDpiY() / 25.4)
    {
    }

    void paint(const LaidPage &page)
    {
        m_p.save();
        m_p.setBrush(Qt::NoBrush);
        m_p.setPen(Qt::black);
        for (const LaidBand &band : page.bands)
            for (const LaidItem &laid : band.items) {
                const ReportItem &item = *laid.item;
                switch (item.kind) {
                case ReportItem::Text:
                    frame(item.frame, laid.rect, item.lineWidth);
                    paintText(laid);
                    break;
                case ReportItem::Line:
                    addLine(QLineF(laid.rect.topLeft(), laid.rect.bottomRight()), item.lineWidth);
                    break;
                case ReportItem::Box:
                    frame(FrameAll, laid.rect, item.lineWidth);
                    break;
                }
            }
        // Lines come after the texts and so lie over them. The collected strokes are not cleared
        // afterwards, so a PagePainter serves one page and the callers make a new one for the
        // next.
        stroke();
        m_p.restore();
    }

private:
    QPointF px(QPointF mm) const { return {mm.x() * m_x, mm.y() * m_y}; }

    // Lines in micrometres, so that shared edges compare equal.
    void addLine(const QLineF &mm, double widthMm)
    {
        // A width of zero hides the line, whatever edges the item asks for.
        if (widthMm <= 0)
            return;
        auto um = [](double v) { return qint64(std::llround(v * 1000)); };
        Strokes &strokes = m_strokes[um(widthMm)];
        const qint64 x1 = um(mm.x1()), y1 = um(mm.y1()), x2 = um(mm.x2()), y2 = um(mm.y2());
        // The smaller end goes first whichever way the line was drawn; merge() relies on that.
        if (y1 == y2)
            strokes.horizontal[y1].push_back(std::minmax(x1, x2));
        else if (x1 == x2)
            strokes.vertical[x1].push_back(std::minmax(y1, y2));
        else
            strokes.other.append(QLineF(px(mm.p1()), px(mm.p2())));
    }

    // Runs of touching or overlapping segments on one line become one stroke.
    template<typename Point>
    void merge(std::map<qint64, std::vector<std::pair<qint64, qint64>>> &lines, QList<QLineF> &out, Point point)
    {
        for (auto &[at, segments] : lines) {
            // Sorted by start, so one pass with a single open run is enough. Segments 0-10000,
            // 10000-25000 and 30000-40000 become 0-25000 and 30000-40000.
            std::sort(segments.begin(), segments.end());
            // There is a first segment, because a line enters the map together with one.
            auto run = segments.front();
            for (const auto &segment : segments) {
                if (segment.first > run.second) {
                    out.append(QLineF(point(at, run.first), point(at, run.second)));
                    run = segment;
                } else {
                    // The maximum matters when a segment lies inside the run: its nearer end must
                    // not shorten the stroke.
                    run.second = std::max(run.second, segment.second);
                }
            }
            out.append(QLineF(point(at, run.first), point(at, run.second)));
        }
    }

    void stroke()
    {
        for (auto &[width, strokes] : m_strokes) {
            QList<QLineF> lines = strokes.other;
            // merge() passes the shared coordinate first, so the two calls name their parameters
            // in opposite order.
            merge(strokes.horizontal, lines, [this](qint64 y, qint64 x) { return px(QPointF(x / 1000.0, y / 1000.0)); });
            merge(strokes.vertical, lines, [this](qint64 x, qint64 y) { return px(QPointF(x / 1000.0, y / 1000.0)); });
            // At least one pixel wide, so thin lines stay visible at low resolution: 0.1 mm at 96
            // dpi would be 0.38 pixels. The square cap runs half a pen width past each end and
            // closes the corners of frames.
            m_p.setPen(QPen(Qt::black, std::max(1.0, width / 1000.0 * m_x), Qt::SolidLine, Qt::SquareCap));
            m_p.drawLines(lines);
        }
    }

    void frame(int edges, const QRectF &mm, double widthMm)
    {
        if (edges & FrameLeft)
            addLine(QLineF(mm.topLeft(), mm.bottomLeft()), widthMm);
        if (edges & FrameTop)
            addLine(QLineF(mm.topLeft(), mm.topRight()), widthMm);
        if (edges & FrameRight)
            addLine(QLineF(mm.topRight(), mm.bottomRight()), widthMm);
        if (edges & FrameBottom)
            addLine(QLineF(mm.bottomLeft(), mm.bottomRight()), widthMm);
    }

    QFont font(const ReportItem &item, double size) const
    {
        QFont f(item.family);
        // Qt takes a glyph from the second family when the first lacks it, which is how the text
        // paths reach the fallback face.
        f.setFamilies({item.family, ExtensionBFamily});
        f.setPointSizeF(size);
        f.setBold(item.bold);
        f.setItalic(item.italic);
        return f;
    }

    struct Face
    {
        QFont font;
        QFontMetricsF metrics;
        QRawFont raw;   // plain faces only: synthetic bold and italic need the full text path
    };

    const Face &face(const ReportItem &item, double size)
    {
        // Sizes that agree to 1/100 point share a face: 10.5 points gives 1050.
        const std::pair<const ReportItem *, int> key(&item, qRound(size * 100));
        auto found = m_faces.find(key);
        if (found == m_faces.end()) {
            const QFont f = font(item, size);
            QRawFont raw;
            // For bold and italic items raw stays invalid, which makes paintGlyphs() hand the text
            // to paintLine().
            if (!item.bold && !item.italic) {
                raw = QRawFont::fromFont(f);
                // Points to device pixels: 10 points at 600 dpi is 83.3, so glyph advances come in
                // the same unit as the rectangles.
                raw.setPixelSize(size * m_p.device()->logicalDpiY() / 72.0);
            }
            // Measured for the painter's device, so that widths can be compared with rectangles in
            // pixels.
            found = m_faces.insert(key, Face{f, QFontMetricsF(f, m_p.device()), raw});
        }
        return *found;
    }

    void paintText(const LaidItem &laid)
    {
        if (laid.text.isEmpty())
            return;
        const ReportItem &item = *laid.item;
        // Recorded before the text takes any of the drawing paths, so the order holds for all of
        // them.
        if (m_fallback)
            m_fallback->record(item.family, laid.text);
        // The inset narrows the rectangle at the left and right; its height stays whole.
        const QRectF inner(px(laid.rect.topLeft() + QPointF(TextInset, 0)),
                           px(laid.rect.bottomRight() - QPointF(TextInset, 0)));
        if (item.wrap) {
            const int flags = item.align | Qt::TextWordWrap;
            m_p.setFont(item.shrink ? wrappedFit(item, inner, flags, laid.text) : face(item, item.size).font);
            m_p.drawText(inner, flags, laid.text);
        } else if (!paintGlyphs(item, inner, laid.text)) {
            paintLine(item, inner, laid.text);
        }
    }

    // A single line in a plain face whose glyphs the font has, placed glyph by
    // glyph: on a PDF far cheaper than laying the text out.
    bool paintGlyphs(const ReportItem &item, const QRectF &inner, const QString &text)
    {
        const Face *f = &face(item, item.size);
        if (!f->raw.isValid())
            return false;
        const QList<quint32> glyphs = f->raw.glyphIndexesForString(text);
        // Glyph 0 is the mark for a missing glyph. Such a text goes to paintLine(), where Qt can
        // use the fallback family.
        if (glyphs.contains(0))
            return false;
        QList<QPointF> advances = f->raw.advancesForGlyphIndexes(glyphs);
        double width = 0;
        for (const QPointF &advance : advances)
            width += advance.x();
        if (item.shrink && width > inner.width() && item.size > MinimumShrink) {
            // Width grows nearly in step with size, so one calculation does instead of a loop; the
            // 0.99 leaves room for rounding. A text 120 wide in a space of 100 goes from 10 to
            // 8.25 points.
            f = &face(item, std::max(MinimumShrink, item.size * inner.width() / width * 0.99));
            // Glyph indexes do not depend on the size, so only the advances are read again.
            advances = f->raw.advancesForGlyphIndexes(glyphs);
            width = 0;
            for (const QPointF &advance : advances)
                width += advance.x();
        }
        if (width > inner.width())
            return false;   // the text path cuts it at the rectangle
        QList<QPointF> positions;
        positions.reserve(glyphs.size());
        double x = 0;
        // Each glyph starts where the one before it ends, counted from 0; origin() supplies the
        // place on the page.
        for (const QPointF &advance : advances) {
            positions.append(QPointF(x, 0));
            x += advance.x();
        }
        QGlyphRun run;
        run.setRawFont(f->raw);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        m_p.drawGlyphRun(origin(item, inner, width, f->raw.ascent(), f->raw.descent()), run);
        return true;
    }

    void paintLine(const ReportItem &item, const QRectF &inner, const QString &text)
    {
        const Face *f = &face(item, item.size);
        double width = f->metrics.horizontalAdvance(text);
        double size = item.size;
        while (item.shrink && width > inner.width() && size > MinimumShrink) {
            // Each pass takes off at least 2%, so the loop ends even if the width barely follows
            // the size. A text 101 wide in 100 goes from 10 to 9.8 points rather than 9.9.
            size = std::max(MinimumShrink, size * std::min(0.98, inner.width() / width));
            f = &face(item, size);
            width = f->metrics.horizontalAdvance(text);
        }
        m_p.setFont(f->font);
        if (width > inner.width())
            m_p.drawText(inner, item.align | Qt::TextSingleLine, text);   // cut at the rectangle
        else
            m_p.drawText(origin(item, inner, width, f->metrics.ascent(), f->metrics.descent()), text);
    }

    // The baseline start of a line of this width in the rectangle.
    static QPointF origin(const ReportItem &item, const QRectF &inner, double width, double ascent, double descent)
    {
        double x = inner.left();
        if (item.align & Qt::AlignRight)
            x = inner.right() - width;
        else if (item.align & Qt::AlignHCenter)
            x = inner.left() + (inner.width() - width) / 2;
        // Left and vertically centred unless the flags say otherwise. In a height of 40 with
        // ascent 16 and descent 4, the top lies 10 down and the baseline 26.
        double top = inner.top() + (inner.height() - ascent - descent) / 2;
        if (item.align & Qt::AlignTop)
            top = inner.top();
        else if (item.align & Qt::AlignBottom)
            top = inner.bottom() - ascent - descent;
        return {x, top + ascent};
    }

    // The largest size not above the item's at which the wrapped text fits.
    QFont wrappedFit(const ReportItem &item, const QRectF &rect, int flags, const QString &text)
    {
        // Steps down by a tenth, as in 10, 9, 8.1, and takes the first size that fits. Line breaks
        // move with the size, so the height has to be measured afresh. The minimum size is
        // returned whether it fits or not.
        double size = item.size;
        for (;;) {
            const Face &f = face(item, size);
            const QSizeF needed = f.metrics.boundingRect(rect, flags, text).size();
            if ((needed.width() <= rect.width() && needed.height() <= rect.height()) || size <= MinimumShrink)
                return f.font;
            size = std::max(MinimumShrink, size * 0.9);
        }
    }

    QPainter &m_p;
    FallbackCharacters *m_fallback;
    double m_x;   // device pixels per mm
    double m_y;
    QHash<std::pair<const ReportItem *, int>, Face> m_faces;   // by item and size in 1/100 points
    struct Strokes
    {
        std::map<qint64, std::vector<std::pair<qint64, qint64>>> horizontal;   // by y: segments from x to x
        std::map<qint64, std::vector<std::pair<qint64, qint64>>> vertical;     // by x: segments from y to y
        QList<QLineF> other;
    };
    // Ordered by width, so thicker strokes are drawn over thinner ones.
    std::map<qint64, Strokes> m_strokes;   // by pen width
};

// A character above the basic plane comes out as its surrogate pair, as a PDF text map expects:
// U+20000 gives D840DC00.
QByteArray utf16Hex(const QString &text)
{
    QByteArray hex;
    for (const QChar unit : text)
        hex += QByteArray::number(unit.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex;
}

// What gives a PDF Qt has written the text of its extension B characters: an
// update for its end that replaces the face's text map. Nothing for a PDF not
// laid out as expected; its characters print all the same.
QByteArray fallbackTextMap(const QByteArray &pdf, const QList<char32_t> &order)
{
    // Latin-1 turns each byte into one character, so the binary streams in the PDF do not disturb
    // the search.
    const QString text = QString::fromLatin1(pdf);
    // Finds the object number of the fallback font's text map. The six capitals and the plus are
    // the prefix of a subset font.
    static const QRegularExpression font(QStringLiteral(R"(/BaseFont /(?:[A-Z]{6}\+)?%1\s*/Encoding /Identity-H\s*)"
                                                        R"(/DescendantFonts \[\d+ 0 R\]\s*/ToUnicode (\d+) 0 R)")
                                             .arg(ExtensionBFamily));
    // Anchored at the end of the file. Size, Info, Root and the offset of the last cross-reference
    // table are carried into the new trailer.
    static const QRegularExpression trailer(
        R"(trailer\s*<<\s*/Size (\d+)\s*/Info (\d+) 0 R\s*/Root (\d+) 0 R\s*>>\s*startxref\s*(\d+)\s*%%EOF\s*$)");
    const QRegularExpressionMatch map = font.match(text), end = trailer.match(text);
    if (!map.hasMatch() || !end.hasMatch())
        return {};
    QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // A bfchar block may hold at most 100 entries, so 250 characters become blocks of 100, 100 and
    // 50.
    for (qsizetype first = 0; first < order.size(); first += 100) {
        const qsizetype count = std::min<qsizetype>(100, order.size() - first);
        cmap += QByteArray::number(count) + " beginbfchar\n";
        // Glyph numbers start at 1 because glyph 0 of a font is the missing-glyph mark: the first
        // recorded character is 0001.
        for (qsizetype i = first; i < first + count; ++i)
            cmap += '<' + QByteArray::number(i + 1, 16).rightJustified(4, '0').toUpper() + "> <"
                    + utf16Hex(QString::fromUcs4(&order[i], 1)) + ">\n";
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";

    const QByteArray object = map.captured(1).toLatin1();
    // One past the old end, because the update begins with a line break and the offset must point
    // at the object number.
    const qint64 objectAt = pdf.size() + 1;
    // Reuses the number of the old map: a reader takes the latest definition, so the font's
    // reference to it needs no change.
    QByteArray update = '\n' + object + " 0 obj\n<< /Length " + QByteArray::number(cmap.size()) + " >>\nstream\n"
                        + cmap + "endstream\nendobj\n";
    const qint64 xrefAt = pdf.size() + update.size();
    // A cross-reference entry must be exactly 20 bytes, hence the padding and the space before the
    // line break. /Size stays as it was, since no object number is added, and /Prev leads to the
    // earlier table.
    update += "xref\n" + object + " 1\n" + QByteArray::number(objectAt).rightJustified(10, '0') + " 00000 n \n"
              + "trailer\n<< /Size " + end.captured(1).toLatin1() + " /Info " + end.captured(2).toLatin1()
              + " 0 R /Root " + end.captured(3).toLatin1() + " 0 R /Prev " + end.captured(4).toLatin1()
              + " >>\nstartxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
    return update;
}

// No margins here: the band positions already include the template's own.
QPageLayout paperOf(const ReportLayout &layout)
{
    return QPageLayout(QPageSize(layout.pageSize, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
}

}

// Pages count from 0 here, while the printed page numbers start at 1.
void paintReportPage(QPainter &painter, const ReportLayout &layout, int page)
{
    PagePainter(painter).paint(layout.pages.at(page));
}

void printReport(const ReportLayout &layout, QPrinter *printer)
{
    // Puts the origin at the corner of the paper rather than of the printable area, as the
    // layout's positions expect.
    printer->setFullPage(true);
    printer->setPageLayout(paperOf(layout));
    QPainter painter;
    if (!painter.begin(printer))
        throw AppError(QStringLiteral("无法开始打印。"));
    for (qsizetype i = 0; i < layout.pages.size(); ++i) {
        // The painter starts on a first page, so a break is needed just before the later ones.
        if (i > 0)
            printer->newPage();
        paintReportPage(painter, layout, int(i));
    }
}

void writeReportPdf(const ReportLayout &layout, const QString &fileName)
{
    // Made in memory, then written whole: the fallback font's text map is
    // appended to the finished document.
    QByteArray pdf;
    // Shared by all pages, because the PDF has one subset of the fallback face for the whole
    // document.
    FallbackCharacters fallback;
    {
        // The writer and the buffer live in this block, so they are gone before pdf is read and
        // extended below.
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("chenghe"));
        writer.setResolution(600);
        writer.setPageLayout(paperOf(layout));
        QPainter painter;
        if (!painter.begin(&writer))
            throw AppError(QStringLiteral("无法写入文件 %1：PDF 无法生成。").arg(fileName));
        for (qsizetype i = 0; i < layout.pages.size(); ++i) {
            if (i > 0)
                writer.newPage();
            PagePainter(painter, &fallback).paint(layout.pages.at(i));
        }
        painter.end();
    }
    if (!fallback.order.isEmpty())
        pdf += fallbackTextMap(pdf, fallback.order);
    // Created after the PDF is complete, so a failure to start painting does not reach the output
    // file.
    OutputFile file(fileName);
    file.put(pdf);
    file.commit();
}

QImage renderReportPage(const ReportLayout &layout, int page, int dpi)
{
    const QSize size(qRound(layout.pageSize.width() / 25.4 * dpi), qRound(layout.pageSize.height() / 25.4 * dpi));
    QImage image(size, QImage::Format_RGB32);
    // PagePainter takes its scale from the image's resolution, so this must be set before painting
    // or the page would not fill the image. At 96 dpi it is 3780, and A4 paper gives 794 by 1123
    // pixels.
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // A new QImage has undefined contents, and the page itself paints no background.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintReportPage(painter, layout, page);
    return image;
}
