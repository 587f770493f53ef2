/*
 * Carries a report from template file to output: loadFromFile() fills m_template, prepare() lays
 * it out with the linked data into m_layout, and preview, print and export draw from that layout.
 * The outputs call ready() first, which prepares when needed but otherwise reuses the layout, so
 * data changed since then appear only after another prepare(). AppError is caught here and shown
 * as a message. The two responders are shared by all reports.
 */
#include "platform/report/report.h"

#include "platform/base/apperror.h"
#include "platform/files/outputfile.h"
#include "platform/report/reporteditor.h"
#include "platform/report/reportpainter.h"
#include "platform/report/reportpreview.h"
#include "platform/ui/dialogs.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>

namespace {
Report::PreviewResponder previewResponder;
Report::DesignResponder designResponder;
}

// The links are kept by reference and must outlive the report.
Report::Report(const ReportLinks &links)
    : m_links(links)
{
}

bool Report::loadFromFile(const QString &fileName)
{
    m_fileName = fileName;
    // Everything of the previous report goes before the new file is read, so a failed load leaves
    // no old pages to print.
    m_template.reset();
    m_layout = {};
    m_prepared = false;
    try {
        m_template = std::make_shared<const ReportTemplate>(loadReportTemplate(fileName));
        return true;
    } catch (const AppError &error) {
        Dialogs::message(error);
        return false;
    }
}

bool Report::prepare(QSizeF paper)
{
    if (!m_template)
        return false;
    try {
        m_layout = layOutReport(m_template, m_links, paper);
        m_prepared = true;
        return true;
    } catch (const AppError &error) {
        // A layout from an earlier prepare() is dropped too; the next output then tries again
        // instead of showing old data.
        m_layout = {};
        m_prepared = false;
        Dialogs::message(error);
        return false;
    }
}

bool Report::ready()
{
    return m_prepared || prepare();
}

void Report::showPreview(QWidget *parent)
{
    if (!ready())
        return;
    if (previewResponder) {
        previewResponder(*this);
        return;
    }
    ReportPreview preview(*this, parent);
    preview.exec();
}

bool Report::print(QPrinter *printer)
{
    if (!ready())
        return false;
    try {
        printReport(m_layout, printer);
        return true;
    } catch (const AppError &error) {
        Dialogs::message(error);
        return false;
    }
}

bool Report::exportPdf(const QString &fileName)
{
    if (!ready())
        return false;
    try {
        writeReportPdf(m_layout, fileName);
        return true;
    } catch (const AppError &error) {
        Dialogs::message(error);
        return false;
    }
}

bool Report::exportImages(const QString &fileName, int dpi)
{
    if (!ready())
        return false;
    const QFileInfo info(fileName);
    const QString suffix = info.suffix().toLower();
    // The lower-cased suffix serves as the format name, so "out.PNG" is accepted like "out.png".
    const QByteArray format = suffix.toLatin1();
    if (!QImageWriter::supportedImageFormats().contains(format)) {
        Dialogs::message(QStringLiteral("无法导出图片 %1：不支持的图片格式。").arg(fileName));
        return false;
    }
    // completeBaseName() cuts at the last dot only: "a.b.png" with two pages becomes "a.b_1.png"
    // and "a.b_2.png".
    const QString stem = info.path() + '/' + info.completeBaseName();
    QStringList names;
    for (int page = 0; page < pageCount(); ++page)
        names.append(pageCount() == 1 ? fileName : QStringLiteral("%1_%2.%3").arg(stem).arg(page + 1).arg(suffix));
    // All pages or none: an old page is replaced only once every new one is written.
    try {
        OutputFiles files(names);
        for (int page = 0; page < pageCount(); ++page) {
            files.write([&](OutputFile &file) {
                // Encoded in memory, then written: Qt's PNG writer that meets a
                // refused write gives up without freeing its table of rows.
                QByteArray encoded;
                QBuffer buffer(&encoded);
                buffer.open(QIODevice::WriteOnly);
                if (!QImageWriter(&buffer, format).write(pageImage(page, dpi)))
                    file.fail(QStringLiteral("图片无法生成"));
                file.put(encoded);
            });
        }
        // Must stay after the loop: an AppError on any page then skips it, and the old files are
        // kept.
        files.commit();
    } catch (const AppError &error) {
        Dialogs::message(error);
        return false;
    }
    return true;
}

// Draws from the current layout and does not prepare one, unlike the outputs above.
QImage Report::pageImage(int page, int dpi) const
{
    return renderReportPage(m_layout, page, dpi);
}

void Report::design(const QString &fileName, QWidget *parent)
{
    if (designResponder) {
        designResponder(fileName);
        return;
    }
    // The editor works on the file, not on this report: a template loaded here stays as it was
    // until loadFromFile() is called again.
    ReportEditor editor(fileName, m_links, parent);
    editor.exec();
}

void Report::setPreviewResponder(PreviewResponder responder)
{
    previewResponder = std::move(responder);
}

void Report::setDesignResponder(DesignResponder responder)
{
    designResponder = std::move(responder);
}
