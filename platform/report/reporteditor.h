#pragma once

#include "platform/report/reportlayout.h"

#include <QDialog>
#include <QPrinter>
#include <QTimer>

class QLabel;
class QPlainTextEdit;
class QPrintPreviewWidget;
class QPushButton;
class ReportLinks;

// The template editor: the template's text beside a live preview over the
// report links (whatever the last print staged), and saving the file.
class ReportEditor : public QDialog
{
    Q_OBJECT

public:
    ReportEditor(const QString &fileName, const ReportLinks &links, QWidget *parent = nullptr);

    QPlainTextEdit *textEdit() const { return m_text; }
    QPrintPreviewWidget *view() const { return m_view; }
    QLabel *statusLabel() const { return m_status; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *closeButton() const { return m_close; }
    int pageCount() const;
    QString problem() const { return m_problem; }   // why the text cannot be previewed; empty when it can

public slots:
    // Parses the text and lays it out again (the text's changes do this after a pause).
    void refresh();
    bool save();
    void done(int result) override;

private:
    void paintPages(QPrinter *printer);

    QString m_fileName;
    const ReportLinks &m_links;
    QPrinter m_printer;
    ReportLayout m_layout;
    QString m_problem;
    bool m_parses = false;
    QTimer m_pause;
    QPlainTextEdit *m_text;
    QPrintPreviewWidget *m_view;
    QLabel *m_status;
    QPushButton *m_save;
    QPushButton *m_close;
};
