#pragma once

#include "platform/files/outputfile.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>

// A worksheet file in the BIFF2 format (Excel 2.x, .xls), written record by
// record. Numbers are little-endian; text is GBK, announced by a CODEPAGE
// record so that readers on other systems show it right.
struct XlsFile
{
    std::unique_ptr<OutputFile> file;
    QByteArray buffer;            // records not yet handed to the file
    quint8 protection = 0;        // attribute byte 1 of every cell
    quint8 fontFormat = 0;        // attribute byte 2
    quint8 style = 0;             // attribute byte 3
    QMap<quint16, int> lostCells; // column -> labels that lost characters GBK lacks
    QMap<quint16, int> cutCells;  // column -> labels cut at the format's 255 bytes
};

namespace XlsRecord {
constexpr quint16 integer = 2, number = 3, label = 4, bof = 9, eof = 10, format = 30,
                  formatCount = 31, codePage = 66;
}

constexpr int XlsMaxLabelBytes = 255;

// Creates the file (it replaces an existing one once closed), writes BOF, the
// code page and the 21 built-in formats. Throws AppError when it cannot be
// created.
XlsFile XlsCreateFile(const QString &fileName);
// Writes EOF and puts the file in place. Throws AppError when the file could
// not be written; an existing file of that name is then left as it was.
void XlsCloseFile(XlsFile &xls);

void XlsSetCellProtection(XlsFile &xls, bool hidden, bool locked);
void XlsSetCellFontFormat(XlsFile &xls, int font, int format);
void XlsSetCellStyle(XlsFile &xls, bool shaded, bool bottom, bool top, int alignment, bool left,
                     bool right);

// An INTEGER cell; a value outside 0-65535 goes into a NUMBER cell instead.
void XlsWriteInteger(XlsFile &xls, quint16 row, quint16 column, qint64 value);
void XlsWriteNumber(XlsFile &xls, quint16 row, quint16 column, double value);
// A LABEL cell with the text's GBK bytes, cut at 255 bytes between characters
// (the cell is counted in cutCells); a character GBK lacks becomes '?' and
// the cell is counted in lostCells.
void XlsWriteLabel(XlsFile &xls, quint16 row, quint16 column, const QString &text);
// What the operator is told once the file is written when cells lost
// characters: how many, in which columns (`titleOf` names a column). Empty
// when every character was kept.
QString XlsLostCharactersNotice(const XlsFile &xls, const std::function<QString(quint16 column)> &titleOf);
// The same for texts cut at the format's limit; empty when none was.
QString XlsCutTextsNotice(const XlsFile &xls, const std::function<QString(quint16 column)> &titleOf);
// Both notices, one a line; empty when the file holds every text as given.
QString XlsExportNotice(const XlsFile &xls, const std::function<QString(quint16 column)> &titleOf);
void XlsWriteFormat(XlsFile &xls, const QByteArray &format);
void XlsWriteFormatCount(XlsFile &xls, quint16 count);
void XlsWriteBof(XlsFile &xls);
void XlsWriteEof(XlsFile &xls);
void XlsWriteCodePage(XlsFile &xls, quint16 codePage);

void XlsWriteRecordHeader(XlsFile &xls, quint16 type, quint16 length);
void XlsWriteWord(XlsFile &xls, quint16 value);
void XlsWriteByte(XlsFile &xls, quint8 value);
void XlsWriteDouble(XlsFile &xls, double value);
void XlsWriteBytes(XlsFile &xls, const QByteArray &bytes);

// The longest prefix of GBK bytes, at most maxBytes long, that ends between
// two characters.
QByteArray GbkPrefix(const QByteArray &gbk, int maxBytes);
