#include "platform/ui/windowtitles.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QWidget>

namespace {

// Room for the icon at the left and the close, maximize and minimize buttons.
constexpr int TitleBarRoom = 150;

// A layout that sizes its window (fixed or minimum size, or a message box,
// which fixes its own size from its layout each time it is shown) would undo
// a plain resize: it gets a strut as wide as the title instead.
bool layoutSizesWindow(const QWidget *window)
{
    const QLayout *layout = window->layout();
    return layout
           && (qobject_cast<const QMessageBox *>(window) || layout->sizeConstraint() == QLayout::SetFixedSize
               || layout->sizeConstraint() == QLayout::SetMinimumSize);
}

bool addStrut(QWidget *window, int width)
{
    QLayout *layout = window->layout();
    const QMargins margins = layout->contentsMargins();
    auto *strut = new QSpacerItem(width - margins.left() - margins.right(), 0, QSizePolicy::Fixed,
                                  QSizePolicy::Fixed);
    if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        grid->addItem(strut, grid->rowCount(), 0, 1, qMax(grid->columnCount(), 1));
        return true;
    }
    auto *box = qobject_cast<QBoxLayout *>(layout);
    if (box && (box->direction() == QBoxLayout::TopToBottom || box->direction() == QBoxLayout::BottomToTop)) {
        box->addSpacerItem(strut);
        return true;
    }
    delete strut;
    return false;
}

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
                if (layoutSizesWindow(window)) {
                    if (window->property(StrutWidth).toInt() < needed && addStrut(window, needed))
                        window->setProperty(StrutWidth, needed);
                    window->layout()->activate();
                }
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

private:
    static constexpr const char *StrutWidth = "titleStrutWidth";
};

}

int TitleWidth(const QWidget *window)
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(ShownTitle(window)) + TitleBarRoom;
}

QString ShownTitle(const QWidget *window)
{
    const QString title = window->windowTitle();
    // Without a display name of its own Qt answers the application's name, and appends nothing.
    const QString name = QGuiApplication::applicationDisplayName();
    if (name == QCoreApplication::applicationName() || title.endsWith(name))
        return title;
    return title.isEmpty() ? name : title + QStringLiteral(" \u2014 ") + name;
}

namespace {

QString &programTitle()
{
    static QString title;
    return title;
}

}

void SetProgramTitle(const QString &title)
{
    programTitle() = title;
}

QString ProgramTitle()
{
    return programTitle().isEmpty() ? QCoreApplication::applicationName() : programTitle();
}

void KeepWindowTitlesWhole()
{
    static TitleFitter *fitter = nullptr;
    if (fitter)
        return;
    fitter = new TitleFitter(qApp);
    qApp->installEventFilter(fitter);
}
