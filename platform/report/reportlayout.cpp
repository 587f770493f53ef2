/*
 * Turns a parsed template and its data links into pages of positioned bands with final text, in
 * two passes. The constructor opens the links and checks the field names, so a wrong name fails
 * before any page exists. run() then groups the detail rows by key and walks the master rows,
 * moving a vertical cursor down the page and breaking it when a detail row or the master footer
 * would reach into the page footer. Texts are filled in last, because the page count is unknown
 * until then; field values get their text from formatReportValue().
 */
#include "platform/report/reportlayout.h"

#include "platform/base/apperror.h"
#include "platform/base/numbertext.h"
#include "platform/report/reportsource.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// The pattern alone would accept an empty string, "," or ".", so a 0 or # is required as well.
// "#,##0.00" is a number format; "yyyy-MM-dd" is not and is used as a date pattern.
bool isNumberFormat(const QString &format)
{
    static const QRegularExpression pattern(R"(^[#,0]*(\.[0#]*)?$)");
    return pattern.match(format).hasMatch() && (format.contains('0') || format.contains('#'));
}

QString formatNumber(double value, const QString &format)
{
    const qsizetype point = format.indexOf('.');
    const QString integerPattern = point < 0 ? format : format.left(point);
    const QString decimalPattern = point < 0 ? QString() : format.mid(point + 1);
    const int maxDecimals = int(decimalPattern.size());
    const int minDecimals = int(decimalPattern.count('0'));
    const int minDigits = int(integerPattern.count('0'));

    // Rounds to the longest decimal part allowed; the loop below then drops zeros that stand for
    // #. With "0.###", 2.5 becomes "2.500" and then "2.5".
    QString digits = QString::number(std::fabs(value), 'f', maxDecimals);
    QString integer = digits.section('.', 0, 0);
    QString decimals = digits.section('.', 1);
    while (decimals.size() > minDecimals && decimals.endsWith('0'))
        decimals.chop(1);
    // Without a 0 before the point, a zero integer part disappears: 0.5 in "#.00" gives ".50".
    if (integer == QLatin1String("0") && minDigits == 0)
        integer.clear();
    while (integer.size() < minDigits)
        integer.prepend('0');
    if (integerPattern.contains(',')) {
        // Works from the right, so an inserted comma does not shift the places still to come:
        // 1234567 becomes 1234,567 and then 1,234,567.
        for (qsizetype i = integer.size() - 3; i > 0; i -= 3)
            integer.insert(i, ',');
    }
    QString text = decimals.isEmpty() ? integer : integer + '.' + decimals;
    if (text.isEmpty())
        text = QStringLiteral("0");
    // A value that rounds to zero loses its sign: -0.004 in "0.00" gives "0.00".
    const bool zero = !text.contains(QRegularExpression("[1-9]"));
    return value < 0 && !zero ? '-' + text : text;
}

QDateTime dateTimeOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    const QString text = value.toString().trimmed();
    // A text has to match one of these patterns as a whole; the last one takes an hour without a
    // leading zero. If none matches, the result is invalid and the caller shows the text as it is.
    for (const char *pattern : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd H:mm:ss"}) {
        const QDateTime moment = QDateTime::fromString(text, QLatin1String(pattern));
        if (moment.isValid())
            return moment;
    }
    return {};
}

// Numeric texts compare as numbers, so "9" sorts before "10"; only two values that are both not
// numbers compare as text.
bool lessByValue(const QVariant &a, const QVariant &b)
{
    bool aNumber = false, bNumber = false;
    const double x = a.toDouble(&aNumber);
    const double y = b.toDouble(&bNumber);
    if (aNumber && bNumber)
        return x < y;
    if (aNumber != bNumber)
        return aNumber;   // numbers before texts and empty values
    return a.toString() < b.toString();
}

class LayOut
{
public:
    // m_t refers to the object that source points to. Moving the pointer into m_result keeps that
    // object alive for the layout and for the item pointers handed out with it.
    LayOut(std::shared_ptr<const ReportTemplate> source, const ReportLinks &links, QSizeF pageSize)
        : m_t(*source)
    {
        m_result.source = std::move(source);
        // A size with a zero or negative side counts as not given. The fit check uses the size
        // chosen here, which may differ from the template's paper.
        m_result.pageSize = pageSize.isValid() && !pageSize.isEmpty() ? pageSize : m_t.pageSize;
        m_t.checkFits(m_result.pageSize);
        m_master = link(links, m_t.masterLink);
        m_detail = m_t.detailLink.isEmpty() ? nullptr : link(links, m_t.detailLink);
        checkFields();
    }

