#include "platform/db/dataset.h"

#include "platform/base/abridged.h"
#include "platform/base/apperror.h"
#include "platform/base/freedmemory.h"
#include "platform/base/numbertext.h"
#include "platform/db/backgroundquery.h"
#include "platform/db/connection.h"
#include "platform/db/textorder.h"

#include <QCollator>
#include <QDateTime>
#include <QMultiHash>
#include <QRegularExpression>
#include <QSet>
#include <QSignalBlocker>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <numeric>
#include <optional>
#include <vector>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace {

using Kind = Schema::Kind;

bool isNumericType(int type)
{
    switch (type) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Char: case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isStringType(int type)
{
    return type == QMetaType::QString || type == QMetaType::QByteArray;
}

// The decimals a field's stored values hold at most.
int decimalsOf(Schema::Kind kind)
{
    return kind == Schema::Kind::Integer ? 0 : StoredDecimals;
}

std::optional<double> toNumber(const QVariant &value)
{
    const int type = value.typeId();
    if (type == QMetaType::Double)
        return value.toDouble();
    if (isNumericType(type) || type == QMetaType::Bool)
        return value.toDouble();
    if (isStringType(type))
        return ParseNumber(value.toString());
    return std::nullopt;
}

std::optional<qlonglong> toInteger(const QVariant &value)
{
    const int type = value.typeId();
    if (type == QMetaType::LongLong)
        return value.toLongLong();
    if (type == QMetaType::Double || type == QMetaType::Float)
        return qRound64(value.toDouble());
    if (isNumericType(type) || type == QMetaType::Bool)
        return value.toLongLong();
    if (isStringType(type)) {
        const QString text = value.toString();
        if (auto whole = ParseWholeNumber(text, std::numeric_limits<qlonglong>::min(),
                                          std::numeric_limits<qlonglong>::max()))
            return whole;
        // Past 2^63 no rounding gives a whole number of 64 bits.
        if (auto number = ParseNumber(text); number && std::fabs(*number) < 9.2e18)
            return qRound64(*number);
    }
    return std::nullopt;
}

std::optional<bool> toBoolean(const QVariant &value)
{
    const int type = value.typeId();
    if (type == QMetaType::Bool)
        return value.toBool();
    if (isNumericType(type))
        return value.toDouble() != 0;
    if (isStringType(type)) {
        const QString text = value.toString().trimmed();
        if (text.compare("true", Qt::CaseInsensitive) == 0 || text == "1")
            return true;
        if (text.compare("false", Qt::CaseInsensitive) == 0 || text == "0")
            return false;
    }
    return std::nullopt;
}

// A driver or caller value as the kind of its field; null when it is NULL or
// an empty text in a non-text field, the value unchanged when it does not convert.
QVariant convert(const QVariant &raw, Kind kind)
{
    if (raw.isNull())
        return {};
    const int type = raw.typeId();
    if (kind != Kind::Text && kind != Kind::Blob && isStringType(type) && raw.toString().trimmed().isEmpty())
        return {};
    switch (kind) {
    case Kind::Text:
        if (type == QMetaType::QString)
            return raw;
        if (type == QMetaType::Double)
            return NumberToText(raw.toDouble());
        return raw.toString();
    case Kind::Number:
        if (type == QMetaType::Double)
            return raw;
        if (auto number = toNumber(raw))
            return *number;
        return raw;
    case Kind::Integer:
    case Kind::AutoId:
        if (type == QMetaType::LongLong)
            return raw;
        if (auto whole = toInteger(raw))
            return *whole;
        return raw;
    case Kind::DateTime: {
        if (type == QMetaType::QDateTime)
            return raw;
        const QDateTime moment = Sql::toDateTime(raw);
        return moment.isValid() ? QVariant(moment) : raw;
    }
    case Kind::Boolean:
        if (type == QMetaType::Bool)
            return raw;
        if (auto flag = toBoolean(raw))
            return *flag;
        return raw;
    case Kind::Blob:
        return type == QMetaType::QByteArray ? raw : QVariant(raw.toByteArray());
    }
    return raw;
}

// Orders two values of one kind; NULL first, text ignoring case.
int compareValues(const QVariant &a, const QVariant &b, Kind kind)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    switch (kind) {
    case Kind::Number:
    case Kind::Integer:
    case Kind::AutoId:
    case Kind::Boolean:
        if (auto x = toNumber(a), y = toNumber(b); x && y)
            return *x < *y ? -1 : (*x > *y ? 1 : 0);
        break;
    case Kind::DateTime:
        if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime) {
            const QDateTime x = a.toDateTime(), y = b.toDateTime();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        break;
    case Kind::Text:
    case Kind::Blob:
        break;
    }
    return a.toString().compare(b.toString(), Qt::CaseInsensitive);
}

// One field's values, made comparable once per row so that sorting compares
// plain numbers or collation keys: text in the lists' order (TextOrder),
// numbers and dates by value, NULL first. A value its kind cannot hold is
// compared as compareValues would.
class SortColumn
{
public:
    // valueAt(i) gives the value of the i-th row to sort, converted to `kind`.
    template<typename ValueAt>
    SortColumn(qsizetype count, Kind kind, ValueAt valueAt) : m_kind(kind), m_null(count)
    {
        if (kind == Kind::Text || kind == Kind::Blob) {
            const QCollator &collator = TextOrder::collator();
            m_texts.reserve(count);
            for (qsizetype i = 0; i < count; ++i) {
                const QVariant &value = valueAt(i);
                m_null[i] = value.isNull();
                m_texts.append(collator.sortKey(m_null[i] ? QString() : value.toString()));
            }
            return;
        }
        m_numbers.resize(count);
        for (qsizetype i = 0; i < count; ++i) {
            const QVariant &value = valueAt(i);
            m_null[i] = value.isNull();
            if (m_null[i])
                continue;
            const int type = value.typeId();
            if (type == QMetaType::Double) {
                m_numbers[i] = *static_cast<const double *>(value.constData());
            } else if (type == QMetaType::LongLong || type == QMetaType::Bool) {
                m_numbers[i] = value.toDouble();
            } else if (type == QMetaType::QDateTime && value.toDateTime().isValid()) {
                m_numbers[i] = double(value.toDateTime().toMSecsSinceEpoch());
            } else {
                m_values.reserve(count);
                for (qsizetype j = 0; j < count; ++j)
                    m_values.append(valueAt(j));
                return;
            }
        }
    }

    // Plain numbers: the sort can carry them with the rows.
    bool isNumeric() const { return m_texts.isEmpty() && m_values.isEmpty(); }
    bool isNull(qsizetype i) const { return m_null[i]; }
    double number(qsizetype i) const { return m_numbers[i]; }

    int compare(qsizetype a, qsizetype b) const
    {
        if (!m_values.isEmpty())
            return compareValues(m_values.at(a), m_values.at(b), m_kind);
        if (m_null[a] || m_null[b])
            return m_null[a] == m_null[b] ? 0 : (m_null[a] ? -1 : 1);
        if (!m_texts.isEmpty())
            return m_texts.at(a).compare(m_texts.at(b));
        return m_numbers[a] < m_numbers[b] ? -1 : (m_numbers[a] > m_numbers[b] ? 1 : 0);
    }

private:
    Kind m_kind;
    std::vector<char> m_null;
    std::vector<double> m_numbers;
    QList<QCollatorSortKey> m_texts;
    QList<QVariant> m_values;       // only when some value does not convert
};

// The type a value of the kind has once converted; read without converting.
int heldType(Kind kind)
{
    switch (kind) {
    case Kind::Text:
        return QMetaType::QString;
    case Kind::Number:
        return QMetaType::Double;
    case Kind::Integer:
    case Kind::AutoId:
        return QMetaType::LongLong;
    case Kind::Boolean:
        return QMetaType::Bool;
    case Kind::DateTime:
        return QMetaType::QDateTime;
    case Kind::Blob:
        return QMetaType::QByteArray;
    }
    return QMetaType::UnknownType;
}

// A row to sort, carrying its first key when that is a plain number.
struct SortEntry
{
    double number;
    qsizetype position;
    bool null;
};

// A row to sort by a number alone, the number as an unsigned key that orders
// as the number does.
struct KeyedRow
{
    quint64 key;
    qsizetype position;
};

quint64 orderedKey(double number)
{
    if (number == 0)
        number = 0;     // -0 sorts with 0
    const auto bits = std::bit_cast<quint64>(number);
    constexpr quint64 sign = quint64(1) << 63;
    return bits & sign ? ~bits : bits | sign;
}

// Stable least-significant-byte radix sort: a title click over a large list
// stays within a small multiple of sorting the bare numbers, and rows of equal
// value keep their order without a comparison sort's merge passes. Bytes
// every key shares are skipped, as most are for prices and quantities.
void radixSort(std::vector<KeyedRow> &rows)
{
    constexpr int bytes = 8;
    std::vector<std::array<qsizetype, 256>> counts(bytes);
    for (auto &count : counts)
        count.fill(0);
    for (const KeyedRow &row : rows) {
        for (int b = 0; b < bytes; ++b)
            ++counts[b][(row.key >> (8 * b)) & 0xff];
    }
    std::vector<KeyedRow> buffer(rows.size());
    for (int b = 0; b < bytes; ++b) {
        auto &count = counts[b];
        if (std::find(count.begin(), count.end(), qsizetype(rows.size())) != count.end())
            continue;
        qsizetype offset = 0;
        for (qsizetype &c : count)
            offset += std::exchange(c, offset);
        for (const KeyedRow &row : rows)
            buffer[count[(row.key >> (8 * b)) & 0xff]++] = row;
        rows.swap(buffer);
    }
}

bool sameValue(const QVariant &a, const QVariant &b, Kind kind)
{
    return !a.isNull() && !b.isNull() && compareValues(a, b, kind) == 0;
}

// Words that end a FROM list's table reference (instead of being its alias).
bool isClauseWord(const QString &word)
{
    static const QStringList words{"where", "group", "order", "having", "join", "inner", "left", "right",
                                   "full", "outer", "cross", "on", "union", "limit", "set", "values"};
    return words.contains(word, Qt::CaseInsensitive);
}

