#pragma once

#include "platform/base/numbertext.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTableView>

#include "platform/base/apperror.h"

#include <functional>
#include <optional>

class DataSet;
class DataSetModel;
class DataGridDelegate;
class DataGridFindDialog;
class DataGridFooter;
class QAction;
class QMenu;

// The data-aware grid of the lists and editors: a table view over a DataSet.
// The dataset's current row and the grid's current row follow each other;
// the indicator column numbers the rows; a title click sorts the loaded rows
// in memory; a footer row shows sums, counts or fixed texts. Rows have one
// fixed height and columns the widths given, so nothing is measured row by
// row however many rows the dataset holds.
class DataGrid : public QTableView
{
    Q_OBJECT

public:
    enum class Footer { None, Sum, Count, Text };
    // Rows a long list reads for its first screen (more than a screen shows);
    // the others are read as the grid scrolls (DataSet::setPageRows).
    static constexpr int ScreenRows = 100;

    // Meant for designated initializers: {.field = "spbh", .title = "商品编号", .width = 90}.
    struct Column
    {
        QString field{};
        QString title{};                // the field name when empty
        int width = 80;                 // pixels
        bool readOnly = false;
        bool hidden = false;
        bool checkBox = false;          // a Boolean field shown as a tick box
        bool ellipsisButton = false;    // a "…" button in the current row's cell: ellipsisClicked
        QString displayFormat{};        // numbers "0.00", "#,##0.00", "0.##"; dates as QDateTime::toString
        Footer footer = Footer::None;
        QString footerText{};           // shown when footer is Text, e.g. "合计:"
        QColor background{};            // a highlighted column; invalid: the usual background
        bool titleSorts = true;         // a click on its title sorts by it
        std::optional<NumberRule> number{};   // what a number typed into the cell must be
        // The widest text the column shows (a document number of its kind):
        // the column is made at least wide enough for it, in the grid's font,
        // each digit in it counting as the font's widest digit.
        QString wholeText{};
        // What a message calls the column, where its title alone would not
        // tell it from a column of another grid ("其他费用的金额"); the title when empty.
        QString caption{};

        QString messageCaption() const
        {
            if (!caption.isEmpty())
                return caption;
            return title.isEmpty() ? field : title;
        }
    };

    // The text colour of every cell of a row, from the row's values (`row`
    // is a visible row of `rows`); an invalid colour keeps the usual one.
    using RowTextColour = std::function<QColor(const DataSet &rows, int row)>;
    // Rows coloured by the text of one field: the colour its value maps to.
    static RowTextColour colourByValue(const QString &field, const QHash<QString, QColor> &colours);

    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    void setDataSet(DataSet *dataSet);
    DataSet *dataSet() const;

    void setColumns(const QList<Column> &columns);
    QList<Column> columns() const { return m_columns; }
    Column column(int index) const;
    int columnOf(const QString &field) const;     // -1 when no column shows the field
    void setColumnHidden(const QString &field, bool hidden);
    // The shown columns, left to right.
    QList<int> visibleColumns() const;

    // List mode selects whole rows; edit mode selects cells and edits them in place.
    void setRowSelect(bool rows);
    bool rowSelect() const;
    void setEditing(bool editing);
    bool editing() const { return m_editing; }
    // Enter moves on like Tab (the default); either way enterPressed is signalled first.
    void setEnterMovesOn(bool movesOn) { m_enterMovesOn = movesOn; }
    bool enterMovesOn() const { return m_enterMovesOn; }
    // Each wheel notch moves the current row by one (the default), or the
    // wheel scrolls the view as any table's does.
    void setWheelMovesRows(bool movesRows) { m_wheelMovesRows = movesRows; }
    // Fixes the height of every row; otherwise it follows the font.
    void setRowHeight(int pixels);
    int rowHeight() const { return m_rowHeight; }

    // Sums and counts are computed only while footers are active; lists switch
    // them off while they reload.
    void setFootersActive(bool active);
    bool footersActive() const { return m_footersActive; }
    bool hasFooter() const;
    QString footerText(int column) const;

    // A cell as the grid shows it (display format applied).
    QString cellText(int row, int column) const;

    void setRowTextColour(RowTextColour colour);
    // The colour the row's text is drawn in; invalid: the usual one.
    QColor rowTextColour(int row) const;

    QString currentField() const;
    void setCurrentCell(int row, const QString &field);
    // Posts the row being edited; on failure tells the operator, keeps the
    // edit and returns false.
    bool postRow();
    // Commits and closes an open cell editor, as a command does before it
    // reads the rows. False when the cell refused the text: the operator was
    // told once and the cursor is back in the cell, its text selected and
    // its page, when it stands on one the window does not show, in front.
    bool finishEditing();

