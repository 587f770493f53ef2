#include "platform/ui/datagrid.h"

#include "platform/base/apperror.h"
#include "platform/db/dataset.h"
#include "platform/db/datasetmodel.h"
#include "platform/ui/cellformat.h"
#include "platform/ui/datagridfind.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formbehaviour.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QWheelEvent>

#include <limits>
#include <utility>

namespace {

using Kind = Schema::Kind;

bool isNumeric(Kind kind)
{
    return kind == Kind::Number || kind == Kind::Integer || kind == Kind::AutoId;
}

// Hidden only because another page of its window is in front of the one
// holding it (not closed, nor hidden otherwise), in a window still shown.
bool onPageNotShown(const QWidget *widget)
{
    bool onPage = false;
    for (const QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        if (!w->isHidden())
            continue;
        if (!qobject_cast<const QStackedWidget *>(w->parentWidget()))
            return false;
        onPage = true;
    }
    return onPage && widget->window()->isVisible();
}

} // namespace

// Draws and edits the cells: display formats, tick boxes in the middle of
// their cell, the ellipsis button of the current row, Enter in an editor.
class DataGridDelegate : public QStyledItemDelegate
{
public:
    explicit DataGridDelegate(DataGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget *openEditor() const { return m_editor; }
    QModelIndex editedCell() const { return m_editor ? QModelIndex(m_editedCell) : QModelIndex(); }

    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const int column = index.column();
        if (column < 0 || column >= m_grid->m_columns.size())
            return;
        const DataGrid::Column &definition = m_grid->m_columns.at(column);
        DataSet *dataSet = m_grid->m_dataSet;
        if (dataSet && dataSet->hasField(definition.field)) {
            if (!definition.displayFormat.isEmpty())
                option->text = m_grid->cellText(index.row(), column);
            if (isNumeric(dataSet->fieldKind(definition.field)))
                option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        }
        if (definition.background.isValid())
            option->backgroundBrush = definition.background;
        if (const QColor colour = m_grid->rowTextColour(index.row()); colour.isValid())
            option->palette.setColor(QPalette::Text, colour);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QVariant check = index.data(Qt::CheckStateRole);
        if (check.isValid()) {
            QStyleOptionViewItem item = option;
            initStyleOption(&item, index);
            QStyle *style = item.widget ? item.widget->style() : QApplication::style();
            item.features &= ~QStyleOptionViewItem::HasCheckIndicator;
            style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, item.widget);
            QStyleOptionViewItem box = item;
            box.rect = checkRect(item);
            box.state &= ~QStyle::State_HasFocus;
            box.state |= check.toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
            style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, item.widget);
            return;
        }
        if (!m_grid->isEllipsisCell(index)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QRect button = m_grid->ellipsisRect(index);
        QStyleOptionViewItem text = option;
        text.rect.setRight(button.left() - 1);
        QStyledItemDelegate::paint(painter, text, index);
        QStyleOptionButton face;
        face.initFrom(m_grid);
        face.rect = button;
        face.text = QStringLiteral("…");
        face.state = QStyle::State_Enabled | QStyle::State_Raised;
        m_grid->style()->drawControl(QStyle::CE_PushButton, &face, painter, m_grid);
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        return {m_grid->columnWidth(index.column()), m_grid->rowHeight()};
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        m_editor = editor;
        m_editedCell = index;
        return editor;
    }

    // A refused text waiting in its cell stays as typed while its row is
    // posted (a button took the focus) and shown again.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (editor != m_grid->m_waiting)
            QStyledItemDelegate::setEditorData(editor, index);
    }

    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        if (m_editor == editor)
            m_editor = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
    }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override
    {
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
        if (m_grid->isEllipsisCell(index)) {
            QRect area = editor->geometry();
            area.setRight(m_grid->ellipsisRect(index).left() - 1);
            editor->setGeometry(area);
        }
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        const Qt::ItemFlags flags = model->flags(index);
        if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled))
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        bool toggle = false;
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // Only the row the grid stands on: a click that could not leave
            // the row being edited ticks nothing elsewhere.
            toggle = mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint())
                     && index.row() == m_grid->currentIndex().row();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            toggle = key == Qt::Key_Space || key == Qt::Key_Select;
        }
        if (!toggle)
            return false;
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        if (model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole))
            emit m_grid->checkBoxToggled(index.row(), m_grid->column(index.column()).field);
        return true;
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *editor = qobject_cast<QWidget *>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                const QString field = m_grid->currentField();
                if (m_grid->finishEditing())
                    m_grid->enterKey(field, true);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    static QRect checkRect(const QStyleOptionViewItem &option)
    {
        QStyle *style = option.widget ? option.widget->style() : QApplication::style();
        const int width = style->pixelMetric(QStyle::PM_IndicatorWidth, &option, option.widget);
        const int height = style->pixelMetric(QStyle::PM_IndicatorHeight, &option, option.widget);
        return QStyle::alignedRect(option.direction, Qt::AlignCenter, QSize(width, height), option.rect);
    }

    DataGrid *m_grid;
    mutable QPointer<QWidget> m_editor;
    mutable QPersistentModelIndex m_editedCell;
};

