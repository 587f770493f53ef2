/*
 * Lets a plain function see and veto the characters typed into a widget. An event filter turns a
 * key press into one character, passes it to the handler by reference and swallows the event if
 * the handler nulls it.
 */
#include "core/KeyPress.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>

namespace {

QChar typedCharacter(const QKeyEvent &event)
{
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar('\r');
    case Qt::Key_Backspace:
        return QChar(8);
    case Qt::Key_Escape:
        return QChar(27);
    default:
        break;
    }
    // Shortcuts such as Ctrl+C yield null, which skips the handler and lets the key through.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return {};
    const QString text = event.text();
    if (text.size() != 1 || !text.at(0).isPrint())
        return {};
    return text.at(0);
}

class KeyPressFilter : public QObject
{
public:
    KeyPressFilter(QWidget *widget, KeyPressHandler handler)
        : QObject(widget), m_handler(std::move(handler))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        QChar key = typedCharacter(*static_cast<QKeyEvent *>(event));
        if (key.isNull())
            return false;
        m_handler(key);
        return key.isNull();
    }

private:
    KeyPressHandler m_handler;
};

}

void OnKeyPress(QWidget *widget, KeyPressHandler handler)
{
    // The widget is the filter's parent and deletes it.
    new KeyPressFilter(widget, std::move(handler));
}
