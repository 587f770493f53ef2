#pragma once

#include "platform/base/numbertext.h"
#include "platform/db/rowvalues.h"
#include "platform/db/schema.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <QHash>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class BackgroundQuery;
class Connection;
class QSqlQuery;

// Our dataset, used the way the forms used the original's: set the statement
// text and the named parameters, then open (a select; every row is fetched
// into memory, or with setPageRows only the first rows and the others as
// they are asked for) or execute (anything else). A current row moves with
// first/next/prior; fields are read by name; edit/insert/append/post/cancel/
// remove write back to the one table the select reads, finding the row by its
// key's original values. Field kinds come from the schema registry.
class DataSet : public QObject
{
    Q_OBJECT

public:
    enum class State { Inactive, Browse, Edit, Insert };
    using Event = std::function<void(DataSet &)>;

    DataSet(const QString &name, Connection *connection, QObject *parent = nullptr);
    ~DataSet() override;

    Connection *connection() const { return m_connection; }
    void setConnection(Connection *connection);

    // Statement
    void close();
    void clearSql();
    void addSql(const QString &text);                      // appends a line
    void setSql(const QString &text);
    QString sql() const;
    void setParam(const QString &name, const QVariant &value);   // ParamByName
    void open();                                           // throws AppError
    int execute();                                         // rows affected; throws AppError
    // Opens on rows the caller has just written to the one table the text
    // reads, instead of reading them back (thousands of working lines):
    // `fields` are columns of that table, each row's values in their order,
    // as the table holds them (converted to the fields' kinds when read, as
    // the driver's are).
    void openOn(const QStringList &fields, QList<QVariantList> rows);
    void requery();                                        // reopen with the same text and values
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    // Paging of a long list: with a number of rows set, open reads that many
    // rows of the statement (which must order its rows completely) and the
    // next ones are read as they are asked for, each time by a statement
    // limited to them, so that nothing stays open between screens. When the
    // statement ends in an order by columns of its result (qualified or not),
    // the next rows are those after the last one read in that order, found
    // by its values, so that reaching the end costs about one read of the
    // list; otherwise they are counted off from the first. In the order of a
    // title click (setOrder) each next screen reads one page, at the same
    // cost at any depth; meanwhile a worker's connection has the database
    // sort the whole list once and read the keys of its rows in that order
    // (the kept order), and once they are here each next screen reads the
    // rows of its keys alone: a row deleted since is missing, one added
    // comes at the next open. Whatever walks the rows (next, locate,
    // recordCount, sums, value of a row) reads on as far as it needs; the
    // item views read on through fetchMore. Zero (the
    // default) reads every row at open. A dataset that follows a master reads
    // every row.
    void setPageRows(int rows) { m_pageRows = std::max(rows, 0); }
    int pageRows() const { return m_pageRows; }
    bool hasMore() const { return m_more; }               // rows of the statement not read yet
    int fetchedCount() const { return int(m_visible.size()); }
    void fetchMore();                                      // the next page, if any; throws AppError
    // Whether the kept order of the open's order is being worked out, and
    // the wait for it (what the operator does meanwhile need not wait).
    bool isKeepingOrder() const;
    void finishKeptOrder();
    bool hasKeptOrder() const { return m_kept != nullptr; }
    void fetchAll() const;                                 // throws AppError
    // Whether the visible row exists, reading on until it does or no row is
    // left (a walk that streams the rows: an export); throws AppError.
    bool hasRow(int row) const { return ensureRow(row); }
    // Every row of the statement counted, and sums of its fields, by the
    // database while rows are left to read (one statement for all the fields
    // asked for at once), else over the rows read.
    int countAll() const;
    void prepareTotals(const QStringList &fields) const;
    // One field of every row of the statement, in no particular order: read
    // by the database alone while rows are left to read.
    QVariantList valuesOf(const QString &field) const;

    // Cursor over the visible rows (all rows, or the detail rows of the master's current row).
    int recordCount() const;                               // reads every row first
    bool isEmpty() const { return m_visible.isEmpty(); }
    int row() const { return m_current; }                  // 0-based; -1 when empty
    int recNo() const { return m_current + 1; }
    void first();
    void last();
    void next();
    void prior();
    void moveTo(int row);
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    // Moves to the first row whose fields match (case-insensitive; partial = prefix match).
    bool locate(const QStringList &fields, const QVariantList &values, bool partial = false);
    bool locate(const QString &field, const QVariant &value, bool partial = false)
    { return locate(QStringList{field}, QVariantList{value}, partial); }

