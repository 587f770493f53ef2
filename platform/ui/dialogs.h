#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class AppError;
class QWidget;

// Every message box, question, prompt and file dialog of the program.
// A responder, when set, answers in place of the modal box (tests set one).
namespace Dialogs {

enum class Kind { Message, Information, Question, Prompt, OpenFile, SaveFile, ShowFolder };

struct Request
{
    Kind kind;
    QString title;
    QString text;      // the message, question, prompt label or dialog caption
    QString initial;   // prompt text, starting folder or suggested file
    QString filter;    // file dialogs: "Name (*.ext);;Other (*.x)"
    bool confirmOverwrite = true;   // a save dialog asks itself before an existing file is chosen
    QString detail{};  // a message's detail, behind the box's details button
};

// Answers: bool for a question; QString for a prompt or a picker (a null
// QVariant cancels); anything for a message. A save dialog takes the file name
// (its filter then follows the extension) or a list of the file name and the
// 1-based filter index.
using Responder = std::function<QVariant(const Request &)>;
void setResponder(Responder responder);

void message(const QString &text, QWidget *parent = nullptr);
// A failure's message as the box's text, its detail (a server's words, the
// statement) behind the details button; the box is no wider than the screen.
void message(const AppError &error, QWidget *parent = nullptr);
void information(const QString &title, const QString &text, QWidget *parent = nullptr);
// Yes/No box titled "询问"; true for Yes.
bool question(const QString &text, QWidget *parent = nullptr);
// The same box under a title of the caller's.
bool question(const QString &title, const QString &text, QWidget *parent);
// OK/Cancel box with the information icon, asked as a Question; true for OK.
bool confirm(const QString &title, const QString &text, QWidget *parent = nullptr);
// A failure shown with the error icon, told as a Message with its own title.
void error(const QString &title, const QString &text, QWidget *parent = nullptr);
std::optional<QString> prompt(const QString &title, const QString &label, const QString &initial = {},
                              bool password = false, QWidget *parent = nullptr);
// Empty when cancelled.
QString openFile(const QString &caption, const QString &filter, const QString &folder = {},
                 QWidget *parent = nullptr);

struct SaveChoice
{
    QString fileName;      // empty when cancelled
    int filterIndex = 1;   // 1-based position of the chosen filter
};
// Without confirmOverwrite the dialog takes an existing file without a
// question, for callers that ask their own.
SaveChoice saveFile(const QString &caption, const QString &filter, const QString &suggested = {},
                    QWidget *parent = nullptr, bool confirmOverwrite = true);
// Opens the folder (or the folder of a file) in the desktop's file manager;
// false when the desktop has none to open it with.
bool showFolder(const QString &path);

}
