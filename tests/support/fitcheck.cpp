/*
 * Finds texts that are too wide for the place they are drawn in. CutTexts walks the window's
 * widgets and hands each to the check for its kind, which works out the width the text needs, with
 * the style's margins, and the width it has. Both go to a shared Cuts object, which keeps a line
 * for each text that needs more than it has; an exact fit passes.
 */
#include "fitcheck.h"

#include "platform/ui/datagrid.h"
#include "platform/ui/windowtitles.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegion>
#include <QStyle>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>

namespace {

// A caption as drawn: "&&" shows one ampersand, a lone "&" marks the shortcut.
QString shown(QString text)
{
    // The placeholder keeps a doubled ampersand from being removed with the single ones: "&Save &&
    // E&xit" ends as "Save & Exit".
    text.replace("&&", QChar(0x1));
    text.remove('&');
    text.replace(QChar(0x1), '&');
    return text;
}

int widest(const QFontMetrics &metrics, const QString &text)
{
    // Line breaks split a caption, so its longest line decides; an empty text gives 0.
    int width = 0;
    for (const QString &line : text.split('\n'))
        width = qMax(width, metrics.horizontalAdvance(line));
    return width;
}

// The part of a widget its window shows: parents and siblings on top hide the rest.
int room(const QWidget *widget)
{
    // The visible region is empty for a widget not on screen, as in a window not yet shown; its
    // full width is used then.
    const QRect visible = widget->visibleRegion().boundingRect();
    return visible.isEmpty() ? widget->width() : visible.width();
}

class Cuts
{
public:
    void check(const QWidget *widget, const QString &text, int needed, int available)
    {
        if (needed > available)
            m_lines << QStringLiteral("%1 %2 \"%3\": %4 > %5")
                           .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), text)
                           .arg(needed)
                           .arg(available);
    }
    QStringList lines() const { return m_lines; }

private:
    QStringList m_lines;
};

void checkLabel(Cuts &cuts, const QLabel *label)
{
    // Wrapped text adapts to the width, and rich text would be measured with its tags, so neither
    // is checked.
    if (label->wordWrap() || label->text().isEmpty() || Qt::mightBeRichText(label->text()))
        return;
    // A negative indent means that the label chooses one itself; it counts as 0 here.
    const int margins = 2 * label->margin() + qMax(label->indent(), 0);
    cuts.check(label, label->text(), widest(label->fontMetrics(), shown(label->text())) + margins,
               qMin(label->contentsRect().width(), room(label)));
}

void checkButton(Cuts &cuts, const QAbstractButton *button)
{
    const QString text = shown(button->text());
    if (text.isEmpty())
        return;
    // Such a button draws its icon alone, so its text cannot be cut.
    if (auto *tool = qobject_cast<const QToolButton *>(button); tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
        return;
    const QStyle *style = button->style();
    int extra = 0;
    // Check boxes and radio buttons are buttons too, so they are tested before the general case.
    // They need room for the indicator and its gap, others for the margin, two frame edges and the
    // icon, if there is one.
    if (qobject_cast<const QCheckBox *>(button))
        extra = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button)
                + style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button);
    else if (qobject_cast<const QRadioButton *>(button))
        extra = style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, button)
                + style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, button);
    else
        extra = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button)
                + 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button)
                + (button->icon().isNull() ? 0 : button->iconSize().width() + 4);
    cuts.check(button, text, widest(button->fontMetrics(), text) + extra, room(button));
}

void checkGroup(Cuts &cuts, const QGroupBox *group)
{
    const QString title = shown(group->title());
    if (title.isEmpty())
        return;
    QFont font = group->font();
    // Fixed allowances: a title 100 wide needs 116, or 136 when the group has a check mark.
    const int indicator = group->isCheckable() ? 20 : 0;
    cuts.check(group, title, QFontMetrics(font).horizontalAdvance(title) + indicator + 16, room(group));
}

void checkLineEdit(Cuts &cuts, const QLineEdit *edit)
{
    // In the other echo modes the field does not plainly show its text, so the width of text()
    // would say nothing.
    if (edit->text().isEmpty() || edit->echoMode() != QLineEdit::Normal)
        return;
    const int frame = edit->hasFrame() ? 2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) : 0;
    const QMargins margins = edit->textMargins();
    // A text 100 wide in a frame of 1, with no text margins, needs 100 + 2 + 4 + 1 = 107.
    const int needed = edit->fontMetrics().horizontalAdvance(edit->text()) + frame + 4 + 1 + margins.left()
                       + margins.right();
    cuts.check(edit, edit->text(), needed, room(edit));
}

