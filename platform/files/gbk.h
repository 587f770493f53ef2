#pragma once

#include <QByteArray>
#include <QString>

// Text in the GBK code page, as files brought from older PCs carry it.
namespace Gbk {
QByteArray encode(const QString &text);   // characters GBK lacks become '?'
QString decode(const QByteArray &bytes);  // invalid sequences become U+FFFD
bool isUtf8(const QByteArray &bytes);
}
