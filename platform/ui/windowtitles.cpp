#include "platform/ui/windowtitles.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QWidget>

namespace {

// Room for the icon at the left and the close, maximize and minimize buttons.
constexpr int TitleBarRoom = 150;

class TitleFitter : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *window = static_cast<QWidget *>(watched);
            if (window->isWindow() && !window->windowTitle().isEmpty()
                && !(window->windowFlags() & Qt::FramelessWindowHint)) {
                const int needed = TitleWidth(window);
                if (window->width() < needed) {
                    // A window of a fixed size keeps it, only wider.
                    if (window->maximumWidth() < needed)
                        window->setFixedWidth(needed);
                    window->resize(needed, window->height());
                }
            }
        }
        return false;
    }
};

}

int TitleWidth(const QWidget *window)
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(window->windowTitle()) + TitleBarRoom;
}

void KeepWindowTitlesWhole()
{
    static TitleFitter *fitter = nullptr;
    if (fitter)
        return;
    fitter = new TitleFitter(qApp);
    qApp->installEventFilter(fitter);
}
