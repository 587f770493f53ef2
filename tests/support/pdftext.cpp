/*
 * Reads a PDF's text by running pdftotext and splitting its output into pages at the form feeds.
 */
#include "pdftext.h"

#include <QProcess>

QStringList pdfPages(const QString &fileName)
{
    QProcess process;
    process.start("pdftotext", {"-layout", "-enc", "UTF-8", fileName, "-"});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split('\f');
    // A form feed ends each page, so two pages split into three pieces, the last one blank.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}
