/*
 * Fills a database with ten years of a rental shop's business up to Today: master records first,
 * then the documents that refer to them. Fill builds one Generator, whose run() calls the steps in
 * order; the early steps leave customers, suppliers, goods and salesmen in members that the later
 * ones draw from. Inserted rows go through a TableWriter, which holds one table's insert and
 * transaction and files a TableReport when it is destroyed. The random choices come from one
 * seeded stream, so adding, removing or moving a draw shifts the ones after it. Describe turns the
 * reports into text.
 */
#include "tenyearshop.h"

#include "core/HzSpell.h"
#include "platform/base/apperror.h"
#include "platform/db/connection.h"
#include "platform/db/schema.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <exception>
#include <memory>
#include <random>

namespace TenYearShop {

namespace {

// Ten times 365 days; leap days are not counted, so the period is a few days short of ten calendar
// years.
constexpr int Days = 3650;
// These IDs go into the document numbers, and each has its own daily serial there. The czy columns
// get a fixed name instead.
const QStringList Operators = {"001", "002", "003"};
const QString Yes = QStringLiteral("是");
const QString No = QStringLiteral("否");

// Rows of one table through one prepared insert, in one transaction. Columns
// the registry's table lacks are left out; a table it lacks takes no rows.
class TableWriter
{
public:
    // Prepares the insert for the known columns only and opens the transaction. If this
    // constructor throws, the destructor does not run: no report is filed, and m_transaction is
    // destroyed without a commit.
    TableWriter(Connection &db, const QString &table, const QStringList &columns, QList<TableReport> &reports)
        : m_db(db)
        , m_reports(reports)
        , m_query(db.database())
    {
        m_report.table = table;
        m_width = int(columns.size());
        // The number of exceptions in flight now. The destructor compares it with the number then,
        // to tell a normal end of scope from unwinding after a failure.
        m_unwinding = std::uncaught_exceptions();
        m_clock.start();
        const Schema::Table *known = Schema::table(table);
        if (!known) {
            // No transaction is begun and nothing is prepared for an unknown table, but its report
            // is still filed, marked as skipped.
            m_report.skipped = true;
            return;
        }
        QStringList kept;
        for (int i = 0; i < columns.size(); ++i) {
            if (known->column(columns.at(i))) {
                // Keeps the position in the caller's list, so that add() can find the value again:
                // of columns a, b, c with b unknown, m_kept is {0, 2}, and the values of a and c
                // go to placeholders 0 and 1.
                m_kept.append(i);
                kept.append(columns.at(i));
            } else {
                m_report.droppedColumns.append(columns.at(i));
            }
        }
        const QString sql = "insert into " + table + " (" + kept.join(',') + ") values ("
            + QStringList(kept.size(), "?").join(',') + ")";
        m_transaction = std::make_unique<Transaction>(db);
        if (!m_query.prepare(sql))
            throw AppError(table + ": " + m_query.lastError().text());
    }

    // Commits or rolls back, then files the report. The reports therefore come in the order in
    // which the writers are destroyed, not created.
    ~TableWriter()
    {
        // A failed row leaves the table as it was: the guard rolls back.
        if (m_transaction && std::uncaught_exceptions() == m_unwinding)
            m_transaction->commit();
        // The transaction ends before the clock is read, so the reported seconds include the
        // commit or the rollback.
        m_transaction.reset();
        m_report.seconds = m_clock.elapsed() / 1000.0;
        m_reports.append(m_report);
    }

