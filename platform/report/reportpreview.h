#pragma once

#include <QDialog>
#include <QPrinter>

class QLabel;
class QPrintPreviewWidget;
class Report;

// The preview of a prepared report: pages, print, page setup, PDF and image
// export. A new paper from page setup lays the report out again on it.
class ReportPreview : public QDialog
{
    Q_OBJECT

public:
    explicit ReportPreview(Report &report, QWidget *parent = nullptr);

    int pageCount() const;
    QPrintPreviewWidget *view() const { return m_view; }
    QLabel *pageLabel() const { return m_pageLabel; }
    QPrinter *printer() { return &m_printer; }

public slots:
    void printClick();
    void pageSetupClick();
    void exportPdfClick();
    void exportImageClick();

private:
    void paintPages(QPrinter *printer);
    void showPageNumber();

    Report &m_report;
    QPrinter m_printer;
    QPrintPreviewWidget *m_view;
    QLabel *m_pageLabel;
};