QString unquotedName(QString name)
{
    name.remove('"').remove('[').remove(']').remove('`');
    const int dot = name.lastIndexOf('.');
    return dot >= 0 ? name.mid(dot + 1) : name;
}

// The statement without its last ORDER BY, when that one orders the whole
// result (an aggregate over the rows needs no order).
QString withoutFinalOrder(const QString &sql)
{
    static const QRegularExpression literal("'(?:[^']|'')*'");
    static const QRegularExpression order("\\border\\s+by\\b", QRegularExpression::CaseInsensitiveOption);
    // Literals blanked in place, so that positions stay those of the statement.
    QString blanked = sql;
    for (auto it = literal.globalMatch(sql); it.hasNext();) {
        const auto match = it.next();
        blanked.replace(match.capturedStart() + 1, match.capturedLength() - 2, QString(match.capturedLength() - 2, ' '));
    }
    qsizetype at = -1;
    for (auto it = order.globalMatch(blanked); it.hasNext();)
        at = it.next().capturedStart();
    if (at < 0)
        return sql;
    const QString tail = blanked.mid(at);
    if (tail.count('(') != tail.count(')') || tail.contains(QRegularExpression("\\blimit\\b|\\boffset\\b",
                                                                                QRegularExpression::CaseInsensitiveOption)))
        return sql;
    // Parentheses opened before it and still open: it orders a subquery.
    const QString head = blanked.left(at);
    if (head.count('(') != head.count(')'))
        return sql;
    return sql.left(at);
}

// The statement with its literals and whatever stands in parentheses
// blanked, positions kept: what is left are its own clauses.
QString clausesOf(const QString &sql)
{
    static const QRegularExpression literal("'(?:[^']|'')*'");
    QString text = sql;
    for (auto it = literal.globalMatch(sql); it.hasNext();) {
        const auto match = it.next();
        text.replace(match.capturedStart(), match.capturedLength(), QString(match.capturedLength(), ' '));
    }
    int depth = 0;
    for (QChar &c : text) {
        if (c == '(')
            ++depth;
        const bool inside = depth > 0;
        if (c == ')')
            depth = std::max(depth - 1, 0);
        if (inside)
            c = ' ';
    }
    return text;
}

struct OrderTerm
{
    QString expression;
    QString field;
    bool descending;
};

// Where the statement's own final order begins and its terms, each a column,
// qualified or not, with its direction; nothing when it has no order, orders
// by anything else or something follows it.
std::optional<std::pair<qsizetype, QList<OrderTerm>>> finalOrder(const QString &sql)
{
    using Option = QRegularExpression::PatternOption;
    static const QRegularExpression order("\\border\\s+by\\b", Option::CaseInsensitiveOption);
    static const QRegularExpression term("^\\s*((?:[A-Za-z_]\\w*\\.)?([A-Za-z_]\\w*))(?:\\s+(asc|desc))?\\s*$",
                                         Option::CaseInsensitiveOption);
    const QString clauses = clausesOf(sql);
    qsizetype at = -1, from = -1;
    for (auto it = order.globalMatch(clauses); it.hasNext();) {
        const auto match = it.next();
        at = match.capturedStart();
        from = match.capturedEnd();
    }
    if (at < 0)
        return std::nullopt;
    QList<OrderTerm> terms;
    for (;;) {
        const qsizetype comma = clauses.indexOf(',', from);
        const auto match = term.match(sql.mid(from, (comma < 0 ? sql.size() : comma) - from));
        if (!match.hasMatch())
            return std::nullopt;
        terms.append({match.captured(1), match.captured(2), match.captured(3).compare("desc", Qt::CaseInsensitive) == 0});
        if (comma < 0)
            break;
        from = comma + 1;
    }
    return std::pair{at, terms};
}

// The index of the one result field of that name, or -1.
int soleField(const QStringList &fields, const QString &name)
{
    int found = -1;
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (found >= 0)
            return -1;
        found = i;
    }
    return found;
}

} // namespace

namespace {

// Closes a dataset for the open that follows. An open one announces the reset
// here and closes quietly: the views over it see one reset, which the open
// ends (or the caller, when the open fails). True when it was open.
bool closeForOpen(DataSet &data)
{
    const bool reopening = data.isActive();
    if (reopening)
        emit data.aboutToReset();
    const QSignalBlocker quiet(reopening ? &data : nullptr);
    data.close();
    return reopening;
}

}

namespace {

enum class Packed : char { Null, Integer, Number, Text, Boolean, Moment, Day };

// A key value packed as the driver gave it, so that the same value packs to
// the same bytes and unpacks to a value bound as the database compares it.
void packValue(QByteArray &into, const QVariant &value)
{
    const auto put = [&into](Packed tag, const auto &bits) {
        into.append(char(tag));
        into.append(reinterpret_cast<const char *>(&bits), sizeof bits);
    };
    if (value.isNull()) {
        into.append(char(Packed::Null));
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        put(Packed::Integer, value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        put(Packed::Number, value.toDouble());
        return;
    case QMetaType::Bool:
        put(Packed::Boolean, char(value.toBool()));
        return;
    case QMetaType::QDateTime:
        put(Packed::Moment, value.toDateTime().toMSecsSinceEpoch());
        return;
    case QMetaType::QDate:
        put(Packed::Day, value.toDate().toJulianDay());
        return;
    default:
        break;
    }
    const QByteArray text = value.toString().toUtf8();
    put(Packed::Text, quint32(text.size()));
    into.append(text);
}

}

// The order of a whole list as the database sorted it once: each row's key
// (the fields of the statement's own order) in that order, packed one after
// another in one buffer, where each begins.
class DataSet::KeptOrder
{
public:
    void append(const QByteArray &key)
    {
        m_starts.push_back(quint32(m_bytes.size()));
        m_bytes.append(key);
    }

    void squeeze()
    {
        m_bytes.squeeze();
        m_starts.shrink_to_fit();
    }

    qsizetype size() const { return qsizetype(m_starts.size()); }

    QByteArrayView key(qsizetype i) const
    {
        const qsizetype end = i + 1 < size() ? m_starts[i + 1] : m_bytes.size();
        return QByteArrayView(m_bytes).sliced(m_starts[i], end - m_starts[i]);
    }

    // The place of a key from `from` on, or -1.
    qsizetype find(QByteArrayView wanted, qsizetype from) const
    {
        for (qsizetype i = from; i < size(); ++i)
            if (key(i) == wanted)
                return i;
        return -1;
    }

    // The key's values, as they are bound.
    QVariantList values(qsizetype i) const
    {
        QVariantList values;
        const QByteArrayView packed = key(i);
        for (qsizetype at = 0; at < packed.size();) {
            const auto take = [&](auto bits) {
                std::memcpy(&bits, packed.data() + at + 1, sizeof bits);
                at += 1 + qsizetype(sizeof bits);
                return bits;
            };
            QVariant &value = values.emplaceBack();
            switch (Packed(packed.at(at))) {
            case Packed::Null:
                ++at;
                break;
            case Packed::Integer:
                value = take(qlonglong());
                break;
            case Packed::Number:
                value = take(double());
                break;
            case Packed::Boolean:
                value = bool(take(char()));
                break;
            case Packed::Moment:
                value = QDateTime::fromMSecsSinceEpoch(take(qint64()));
                break;
            case Packed::Day:
                value = QDate::fromJulianDay(take(qint64()));
                break;
            case Packed::Text: {
                const quint32 length = take(quint32());
                value = QString::fromUtf8(packed.sliced(at, length));
                at += length;
                break;
            }
            }
        }
        return values;
    }

private:
    QByteArray m_bytes;
    std::vector<quint32> m_starts;
};

// The values of rows read together, in memory of their own, let go when the
// dataset closes. Memory new to the process costs a fault per page on first
// use, which for a long list costs more than reading it; a block of the size
// of a large page is asked to be backed by one (one fault instead of 512) and
// goes straight back to the system when freed.
class DataSet::CellBlock
{
public:
    static constexpr qsizetype LargeBytes = 2 * 1024 * 1024;
    static constexpr qsizetype LargeCells = LargeBytes / qsizetype(sizeof(StoredCell));

    explicit CellBlock(qsizetype capacity) : m_capacity(capacity)
    {
        const qsizetype bytes = capacity * qsizetype(sizeof(StoredCell));
#ifdef Q_OS_LINUX
        if (bytes >= LargeBytes) {
            // Aligned to a large page: map one more and unmap what lies outside.
            m_mapped = (bytes + LargeBytes - 1) / LargeBytes * LargeBytes;
            void *mapped = mmap(nullptr, size_t(m_mapped + LargeBytes), PROT_READ | PROT_WRITE,
                                MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (mapped == MAP_FAILED)
                throw std::bad_alloc();
            const auto start = quintptr(mapped);
            const quintptr aligned = (start + LargeBytes - 1) & ~quintptr(LargeBytes - 1);
            if (aligned > start)
                munmap(mapped, aligned - start);
            if (const quintptr end = aligned + quintptr(m_mapped); end < start + quintptr(m_mapped + LargeBytes))
                munmap(reinterpret_cast<void *>(end), start + quintptr(m_mapped + LargeBytes) - end);
            madvise(reinterpret_cast<void *>(aligned), size_t(m_mapped), MADV_HUGEPAGE);
            m_cells = reinterpret_cast<StoredCell *>(aligned);
            return;
        }
#endif
        m_cells = static_cast<StoredCell *>(::operator new(size_t(bytes)));
    }

    ~CellBlock()
    {
        std::destroy_n(m_cells, m_used);
#ifdef Q_OS_LINUX
        if (m_mapped > 0) {
            munmap(m_cells, size_t(m_mapped));
            return;
        }
#endif
        ::operator delete(m_cells);
    }

    CellBlock(const CellBlock &) = delete;
    CellBlock &operator=(const CellBlock &) = delete;

    qsizetype left() const { return m_capacity - m_used; }

    // The next `count` cells, the first `read` of them taking over `values`,
    // the others empty.
    StoredCell *take(qsizetype count, qsizetype read, QVariant *values)
    {
        StoredCell *cells = m_cells + m_used;
        for (qsizetype i = 0; i < count; ++i, ++m_used)   // counted as made, for the destructor
            new (cells + i) StoredCell(i < read ? std::move(values[i]) : QVariant());
        return cells;
    }

private:
    StoredCell *m_cells = nullptr;
    qsizetype m_capacity = 0;
    qsizetype m_used = 0;
    qsizetype m_mapped = 0;     // bytes mapped for it; 0 when allocated on the heap
};

// Texts repeat down a column (units, categories, names, dates as text): a
// text read equal to one met before in its column takes that one's payload,
// so that one copy serves every row holding it; a row's change replaces its
// own value only. Each text column keeps the texts met last in a table by
// hash, as large as the different texts met ask, up to a bound. A column
// whose texts hardly repeat (codes) is left alone after a trial: it would
// cost a look-up a value for little.
class DataSet::SharedTexts
{
public:
    explicit SharedTexts(const QSqlRecord &record) : m_width(record.count())
    {
        for (int i = 0; i < record.count(); ++i)
            if (record.field(i).metaType().id() == QMetaType::QString)
                m_columns.emplace_back().index = i;
    }