    // Takes one value for each column named to the constructor, the dropped ones included, in the
    // same order.
    void add(const QVariantList &values)
    {
        // Comes before the test for a skipped table, so a miscounted row fails even where the
        // registry lacks the table.
        if (values.size() != m_width)
            throw AppError(QString("%1: %2 values for %3 columns").arg(m_report.table).arg(values.size()).arg(m_width));
        if (m_report.skipped)
            return;
        for (int i = 0; i < m_kept.size(); ++i)
            m_query.bindValue(i, m_db.bindable(values.at(m_kept.at(i))));
        if (!m_query.exec())
            throw AppError(m_report.table + ": " + m_query.lastError().text());
        ++m_report.rows;
    }

private:
    Connection &m_db;
    QList<TableReport> &m_reports;
    QSqlQuery m_query;
    QList<int> m_kept;
    int m_width = 0;
    int m_unwinding = 0;
    TableReport m_report;
    QElapsedTimer m_clock;
    std::unique_ptr<Transaction> m_transaction;
};

// A customer or a supplier. An empty grade means no member; discount is the part of the price to
// pay in tenths, so 10 is the full price and 8.5 leaves 85 percent.
struct Party
{
    QString code, name, pinyin, phone, address, contact;
    QString grade;      // members only
    double discount = 10;
    double balance = 0;
    int category = 0;
    QList<int> ancestors;
    QString categoryCaption;
};

// rent is the price of one piece for one day, cost the purchase value of one piece. In dd_spmcb,
// kind is written to ph and categoryCaption to lb.
struct Goods
{
    QString code, name, size, unit, kind, pinyin, photo;
    double rent = 0, cost = 0;
    int category = 0;
    QList<int> ancestors;
    QString categoryCaption;
};

// A category as writeTree stored it; parent is 0 for the top level, and caption already contains
// the captions of the levels above.
struct Node
{
    int id, parent;
    QString caption;
    QList<int> ancestors;   // parent first, up to the top
};

// A category tree of `table`: every branch of `captions` (top level first),
// each level under every node of the one above. Returns the leaves.
QList<Node> writeTree(Connection &db, const QString &table, const QList<QStringList> &levels,
                      QList<TableReport> &reports)
{
    TableWriter rows(db, table, {"ID", "PID", "Caption2", "kmh", "kmm"}, reports);
    // This root is only a starting point and gets no row; its ID 0 becomes the PID of the top
    // level.
    QList<Node> upper{{0, -1, QString(), {}}};
    int next = 1;
    for (const QStringList &level : levels) {
        QList<Node> nodes;
        for (const Node &parent : upper) {
            for (const QString &caption : level) {
                // IDs run level by level from 1. With 6 provinces and 5 cities, the provinces get
                // 1 to 6 and the cities 7 to 36; the first city under province 2 is 12, with
                // ancestors {2}.
                Node node{next++, parent.id, parent.caption + caption, {}};
                // The root is not a stored category, so top-level nodes keep an empty ancestor
                // list.
                if (parent.id > 0)
                    node.ancestors = QList<int>{parent.id} + parent.ancestors;
                rows.add({node.id, parent.id, node.caption, QString::number(node.id), node.caption});
                nodes.append(node);
            }
        }
        upper = nodes;
    }
    return upper;
}

// The category columns of a master record: its node, then up to eight ancestors.
QVariantList categoryColumns(int node, const QList<int> &ancestors)
{
    // Pads with 0 to a fixed nine values: node 12 under node 2 gives 12, 2 and seven zeros.
    QVariantList values{node};
    for (int i = 0; i < 8; ++i)
        values.append(i < ancestors.size() ? QVariant(ancestors.at(i)) : QVariant(0));
    return values;
}

// Matches categoryColumns() by position: the node in jiid, its parent in fid, then upwards. Both
// must keep the same length, or TableWriter::add() throws.
const QStringList CategoryIdColumns = {"jiid", "fid", "fid2", "fid3", "fid4", "fid5", "fid6", "fid7", "fid8"};

// Good for one run: run() appends to the member lists and carries the serials on, so a second call
// would add the same master codes again.
class Generator
{
public:
    Generator(Connection &db, quint32 seed, const Size &size, const QString &photoFolder)
        : m_db(db)
        , m_random(seed)
        , m_size(size)
        , m_photoFolder(photoFolder)
    {
    }

    // The order is a dependency: recharges() needs what customers() computed, stockIns() needs the
    // suppliers, and the document steps need the goods, customers and salesmen. Moving a step also
    // changes the random values of the steps behind it.
    QList<TableReport> run()
    {
        basics();
        customers();
        recharges();
        suppliers();
        goods();
        stock();
        slips();
        reservations();
        rentalCategories();
        stockIns();
        transfers();
        stockCounts();
        return m_reports;
    }

private:
    // Gives 0 to n - 1. n must be at least 1, because the remainder by zero is undefined; any()
    // therefore needs a non-empty list.
    int pick(int n) { return int(m_random() % quint32(n)); }
    // Moves in ten-thousandths of the range and stays below high: amount(0, 1000) with a draw of
    // 2500 gives 250.
    double amount(double low, double high) { return low + (high - low) * (m_random() % 10000) / 10000.0; }
    template <class T>
    const T &any(const QList<T> &from) { return from.at(pick(int(from.size()))); }

    // The number of a document of `day`: prefix, yyMMdd, the operator's ID and
    // the operator's serial of that day, as the program numbers them.
    QString number(const QString &prefix, const QDate &day, const QString &op, int width = 4)
    {
        const QString stem = prefix + day.toString("yyMMdd") + op;
        // A new stem starts at 0 in the hash, so its first number ends in 0001. rightJustified
        // pads but does not cut: the 10,000th number of a stem simply grows by a digit.
        return stem + QString::number(++m_serials[stem]).rightJustified(width, '0');
    }

    // Spreads count documents evenly, oldest first. Index 0 is 3,649 days before Today; with count
    // = 7300, index 7299 gives 7299 * 3650 / 7300 = 3649 and so Today itself. The product is taken
    // in 64 bits because it would overflow an int for an index beyond about 588,000.
    QDate dayOf(int index, int count) const { return Today.addDays(-Days + qint64(index) * Days / count + 1); }

    // A surname and one given character, with a second given character in about two of three
    // names, as pick(3) is zero only one time in three.
    QString personName()
    {
        static const QString surnames = QStringLiteral("王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹");
        static const QString given = QStringLiteral("伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超兰霞平刚华玉萍红玲芬燕春菊凤洁梅琳云莲");
        QString name = surnames.at(pick(int(surnames.size())));
        name += given.at(pick(int(given.size())));
        if (pick(3))
            name += given.at(pick(int(given.size())));
        return name;
    }

    // The number added to 100000000 is at most 899999998, so nine digits always follow the 13.
    QString phone() { return "13" + QString::number(100000000 + pick(899999999)); }

    void basics()
    {
        {
            // The braces end this writer, and with it its transaction, before the statements that
            // follow use the connection.
            TableWriter rows(m_db, "dd_ckmcb", {"ckbh", "ckmc", "sfzck"}, m_reports);
            for (int i = 0; i < m_size.warehouses; ++i)
                rows.add({QString::number(i + 1).rightJustified(2, '0'), WarehouseName(i), i == 0 ? Yes : No});
        }
        // The operators work at the main warehouse.
        if (Schema::table("userk"))
            m_db.execute("update userk set ckmc= :ckmc where ckmc is null or ckmc= ''", {{"ckmc", WarehouseName(0)}});
        {
            TableWriter rows(m_db, "dd_fydjb", {"fydj", "zk"}, m_reports);
            for (const auto &[grade, discount] : m_grades)
                rows.add({grade, discount});
        }
        {
            TableWriter rows(m_db, "dd_ywyb", {"xm", "lxdh"}, m_reports);
            for (int i = 0; i < 20; ++i) {
                QString name = personName();
                // Draws again until the name is new, so the twenty salesmen have distinct names.
                // Customers drawn by parties() may share one.
                while (m_salesmen.contains(name))
                    name = personName();
                m_salesmen.append(name);
                rows.add({name, phone()});
            }
        }
    }

