#pragma once

#include <QStringList>

// The text of a PDF as pdftotext -layout reads it, one entry per page; empty
// when it cannot be read. pdftotext closes the blanks between Chinese
// characters up.
QStringList pdfPages(const QString &fileName);
