#pragma once

#include <QByteArrayView>
#include <QIODevice>
#include <QSaveFile>

// A file the program writes for the operator (an export, a report as PDF or
// pictures, a picture): written under a temporary name in its folder and put
// in place, over a file of that name, only once it is whole, so that a write
// that fails leaves the old file as it was. Every failure throws AppError
// saying why in words ("磁盘已满", "文件夹是只读的" ...), the system's own
// words in its detail. A writer that takes a device (QPdfWriter, QImageWriter)
// writes to it as to one; commit() tells what failed in its writes.
class OutputFile : public QIODevice
{
public:
    // Opens the file for writing; throws AppError when it cannot be made.
    explicit OutputFile(const QString &fileName);
    // Without commit() the temporary file goes and the old one stays.
    ~OutputFile() override;

    QString fileName() const { return m_file.fileName(); }
    // Writes the bytes whole; throws AppError.
    void put(QByteArrayView bytes);
    // Throws AppError when a write failed: for a writer that tells only that it failed.
    void checkWrites() const;
    // Puts the file in place; throws AppError when a write failed or the file
    // could not be put there.
    void commit();

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override;

private:
    [[noreturn]] void fail(int code) const;

    QSaveFile m_file;
    bool m_replacing = false;   // a file of that name was there
    int m_failure = 0;          // the system's error number of the first write that failed
};