    // Builds the records in memory; the caller writes them. The codes count from 00001 in list
    // order, so CustomerCode(i) is the code of the customer at index i. With members set, indexes
    // 0, 10, 20 and so on get a random grade and its discount.
    QList<Party> parties(int count, const QList<Node> &leaves, bool members)
    {
        static const QStringList bodies = {QStringLiteral("艺术团"), QStringLiteral("中学"), QStringLiteral("小学"),
                                           QStringLiteral("舞蹈学校"), QStringLiteral("文化馆"),
                                           QStringLiteral("婚庆公司"), QStringLiteral("演艺公司")};
        QList<Party> all;
        for (int i = 0; i < count; ++i) {
            const Node &leaf = any(leaves);
            Party p;
            p.code = QString::number(i + 1).rightJustified(5, '0');
            p.contact = personName();
            // Indexes 0, 3, 6 and so on become institutions, kept apart by the index at the end of
            // the name; the others are persons named like their contact.
            p.name = i % 3 ? p.contact : leaf.caption + any(bodies) + QString::number(i);
            p.pinyin = PinyinInitials(p.name);
            p.phone = phone();
            p.address = leaf.caption + QStringLiteral("路%1号").arg(1 + pick(300));
            p.category = leaf.id;
            p.ancestors = leaf.ancestors;
            p.categoryCaption = leaf.caption;
            if (members && i % 10 == 0) {
                const auto &grade = m_grades.at(pick(int(m_grades.size())));
                p.grade = grade.first;
                p.discount = grade.second;
            }
            all.append(p);
        }
        return all;
    }

    // Works out the recharges before writing the customers, because the customer row carries the
    // final balance. The recharges are only collected here; recharges() writes them.
    void customers()
    {
        const QStringList provinces = {QStringLiteral("广东"), QStringLiteral("湖南"), QStringLiteral("江西"),
                                       QStringLiteral("福建"), QStringLiteral("广西"), QStringLiteral("浙江")};
        const QStringList cities = {QStringLiteral("东区"), QStringLiteral("西区"), QStringLiteral("南区"),
                                    QStringLiteral("北区"), QStringLiteral("新区")};
        const QList<Node> leaves = writeTree(m_db, "jf_qyb", {provinces, cities}, m_reports);
        m_customers = parties(m_size.customers, leaves, true);
        // A member's balance is what the recharges below leave.
        for (Party &p : m_customers) {
            if (p.grade.isEmpty())
                continue;
            // One recharge in each quarter of the period, so their days ascend and each starts
            // from the balance the last one left. For n = 1 the offset is 3650 / 4 = 912 plus 0 to
            // 911 days; n = 2 begins at 1825.
            for (int n = 0; n < 4; ++n) {
                const double paid = 500 * (1 + pick(6));
                const double before = p.balance;
                // The amount taken off as spent stays below the old balance plus half the payment,
                // so the balance remains positive: 200 before and 1000 paid allow less than 700 to
                // be spent and leave more than 500.
                p.balance += paid - amount(0, before + paid * 0.5);
                const QDate day = Today.addDays(-Days + n * Days / 4 + pick(Days / 4));
                m_recharges.append({p.code, before, paid, p.balance, day});
            }
        }
        TableWriter rows(m_db, "dd_khmcb",
                         QStringList{"khbh", "khmc", "khdz", "lxr", "lxdh", "pyzjh", "lb", "sffy", "fydj", "zk", "ye",
                                     "jf", "bzsm"}
                             + CategoryIdColumns,
                         m_reports);
        for (const Party &p : std::as_const(m_customers))
            rows.add(QVariantList{p.code, p.name, p.address, p.contact, p.phone, p.pinyin, p.categoryCaption,
                                  p.grade.isEmpty() ? No : Yes, p.grade, p.discount, p.balance,
                                  p.grade.isEmpty() ? 0 : pick(2000), QString("")}
                     + categoryColumns(p.category, p.ancestors));
    }

    void recharges()
    {
        // The pointers lead into m_customers, which must not change while the map is in use. Each
        // recharge was made from one of these customers, so the lookup below finds its party.
        QHash<QString, const Party *> byCode;
        for (const Party &p : std::as_const(m_customers))
            byCode.insert(p.code, &p);
        TableWriter rows(m_db, "dd_khczb",
                         {"djh", "khbh", "khmc", "lxdh", "fydj", "zk", "qje", "bcje", "kxhje", "hje", "drq", "czy",
                          "bzsm"},
                         m_reports);
        for (const Recharge &r : std::as_const(m_recharges)) {
            const Party &p = *byCode.value(r.customer);
            rows.add({number("CZ", r.day, any(Operators)), p.code, p.name, p.phone, p.grade, p.discount, r.before,
                      r.paid, r.before + r.paid, r.after, r.day, QStringLiteral("管理员"), QString("")});
        }
    }

