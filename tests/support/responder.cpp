#include "responder.h"

ScriptedResponder::ScriptedResponder()
{
    Dialogs::setResponder([this](const Dialogs::Request &request) -> QVariant {
        requests.append(request);
        if (request.kind == Dialogs::Kind::ShowFolder)
            return QVariant(foldersShown);
        const bool needsAnswer = request.kind != Dialogs::Kind::Message
                                 && request.kind != Dialogs::Kind::Information
                                 && request.kind != Dialogs::Kind::ShowFolder;
        if (!needsAnswer)
            return QVariant(true);
        if (m_answers.isEmpty()) {
            ++unanswered;
            return request.kind == Dialogs::Kind::Question ? QVariant(false) : QVariant();
        }
        return m_answers.takeFirst();
    });
}

ScriptedResponder::~ScriptedResponder()
{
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