    int width() const { return m_width; }

    // The cells of a row read, each text taking the payload of an equal one.
    void share(QVariant *cells)
    {
        for (Column &column : m_columns)
            if (column.open)
                share(cells[column.index], column);
    }

private:
    struct Place
    {
        QString text;
        size_t hash = 0;
    };

    struct Column
    {
        int index = 0;
        bool open = true;               // not given up
        std::vector<Place> places;      // a power of two of them
        size_t kept = 0;                // texts put in a place
        qsizetype seen = 0;
        qsizetype shared = 0;
    };

    void share(QVariant &cell, Column &held)
    {
        // A NULL of a text column holds an empty text.
        if (cell.typeId() != QMetaType::QString)
            return;
        const auto &text = *static_cast<const QString *>(cell.constData());
        if (text.isEmpty())
            return;     // holds nothing of its own
        if (held.seen++ == Trial && held.shared < Trial / 4) {
            held.open = false;
            held.places = {};
            return;
        }
        if (held.places.empty())
            grow(held);
        const size_t hash = hashOf(text);
        Place &place = held.places[hash & (held.places.size() - 1)];
        if (place.hash == hash && place.text.size() == text.size()
            && std::memcmp(place.text.constData(), text.constData(), text.size() * sizeof(QChar)) == 0) {
            *static_cast<QString *>(cell.data()) = place.text;
            ++held.shared;
            return;
        }
        place = {text, hash};
        if (++held.kept > held.places.size() / 2 && held.places.size() < MostPlaces)
            grow(held);
    }

    static constexpr size_t FirstPlaces = 16;
    static constexpr size_t MostPlaces = 4096;
    static constexpr qsizetype Trial = 4096;

    // A hash of the text four characters at a time: general-purpose hashing
    // cost more than the rest of the sharing for the short texts of a list.
    static size_t hashOf(const QString &text)
    {
        constexpr quint64 Odd = 0x9e3779b97f4a7c15;
        const auto mix = [](quint64 hash, quint64 word) {
            hash = (hash ^ word) * Odd;
            return hash ^ (hash >> 29);
        };
        const QChar *chars = text.constData();
        const qsizetype size = text.size();
        quint64 hash = quint64(size);
        qsizetype at = 0;
        for (; at + 4 <= size; at += 4) {
            quint64 word;
            std::memcpy(&word, chars + at, sizeof word);
            hash = mix(hash, word);
        }
        quint64 tail = 0;
        for (; at < size; ++at)
            tail = tail << 16 | chars[at].unicode();
        hash = mix(hash, tail);
        return size_t(hash ^ (hash >> 32));
    }

    static void grow(Column &column)
    {
        std::vector<Place> places(column.places.empty() ? FirstPlaces : 2 * column.places.size());
        column.kept = 0;
        for (Place &place : column.places) {
            if (place.text.isNull())
                continue;
            Place &moved = places[place.hash & (places.size() - 1)];
            column.kept += moved.text.isNull();
            moved = std::move(place);
        }
        column.places = std::move(places);
    }