// The texts of the rows on screen, each against its column: as a grid
// draws it (display format applied), with the margins of the style.
void checkCells(Cuts &cuts, const QTableView *view)
{
    const QAbstractItemModel *model = view->model();
    const auto *grid = qobject_cast<const DataGrid *>(view);
    // rowAt() gives -1 where no row lies, so a view without rows ends here.
    const int first = view->rowAt(0);
    if (first < 0)
        return;
    // When the rows end above the bottom edge, rowAt() gives -1 and the model's last row is the
    // end. A row partly in view is included.
    int last = view->rowAt(view->viewport()->height() - 1);
    if (last < 0)
        last = model->rowCount() - 1;
    // A focus margin of 2 gives 2 * (2 + 1) + 1 = 7.
    const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 1;
    const QFontMetrics metrics(view->font());
    for (int column = 0; column < model->columnCount(); ++column) {
        if (view->isColumnHidden(column))
            continue;
        const int available = view->columnWidth(column);
        for (int row = first; row <= last; ++row) {
            // A DataGrid supplies the text with its own display format; other views show the
            // model's display role.
            const QString text = grid ? grid->cellText(row, column)
                                      : model->data(model->index(row, column), Qt::DisplayRole).toString();
            // Compared here as well as in check(), so that the description is put together just
            // for cells that are too narrow.
            if (!text.isEmpty() && metrics.horizontalAdvance(text) + margin > available)
                cuts.check(view, QStringLiteral("%1 (row %2, column %3)").arg(text).arg(row).arg(column),
                           metrics.horizontalAdvance(text) + margin, available);
        }
    }
}

void checkColumns(Cuts &cuts, const QTableView *view)
{
    const QHeaderView *header = view->horizontalHeader();
    const QAbstractItemModel *model = view->model();
    // checkCells relies on this test for a model. A view with a hidden header is passed over
    // whole, cells included.
    if (!model || view->horizontalHeader()->isHidden())
        return;
    const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 2;
    const QFontMetrics metrics(header->font());
    // Sections are logical indexes, the same numbers the model uses for its columns, so title and
    // width still belong together after columns are moved.
    for (int section = 0; section < header->count(); ++section) {
        if (header->isSectionHidden(section))
            continue;
        const QString title = model->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
        if (title.isEmpty())
            continue;
        const int needed = widest(metrics, title) + margin;
        const int available = header->sectionSize(section);
        if (needed > available)
            cuts.check(view, QStringLiteral("%1 (column %2)").arg(title).arg(section), needed, available);
    }
    checkCells(cuts, view);
}

}

QStringList CutTexts(QWidget *window)
{
    Cuts cuts;
    // A panel inside another window draws no title bar, so just real windows have their title
    // checked.
    if (window->isWindow() && !window->windowTitle().isEmpty())
        cuts.check(window, window->windowTitle(), TitleWidth(window), window->width());
    for (const QWidget *widget : window->findChildren<QWidget *>()) {
        // isVisibleTo() answers as if the window were shown, so a window still hidden can be
        // checked while pages not in front are skipped. Dialogs that are children of this window
        // have a window() of their own and are left out.
        if (!widget->isVisibleTo(window) || widget->window() != window->window())
            continue;
        // The first matching kind decides. findChildren() also returns the parts inside compound
        // widgets, so the edit field of a spin box is checked as a line edit.
        if (auto *label = qobject_cast<const QLabel *>(widget))
            checkLabel(cuts, label);
        else if (auto *button = qobject_cast<const QAbstractButton *>(widget))
            checkButton(cuts, button);
        else if (auto *group = qobject_cast<const QGroupBox *>(widget))
            checkGroup(cuts, group);
        else if (auto *edit = qobject_cast<const QLineEdit *>(widget))
            checkLineEdit(cuts, edit);
        else if (auto *view = qobject_cast<const QTableView *>(widget))
            checkColumns(cuts, view);
    }
    return cuts.lines();
}
