#pragma once

#include <QByteArray>
#include <QString>

// Text in the GBK code page, as files brought from older PCs carry it.
namespace Gbk {
// Characters GBK lacks become '?'; `lost`, when given, is set to their number.
QByteArray encode(const QString &text, int *lost = nullptr);
QString decode(const QByteArray &bytes);  // invalid sequences become U+FFFD
bool isUtf8(const QByteArray &bytes);
}
