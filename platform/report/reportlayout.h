#pragma once

#include "platform/report/reporttemplate.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QVariant>

#include <memory>

class ReportLinks;

// A prepared report as plain data: pages of placed bands whose items carry
// their final text and their position on the page in millimetres.

struct LaidItem
{
    const ReportItem *item = nullptr;   // style and kind; points into the layout's template
    QRectF rect;                        // on the page; a line runs from topLeft() to bottomRight()
    QString text;
};

struct LaidBand
{
    BandKind kind = BandKind::Detail;
    QRectF rect;
    int masterRow = -1;   // -1: no master row (the master link is empty)
    int detailRow = -1;   // detail bands: the row of the detail link
    QList<LaidItem> items;
};

struct LaidPage
{
    QList<LaidBand> bands;
};

struct ReportLayout
{
    std::shared_ptr<const ReportTemplate> source;
    QSizeF pageSize;
    QList<LaidPage> pages;
};

// Reads the links the template names and lays the pages out: each master row
// starts a page; the page header heads every page and the page footer ends it;
// the column header follows the master band and heads every page that carries
// detail rows; the master footer is never split. pageSize overrides the
// template's paper when valid. Throws AppError naming the file.
ReportLayout layOutReport(std::shared_ptr<const ReportTemplate> source, const ReportLinks &links,
                          QSizeF pageSize = {});

// A value as a text item shows it: numbers by a pattern of 0, # and , with an
// optional decimal part ("0.00", "#,##0.00", "0.###"), dates and times by a
// Qt date pattern ("yyyy-MM-dd", "yyyy年M月d日 HH:mm").
QString formatReportValue(const QVariant &value, const QString &format);
