/*
 * Shows a local HTML page in a browser widget that fills its window, and finds the page to start
 * with.
 */
#include "core/czsm.h"

#include <QDir>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

TFormczsm::TFormczsm(const QString &page, QWidget *owner)
    : QWidget(owner, Qt::Window)
{
    setObjectName("Formczsm");
    // The window deletes itself when closed, so a caller's pointer is dead after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("软件使用说明"));
    Browser1 = new QTextBrowser(this);
    Browser1->setObjectName("Browser1");
    // Links to outside addresses go to the desktop's handler.
    Browser1->setOpenExternalLinks(true);
    Browser1->setSource(QUrl::fromLocalFile(page));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Browser1);
    resize(900, 700);
}

QString GuidePage(const QString &folder)
{
    const QDir guide(folder);
    const QString first = QStringLiteral("软件使用说明.html");
    if (guide.exists(first))
        return guide.filePath(first);
    // Sorting by name keeps the fallback page the same on each call.
    const QStringList pages = guide.entryList({"*.html"}, QDir::Files, QDir::Name);
    return pages.isEmpty() ? QString() : guide.filePath(pages.first());
}
