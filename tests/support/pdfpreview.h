#pragma once

#include "pdftext.h"
#include "platform/report/report.h"

#include <QStringList>
#include <QTemporaryDir>

// Stands in for the operator at the preview for as long as it lives: exports
// each prepared report to PDF and reads its pages back.
struct PdfPreview
{
    int shown = 0;
    QStringList pages;
    QTemporaryDir folder;

    PdfPreview()
    {
        Report::setPreviewResponder([this](Report &report) {
            const QString pdf = folder.filePath(QString("preview%1.pdf").arg(++shown));
            pages = report.exportPdf(pdf) ? pdfPages(pdf) : QStringList();
        });
    }
    ~PdfPreview() { Report::setPreviewResponder({}); }
};
