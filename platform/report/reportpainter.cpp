#include "platform/report/reportpainter.h"

#include "platform/base/apperror.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace {

constexpr double MinimumShrink = 3;   // points
constexpr double TextInset = 0.5;     // mm between a text and the sides of its rectangle

class PagePainter
{
public:
    explicit PagePainter(QPainter &painter)
        : m_p(painter),
          m_x(painter.device()->logicalDpiX() / 25.4),
          m_y(painter.device()->logicalDpiY() / 25.4)
    {
    }

    void paint(const LaidPage &page)
    {
        m_p.save();
        m_p.setBrush(Qt::NoBrush);
        for (const LaidBand &band : page.bands)
            for (const LaidItem &laid : band.items) {
                switch (laid.item->kind) {
                case ReportItem::Text:
                    paintText(laid);
                    break;
                case ReportItem::Line:
                    if (usePen(laid.item->lineWidth))
                        m_p.drawLine(QLineF(px(laid.rect.topLeft()), px(laid.rect.bottomRight())));
                    break;
                case ReportItem::Box:
                    if (usePen(laid.item->lineWidth))
                        m_p.drawRect(px(laid.rect));
                    break;
                }
            }
        m_p.restore();
    }

private:
    QPointF px(QPointF mm) const { return {mm.x() * m_x, mm.y() * m_y}; }
    QRectF px(const QRectF &mm) const { return {px(mm.topLeft()), px(mm.bottomRight())}; }

    bool usePen(double widthMm)
    {
        if (widthMm <= 0)
            return false;
        m_p.setPen(QPen(Qt::black, std::max(1.0, widthMm * m_x), Qt::SolidLine, Qt::SquareCap));
        return true;
    }

    QFont font(const ReportItem &item, double size)
    {
        QFont f(item.family);
        f.setPointSizeF(size);
        f.setBold(item.bold);
        f.setItalic(item.italic);
        return f;
    }

    void paintText(const LaidItem &laid)
    {
        const ReportItem &item = *laid.item;
        const QRectF outer = px(laid.rect);
        if (item.frame && usePen(item.lineWidth)) {
            if (item.frame & FrameLeft)
                m_p.drawLine(outer.topLeft(), outer.bottomLeft());
            if (item.frame & FrameTop)
                m_p.drawLine(outer.topLeft(), outer.topRight());
            if (item.frame & FrameRight)
                m_p.drawLine(outer.topRight(), outer.bottomRight());
            if (item.frame & FrameBottom)
                m_p.drawLine(outer.bottomLeft(), outer.bottomRight());
        }
        if (laid.text.isEmpty())
            return;
        const QRectF inner = outer.adjusted(TextInset * m_x, 0, -TextInset * m_x, 0);
        const int flags = item.align | (item.wrap ? Qt::TextWordWrap : Qt::TextSingleLine);
        QFont f = font(item, item.size);
        if (item.shrink)
            f = shrunk(item, f, inner, flags, laid.text);
        m_p.setFont(f);
        m_p.setPen(Qt::black);
        m_p.drawText(inner, flags, laid.text);
    }

    // The largest size not above the item's at which the text fits its rectangle.
    QFont shrunk(const ReportItem &item, QFont f, const QRectF &rect, int flags, const QString &text)
    {
        double size = item.size;
        for (;;) {
            const QFontMetricsF metrics(f, m_p.device());
            const QSizeF needed = item.wrap ? metrics.boundingRect(rect, flags, text).size()
                                            : QSizeF(metrics.horizontalAdvance(text), metrics.height());
            if ((needed.width() <= rect.width() && (!item.wrap || needed.height() <= rect.height()))
                || size <= MinimumShrink)
                return f;
            const double ratio = item.wrap ? 0.9 : std::min(0.98, rect.width() / needed.width());
            size = std::max(MinimumShrink, size * ratio);
            f = font(item, size);
        }
    }

    QPainter &m_p;
    double m_x;   // device pixels per mm
    double m_y;
};

QPageLayout paperOf(const ReportLayout &layout)
{
    return QPageLayout(QPageSize(layout.pageSize, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
}

}

void paintReportPage(QPainter &painter, const ReportLayout &layout, int page)
{
    PagePainter(painter).paint(layout.pages.at(page));
}

void printReport(const ReportLayout &layout, QPrinter *printer)
{
    printer->setFullPage(true);
    printer->setPageLayout(paperOf(layout));
    QPainter painter;
    if (!painter.begin(printer))
        throw AppError(QStringLiteral("无法开始打印。"));
    for (qsizetype i = 0; i < layout.pages.size(); ++i) {
        if (i > 0)
            printer->newPage();
        paintReportPage(painter, layout, int(i));
    }
}

void writeReportPdf(const ReportLayout &layout, const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(QStringLiteral("无法写入文件 %1：%2").arg(fileName, file.errorString()));
    QPdfWriter writer(&file);
    writer.setCreator(QStringLiteral("chenghe"));
    writer.setResolution(600);
    writer.setPageLayout(paperOf(layout));
    QPainter painter;
    if (!painter.begin(&writer))
        throw AppError(QStringLiteral("无法写入文件 %1").arg(fileName));
    for (qsizetype i = 0; i < layout.pages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        paintReportPage(painter, layout, int(i));
    }
    painter.end();
    if (file.error() != QFileDevice::NoError)
        throw AppError(QStringLiteral("无法写入文件 %1：%2").arg(fileName, file.errorString()));
}

QImage renderReportPage(const ReportLayout &layout, int page, int dpi)
{
    const QSize size(qRound(layout.pageSize.width() / 25.4 * dpi), qRound(layout.pageSize.height() / 25.4 * dpi));
    QImage image(size, QImage::Format_RGB32);
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintReportPage(painter, layout, page);
    return image;
}