// The footer row, laid over the bottom of the rows and kept in line with the
// columns as they scroll and resize.
class DataGridFooter : public QWidget
{
public:
    explicit DataGridFooter(DataGrid *grid) : QWidget(grid), m_grid(grid) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QPalette &colours = palette();
        painter.fillRect(rect(), colours.button());
        painter.setPen(colours.mid().color());
        painter.drawLine(0, 0, width(), 0);
        const QHeaderView *header = m_grid->horizontalHeader();
        const int offset = m_grid->viewport()->geometry().left() - geometry().left();
        painter.setClipRect(offset, 0, width() - offset, height());
        for (int column : m_grid->visibleColumns()) {
            const QRect cell(offset + header->sectionViewportPosition(column), 0, header->sectionSize(column),
                             height());
            if (cell.right() < offset || cell.left() > width())
                continue;
            painter.setPen(colours.mid().color());
            painter.drawLine(cell.topRight(), cell.bottomRight());
            const DataGrid::Footer kind = m_grid->m_columns.at(column).footer;
            if (kind == DataGrid::Footer::None)
                continue;
            painter.setPen(colours.buttonText().color());
            const Qt::Alignment alignment = kind == DataGrid::Footer::Text ? Qt::AlignLeft : Qt::AlignRight;
            painter.drawText(cell.adjusted(3, 0, -3, 0), alignment | Qt::AlignVCenter,
                             m_grid->footerText(column));
        }
    }

private:
    DataGrid *m_grid;
};

DataGrid::DataGrid(QWidget *parent)
    : QTableView(parent), m_delegate(new DataGridDelegate(this)), m_footer(new DataGridFooter(this))
{
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
    QHeaderView *titles = horizontalHeader();
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setStretchLastSection(false);
    titles->setHighlightSections(false);
    titles->setSectionsClickable(true);
    titles->setSortIndicatorShown(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    applyRowHeight(fontMetrics().height() + 6);
    setRowSelect(true);
    applyEditTriggers();
    m_footer->hide();
    m_findAction = new QAction(QStringLiteral("查找..."), this);
    m_findAction->setObjectName("findAction");
    // Shown in the menu; the key itself reaches the grid (keyPressEvent).
    m_findAction->setShortcut(QKeySequence::Find);
    m_findAction->setShortcutContext(Qt::WidgetShortcut);
    connect(m_findAction, &QAction::triggered, this, &DataGrid::showFindDialog);
    m_menu = new QMenu(this);

    connect(titles, &QHeaderView::sectionClicked, this, &DataGrid::titleClicked);
    connect(titles, &QHeaderView::sectionResized, m_footer, qOverload<>(&QWidget::update));
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    QScrollBar *rowsBar = verticalScrollBar();
    rowsBar->installEventFilter(this);
    connect(rowsBar, &QScrollBar::sliderReleased, this, [this, rowsBar] {
        if (std::exchange(m_dragHeldAtEnd, false))
            rowsBar->setValue(rowsBar->maximum());
    });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (m_dataSet && index.row() == m_dataSet->row())
            emit cellClicked(index.row(), column(index.column()).field);
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (m_dataSet && index.row() == m_dataSet->row())
            emit cellDoubleClicked(index.row(), column(index.column()).field);
    });
    // A modal dialog opened from the grid takes the focus to another window: that is no leaving.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        const auto inGrid = [this](QWidget *widget) { return widget == this || isAncestorOf(widget); };
        if (old && now && inGrid(old) && !inGrid(now) && now->window() == window())
            emit focusLeft();
    });
}

// The order a title click set goes with the grid: the dataset may serve
// another window next, which reads its first screen as the statement orders it.
DataGrid::~DataGrid()
{
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    setModel(nullptr);
    delete m_model;
    m_model = nullptr;
    releaseOrder();
}

