#pragma once

#include <QTemporaryDir>

class TGlobal;

// A fresh program folder, settings object, shared database (on the backend
// under test) and local working file, both with the full schema and seed rows,
// held by a fresh data module `dbhouse`. Tests build one per test function.
class DbFixture
{
public:
    DbFixture();
    ~DbFixture();
    DbFixture(const DbFixture &) = delete;
    DbFixture &operator=(const DbFixture &) = delete;

    QString folder() const { return m_folder.path(); }
    QString file(const QString &relative) const { return m_folder.filePath(relative); }

private:
    QTemporaryDir m_folder;
    TGlobal *m_previousSettings;
};
