#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// What a report reads: a table of rows with named fields. The data module
// wraps its staging datasets in this; field names compare case-insensitively.
class ReportSource
{
public:
    virtual ~ReportSource() = default;
    // Called when a report is prepared, before anything is read: a source
    // over a query reopens it here, so the report sees what was just staged.
    virtual void open() {}
    virtual int rowCount() const = 0;
    virtual QVariant value(int row, const QString &field) const = 0;
    virtual QStringList fieldNames() const = 0;
};

// Rows held in memory.
class MemorySource : public ReportSource
{
public:
    explicit MemorySource(const QStringList &fields);
    void addRow(const QVariantList &values);   // in the order of the fields
    void clear() { m_rows.clear(); }

    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, const QString &field) const override;
    QStringList fieldNames() const override { return m_fields; }

private:
    QStringList m_fields;
    QHash<QString, int> m_columns;   // lower-case name -> column
    QList<QVariantList> m_rows;
};

// The report links by name (qkhdb_s, qdddb_s, qkdst2_s ...): the only way a
// template reaches data. Names compare case-insensitively.
class ReportLinks
{
public:
    // The program's links, filled by the data module.
    static ReportLinks &global();

    void add(const QString &name, std::shared_ptr<ReportSource> source);
    void remove(const QString &name);
    ReportSource *find(const QString &name) const;

private:
    QHash<QString, std::shared_ptr<ReportSource>> m_links;
};