    int m_width;
    std::vector<Column> m_columns;
};

DataSet::DataSet(const QString &name, Connection *connection, QObject *parent)
    : QObject(parent), m_name(name), m_connection(connection)
{
    setObjectName(name);
}

DataSet::~DataSet()
{
    if (holdsMany())
        ReleaseFreedMemory();
}

namespace {

// Values enough that letting them go is worth giving the memory back (a few megabytes).
bool manyValues(qsizetype rows, qsizetype width)
{
    constexpr qsizetype ManyValues = 100000;
    return rows * std::max<qsizetype>(width, 1) >= ManyValues;
}

}

bool DataSet::holdsMany() const
{
    return manyValues(m_rows.size(), m_fields.size());
}

void DataSet::setConnection(Connection *connection)
{
    close();
    m_connection = connection;
}

// ---- Statement ---------------------------------------------------------

void DataSet::close()
{
    if (m_state == State::Edit || m_state == State::Insert)
        cancel();
    const bool wasActive = isActive();
    const bool many = holdsMany();
    if (wasActive)
        emit aboutToReset();
    m_state = State::Inactive;
    m_fields.clear();
    m_kinds.clear();
    m_calculated.clear();
    m_rows.clear();
    m_editBuffer = Row{};
    m_blocks.clear();
    m_texts.reset();
    m_visible.clear();
    m_current = -1;
    m_eof = m_bof = true;
    m_modified = false;
    m_more = false;
    m_read = 0;
    m_localDefaults.clear();
    m_localRules.clear();
    m_carried.clear();
    m_carryKeys.clear();
    m_lastKey.clear();
    dropKeptOrder();
    m_keptFields.clear();
    m_lastReadKey.clear();
    dropTotals();
    if (many)
        ReleaseFreedMemory();
    if (wasActive)
        emit reset();
}

void DataSet::clearSql()
{
    close();
    m_sql.clear();
    m_params.clear();
}

void DataSet::addSql(const QString &text)
{
    close();
    m_sql.append(text);
}

void DataSet::setSql(const QString &text)
{
    clearSql();
    m_sql.append(text);
}

QString DataSet::sql() const
{
    return m_sql.join('\n');
}

void DataSet::setParam(const QString &name, const QVariant &value)
{
    m_params.insert(name.startsWith(':') ? name.mid(1) : name, value);
}

void DataSet::open()
{
    if (!m_connection)
        throw AppError(QString("数据集 %1 没有连接").arg(m_name));
    const bool reopening = closeForOpen(*this);
    planPages(m_pageRows > 0 && !m_master);
    const bool paged = m_pageRows > 0 && !m_master && (m_order.isEmpty() || m_orderInDb);
    const QString statement = paged ? pagedStatement() + QString("\nlimit %1").arg(m_pageRows) : sql();
    QSqlQuery query;
    QList<Row> rows;
    try {
        query = m_connection->run(statement, m_params);
        if (!query.isSelect())
            throw AppError(QString("语句没有返回记录：%1").arg(statement));
        rows = readRows(query, paged ? m_pageRows : -1);
    } catch (...) {
        if (reopening)
            emit reset();
        throw;
    }
    const QSqlRecord record = query.record();
    const int columns = record.count();
    query.finish();
    m_read = rows.size();
    m_more = paged && rows.size() == m_pageRows;

    const QStringList tables = tablesRead();
    for (int i = 0; i < columns; ++i) {
        const QSqlField field = record.field(i);
        m_fields.append(field.name());
        m_calculated.append(false);
        if (auto kind = Schema::kindOf(tables, field.name())) {
            m_kinds.append(*kind);
            continue;
        }
        // An expression: numbers make it a number, anything else text.
        Kind kind = Kind::Text;
        for (const Row &row : std::as_const(rows)) {
            const QVariant &value = row.values.at(i);
            if (value.isNull())
                continue;
            const bool declaredNumeric = isNumericType(field.metaType().id());
            if (isNumericType(value.typeId()) || (declaredNumeric && toNumber(value)))
                kind = Kind::Number;
            break;
        }
        m_kinds.append(kind);
    }
    m_keyed = paged && !m_pageTerms.isEmpty();
    for (PageTerm &term : m_pageTerms) {
        term.index = soleField(m_fields, term.field);
        m_keyed = m_keyed && term.index >= 0;
    }
    keepLastKey(rows);
    if (m_orderInDb && m_keyed && m_more) {
        m_keptFields = statementKey();
        if (!m_keptFields.isEmpty())
            m_lastReadKey = packedKey(rows.last().values);
    }
    settleOpen(std::move(rows));
    keepOrder();
}

void DataSet::openOn(const QStringList &fields, QList<QVariantList> rows)
{
    const QStringList tables = tablesRead();
    QList<Kind> kinds;
    for (const QString &field : fields) {
        const std::optional<Kind> kind = Schema::kindOf(tables, field);
        if (!kind)
            throw AppError(QString("数据集 %1 没有字段 %2").arg(m_name, field));
        kinds.append(*kind);
    }
    closeForOpen(*this);
    const qsizetype width = fields.size() + m_calculatedFields.size();
    QList<Row> held;
    held.reserve(rows.size());
    for (QVariantList &values : rows) {
        Q_ASSERT(values.size() == fields.size());
        values.resize(width);
        held.append(Row{std::move(values), {}});
    }
    m_fields = fields;
    m_kinds = kinds;
    m_calculated = QList<bool>(fields.size(), false);
    settleOpen(std::move(held));
}

// The rows a statement gives, each with room for the calculated fields.
// Their values lie in compact cells (StoredCell) in blocks of many rows that
// the dataset keeps until it closes: an allocation per row of some hundred
// bytes costs more than reading the row once the heap holds the pieces of a
// list let go. A row refers to its cells without owning them, so that a
// change (an edit, a value set) copies that row alone. The list of rows grows
// to the size the driver or the page announces at once, not row by row.
QList<DataSet::Row> DataSet::readRows(QSqlQuery &query, qsizetype expected)
{
    const int columns = query.record().count();
    const qsizetype width = std::max<qsizetype>(columns + m_calculatedFields.size(), 1);
    const qsizetype announced = query.size() >= 0 ? query.size() : expected;
    QList<Row> rows;
    if (announced > 0)
        rows.reserve(announced);
    CellBlock *block = nullptr;
    // Made for the columns of the statement read (another after a change of it).
    if (!m_texts || m_texts->width() != columns)
        m_texts = std::make_unique<SharedTexts>(query.record());
    QVariantList read(columns);     // the row's values on their way to its cells
    while (query.next()) {
        if (!block || block->left() < width) {
            // The rows announced, or a large page's worth when their number is not known.
            const qsizetype coming = announced > rows.size() ? (announced - rows.size()) * width : CellBlock::LargeCells;
            block = m_blocks.emplace_back(std::make_unique<CellBlock>(std::clamp(coming, width, CellBlock::LargeCells)))
                        .get();
        }
        for (int i = 0; i < columns; ++i)
            read[i] = query.value(i);
        m_texts->share(read.data());
        rows.emplaceBack().values = RowValues(block->take(width, columns, read.data()), width);
    }
    // What the driver held of a long result, let go once it is read, goes
    // back to the system rather than staying with the rows.
    if (manyValues(rows.size(), width))
        ReleaseFreedMemory();
    return rows;
}

// How the pages of the statement are read: with its order in force (the
// statement's, or the one set, sorted by the database over the statement's
// rows), and the condition of the rows after a key joining its filter.
void DataSet::planPages(bool paged)
{
    m_pageTerms.clear();
    m_pageBase.clear();
    m_pageFrom.clear();
    m_pageOrder.clear();
    m_pageBaseFilters = false;
    m_keyed = false;
    m_orderInDb = false;
    const QString statement = sql();
    const auto order = paged ? finalOrder(statement) : std::nullopt;
    if (!order)
        return;
    const QString head = statement.left(order->first);
    if (!m_order.isEmpty()) {
        const bool calculated = std::any_of(m_order.begin(), m_order.end(), [this](const QString &field) {
            return std::any_of(m_calculatedFields.begin(), m_calculatedFields.end(),
                               [&field](const auto &made) { return made.first.compare(field, Qt::CaseInsensitive) == 0; });
        });
        if (calculated)
            return;
        m_orderInDb = true;
        m_pageFrom = " from (" + head + ") as paged";
        m_pageBase = "select *" + m_pageFrom;
        // Text in the order a list sorted in memory has; PostgreSQL's
        // database collation already gives it.
        const bool collate = m_connection->backend() == Backend::SQLite;
        const QStringList tables = tablesRead();
        for (const QString &field : std::as_const(m_order)) {
            QString expression = "paged." + field;
            if (collate && Schema::kindOf(tables, field) == Kind::Text)
                expression += QString(" collate ") + TextOrder::SqliteCollation;
            m_pageTerms.append({expression, field, m_descending});
        }
        for (const OrderTerm &term : order->second) {
            const bool ordered = std::any_of(m_pageTerms.begin(), m_pageTerms.end(), [&term](const PageTerm &taken) {
                return taken.field.compare(term.field, Qt::CaseInsensitive) == 0;
            });
            if (!ordered)
                m_pageTerms.append({"paged." + term.field, term.field, term.descending});
        }
    } else {
        using Option = QRegularExpression::PatternOption;
        static const QRegularExpression grouped("\\b(group\\s+by|having|union|intersect|except|limit|offset|window|for)\\b",
                                                Option::CaseInsensitiveOption);
        static const QRegularExpression where("\\bwhere\\b", Option::CaseInsensitiveOption);
        const QString clauses = clausesOf(head);
        if (grouped.match(clauses).hasMatch())
            return;
        if (const auto filter = where.match(clauses); filter.hasMatch()) {
            m_pageBase = head.left(filter.capturedEnd()) + " (" + head.mid(filter.capturedEnd()) + ")";
            m_pageBaseFilters = true;
        } else {
            m_pageBase = head;
        }
        for (const OrderTerm &term : order->second)
            m_pageTerms.append({term.expression, term.field, term.descending});
    }
    QStringList terms;
    for (const PageTerm &term : std::as_const(m_pageTerms))
        terms.append(term.expression + (term.descending ? " desc" : ""));
    m_pageOrder = "\norder by " + terms.join(", ");
}

// A title click's order the database can give: every field, and every column
// the statement orders by, a field of the result read from the database.
bool DataSet::sortsInDatabase(const QStringList &fields) const
{
    if (m_pageRows <= 0 || m_master || !isActive())
        return false;
    const auto order = finalOrder(sql());
    if (!order)
        return false;
    QStringList read;
    for (int i = 0; i < m_fields.size(); ++i)
        if (!m_calculated.at(i))
            read.append(m_fields.at(i));
    QStringList needed = fields;
    for (const OrderTerm &term : order->second)
        needed.append(term.field);
    return std::all_of(needed.begin(), needed.end(), [&read](const QString &field) { return soleField(read, field) >= 0; });
}

QString DataSet::pagedStatement() const
{
    return m_pageTerms.isEmpty() ? sql() : m_pageBase + m_pageOrder;
}

// The next `rows` rows (every one left when negative): those after the last
// row read in the pages' order, or counted off from the first. Empty when
// no row can follow.
QString DataSet::pageSql(qlonglong rows, QVariantMap &parameters) const
{
    parameters = m_params;
    const QString limit = rows >= 0 ? QString("\nlimit %1").arg(rows) : QString();
    const bool server = m_connection->backend() == Backend::PostgreSQL;
    if (!m_keyed) {
        if (rows >= 0)
            return pagedStatement() + limit + QString(" offset %1").arg(m_read);
        return pagedStatement() + (server ? QString("\noffset %1").arg(m_read) : QString("\nlimit -1 offset %1").arg(m_read));
    }
    QStringList after, equal;
    for (int i = 0; i < m_pageTerms.size(); ++i) {
        const PageTerm &term = m_pageTerms.at(i);
        const QVariant &value = m_lastKey.at(i);
        const QString name = QString("pagekey%1").arg(i);
        // Where the backend puts NULL in this direction: SQLite first going up, PostgreSQL last.
        const bool nullsFirst = server == term.descending;
        QString beyond;
        if (value.isNull()) {
            if (nullsFirst)
                beyond = term.expression + " is not null";
        } else {
            parameters.insert(name, value);
            beyond = QString("%1 %2 :%3").arg(term.expression, term.descending ? "<" : ">", name);
            if (!nullsFirst)
                beyond = "(" + beyond + " or " + term.expression + " is null)";
        }
        if (!beyond.isEmpty())
            after.append((equal + QStringList{beyond}).join(" and "));
        equal.append(value.isNull() ? term.expression + " is null" : QString("%1 = :%2").arg(term.expression, name));
    }
    if (after.isEmpty())
        return {};
    const QString condition = "(" + after.join("\n or ") + ")";
    const QString where = m_pageBaseFilters ? " and " : "\nwhere ";
    // The rows after a key its lead column holds lie on one side of it, said
    // alone so that an index in the pages' order can start there; then, where
    // the backend puts them last, the rows without a value.
    const PageTerm &lead = m_pageTerms.first();
    const bool leadHeld = !m_lastKey.first().isNull();
    const QString side = lead.expression + (lead.descending ? " <= " : " >= ") + ":pagekey0 and ";
    if (leadHeld && server == lead.descending)
        return m_pageBase + where + side + condition + m_pageOrder + limit;
    if (!leadHeld || !server || !m_orderInDb || rows < 0)
        return m_pageBase + where + condition + m_pageOrder + limit;
    // Apart, each part reads through an index up to the page's rows
    // (PostgreSQL; SQLite's indexes do not hold the lists' text order).
    const auto part = [&](const QString &filter) { return "(" + m_pageBase + where + filter + m_pageOrder + limit + ")"; };
    return "select * from (" + part(side + condition) + "\nunion all\n" + part(lead.expression + " is null")
        + ") as paged" + m_pageOrder + limit;
}

// The fields of the statement's own order: a key of its rows.
QList<int> DataSet::statementKey() const
{
    QList<int> key;
    if (const auto order = finalOrder(sql()))
        for (const OrderTerm &term : order->second)
            key.append(soleField(m_fields, term.field));
    return key.contains(-1) ? QList<int>() : key;
}

QString DataSet::keyText(const RowValues &values) const
{
    QStringList parts;
    for (int index : m_carryKeys)
        parts.append(textOf(stored(values, index)));
    return parts.join(QChar(0x1f));
}

// The local values of rows just read: those every row is to get, then those
// each row had before a re-read in another order.
void DataSet::giveLocalValues(QList<Row> &rows) const
{
    for (auto it = m_localDefaults.cbegin(); it != m_localDefaults.cend(); ++it) {
        const QVariant value = convert(*it, m_kinds.at(it.key()));
        for (Row &row : rows)
            setAsRead(row, it.key(), QVariant(value));
    }
    for (auto it = m_localRules.cbegin(); it != m_localRules.cend(); ++it)
        for (Row &row : rows)
            setAsRead(row, it.key(), convert(it->valueOf(stored(row.values, it->keyIndex)), m_kinds.at(it.key())));
    if (!m_carried.isEmpty())
        for (Row &row : rows) {
            const QString key = keyText(row.values);
            for (auto it = m_carried.cbegin(); it != m_carried.cend(); ++it)
                if (const auto had = it->constFind(key); had != it->cend())
                    setAsRead(row, it.key(), QVariant(*had));
        }
    if (!m_localDefaults.isEmpty() || !m_localRules.isEmpty() || !m_carried.isEmpty())
        for (Row &row : rows)
            row.original = row.values;   // shared, as read
}

// A value of a row just read, before it is kept as read: set in its cells
// when nothing else refers to them yet, not in a copy of the whole row.
void DataSet::setAsRead(Row &row, int index, QVariant &&value)
{
    if (row.values.inBlock() && row.original.isEmpty())
        row.values.setInBlock(index, std::move(value));
    else
        row.values[index] = std::move(value);
}

void DataSet::keepLastKey(const QList<Row> &rows)
{
    if (!m_keyed || rows.isEmpty())
        return;
    m_lastKey.clear();
    for (const PageTerm &term : std::as_const(m_pageTerms))
        m_lastKey.append(rows.last().values.at(term.index));
}

// Reads on: `rows` more rows of the statement, or every row left when negative.
void DataSet::readPage(qlonglong rows)
{
    if (!m_more || !isActive())
        return;
    QList<Row> read;
    try {
        QVariantMap parameters;
        const QString statement = pageSql(rows, parameters);
        if (!statement.isEmpty()) {
            QSqlQuery query = m_connection->run(statement, parameters);
            read = readRows(query, rows);
            query.finish();
        }
        settleRead(read);
    } catch (...) {
        m_more = false;     // the rows read stay; asking again would fail again
        dropKeptOrder();
        throw;
    }
    m_more = rows >= 0 && read.size() == rows && !read.isEmpty();
    // Read past the kept order's place: it goes on after the last row read.
    if (m_kept && !read.isEmpty()) {
        m_keptAt = m_kept->find(m_lastReadKey, m_keptAt) + 1;
        if (m_keptAt == 0)
            dropKeptOrder();
    }
    appendRead(std::move(read));
}

// Rows just read made ready to join the list.
void DataSet::settleRead(QList<Row> &rows)
{
    keepLastKey(rows);
    if (!m_keptFields.isEmpty() && !rows.isEmpty())
        m_lastReadKey = packedKey(rows.last().values);
    giveLocalValues(rows);
    if (calcFields && !m_calculatedFields.isEmpty())
        for (Row &row : rows)
            computeCalculated(row);
    keepAsRead(rows);
}

// Rows read on join the list, m_more already telling whether any are left.
void DataSet::appendRead(QList<Row> read)
{
    m_read += read.size();
    if (!m_more) {
        dropTotals();
        dropKeptOrder();
    }
    if (read.isEmpty())
        return;
    const int first = int(m_visible.size());
    const int last = first + int(read.size()) - 1;
    emit rowsAboutToBeAppended(first, last);
    const int base = int(m_rows.size());
    m_rows.append(std::move(read));
    m_visible.reserve(m_visible.size() + (last - first + 1));
    for (int i = base; i < int(m_rows.size()); ++i)
        m_visible.append(i);
    emit rowsAppended(first, last);
}

// ---- Kept order --------------------------------------------------------
// In a title click's order each next screen has the database find the rows
// after the last one shown, sorting the whole list again where no index
// holds that order. So once, on the worker's connection, the database sorts
// the list and gives the keys of its rows in that order; each next screen
// then reads the rows of its keys by an index.

QByteArray DataSet::packedKey(const RowValues &values) const
{
    QByteArray key;
    for (const int index : m_keptFields)
        packValue(key, values.at(index));
    return key;
}

void DataSet::keepOrder()
{
    if (m_keptFields.isEmpty())
        return;
    if (!m_keeper || &m_keeper->like() != m_connection)
        m_keeper = std::make_unique<BackgroundQuery>(*m_connection);
    QStringList fields;
    for (const int index : std::as_const(m_keptFields))
        fields.append("paged." + m_fields.at(index));
    const QString statement = "select " + fields.join(", ") + m_pageFrom + m_pageOrder;
    const auto reader = [](QSqlQuery &query) {
        auto kept = std::make_shared<KeptOrder>();
        const int columns = query.record().count();
        QByteArray key;
        while (query.next()) {
            key.clear();
            for (int i = 0; i < columns; ++i)
                packValue(key, query.value(i));
            kept->append(key);
        }
        // A statement cut short reads as fewer rows.
        if (query.lastError().isValid())
            throw AppError(QStringLiteral("列表的排序未能读完"));
        kept->squeeze();
        return std::any(std::shared_ptr<const KeptOrder>(std::move(kept)));
    };
    // Without it the screens are read as before: nothing to tell.
    m_keeper->read(statement, m_params, reader,
                   [this](const std::any &kept) { takeKeptOrder(std::any_cast<std::shared_ptr<const KeptOrder>>(kept)); },
                   [](const AppError &) {});
}

// The kept order goes on after the last row read, or is not used when that
// row is not in it (another PC changed it meanwhile).
void DataSet::takeKeptOrder(std::shared_ptr<const KeptOrder> kept)
{
    if (!m_more)
        return;
    const qsizetype at = kept->find(m_lastReadKey, 0);
    if (at < 0)
        return;
    m_kept = std::move(kept);
    m_keptAt = at + 1;
    if (m_keptAt >= m_kept->size())
        m_kept.reset();
    else
        emit orderKept();
}

void DataSet::dropKeptOrder()
{
    if (m_keeper)
        m_keeper->cancel();
    m_kept.reset();
    m_keptAt = 0;
    m_keptLookup = -1;
}

bool DataSet::isKeepingOrder() const
{
    return m_keeper && m_keeper->isPending();
}

void DataSet::finishKeptOrder()
{
    if (m_keeper)
        m_keeper->finish();
}

// The statement of the rows whose key field `field` (its place in the key)
// holds a value of one of the kept keys from `from` up to `to`.
QString DataSet::keptSql(int field, qsizetype from, qsizetype to, QVariantMap &parameters) const
{
    parameters = m_params;
    QSet<QByteArray> seen;
    QStringList names;
    bool orNull = false;
    for (qsizetype i = from; i < to; ++i) {
        const QVariant value = m_kept->values(i).at(field);
        QByteArray packed;
        packValue(packed, value);
        if (value.isNull()) {
            orNull = true;
        } else if (!seen.contains(packed)) {
            seen.insert(packed);
            const QString name = QString("kept%1").arg(names.size());
            parameters.insert(name, value);
            names.append(':' + name);
        }
    }
    const QString column = "paged." + m_fields.at(m_keptFields.at(field));
    QStringList alternatives;
    if (!names.isEmpty())
        alternatives.append(column + " in (" + names.join(", ") + ")");
    if (orNull)
        alternatives.append(column + " is null");
    return m_pageBase + "\nwhere " + alternatives.join(" or ");
}

// The key field the screens find their rows by: on SQLite the last one (the
// one that tells the rows apart) that the database looks up by an index for
// every table the statement reads (a join in a fixed order can look up the
// inner table's rows only after reading every outer one), else the last.
int DataSet::keptLookup() const
{
    const int last = int(m_keptFields.size()) - 1;
    if (m_connection->backend() != Backend::SQLite)
        return last;
    const qsizetype to = std::min<qsizetype>(m_keptAt + m_pageRows, m_kept->size());
    for (int field = last; field >= 0; --field) {
        QVariantMap parameters;
        const QString statement = keptSql(field, m_keptAt, to, parameters);
        QSqlQuery plan = m_connection->run("explain query plan " + statement, parameters);
        bool searched = true;
        while (plan.next())
            searched = searched && !plan.value(3).toString().startsWith("SCAN ");
        if (searched)
            return field;
    }
    return last;
}

// The rows of the kept keys from `from` up to `to`, in their order, each
// found by its key whole among those the lookup field gives.
QList<DataSet::Row> DataSet::readKept(qsizetype from, qsizetype to)
{
    QVariantMap parameters;
    const QString statement = keptSql(m_keptLookup, from, to, parameters);
    QSqlQuery query = m_connection->run(statement, parameters);
    QList<Row> read = readRows(query, to - from);
    query.finish();
    QMultiHash<QByteArray, qsizetype> byKey;
    for (qsizetype i = 0; i < read.size(); ++i)
        byKey.insert(packedKey(read.at(i).values), i);
    QList<Row> ordered;
    ordered.reserve(read.size());
    for (qsizetype i = from; i < to; ++i) {
        const QByteArray key = m_kept->key(i).toByteArray();
        // Rows of one key, were there several, come once, as read.
        QList<qsizetype> found = byKey.values(key);
        std::sort(found.begin(), found.end());
        for (const qsizetype row : std::as_const(found))
            ordered.append(std::move(read[row]));
        byKey.remove(key);
    }
    return ordered;
}

// The next screen by the kept keys: those of rows deleted since are missing;
// a screen all of whose rows are gone gives way to the next.
void DataSet::readKeptScreen()
{
    if (!m_more || !isActive())
        return;
    QList<Row> read;
    try {
        if (m_keptLookup < 0)
            m_keptLookup = keptLookup();
        while (read.isEmpty() && m_keptAt < m_kept->size()) {
            const qsizetype to = std::min<qsizetype>(m_keptAt + m_pageRows, m_kept->size());
            read = readKept(m_keptAt, to);
            m_keptAt = to;
        }
        settleRead(read);
    } catch (...) {
        m_more = false;
        dropKeptOrder();
        throw;
    }
    m_more = m_keptAt < m_kept->size();
    appendRead(std::move(read));
}

// In the list's own order each page reads three times what was read before
// it: a walk over every row takes a few statements (each reads the filter's
// rows again to find those after the last one), while a screen scrolled on
// reads little. In a title click's order, where no index may serve (SQLite's
// indexes do not hold the text order), a page three times as long would
// have the database sort more rows at each depth: a screen reads one page,
// the rows after the last one shown, which costs the same at any depth.
void DataSet::fetchMore()
{
    if (m_kept)
        readKeptScreen();
    else if (m_orderInDb)
        readPage(m_pageRows);
    else
        readOn();
}

// A walk over the rows reads on in pages three times what was read before.
void DataSet::readOn()
{
    readPage(std::max<qlonglong>(m_pageRows, 3 * m_read));
}

void DataSet::fetchAll() const
{
    auto *self = const_cast<DataSet *>(this);
    while (self->m_more)
        self->readPage(-1);
}

bool DataSet::ensureRow(int row) const
{
    auto *self = const_cast<DataSet *>(this);
    while (row >= fetchedCount() && m_more)
        self->readOn();
    return row >= 0 && row < fetchedCount();
}

// The rows as read, calculated fields set, are what a post compares with and
// finds its row by: one copy of the values serves both until the row is
// written (set after the calculated fields, which would else copy every row).
void DataSet::keepAsRead(QList<Row> &rows)
{
    for (Row &row : rows)
        row.original = row.values;
}

void DataSet::dropTotals() const
{
    m_countAll.reset();
    m_totals.clear();
}

void DataSet::prepareTotals(const QStringList &fields) const
{
    if (!m_more)
        return;
    QStringList wanted;
    for (const QString &field : fields) {
        const int index = fieldIndex(field);
        const Kind kind = m_kinds.at(index);
        if (!m_calculated.at(index) && (kind == Kind::Number || kind == Kind::Integer)
            && !m_totals.contains(m_fields.at(index).toLower()) && !wanted.contains(m_fields.at(index)))
            wanted.append(m_fields.at(index));
    }
    if (m_countAll && wanted.isEmpty())
        return;
    QStringList items{"count(*)"};
    for (const QString &field : std::as_const(wanted))
        items.append(Sql::exactSum(field, decimalsOf(m_kinds.at(fieldIndex(field)))));
    QSqlQuery query = m_connection->run(
        QString("select %1 from (%2) as totalled").arg(items.join(", "), withoutFinalOrder(sql())), m_params);
    if (!query.next())
        throw AppError(QString("数据集 %1 无法合计").arg(m_name));
    m_countAll = query.value(0).toInt();
    for (int i = 0; i < wanted.size(); ++i)
        m_totals.insert(wanted.at(i).toLower(),
                        Sql::sumOf(query.value(i + 1), decimalsOf(m_kinds.at(fieldIndex(wanted.at(i))))));
    query.finish();
}

QVariantList DataSet::valuesOf(const QString &field) const
{
    const int index = fieldIndex(field);
    QVariantList values;
    if (!m_more || m_calculated.at(index)) {
        fetchAll();
        for (int row = 0; row < fetchedCount(); ++row)
            values.append(stored(visibleValues(row), index));
        return values;
    }
    QSqlQuery query = m_connection->run(
        QString("select %1 from (%2) as listed").arg(m_fields.at(index), withoutFinalOrder(pagedStatement())), m_params);
    while (query.next())
        values.append(convert(query.value(0), m_kinds.at(index)));
    query.finish();
    return values;
}

int DataSet::countAll() const
{
    if (m_more) {
        prepareTotals({});
        if (m_more)
            return *m_countAll;
    }
    return recordCount();
}

// The calculated fields after the read ones, then the rows.
void DataSet::settleOpen(QList<Row> rows)
{
    for (const auto &[name, kind] : std::as_const(m_calculatedFields)) {
        m_fields.append(name);
        m_kinds.append(kind);
        m_calculated.append(true);
    }

    m_rows = std::move(rows);
    m_state = State::Browse;
    if (calcFields && !m_calculatedFields.isEmpty()) {
        try {
            for (Row &row : m_rows)
                computeCalculated(row);
        } catch (...) {
            close();
            throw;
        }
    }
    keepAsRead(m_rows);
    rebuildVisible(false);
}

int DataSet::execute()
{
    if (!m_connection)
        throw AppError(QString("数据集 %1 没有连接").arg(m_name));
    close();
    return m_connection->execute(sql(), m_params);
}

void DataSet::requery()
{
    open();
}

// ---- Cursor ------------------------------------------------------------

int DataSet::recordCount() const
{
    fetchAll();
    return int(m_visible.size());
}

void DataSet::first()
{
    moveTo(0);
    m_bof = true;
}

void DataSet::last()
{
    moveTo(recordCount() - 1);
    m_eof = true;
}

void DataSet::next()
{
    if (!ensureRow(m_current + 1)) {
        checkBrowseMode();
        m_eof = true;
        return;
    }
    moveTo(m_current + 1);
}

void DataSet::prior()
{
    if (m_current <= 0) {
        checkBrowseMode();
        m_bof = true;
        return;
    }
    moveTo(m_current - 1);
}

void DataSet::moveTo(int row)
{
    checkBrowseMode();
    settleDetails();
    ensureRow(row);
    const int count = fetchedCount();
    if (count == 0) {
        m_eof = m_bof = true;
        return;
    }
    row = std::clamp(row, 0, count - 1);
    m_eof = m_bof = false;
    if (row != m_current) {
        m_current = row;
        scrolled();
    }
}

bool DataSet::locate(const QStringList &fields, const QVariantList &values, bool partial)
{
    if (fields.size() != values.size())
        throw AppError(QString("数据集 %1：定位的字段与值个数不同").arg(m_name));
    QList<int> indexes;
    QVariantList wanted;
    for (int i = 0; i < fields.size(); ++i) {
        const int index = fieldIndex(fields.at(i));
        indexes.append(index);
        const QVariant &given = values.at(i);
        wanted.append(m_kinds.at(index) == Kind::Text && !given.isNull() ? QVariant(given.toString())
                                                                         : convert(given, m_kinds.at(index)));
    }
    for (int row = 0; ensureRow(row); ++row) {
        const RowValues &rowValues = visibleValues(row);
        bool match = true;
        for (int i = 0; i < indexes.size() && match; ++i) {
            const int index = indexes.at(i);
            const Kind kind = m_kinds.at(index);
            const QVariant value = convert(rowValues.at(index), kind);
            if (wanted.at(i).isNull())
                match = value.isNull();
            else if (value.isNull())
                match = false;
            else if (kind == Kind::Text && partial)
                match = value.toString().startsWith(wanted.at(i).toString(), Qt::CaseInsensitive);
            else
                match = compareValues(value, wanted.at(i), kind) == 0;
        }
        if (match) {
            moveTo(row);
            return true;
        }
    }
    return false;
}

// ---- Fields ------------------------------------------------------------

QStringList DataSet::fieldNames() const
{
    return m_fields;
}

bool DataSet::hasField(const QString &field) const
{
    return m_fields.contains(field, Qt::CaseInsensitive);
}

Schema::Kind DataSet::fieldKind(const QString &field) const
{
    return m_kinds.at(fieldIndex(field));
}

bool DataSet::isCalculated(const QString &field) const
{
    return m_calculated.at(fieldIndex(field));
}

int DataSet::fieldIndex(const QString &field) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    throw AppError(QString("数据集 %1 没有字段 %2").arg(m_name, field));
}

QVariant DataSet::stored(const RowValues &values, int field) const
{
    return convert(values.at(field), m_kinds.at(field));
}

const RowValues *DataSet::currentValues() const
{
    if (m_calcRow)
        return &m_calcRow->values;
    if (m_state == State::Edit || m_state == State::Insert)
        return &m_editBuffer.values;
    if (m_current < 0)
        return nullptr;
    return &m_rows.at(m_visible.at(m_current)).values;
}

const RowValues &DataSet::visibleValues(int row) const
{
    if (row == m_editRow && (m_state == State::Edit || m_state == State::Insert))
        return m_editBuffer.values;
    return m_rows.at(m_visible.at(row)).values;
}

QVariant DataSet::value(const QString &field) const
{
    const int index = fieldIndex(field);
    const RowValues *values = currentValues();
    return values ? stored(*values, index) : QVariant();
}

QVariant DataSet::value(int row, const QString &field) const
{
    return value(row, fieldIndex(field));
}

QVariant DataSet::value(int row, int field) const
{
    if (!ensureRow(row))
        return {};
    return stored(visibleValues(row), field);
}

QString DataSet::textOf(const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return NumberToText(value.toDouble());
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
        return moment.time() == QTime(0, 0) ? moment.toString("yyyy-MM-dd")
                                            : moment.toString("yyyy-MM-dd HH:mm:ss");
    }
    case QMetaType::QDate:
        return value.toDate().toString("yyyy-MM-dd");
    case QMetaType::Bool:
        return value.toBool() ? "True" : "False";
    default:
        return value.toString();
    }
}