    void suppliers()
    {
        const QStringList regions = {QStringLiteral("广州"), QStringLiteral("杭州"), QStringLiteral("苏州"),
                                     QStringLiteral("北京"), QStringLiteral("成都")};
        const QStringList kinds = {QStringLiteral("布料"), QStringLiteral("成衣"), QStringLiteral("饰品"),
                                   QStringLiteral("道具")};
        const QList<Node> leaves = writeTree(m_db, "jf_qybgys", {regions, kinds}, m_reports);
        m_suppliers = parties(m_size.suppliers, leaves, false);
        TableWriter rows(m_db, "dd_gysmcb",
                         QStringList{"gysbh", "gysmc", "gysdz", "lxr", "lxdh", "pyzjh", "lb", "bzsm"}
                             + CategoryIdColumns,
                         m_reports);
        // The new name and pinyin are stored back through the reference, because stockIns() copies
        // them into its headers. The code at the end keeps the names distinct.
        for (Party &p : m_suppliers) {
            p.name = p.categoryCaption + QStringLiteral("服装厂") + p.code;
            p.pinyin = PinyinInitials(p.name);
            rows.add(QVariantList{p.code, p.name, p.address, p.contact, p.phone, p.pinyin, p.categoryCaption,
                                  QString("")}
                     + categoryColumns(p.category, p.ancestors));
        }
    }

    void goods()
    {
        const QStringList kinds = {QStringLiteral("舞蹈服"), QStringLiteral("戏曲服"), QStringLiteral("民族服"),
                                   QStringLiteral("礼服"), QStringLiteral("童装"), QStringLiteral("合唱服"),
                                   QStringLiteral("道具"), QStringLiteral("配饰")};
        const QStringList styles = {QStringLiteral("古典"), QStringLiteral("现代"), QStringLiteral("傣族"),
                                    QStringLiteral("藏族"), QStringLiteral("蒙古")};
        const QStringList cuts = {QStringLiteral("上衣"), QStringLiteral("裙"), QStringLiteral("套装"),
                                  QStringLiteral("头饰")};
        // Three levels of 8, 5 and 4 captions give 160 leaves; each has its style and then its
        // kind as ancestors.
        const QList<Node> leaves = writeTree(m_db, "jf_qybsp", {kinds, styles, cuts}, m_reports);
        const QStringList colours = {QStringLiteral("红"), QStringLiteral("黄"), QStringLiteral("蓝"),
                                     QStringLiteral("白"), QStringLiteral("黑"), QStringLiteral("粉")};
        const QStringList sizes = {"S", "M", "L", "XL", "XXL", "110", "120", "130", "140"};
        const QStringList units = {QStringLiteral("套"), QStringLiteral("件"), QStringLiteral("条"),
                                   QStringLiteral("顶")};
        const QString photo = writePhoto();
        for (int i = 0; i < m_size.goods; ++i) {
            const Node &leaf = any(leaves);
            Goods g;
            g.code = GoodsCode(i);
            g.name = leaf.caption + any(colours) + QStringLiteral("色");
            g.size = any(sizes);
            g.unit = any(units);
            // The last ancestor is the top-level node, and its ID from 1 to 8 follows the order of
            // kinds: ID 3 gives kinds.at(2). This holds only while writeTree numbers the top level
            // first, starting from 1.
            g.kind = kinds.at((leaf.ancestors.last() - 1) % kinds.size());
            g.pinyin = PinyinInitials(g.name);
            // Rents run from 5 to 60 in steps of 5, and the cost is 8 to 17 times the rent: a rent
            // of 20 with a draw of 4 gives a cost of 20 * 12 = 240.
            g.rent = 5 * (1 + pick(12));
            g.cost = g.rent * (8 + pick(10));
            g.category = leaf.id;
            g.ancestors = leaf.ancestors;
            g.categoryCaption = leaf.caption;
            // The stored path is relative and uses backslashes; the folder and link made below
            // spell the same path with forward slashes under m_photoFolder. A change to one must
            // be made in the other.
            g.photo = "path\\" + g.code + "\\" + g.code + "20160101120000.jpg";
            m_goods.append(g);
            // Without a photo folder nothing is created on disk, while dd_sptpb below still gets
            // its paths.
            if (!photo.isEmpty()) {
                const QString folder = QDir(m_photoFolder).filePath("path/" + g.code);
                QDir().mkpath(folder);
                // Links rather than copies, so the image itself is stored once however many goods
                // there are.
                QFile::link(photo, folder + "/" + g.code + "20160101120000.jpg");
            }
        }
        {
            TableWriter rows(m_db, "dd_spmcb",
                             QStringList{"spbh", "spmc", "xhgg", "dw", "lb", "ph", "pyzjh", "jhdj", "xsdj", "qx",
                                         "sfzx", "sfxz", "bzsm"}
                                 + CategoryIdColumns,
                             m_reports);
            for (const Goods &g : std::as_const(m_goods))
                rows.add(QVariantList{g.code, g.name, g.size, g.unit, g.categoryCaption, g.kind, g.pinyin, g.cost,
                                      g.rent, 1, false, false, QString("")}
                         + categoryColumns(g.category, g.ancestors));
        }
        TableWriter rows(m_db, "dd_sptpb", {"spbh", "strpath", "bzsm"}, m_reports);
        for (const Goods &g : std::as_const(m_goods))
            rows.add({g.code, g.photo, QString("")});
    }

    // One photo of 800 x 600 that every goods' path leads to; empty without a folder.
    QString writePhoto()
    {
        // Returns before any draw, so the same seed gives different goods with and without a photo
        // folder.
        if (m_photoFolder.isEmpty())
            return {};
        QImage image(800, 600, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 800, 600);
        gradient.setColorAt(0, QColor(180, 30, 40));
        gradient.setColorAt(1, QColor(240, 200, 90));
        painter.fillRect(image.rect(), gradient);
        painter.setPen(Qt::white);
        for (int i = 0; i < 40; ++i)
            painter.drawEllipse(QPoint(pick(800), pick(600)), 10 + pick(60), 10 + pick(60));
        // Painting has to be finished before save() reads the image.
        painter.end();
        const QString file = QDir(m_photoFolder).filePath("shop-photo.jpg");
        if (!image.save(file, "JPG", 85))
            throw AppError("cannot write " + file);
        return file;
    }