void DataGrid::releaseOrder()
{
    if (m_dataSet && !m_sortFields.isEmpty()
        && (m_dataSet->state() == DataSet::State::Browse || m_dataSet->state() == DataSet::State::Inactive)) {
        // A list sorted by the database is read again in its own order; one
        // that cannot be read now stays closed, and its next window opens it.
        try {
            m_dataSet->setOrder({});
        } catch (const AppError &) {
            m_dataSet->close();
        }
    }
    m_sortFields.clear();
}

// ---- Binding -----------------------------------------------------------------

void DataGrid::setDataSet(DataSet *dataSet)
{
    releaseOrder();
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    QItemSelectionModel *oldSelection = selectionModel();
    DataSetModel *oldModel = m_model;
    m_dataSet = dataSet;
    m_model = dataSet ? new DataSetModel(dataSet, this) : nullptr;
    setModel(m_model);
    delete oldSelection;
    delete oldModel;
    m_sortFields.clear();
    horizontalHeader()->setSortIndicatorShown(false);
    if (!m_dataSet)
        return;
    connect(m_model, &DataSetModel::editFailed, this, [this](const QString &message) {
        if (m_committing)
            m_cellRefusal = message;   // told when the editor would close
        else
            Dialogs::message(message, this);
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::applyColumns);
    connect(m_dataSet, &DataSet::currentChanged, this, &DataGrid::followDataSet);
    connect(m_dataSet, &DataSet::reset, this, &DataGrid::footersChanged);
    connect(m_dataSet, &DataSet::rowChanged, this, &DataGrid::footersChanged);
    connect(m_dataSet, &DataSet::rowInserted, this, &DataGrid::footersChanged);
    connect(m_dataSet, &DataSet::rowRemoved, this, &DataGrid::footersChanged);
    setColumns(m_columns);
    followDataSet(m_dataSet->row());
}

DataSet *DataGrid::dataSet() const
{
    return m_dataSet;
}

void DataGrid::setColumns(const QList<Column> &columns)
{
    m_columns = columns;
    if (m_model) {
        QList<DataSetModel::Column> bound;
        for (const Column &c : columns)
            bound.append({c.field, c.title, c.readOnly, c.checkBox, c.number, c.caption});
        m_model->setColumns(bound);
    }
    applyColumns();
}

// Widths and hidden columns as defined; also after each reset of the model.
void DataGrid::applyColumns()
{
    if (!m_model)
        return;
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 1;
    for (int i = 0; i < m_columns.size() && i < m_model->columnCount(); ++i) {
        const Column &c = m_columns.at(i);
        const int whole = c.wholeText.isEmpty()
                              ? 0
                              : fontMetrics().horizontalAdvance(WithWidestDigits(c.wholeText, fontMetrics())) + margins;
        setColumnWidth(i, std::max(c.width, whole));
        QTableView::setColumnHidden(i, c.hidden);
    }
    m_footer->setVisible(hasFooter());
    footersChanged();
    // Laid out once when the events are next processed, not at every reset:
    // a list click reopens three datasets, each closed and opened.
    scheduleDelayedItemsLayout();
}

DataGrid::Column DataGrid::column(int index) const
{
    return index >= 0 && index < m_columns.size() ? m_columns.at(index) : Column{};
}

int DataGrid::columnOf(const QString &field) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void DataGrid::setColumnHidden(const QString &field, bool hidden)
{
    const int index = columnOf(field);
    if (index < 0)
        return;
    m_columns[index].hidden = hidden;
    if (m_model)
        QTableView::setColumnHidden(index, hidden);
    m_footer->update();
}

QList<int> DataGrid::visibleColumns() const
{
    QList<int> shown;
    const QHeaderView *header = horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical >= 0 && logical < m_columns.size() && !header->isSectionHidden(logical))
            shown.append(logical);
    }
    if (header->count() == 0) {   // no dataset bound yet
        for (int i = 0; i < m_columns.size(); ++i) {
            if (!m_columns.at(i).hidden)
                shown.append(i);
        }
    }
    return shown;
}

// ---- Modes -------------------------------------------------------------------

void DataGrid::setRowSelect(bool rows)
{
    setSelectionBehavior(rows ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

bool DataGrid::rowSelect() const
{
    return selectionBehavior() == QAbstractItemView::SelectRows;
}

void DataGrid::setEditing(bool editing)
{
    m_editing = editing;
    applyEditTriggers();
}

void DataGrid::applyEditTriggers()
{
    setEditTriggers(m_editing ? QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                                    | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                              : QAbstractItemView::NoEditTriggers);
}

void DataGrid::setRowHeight(int pixels)
{
    m_rowHeightSet = true;
    applyRowHeight(pixels);
}

void DataGrid::applyRowHeight(int pixels)
{
    m_rowHeight = pixels;
    verticalHeader()->setMinimumSectionSize(pixels);
    verticalHeader()->setDefaultSectionSize(pixels);
    updateGeometries();
}

// Rows follow the font unless a form fixed their height.
void DataGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() != QEvent::FontChange)
        return;
    if (!m_rowHeightSet)
        applyRowHeight(fontMetrics().height() + 6);
    if (std::any_of(m_columns.begin(), m_columns.end(), [](const Column &c) { return !c.wholeText.isEmpty(); }))
        applyColumns();
}

