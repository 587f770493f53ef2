/*
 * Runs DataSet against a real database and checks each result twice: in the rows it holds in
 * memory, and in the tables through plain SQL. A test fills the tables with direct inserts, opens
 * one or more data sets, edits, moves or sorts, then compares both sides. The connection is shared
 * by the tests, while the store behind it is opened afresh before each one and closed after it.
 * Slots ending in _data supply the rows for the test of the same name. Totals are also followed
 * into the footer of a DataGrid.
 */
#include "platform/base/apperror.h"
#include "platform/base/numbertext.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/ddl.h"
#include "platform/ui/datagrid.h"
#include "testmain.h"

#include <QSet>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cmath>

using Kind = Schema::Kind;
// Lets a Kind travel through QVariant, as QFETCH and the typed data columns need. It has to stand
// at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Schema::Kind)

namespace {

// Small tables of the shapes the program's stores have: with iid, keyed by a
// unique code only, without any key, and a header/line pair.
QList<Schema::Table> tables()
{
    // The third value of a field is its column default, and the last braces of a table hold its
    // unique keys. Tests count on je reading 0 and sfzdrk reading "否" in rows inserted without
    // them, so changing a default here changes expected results below.
    return {
        {"goods", Schema::Store::Shared,
         {{"iid", Kind::AutoId, {}}, {"spbh", Kind::Text, {}}, {"spmc", Kind::Text, {}},
          {"sl", Kind::Number, {}}, {"dj", Kind::Number, {}}, {"je", Kind::Number, 0},
          {"ts", Kind::Integer, {}}, {"drq", Kind::DateTime, {}}, {"sfxz", Kind::Boolean, {}},
          {"sfzdrk", Kind::Text, "否"}},
         {{"spbh"}}},
        {"codes", Schema::Store::Shared, {{"dm", Kind::Text, {}}, {"mc", Kind::Text, {}}}, {{"dm"}}},
        {"plain", Schema::Store::Shared, {{"mc", Kind::Text, {}}, {"sl", Kind::Number, {}}}, {}},
        {"heads", Schema::Store::Shared,
         {{"iid", Kind::AutoId, {}}, {"zdjh", Kind::Text, {}}, {"khmc", Kind::Text, {}}}, {{"zdjh"}}},
        {"lines", Schema::Store::Shared,
         {{"iid", Kind::AutoId, {}}, {"zdjh", Kind::Text, {}}, {"ixh", Kind::Integer, {}},
          {"sl", Kind::Number, {}}}, {}},
    };
}

// A whole number of units of 10^-decimals as the operator reads it.
QString unitsText(qint64 units, int decimals)
{
    // Splits the units into a whole part and a remainder. With 4 decimals the unit is 10000, so
    // -1234500 gives 123 and 4500, and ends as "-123.45".
    const qint64 unit = qint64(std::pow(10, decimals));
    QString text = QString::number(std::abs(units) / unit);
    // Padding on the left keeps the place value of a small remainder: 5 units of two decimals give
    // "05", so 0.05 and not 0.5.
    QString fraction = QString::number(std::abs(units) % unit).rightJustified(decimals, '0');
    // Trailing zeros go, and a remainder of nothing but zeros becomes empty, so a whole amount
    // gets no point. This also makes decimals = 0 work, where the remainder is "0".
    while (fraction.endsWith('0'))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += '.' + fraction;
    // The sign is taken from the units themselves because both parts were made from the absolute
    // value: -5 units of two decimals have the whole part 0, which alone could not carry the
    // minus.
    return units < 0 ? '-' + text : text;
}

// Reads the first column of a query straight from the connection, past any DataSet, so a check
// sees what is stored and not what a data set remembers. NULL comes back as the word NULL, which
// keeps it apart from the empty text.
QStringList column(Connection &db, const QString &sql, const QVariantMap &parameters = {})
{
    QStringList values;
    for (QSqlQuery query = db.run(sql, parameters); query.next();)
        values << (query.value(0).isNull() ? "NULL" : query.value(0).toString());
    return values;
}

} // namespace

// Qt Test runs the private slots: initTestCase once, then init before and cleanup after each test,
// and again for each row of a _data slot. Tests therefore cannot hand data to one another through
// the tables.
class TestDataSet : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // One connection object for the whole class. The data sets that point to it are locals of the
    // test slots, so they are gone before cleanup closes it.
    Connection db{"tst_dataset"};

    // Inserts by SQL, so a test of reading does not depend on posting. An empty QVariant stores
    // NULL, which is also what an omitted date gets; columns not named here take their defaults.
    void addGoods(const QString &spbh, const QVariant &spmc, const QVariant &sl, const QVariant &drq = {})
    {
        db.execute("insert into goods (spbh, spmc, sl, drq) values (:spbh, :spmc, :sl, :drq)",
                   {{"spbh", spbh}, {"spmc", spmc}, {"sl", sl}, {"drq", drq}});
    }

    // Ordering by iid gives the rows in the order they were added, so row 0 is the first addGoods
    // of the test. The where argument is a whole clause including the word where.
    void openGoods(DataSet &ds, const QString &where = {})
    {
        ds.setSql("select * from goods " + where + " order by iid");
        ds.open();
    }

