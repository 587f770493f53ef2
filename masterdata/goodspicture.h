#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class Connection;
class PictureView;

// Goods pictures: rows of dd_sptpb naming a file by its path relative to the
// picture base (the photo share or the program folder, PictureBase()). A goods
// item has at most one row once the goods editor saved it; every reader takes
// the first row returned.

// The goods' first picture as stored.
struct GoodsPicture
{
    QString storedPath;   // empty: the goods has no picture row
    QByteArray data;      // the file; empty when it could not be read
    QImage image;         // null when the file could not be read as a picture

    bool hasRow() const { return !storedPath.isEmpty(); }
    bool readable() const { return !image.isNull(); }
};

// Reads the picture row and its file. A database failure throws AppError; a
// file that is missing or unreadable gives a picture without data.
GoodsPicture ReadGoodsPicture(const QString &spbh);

// The view shows the goods' first picture, fitted, or nothing when there is
// none or it cannot be read. A database failure throws AppError.
void ShowGoodsPicture(PictureView *view, const QString &spbh);

// A picture as the goods pictures are kept: JPEG, quality 95, 150 dpi.
QByteArray GoodsJpeg(const QImage &image);

// Why a goods code cannot name a picture folder ("/", "\" or ".." in it);
// empty when it can.
QString PictureCodeRefusal(const QString &spbh);

// Writes the JPEG as a new file of the goods, "path\C\C<yyyyMMddHHmmss>.jpg",
// in the goods' folder under the picture base (created when missing), after
// renewing the photo share's connection. Returns the stored path; a failure
// throws AppError and leaves the stored pictures as they were.
QString StoreGoodsPicture(const QString &spbh, const QByteArray &jpeg);

// The goods' picture rows become one row naming storedPath, or none when it
// is empty. Runs inside the caller's transaction.
void ReplacePictureRows(Connection &db, const QString &spbh, const QString &storedPath);
