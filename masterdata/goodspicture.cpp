/*
 * Turns a goods code into a picture on screen and turns an image into a stored goods picture.
 * Reading goes from the dd_sptpb row to the file to the decoded image, and trouble with the file
 * ends in an empty image instead of an exception. Saving is split into steps that the caller
 * joins: GoodsJpeg encodes, StoreGoodsPicture writes a file and returns its path,
 * ReplacePictureRows records that path. The row comes last because it needs the path of the
 * finished write.
 */
#include "masterdata/goodspicture.h"

#include "core/Global.h"
#include "core/dbware.h"
#include "core/netcon.h"
#include "masterdata/command.h"
#include "platform/base/abridged.h"
#include "platform/base/apperror.h"
#include "platform/base/clock.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/imaging/pictureview.h"

#include <QBuffer>
#include <QGroupBox>
#include <QImageReader>
#include <QImageWriter>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

constexpr int JpegQuality = 95;
// The quotient is 5905.51, rounded to a whole number because QImage takes its density as an int.
constexpr int DotsPerMeter150Dpi = 5906;   // 150 / 0.0254

}

GoodsPicture ReadGoodsPicture(const QString &spbh)
{
    GoodsPicture picture;
    QSqlQuery rows = dbhouse->adoconn.run("select * from dd_sptpb where spbh= :spbh ", {{"spbh", spbh}});
    if (!rows.next())
        return picture;
    picture.storedPath = rows.value("strpath").toString();
    if (picture.storedPath.isEmpty())
        return picture;
    try {
        const PictureStore base = PictureBase();
        picture.data = base.read(picture.storedPath);
    } catch (const AppError &) {
        // storedPath is already filled, so hasRow() is true while readable() is false; a caller
        // can tell a lost file from goods without a picture.
        return picture;   // a missing file shows as no picture
    }
    // QImageReader opens the buffer itself and, given no format, recognises it from the content.
    QBuffer buffer(&picture.data);
    picture.image = QImageReader(&buffer).read();
    // Bytes that do not decode are dropped, so data and image are either both filled or both
    // empty.
    if (picture.image.isNull())
        picture.data.clear();
    return picture;
}

void ShowGoodsPicture(PictureView *view, const QString &spbh)
{
    const GoodsPicture picture = ReadGoodsPicture(spbh);
    if (picture.readable())
        view->setImage(picture.image);
    else
        view->clear();
}

void ShowCurrentGoodsPicture(PictureView *view, const DataSet &rows, QWidget *owner)
{
    if (rows.isActive() && !rows.isEmpty())
        RunCommand(owner, [&] { ShowGoodsPicture(view, rows.text("spbh")); });
}

QWidget *GoodsPictureBox(const QString &caption, PictureView *&image88, QWidget *parent)
{
    auto *box = new QGroupBox(caption, parent);
    // The pointer is passed by reference, so the caller's own member receives the view; the box
    // owns it as its Qt parent.
    image88 = new PictureView(box);
    image88->setObjectName("image88");
    image88->setFit(true);
    image88->setSelectable(false);
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(image88);
    box->setMinimumWidth(240);
    return box;
}

QByteArray GoodsJpeg(const QImage &image)
{
    // JPEG has no transparency, hence the format without alpha. The density is set on this
    // separate QImage, so the caller's image keeps its own.
    QImage picture = image.convertToFormat(QImage::Format_RGB32);
    picture.setDotsPerMeterX(DotsPerMeter150Dpi);
    picture.setDotsPerMeterY(DotsPerMeter150Dpi);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(JpegQuality);
    if (!writer.write(picture))
        throw AppError(QStringLiteral("无法保存为 JPEG 图片：%1").arg(writer.errorString()));
    return data;
}

QString PictureCodeRefusal(const QString &spbh)
{
    if (spbh.contains('/') || spbh.contains('\\') || spbh.contains(".."))
        return QStringLiteral("商品编号“%1”中有“/”、“\\”或“..”，不能用作图片文件夹的名称！").arg(Quoted(spbh));
    return {};
}

QString StoreGoodsPicture(const QString &spbh, const QByteArray &jpeg)
{
    // The code becomes both a folder name and the start of a file name, so it is checked before
    // the share or a folder is touched.
    if (const QString refusal = PictureCodeRefusal(spbh); !refusal.isEmpty())
        throw AppError(refusal);
    // The share may have dropped the connection since the last picture.
    try {
        DisconnectShare(PhotoShareName());
        ConnectShare(PhotoShareName(), Settings->ss_scyh, Settings->ss_scmm);
    } catch (const AppError &) {
    }
    const QString folder = "path\\" + spbh;
    // Code A01 stored on 5 March 2024 at 14:07:09 gives path\A01\A0120240305140709.jpg.
    const QString storedPath = folder + "\\" + spbh + Clock::now().toString("yyyyMMddHHmmss") + ".jpg";
    const PictureStore base = PictureBase();
    base.makeFolder("path");
    base.makeFolder(folder);
    base.write(storedPath, jpeg);
    return storedPath;
}

void ReplacePictureRows(Connection &db, const QString &spbh, const QString &storedPath)
{
    // However many rows the goods had, all go first. Outside a transaction, a failing insert would
    // leave the goods without a row.
    db.execute("delete from dd_sptpb where spbh= :spbh ", {{"spbh", spbh}});
    if (storedPath.isEmpty())
        return;
    db.execute("insert into dd_sptpb(spbh,strpath,bzsm) values(:spbh,:strpath,:bzsm) ",
               {{"spbh", spbh}, {"strpath", storedPath}, {"bzsm", QString()}});
}