    // Good for one call, since the result is moved out.
    ReportLayout run()
    {
        indexDetail();
        const int masters = m_master->rowCount();
        // An empty master link still gives one page, laid out with master row -1: literals and
        // page numbers print, fields stay blank.
        for (int m = 0; m < std::max(masters, 1); ++m)
            placeMaster(masters == 0 ? -1 : m);
        // newPage() closes the page before it, so the last page has to be closed here.
        finishPage();
        resolveTexts();
        return std::move(m_result);
    }

private:
    ReportSource *link(const ReportLinks &links, const QString &name)
    {
        ReportSource *source = links.find(name);
        if (!source)
            throw AppError(QStringLiteral("报表模板 %1 用到的数据连接 %2 不存在。").arg(m_t.fileName, name));
        source->open();
        return source;
    }

    static QSet<QString> lowerNames(const ReportSource *source)
    {
        QSet<QString> names;
        for (const QString &name : source->fieldNames())
            names.insert(name.toLower());
        return names;
    }

    void checkFields()
    {
        const QSet<QString> master = lowerNames(m_master);
        const QSet<QString> detail = m_detail ? lowerNames(m_detail) : QSet<QString>();
        auto require = [&](const QSet<QString> &names, const QString &linkName, const QString &field, int line) {
            if (names.contains(field.toLower()))
                return;
            const QString where = line > 0 ? QStringLiteral("第 %1 行").arg(line) : QStringLiteral("<data>");
            throw AppError(QStringLiteral("报表模板 %1 %2：数据连接 %3 没有字段 %4")
                               .arg(m_t.fileName, where, linkName, field));
        };
        if (m_detail) {
            require(master, m_t.masterLink, m_t.key, 0);
            require(detail, m_t.detailLink, m_t.key, 0);
            if (!m_t.order.isEmpty())
                require(detail, m_t.detailLink, m_t.order, 0);
        }
        for (const auto &band : m_t.bands) {
            if (!band)
                continue;
            for (const ReportItem &item : band->items)
                for (const TextPart &part : item.parts)
                    if (part.kind == TextPart::Field) {
                        if (part.fromDetail)
                            require(detail, m_t.detailLink, part.text, item.line);
                        else
                            require(master, m_t.masterLink, part.text, item.line);
                    }
        }
    }

    // Groups the detail rows in one pass, so placeMaster() finds its rows by lookup instead of a
    // scan. Keys compare as text: a numeric 7 and the text "7" belong together.
    void indexDetail()
    {
        if (!m_detail)
            return;
        const int rows = m_detail->rowCount();
        for (int row = 0; row < rows; ++row)
            m_rowsByKey[m_detail->value(row, m_t.key).toString()].append(row);
        if (m_t.order.isEmpty())
            return;
        for (QList<int> &rows : m_rowsByKey) {
            QList<QVariant> keys;
            keys.reserve(rows.size());
            for (int row : rows)
                keys.append(m_detail->value(row, m_t.order));
            // Sorts positions within the group, because keys is indexed by position and not by
            // row. Rows 4, 7, 9 with order values 30, 10, 20 give positions 1, 2, 0 and so rows 7,
            // 9, 4. The stable sort leaves equal values in the link's order.
            QList<int> positions(rows.size());
            std::iota(positions.begin(), positions.end(), 0);
            std::stable_sort(positions.begin(), positions.end(),
                             [&](int a, int b) { return lessByValue(keys[a], keys[b]); });
            QList<int> sorted;
            sorted.reserve(rows.size());
            for (int position : positions)
                sorted.append(rows[position]);
            rows = sorted;
        }
    }

    // The top of the page footer and the limit for the bands above it: 297 mm paper with a 10 mm
    // bottom margin and an 8 mm footer gives 279.
    double bottom() const
    {
        return m_result.pageSize.height() - m_t.margins.bottom() - m_t.bandHeight(BandKind::PageFooter);
    }

    // The tolerance absorbs rounding in the summed heights, so a band that exactly fills the page
    // stays on it.
    bool fits(BandKind kind) const { return m_y + m_t.bandHeight(kind) <= bottom() + 1e-6; }

    // Places a band at a given top and leaves m_y alone, as the page footer needs. It needs a page
    // to append to. Item rectangles are relative to the band and are shifted onto the page here;
    // their texts stay empty until resolveTexts().
    void place(BandKind kind, int masterRow, int detailRow, double top)
    {
        const ReportBand *band = m_t.band(kind);
        if (!band)
            return;
        LaidBand laid;
        laid.kind = kind;
        laid.rect = QRectF(m_t.margins.left(), top, m_result.pageSize.width() - m_t.margins.left()
                                                         - m_t.margins.right(), band->height);
        laid.masterRow = masterRow;
        laid.detailRow = detailRow;
        laid.items.reserve(band->items.size());
        for (const ReportItem &item : band->items)
            laid.items.append(LaidItem{&item, item.rect.translated(laid.rect.topLeft()), {}});
        m_result.pages.last().bands.append(std::move(laid));
    }

