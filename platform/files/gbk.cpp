#include "platform/files/gbk.h"

#include <QList>
#include <QStringDecoder>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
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

// Runs iconv over the whole input; on an invalid or unmappable sequence writes
// `replacement`, skips one input unit of `step` bytes and counts it in `lost`.
QByteArray convert(const Converter &converter, const char *input, size_t size, const QByteArray &replacement, int step,
                   int *lost = nullptr)
{
    if (lost)
        *lost = 0;
    if (!converter.valid())
        return {};
    iconv_t cd = converter.reset();
    QByteArray out;
    out.reserve(qsizetype(size) * 2 + 16);
    char *in = const_cast<char *>(input);
    size_t inLeft = size;
    char buffer[4096];
    while (inLeft > 0) {
        char *outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, int(sizeof buffer - outLeft));
        if (rc == size_t(-1) && errno != E2BIG) {
            out.append(replacement);
            if (lost)
                ++*lost;
            const size_t skip = std::min(inLeft, size_t(step));
            in += skip;
            inLeft -= skip;
        }
    }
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
    // UTF-32 input lets an unmappable character be skipped whole.
    const QList<uint> ucs4 = text.toUcs4();
    const char *hostOrder = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-32LE" : "UTF-32BE";
    thread_local const Converter toGbk("GBK", hostOrder);
    return convert(toGbk, reinterpret_cast<const char *>(ucs4.constData()), ucs4.size() * sizeof(uint), "?", 4,
                   lost);
}

QString decode(const QByteArray &bytes)
{
    thread_local const Converter fromGbk("UTF-8", "GBK");
    const QByteArray utf8 = convert(fromGbk, bytes.constData(), size_t(bytes.size()), "\xEF\xBF\xBD", 1);
    return QString::fromUtf8(utf8);
}

bool isUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

}