QString DataSet::text(const QString &field) const
{
    return textOf(value(field));
}

double DataSet::number(const QString &field) const
{
    return toNumber(value(field)).value_or(0);
}

qlonglong DataSet::integer(const QString &field) const
{
    return toInteger(value(field)).value_or(0);
}

bool DataSet::boolean(const QString &field) const
{
    return toBoolean(value(field)).value_or(false);
}

QDateTime DataSet::dateTime(const QString &field) const
{
    return Sql::toDateTime(value(field));
}

QDate DataSet::date(const QString &field) const
{
    return dateTime(field).date();
}

void DataSet::setValue(const QString &field, const QVariant &value)
{
    const int index = fieldIndex(field);
    const Kind kind = m_kinds.at(index);
    if (m_calcRow) {
        if (!m_calculated.at(index))
            throw AppError(QString("数据集 %1：计算字段事件中不能修改字段 %2").arg(m_name, field));
        setAsRead(*m_calcRow, index, convert(value, kind));
        return;
    }
    if (m_state != State::Edit && m_state != State::Insert)
        throw AppError(QString("数据集 %1 不在编辑状态").arg(m_name));
    const QVariant typed = convert(value, kind);
    if (!typed.isNull() && kind != Kind::Text && kind != Kind::Blob) {
        const int type = typed.typeId();
        const bool ok = (kind == Kind::Number && type == QMetaType::Double && std::isfinite(typed.toDouble()))
            || ((kind == Kind::Integer || kind == Kind::AutoId) && type == QMetaType::LongLong)
            || (kind == Kind::DateTime && type == QMetaType::QDateTime)
            || (kind == Kind::Boolean && type == QMetaType::Bool);
        if (!ok) {
            const QString what = kind == Kind::DateTime ? "日期" : (kind == Kind::Boolean ? "逻辑值" : "数值");
            throw AppError(QString("“%1”不是有效的%2（字段 %3）").arg(Quoted(value.toString()), what, field));
        }
    }
    m_editBuffer.values[index] = typed;
    m_assigned[index] = true;
    m_modified = true;
    emit rowChanged(m_editRow);
}

