#pragma once

#include "platform/report/reportlayout.h"
#include "platform/report/reportsource.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class QPrinter;
class QWidget;

// The report of a printing window: load a template, prepare it from the
// report links, preview, print, export, or open the template editor.
// Every failure shows its message (naming the template or the file) through
// Dialogs and returns false; the program goes on.
class Report
{
public:
    explicit Report(const ReportLinks &links = ReportLinks::global());

    // A missing or broken template leaves the report empty, so that nothing
    // stale is previewed.
    bool loadFromFile(const QString &fileName);
    bool isLoaded() const { return m_template != nullptr; }
    QString fileName() const { return m_fileName; }   // of the last load

    // Reads the links afresh and lays the pages out, on the template's paper
    // unless another is given. False when nothing is loaded (silently: the
    // load already told why) or the data cannot be laid out.
    bool prepare(QSizeF paper = {});
    bool isPrepared() const { return m_prepared; }
    const ReportLayout &layout() const { return m_layout; }
    int pageCount() const { return int(m_layout.pages.size()); }

    // Modal preview with print, page setup, PDF and image export; prepares
    // first when that has not been done.
    void showPreview(QWidget *parent = nullptr);
    bool print(QPrinter *printer);
    bool exportPdf(const QString &fileName);
    // One file per page: the name as given for a single page, otherwise
    // name_1.ext, name_2.ext ... The format follows the extension (png, jpg, bmp).
    // All pages or none: an old page file is replaced only once every page is written.
    bool exportImages(const QString &fileName, int dpi = 150);
    QImage pageImage(int page, int dpi = 150) const;

    // The template editor on a template file (created when it is missing),
    // previewing it over the same links.
    void design(const QString &fileName, QWidget *parent = nullptr);

    // Tests stand in for the operator at the modal preview and editor: while a
    // responder is set, it is called in place of the window.
    using PreviewResponder = std::function<void(Report &)>;
    using DesignResponder = std::function<void(const QString &fileName)>;
    static void setPreviewResponder(PreviewResponder responder);
    static void setDesignResponder(DesignResponder responder);

private:
    bool ready();

    const ReportLinks &m_links;
    QString m_fileName;
    std::shared_ptr<const ReportTemplate> m_template;
    ReportLayout m_layout;
    bool m_prepared = false;
};