// ---- Footer ------------------------------------------------------------------

bool DataGrid::hasFooter() const
{
    return std::any_of(m_columns.begin(), m_columns.end(),
                       [](const Column &c) { return c.footer != Footer::None; });
}

void DataGrid::setFootersActive(bool active)
{
    m_footersActive = active;
    footersChanged();
}

void DataGrid::footersChanged()
{
    if (!m_footer->isHidden())
        m_footer->update();
}

// Over every row of the statement: while rows are left to read, the
// database counts and sums them, every summed column in one statement. A
// footer the database could not give stays empty (it is painted).
QString DataGrid::footerText(int index) const
{
    const Column definition = column(index);
    if (definition.footer == Footer::Text)
        return definition.footerText;
    if (definition.footer == Footer::None || !m_footersActive || !m_dataSet || !m_dataSet->isActive())
        return {};
    try {
        if (m_dataSet->hasMore()) {
            QStringList summed;
            for (const Column &c : m_columns)
                if (c.footer == Footer::Sum && m_dataSet->hasField(c.field))
                    summed.append(c.field);
            m_dataSet->prepareTotals(summed);
        }
        if (definition.footer == Footer::Count)
            return QString::number(m_dataSet->countAll());
        if (!m_dataSet->hasField(definition.field))
            return {};
        return CellFormat(definition.displayFormat).text(m_dataSet->sum(definition.field));
    } catch (const AppError &) {
        return {};
    }
}

void DataGrid::placeFooter()
{
    if (m_footer->isHidden())
        return;
    const QRect rows = viewport()->geometry();
    const int indicator = verticalHeader()->isHidden() ? 0 : verticalHeader()->width();
    m_footer->setGeometry(rows.left() - indicator, rows.bottom() + 1 - m_rowHeight, rows.width() + indicator,
                          m_rowHeight);
    m_footer->raise();
}

// The footer covers the last pixels of the rows: the scroll range grows by its
// height so that the last row can come into view above it.
void DataGrid::updateGeometries()
{
    QTableView::updateGeometries();
    if (!m_footer->isHidden()) {
        QScrollBar *bar = verticalScrollBar();
        const int needed = verticalHeader()->length() - (viewport()->height() - m_rowHeight);
        if (needed > bar->maximum())
            bar->setRange(0, needed);
    }
    placeFooter();
}

void DataGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    executeDelayedItemsLayout();   // the scroll range of the rows as they are now
    QTableView::scrollTo(index, hint);
    if (!index.isValid() || m_footer->isHidden())
        return;
    const int covered = visualRect(index).bottom() + 1 - (viewport()->height() - m_rowHeight);
    if (covered > 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + covered);
}

// ---- Cells -------------------------------------------------------------------

QString DataGrid::formatted(const QVariant &value, int index) const
{
    return CellFormat(column(index).displayFormat).text(value);
}

QString DataGrid::cellText(int row, int index) const
{
    const QString field = column(index).field;
    if (!m_dataSet || !m_dataSet->isActive() || !m_dataSet->hasField(field))
        return {};
    return formatted(m_dataSet->value(row, field), index);
}

DataGrid::RowTextColour DataGrid::colourByValue(const QString &field, const QHash<QString, QColor> &colours)
{
    return [field, colours](const DataSet &rows, int row) {
        if (!rows.hasField(field))
            return QColor();
        return colours.value(DataSet::textOf(rows.value(row, field)));
    };
}

void DataGrid::setRowTextColour(RowTextColour colour)
{
    m_rowTextColour = std::move(colour);
    viewport()->update();
}

QColor DataGrid::rowTextColour(int row) const
{
    if (!m_rowTextColour || !m_dataSet || !m_dataSet->isActive() || row < 0 || row >= m_dataSet->fetchedCount())
        return {};
    return m_rowTextColour(*m_dataSet, row);
}

QString DataGrid::currentField() const
{
    return column(currentIndex().column()).field;
}

