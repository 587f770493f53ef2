#pragma once

#include <QWidget>

class QTextBrowser;

// "软件使用说明": the user guide's pages, read in a window of the program
// where the desktop has no file manager to show the guide's folder.
class TFormczsm : public QWidget
{
    Q_OBJECT

public:
    // `page` is an HTML page of the guide; its links lead to the others.
    TFormczsm(const QString &page, QWidget *owner = nullptr);

    QTextBrowser *Browser1;
};

// The guide's first page in `folder` ("软件使用说明.html", or the first page
// there); empty when the folder holds none.
QString GuidePage(const QString &folder);