// ---- Editing -------------------------------------------------------------

void DataSet::setUpdateTable(const QString &table)
{
    m_updateTable = table;
}

QString DataSet::updateTable() const
{
    if (!m_updateTable.isEmpty())
        return m_updateTable;
    const QStringList tables = tablesRead();
    return tables.size() == 1 ? tables.first() : QString();
}

void DataSet::checkBrowseMode()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    if (m_modified)
        post();
    else
        cancel();
}

void DataSet::settleDetails()
{
    for (const QPointer<DataSet> &detail : std::as_const(m_details)) {
        if (detail)
            detail->checkBrowseMode();
    }
}

void DataSet::requireActive() const
{
    if (!isActive())
        throw AppError(QString("数据集 %1 没有打开").arg(m_name));
}

void DataSet::edit()
{
    requireActive();
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (isEmpty()) {
        insert();
        return;
    }
    m_editBuffer = m_rows.at(m_visible.at(m_current));
    m_assigned = QList<bool>(m_fields.size(), false);
    m_editRow = m_current;
    m_modified = false;
    m_state = State::Edit;
}

void DataSet::insert()
{
    beginInsert(std::max(m_current, 0));
}

void DataSet::append()
{
    beginInsert(-1);
}

void DataSet::beginInsert(int position)
{
    requireActive();
    checkBrowseMode();
    if (position < 0 || position > recordCount())
        position = recordCount();
    m_editBuffer = Row{QVariantList(m_fields.size()), {}};
    m_assigned = QList<bool>(m_fields.size(), false);
    // A new detail row belongs to the master's current row.
    if (m_master && m_master->isActive() && !m_master->isEmpty() && hasField(m_detailField)) {
        const int index = fieldIndex(m_detailField);
        m_editBuffer.values[index] = convert(m_master->value(m_masterField), m_kinds.at(index));
        m_assigned[index] = true;
    }
    emit rowAboutToBeInserted(position);
    m_visible.insert(position, -1);
    m_editRow = m_current = position;
    m_modified = false;
    m_eof = m_bof = false;
    m_state = State::Insert;
    emit rowInserted(position);
    scrolled();
}