void DataGrid::setCurrentCell(int row, const QString &field)
{
    const int index = columnOf(field);
    if (!m_model || index < 0 || row < 0 || row >= m_model->rowCount())
        return;
    setCurrentIndex(m_model->index(row, index));
}

bool DataGrid::isEllipsisCell(const QModelIndex &index) const
{
    return index.isValid() && column(index.column()).ellipsisButton && index.row() == currentIndex().row();
}

QRect DataGrid::ellipsisRect(const QModelIndex &index) const
{
    const QRect cell = visualRect(index);
    const int width = std::min(m_rowHeight, cell.width() / 2);
    return QRect(cell.right() + 1 - width, cell.top(), width, cell.height());
}

// ---- Cell editor ---------------------------------------------------------------

bool DataGrid::finishEditing()
{
    QWidget *editor = m_delegate->openEditor();
    if (!editor)
        return true;
    QScopedValueRollback finishing(m_finishing, true);
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return m_delegate->openEditor() != editor;
}

void DataGrid::commitData(QWidget *editor)
{
    if (m_telling)
        return;   // the refusal's box took the focus from the editor
    m_cellRefusal.reset();
    QScopedValueRollback committing(m_committing, true);
    QTableView::commitData(editor);
}

// A cell whose text was refused keeps its editor, as a header field keeps the
// focus: the operator is told, the text stays selected and nothing typed next
// lands in another cell. Tab, Enter, a click on another field, an arrow key
// out of the cell or another page brought to the front all come back to it,
// its page in front again. A click on a button, or the focus going to
// another window, leaves the text waiting in its cell untold: a command that
// reads the rows (保存, 打印 ...) commits the cell first and stops on its
// refusal, told once; one that does not (返回, a lookup) is not held up.
void DataGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (m_telling && editor == m_delegate->openEditor())
        return;
    const std::optional<QString> refusal = std::exchange(m_cellRefusal, std::nullopt);
    const QPersistentModelIndex cell = m_delegate->editedCell();
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!refusal || !line || !cell.isValid() || editor != m_delegate->openEditor()) {
        QTableView::closeEditor(editor, hint);
        return;
    }
    const QString typed = line->text();
    QWidget *focus = QApplication::focusWidget();
    // Another page of the window came to the front over the cell's: the
    // focus may be anywhere meanwhile, a button too.
    const bool pagePutAway = onPageNotShown(this);
    if (m_finishing || (focus == editor && !pagePutAway)) {
        takeBackRefused(*refusal, typed);
    } else if (pagePutAway || cell != currentIndex() || (focus && (focus == this || isAncestorOf(focus)))) {
        // The grid is moving on (a click, an arrow key) or its page is being
        // put away: back to the cell, its page in front, once that is over.
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        QTimer::singleShot(0, this, [this, cell, typed, refusal] {
            if (!cell.isValid() || !m_model)
                return;
            ShowPagesOf(this);
            setCurrentIndex(cell);
            if (currentIndex() == cell && edit(cell, AllEditTriggers, nullptr))
                takeBackRefused(*refusal, typed);
        });
    } else if (!focus || focus->window() != window() || qobject_cast<QAbstractButton *>(focus)) {
        // The text waits in its cell, refused again when the operator leaves
        // it or a command commits it.
        m_waiting = editor;
    } else {
        // Told once the focus has moved to the other field, then it comes back.
        QTimer::singleShot(0, this, [this, refusal, typed] { takeBackRefused(*refusal, typed); });
    }
}

void DataGrid::takeBackRefused(const QString &refusal, const QString &typed)
{
    m_waiting = nullptr;
    // Told with the cell in sight: what is typed next goes where it is seen.
    ShowPagesOf(this);
    {
        QScopedValueRollback telling(m_telling, true);
        Dialogs::message(refusal, this);
    }
    if (auto *line = qobject_cast<QLineEdit *>(m_delegate->openEditor())) {
        line->setText(typed);
        line->setFocus(Qt::OtherFocusReason);
        line->selectAll();   // typing replaces it, the arrow keys keep it
    }
}

// ---- Current row -------------------------------------------------------------

std::optional<AppError> DataGrid::postRefusal()
{
    const DataSet::State state = m_dataSet ? m_dataSet->state() : DataSet::State::Inactive;
    if (state != DataSet::State::Edit && state != DataSet::State::Insert)
        return std::nullopt;
    try {
        m_model->submitRow();
    } catch (const AppError &error) {
        return error;
    }
    return std::nullopt;
}

