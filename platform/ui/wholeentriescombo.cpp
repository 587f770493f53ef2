#include "platform/ui/wholeentriescombo.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHash>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

WholeEntriesComboBox::WholeEntriesComboBox(QWidget *parent)
    : QComboBox(parent)
{
    watch(model());
}

void WholeEntriesComboBox::setModel(QAbstractItemModel *entries)
{
    QComboBox::setModel(entries);
    watch(entries);
}

void WholeEntriesComboBox::watch(QAbstractItemModel *entries)
{
    for (const QMetaObject::Connection &connection : std::as_const(m_watching))
        disconnect(connection);
    m_widestRow = -1;
    const auto changed = [this] { m_widestRow = -1; };
    m_watching = {connect(entries, &QAbstractItemModel::rowsInserted, this, changed),
                  connect(entries, &QAbstractItemModel::rowsRemoved, this, changed),
                  connect(entries, &QAbstractItemModel::modelReset, this, changed),
                  connect(entries, &QAbstractItemModel::dataChanged, this, changed),
                  connect(entries, &QAbstractItemModel::layoutChanged, this, changed)};
}

// Laying out thousands of names takes long: each character's advance is
// looked up once, and only the names whose characters add up to as much as
// the widest found so far are laid out whole.
int WholeEntriesComboBox::widestEntryRow() const
{
    const QFontMetrics metrics(view()->font());
    QHash<QChar, int> advances;
    QList<std::pair<int, int>> estimates;   // the characters' sum, the row
    estimates.reserve(count());
    for (int row = 0; row < count(); ++row) {
        int sum = 0;
        for (const QChar c : itemText(row)) {
            auto advance = advances.find(c);
            if (advance == advances.end())
                advance = advances.insert(c, metrics.horizontalAdvance(c));
            sum += *advance;
        }
        estimates.append({sum, row});
    }
    std::sort(estimates.begin(), estimates.end(), std::greater<>());
    int widest = -1, widestRow = -1;
    for (const auto &[sum, row] : estimates) {
        if (sum < widest)
            break;
        if (const int width = metrics.horizontalAdvance(itemText(row)); width > widest) {
            widest = width;
            widestRow = row;
        }
    }
    return widestRow;
}

int WholeEntriesComboBox::wholeEntriesWidth()
{
    if (m_widestRow < 0 || m_widestRow >= count())
        m_widestRow = widestEntryRow();
    if (m_widestRow < 0)
        return 0;
    // The delegate adds its margins (and a menu-style list its check room) to
    // the widest text.
    QStyleOptionViewItem option;
    option.initFrom(view());
    option.font = view()->font();
    const QModelIndex widest = model()->index(m_widestRow, modelColumn(), rootModelIndex());
    int width = std::max(view()->itemDelegateForIndex(widest)->sizeHint(option, widest).width(),
                         QFontMetrics(view()->font()).horizontalAdvance(itemText(m_widestRow)));
    width += 2 * view()->frameWidth();
    if (count() > maxVisibleItems())
        width += view()->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view()->verticalScrollBar());
    return width;
}

void WholeEntriesComboBox::showPopup()
{
    if (const QScreen *where = screen()) {
        // The list's frame around the view stays on the screen too.
        const QWidget *container = view()->parentWidget();
        QMargins around = container->contentsMargins();
        if (container->layout())
            around += container->layout()->contentsMargins();
        view()->setMinimumWidth(
            std::min(wholeEntriesWidth(), where->availableGeometry().width() - around.left() - around.right()));
    }
    // Qt moves a list wider than the room right of the box to the left.
    QComboBox::showPopup();
}