    // Each item gets a row in each warehouse, even when the quantity is 0. The quantities are
    // drawn here on their own, and the documents written by the later steps do not change them.
    void stock()
    {
        TableWriter rows(m_db, "dd_kcb",
                         {"spbh", "spmc", "xhgg", "dw", "ckmc", "ph", "sppyzjh", "kcsl", "dj", "kcje", "qcsl", "sx",
                          "xx", "sfxz"},
                         m_reports);
        for (const Goods &g : std::as_const(m_goods)) {
            for (int w = 0; w < m_size.warehouses; ++w) {
                const int count = pick(40);
                rows.add({g.code, g.name, g.size, g.unit, WarehouseName(w), g.kind, g.pinyin, count, g.cost,
                          count * g.cost, count, 100, 2, false});
            }
        }
    }

    // One drawn line of a document. goods points into m_goods and is valid only while that list is
    // left unchanged.
    struct Line
    {
        const Goods *goods;
        int count;
        int days;
        QString warehouse;
    };

    // Gives one to five lines, so callers can rely on at least one; the same item may come up
    // twice. Callers without a rental period pass 0 for days.
    QList<Line> lines(int days)
    {
        QList<Line> all;
        const int n = 1 + pick(5);
        for (int i = 0; i < n; ++i)
            all.append({&any(m_goods), 1 + pick(10), days, WarehouseName(pick(m_size.warehouses))});
        return all;
    }

    // Slips over ten years; the latest few thousand still out, the others put
    // back, and most of those settled by a receipt.
    void slips()
    {
        const QStringList headerColumns = {"xsdh", "drq", "khbh", "khmc", "khdz", "lxr", "lxdh", "pyzjh", "ywy",
                                           "ckmc", "czy", "bzsm", "skfs", "xslx", "sfwc", "jszt", "sffy", "fydj",
                                           "sfzdrk", "xmmc", "xmdz", "xmfzr", "xmfzrdh", "zllb", "yddjh", "ddbh",
                                           "htbh", "ddzt", "sl", "je", "ts", "dzje", "zk", "yhje", "yhhje", "slz",
                                           "se", "jshjje", "djje", "hjyskje", "yfkje", "wfkje", "fyye", "jf",
                                           "llje", "ksrq", "jsrq"};
        const QStringList lineColumns = {"xsdh", "spbh", "spmc", "xhgg", "dw", "ph", "ckmc", "khbh", "khmc",
                                         "khpyzjh", "sppyzjh", "ywy", "czy", "bzsm", "sfwc", "jszt", "sffy", "fydj",
                                         "sfsg", "sl", "dj", "je", "ts", "jhdj", "ghsl", "sfje", "qx", "drq",
                                         "sfzx", "yddjh", "xslx", "skfs", "ddbh", "htbh", "ddzt", "pzwh", "qxdw",
                                         "khdz", "lxr", "lxdh"};
        const QStringList fees = {QStringLiteral("运费"), QStringLiteral("清洗费"), QStringLiteral("化妆费"),
                                  QStringLiteral("损坏赔偿")};
        const QStringList payments = {QStringLiteral("现金"), QStringLiteral("转账"), QStringLiteral("微信"),
                                      QStringLiteral("支付宝")};
        // The newest slips, at most 3,000, stay open: of 10,000 slips, indexes 0 to 6,999 are
        // ended. With 3,000 or fewer, all are open.
        const int open = std::min(m_size.slips, 3000);
        // What a settled slip leaves for dd_hkb. Receipts are collected during the loop and
        // written once the three slip writers are closed; customer points into m_customers.
        struct Receipt
        {
            QString slip;
            const Party *customer;
            double amount;
            QDate day;
            QString payment;
        };
        QList<Receipt> receipts;
        {
            // Three writers are alive at once, so their Transaction objects overlap on one
            // connection and end in reverse order: fee, line, header.
            TableWriter header(m_db, "dd_ckhzb", headerColumns, m_reports);
            TableWriter line(m_db, "dd_ckmxb", lineColumns, m_reports);
            TableWriter fee(m_db, "x_qtfyb", {"djh", "fymc", "je", "bzsm"}, m_reports);
            for (int i = 0; i < m_size.slips; ++i) {
                const QDate day = dayOf(i, m_size.slips);
                const QString op = any(Operators);
                const QString slip = number("CK", day, op);
                const Party &c = any(m_customers);
                const bool member = !c.grade.isEmpty();
                const bool ended = i < m_size.slips - open;
                // The && keeps an open slip from being settled; of the ended ones, about nine in
                // ten are.
                const bool settled = ended && pick(10) != 0;
                const int days = 1 + pick(5);
                const QString payment = any(payments);
                const QString salesman = any(m_salesmen);
                double goodsAmount = 0, pieces = 0;
                QString warehouse;
                for (const Line &l : lines(days)) {
                    // Pieces times daily rent times days: 3 pieces at 20 for 4 days make 240.
                    const double je = l.count * l.goods->rent * days;
                    goodsAmount += je;
                    pieces += l.count;
                    // The header has room for one warehouse and ends up with that of the last
                    // line.
                    warehouse = l.warehouse;
                    // The values match lineColumns by position. add() checks only how many there
                    // are, so a swapped pair goes unnoticed. An ended slip counts as returned in
                    // full, an open one as not at all.
                    line.add({slip, l.goods->code, l.goods->name, l.goods->size, l.goods->unit, l.goods->kind,
                              l.warehouse, c.code, c.name, c.pinyin, l.goods->pinyin, salesman,
                              QStringLiteral("管理员"), QString(""), ended ? Yes : No, settled ? Yes : No,
                              member ? Yes : No, c.grade, No, l.count, l.goods->rent, je, days, l.goods->cost,
                              ended ? l.count : 0, 0.0, 1, day, false, QString(""), QStringLiteral("零售"), payment,
                              QString(""), QString(""), QString(""), QString(""), QString(""), c.address, c.contact,
                              c.phone});
                }
                double feeAmount = 0;
                // pick(3) is drawn once, before the first pass, and gives zero to two fee rows;
                // both may bear the same fee name.
                for (int f = pick(3); f > 0; --f) {
                    const double je = 10 * (1 + pick(20));
                    feeAmount += je;
                    fee.add({slip, any(fees), je, QString("")});
                }
                const double discount = member ? c.discount : 10;
                // The discount applies to the goods but not to the fees: goods of 1000 at 8.5 and
                // fees of 50 give 1000 * 8.5 / 10 + 50 = 900.
                const double due = goodsAmount * discount / 10 + feeAmount;
                const double deposit = 100 * (1 + pick(5));
                // A slip is paid in full or not at all, so the unpaid amount in the header is
                // either 0 or the whole sum due.
                const double paid = settled ? due : 0;
                // With goods of 1000 at 8.5 and fees of 50, dzje is 1050 before the discount, yhje
                // is the 150 taken off and yhhje is the 900 due. The order must follow
                // headerColumns.
                header.add({slip, day, c.code, c.name, c.address, c.contact, c.phone, c.pinyin, salesman, warehouse,
                            QStringLiteral("管理员"), QString(""), payment, QStringLiteral("零售"), ended ? Yes : No,
                            settled ? Yes : No, member ? Yes : No, c.grade, ended ? Yes : No,
                            QStringLiteral("演出%1").arg(i % 997), c.address, c.contact, c.phone, QString(""),
                            QString(""), QString(""), QString(""), QString(""), pieces, goodsAmount, days,
                            goodsAmount + feeAmount, discount, goodsAmount - goodsAmount * discount / 10, due, 0.0,
                            0.0, due, deposit, due, paid, due - paid, feeAmount, 0.0, 0.0, day, day.addDays(days)});
                // The receipt covers the whole sum due and is dated to the last day of the rental,
                // not to the day of the slip.
                if (settled)
                    receipts.append({slip, &c, due, day.addDays(days), payment});
            }
        }
        TableWriter rows(m_db, "dd_hkb",
                         {"zddh", "qkdh", "bz", "zy", "skfs", "khbh", "khmc", "lxdh", "sffy", "fydj", "czy", "bzsm",
                          "sgdh", "sfkp", "hkje", "qye", "hye", "djrq", "kprq"},
                         m_reports);
        for (const Receipt &r : std::as_const(receipts)) {
            const bool member = !r.customer->grade.isEmpty();
            // Receipts have a serial of five digits where the other documents use four. The slip
            // number that follows ties the receipt to its slip.
            rows.add({number("CW", r.day, any(Operators), 5), r.slip, QStringLiteral("应收款"),
                      QStringLiteral("收租金"), r.payment, r.customer->code, r.customer->name, r.customer->phone,
                      member ? Yes : No, r.customer->grade, QStringLiteral("管理员"), QString(""), QString(""),
                      QString(""), r.amount, 0.0, 0.0, r.day, QVariant()});
        }
    }