void DataSet::cancel()
{
    if (m_state == State::Edit) {
        m_state = State::Browse;
        m_modified = false;
        emit rowChanged(m_editRow);
    } else if (m_state == State::Insert) {
        const int position = m_editRow;
        emit rowAboutToBeRemoved(position);
        m_visible.removeAt(position);
        m_state = State::Browse;
        m_modified = false;
        m_editRow = -1;
        emit rowRemoved(position);
        m_current = std::min(position, fetchedCount() - 1);
        m_eof = m_bof = isEmpty();
        scrolled();
    }
    m_editRow = -1;
}

QString DataSet::keyCondition(const Schema::Table &table, const RowValues &original,
                              QVariantMap &parameters, bool &unique) const
{
    QList<int> key;
    const QStringList rowKey = table.rowKey();
    unique = !rowKey.isEmpty();
    for (const QString &column : rowKey) {
        const int index = writableIndex(column);
        if (index < 0) {
            unique = false;
            break;
        }
        key.append(index);
    }
    if (!unique) {
        // No key in the fields: every original column value must match.
        key.clear();
        for (const Schema::Column &column : table.columns) {
            const int index = writableIndex(column.name);
            if (index >= 0)
                key.append(index);
        }
    }
    if (key.isEmpty())
        throw AppError(QString("数据集 %1 没有可以找到记录的字段").arg(m_name));
    QStringList conditions;
    for (int index : std::as_const(key)) {
        const QString column = table.column(m_fields.at(index))->name;
        const QVariant value = convert(original.at(index), m_kinds.at(index));
        if (value.isNull()) {
            conditions.append(column + " is null");
        } else {
            const QString name = QString("k%1").arg(index);
            conditions.append(QString("%1 = :%2").arg(column, name));
            parameters.insert(name, value);
        }
    }
    return conditions.join(" and ");
}

int DataSet::writableIndex(const QString &column) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (!m_calculated.at(i) && m_fields.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

const Schema::Table &DataSet::tableToWrite() const
{
    const QString name = updateTable();
    const Schema::Table *table = name.isEmpty() ? nullptr : Schema::table(name);
    if (!table)
        throw AppError(QString("数据集 %1 无法确定要写入的表").arg(m_name));
    return *table;
}

// Runs a write that must touch exactly the one row; without a unique key a
// transaction undoes a write that matched several identical rows.
void DataSet::writeRow(const QString &statement, const QVariantMap &parameters, bool unique)
{
    if (unique) {
        if (m_connection->execute(statement, parameters) == 0)
            throw AppError("找不到要修改的记录，它可能已被其他用户修改或删除");
        return;
    }
    Transaction transaction(*m_connection);
    const int affected = m_connection->execute(statement, parameters);
    if (affected == 0)
        throw AppError("找不到要修改的记录，它可能已被其他用户修改或删除");
    if (affected > 1)
        throw AppError(QString("表 %1 中有多条相同的记录，无法只修改其中一条").arg(updateTable()));
    transaction.commit();
}

void DataSet::post()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    std::optional<Transaction> transaction;
    if (m_postInTransaction)
        transaction.emplace(*m_connection);
    if (beforePost)
        beforePost(*this);
    const Schema::Table &table = tableToWrite();
    QVariantMap parameters;

    if (m_state == State::Edit) {
        const Row &row = m_rows.at(m_visible.at(m_editRow));
        QStringList assignments;
        for (const Schema::Column &column : table.columns) {
            const int index = writableIndex(column.name);
            if (index < 0 || column.kind == Kind::AutoId
                || m_localFields.contains(column.name, Qt::CaseInsensitive))
                continue;
            const QVariant now = stored(m_editBuffer.values, index);
            const QVariant before = stored(row.original, index);
            if (now.isNull() == before.isNull() && (now.isNull() || now == before))
                continue;
            const QString name = QString("v%1").arg(index);
            assignments.append(QString("%1 = :%2").arg(column.name, name));
            parameters.insert(name, now);
        }
        if (!assignments.isEmpty()) {
            bool unique = false;
            const QString where = keyCondition(table, row.original, parameters, unique);
            writeRow(QString("update %1 set %2 where %3").arg(table.name, assignments.join(", "), where),
                     parameters, unique);
        }
    } else {
        QStringList columns, values;
        const Schema::Column *autoId = nullptr;
        for (const Schema::Column &column : table.columns) {
            if (column.kind == Kind::AutoId) {
                autoId = &column;
                continue;
            }
            const int index = writableIndex(column.name);
            if (index < 0 || !m_assigned.at(index) || m_localFields.contains(column.name, Qt::CaseInsensitive))
                continue;
            const QString name = QString("v%1").arg(index);
            columns.append(column.name);
            values.append(":" + name);
            parameters.insert(name, stored(m_editBuffer.values, index));
        }
        QString statement = columns.isEmpty()
            ? QString("insert into %1 default values").arg(table.name)
            : QString("insert into %1 (%2) values (%3)").arg(table.name, columns.join(", "), values.join(", "));
        const int idIndex = autoId ? writableIndex(autoId->name) : -1;
        const bool returning = idIndex >= 0 && m_connection->backend() == Backend::PostgreSQL;
        if (returning)
            statement += " returning " + autoId->name;
        QSqlQuery query = m_connection->run(statement, parameters);
        if (idIndex >= 0) {
            const QVariant id = returning ? (query.next() ? query.value(0) : QVariant()) : query.lastInsertId();
            m_editBuffer.values[idIndex] = convert(id, Kind::AutoId);
        }
        // What the store put into the columns left out.
        for (const Schema::Column &column : table.columns) {
            const int index = writableIndex(column.name);
            if (index >= 0 && !m_assigned.at(index) && column.kind != Kind::AutoId)
                m_editBuffer.values[index] = convert(column.defaultValue, column.kind);
        }
    }

    if (transaction)
        transaction->commit();
    dropTotals();
    const int position = m_editRow;
    if (m_state == State::Insert) {
        m_rows.append(Row{m_editBuffer.values, m_editBuffer.values});
        m_visible[position] = int(m_rows.size()) - 1;
    } else {
        Row &row = m_rows[m_visible.at(position)];
        row.values = m_editBuffer.values;
        row.original = row.values;
    }
    m_state = State::Browse;
    m_modified = false;
    m_editRow = -1;
    m_editBuffer = Row{};
    Row &posted = m_rows[m_visible.at(position)];
    if (calcFields && !m_calculatedFields.isEmpty())
        computeCalculated(posted);
    emit rowChanged(position);
    if (afterPost)
        afterPost(*this);
}

void DataSet::remove()
{
    requireActive();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (isEmpty())
        throw AppError(QString("数据集 %1 没有记录可删除").arg(m_name));
    if (m_state == State::Edit)
        cancel();
    const Schema::Table &table = tableToWrite();
    const int position = m_current;
    const int index = m_visible.at(position);
    QVariantMap parameters;
    bool unique = false;
    const QString where = keyCondition(table, m_rows.at(index).original, parameters, unique);
    writeRow(QString("delete from %1 where %2").arg(table.name, where), parameters, unique);

    emit rowAboutToBeRemoved(position);
    if (m_more)
        --m_read;       // the statement gives one row fewer before the next page
    dropTotals();
    m_rows.removeAt(index);
    m_visible.removeAt(position);
    for (int &visible : m_visible) {
        if (visible > index)
            --visible;
    }
    emit rowRemoved(position);
    m_current = std::min(position, fetchedCount() - 1);
    m_eof = m_bof = isEmpty();
    if (afterDelete)
        afterDelete(*this);
    scrolled();
}

// ---- Events, master/detail, order, sums -----------------------------------

void DataSet::addCalculatedField(const QString &field, Schema::Kind kind)
{
    m_calculatedFields.append({field, kind});
}

void DataSet::computeCalculated(Row &row)
{
    m_calcRow = &row;
    try {
        calcFields(*this);
    } catch (...) {
        m_calcRow = nullptr;
        throw;
    }
    m_calcRow = nullptr;
}

void DataSet::scrolled()
{
    emit currentChanged(m_current);
    if (afterScroll)
        afterScroll(*this);
}