bool DataGrid::postRow()
{
    if (!finishEditing())
        return false;
    const std::optional<AppError> refusal = postRefusal();
    if (refusal)
        Dialogs::message(*refusal, this);
    return !refusal;
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);   // an open editor is committed into the row left
    if (current.isValid())
        m_lastColumn = current.column();
    if (m_following || m_restoring || !m_dataSet || !m_dataSet->isActive() || !current.isValid())
        return;
    if (previous.isValid() && previous.row() != current.row()) {
        const std::optional<AppError> refusal = postRefusal();
        if (refusal) {
            // The edit stays; the grid goes back to its row once the click or key is done.
            const int row = previous.row(), column = previous.column();
            QTimer::singleShot(0, this, [this, row, column, refusal] {
                if (m_model && row < m_model->rowCount()) {
                    QScopedValueRollback restoring(m_restoring, true);
                    setCurrentIndex(m_model->index(row, column));
                }
                Dialogs::message(*refusal, this);
            });
            return;
        }
    }
    if (m_dataSet->row() != current.row()) {
        QScopedValueRollback following(m_following, true);
        try {
            m_dataSet->moveTo(current.row());
        } catch (const AppError &error) {
            Dialogs::message(error, this);
        }
    }
    if (previous.isValid() && previous.column() != current.column())
        emit columnChanged(column(current.column()).field);
}

void DataGrid::followDataSet(int row)
{
    if (m_frozen || m_following || m_restoring || !m_model || row < 0 || row >= m_model->rowCount())
        return;
    if (currentIndex().row() == row)
        return;
    // The dataset has moved on: an open editor must not write into the row it now stands on.
    if (QWidget *editor = m_delegate->openEditor())
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    QScopedValueRollback following(m_following, true);
    int columnIndex = std::clamp(m_lastColumn, 0, std::max(0, m_model->columnCount() - 1));
    if (isColumnHidden(columnIndex)) {
        const QList<int> shown = visibleColumns();
        columnIndex = shown.isEmpty() ? 0 : shown.first();
    }
    setCurrentIndex(m_model->index(row, columnIndex));
}

// ---- Sorting -----------------------------------------------------------------

// A title click sorts by that column, a second click the other way round;
// with Ctrl the column joins the columns already sorted by.
void DataGrid::titleClicked(int section)
{
    if (!column(section).titleSorts)
        return showSortOrder();
    const QString field = column(section).field;
    QStringList fields = m_sortFields;
    bool descending = m_sortDescending;
    const bool adding = QApplication::keyboardModifiers() & Qt::ControlModifier;
    if (adding && !fields.isEmpty()) {
        if (fields.contains(field, Qt::CaseInsensitive))
            descending = !descending;
        else
            fields.append(field);
    } else if (fields.size() == 1 && fields.first().compare(field, Qt::CaseInsensitive) == 0) {
        descending = !descending;
    } else {
        fields = {field};
        descending = false;
    }
    sortBy(fields, descending);
}

void DataGrid::sortByField(const QString &field, Qt::SortOrder order)
{
    sortBy({field}, order == Qt::DescendingOrder);
}

void DataGrid::sortBy(const QStringList &fields, bool descending)
{
    const bool usable = m_dataSet && m_dataSet->isActive()
                        && std::all_of(fields.begin(), fields.end(), [this](const QString &field) {
                               return columnOf(field) >= 0 && m_dataSet->hasField(field);
                           });
    if (usable && postRow()) {
        m_sortFields = fields;
        m_sortDescending = descending;
        try {
            m_dataSet->setOrder(fields, descending);
        } catch (const AppError &error) {
            Dialogs::message(error, this);
        }
    }
    showSortOrder();
}

