/*
 * A dialog for editing a template as text beside a live preview of its pages. Typing restarts a
 * short timer, whose timeout calls refresh(): it parses the text, lays it out over the links and
 * asks the preview to repaint, which comes back through paintPages(). m_parses and m_problem carry
 * the outcome of the last refresh to save(), which refuses text that does not parse but accepts a
 * template whose data cannot be laid out. m_layout holds the last layout that succeeded.
 */
#include "platform/report/reporteditor.h"

#include "platform/base/apperror.h"
#include "platform/files/outputfile.h"
#include "platform/report/reportpainter.h"
#include "platform/ui/dialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Where a new template starts.
const char *NewTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<report>
  <page width="210" height="297" left="10" top="10" right="10" bottom="10"/>
  <data master="qkhdb_s" detail="qdddb_s" key="zdjh" order="ixh"/>
  <font family="WenQuanYi Zen Hei" size="10"/>
  <band kind="pageHeader" height="10">
  </band>
  <band kind="detail" height="6">
  </band>
  <band kind="pageFooter" height="8">
    <text x="0" y="1" w="190" h="6" align="center">第 {#page} 页 共 {#pages} 页</text>
  </band>
</report>
)";

}

ReportEditor::ReportEditor(const QString &fileName, const ReportLinks &links, QWidget *parent)
    : QDialog(parent), m_fileName(fileName), m_links(links), m_printer(QPrinter::HighResolution)
{
    setWindowTitle(QStringLiteral("报表设计 - %1").arg(QFileInfo(fileName).fileName()));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1200, 800);

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName("textEdit");
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Full page puts the origin at the corner of the paper instead of the printable area.
    m_printer.setFullPage(true);
    m_view = new QPrintPreviewWidget(&m_printer, this);
    m_view->setObjectName("view");
    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_save = new QPushButton(QStringLiteral("保存"), this);
    m_close = new QPushButton(QStringLiteral("关闭"), this);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(m_text);
    splitter->addWidget(m_view);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_status, 1);
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly)) {
        m_text->setPlainText(QString::fromUtf8(file.readAll()));
    } else {
        m_text->setPlainText(QString::fromUtf8(NewTemplate));
        // setPlainText() leaves the document unmodified; marking it makes done() offer to save the
        // starting text even if nothing was typed.
        m_text->document()->setModified(true);
    }
    if (!QFileInfo::exists(fileName))
        Dialogs::message(QStringLiteral("报表模板 %1 不存在，保存时将新建。").arg(fileName), this);
    else if (file.error() != QFileDevice::NoError)
        Dialogs::message(QStringLiteral("报表模板 %1 无法读取：%2").arg(fileName, file.errorString()), this);

    m_pause.setSingleShot(true);
    // Each change starts the 400 ms again, so the layout runs once typing pauses and not at every
    // key.
    m_pause.setInterval(400);
    connect(&m_pause, &QTimer::timeout, this, &ReportEditor::refresh);
    // Connected after the text was filled in, so loading does not start the timer; the refresh()
    // at the end draws the first preview.
    connect(m_text, &QPlainTextEdit::textChanged, &m_pause, qOverload<>(&QTimer::start));
    connect(m_view, &QPrintPreviewWidget::paintRequested, this, &ReportEditor::paintPages);
    connect(m_save, &QPushButton::clicked, this, &ReportEditor::save);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    refresh();
}

int ReportEditor::pageCount() const
{
    return m_view->pageCount();
}

void ReportEditor::refresh()
{
    // save() also calls this directly, and a timer still running would repeat the work.
    m_pause.stop();
    m_parses = false;
    try {
        auto parsed = std::make_shared<const ReportTemplate>(
            parseReportTemplate(m_text->toPlainText().toUtf8(), m_fileName));
        // Set between the two steps that can throw: a parse error leaves it false, a layout error
        // leaves it true with m_problem filled.
        m_parses = true;
        m_layout = layOutReport(parsed, m_links);
        m_problem.clear();
        m_status->setText(QStringLiteral("共 %1 页").arg(m_layout.pages.size()));
    } catch (const AppError &error) {
        m_problem = error.message();
        m_status->setText(m_problem);
    }
    // After a failure the printer keeps the paper of the last good layout, which is what
    // paintPages() still draws.
    if (m_problem.isEmpty())
        m_printer.setPageLayout(QPageLayout(QPageSize(m_layout.pageSize, QPageSize::Millimeter),
                                            QPageLayout::Portrait, QMarginsF()));
    m_view->updatePreview();
}

void ReportEditor::paintPages(QPrinter *printer)
{
    // A text that does not parse keeps showing the last good layout.
    if (!m_layout.pages.isEmpty())
        printReport(m_layout, printer);
}

bool ReportEditor::save()
{
    // The last keystrokes may still be waiting for the timer, so the text is checked as it stands
    // now.
    refresh();
    // Data that do not suit the template (nothing staged yet) do not stop the save.
    if (!m_parses) {
        Dialogs::message(QStringLiteral("模板有错误，未保存：\n%1").arg(m_problem), this);
        return false;
    }
    try {
        OutputFile file(m_fileName);
        file.put(m_text->toPlainText().toUtf8());
        file.commit();
    } catch (const AppError &error) {
        Dialogs::message(QStringLiteral("报表模板没有保存。") + error.message(), this);
        return false;
    }
    // Cleared only after the commit, so that after a failed save closing still asks.
    m_text->document()->setModified(false);
    // Replaces the page count or problem that refresh() put there; a layout problem is shown along
    // with the news that the file was saved.
    m_status->setText(m_problem.isEmpty() ? QStringLiteral("已保存，共 %1 页").arg(m_layout.pages.size())
                                          : QStringLiteral("已保存。%1").arg(m_problem));
    return true;
}

// The close button arrives here through reject(). Answering yes and failing to save keeps the
// dialog open with the text; answering no closes it and drops the changes.
void ReportEditor::done(int result)
{
    if (m_text->document()->isModified() && Dialogs::question(QStringLiteral("报表模板已修改，是否保存？"), this)
        && !save())
        return;
    QDialog::done(result);
}