private slots:
    // Runs once for the class, whereas the tables are made in init for each test.
    void initTestCase() { Schema::define(tables()); }

    // Many tests insert the same codes, and spbh is unique in goods, so each run has to start with
    // empty tables.
    void init()
    {
        TestDb::openFreshShared(db, dir.path());
        Ddl::ensureStore(db, tables(), 1);
    }

    void cleanup() { db.close(); }

    // The first row has a value of each kind, the second only its code, so the rest of that row
    // shows how NULL and column defaults read.
    void typedReadsConvertWhateverTheBackendReturned()
    {
        db.execute("insert into goods (spbh, spmc, sl, dj, ts, drq, sfxz) values "
                   "('80001', 'Coat', 2, 12.5, 3, :drq, :yes)",
                   {{"drq", QDateTime(QDate(2026, 12, 12), QTime(10, 30))}, {"yes", true}});
        db.execute("insert into goods (spbh) values ('80002')");
        DataSet ds("qspcx", &db);
        openGoods(ds);
        QCOMPARE(ds.recordCount(), 2);

        QVERIFY(ds.fieldNames().contains("spbh"));
        QCOMPARE(ds.text("SPBH"), QString("80001"));            // lookups ignore case
        QCOMPARE(ds.fieldKind("drq"), Kind::DateTime);
        QCOMPARE(ds.value("drq").typeId(), int(QMetaType::QDateTime));
        QCOMPARE(ds.dateTime("drq"), QDateTime(QDate(2026, 12, 12), QTime(10, 30)));
        // A time other than midnight is part of the text; datesCompareByDayAndRoundTrip shows that
        // a value at midnight reads as the date alone.
        QCOMPARE(ds.text("drq"), QString("2026-12-12 10:30:00"));
        QCOMPARE(ds.value("sfxz"), QVariant(true));
        QCOMPARE(ds.value("sl"), QVariant(2.0));
        QCOMPARE(ds.number("dj"), 12.5);
        QCOMPARE(ds.integer("ts"), 3);
        QCOMPARE(ds.text("dj"), QString("12.5"));

        ds.next();
        for (const char *field : {"spmc", "sl", "ts", "drq", "sfxz"})
            QVERIFY2(ds.value(field).isNull(), field);
        // The typed readers turn NULL into an empty text, 0, false or an invalid date. Only
        // value() still tells NULL from a stored zero, so code that cares about the difference has
        // to ask it.
        QCOMPARE(ds.text("spmc"), QString());
        QCOMPARE(ds.number("sl"), 0.0);
        QCOMPARE(ds.integer("ts"), 0);
        QCOMPARE(ds.boolean("sfxz"), false);
        QVERIFY(!ds.dateTime("drq").isValid());
        QCOMPARE(ds.text("je"), QString("0"));                  // the column default
        QCOMPARE(ds.text("sfzdrk"), QString("否"));

        // An unknown name throws instead of reading as empty, so a misspelt field cannot pass for
        // a NULL one.
        QVERIFY_THROWS_EXCEPTION(AppError, ds.value("nosuchfield"));
    }

    // Sums, counts and the like belong to no table column, so their kind has to follow from what
    // the query returned. The two rows give 2 + 3.5 = 5.5 and a largest doubled value of 7; the
    // count is a whole number, yet its kind is Number and not Integer.
    void expressionFieldsTakeTheirKindFromTheirValues()
    {
        addGoods("80001", "Coat", 2);
        addGoods("80002", "Hat", 3.5);
        DataSet ds("qsum", &db);
        ds.setSql("select sum(sl) as expr1001, count(*) as n, max(spmc) as top, "
                  "max(g.sl * 2) as doubled, min(g.spmc) as expr1002 from goods g");
        ds.open();
        QCOMPARE(ds.fieldKind("expr1001"), Kind::Number);
        QCOMPARE(ds.number("expr1001"), 5.5);
        QCOMPARE(ds.fieldKind("n"), Kind::Number);
        QCOMPARE(ds.fieldKind("top"), Kind::Text);
        QCOMPARE(ds.text("top"), QString("Hat"));
        QCOMPARE(ds.number("doubled"), 7.0);
        QCOMPARE(ds.fieldKind("expr1002"), Kind::Text);
    }

    // Each statement returns a field called drq, a DateTime column of goods. The table has to be
    // found in a list, behind an alias, in a join or inside a sub-select.
    void fieldKindsComeFromTheTablesRead_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<Kind>("kind");
        QTest::newRow("one table") << "select drq from goods" << Kind::DateTime;
        QTest::newRow("list with aliases") << "select c.mc, g.drq from codes c, goods g" << Kind::DateTime;
        QTest::newRow("join") << "select g.drq from codes as c left join goods g on g.spbh = c.dm" << Kind::DateTime;
        QTest::newRow("sub-select") << "select x.drq from (select drq from goods) x" << Kind::DateTime;
        // The words "from goods" stand inside quotes here, so goods is not read at all. The table
        // plain has no drq, and the field falls back to Text.
        QTest::newRow("not in a literal") << "select 'x from goods' as drq from plain" << Kind::Text;
    }

    // No rows are inserted, so the kind cannot be guessed from a value and has to come from the
    // table definitions.
    void fieldKindsComeFromTheTablesRead()
    {
        QFETCH(QString, sql);
        QFETCH(Kind, kind);
        DataSet ds("qcx", &db);
        ds.setSql(sql);
        ds.open();
        QCOMPARE(ds.fieldKind("drq"), kind);
    }

    // The edit touches three sorts of field: spmc of goods, mc of the joined codes, and twice,
    // which is an expression. With goods as the update table, only the first may reach the
    // database.
    void aJoinWritesOnlyTheUpdateTablesColumns()
    {
        addGoods("A", "coat", 1);
        db.execute("insert into codes (dm, mc) values ('A', 'code A')");
        DataSet ds("qckmxcx", &db);
        ds.setSql("select g.*, c.mc, g.sl * 2 as twice from goods g join codes c on c.dm = g.spbh");
        ds.open();
        ds.edit();
        ds.setValue("spmc", "hat");
        ds.setValue("mc", "not written");
        ds.setValue("twice", 9);
        QVERIFY_THROWS_EXCEPTION(AppError, ds.post());         // two tables: which one is unsaid
        // A refused post leaves the edit open with its values, so naming the table is enough to
        // post the same edit again.
        QCOMPARE(ds.state(), DataSet::State::Edit);
        ds.setUpdateTable("goods");
        ds.post();
        QCOMPARE(column(db, "select spmc from goods"), QStringList{"hat"});
        QCOMPARE(column(db, "select mc from codes"), QStringList{"code A"});
        // The loaded row keeps the value set for mc although the table codes still holds "code A";
        // the two differ until the query is run again.
        QCOMPARE(ds.text("mc"), QString("not written"));
    }

    // Stores three dates in three ways: as a plain date, as a date with a time, and as typed text
    // that setValue has to convert to the field's kind.
    void datesCompareByDayAndRoundTrip()
    {
        const QDate today(2026, 12, 12);
        DataSet ds("qin", &db);
        openGoods(ds);
        ds.append();
        ds.setValue("spbh", "midnight");
        ds.setValue("drq", today);
        ds.post();
        ds.append();
        ds.setValue("spbh", "morning");
        ds.setValue("drq", QDateTime(today, QTime(10, 0)));
        ds.post();
        ds.append();
        ds.setValue("spbh", "typed");
        ds.setValue("drq", "2026-12-11");
        ds.post();

        DataSet due("qdqcx", &db);
        due.setSql("select spbh, drq from goods where drq <= :today order by spbh");
        due.setParam("today", today);
        due.open();
        // The date parameter counts as the start of that day. The row at 2026-12-12 00:00 equals
        // it and the one of the 11th lies before it, while the row at 10:00 on the 12th comes
        // after it and is left out.
        QCOMPARE(due.recordCount(), 2);
        QCOMPARE(due.text("spbh"), QString("midnight"));
        QCOMPARE(due.dateTime("drq"), today.startOfDay());
        // At midnight the text is the date without a time.
        QCOMPARE(due.text("drq"), QString("2026-12-12"));
        due.next();
        QCOMPARE(due.date("drq"), QDate(2026, 12, 11));

        // An empty date text is NULL.
        ds.first();
        ds.edit();
        ds.setValue("drq", "");
        ds.post();
        QCOMPARE(column(db, "select drq from goods where spbh = 'midnight'"), QStringList{"NULL"});
    }

    // The column found holds the code expected after the search; an empty one means that locate
    // returns false.
    void locateFindsCaseInsensitivelyAndByPrefix_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<bool>("partial");
        QTest::addColumn<QString>("found");   // spbh of the row found, empty when none

        QTest::newRow("exact, other case") << QStringList{"spmc"} << QVariantList{"red COAT"} << false << "A2";
        QTest::newRow("exact needs all of it") << QStringList{"spmc"} << QVariantList{"red"} << false << "";
        QTest::newRow("prefix") << QStringList{"spmc"} << QVariantList{"RED"} << true << "A2";
        QTest::newRow("prefix is not a substring") << QStringList{"spmc"} << QVariantList{"coat"} << true << "";
        QTest::newRow("number given as text") << QStringList{"sl"} << QVariantList{"3"} << false << "A3";
        // A2 has the same name but the quantity 2, so the search has to pass it and go on to A4:
        // all fields must match in one row.
        QTest::newRow("two fields") << QStringList{"spmc", "sl"} << QVariantList{"red coat", 4} << false << "A4";
        // Unlike the = of SQL, locate treats a NULL searched for as equal to a NULL in the row.
        QTest::newRow("null matches null") << QStringList{"spmc"} << QVariantList{QVariant()} << false << "A5";
        // The date is given as text and has to be converted before it can match the stored value.
        QTest::newRow("date by day") << QStringList{"drq"} << QVariantList{"2026-01-02"} << false << "A3";
    }

    void locateFindsCaseInsensitivelyAndByPrefix()
    {
        QFETCH(QStringList, fields);
        QFETCH(QVariantList, values);
        QFETCH(bool, partial);
        QFETCH(QString, found);
        addGoods("A1", "Blue hat", 1);
        addGoods("A2", "Red coat", 2);
        addGoods("A3", "Green coat", 3, QDate(2026, 1, 2));
        addGoods("A4", "Red coat", 4);
        addGoods("A5", QVariant(), 5);
        DataSet ds("qspcx", &db);
        openGoods(ds);
        // Starting on the last row proves that the search also covers the rows before the current
        // one, and makes a miss visible, since the current row must then still be A5. For the NULL
        // case A5 is current already, so there only the returned value tells.
        ds.last();
        QCOMPARE(ds.locate(fields, values, partial), !found.isEmpty());
        QCOMPARE(ds.text("spbh"), found.isEmpty() ? QString("A5") : found);   // a miss does not move
    }

    // The rows are fetched as b, A, c, d with the quantities 2, 10, 1 and 2. These give a tie (b
    // and d), a number that would sort wrongly as text (10 before 2), and two names that differ
    // only in case.
    void orderSortsInMemoryAndKeepsTheCurrentRow()
    {
        addGoods("b", "beta", 2);
        addGoods("A", "alpha", 10);
        addGoods("c", "Alpha", 1);
        addGoods("d", QVariant(), 2);
        DataSet ds("qspcx", &db);
        openGoods(ds);
        ds.locate("spbh", "c");
        // Reads by row number, so looking at the order does not move the current row that the test
        // also checks.
        const auto order = [&] {
            QStringList codes;
            for (int row = 0; row < ds.recordCount(); ++row)
                codes << ds.value(row, "spbh").toString();
            return codes.join(',');
        };

        ds.setOrder({"sl"});
        QCOMPARE(order(), QString("c,b,d,A"));                 // numbers as numbers, ties in fetch order
        QCOMPARE(ds.text("spbh"), QString("c"));
        ds.setOrder({"spbh"}, true);
        QCOMPARE(order(), QString("d,c,b,A"));                 // text ignoring case
        // "Alpha" and "alpha" count as equal, so the second field decides: c with 1 comes before A
        // with 10.
        ds.setOrder({"spmc", "sl"});
        QCOMPARE(order(), QString("d,c,A,b"));                 // NULL first
        // An empty list drops the sort and brings back the order of the fetch.
        ds.setOrder({});
        QCOMPARE(order(), QString("b,A,c,d"));
        ds.requery();                                          // an order holds across opens
        ds.setOrder({"sl"}, true);
        ds.requery();
        // A with 10 comes first and c with 1 last; b and d tie at 2 and keep the fetch order even
        // though the sort is descending.
        QCOMPARE(order(), QString("A,b,d,c"));
    }

    // Descending is not simply ascending read backwards: the groups change places, but inside a
    // group, such as a, d, e with the value 2, the fetch order stays. The empty values n1 and n2
    // move as a group from the front to the end.
    void numberOrderKeepsTiesAndEmptyValuesInFetchOrder_data()
    {
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ascending: empty first") << false << "n1,n2,m,c,zm,z0,p,a,d,e";
        QTest::newRow("descending: empty last") << true << "a,d,e,p,zm,z0,c,m,n1,n2";
    }

    // The values test the edges of a number sort: -1e300 must still come after NULL, 1e-300 must
    // not be taken for 0, and -0.0 must tie with 0, so that zm stays before z0 in both directions.
    void numberOrderKeepsTiesAndEmptyValuesInFetchOrder()
    {
        QFETCH(bool, descending);
        QFETCH(QString, expected);
        addGoods("n1", "x", QVariant());
        addGoods("a", "x", 2);
        addGoods("c", "x", -1.5);
        addGoods("n2", "x", QVariant());
        addGoods("d", "x", 2);
        addGoods("m", "x", -1e300);
        addGoods("zm", "x", -0.0);
        addGoods("e", "x", 2.0);
        addGoods("z0", "x", 0);
        addGoods("p", "x", 1e-300);
        DataSet ds("qspcx", &db);
        openGoods(ds);
        // The current row is put in the middle of the tie a, d, e; after sorting, the data set
        // must still stand on that same row.
        ds.locate("spbh", "d");
        ds.setOrder({"sl"}, descending);
        QStringList codes;
        for (int row = 0; row < ds.recordCount(); ++row)
            codes << ds.value(row, "spbh").toString();
        QCOMPARE(codes.join(','), expected);
        QCOMPARE(ds.text("spbh"), QString("d"));
    }

    // Walks a header list with three numbers: H1 with three lines, one of them written h1, H2 with
    // one line, and H3 with none. The detail's rows, its totals and its pending edit have to
    // follow each move of the master.
    void detailFollowsMasterSumsVisibleRowsAndPostsBeforeItMoves()
    {
        db.execute("insert into heads (zdjh, khmc) values ('H1', 'one'), ('H2', 'two'), ('H3', 'none')");
        db.execute("insert into lines (zdjh, ixh, sl) values ('H1', 2, 5), ('H2', 1, 7), ('H1', 1, 3), "
                   "('h1', 3, NULL)");
        DataSet heads("qkh", &db), lines("qdd", &db);
        heads.setSql("select * from heads order by zdjh");
        lines.setSql("select * from lines");
        // Links the detail before either data set is open. From here on the test does not filter
        // lines itself: opening, moving or posting heads does it.
        lines.setMaster(&heads, "zdjh", "zdjh");
        lines.setOrder({"zdjh", "ixh"});
        lines.open();
        QCOMPARE(lines.recordCount(), 0);                      // no master row yet
        // Opening the master fills the detail that was opened before it, so the two may be opened
        // in this order.
        heads.open();

        QCOMPARE(lines.recordCount(), 3);                      // H1 and h1 are one number
        QCOMPARE(lines.integer("ixh"), 1);
        QCOMPARE(lines.value(2, "ixh").toInt(), 3);
        // 3 + 5 = 8: the quantity of the third line is NULL and adds nothing. Only the lines of
        // the current header count, so the 7 of H2 is left out.
        QCOMPARE(lines.sum("sl").toDouble(), 8.0);
        QCOMPARE(lines.sum("ixh").toDouble(), 6.0);
        heads.next();
        QCOMPARE(lines.recordCount(), 1);
        QCOMPARE(lines.sum("sl").toDouble(), 7.0);
        heads.next();
        // A header without lines leaves the detail empty but open, at its end, with a total of 0
        // and ready for an append.
        QVERIFY(lines.isEmpty());
        QVERIFY(lines.eof());
        QCOMPARE(lines.sum("sl").toDouble(), 0.0);

        // A new detail row belongs to the master row.
        lines.append();
        // Only ixh is set by hand; the number H3, found in the table after the post, was filled in
        // from the current header.
        lines.setValue("ixh", 1);
        lines.post();
        QCOMPARE(column(db, "select zdjh from lines where ixh = 1 order by zdjh"),
                 QStringList({"H1", "H2", "H3"}));

        // Moving the master posts the detail row being edited: nothing is lost.
        heads.first();
        lines.edit();
        lines.setValue("sl", 9);
        // The detail has to post before the master leaves H1. Were the rows changed first, the 9
        // would be lost or land on another header's line.
        heads.next();
        QCOMPARE(lines.state(), DataSet::State::Browse);
        QCOMPARE(column(db, "select sl from lines where zdjh = 'H1' and ixh = 1"), QStringList{"9"});

        // A header posted under the same number keeps its lines where they are.
        heads.first();
        lines.last();
        heads.edit();
        heads.setValue("khmc", "renamed");
        heads.post();
        // The third line is still current, so posting a header whose number did not change does
        // not send the detail back to its first row.
        QCOMPARE(lines.row(), 2);
        heads.edit();
        heads.setValue("zdjh", "H9");
        heads.post();
        // After the number changes to H9 the detail looks for lines of H9. The stored lines were
        // not renumbered, so none is found.
        QVERIFY(lines.isEmpty());
    }

    // A total of amounts shows as they add up, whether the rows are read or
    // the database sums what is not read yet: 123456.78 and 96 times 0.01,
    // added as doubles, come to 123457.739999999.
    void sumsShowAsTheStoredAmountsAddUp()
    {
        // Holds the 97 inserts in one transaction, which spares a commit for each of them.
        Transaction transaction(db);
        db.execute("insert into plain (mc, sl) values ('a', 123456.78)");
        for (int i = 0; i < 96; ++i)
            db.execute("insert into plain (mc, sl) values ('b', 0.01)");
        transaction.commit();
        // A page size of 0 reads everything at once, so the loaded rows are added; with 10, 87 of
        // the 97 rows are still unread and the database has to add. Both ways must give 123456.78
        // + 0.96 = 123457.74.
        for (const int page : {0, 10}) {
            DataSet rows("qplain", &db);
            rows.setPageRows(page);
            rows.setSql("select * from plain order by mc");
            rows.open();
            QCOMPARE(rows.hasMore(), page > 0);
            QCOMPARE(rows.sum("sl").text(), QString("123457.74"));
        }
    }

    // Totals of many amounts, and of amounts at the bounds an amount may
    // take, are their exact sums, whether the database adds them (a list
    // with rows left to read) or the rows read are added; a grid's footer
    // shows them so. The amounts of row i (1, 2 ...) come from its number
    // in SQL; the test adds the same amounts as whole units of their last
    // decimal.
    void totalsOfManyAmountsAreExact_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("atBound");
        QTest::addColumn<bool>("inMemory");
        QTest::newRow("200,000 two-decimal amounts, by the database") << 200000 << false << false;
        QTest::newRow("20,000 two-decimal amounts, read") << 20000 << false << true;
        QTest::newRow("50,000 amounts at the bound, by the database") << 50000 << true << false;
        QTest::newRow("20,000 amounts at the bound, read") << 20000 << true << true;
    }

    // Builds the amounts inside the database, adds the same amounts here as whole numbers, and
    // expects the data set and the grid to show that exact total.
    void totalsOfManyAmountsAreExact()
    {
        QFETCH(int, rows);
        QFETCH(bool, atBound);
        QFETCH(bool, inMemory);
        // Two decimals up to 99999.99; or the largest money an amount holds,
        // less and more than 0 (a total may be below 0), with 4 decimals.
        const int decimals = atBound ? 4 : 2;
        // This SQL and the lambda below it describe the same amounts and have to change together.
        // At the bound, row 3 is -(99999999.9999 - 0.0003) = -99999999.9996 in SQL and
        // -999999999996 units in the lambda; otherwise row 1263 gives 10001697 % 10000000 = 1697
        // units, or 16.97.
        const QString amount = atBound ? "(case when i % 3 = 0 then -1 else 1 end)*(99999999.9999-(i % 7)/10000.0)"
                                       : "(i*7919 % 10000000)/100.0";
        const auto units = [atBound](qint64 i) {
            return atBound ? (i % 3 == 0 ? -1 : 1) * (999999999999 - i % 7) : i * 7919 % 10000000;
        };
        // The recursive query counts from 1 to the number of rows, so one statement makes them
        // all. The amount is put in last, so no later arg call searches its % signs for place
        // markers.
        db.execute(QString("with recursive n(i) as (select 1 union all select i+1 from n where i < %1) "
                           "insert into plain (mc, sl) select 'a', %2 from n")
                       .arg(rows)
                       .arg(amount));
        // Whole units in 64 bits stay exact where a double would not: 50,000 rows at the bound
        // leave 16,668 more positive than negative amounts, about 1.67e16 units. That is above
        // 2^53, where doubles start to skip whole numbers, and far below the limit of qint64.
        qint64 total = 0;
        for (qint64 i = 1; i <= rows; ++i)
            total += units(i);
        const QString exact = unitsText(total, decimals);

        DataSet data("qplain", &db);
        // Pages of 100 leave rows unread, so the database has to add; 0 reads every row, so the
        // loaded values are added. The hasMore check below makes sure that the case meant is the
        // one tested.
        data.setPageRows(inMemory ? 0 : 100);
        data.setSql("select * from plain order by mc");
        data.open();
        QCOMPARE(data.hasMore(), !inMemory);
        QCOMPARE(data.sum("sl").text(), exact);

        DataGrid grid;
        grid.setColumns({{.field = "mc", .title = "名称", .footer = DataGrid::Footer::Text, .footerText = "合计:"},
                         {.field = "sl", .title = "金额", .footer = DataGrid::Footer::Sum},
                         {.field = "sl", .title = "金额", .displayFormat = "#,##0.00", .footer = DataGrid::Footer::Sum}});
        grid.setDataSet(&data);
        // Without a display format, the footer shows the total just as the data set gives it.
        QCOMPARE(grid.footerText(1), exact);
        // Grouped and rounded once from the exact sum, halves away from zero.
        const qint64 unit = qint64(std::pow(10, decimals - 2));
        // Half a hundredth is added before the whole-number division, on the absolute value, so
        // halves move away from zero on both sides: 12350 units become 12400 / 100 = 124, and
        // -12350 become -124.
        const qint64 cents = (std::abs(total) + unit / 2) / unit * (total < 0 ? -1 : 1);
        QString grouped = unitsText(cents / 100, 0);
        // Sets a comma before every third digit from the right and stops short of the sign: in
        // "-123456" one goes in at 4, and the next place, 1, is refused, or the text would start
        // with "-,".
        for (qsizetype at = grouped.size() - 3; at > (cents < 0 ? 1 : 0); at -= 3)
            grouped.insert(at, ',');
        QCOMPARE(grid.footerText(2), grouped + '.' + QString::number(std::abs(cents) % 100).rightJustified(2, '0'));
    }

    // The callback sorts quantities into over 100, over 10 and the rest, with both bounds
    // exclusive: 101 gives 过量, while 10 itself still gives 不足.
    void calculatedFieldsAreComputedPerRowAndNeverWritten()
    {
        addGoods("a", "x", 101);
        addGoods("b", "x", 10);
        DataSet ds("qkcr", &db);
        ds.addCalculatedField("kczt2", Kind::Text);
        ds.calcFields = [](DataSet &d) {
            d.setValue("kczt2", d.number("sl") > 100 ? "过量" : (d.number("sl") > 10 ? "正常" : "不足"));
        };
        openGoods(ds);
        QCOMPARE(ds.text("kczt2"), QString("过量"));
        QCOMPARE(ds.value(1, "kczt2").toString(), QString("不足"));
        QVERIFY(ds.isCalculated("kczt2"));

        ds.next();
        ds.edit();
        ds.setValue("sl", 50);
        // A value set by hand into a calculated field does not survive the post, which computes it
        // again from the new quantity: 50 is above 10 and not above 100, so 正常.
        ds.setValue("kczt2", "written?");
        ds.post();
        QCOMPARE(ds.text("kczt2"), QString("正常"));
        QCOMPARE(column(db, "select sl from goods where spbh = 'b'"), QStringList{"50"});

        // The callback now sets sl, a field of the table. Refusing that keeps a calculation from
        // quietly changing stored data.
        ds.calcFields = [](DataSet &d) { d.setValue("sl", 1); };
        QVERIFY_THROWS_EXCEPTION(AppError, ds.requery());      // only calculated fields are set there
    }

    // A tick kept on this PC: posted into the loaded row, never into the table,
    // while the row's other changes are written as usual.
    void localFieldsStayInTheLoadedRows()
    {
        addGoods("a", "x", 1);
        addGoods("b", "y", 2);
        DataSet ds("qspcx", &db);
        // The name is given in capitals while the column is sfxz: these names ignore case too.
        ds.setLocalFields({"SFXZ"});
        openGoods(ds);
        // The first row changes only the local field, so its post has nothing to write; the second
        // changes a local and a stored field together, and only spmc may reach the table.
        ds.edit();
        ds.setValue("sfxz", true);
        ds.post();
        ds.next();
        ds.edit();
        ds.setValue("sfxz", true);
        ds.setValue("spmc", "z");
        ds.post();
        QVERIFY(ds.value(0, "sfxz").toBool());
        QVERIFY(ds.value(1, "sfxz").toBool());
        QCOMPARE(column(db, "select sfxz from goods order by iid"), (QStringList{"NULL", "NULL"}));
        QCOMPARE(column(db, "select spmc from goods order by iid"), (QStringList{"x", "z"}));
        // The ticks live in the loaded rows alone, so reading again loses them.
        ds.requery();
        QVERIFY(!ds.value(0, "sfxz").toBool());
    }

    // 全选 over the listed rows: every visible row at once, one reset, the
    // table untouched; only a field kept local may be set so.
    void localValuesSetEveryVisibleRow()
    {
        addGoods("a", "x", 1);
        addGoods("b", "y", 2);
        addGoods("c", "y", 3);
        DataSet ds("qspcx", &db);
        ds.setLocalFields({"sfxz"});
        openGoods(ds);
        // Sorted descending the rows are c, b, a, so moveTo(1) stands on b. Row numbers in the
        // rest of this test count in this order.
        ds.setOrder({"sl"}, true);
        ds.moveTo(1);
        ds.edit();
        // This edit is still open when the ticks are set. setLocalValues has to post it first,
        // which is why "changed" is found in the table and the state is Browse afterwards.
        ds.setValue("spmc", "changed");
        // Watching starts only now, so resets caused by opening and sorting are not counted.
        QSignalSpy resets(&ds, &DataSet::reset);

        ds.setLocalValues("SFXZ", true);

        QCOMPARE(resets.count(), 1);
        QCOMPARE(ds.state(), DataSet::State::Browse);
        QCOMPARE(ds.text("spbh"), QString("b"));
        for (int row = 0; row < ds.recordCount(); ++row)
            QVERIFY(ds.value(row, "sfxz").toBool());
        QCOMPARE(column(db, "select spmc from goods order by iid"), (QStringList{"x", "changed", "y"}));
        QCOMPARE(column(db, "select sfxz from goods order by iid"), (QStringList{"NULL", "NULL", "NULL"}));
        ds.setLocalValues("sfxz", false);
        QVERIFY(!ds.value(0, "sfxz").toBool());
        // Each row its own value, counted in the order shown (c, b, a).
        ds.setLocalValues("sfxz", [&](int row) { return ds.value(row, "sl").toInt() != 2 && row < 2; });
        QCOMPARE(resets.count(), 3);
        QCOMPARE((QList<bool>{ds.value(0, "sfxz").toBool(), ds.value(1, "sfxz").toBool(), ds.value(2, "sfxz").toBool()}),
                 (QList<bool>{true, false, false}));
        QCOMPARE(column(db, "select sfxz from goods order by iid"), (QStringList{"NULL", "NULL", "NULL"}));
        // spmc is not a local field, so the call throws and leaves the loaded rows as they were.
        QVERIFY_THROWS_EXCEPTION(AppError, ds.setLocalValues("spmc", "all"));
        QCOMPARE(ds.value(0, "spmc").toString(), QString("y"));
    }

    // Rows read share the texts that repeat down a column: each row still
    // reads its own value, an edit changes that row alone, and pages or
    // another order give every row the same values as one read.
    void repeatedTextsReadAsStoredAndChangeAlone_data()
    {
        QTest::addColumn<int>("pageRows");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("one read") << 0 << QStringList();
        QTest::newRow("one read, sorted in memory") << 0 << QStringList{"spmc"};
        QTest::newRow("pages") << 7 << QStringList();
        QTest::newRow("pages in a title's order") << 7 << QStringList{"spmc", "drq"};
    }

    void repeatedTextsReadAsStoredAndChangeAlone()
    {
        QFETCH(int, pageRows);
        QFETCH(QStringList, order);
        // Names alike but for case, length or their last character; dates stored
        // as text by SQLite; enough rows that the texts kept per column are many.
        const QList<QVariant> names{QStringLiteral("演出服装红"), QStringLiteral("演出服装蓝"), "Coat", "coat",
                                    "Coat ", "CoatX", QString(""), QVariant(), "a", "b",
                                    QStringLiteral("古典舞蹈服上衣红色加长款")};
        const QList<QDateTime> moments{QDateTime(QDate(2026, 12, 12), QTime(0, 0)),
                                       QDateTime(QDate(2026, 12, 12), QTime(10, 30, 5)),
                                       QDateTime(QDate(2016, 1, 1), QTime(0, 0)), QDateTime()};
        constexpr int Rows = 300;
        // What each code should hold, kept up to date next to every posted edit. Looking up by
        // code and not by position lets one check serve every order of the rows.
        QMap<QString, QVariant> nameOf;
        QMap<QString, QDateTime> momentOf;
        {
            Transaction transaction(db);
            // Names repeat every 11 rows and dates every 4, so each pairing of the two turns up
            // within 44 rows. Codes padded to four digits sort as text in the order of i.
            for (int i = 0; i < Rows; ++i) {
                const QString code = QString("G%1").arg(i, 4, 10, QChar('0'));
                nameOf.insert(code, names.at((i * 7) % names.size()));
                momentOf.insert(code, moments.at(i % moments.size()));
                // The invalid moment is passed as an empty QVariant, so the column holds NULL.
                addGoods(code, nameOf.value(code), i,
                         momentOf.value(code).isValid() ? QVariant(momentOf.value(code)) : QVariant());
            }
            transaction.commit();
        }
        DataSet ds("qspcx", &db);
        ds.setPageRows(pageRows);
        ds.setSql("select * from goods order by spbh");
        ds.open();
        if (!order.isEmpty())
            ds.setOrder(order);
        // Walks with next() from the first row, which reads on through the pages as it goes. The
        // two counts at the end belong together: 300 codes, all different, means that no row was
        // skipped and none came twice.
        const auto checkEveryRow = [&] {
            QStringList codes;
            for (ds.first(); !ds.eof(); ds.next()) {
                const QString code = ds.text("spbh");
                codes.append(code);
                const QVariant name = nameOf.value(code);
                // text() reads NULL and the empty name alike, so the two are told apart by isNull.
                QCOMPARE(ds.value("spmc").isNull(), name.isNull());
                QCOMPARE(ds.text("spmc"), name.toString());
                QCOMPARE(ds.value("drq").isNull(), !momentOf.value(code).isValid());
                QCOMPARE(ds.dateTime("drq"), momentOf.value(code));
                QCOMPARE(ds.text("sfzdrk"), QStringLiteral("否"));
            }
            QCOMPARE(codes.size(), Rows);
            QCOMPARE(QSet<QString>(codes.begin(), codes.end()).size(), Rows);
        };
        checkEveryRow();

        // A value many rows share, changed in one row: posted, cancelled, posted again.
        const QString changed = "G0099";
        // Guards the choice of row: 99 * 7 % 11 = 0 picks the first name, which others share. It
        // fails here if the list of names changes length. The date of this row is NULL, as 99 % 4
        // = 3.
        QCOMPARE(nameOf.value(changed), names.at(0));
        QVERIFY(ds.locate("spbh", changed));
        ds.edit();
        ds.setValue("spmc", "coat");
        ds.setValue("drq", QDateTime(QDate(2026, 12, 13), QTime(8, 0)));
        ds.post();
        nameOf[changed] = "coat";
        momentOf[changed] = QDateTime(QDate(2026, 12, 13), QTime(8, 0));
        // This row has no name, as 1 * 7 % 11 = 7 picks the empty QVariant; cancel has to bring
        // back NULL and not an empty text.
        QVERIFY(ds.locate("spbh", "G0001"));
        ds.edit();
        ds.setValue("spmc", "Coat");
        ds.cancel();
        checkEveryRow();
        QVERIFY(ds.locate("spbh", changed));
        ds.edit();
        // The new name starts with the shared one and is longer, so it would show if the text
        // shared with other rows were extended in place.
        nameOf[changed] = names.at(0).toString() + QStringLiteral("加长");
        ds.setValue("spmc", nameOf.value(changed));
        ds.post();
        checkEveryRow();
        QCOMPARE(column(db, "select spmc from goods where spbh = :spbh", {{"spbh", changed}}),
                 QStringList{nameOf.value(changed).toString()});
        // The first name was given to 28 of the 300 rows; the changed row no longer counts, so
        // table and map must agree on 27.
        QCOMPARE(column(db, "select count(*) from goods where spmc = :spmc", {{"spmc", names.at(0)}}),
                 QStringList{QString::number(std::count(nameOf.begin(), nameOf.end(), names.at(0)))});

        ds.requery();
        checkEveryRow();
    }

    // Rows read keep their values compactly: every kind of value, NULL and
    // the empty text apart, reads back as stored in one read and in pages, in
    // rows that share it and rows that do not; an edit of another field, or
    // of the field cancelled, leaves it as it was.
    void everyKindOfValueReadsBackAsStored_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("pageRows");
        // A text of 5003 characters, far longer than the usual name, with a distinct end that
        // shows a cut.
        const QString longText = QString(5000, QChar(0x6f14)) + "end";
        // Each pair is a field and a value at some edge: characters that take two UTF-16 units,
        // the empty text beside NULL, the largest 32-bit integer, negative and very large numbers,
        // the last second of a day, and NULL for every kind.
        const QList<std::pair<const char *, QVariant>> values{
            {"spmc", QStringLiteral("演出服")},
            {"spmc", longText},
            {"spmc", QStringLiteral("🎭舞台服")},
            {"spmc", QString("")},
            {"spmc", QVariant()},
            {"sl", 1234.5678},
            {"sl", -0.0001},
            {"sl", 1e15},
            {"sl", QVariant()},
            {"ts", qlonglong(2147483647)},
            {"ts", qlonglong(-7)},
            {"ts", QVariant()},
            {"drq", QDateTime(QDate(2026, 12, 12), QTime(23, 59, 59))},
            {"drq", QVariant()},
            {"sfxz", true},
            {"sfxz", false},
            {"sfxz", QVariant()},
        };
        for (const auto &[field, value] : values) {
            // Only the first 12 characters go into the name of the data row, or the long text
            // would fill the test log.
            const QString shown = value.isNull() ? "NULL" : value.toString().left(12);
            // 150 rows in pages of 40 need four reads, so the value also comes back from later
            // pages.
            for (int pageRows : {0, 40})
                QTest::addRow("%s %s, pages of %d", field, qPrintable(shown), pageRows) << field << value << pageRows;
        }
    }

    void everyKindOfValueReadsBackAsStored()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(int, pageRows);
        // Every third row holds the value, the others a value of their own.
        constexpr int Rows = 150;
        // Gives the value expected in a row, both for filling the table and for checking it. Row
        // 99 holds the value under test; row 100 holds 100.25 in sl, "other 100" in spmc and true
        // in sfxz.
        const auto valueOf = [&](int row) -> QVariant {
            if (row % 3 == 0)
                return value;
            if (field == "spmc")
                return QString("other %1").arg(row);
            if (field == "drq")
                return QDateTime(QDate(2020, 1, 1).addDays(row), QTime(8, 0));
            if (field == "sfxz")
                return row % 2 == 0;
            return field == "sl" ? QVariant(row + 0.25) : QVariant(qlonglong(row));
        };
        {
            Transaction transaction(db);
            for (int row = 0; row < Rows; ++row)
                db.execute(QString("insert into goods (spbh, %1) values (:spbh, :value)").arg(field),
                           {{"spbh", QString("G%1").arg(row, 3, 10, QChar('0'))}, {"value", valueOf(row)}});
            transaction.commit();
        }
        DataSet ds("qspcx", &db);
        ds.setPageRows(pageRows);
        ds.setSql("select * from goods order by spbh");
        ds.open();
        const auto checkEveryRow = [&] {
            int row = 0;
            // The counter equals the row number used when filling, because three padded digits
            // make the order by spbh the order of insertion.
            for (ds.first(); !ds.eof(); ds.next(), ++row) {
                const QVariant expected = valueOf(row);
                const QVariant read = ds.value(field);
                QVERIFY2(read.isNull() == expected.isNull(), qPrintable(ds.text("spbh")));
                if (!expected.isNull()) {
                    // QVariant compares numbers of different types by value, so 7 and 7.0 would
                    // pass as equal; the type is therefore checked on its own.
                    QCOMPARE(read.metaType(), expected.metaType());
                    QCOMPARE(read, expected);
                }
            }
            QCOMPARE(row, Rows);
        };
        checkEveryRow();

        // Rows 99 and 96 both divide by 3 and so hold the value under test. The first has another
        // field posted, the second has this very field changed and cancelled; neither may disturb
        // the value.
        QVERIFY(ds.locate("spbh", "G099"));
        ds.edit();
        ds.setValue("dj", 9.5);
        ds.post();
        QVERIFY(ds.locate("spbh", "G096"));
        ds.edit();
        ds.setValue(field, valueOf(1));
        ds.cancel();
        checkEveryRow();
        ds.requery();
        checkEveryRow();
        // Exactly one row may have a dj, which shows that the update reached G099 alone.
        QCOMPARE(column(db, "select dj from goods where dj is not null"), QStringList{"9.5"});
    }

    // In codes the column being edited is itself the only key. In goods the iid identifies the
    // row, so its code may change freely.
    void editFindsTheRowByItsOriginalKey_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::newRow("unique code") << "codes" << "dm";
        QTest::newRow("iid") << "goods" << "spbh";
    }

    void editFindsTheRowByItsOriginalKey()
    {
        QFETCH(QString, table);
        QFETCH(QString, key);
        const QString name = table == "codes" ? "mc" : "spmc";
        const QList<QPair<QString, QString>> rows{{"A", "one"}, {"C", "three"}, {"E", "five"}};
        for (const auto &[code, text] : rows)
            db.execute(QString("insert into %1 (%2, %3) values (:k, :n)").arg(table, key, name),
                       {{"k", code}, {"n", text}});
        DataSet ds("qcx", &db);
        ds.setSql(QString("select * from %1 order by %2").arg(table, key));
        ds.open();
        QVERIFY(ds.locate(key, "a"));
        ds.edit();
        // Changes the key itself. The update has to look for the old code "A", as no row is called
        // "B" until it has run.
        ds.setValue(key, "B");
        ds.setValue(name, "two");
        ds.post();
        ds.edit();                                             // the posted code is the key now
        ds.setValue(name, "two again");
        ds.post();
        ds.next();
        ds.edit();
        ds.setValue(key, "D");
        ds.post();
        QCOMPARE(column(db, QString("select %1 || '=' || %2 from %3 order by %1").arg(key, name, table)),
                 QStringList({"B=two again", "D=three", "E=five"}));
    }

    void withoutAKeyEveryOriginalValueMustMatchOneRow()
    {
        // Ordered by quantity, the row with no name comes first, followed by two rows that are the
        // same in every column.
        db.execute("insert into plain (mc, sl) values (NULL, 1), ('x', 2), ('x', 2)");
        DataSet ds("qcx", &db);
        ds.setSql("select * from plain order by sl, mc");
        ds.open();
        // In SQL a comparison with = NULL matches no row, so the search for the original row needs
        // a separate form for empty values.
        ds.edit();                                             // NULL compares as NULL
        ds.setValue("sl", 5);
        ds.post();
        QCOMPARE(column(db, "select sl from plain where mc is null"), QStringList{"5"});

        ds.next();                                             // one of two identical rows
        ds.edit();
        ds.setValue("sl", 7);
        // Two rows fit the original values and nothing tells them apart, so the post is refused
        // instead of changing both. The delete below is refused for the same reason.
        QVERIFY_THROWS_EXCEPTION(AppError, ds.post());
        QCOMPARE(ds.state(), DataSet::State::Edit);
        ds.cancel();
        QVERIFY_THROWS_EXCEPTION(AppError, ds.remove());
        // Both rows still hold 2, so nothing of the refused update or delete stayed in the table.
        QCOMPARE(column(db, "select sl from plain where mc = 'x'"), QStringList({"2", "2"}));
        // The failed remove also left the row in the loaded list.
        QCOMPARE(ds.recordCount(), 3);
    }

    void insertReadsBackTheNewIidAndTheDefaults()
    {
        addGoods("old", "x", 1);
        DataSet ds("qin", &db);
        // The condition matches nothing, so the list is empty although the table already has a
        // row; the new iids therefore have to come from the database and not from the rows listed.
        openGoods(ds, "where 1 = 0");
        QVERIFY(ds.isEmpty());
        ds.edit();                                             // editing nothing inserts
        QCOMPARE(ds.state(), DataSet::State::Insert);
        ds.setValue("spbh", "new1");
        ds.setValue("sl", "2.5");
        ds.setValue("sfxz", true);
        ds.post();
        ds.append();
        ds.setValue("spbh", "new2");
        ds.post();

        QCOMPARE(ds.recordCount(), 2);
        QCOMPARE(ds.text("spbh"), QString("new2"));
        // The iid was not set by the test: after the post, the loaded row has to hold the one the
        // database gave it.
        QCOMPARE(ds.text("iid"), column(db, "select iid from goods where spbh = 'new2'").value(0));
        QCOMPARE(ds.value(0, "iid").toString(), column(db, "select iid from goods where spbh = 'new1'").value(0));
        QVERIFY(ds.integer("iid") > ds.value(0, "iid").toLongLong());
        // Neither sfzdrk nor je was set for new2, yet the loaded row shows their column defaults;
        // sl has no default and stays NULL.
        QCOMPARE(ds.text("sfzdrk"), QString("否"));
        QCOMPARE(ds.number("je"), 0.0);
        QVERIFY(ds.value("sl").isNull());
        QCOMPARE(column(db, "select sfzdrk from goods where spbh = 'new2'"), QStringList{"否"});
        QCOMPARE(column(db, "select sl from goods where spbh = 'new1'"), QStringList{"2.5"});
        // Looks for the tick with a bound true, so the check does not depend on how a boolean is
        // stored.
        QCOMPARE(column(db, "select spbh from goods where sfxz = :t", {{"t", true}}), QStringList{"new1"});

        // The row just inserted is edited and deleted by its iid.
        ds.edit();
        ds.setValue("spmc", "named");
        ds.post();
        QCOMPARE(column(db, "select spmc from goods where spbh = 'new2'"), QStringList{"named"});
    }

    void removeDeletesTheCurrentRowOnly()
    {
        addGoods("a", "x", 1);
        addGoods("b", "x", 2);
        addGoods("c", "x", 3);
        DataSet ds("qup", &db);
        openGoods(ds);
        ds.last();
        // With no row after it, the one before becomes current. Removing the first row further
        // down goes the other way: the following row moves up.
        ds.remove();
        QCOMPARE(ds.text("spbh"), QString("b"));                // the row before takes its place
        ds.first();
        ds.remove();
        QCOMPARE(ds.text("spbh"), QString("b"));
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(column(db, "select spbh from goods"), QStringList{"b"});
        ds.remove();
        QVERIFY(ds.isEmpty() && ds.eof() && ds.bof());
        // Removing from an empty list is an error and not a silent no-op.
        QVERIFY_THROWS_EXCEPTION(AppError, ds.remove());
    }

    void failedPostKeepsTheRowInEditWithItsValues()
    {
        addGoods("taken", "x", 1);
        DataSet ds("qin", &db);
        openGoods(ds);
        ds.append();
        ds.setValue("spbh", "taken");
        ds.setValue("sl", "3");
        // Caught by hand instead of with the macro, because the text of the error is checked too:
        // its detail must name the insert that failed.
        try {
            ds.post();
            QFAIL("a duplicate code was stored");
        } catch (const AppError &error) {
            QVERIFY2(error.detail().contains("insert into goods"), qPrintable(error.detail()));
        }
        QCOMPARE(ds.state(), DataSet::State::Insert);
        // The "3" set as text was converted when it was set, and the failed post did not undo
        // that.
        QCOMPARE(ds.value("sl"), QVariant(3.0));
        // The unposted new row counts as a row of the list.
        QCOMPARE(ds.recordCount(), 2);
        ds.setValue("spbh", "free");
        ds.post();
        QCOMPARE(column(db, "select spbh from goods order by iid"), QStringList({"taken", "free"}));

        // A value that is not of the field's kind is refused at once.
        ds.edit();
        QVERIFY_THROWS_EXCEPTION(AppError, ds.setValue("sl", "three"));
        QVERIFY_THROWS_EXCEPTION(AppError, ds.setValue("drq", "2026-13-01"));
        // Both refusals come before anything is changed, so the field still holds its earlier 3.
        QCOMPARE(ds.number("sl"), 3.0);
        ds.cancel();

        // A row another user deleted cannot be written; the edit stays.
        db.execute("delete from goods where spbh = 'free'");
        ds.edit();
        ds.setValue("spmc", "lost?");
        // The update finds no row to change, which counts as a failure; otherwise the user's
        // change would vanish without a word.
        QVERIFY_THROWS_EXCEPTION(AppError, ds.post());
        QCOMPARE(ds.state(), DataSet::State::Edit);
        QCOMPARE(ds.text("spmc"), QString("lost?"));
    }

    // Each callback writes to a log, so the exact order can be compared. The log is cleared before
    // each step and holds the events of that step only.
    void eventsRunInOrderAndBeforePostMaySetValues()
    {
        addGoods("a", "x", 2);
        addGoods("b", "x", 1);
        QStringList log;
        DataSet ds("qckbd", &db);
        ds.addCalculatedField("kczt2", Kind::Text);
        ds.calcFields = [&](DataSet &d) { log << "calc " + d.text("spbh"); };
        ds.beforePost = [&](DataSet &d) {
            log << "beforePost";
            // je is set after the user's last change and before the row is written: 2 * 12.5 = 25,
            // found afterwards in the loaded row and in the table.
            d.setValue("je", d.number("sl") * d.number("dj"));
        };
        ds.afterPost = [&](DataSet &d) { log << "afterPost " + d.text("je"); };
        ds.afterScroll = [&](DataSet &d) { log << "afterScroll " + d.text("spbh"); };
        ds.afterDelete = [&](DataSet &) { log << "afterDelete"; };
        openGoods(ds);
        // Every row is calculated before the first scroll is reported, so a scroll handler can
        // already read the calculated fields.
        QCOMPARE(log, QStringList({"calc a", "calc b", "afterScroll a"}));

        log.clear();
        ds.edit();
        ds.setValue("dj", 12.5);
        ds.next();                                             // leaving the row posts it
        ds.next();                                             // at the end: no scroll
        // The post runs to its end, with the calculation between beforePost and afterPost, before
        // the scroll to b is reported. The second next() adds no entry.
        QCOMPARE(log, QStringList({"beforePost", "calc a", "afterPost 25", "afterScroll b"}));
        QVERIFY(ds.eof());
        QCOMPARE(column(db, "select je from goods where spbh = 'a'"), QStringList{"25"});

        log.clear();
        ds.remove();
        // b was the last row, so a becomes current, and the delete is reported before the scroll
        // to it.
        QCOMPARE(log, QStringList({"afterDelete", "afterScroll a"}));

        log.clear();
        ds.edit();
        ds.cancel();                                           // nothing posted, nothing run
        ds.edit();
        ds.next();                                             // unchanged: cancelled, not posted
        QCOMPARE(log, QStringList());
    }

    // An error has a short message for the user and a detail with the driver's text and the
    // statement, which lets a fault be traced to its SQL.
    void statementErrorsCarryTheDriverTextAndTheStatement()
    {
        DataSet ds("qup", &db);
        ds.setSql("update nowhere set x = 1");
        try {
            ds.execute();
            QFAIL("a statement on a missing table succeeded");
        } catch (const AppError &error) {
            QCOMPARE(error.message(), QStringLiteral("数据库操作失败！"));
            QVERIFY2(error.detail().contains("nowhere") && error.detail().contains("update nowhere set x = 1"),
                     qPrintable(error.detail()));
        }
        addGoods("a", "x", 1);
        addGoods("b", "x", 1);
        ds.clearSql();
        // The statement is given in two pieces with no blank between them; they have to be joined
        // with a separator, or ":sl" and "where" would run together.
        ds.addSql("update goods set sl = :sl");
        ds.addSql("where sl = 1");
        ds.setParam("sl", 4);
        // execute returns the number of rows changed, here the two whose quantity was 1. It opens
        // no result, so the data set stays inactive.
        QCOMPARE(ds.execute(), 2);
        QVERIFY(!ds.isActive());
    }
};

// The include after this line brings in the code moc generates for a Q_OBJECT class declared in a
// .cpp file; without it the test does not link.
CHENGHE_DB_TEST_MAIN(TestDataSet)
#include "tst_dataset.moc"