    // Fields of the current row
    QStringList fieldNames() const;
    bool hasField(const QString &field) const;
    Schema::Kind fieldKind(const QString &field) const;
    bool isCalculated(const QString &field) const;
    QVariant value(const QString &field) const;            // NULL stays null
    QString text(const QString &field) const;              // NULL reads ""
    double number(const QString &field) const;             // NULL and non-numbers read 0
    qlonglong integer(const QString &field) const;
    bool boolean(const QString &field) const;
    QDateTime dateTime(const QString &field) const;
    QDate date(const QString &field) const;
    QVariant value(int row, const QString &field) const;    // any visible row
    // The same by the field's position among fieldNames(), for a walk over
    // many rows (an export); fieldPosition throws AppError for an unknown field.
    int fieldPosition(const QString &field) const { return fieldIndex(field); }
    QVariant value(int row, int field) const;
    // A field value as text: numbers in general format (15 digits), dates as
    // "yyyy-MM-dd" with " HH:mm:ss" when a time is set, NULL as "".
    static QString textOf(const QVariant &value);
    // Sets a field of the row being edited or inserted.
    void setValue(const QString &field, const QVariant &value);

    // Editing; the table is the one the select reads unless set.
    void setUpdateTable(const QString &table);
    QString updateTable() const;
    // Fields whose changes stay in the loaded rows: post writes the others
    // only. A pick's ticks belong to the window of this PC, not to the table.
    void setLocalFields(const QStringList &fields) { m_localFields = fields; }
    QStringList localFields() const { return m_localFields; }
    // Sets a local field of every visible row at once, announced as one reset
    // (全选 over a long list): the rows read so far, and those read later of
    // the same statement as they come, so that nothing more is read for it.
    // Throws AppError for a field not kept local.
    void setLocalValues(const QString &field, const QVariant &value);
    // The same with each row's own value (`row` counts the visible rows from
    // 0); reads every row first.
    void setLocalValues(const QString &field, const std::function<QVariant(int row)> &valueOf);
    // The same from another field of each row (ticks kept by goods code
    // outside the rows): the rows read so far at once, announced as one
    // reset, and those read later of the same statement as they come.
    void setLocalValuesBy(const QString &field, const QString &keyField,
                          const std::function<QVariant(const QVariant &key)> &valueOf);
    // Runs each post, its before-post event included, in one transaction, so
    // that what the event checks still holds when the row is written.
    void setPostInTransaction(bool on) { m_postInTransaction = on; }
    bool postInTransaction() const { return m_postInTransaction; }
    void edit();
    void insert();                                         // a new row before the current one
    void append();                                         // a new row at the end
    void post();                                           // throws AppError; the row stays in edit
    void cancel();
    void remove();                                         // deletes the current row
    bool isModified() const { return m_modified; }

    // Events, as the forms and the data module attach them.
    Event beforePost, afterPost, afterDelete, afterScroll, calcFields;
    void addCalculatedField(const QString &field, Schema::Kind kind);

    // Master/detail: the visible rows are those whose detailField equals the
    // master's current masterField; follows the master as it scrolls.
    void setMaster(DataSet *master, const QString &masterField, const QString &detailField);
    // Order of the rows by these fields, each ascending unless descending is
    // set, rows of equal values in the statement's order. A paged dataset
    // whose statement pages by key is read again in that order from its
    // first screen, the database sorting, its fields kept local going with
    // their rows; otherwise the rows are sorted in memory after every row is
    // read. Either way text ignores case, Chinese in pinyin order
    // (TextOrder). Throws AppError.
    void setOrder(const QStringList &fields, bool descending = false);
    // The exact sum of a number field over the visible rows, each value taken
    // with the decimals a stored value holds (whole numbers for an integer field).
    Decimal sum(const QString &field) const;

signals:
    // Each change of the visible rows is announced before and signalled after,
    // as Qt's item models need it.
    void aboutToReset();
    void reset();               // opened, closed, reordered or refiltered
    void rowChanged(int row);   // a visible row's values changed
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowsAboutToBeAppended(int first, int last);   // read on from the statement
    void rowsAppended(int first, int last);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void currentChanged(int row);
    void orderKept();           // the kept order arrived, next screens read by it

private:
    template <typename> friend class QTypeInfo;   // told that a row may be moved as bytes
    struct Row
    {
        RowValues values;     // as the driver gave them, or typed once set
        // As fetched or last posted; empty for a new row. A row read keeps it
        // shared with `values` (one copy) until the row is written.
        RowValues original;
    };