// The header marks its own guess on a click; it shows the order in force.
void DataGrid::showSortOrder()
{
    QHeaderView *titles = horizontalHeader();
    titles->setSortIndicatorShown(!m_sortFields.isEmpty());
    if (!m_sortFields.isEmpty())
        titles->setSortIndicator(columnOf(m_sortFields.last()),
                                 m_sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// ---- Find --------------------------------------------------------------------

void DataGrid::showFindDialog()
{
    if (!m_findDialog)
        m_findDialog = new DataGridFindDialog(this);
    const Column here = column(currentIndex().column());
    m_findDialog->showFor(here.title.isEmpty() ? here.field : here.title);
}

QString DataGrid::shownText(const QModelIndex &index) const
{
    if (!column(index.column()).displayFormat.isEmpty())
        return cellText(index.row(), index.column());
    return index.data(Qt::DisplayRole).toString();
}

// Rows of a list that fetches as the operator scrolls come in as a search reaches them.
bool DataGrid::fetchTo(int row)
{
    QAbstractItemModel *rows = model();
    if (!rows)
        return false;
    while (row >= rows->rowCount() && rows->canFetchMore({})) {
        const int before = rows->rowCount();
        rows->fetchMore({});
        if (rows->rowCount() == before)
            break;
    }
    return row < rows->rowCount();
}

bool DataGrid::find(const QString &text, bool allColumns, bool backwards)
{
    QAbstractItemModel *rows = model();
    const QList<int> shown = visibleColumns();
    if (!rows || text.isEmpty() || shown.isEmpty())
        return false;
    const QModelIndex here = currentIndex();
    const QList<int> columns = allColumns ? shown : QList<int>{here.isValid() ? here.column() : shown.first()};
    const int n = int(columns.size());
    // The search starts beside the current cell and ends on it.
    const int startRow = here.isValid() ? here.row() : -1;
    const int startSlot = here.isValid() ? std::max(0, int(columns.indexOf(here.column()))) : 0;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    const auto matches = [&](int row, int slot) {
        return shownText(rows->index(row, columns.at(slot))).contains(text, Qt::CaseInsensitive);
    };
    const auto land = [&](int row, int slot) {
        setCurrentIndex(rows->index(row, columns.at(slot)));
        scrollTo(currentIndex());
        return true;
    };
    const int allRows = std::numeric_limits<int>::max();

    if (!backwards) {
        int row = std::max(startRow, 0);
        for (int slot = startRow < 0 ? 0 : startSlot + 1; fetchTo(row); ++row, slot = 0)
            for (; slot < n; ++slot)
                if (matches(row, slot))
                    return land(row, slot);
        for (row = 0; row <= startRow; ++row)
            for (int slot = 0; slot < n && (row < startRow || slot <= startSlot); ++slot)
                if (matches(row, slot))
                    return land(row, slot);
        return false;
    }
    if (startRow < 0)
        fetchTo(allRows);
    int row = startRow < 0 ? rows->rowCount() - 1 : startRow;
    for (int slot = startRow < 0 ? n - 1 : startSlot - 1; row >= 0; --row, slot = n - 1)
        for (; slot >= 0; --slot)
            if (matches(row, slot))
                return land(row, slot);
    if (startRow < 0)
        return false;
    fetchTo(allRows);
    for (row = rows->rowCount() - 1; row >= startRow; --row)
        for (int slot = n - 1; slot >= 0 && (row > startRow || slot >= startSlot); --slot)
            if (matches(row, slot))
                return land(row, slot);
    return false;
}

void DataGrid::setContextMenu(QMenu *menu)
{
    m_formMenu = menu;
}

// ---- Keys, wheel, mouse ------------------------------------------------------

void DataGrid::enterKey(const QString &field, bool wasEditing)
{
    emit enterPressed(field);
    if (m_enterMovesOn)
        moveLikeTab(wasEditing);
}

// Tab goes to the next cell, or to the next row when whole rows are selected;
// coming from an editor it edits the cell it reaches.
void DataGrid::moveLikeTab(bool wasEditing)
{
    if (!m_model)
        return;
    QModelIndex next;
    if (rowSelect()) {
        const QModelIndex here = currentIndex();
        if (here.isValid() && here.row() + 1 < m_model->rowCount())
            next = m_model->index(here.row() + 1, here.column());
    } else {
        next = moveCursor(QAbstractItemView::MoveNext, Qt::NoModifier);
    }
    if (!next.isValid() || next == currentIndex())
        return;
    setCurrentIndex(next);
    if (wasEditing && m_editing && currentIndex() == next && (next.flags() & Qt::ItemIsEditable))
        edit(next);
}

void DataGrid::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Find)) {
        showFindDialog();
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        enterKey(currentField(), false);
        event->accept();
        return;
    case Qt::Key_Tab:
        if (rowSelect() && event->modifiers() == Qt::NoModifier) {
            moveLikeTab(false);
            event->accept();
            return;
        }
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier)
            readToEnd();
        break;
    case Qt::Key_Escape:
        if (m_dataSet && (m_dataSet->state() == DataSet::State::Edit
                          || m_dataSet->state() == DataSet::State::Insert)) {
            // No cell is being edited: what the row holds was confirmed cell by
            // cell. An editor keeps it (stored as when the row is left) and gives
            // up only a row that cannot be stored; elsewhere Esc gives the edit up.
            if (!KeepsEntryOnEscape(window()) || postRefusal())
                m_model->revertRow();
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QTableView::keyPressEvent(event);
}