    void reservations()
    {
        const QStringList headerColumns = {"xsdh", "drq", "khbh", "khmc", "khdz", "lxr", "lxdh", "pyzjh", "ywy",
                                           "ckmc", "czy", "bzsm", "skfs", "xslx", "sfwc", "jszt", "sffy", "fydj",
                                           "xmmc", "xmdz", "xmfzr", "xmfzrdh", "zllb", "sl", "je", "ts", "dzje",
                                           "zk", "yhje", "yhhje", "slz", "se", "jshjje", "djje", "fyye", "ksrq",
                                           "jsrq"};
        const QStringList lineColumns = {"xsdh", "spbh", "spmc", "xhgg", "dw", "ph", "ckmc", "khbh", "khmc",
                                         "sppyzjh", "czy", "bzsm", "sfwc", "jszt", "sl", "dj", "je", "ts", "jhdj",
                                         "qx", "drq", "sfzx"};
        // As with the slips, the newest ones stay open, here at most 1,000; the earlier ones are
        // marked as taken.
        const int open = std::min(m_size.reservations, 1000);
        TableWriter header(m_db, "dd_ddhzb", headerColumns, m_reports);
        TableWriter line(m_db, "dd_ddmxb", lineColumns, m_reports);
        TableWriter fee(m_db, "x_qtfybdd", {"djh", "fymc", "je", "bzsm"}, m_reports);
        for (int i = 0; i < m_size.reservations; ++i) {
            const QDate day = dayOf(i, m_size.reservations);
            const QString reservation = number("DD", day, any(Operators));
            const Party &c = any(m_customers);
            const bool member = !c.grade.isEmpty();
            const bool taken = i < m_size.reservations - open;
            const int days = 1 + pick(5);
            // The rental starts 3 to 30 days after the booking, and its end is counted from this
            // start, so both dates can lie after Today.
            const QDate start = day.addDays(3 + pick(28));
            double goodsAmount = 0, pieces = 0;
            QString warehouse;
            for (const Line &l : lines(days)) {
                const double je = l.count * l.goods->rent * days;
                goodsAmount += je;
                pieces += l.count;
                warehouse = l.warehouse;
                line.add({reservation, l.goods->code, l.goods->name, l.goods->size, l.goods->unit, l.goods->kind,
                          l.warehouse, c.code, c.name, l.goods->pinyin, QStringLiteral("管理员"), QString(""),
                          taken ? Yes : No, No, l.count, l.goods->rent, je, days, l.goods->cost, 1, day, false});
            }
            // About every other reservation has a fee of 50, and only those get a fee row.
            const double feeAmount = pick(2) ? 50.0 : 0.0;
            if (feeAmount > 0)
                fee.add({reservation, QStringLiteral("运费"), feeAmount, QString("")});
            const double discount = member ? c.discount : 10;
            // The same rule as in slips(): the discount lowers the goods amount and leaves the fee
            // whole.
            const double due = goodsAmount * discount / 10 + feeAmount;
            header.add({reservation, day, c.code, c.name, c.address, c.contact, c.phone, c.pinyin,
                        any(m_salesmen), warehouse, QStringLiteral("管理员"), QString(""), QStringLiteral("现金"),
                        QStringLiteral("零售"), taken ? Yes : No, No, member ? Yes : No, c.grade,
                        QStringLiteral("演出%1").arg(i % 997), c.address, c.contact, c.phone, QString(""), pieces,
                        goodsAmount, days, goodsAmount + feeAmount, discount, goodsAmount - goodsAmount * discount / 10,
                        due, 0.0, 0.0, due, 200.0, feeAmount, start, start.addDays(days)});
        }
    }

