#pragma once

// What the goods tests share: a small goods category tree with goods filed in
// it, warehouses with stock rows, and goods pictures in the program folder.

#include "core/dbware.h"
#include "customertest.h"
#include "platform/base/programfolder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSqlQuery>

namespace GoodsTest {

using CustomerTest::addRow;

inline void addGoods(const QString &code, const QString &name, const QString &initials, const QString &model,
                     const QString &category, const QList<int> &filing, const QVariantMap &more = {})
{
    QVariantMap columns{{"spbh", code}, {"spmc", name}, {"pyzjh", initials}, {"xhgg", model}, {"dw", "件"},
                        {"lb", category}, {"zdspbh", code}};
    const QStringList ids{"jiid", "fid", "fid2", "fid3"};
    for (int i = 0; i < filing.size(); ++i)
        columns.insert(ids.at(i), filing.at(i));
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        columns.insert(it.key(), it.value());
    addRow("dd_spmcb", columns);
}

inline void addStock(const QString &code, const QString &warehouse, double quantity, const QVariantMap &more = {})
{
    QVariantMap columns{{"spbh", code}, {"ckmc", warehouse}, {"kcsl", quantity}};
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        columns.insert(it.key(), it.value());
    addRow("dd_kcb", columns);
}

// The customers' category tree (CustomerTest::addCategoryTree) with 80001 白衬衫
// in 衬衫, 80002 黑外套 in 外套, 80003 红裙 in 女装 and 80004 礼帽 under the root,
// each with its code as its automatic code. Warehouses 总仓 (main) and 分仓.
// Stock: 80001 in both, 80002 and 80003 in one each, 80004 none.
inline void addShop()
{
    CustomerTest::addCategoryTree("jf_qybsp");
    addGoods("80001", QStringLiteral("白衬衫"), "bcs", "XL", QStringLiteral("衬衫"), {4, 3, 1},
             {{"jhdj", 50}, {"xsdj", 20}});
    addGoods("80002", QStringLiteral("黑外套"), "hwt", "L", QStringLiteral("外套"), {5, 3, 1},
             {{"jhdj", 80}, {"xsdj", 30}});
    addGoods("80003", QStringLiteral("红裙"), "hq", "M", QStringLiteral("女装"), {2, 0},
             {{"jhdj", 60}, {"xsdj", 25}});
    addGoods("80004", QStringLiteral("礼帽"), "lm", "", QStringLiteral("所有"), {0, 0},
             {{"jhdj", 10}, {"xsdj", 5}});
    addRow("dd_ckmcb", {{"ckbh", "01"}, {"ckmc", QStringLiteral("总仓")}, {"sfzck", QStringLiteral("是")}});
    addRow("dd_ckmcb", {{"ckbh", "02"}, {"ckmc", QStringLiteral("分仓")}, {"sfzck", QStringLiteral("否")}});
    addStock("80001", QStringLiteral("总仓"), 10, {{"ph", "P1"}});
    addStock("80001", QStringLiteral("分仓"), 0);
    addStock("80002", QStringLiteral("总仓"), -2);
    addStock("80003", QStringLiteral("分仓"), 5, {{"ph", "P9"}});
}

// A picture that tells its number by its colour.
inline QImage picture(int number, QSize size = QSize(64, 48))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((number * 67) % 360, 255, 230));
    return image;
}

inline QByteArray jpeg(const QImage &image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    return data;
}

inline QImage decode(const QByteArray &data)
{
    QByteArray copy = data;
    QBuffer buffer(&copy);
    return QImageReader(&buffer).read();
}

// The colour at the centre of a picture, within the tolerance a JPEG keeps.
inline bool sameColour(const QImage &image, const QImage &expected)
{
    if (image.isNull() || expected.isNull())
        return image.isNull() == expected.isNull();
    const QColor a = image.pixelColor(image.width() / 2, image.height() / 2);
    const QColor b = expected.pixelColor(expected.width() / 2, expected.height() / 2);
    return qAbs(a.red() - b.red()) < 12 && qAbs(a.green() - b.green()) < 12 && qAbs(a.blue() - b.blue()) < 12;
}

// A picture file in the program folder with its picture row.
inline void addPicture(const QString &code, const QString &storedPath, const QImage &image)
{
    QString relative = storedPath;
    relative.replace('\\', '/');
    const QString file = ProgramFolder::file(relative);
    QDir().mkpath(QFileInfo(file).path());
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(jpeg(image));
    out.close();
    addRow("dd_sptpb", {{"spbh", code}, {"strpath", storedPath}, {"bzsm", QString()}});
}

inline QVariantMap goods(const QString &code)
{
    return CustomerTest::storedRow("dd_spmcb", "spbh", code);
}

inline QStringList column(const QString &sql, const QVariantMap &parameters = {})
{
    QStringList values;
    QSqlQuery query = dbhouse->adoconn.run(sql, parameters);
    while (query.next())
        values << query.value(0).toString();
    return values;
}

inline QStringList picturePaths(const QString &code)
{
    return column("select strpath from dd_sptpb where spbh = :k", {{"k", code}});
}

inline int count(const QString &table, const QString &where = "1=1", const QVariantMap &parameters = {})
{
    return dbhouse->adoconn.scalar("select count(*) from " + table + " where " + where, parameters).toInt();
}

// Goods ticked in the shared table: always none, ticks stay on the PC.
inline int tickedInTable()
{
    return count("dd_spmcb", "sfxz = :t", {{"t", true}});
}

}