// The handle dragged to the end of its groove asks for the last row, as
// Ctrl+End does.
void DataGrid::verticalScrollbarValueChanged(int value)
{
    QScrollBar *bar = verticalScrollBar();
    if (value == bar->maximum() && m_pressingRowsBar)
        return;   // a press: the filter sees whether it took the handle once it is handled
    if (value == bar->maximum() && bar->isSliderDown())
        holdDragAtEnd();
    QTableView::verticalScrollbarValueChanged(bar->value());
}

// The drag stays at the end of the rows it brought until the operator lets
// go: the range grows under the slider, which would else keep its old value
// near the top, and the handle shrinks under the pointer, whose further moves
// would place it by where they took the old, long handle, short of the end.
void DataGrid::holdDragAtEnd()
{
    if (!m_model || !m_model->canFetchMore({}))
        return;
    readToEnd();
    executeDelayedItemsLayout();   // the range of every row
    m_dragHeldAtEnd = !m_model->canFetchMore({});
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

// A press can put the handle at the end without a drag: a click the style
// lets jump the handle to the pointer, or a press on a handle already there.
// An arrow or the groove pressed at the end reads on by a screen, as ever.
bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    QScrollBar *bar = verticalScrollBar();
    if (watched != bar)
        return QTableView::eventFilter(watched, event);
    if (event->type() == QEvent::MouseMove && m_dragHeldAtEnd && bar->isSliderDown())
        return true;
    if (event->type() != QEvent::MouseButtonPress || m_pressingRowsBar)
        return false;
    m_dragHeldAtEnd = false;   // a new drag, should the last one's release have gone elsewhere
    {
        const QScopedValueRollback pressing(m_pressingRowsBar, true);
        static_cast<QObject *>(bar)->event(event);
    }
    if (bar->value() == bar->maximum()) {
        if (bar->isSliderDown())
            holdDragAtEnd();
        else
            QTableView::verticalScrollbarValueChanged(bar->value());
    }
    return true;
}

// The last row asked for at once: every row left is read by one statement,
// not screen by screen, each of which would look for its rows again. A read
// that fails is told with the wait cursor gone.
void DataGrid::readToEnd()
{
    if (!m_model || !m_model->canFetchMore({}))
        return;
    std::optional<AppError> failure;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        m_dataSet->fetchAll();
    } catch (const AppError &error) {
        failure = error;
    }
    QApplication::restoreOverrideCursor();
    if (failure)
        Dialogs::message(*failure, this);
}

// Letters typed outside an editor do not jump to a matching row: that would
// scan the rows one by one, and the lists never offered it.
void DataGrid::keyboardSearch(const QString &)
{
}

// One row per notch, as the arrow keys move it.
void DataGrid::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0 || !m_wheelMovesRows) {
        QTableView::wheelEvent(event);
        return;
    }
    m_wheelDelta += delta;
    while (m_wheelDelta >= QWheelEvent::DefaultDeltasPerStep || m_wheelDelta <= -QWheelEvent::DefaultDeltasPerStep) {
        const bool up = m_wheelDelta > 0;
        m_wheelDelta += up ? -QWheelEvent::DefaultDeltasPerStep : QWheelEvent::DefaultDeltasPerStep;
        QKeyEvent key(QEvent::KeyPress, up ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier);
        keyPressEvent(&key);
    }
    event->accept();
}

void DataGrid::mousePressEvent(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    const QModelIndex index = indexAt(position);
    if (event->button() == Qt::LeftButton && isEllipsisCell(index) && ellipsisRect(index).contains(position)) {
        event->accept();
        if (!finishEditing())
            return;
        if (index != currentIndex())
            setCurrentIndex(index);
        emit ellipsisClicked(column(index.column()).field);
        return;
    }
    QTableView::mousePressEvent(event);
}

void DataGrid::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()) : currentIndex();
    emit contextMenuRequested(index.isValid() ? index.row() : -1, column(index.column()).field, event->globalPos());
    m_menu->clear();
    if (m_formMenu && !m_formMenu->isEmpty()) {
        m_menu->addActions(m_formMenu->actions());
        m_menu->addSeparator();
    }
    m_menu->addAction(m_findAction);
    m_menu->popup(event->globalPos());
    event->accept();
}

// ---- Freezing ----------------------------------------------------------------

void DataGrid::beginUpdate()
{
    if (m_frozen++ == 0)
        setUpdatesEnabled(false);
}

void DataGrid::endUpdate()
{
    if (m_frozen == 0 || --m_frozen > 0)
        return;
    setUpdatesEnabled(true);
    if (m_dataSet)
        followDataSet(m_dataSet->row());
    footersChanged();
    viewport()->update();
}
