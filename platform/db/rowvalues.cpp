/*
 * Packs a QVariant into a 16-byte cell and builds it again when read. hold() picks one of the
 * forms for the payload, and value() and release() switch on that form, so a new form needs a
 * branch in all three. RowValues reads through to borrowed cells until operator[] is first called,
 * which copies the values into a list of the row's own.
 */
#include "platform/db/rowvalues.h"

#include <QString>

#include <cstring>
#include <limits>
#include <new>

namespace {

using TextData = QTypedArrayData<char16_t>;

// A cell keeps the type id in 24 bits; a value whose id does not fit is boxed, where the QVariant
// itself carries the type.
constexpr int MostTypes = 1 << 24;

// Where a text's characters begin in the memory of its header: a text made
// by the driver or read whole starts there; any other is kept aside.
char16_t *charactersOf(TextData *data)
{
    return TextData::dataStart(data, alignof(TextData::AlignmentDummy));
}

TextData *&textIn(unsigned char *payload)
{
    return *reinterpret_cast<TextData **>(payload);
}

TextData *textIn(const unsigned char *payload)
{
    return *reinterpret_cast<TextData *const *>(payload);
}

const QVariant *boxIn(const unsigned char *payload)
{
    return *reinterpret_cast<const QVariant *const *>(payload);
}

}

// Eight bytes of payload, four of text length and four shared by type and form.
static_assert(sizeof(StoredCell) == 16);

// Calls hold() directly and not set(), because m_form has no value yet for release() to switch on.
StoredCell::StoredCell(QVariant &&value)
{
    hold(std::move(value));
}

StoredCell::~StoredCell()
{
    release();
}

// The old content has to go first, since hold() overwrites the payload without looking at it.
void StoredCell::set(QVariant &&value)
{
    release();
    hold(std::move(value));
}

// Tries the compact forms in turn; whatever fits none of them falls through to a boxed QVariant at
// the end.
void StoredCell::hold(QVariant &&value)
{
    const QMetaType type = value.metaType();
    m_size = 0;
    m_type = quint32(type.id());
    if (type.id() >= 0 && type.id() < MostTypes) {
        if (value.isNull()) {
            m_form = Null;
            return;
        }
        if (type.id() == QMetaType::QString) {
            QString::DataPointer &text = static_cast<QString *>(value.data())->data_ptr();
            // An empty text that is not null has no header to refer to, so the form alone records
            // it. A null QString fails this test and the next, and is boxed to stay null.
            if (!text.d_ptr() && text.size == 0 && text.ptr) {
                m_form = EmptyText;
                return;
            }
            // The cell has no room for a start pointer, so it takes only texts whose characters
            // begin where charactersOf() finds them again. Others, such as one over raw data
            // without a header, are boxed.
            if (text.d_ptr() && text.ptr == charactersOf(text.d_ptr())
                && text.size <= std::numeric_limits<quint32>::max()) {
                // The reference the value held passes to the cell.
                textIn(m_payload) = text.d_ptr();
                m_size = quint32(text.size);
                // Emptied so that the destructor of the value does not drop the reference the cell
                // now owns.
                text.d = nullptr;
                text.ptr = nullptr;
                text.size = 0;
                m_form = Text;
                return;
            }
        } else if (type.id() == QMetaType::Double || type.id() == QMetaType::LongLong) {
            std::memcpy(m_payload, value.constData(), 8);   // the numbers of a list, most of its values
            m_form = Plain;
            return;
        } else if (type.sizeOf() <= qsizetype(sizeof m_payload) && type.alignOf() <= qsizetype(alignof(StoredCell))) {
            // A number, a flag, a date: its bytes are the value.
            if (!(type.flags() & (QMetaType::NeedsConstruction | QMetaType::NeedsDestruction))) {
                std::memcpy(m_payload, value.constData(), size_t(type.sizeOf()));
                m_form = Plain;
                return;
            }
            // Types with a constructor or destructor are copied into the payload and destructed by
            // release(); if construction fails, the value is boxed.
            if (type.construct(m_payload, value.constData())) {
                m_form = InPlace;
                return;
            }
        }
    }
    *reinterpret_cast<QVariant **>(m_payload) = new QVariant(std::move(value));
    m_form = Boxed;
}

// Ends whatever the payload owns, by its form. The cell is left as an untyped NULL, so a second
// call does nothing.
void StoredCell::release()
{
    switch (m_form) {
    case InPlace:
        QMetaType(int(m_type)).destruct(m_payload);
        break;
    case Text:
        // deref() returns false when the last reference is gone; only then is the block of
        // characters freed.
        if (!textIn(m_payload)->deref())
            TextData::deallocate(textIn(m_payload));
        break;
    case Boxed:
        delete boxIn(m_payload);
        break;
    default:
        break;
    }
    m_form = Null;
    m_type = 0;
}

QVariant StoredCell::value() const
{
    switch (m_form) {
    case Null:
        return QVariant(QMetaType(int(m_type)));
    case Plain:
        switch (m_type) {
        case QMetaType::LongLong:
            return *reinterpret_cast<const qlonglong *>(m_payload);
        case QMetaType::Double:
            return *reinterpret_cast<const double *>(m_payload);
        case QMetaType::Int:
            return *reinterpret_cast<const int *>(m_payload);
        case QMetaType::Bool:
            return *reinterpret_cast<const bool *>(m_payload);
        default:
            return QVariant(QMetaType(int(m_type)), m_payload);
        }
    case InPlace:
        return QVariant(QMetaType(int(m_type)), m_payload);
    case Text: {
        TextData *data = textIn(m_payload);
        // The QString built below adopts a reference without adding one, so without this its
        // destructor would drop the cell's.
        data->ref();
        return QString(QString::DataPointer(data, charactersOf(data), qsizetype(m_size)));
    }
    case EmptyText: {
        // The pointer must not be null, or the text read back would be null instead of empty.
        static constexpr QChar Nothing;
        return QString(&Nothing, 0);
    }
    case Boxed:
        return *boxIn(m_payload);
    }
    return {};
}

// Copies all values, not just the one asked for, because a row reads either from cells or from its
// own list. The cells stay untouched for other rows that refer to them.
QVariant &RowValues::operator[](qsizetype index)
{
    if (m_cells) {
        QVariantList own;
        own.reserve(m_width);
        for (qsizetype i = 0; i < m_width; ++i)
            own.append(m_cells[i].value());
        m_own = std::move(own);
        m_cells = nullptr;
        m_width = 0;
    }
    return m_own[index];
}

// A row on cells and one with its own list never count as shared, since one of the two cell
// pointers is null.
bool RowValues::isSharedWith(const RowValues &other) const
{
    if (m_cells || other.m_cells)
        return m_cells == other.m_cells;
    return m_own.isSharedWith(other.m_own);
}
