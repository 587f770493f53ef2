#pragma once

#include "platform/ui/dialogs.h"

#include <QList>
#include <QStringList>
#include <QVariant>

// Stands in for the operator at every box for as long as it lives: records
// each request and hands out the queued answers in order. A box that needs an
// answer when none is queued gets a cancel (false / null) and is counted as
// unanswered, so a test can tell.
class ScriptedResponder
{
public:
    ScriptedResponder();
    ~ScriptedResponder();

    ScriptedResponder &answer(const QVariant &value);   // queued for the next box that asks
    ScriptedResponder &cancel() { return answer(QVariant()); }

    QList<Dialogs::Request> requests;
    QStringList texts() const;
    QString lastText() const { return requests.isEmpty() ? QString() : requests.last().text; }
    int unanswered = 0;
    bool foldersShown = true;   // what "open this folder" answers: false, a desktop without a file manager
    // A message also comes up as a real box, which takes the focus from the
    // window until the operator's OK, as it does in the program.
    bool messagesTakeTheFocus = false;
    int pendingAnswers() const { return int(m_answers.size()); }

private:
    QList<QVariant> m_answers;
};
