#pragma once

#include "platform/base/apperror.h"

#include <QByteArrayView>
#include <QIODevice>
#include <QSaveFile>
#include <QStringList>

#include <functional>

// What OutputFile throws: the message for the operator, and the system's error
// number of the refusal behind it (0 when the system refused nothing).
class FileError : public AppError
{
public:
    FileError(const QString &message, int code, const QString &detail = {})
        : AppError(message, detail), m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};

// A file the program writes for the operator (an export, a report as PDF or
// pictures, a picture): written under a temporary name in its folder and put
// in place, over a file of that name, only once it is whole, so that a write
// that fails leaves the old file as it was. Every failure throws FileError
// saying why in words ("磁盘已满", "文件夹是只读的" ...), the system's own
// words in its detail. A writer that takes a device (QPdfWriter, QImageWriter)
// writes to it as to one; commit() tells what failed in its writes.
class OutputFile : public QIODevice
{
public:
    // Opens the file for writing; throws when it cannot be made.
    explicit OutputFile(const QString &fileName);
    // Without commit() the temporary file goes and the old one stays.
    ~OutputFile() override;

    QString fileName() const { return m_file.fileName(); }
    // Writes the bytes whole; throws.
    void put(QByteArrayView bytes);
    // Has the system start writing what was put to the disk, without waiting
    // for it: a long file's sync at commit() then waits for little.
    void startWriteback();
    // Throws when a write failed: for a writer that tells only that it failed.
    void checkWrites() const;
    // Throws the failure of a file that could not be made whole, `why` in
    // words for the operator.
    [[noreturn]] void fail(const QString &why) const;
    // Puts the file in place; throws when a write failed or the file could
    // not be put there.
    void commit();

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override;

private:
    friend class OutputFiles;
    // Writes `fileName`; its failures are told as those of `shownName`,
    // ending with `note` (what the failure leaves).
    OutputFile(const QString &fileName, const QString &shownName, const QString &note);
    [[noreturn]] void fail(int code) const;

    QSaveFile m_file;
    QString m_shownName;
    QString m_note;
    int m_failure = 0;          // the system's error number of the first write that failed
};

// Files the operator saves as one (the pages of a report as pictures), all or
// none: each is written whole under a temporary name beside its own, and only
// once every one is written are they put in place. A failure before that
// removes the temporary files and leaves every old file as it was, and its
// message says so.
class OutputFiles
{
public:
    explicit OutputFiles(const QStringList &fileNames);
    // Removes the temporary files not put in place.
    ~OutputFiles();
    OutputFiles(const OutputFiles &) = delete;
    OutputFiles &operator=(const OutputFiles &) = delete;

    // Writes the next file of the list whole under its temporary name: `fill`
    // writes to the device (a failure of its own through OutputFile::fail).
    // Throws FileError naming the file.
    void write(const std::function<void(OutputFile &)> &fill);
    // Puts every file in place, in order. Throws FileError when one could not
    // be: the message names those already replaced; it and those after it
    // stay as they were.
    void commit();

private:
    QStringList m_fileNames;
    QStringList m_temporaries;   // of the files written, in order; empty once put in place
    QString m_note;              // what a failure before commit() leaves
};