    void rentalCategories()
    {
        const QStringList themes = {QStringLiteral("婚礼"), QStringLiteral("年会"), QStringLiteral("六一"),
                                    QStringLiteral("合唱"), QStringLiteral("民族舞"), QStringLiteral("戏曲")};
        TableWriter header(m_db, "dd_hzb", {"ddbh", "khbh", "khmc", "czy", "bzsm", "ddsl", "ddje", "drq"},
                           m_reports);
        TableWriter line(m_db, "dd_mxb",
                         {"ddbh", "khmc", "spbh", "spmc", "xhgg", "dw", "ph", "sppyzjh", "ddsl", "dj", "ddje", "jhdj",
                          "qx", "drq", "sfxz", "sfzx"},
                         m_reports);
        for (int i = 0; i < m_size.rentalCategories; ++i) {
            const QDate day = dayOf(i, m_size.rentalCategories);
            // Shares the prefix DD with reservations(). The serials go on from those, so the two
            // kinds of document do not repeat a number.
            const QString order = number("DD", day, any(Operators));
            // The running number, padded to four digits, keeps the names distinct when a theme
            // comes up again.
            const QString name = any(themes) + QStringLiteral("套装%1").arg(i + 1, 4, 10, QChar('0'));
            double pieces = 0, total = 0;
            for (int n = 0; n < 4; ++n) {
                const Goods &g = any(m_goods);
                const int count = 1 + pick(3);
                pieces += count;
                total += count * g.rent;
                line.add({order, name, g.code, g.name, g.size, g.unit, g.kind, g.pinyin, count, g.rent,
                          count * g.rent, g.cost, 1, day, false, false});
            }
            // The name of the set stands in for both the customer's code and the customer's name.
            header.add({order, name, name, QStringLiteral("管理员"), QString(""), pieces, total, day});
        }
    }

    void stockIns()
    {
        TableWriter header(m_db, "dd_rkhzb",
                           {"ddbh", "khbh", "khmc", "khdz", "lxr", "lxdh", "pyzjh", "ckmc", "czy", "bzsm", "skfs",
                            "sl", "je", "se", "yfkje", "wfkje", "drq", "sfxz"},
                           m_reports);
        TableWriter line(m_db, "dd_rkmxb",
                         {"ddbh", "khbh", "khmc", "ckmc", "czy", "spbh", "spmc", "xhgg", "dw", "ph", "sppyzjh", "sl",
                          "je", "se", "dj", "jhdj", "slz", "qx", "drq", "sfzx"},
                         m_reports);
        for (int i = 0; i < m_size.stockIns; ++i) {
            const QDate day = dayOf(i, m_size.stockIns);
            const QString order = number("RK", day, any(Operators));
            const Party &s = any(m_suppliers);
            // One warehouse for the whole document; the one drawn for each line is ignored.
            const QString warehouse = WarehouseName(pick(m_size.warehouses));
            double pieces = 0, total = 0;
            for (const Line &l : lines(0)) {
                // Five times the drawn count, so a line brings in 5 to 50 pieces.
                const int count = 5 * l.count;
                pieces += count;
                total += count * l.goods->cost;
                line.add({order, s.code, s.name, warehouse, QStringLiteral("管理员"), l.goods->code, l.goods->name,
                          l.goods->size, l.goods->unit, l.goods->kind, l.goods->pinyin, count, count * l.goods->cost,
                          0.0, l.goods->cost, l.goods->cost, 0.0, 1, day, false});
            }
            // The total is written as paid in full, with nothing left open.
            header.add({order, s.code, s.name, s.address, s.contact, s.phone, s.pinyin, warehouse,
                        QStringLiteral("管理员"), QString(""), QStringLiteral("转账"), pieces, total, 0.0, total, 0.0,
                        day, false});
        }
    }

