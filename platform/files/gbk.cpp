#include "platform/files/gbk.h"

#include <QList>
#include <QStringDecoder>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace {

// A converter opened once per thread and direction: opening one costs more
// than converting a name.
class Converter
{
public:
    Converter(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid())
            iconv_close(m_cd);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    // In its initial state, as after opening.
    iconv_t reset() const
    {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        return m_cd;
    }

private:
    iconv_t m_cd;
};

// The input's unit an invalid or unmappable sequence starts with.
enum class Unit { Byte, Utf16 };

// Bytes to skip at `in`: one byte, or a UTF-16 unit (a surrogate pair whole).
size_t unitBytes(Unit unit, const char *in, size_t left)
{
    if (unit == Unit::Byte)
        return 1;
    if (left >= 4) {
        char16_t first, second;
        std::memcpy(&first, in, 2);
        std::memcpy(&second, in + 2, 2);
        if (QChar::isHighSurrogate(first) && QChar::isLowSurrogate(second))
            return 4;
    }
    return std::min<size_t>(left, 2);
}

// Runs iconv over the whole input into one array; on an invalid or unmappable
// sequence writes `replacement`, skips the unit it starts with and counts it
// in `lost`.
QByteArray convert(const Converter &converter, const char *input, size_t size, QByteArrayView replacement, Unit unit,
                   int *lost = nullptr)
{
    if (lost)
        *lost = 0;
    if (!converter.valid())
        return {};
    iconv_t cd = converter.reset();
    QByteArray out(qsizetype(size) + 16, Qt::Uninitialized);
    qsizetype written = 0;
    char *in = const_cast<char *>(input);
    size_t inLeft = size;
    while (inLeft > 0) {
        char *outPtr = out.data() + written;
        size_t outLeft = size_t(out.size() - written);
        const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        written = outPtr - out.constData();
        if (rc != size_t(-1))
            continue;
        if (errno == E2BIG || out.size() - written < replacement.size()) {
            out.resize(out.size() * 2 + 16);
            continue;
        }
        std::memcpy(out.data() + written, replacement.data(), size_t(replacement.size()));
        written += replacement.size();
        if (lost)
            ++*lost;
        const size_t skip = unitBytes(unit, in, inLeft);
        in += skip;
        inLeft -= skip;
    }
    out.truncate(written);
    return out;
}

}

namespace Gbk {

QByteArray encode(const QString &text, int *lost)
{
    // ASCII is the same in GBK; most cells of an export are.
    const QChar *units = text.constData();
    if (std::all_of(units, units + text.size(), [](QChar c) { return c.unicode() < 0x80; })) {
        if (lost)
            *lost = 0;
        return text.toLatin1();
    }
    const char *hostOrder = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";
    thread_local const Converter toGbk("GBK", hostOrder);
    return convert(toGbk, reinterpret_cast<const char *>(text.utf16()), size_t(text.size()) * 2, "?", Unit::Utf16,
                   lost);
}

QString decode(const QByteArray &bytes)
{
    thread_local const Converter fromGbk("UTF-8", "GBK");
    const QByteArray utf8 = convert(fromGbk, bytes.constData(), size_t(bytes.size()), "\xEF\xBF\xBD", Unit::Byte);
    return QString::fromUtf8(utf8);
}

bool isUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

}
