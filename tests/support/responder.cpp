/*
 * Answers the program's dialogs while a ScriptedResponder lives, recording each request before
 * anything else. Only kinds that need a decision take a queued answer; on demand a message also
 * opens a real box that closes itself.
 */
#include "responder.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace {

// The box on the screen, active, then OK'd; the window under it is active
// again, as the window manager makes it.
void showBox(const Dialogs::Request &request)
{
    // A QPointer, since the window may be destroyed while the box's event loop runs.
    const QPointer<QWidget> under = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Information, request.title, request.text, QMessageBox::Ok, under);
    QTimer ok;
    int waited = 0;
    QObject::connect(&ok, &QTimer::timeout, &box, [&box, &waited] {
        // Stops waiting for activation after about a second (200 ticks of 5 ms), so the box closes
        // even where it never becomes active.
        if (box.isActiveWindow() || ++waited > 200)
            box.accept();
    });
    ok.start(5);
    box.exec();
    if (under)
        under->activateWindow();
}

}

ScriptedResponder::ScriptedResponder()
{
    Dialogs::setResponder([this](const Dialogs::Request &request) -> QVariant {
        requests.append(request);
        if (messagesTakeTheFocus && request.kind == Dialogs::Kind::Message)
            showBox(request);
        if (request.kind == Dialogs::Kind::ShowFolder)
            return QVariant(foldersShown);
        const bool needsAnswer = request.kind != Dialogs::Kind::Message
                                 && request.kind != Dialogs::Kind::Information
                                 && request.kind != Dialogs::Kind::ShowFolder;
        if (!needsAnswer)
            return QVariant(true);
        if (m_answers.isEmpty()) {
            ++unanswered;
            // A question is answered no; other kinds get a null value, the same as cancel()
            // queues.
            return request.kind == Dialogs::Kind::Question ? QVariant(false) : QVariant();
        }
        return m_answers.takeFirst();
    });
}

ScriptedResponder::~ScriptedResponder()
{
    // The handler captured this, so it must not outlive the object.
    Dialogs::setResponder({});
}

ScriptedResponder &ScriptedResponder::answer(const QVariant &value)
{
    m_answers.append(value);
    return *this;
}

QStringList ScriptedResponder::texts() const
{
    QStringList all;
    for (const auto &request : requests)
        all.append(request.text);
    return all;
}