    // Sorts in memory by the column's field, as a title click does.
    void sortByField(const QString &field, Qt::SortOrder order);

    // The find dialog (Ctrl+F, or "查找..." in the right-click menu): opens it
    // on the current column. One dialog per grid, kept while the grid lives.
    void showFindDialog();
    DataGridFindDialog *findDialog() const { return m_findDialog; }
    QAction *findAction() const { return m_findAction; }
    // Moves to the next (or previous) cell after the current one whose shown
    // text holds `text`, ignoring case: in the current column, or in every
    // shown column row by row. Rows the model has not fetched yet are fetched
    // first; past the last row it goes on from the first (and the other way
    // round). False when no cell holds the text.
    bool find(const QString &text, bool allColumns, bool backwards);

    // The right-click menu: the form's items, then the grid's own "查找...".
    // The grid shows it; the form's menu itself is never shown.
    void setContextMenu(QMenu *menu);

    // While frozen the grid neither repaints nor follows the dataset's cursor,
    // so a form can walk the dataset; unfreezing shows the dataset's current row.
    void beginUpdate();
    void endUpdate();
    class Freeze
    {
    public:
        // A null grid (a page the form lacks) is left alone.
        explicit Freeze(DataGrid *grid) : m_grid(grid) { if (m_grid) m_grid->beginUpdate(); }
        ~Freeze() { if (m_grid) m_grid->endUpdate(); }
        Freeze(const Freeze &) = delete;
        Freeze &operator=(const Freeze &) = delete;

    private:
        QPointer<DataGrid> m_grid;
    };

signals:
    void cellClicked(int row, const QString &field);          // a mouse click on a data cell
    void cellDoubleClicked(int row, const QString &field);
    void contextMenuRequested(int row, const QString &field, const QPoint &globalPos);
    void ellipsisClicked(const QString &field);
    void checkBoxToggled(int row, const QString &field);    // by the operator; the row is in edit
    void enterPressed(const QString &field);
    // The operator moved the current cell to another column (leaving one, entering another).
    void columnChanged(const QString &field);
    // The focus went from the grid, or its cell editor, to another widget of the same window.
    void focusLeft();

protected slots:
    void commitData(QWidget *editor) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyboardSearch(const QString &search) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;
    void updateGeometries() override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void verticalScrollbarValueChanged(int value) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class DataGridDelegate;
    friend class DataGridFooter;

    void applyColumns();
    void releaseOrder();
    void applyEditTriggers();
    void applyRowHeight(int pixels);
    std::optional<AppError> postRefusal();   // posts the row being edited: why it could not, or nothing
    void takeBackRefused(const QString &refusal, const QString &typed);
    void followDataSet(int row);
    void titleClicked(int section);
    void sortBy(const QStringList &fields, bool descending);
    void showSortOrder();
    void enterKey(const QString &field, bool wasEditing);
    void moveLikeTab(bool wasEditing);
    void readToEnd();
    void holdDragAtEnd();
    void placeFooter();
    void footersChanged();
    QRect ellipsisRect(const QModelIndex &index) const;
    bool isEllipsisCell(const QModelIndex &index) const;
    QString formatted(const QVariant &value, int column) const;
    QString shownText(const QModelIndex &index) const;
    bool fetchTo(int row);

    QPointer<DataSet> m_dataSet;
    DataSetModel *m_model = nullptr;
    DataGridDelegate *m_delegate = nullptr;
    DataGridFooter *m_footer = nullptr;
    QAction *m_findAction = nullptr;
    DataGridFindDialog *m_findDialog = nullptr;
    QPointer<QMenu> m_formMenu;
    QMenu *m_menu = nullptr;
    QList<Column> m_columns;
    RowTextColour m_rowTextColour;
    bool m_editing = false;
    bool m_enterMovesOn = true;
    bool m_wheelMovesRows = true;
    bool m_footersActive = true;
    int m_rowHeight = 0;
    bool m_rowHeightSet = false;
    int m_frozen = 0;
    bool m_following = false;        // the view moves because the dataset moved
    bool m_restoring = false;        // the view goes back to a row it could not leave
    bool m_committing = false;       // a cell editor's text is being written into the row
    bool m_telling = false;          // a refused cell's message is up
    bool m_finishing = false;        // a command commits the open cell (finishEditing)
    bool m_pressingRowsBar = false;  // a press on the rows' scroll bar is being handled
    bool m_dragHeldAtEnd = false;    // the scroll bar's handle stays at the end until it is let go
    std::optional<QString> m_cellRefusal;   // why the cell just committed was refused
    QPointer<QWidget> m_waiting;     // the editor of a refused text the focus left for a button
    int m_lastColumn = 0;
    int m_wheelDelta = 0;
    QStringList m_sortFields;
    bool m_sortDescending = false;
};
