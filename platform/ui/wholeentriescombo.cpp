#include "platform/ui/wholeentriescombo.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

int WholeEntriesComboBox::wholeEntriesWidth() const
{
    const QAbstractItemModel *entries = model();
    const QFontMetrics metrics(view()->font());
    int widestRow = -1;
    int widest = 0;
    for (int row = 0; row < entries->rowCount(rootModelIndex()); ++row) {
        const int width = metrics.horizontalAdvance(itemText(row));
        if (width > widest) {
            widest = width;
            widestRow = row;
        }
    }
    if (widestRow < 0)
        return 0;
    // The delegate adds its margins (and a menu-style list its check room) to
    // the widest text alone.
    QStyleOptionViewItem option;
    option.initFrom(view());
    option.font = view()->font();
    const QModelIndex widestEntry = entries->index(widestRow, modelColumn(), rootModelIndex());
    int width = view()->itemDelegateForIndex(widestEntry)->sizeHint(option, widestEntry).width();
    width = std::max(width, widest);
    width += 2 * view()->frameWidth();
    if (count() > maxVisibleItems())
        width += view()->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view()->verticalScrollBar());
    return width;
}

void WholeEntriesComboBox::showPopup()
{
    const QScreen *where = screen();
    if (!where)
        return QComboBox::showPopup();
    const QRect area = where->availableGeometry();
    // The list's frame around the view stays on the screen too.
    QWidget *container = view()->parentWidget();
    QMargins around = container->contentsMargins();
    if (container->layout())
        around += container->layout()->contentsMargins();
    view()->setMinimumWidth(std::min(wholeEntriesWidth(), area.width() - around.left() - around.right()));
    // Qt moves a list wider than the room right of the box to the left.
    QComboBox::showPopup();
}
