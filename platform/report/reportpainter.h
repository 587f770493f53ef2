#pragma once

#include "platform/report/reportlayout.h"

#include <QImage>

class QPainter;
class QPrinter;

// Paints pages of a layout. The painter's device gives the resolution;
// (0, 0) is the corner of the paper.
void paintReportPage(QPainter &painter, const ReportLayout &layout, int page);

// Every page of the layout. The printer is set to the layout's paper,
// without margins.
void printReport(const ReportLayout &layout, QPrinter *printer);

// Throws AppError naming the file when it cannot be written.
void writeReportPdf(const ReportLayout &layout, const QString &fileName);

// One page on white, dpi dots per inch.
QImage renderReportPage(const ReportLayout &layout, int page, int dpi);