    void transfers()
    {
        TableWriter header(m_db, "dd_dbhzb", {"djh", "dcckmc", "drckmc", "sqdh", "czy", "bzsm", "dbsl", "drq"},
                           m_reports);
        TableWriter line(m_db, "dd_dbmxb",
                         {"djh", "dcckmc", "drckmc", "sqdh", "spbh", "spmc", "xhgg", "dw", "czy", "dbsl", "dbdj",
                          "dbje", "drq", "sfzx"},
                         m_reports);
        for (int i = 0; i < m_size.transfers; ++i) {
            const QDate day = dayOf(i, m_size.transfers);
            const QString order = number("DB", day, any(Operators));
            const int from = pick(m_size.warehouses);
            // Steps 1 to warehouses - 1 places onward and wraps round, so the target differs from
            // the source: from 3 of 5 with a draw of 2 gives (3 + 1 + 2) % 5 = 1. std::max keeps
            // pick() from getting 0 when there is a single warehouse; source and target are then
            // the same.
            const int to = (from + 1 + pick(std::max(1, m_size.warehouses - 1))) % m_size.warehouses;
            double pieces = 0;
            for (const Line &l : lines(0)) {
                pieces += l.count;
                line.add({order, WarehouseName(from), WarehouseName(to), QString(""), l.goods->code, l.goods->name,
                          l.goods->size, l.goods->unit, QStringLiteral("管理员"), l.count, l.goods->cost,
                          l.count * l.goods->cost, day, false});
            }
            header.add({order, WarehouseName(from), WarehouseName(to), QString(""), QStringLiteral("管理员"),
                        QString(""), pieces, day});
        }
    }

    void stockCounts()
    {
        TableWriter rows(m_db, "dd_ckpdb",
                         {"spbh", "spmc", "xhgg", "dw", "ckmc", "czy", "bzsm", "kcsl", "pdsl", "yksl", "drq"},
                         m_reports);
        for (int i = 0; i < m_size.stockCounts; ++i) {
            const Goods &g = any(m_goods);
            const int stored = pick(40);
            // About one count in five takes off 0 to 2 pieces; the rest match the stored quantity.
            // The difference written below is therefore 0, -1 or -2.
            const int counted = stored - (pick(5) == 0 ? pick(3) : 0);
            rows.add({g.code, g.name, g.size, g.unit, WarehouseName(pick(m_size.warehouses)), QStringLiteral("管理员"),
                      QString(""), stored, counted, counted - stored, dayOf(i, m_size.stockCounts)});
        }
    }

    // Carries a recharge from customers() to recharges(). after is before + paid less the
    // spending, and it is the next recharge's before for the same customer.
    struct Recharge
    {
        QString customer;
        double before, paid, after;
        QDate day;
    };

    Connection &m_db;
    // The engine yields the same sequence for a seed on any platform; pick() and amount() reduce
    // it with % rather than with a library distribution, whose results may differ between
    // implementations.
    std::mt19937 m_random;
    Size m_size;
    QString m_photoFolder;
    QList<TableReport> m_reports;
    // The last serial given out for each stem of prefix, day and operator. It lives as long as the
    // Generator, so steps that share a prefix go on counting.
    QHash<QString, int> m_serials;
    // Grade and the tenths of the price its members pay; basics() stores the pairs and parties()
    // hands them out.
    const QList<std::pair<QString, double>> m_grades = {
        {QStringLiteral("金卡"), 8.5}, {QStringLiteral("银卡"), 9}, {QStringLiteral("普通会员"), 9.5}};
    QStringList m_salesmen;
    // Neither this list nor m_goods may grow once documents are being written, since receipts and
    // lines hold pointers into them.
    QList<Party> m_customers, m_suppliers;
    QList<Goods> m_goods;
    QList<Recharge> m_recharges;
};

}

QString WarehouseName(int index)
{
    static const QStringList names = {QStringLiteral("总仓"), QStringLiteral("一分仓"), QStringLiteral("二分仓"),
                                      QStringLiteral("三分仓"), QStringLiteral("四分仓")};
    // From index 5 on, the name is made from the index itself, as in 分仓5. A negative index is not
    // allowed for.
    return index < names.size() ? names.at(index) : QStringLiteral("分仓%1").arg(index);
}

// Indexes count from 0 and codes from 1, so index 0 is 00001. From index 99,999 on, the code has
// six digits.
QString GoodsCode(int index)
{
    return QString::number(index + 1).rightJustified(5, '0');
}

// Has to build the same code as parties() does for the same index, or it would name customers that
// dd_khmcb does not hold.
QString CustomerCode(int index)
{
    return QString::number(index + 1).rightJustified(5, '0');
}

// An AppError from a writer passes through to the caller. Writers closed before it have already
// committed, so the tables may be left partly filled.
QList<TableReport> Fill(Connection &db, quint32 seed, const Size &size, const QString &photoFolder)
{
    return Generator(db, seed, size, photoFolder).run();
}

// One line for each report, in the order in which the writers closed.
QStringList Describe(const QList<TableReport> &reports)
{
    QStringList lines;
    for (const TableReport &r : reports) {
        if (r.skipped) {
            lines << QString("%1: skipped, the schema has no such table").arg(r.table, -12);
            continue;
        }
        // The negative width pads on the right, so the names align left and the counts and times
        // line up in columns.
        QString line = QString("%1 %2 rows  %3 s").arg(r.table, -12).arg(r.rows, 8).arg(r.seconds, 6, 'f', 1);
        if (!r.droppedColumns.isEmpty())
            line += "  (columns not in the schema: " + r.droppedColumns.join(", ") + ")";
        lines << line;
    }
    return lines;
}

}