void DataSet::setMaster(DataSet *master, const QString &masterField, const QString &detailField)
{
    if (m_master) {
        disconnect(m_master, nullptr, this, nullptr);
        m_master->m_details.removeAll(this);
    }
    m_master = master;
    m_masterField = masterField;
    m_detailField = detailField;
    if (m_master) {
        m_master->m_details.append(this);
        connect(m_master, &DataSet::currentChanged, this, &DataSet::masterMoved);
        connect(m_master, &DataSet::reset, this, &DataSet::masterMoved);
        // A posted master row refilters only when its link value changed.
        connect(m_master, &DataSet::rowChanged, this, [this](int row) {
            if (row != m_master->row() || m_master->state() != State::Browse || !hasField(m_detailField))
                return;
            const Kind kind = fieldKind(m_detailField);
            if (!sameValue(convert(m_master->value(m_masterField), kind), m_filterKey, kind))
                masterMoved();
        });
        connect(m_master, &QObject::destroyed, this, [this] { m_master = nullptr; });
    }
    masterMoved();
}

void DataSet::masterMoved()
{
    if (!isActive())
        return;
    if (m_state == State::Edit || m_state == State::Insert)
        cancel();
    rebuildVisible(false);
}

void DataSet::setOrder(const QStringList &fields, bool descending)
{
    checkBrowseMode();
    // Read again from the first screen: in the database's order, or in the
    // statement's once that order is given up.
    const bool reread = m_orderInDb || (!fields.isEmpty() && sortsInDatabase(fields));
    if (!reread && !fields.isEmpty())
        fetchAll();
    m_order = fields;
    m_descending = descending;
    if (!reread || !isActive()) {
        if (isActive())
            rebuildVisible(true);
        return;
    }
    // The fields kept local go with their rows, found again by their key:
    // the values of the rows read, and what the others were to get.
    QHash<int, QHash<QString, QVariant>> carried;
    const QList<int> key = statementKey();
    m_carryKeys = key;
    for (const QString &field : std::as_const(m_localFields)) {
        const int index = soleField(m_fields, field);
        if (index < 0 || key.isEmpty())
            continue;
        QHash<QString, QVariant> &values = carried[index];
        for (const Row &row : std::as_const(m_rows))
            if (!row.original.isEmpty())
                values.insert(keyText(row.values), row.values.at(index));
    }
    const auto defaults = m_localDefaults;
    const auto rules = m_localRules;
    open();
    if (carried.isEmpty() && defaults.isEmpty() && rules.isEmpty())
        return;
    m_localDefaults = defaults;
    m_localRules = rules;
    m_carried = std::move(carried);
    m_carryKeys = key;
    emit aboutToReset();
    giveLocalValues(m_rows);
    emit reset();
    emit currentChanged(m_current);
}

void DataSet::rebuildVisible(bool keepCurrent)
{
    const int previous = m_current >= 0 && m_current < fetchedCount() ? m_visible.at(m_current) : -1;
    emit aboutToReset();
    m_visible.clear();
    m_filterKey.clear();
    const int count = int(m_rows.size());
    if (m_master) {
        if (m_master->isActive() && !m_master->isEmpty() && hasField(m_detailField)) {
            const int index = fieldIndex(m_detailField);
            const Kind kind = m_kinds.at(index);
            const QVariant key = convert(m_master->value(m_masterField), kind);
            m_filterKey = key;
            for (int i = 0; i < count; ++i) {
                if (sameValue(stored(m_rows.at(i).values, index), key, kind))
                    m_visible.append(i);
            }
        }
    } else {
        m_visible.resize(count);
        std::iota(m_visible.begin(), m_visible.end(), 0);
    }

    if (!m_order.isEmpty() && !m_orderInDb && m_visible.size() > 1) {
        const qsizetype visible = m_visible.size();
        std::vector<SortColumn> columns;
        for (const QString &field : std::as_const(m_order)) {
            const int index = fieldIndex(field);
            const Kind kind = m_kinds.at(index);
            const int held = heldType(kind);
            QVariant value;
            columns.emplace_back(visible, kind, [&](qsizetype i) -> const QVariant & {
                value = m_rows.at(m_visible.at(i)).values.at(index);
                if (value.typeId() != held)
                    value = convert(value, kind);
                return value;
            });
        }
        const SortColumn &lead = columns.front();
        const bool leadNumeric = lead.isNumeric();
        const auto reorder = [&](const auto &sortedRows) {
            QList<int> sorted(visible);
            for (qsizetype i = 0; i < visible; ++i)
                sorted[i] = m_visible.at(sortedRows[i].position);
            m_visible = std::move(sorted);
        };
        if (leadNumeric && columns.size() == 1) {
            // The common title click on a number column: empty values first,
            // or last when descending, each group in the order it was in.
            std::vector<KeyedRow> numbers;
            std::vector<KeyedRow> nulls;
            numbers.reserve(visible);
            for (qsizetype i = 0; i < visible; ++i) {
                if (lead.isNull(i))
                    nulls.push_back({0, i});
                else
                    numbers.push_back({m_descending ? ~orderedKey(lead.number(i)) : orderedKey(lead.number(i)), i});
            }
            radixSort(numbers);
            numbers.insert(m_descending ? numbers.end() : numbers.begin(), nulls.begin(), nulls.end());
            reorder(numbers);
        } else {
            std::vector<SortEntry> entries(visible);
            for (qsizetype i = 0; i < visible; ++i)
                entries[i] = {leadNumeric && !lead.isNull(i) ? lead.number(i) : 0, i, lead.isNull(i)};
            std::stable_sort(entries.begin(), entries.end(), [&](const SortEntry &a, const SortEntry &b) {
                int order = 0;
                if (!leadNumeric)
                    order = lead.compare(a.position, b.position);
                else if (a.null || b.null)
                    order = a.null == b.null ? 0 : (a.null ? -1 : 1);
                else
                    order = a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
                for (size_t i = 1; order == 0 && i < columns.size(); ++i)
                    order = columns[i].compare(a.position, b.position);
                return m_descending ? order > 0 : order < 0;
            });
            reorder(entries);
        }
    }

    const int kept = keepCurrent ? int(m_visible.indexOf(previous)) : -1;
    m_current = kept >= 0 ? kept : (m_visible.isEmpty() ? -1 : 0);
    m_eof = m_bof = m_visible.isEmpty();
    emit reset();
    scrolled();
}

void DataSet::setLocalValues(const QString &field, const QVariant &value)
{
    const int index = localIndex(field);
    checkBrowseMode();
    m_localRules.remove(index);
    m_carried.remove(index);
    if (m_more)
        m_localDefaults.insert(index, value);
    assignLocal(index, [&value](int) { return value; });
}

void DataSet::setLocalValues(const QString &field, const std::function<QVariant(int row)> &valueOf)
{
    const int index = localIndex(field);
    checkBrowseMode();
    fetchAll();
    m_localRules.remove(index);
    m_carried.remove(index);
    assignLocal(index, valueOf);
}

void DataSet::setLocalValuesBy(const QString &field, const QString &keyField,
                               const std::function<QVariant(const QVariant &key)> &valueOf)
{
    const int index = localIndex(field);
    const int keyIndex = fieldIndex(keyField);
    checkBrowseMode();
    m_localDefaults.remove(index);
    m_carried.remove(index);
    if (m_more)
        m_localRules.insert(index, {keyIndex, valueOf});
    assignLocal(index, [&](int row) { return valueOf(stored(visibleValues(row), keyIndex)); });
}

int DataSet::localIndex(const QString &field) const
{
    if (!m_localFields.contains(field, Qt::CaseInsensitive))
        throw AppError(QStringLiteral("数据集 %1 的字段 %2 不在本机保存，不能整列设置").arg(m_name, field));
    requireActive();
    return fieldIndex(field);
}

// Sets a local field of the visible rows read so far.
void DataSet::assignLocal(int index, const std::function<QVariant(int row)> &valueOf)
{
    emit aboutToReset();
    for (int visible = 0; visible < m_visible.size(); ++visible) {
        Row &row = m_rows[m_visible.at(visible)];
        const QVariant converted = convert(valueOf(visible), m_kinds.at(index));
        const bool shared = row.original.isSharedWith(row.values);
        row.values[index] = converted;
        if (shared)
            row.original = row.values;   // still one copy
        else if (!row.original.isEmpty())
            row.original[index] = converted;
    }
    emit reset();
    emit currentChanged(m_current);
}

Decimal DataSet::sum(const QString &field) const
{
    const int index = fieldIndex(field);
    if (m_more) {
        prepareTotals({field});
        if (const auto total = m_totals.constFind(m_fields.at(index).toLower()); m_more && total != m_totals.cend())
            return *total;
    }
    fetchAll();
    const int decimals = decimalsOf(m_kinds.at(index));
    Decimal total;
    for (int row = 0; row < recordCount(); ++row)
        total += Decimal::fromStored(toNumber(visibleValues(row).at(index)).value_or(0), decimals);
    return total;
}

QStringList DataSet::tablesRead() const
{
    // Literals could hold the words searched for.
    static const QRegularExpression literal("'(?:[^']|'')*'");
    static const QRegularExpression clause("\\b(from|join)\\s+", QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression name("[A-Za-z_\\[\"`][A-Za-z0-9_.\\[\\]\"`]*");
    static const QRegularExpression alias("\\s+(?:as\\s+)?([A-Za-z_][A-Za-z0-9_]*)",
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression comma("\\s*,\\s*");
    const auto at = [](const QRegularExpression &expression, const QString &text, qsizetype position) {
        return expression.match(text, position, QRegularExpression::NormalMatch,
                                QRegularExpression::AnchorAtOffsetMatchOption);
    };
    QString text = sql();
    text.replace(literal, "''");

    QStringList tables;
    auto it = clause.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const bool isJoin = match.captured(1).compare("join", Qt::CaseInsensitive) == 0;
        qsizetype position = match.capturedEnd();
        for (;;) {
            const QRegularExpressionMatch table = at(name, text, position);
            if (!table.hasMatch())
                break;
            const QString found = unquotedName(table.captured());
            if (Schema::table(found) && !tables.contains(found, Qt::CaseInsensitive))
                tables.append(found);
            position = table.capturedEnd();
            if (isJoin)
                break;
            const QRegularExpressionMatch named = at(alias, text, position);
            if (named.hasMatch() && !isClauseWord(named.captured(1)))
                position = named.capturedEnd();
            const QRegularExpressionMatch next = at(comma, text, position);
            if (!next.hasMatch())
                break;
            position = next.capturedEnd();
        }
    }
    return tables;
}
