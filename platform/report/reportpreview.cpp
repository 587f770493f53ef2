/*
 * Shows a report in a dialog from which it can be printed, put on other paper and exported. The
 * preview widget, the print dialog and the page setup dialog work on one printer object, so paper
 * chosen in a dialog is what the next painting sees. Painting comes back from the widget by signal
 * to paintPages, which lays the report out again when the paper has changed. The exports bypass
 * widget and printer and are handed to the report itself.
 */
#include "platform/report/reportpreview.h"

#include "platform/report/report.h"
#include "platform/ui/dialogs.h"

#include <QFileInfo>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

// The report is kept by reference, so it must outlive the dialog.
ReportPreview::ReportPreview(Report &report, QWidget *parent)
    : QDialog(parent), m_report(report), m_printer(QPrinter::HighResolution)
{
    setWindowTitle(QStringLiteral("打印预览 - %1").arg(QFileInfo(report.fileName()).fileName()));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(900, 700);

    m_printer.setFullPage(true);
    // Orientation stays Portrait even for wide paper: 297 x 210 mm already has its width first,
    // and Landscape would swap the sides.
    m_printer.setPageLayout(QPageLayout(QPageSize(report.layout().pageSize, QPageSize::Millimeter),
                                        QPageLayout::Portrait, QMarginsF()));
    m_view = new QPrintPreviewWidget(&m_printer, this);
    m_view->setObjectName("view");
    m_pageLabel = new QLabel(this);

    auto *tools = new QToolBar(this);
    tools->addAction(QStringLiteral("打印"), this, &ReportPreview::printClick);
    tools->addAction(QStringLiteral("页面设置"), this, &ReportPreview::pageSetupClick);
    tools->addAction(QStringLiteral("导出 PDF"), this, &ReportPreview::exportPdfClick);
    tools->addAction(QStringLiteral("导出图片"), this, &ReportPreview::exportImageClick);
    tools->addSeparator();
    tools->addAction(QStringLiteral("首页"), m_view, [this] { m_view->setCurrentPage(1); });
    // Widget pages count from 1; a step past either end is out of range and the widget ignores it.
    tools->addAction(QStringLiteral("上页"), m_view, [this] { m_view->setCurrentPage(m_view->currentPage() - 1); });
    tools->addAction(QStringLiteral("下页"), m_view, [this] { m_view->setCurrentPage(m_view->currentPage() + 1); });
    tools->addAction(QStringLiteral("末页"), m_view, [this] { m_view->setCurrentPage(m_view->pageCount()); });
    tools->addWidget(m_pageLabel);
    tools->addSeparator();
    tools->addAction(QStringLiteral("放大"), m_view, [this] { m_view->zoomIn(); });
    tools->addAction(QStringLiteral("缩小"), m_view, [this] { m_view->zoomOut(); });
    tools->addAction(QStringLiteral("整页"), m_view, [this] { m_view->fitInView(); });
    tools->addAction(QStringLiteral("页宽"), m_view, [this] { m_view->fitToWidth(); });
    tools->addSeparator();
    tools->addAction(QStringLiteral("关闭"), this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tools);
    layout->addWidget(m_view);

    // Connected before updatePreview, which asks for the first painting through paintRequested.
    connect(m_view, &QPrintPreviewWidget::paintRequested, this, &ReportPreview::paintPages);
    connect(m_view, &QPrintPreviewWidget::previewChanged, this, &ReportPreview::showPageNumber);
    m_view->updatePreview();
    showPageNumber();
}

int ReportPreview::pageCount() const
{
    return m_view->pageCount();
}

void ReportPreview::paintPages(QPrinter *printer)
{
    const QSizeF paper = printer->pageLayout().fullRect(QPageLayout::Millimeter).size();
    const QSizeF laid = m_report.layout().pageSize;
    // Half a millimetre is allowed because paper sizes get rounded to points: A4 may come back
    // 209.9 mm wide against 210 and keeps its layout, while A5 is 62 mm narrower and is laid out
    // again.
    if (std::abs(paper.width() - laid.width()) > 0.5 || std::abs(paper.height() - laid.height()) > 0.5)
        m_report.prepare(paper);
    m_report.print(printer);
}

void ReportPreview::showPageNumber()
{
    m_pageLabel->setText(QStringLiteral(" 第 %1 页 / 共 %2 页 ").arg(m_view->currentPage()).arg(m_view->pageCount()));
}

void ReportPreview::printClick()
{
    QPrintDialog dialog(&m_printer, this);
    // The widget prints by emitting paintRequested again, so paper changed in this dialog also
    // passes through paintPages.
    if (dialog.exec() == QDialog::Accepted)
        m_view->print();
}

void ReportPreview::pageSetupClick()
{
    QPageSetupDialog dialog(&m_printer, this);
    if (dialog.exec() == QDialog::Accepted)
        m_view->updatePreview();
}

void ReportPreview::exportPdfClick()
{
    const QString suggested = QFileInfo(m_report.fileName()).completeBaseName() + ".pdf";
    const auto choice = Dialogs::saveFile(QStringLiteral("导出 PDF"), QStringLiteral("PDF 文件 (*.pdf)"), suggested, this);
    if (!choice.fileName.isEmpty())
        m_report.exportPdf(choice.fileName);
}

void ReportPreview::exportImageClick()
{
    static const QStringList suffixes{"png", "jpg", "bmp"};
    const QString suggested = QFileInfo(m_report.fileName()).completeBaseName() + ".png";
    const auto choice = Dialogs::saveFile(QStringLiteral("导出图片"),
                                          QStringLiteral("PNG 图片 (*.png);;JPEG 图片 (*.jpg);;BMP 图片 (*.bmp)"),
                                          suggested, this);
    if (choice.fileName.isEmpty())
        return;
    QString fileName = choice.fileName;
    // A name typed without a suffix takes that of the chosen filter, counted from 1: filter 2
    // turns "bill" into "bill.jpg". An index outside the list gives png.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += '.' + suffixes.value(choice.filterIndex - 1, "png");
    m_report.exportImages(fileName);
}
