#include "platform/ui/dialogs.h"
#include "platform/ui/windowtitles.h"

#include "platform/base/apperror.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <algorithm>

namespace Dialogs {

namespace {

Responder responder;

// No window of another program shows on these platforms.
bool desktopShowsWindows()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// Whether the freedesktop tools name a program for folders; true where they
// cannot tell (no xdg-mime, no answer in time).
bool folderProgramKnown()
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return true;
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("inode/directory")});
    if (!query.waitForFinished(1000)) {
        query.kill();
        query.waitForFinished(1000);
        return true;
    }
    return query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0
           || !query.readAllStandardOutput().trimmed().isEmpty();
}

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

// Two texts of Qt's file dialog follow neither Qt's translations nor the
// default locale: a folder's type (its catalog has no entry for it) and the
// dates (written in the system's locale, which is "C" under LC_ALL=C.UTF-8).
// The dialog's file model shows them through this proxy, in Chinese.
class ChineseFileColumns : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    enum { TypeColumn = 2, DateColumn = 3 };
    static inline const QString DateFormat = QStringLiteral("yyyy-MM-dd HH:mm");

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role == Qt::DisplayRole && files && index.isValid()) {
            const QModelIndex source = mapToSource(index);
            if (index.column() == TypeColumn && files->isDir(source))
                return QStringLiteral("文件夹");
            if (index.column() == DateColumn)
                return QLocale().toString(files->lastModified(source), DateFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// Qt's own dialog on every desktop, so that it speaks Chinese: a desktop's
// dialog speaks the desktop's language. `start` is a folder or a file in it.
class FileDialog : public QFileDialog
{
public:
    FileDialog(QWidget *parent, const QString &caption, const QString &start, const QString &filter)
        : QFileDialog(owner(parent), caption, start, filter)
    {
        setOption(QFileDialog::DontUseNativeDialog);
        setProxyModel(new ChineseFileColumns(this));
        showDatesWhole();
        if (auto *files = qobject_cast<QFileSystemModel *>(proxyModel()->sourceModel()))
            connect(files, &QFileSystemModel::directoryLoaded, this,
                    [this] { QTimer::singleShot(0, this, &FileDialog::widenToTheColumns); });
    }

    // Qt sizes the date column for its own, shorter dates: it is widened to
    // the dates shown.
    void showDatesWhole()
    {
        auto *files = findChild<QTreeView *>("treeView");
        if (!files)
            return;
        const QString widest = QLocale().toString(QDateTime(QDate(2000, 12, 28), QTime(20, 58)),
                                                  ChineseFileColumns::DateFormat);
        const int margin = 2 * (files->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, files) + 1);
        const int needed = files->fontMetrics().horizontalAdvance(widest) + margin;
        QHeaderView *header = files->header();
        header->resizeSection(ChineseFileColumns::DateColumn,
                              std::max(needed, header->sectionSize(ChineseFileColumns::DateColumn)));
    }

    // The dialog widens until every column of the file list is in view, as
    // far as the screen allows, once a folder's files are in it (Qt sizes the
    // name column then). What the screen cannot show comes off the names: a
    // state Qt saved on a wider screen may hold them wider than this one.
    void widenToTheColumns()
    {
        const auto *files = findChild<QTreeView *>("treeView");
        if (!isVisible() || !files || !files->isVisible())
            return;
        // Room for the scroll bar a long folder shows.
        const QScrollBar *bar = files->verticalScrollBar();
        const int room = files->viewport()->width() - (bar->isVisible() ? 0 : bar->sizeHint().width());
        const int hidden = files->header()->length() - room;
        if (hidden <= 0)
            return;
        const int wider = std::min(width() + hidden, std::max(width(), screen()->availableGeometry().width()));
        if (const int still = hidden - (wider - width()); still > 0) {
            QHeaderView *header = files->header();
            const int fewestNames = files->fontMetrics().horizontalAdvance(QString(16, QChar(0x6587)));
            header->resizeSection(0, std::max(fewestNames, header->sectionSize(0) - still));
        }
        resize(wider, height());
    }

    // The chosen file or folder; empty when cancelled.
    QString choose()
    {
        if (exec() != QDialog::Accepted)
            return {};
        return selectedFiles().value(0);
    }
};

}

void setResponder(Responder r)
{
    responder = std::move(r);
}

void message(const QString &text, QWidget *parent)
{
    if (answer({Kind::Message, ProgramTitle(), text, {}, {}}))
        return;
    QMessageBox::information(owner(parent), ProgramTitle(), text);
}

void message(const AppError &error, QWidget *parent)
{
    const QString title = ProgramTitle();
    Request request{Kind::Message, title, error.message(), {}, {}};
    request.detail = error.detail();
    if (answer(request))
        return;
    // The detail wraps inside the box (anywhere in a long statement), so the
    // box keeps the width its sentence needs.
    QMessageBox box(QMessageBox::Information, title, error.message(), QMessageBox::Ok, owner(parent));
    box.setDetailedText(error.detail());
    box.exec();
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
    FileDialog dialog(parent, caption, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return dialog.choose();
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
    FileDialog dialog(parent, caption, suggested, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !confirmOverwrite);
    const QString fileName = dialog.choose();
    const QString selected = dialog.selectedNameFilter();
    const int index = int(filter.split(";;").indexOf(selected));
    return {fileName, index >= 0 ? index + 1 : filterIndexFor(filter, fileName)};
}

bool showFolder(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    if (auto a = answer({Kind::ShowFolder, {}, folder, {}, {}}))
        return a->toBool();
    if (!desktopShowsWindows())
        return false;
    // Qt only knows that xdg-open started, not that it found a program.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder)) && folderProgramKnown();
}

}
