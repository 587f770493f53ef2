#pragma once

#include <QString>
#include <QStringList>

// A Windows-style initialization file: case-insensitive sections and keys,
// values replaced in place, new keys appended to their section in write order,
// every other line kept as it was. Reads UTF-8, or GBK when the file is not
// valid UTF-8; writes UTF-8 through a temporary file and a rename. A value
// that a plain line would not give back (a line break, blanks or quotes
// around it) is written quoted and escaped, and reads back unchanged.
class IniFile
{
public:
    explicit IniFile(const QString &fileName);

    const QString &fileName() const { return m_fileName; }
    QString readString(const QString &section, const QString &key, const QString &defaultValue) const;
    void writeString(const QString &section, const QString &key, const QString &value);
    // Writes the file; throws AppError naming the file when it cannot be written.
    void save() const;

private:
    int findSection(const QString &section) const;   // index of the header line or -1
    int sectionEnd(int header) const;                 // index after the section's last line
    int findKey(int header, const QString &key) const;

    QString m_fileName;
    QStringList m_lines;
};
