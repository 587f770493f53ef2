/*
 * Holds an INI file as its list of lines and edits single lines, so comments, blank lines and
 * unknown entries survive a save. The constructor loads and decodes the lines, readString() and
 * writeString() find their place through the same section and key searches, and changes reach the
 * disk only with save(). Section and key names match in any letter case.
 */
#include "platform/files/inifile.h"

#include "platform/base/apperror.h"
#include "platform/files/gbk.h"
#include "platform/files/privatefiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Text after the bracket is ignored: "[ Main ] ; note" gives "Main".
QString headerName(const QString &line)
{
    const QString t = line.trimmed();
    if (t.startsWith('[') && t.contains(']'))
        return t.mid(1, t.indexOf(']') - 1).trimmed();
    return {};
}

// Kept apart from headerName() because "[]" has an empty name but still ends the section before
// it.
bool isHeader(const QString &line)
{
    const QString t = line.trimmed();
    return t.startsWith('[') && t.contains(']');
}

// A commented-out line such as ";size=3" yields ";size" and so does not match the key "size".
QString keyOf(const QString &line)
{
    const int eq = line.indexOf('=');
    return eq < 0 ? QString() : line.left(eq).trimmed();
}

// A value stands on its line as written unless a plain line would not give it
// back: a line break, blanks around it, or quotes around it. Such a value is
// written in double quotes with \\, \" , \n and \r escaped.
bool needsQuoting(const QString &value)
{
    // Also guards front() and back() below, which need at least one character.
    if (value.isEmpty())
        return false;
    if (value.contains('\n') || value.contains('\r') || value.front().isSpace() || value.back().isSpace())
        return true;
    // The length check keeps a lone quote character plain, as it would otherwise count as both the
    // opening and the closing quote.
    return value.size() >= 2 && ((value.startsWith('"') && value.endsWith('"'))
                                 || (value.startsWith('\'') && value.endsWith('\'')));
}

QString quoted(const QString &value)
{
    QString result = QStringLiteral("\"");
    for (const QChar c : value) {
        // The backslash is escaped too, so that a backslash followed by n in the value is not read
        // back as a line break.
        if (c == '\\' || c == '"')
            result += '\\' + QString(c);
        else if (c == '\n')
            result += QStringLiteral("\\n");
        else if (c == '\r')
            result += QStringLiteral("\\r");
        else
            result += c;
    }
    return result + '"';
}

// Inside double quotes only the four escapes the writer makes are read as
// such; any other backslash stays as it is.
QString unescaped(const QString &inner)
{
    QString result;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const QChar c = inner[i];
        const QChar next = i + 1 < inner.size() ? inner[i + 1] : QChar();
        if (c == '\\' && (next == '\\' || next == '"' || next == 'n' || next == 'r')) {
            result += next == 'n' ? QChar('\n') : next == 'r' ? QChar('\r') : next;
            // Skips the second character of the pair, so it cannot start another escape: two
            // backslashes and an n give one backslash and an n.
            ++i;
        } else {
            result += c;
        }
    }
    return result;
}

// Double quotes are removed and their escapes resolved; single quotes are only removed. Blanks are
// trimmed outside the quotes, never inside them.
QString unquoted(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
        return unescaped(value.mid(1, value.size() - 2));
    if (value.size() >= 2 && value.startsWith('\'') && value.endsWith('\''))
        value = value.mid(1, value.size() - 2);
    return value;
}

}

IniFile::IniFile(const QString &fileName)
    : m_fileName(fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;   // a missing file reads as all defaults
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // UTF-8 is tried first because its validity can be checked, and plain ASCII passes too. save()
    // writes UTF-8, so a GBK file changes its encoding when saved.
    const QString text = Gbk::isUtf8(bytes) ? QString::fromUtf8(bytes) : Gbk::decode(bytes);
    m_lines = text.split('\n');
    for (QString &line : m_lines)
        if (line.endsWith('\r'))
            line.chop(1);
    // A final line break leaves an empty last entry after the split. Dropped here because save()
    // adds the break again, and the file would otherwise grow by a blank line each time.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

int IniFile::findSection(const QString &section) const
{
    for (int i = 0; i < m_lines.size(); ++i)
        if (isHeader(m_lines[i]) && headerName(m_lines[i]).compare(section, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// With the header at 0, "a=1" at 1, a blank line at 2 and the next header at 3, the result is 2,
// so a new key goes before the blank line. An empty section gives header + 1.
int IniFile::sectionEnd(int header) const
{
    int end = header + 1;
    while (end < m_lines.size() && !isHeader(m_lines[end]))
        ++end;
    // New keys go right after the section's last non-blank line.
    while (end > header + 1 && m_lines[end - 1].trimmed().isEmpty())
        --end;
    return end;
}

// Stops at the next header, so a key of the same name in another section is not found; of
// duplicates, the first wins.
int IniFile::findKey(int header, const QString &key) const
{
    for (int i = header + 1; i < m_lines.size() && !isHeader(m_lines[i]); ++i)
        if (keyOf(m_lines[i]).compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const int header = findSection(section);
    if (header < 0)
        return defaultValue;
    const int line = findKey(header, key);
    if (line < 0)
        return defaultValue;
    const QString &text = m_lines[line];
    // Cuts at the first '=', the same one keyOf() uses, so the value may hold more of them:
    // "a=b=c" reads as "b=c".
    return unquoted(text.mid(text.indexOf('=') + 1));
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    int header = findSection(section);
    if (header < 0) {
        // Sets a new section off with a blank line, unless the file is empty or already ends in
        // one.
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
            m_lines.append(QString());
        m_lines.append('[' + section + ']');
        header = int(m_lines.size()) - 1;
    }
    const QString line = key + '=' + (needsQuoting(value) ? quoted(value) : value);
    const int existing = findKey(header, key);
    // The whole line is replaced, so the key takes the letter case passed in.
    if (existing >= 0)
        m_lines[existing] = line;
    else
        m_lines.insert(sectionEnd(header), line);
}

void IniFile::save() const
{
    const QFileInfo info(m_fileName);
    const QString failure = QStringLiteral("无法写入文件 %1").arg(m_fileName);
    // The rename below would replace a read-only file; honour its protection.
    if (info.exists() && !info.isWritable())
        throw AppError(failure);
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failure leaves
    // the old file as it was.
    QSaveFile file(m_fileName);
    // Permissions are set before any content is written.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(OwnerOnlyFile))
        throw AppError(failure);
    // The result needs no check here: QSaveFile remembers a failed write and commit() then returns
    // false.
    file.write((m_lines.join("\r\n") + "\r\n").toUtf8());
    if (!file.commit())
        throw AppError(failure);
}