    void place(BandKind kind, int masterRow, int detailRow = -1)
    {
        if (!m_t.band(kind))
            return;
        place(kind, masterRow, detailRow, m_y);
        m_y += m_t.bandHeight(kind);
    }

    void newPage(int masterRow)
    {
        // Must come before m_pageMaster changes: the footer being placed shows fields of the
        // master row its page was started for.
        finishPage();
        m_result.pages.append(LaidPage{});
        m_pageMaster = masterRow;
        m_y = m_t.margins.top();
        place(BandKind::PageHeader, masterRow);
    }

    void finishPage()
    {
        if (m_result.pages.isEmpty())
            return;
        place(BandKind::PageFooter, m_pageMaster, -1, bottom());
    }

    void placeMaster(int m)
    {
        // Each master row is a document of its own: it starts a page.
        newPage(m);
        place(BandKind::Master, m);
        place(BandKind::ColumnHeader, m);
        if (m_t.band(BandKind::Detail) && m >= 0) {
            // A master row without detail rows gets an empty list and still prints its other
            // bands.
            const QList<int> rows = m_rowsByKey.value(m_master->value(m, m_t.key).toString());
            for (int row : rows) {
                // Asked once per row: after a break the row is placed on the new page without a
                // second check.
                if (!fits(BandKind::Detail)) {
                    newPage(m);
                    place(BandKind::ColumnHeader, m);
                }
                place(BandKind::Detail, m, row);
            }
        }
        // Moves to a new page whole if it does not fit; that page gets no column header.
        if (m_t.band(BandKind::MasterFooter)) {
            if (!fits(BandKind::MasterFooter))
                newPage(m);
            place(BandKind::MasterFooter, m);
        }
    }

    QString resolve(const ReportItem &item, const LaidBand &band, int page) const
    {
        QString text;
        for (const TextPart &part : item.parts) {
            switch (part.kind) {
            case TextPart::Literal:
                text += part.text;
                break;
            case TextPart::PageNumber:
                text += QString::number(page);
                break;
            case TextPart::PageCount:
                // Counts the pages of the whole report, not those of one master row.
                text += QString::number(m_result.pages.size());
                break;
            case TextPart::Field: {
                const ReportSource *source = part.fromDetail ? m_detail : m_master;
                const int row = part.fromDetail ? band.detailRow : band.masterRow;
                // A row of -1 adds nothing, as for a detail field in a band that has no detail
                // row.
                if (row >= 0)
                    text += formatReportValue(source->value(row, part.text), part.format);
                break;
            }
            }
        }
        return text;
    }

    void resolveTexts()
    {
        for (qsizetype p = 0; p < m_result.pages.size(); ++p)
            for (LaidBand &band : m_result.pages[p].bands)
                for (LaidItem &laid : band.items)
                    if (laid.item->kind == ReportItem::Text)
                        laid.text = resolve(*laid.item, band, int(p + 1));
    }

    const ReportTemplate &m_t;
    ReportLayout m_result;
    ReportSource *m_master = nullptr;
    ReportSource *m_detail = nullptr;
    QHash<QString, QList<int>> m_rowsByKey;
    // Where the next flowing band goes, in millimetres from the top of the paper.
    double m_y = 0;
    int m_pageMaster = -1;
};

}

ReportLayout layOutReport(std::shared_ptr<const ReportTemplate> source, const ReportLinks &links, QSizeF pageSize)
{
    return LayOut(std::move(source), links, pageSize).run();
}

QString formatReportValue(const QVariant &value, const QString &format)
{
    if (value.isNull() || !value.isValid())
        return {};
    if (format.isEmpty()) {
        switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            return NumberToText(value.toDouble());
        case QMetaType::QDate:
            return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        case QMetaType::QDateTime: {
            const QDateTime moment = value.toDateTime();
            // Midnight is taken as a date without a time and shows no time part.
            return moment.toString(moment.time() == QTime(0, 0) ? QStringLiteral("yyyy-MM-dd")
                                                                 : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }
        default:
            return value.toString();
        }
    }
    if (isNumberFormat(format)) {
        bool ok = false;
        // Goes through trimmed text, so a number stored as " 12.5 " is formatted too; a text that
        // is no number comes back unchanged.
        const double number = value.toString().trimmed().toDouble(&ok);
        return ok ? formatNumber(number, format) : value.toString();
    }
    const QDateTime moment = dateTimeOf(value);
    return moment.isValid() ? moment.toString(format) : value.toString();
}