    int fieldIndex(const QString &field) const;            // throws AppError when unknown
    int writableIndex(const QString &column) const;        // a fetched field, or -1
    QVariant stored(const RowValues &values, int field) const;   // converted to the field's kind
    const RowValues *currentValues() const;
    const RowValues &visibleValues(int row) const;
    void requireActive() const;
    void checkBrowseMode();
    void settleDetails();
    void beginInsert(int position);
    const Schema::Table &tableToWrite() const;
    QString keyCondition(const Schema::Table &table, const RowValues &original,
                         QVariantMap &parameters, bool &unique) const;
    void writeRow(const QString &statement, const QVariantMap &parameters, bool unique);
    void rebuildVisible(bool keepCurrent);
    void masterMoved();
    void scrolled();
    void computeCalculated(Row &row);
    QStringList tablesRead() const;
    void settleOpen(QList<Row> rows);
    QList<Row> readRows(QSqlQuery &query, qsizetype expected);
    void planPages(bool paged);
    bool sortsInDatabase(const QStringList &fields) const;
    QString pagedStatement() const;
    QString pageSql(qlonglong rows, QVariantMap &parameters) const;
    void keepLastKey(const QList<Row> &rows);
    static void setAsRead(Row &row, int index, QVariant &&value);
    QList<int> statementKey() const;
    QString keyText(const RowValues &values) const;
    void giveLocalValues(QList<Row> &rows) const;
    void readPage(qlonglong rows);
    void settleRead(QList<Row> &rows);
    void appendRead(QList<Row> read);
    class KeptOrder;
    QByteArray packedKey(const RowValues &values) const;
    void keepOrder();
    void takeKeptOrder(std::shared_ptr<const KeptOrder> kept);
    void dropKeptOrder();
    QString keptSql(int field, qsizetype from, qsizetype to, QVariantMap &parameters) const;
    int keptLookup() const;
    QList<Row> readKept(qsizetype from, qsizetype to);
    void readKeptScreen();
    void readOn();
    bool ensureRow(int row) const;                         // reads on until the visible row exists
    void dropTotals() const;
    bool holdsMany() const;
    static void keepAsRead(QList<Row> &rows);
    int localIndex(const QString &field) const;            // throws AppError unless kept local
    void assignLocal(int index, const std::function<QVariant(int row)> &valueOf);

    QString m_name;
    Connection *m_connection;
    QStringList m_sql;
    QVariantMap m_params;
    State m_state = State::Inactive;
    QStringList m_fields;
    QList<Schema::Kind> m_kinds;
    QList<bool> m_calculated;
    QList<Row> m_rows;
    class CellBlock;
    std::vector<std::unique_ptr<CellBlock>> m_blocks;   // the values of the rows read (readRows)
    class SharedTexts;
    std::unique_ptr<SharedTexts> m_texts;                // the texts they share, by column
    QList<int> m_visible;       // indexes into m_rows, in order; -1 for a row being inserted
    int m_current = -1;
    bool m_eof = true, m_bof = true;
    bool m_modified = false;
    Row m_editBuffer;
    QList<bool> m_assigned;     // fields set since edit/insert began
    int m_editRow = -1;         // index into m_visible of the row being edited or inserted
    Row *m_calcRow = nullptr;   // the row whose calculated fields are being computed
    QString m_updateTable;
    QStringList m_localFields;
    bool m_postInTransaction = false;
    DataSet *m_master = nullptr;
    QString m_masterField, m_detailField;
    QVariant m_filterKey;       // the master's value the visible rows were filtered by
    QList<QPointer<DataSet>> m_details;
    QStringList m_order;
    bool m_descending = false;
    QList<QPair<QString, Schema::Kind>> m_calculatedFields;
    int m_pageRows = 0;
    bool m_more = false;
    qlonglong m_read = 0;       // rows read from the statement so far
    QHash<int, QVariant> m_localDefaults;   // local fields' values for the rows not read yet
    struct LocalRule
    {
        int keyIndex;
        std::function<QVariant(const QVariant &key)> valueOf;
    };
    QHash<int, LocalRule> m_localRules;     // the same from another field of each row
    // Local values of the rows read before a re-read in another order, by
    // local field and the text of the rows' key (the statement's order).
    QHash<int, QHash<QString, QVariant>> m_carried;
    QList<int> m_carryKeys;
    // Paging by key: the order the pages continue in, the statement without
    // its order, and the values of the last row read.
    struct PageTerm
    {
        QString expression;     // as the statement orders by it
        QString field;          // the result's column holding its value
        bool descending;
        int index = -1;
    };
    QList<PageTerm> m_pageTerms;
    QString m_pageBase;
    QString m_pageFrom;               // its from clause, in the database's order
    bool m_pageBaseFilters = false;   // ends in a where clause the key's condition joins
    QString m_pageOrder;
    bool m_keyed = false;
    bool m_orderInDb = false;         // the order set is the statement's, sorted by the database
    QVariantList m_lastKey;
    // The kept order: the fields of the rows' key, the key of the last row
    // read, the keys once here and the place of the next screen's first.
    QList<int> m_keptFields;
    QByteArray m_lastReadKey;
    std::unique_ptr<BackgroundQuery> m_keeper;
    std::shared_ptr<const KeptOrder> m_kept;
    qsizetype m_keptAt = 0;
    int m_keptLookup = -1;            // the key field the screens find their rows by
    // What the database counted and summed over the statement, while rows are left to read.
    mutable std::optional<int> m_countAll;
    mutable QHash<QString, Decimal> m_totals;
};

// A row holds pointers and Qt lists only: a long list grows by moving its
// rows' bytes, not row by row.
Q_DECLARE_TYPEINFO(DataSet::Row, Q_RELOCATABLE_TYPE);
