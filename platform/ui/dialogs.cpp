#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <QUrl>

namespace Dialogs {

namespace {

Responder responder;

QWidget *owner(QWidget *parent)
{
    return parent ? parent : QApplication::activeWindow();
}

std::optional<QVariant> answer(const Request &request)
{
    if (!responder)
        return std::nullopt;
    return responder(request);
}

// 1-based index of the filter whose patterns match the file's extension.
int filterIndexFor(const QString &filter, const QString &fileName)
{
    const QStringList filters = filter.split(";;");
    const QString suffix = QFileInfo(fileName).suffix();
    for (int i = 0; i < filters.size(); ++i) {
        const QRegularExpression patterns(R"(\*\.(\w+))");
        for (auto match = patterns.globalMatch(filters[i]); match.hasNext();)
            if (match.next().captured(1).compare(suffix, Qt::CaseInsensitive) == 0)
                return i + 1;
    }
    return 1;
}

}

void setResponder(Responder r)
{
    responder = std::move(r);
}

void message(const QString &text, QWidget *parent)
{
    if (answer({Kind::Message, QApplication::applicationDisplayName(), text, {}, {}}))
        return;
    QMessageBox::information(owner(parent), QApplication::applicationDisplayName(), text);
}

void information(const QString &title, const QString &text, QWidget *parent)
{
    if (answer({Kind::Information, title, text, {}, {}}))
        return;
    QMessageBox::information(owner(parent), title, text);
}

bool question(const QString &text, QWidget *parent)
{
    return question(QStringLiteral("询问"), text, parent);
}

bool question(const QString &title, const QString &text, QWidget *parent)
{
    if (auto a = answer({Kind::Question, title, text, {}, {}}))
        return a->toBool();
    return QMessageBox::question(owner(parent), title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

bool confirm(const QString &title, const QString &text, QWidget *parent)
{
    if (auto a = answer({Kind::Question, title, text, {}, {}}))
        return a->toBool();
    return QMessageBox::information(owner(parent), title, text, QMessageBox::Ok | QMessageBox::Cancel,
                                    QMessageBox::Ok)
           == QMessageBox::Ok;
}

void error(const QString &title, const QString &text, QWidget *parent)
{
    if (answer({Kind::Message, title, text, {}, {}}))
        return;
    QMessageBox::critical(owner(parent), title, text);
}

std::optional<QString> prompt(const QString &title, const QString &label, const QString &initial,
                              bool password, QWidget *parent)
{
    if (auto a = answer({Kind::Prompt, title, label, initial, {}})) {
        if (a->isNull())
            return std::nullopt;
        return a->toString();
    }
    bool ok = false;
    const QString text = QInputDialog::getText(owner(parent), title, label,
                                               password ? QLineEdit::Password : QLineEdit::Normal,
                                               initial, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

QString openFile(const QString &caption, const QString &filter, const QString &folder, QWidget *parent)
{
    if (auto a = answer({Kind::OpenFile, caption, caption, folder, filter}))
        return a->toString();
    return QFileDialog::getOpenFileName(owner(parent), caption, folder, filter);
}

SaveChoice saveFile(const QString &caption, const QString &filter, const QString &suggested, QWidget *parent,
                    bool confirmOverwrite)
{
    if (auto a = answer({Kind::SaveFile, caption, caption, suggested, filter, confirmOverwrite})) {
        if (a->typeId() == QMetaType::QVariantList) {
            const QVariantList chosen = a->toList();
            return {chosen.value(0).toString(), chosen.value(1).toInt()};
        }
        const QString fileName = a->toString();
        return {fileName, filterIndexFor(filter, fileName)};
    }
    QString selected;
    const QString fileName =
        QFileDialog::getSaveFileName(owner(parent), caption, suggested, filter, &selected,
                                     confirmOverwrite ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite);
    const int index = int(filter.split(";;").indexOf(selected));
    return {fileName, index >= 0 ? index + 1 : filterIndexFor(filter, fileName)};
}

void showFolder(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    if (answer({Kind::ShowFolder, {}, folder, {}, {}}))
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

}
