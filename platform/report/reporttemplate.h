#pragma once

#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QString>

#include <array>
#include <optional>

// A report template as read from its XML file (the format is described in
// FORMAT.md beside this file). Lengths are millimetres.

enum class BandKind { PageHeader, Master, ColumnHeader, Detail, MasterFooter, PageFooter };
constexpr int BandKindCount = 6;

// One piece of a text item: literal text, a field or a page number.
struct TextPart
{
    enum Kind { Literal, Field, PageNumber, PageCount };
    Kind kind = Literal;
    QString text;         // the literal, or the field name
    QString format;       // "0.00", "#,##0.00", "yyyy-MM-dd" ...; empty: as the value stands
    bool fromDetail = false;
};

enum FrameEdge { FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

struct ReportItem
{
    enum Kind { Text, Line, Box };
    Kind kind = Text;
    int line = 0;              // in the template file
    QRectF rect;               // in the band; a line runs from topLeft() to bottomRight()
    double lineWidth = 0.2;    // pen of lines, boxes and frames
    // Text items only:
    QList<TextPart> parts;
    QString family;
    double size = 10;          // points
    bool bold = false;
    bool italic = false;
    int align = 0;             // Qt::Alignment
    int frame = 0;             // FrameEdge flags
    bool wrap = false;
    bool shrink = false;
};

struct ReportBand
{
    BandKind kind = BandKind::Detail;
    double height = 0;
    QList<ReportItem> items;
};

struct ReportTemplate
{
    QString fileName;
    QSizeF pageSize{210, 297};
    QMarginsF margins{10, 10, 10, 10};
    QString masterLink;
    QString detailLink;        // empty: a report over the master rows alone
    QString key;               // detail rows belong to the master row with the same key
    QString order;             // detail rows are ordered by this field
    std::array<std::optional<ReportBand>, BandKindCount> bands;

    const ReportBand *band(BandKind kind) const
    {
        const auto &b = bands[size_t(kind)];
        return b ? &*b : nullptr;
    }
    double bandHeight(BandKind kind) const
    {
        const ReportBand *b = band(kind);
        return b ? b->height : 0;
    }
    // Throws AppError when the bands that must share one page do not fit on
    // a page of this size.
    void checkFits(QSizeF page) const;
};

// Both throw AppError with a message naming the file (and the line).
ReportTemplate parseReportTemplate(const QByteArray &text, const QString &fileName);
ReportTemplate loadReportTemplate(const QString &fileName);
