/*
 * Draws a small notice window and places it in a screen corner. The constructor builds the labels
 * and the close button; popUp() then works out the position and shows the window. No list of open
 * notices is kept: popUp() looks for them among the application's top-level widgets at each call.
 */
#include "platform/ui/desktoppopup.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolButton>

DesktopPopUp::DesktopPopUp(const QString &text, QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    m_title = new QLabel(this);
    m_title->setObjectName("title");
    QFont titleFont(QStringLiteral("宋体"));
    titleFont.setPointSize(13);
    titleFont.setBold(true);
    m_title->setFont(titleFont);

    m_close = new QToolButton(this);
    m_close->setObjectName("close");
    m_close->setText(QStringLiteral("×"));
    m_close->setAutoRaise(true);
    // WA_DeleteOnClose is not set here, so closing only hides the notice; an owner deletes it,
    // otherwise its creator must.
    connect(m_close, &QToolButton::clicked, this, &QWidget::close);

    m_text = new QLabel(text, this);
    m_text->setObjectName("text");
    QFont textFont(QStringLiteral("宋体"));
    textFont.setPointSize(12);
    m_text->setFont(textFont);
    m_text->setWordWrap(true);
    m_text->setCursor(Qt::PointingHandCursor);
    m_text->installEventFilter(this);

    auto *layout = new QGridLayout(this);
    layout->addWidget(m_title, 0, 0);
    layout->addWidget(m_close, 0, 1, Qt::AlignRight | Qt::AlignTop);
    layout->addWidget(m_text, 1, 0, 1, 2);
    layout->setRowStretch(1, 1);
}

QString DesktopPopUp::title() const
{
    return m_title->text();
}

void DesktopPopUp::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString DesktopPopUp::text() const
{
    return m_text->text();
}

void DesktopPopUp::setText(const QString &text)
{
    m_text->setText(text);
}

void DesktopPopUp::setTextAlignment(Qt::Alignment alignment)
{
    m_text->setAlignment(alignment);
}

void DesktopPopUp::popUp()
{
    QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    int bottom = area.bottom();
    // Ends one pixel above the highest visible notice. In an area of 1920 by 1040 at 0,0, notices
    // of 300 by 100 go to 1620,940 and then 1620,840. This notice is skipped, or a repeated call
    // would stack it above itself.
    for (QWidget *other : QApplication::topLevelWidgets())
        if (other != this && other->isVisible() && qobject_cast<DesktopPopUp *>(other))
            bottom = qMin(bottom, other->geometry().top() - 1);
    move(area.right() - width() + 1, bottom - height() + 1);
    show();
}

void DesktopPopUp::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().bottomLeft());
    gradient.setColorAt(0, QColor(0xdd, 0xea, 0xfb));
    gradient.setColorAt(1, QColor(0x8f, 0xb4, 0xe6));
    painter.fillRect(rect(), gradient);
    painter.setPen(QColor(0x3c, 0x64, 0x9c));
    // drawRect() with this pen reaches one pixel past the given width and height; unadjusted, the
    // right and bottom edges would fall outside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

bool DesktopPopUp::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left release counts as a click. Returning true keeps it from the label; what follows
    // is up to the receiver of textClicked().
    if (watched == m_text && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        emit textClicked();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
