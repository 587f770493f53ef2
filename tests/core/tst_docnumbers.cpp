/*
 * Checks the functions that compute the next document number or master-table code, against rows
 * the tests insert themselves. A data row names a function by a text key, and two lookup tables
 * turn that key into a function pointer with the table and columns it counts in. The date part of
 * a number follows the pinned Clock and the operator part follows the global CurrentUserId, so
 * both must be in place before nextOf makes the call. Two tests also load thousands of rows and
 * read the database's query plan, to hold the lookups to an index. The fixture is created first,
 * since dbhouse is used right after it.
 */
#include "core/CommonFuncs.h"
#include "core/dbware.h"
#include "dbfixture.h"
#include "platform/base/apperror.h"
#include "platform/base/clock.h"
#include "platform/db/connection.h"
#include "platform/db/ddl.h"
#include "testmain.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

namespace {

// Ties a number function to the place it counts in, so that a test can store earlier numbers
// exactly where the function will look for them.
struct Routine
{
    QString (*next)();
    const char *table;
    const char *column;
};

// The keys are the texts used in the data rows. Looking up a key that is not here gives a default
// Routine with null pointers, so a new data row needs its function entered here first.
const QMap<QString, Routine> documentRoutines = {
    {"NextSlipNo", {NextSlipNo, "dd_ckhzb", "xsdh"}},
    {"NextReservationNo", {NextReservationNo, "dd_ddhzb", "xsdh"}},
    {"NextOrderNo", {NextOrderNo, "dd_hzb", "ddbh"}},
    {"NextStockInNo", {NextStockInNo, "dd_rkhzb", "ddbh"}},
    {"NextTransferNo", {NextTransferNo, "dd_dbhzb", "djh"}},
    {"NextPaymentNo", {NextPaymentNo, "dd_hkb", "zddh"}},
    {"NextRechargeNo", {NextRechargeNo, "dd_khczb", "djh"}},
};

// Master tables need their own unique code beside the automatic one.
struct CodeRoutine
{
    // Takes no arguments: the day and the operator reach the function through the clock and
    // CurrentUserId.
    QString (*next)();
    const char *table;
    const char *codeColumn;
    const char *autoColumn;
};

// Here an insert must fill two columns: codeColumn gets a made-up distinct code, autoColumn the
// value that the function under test counts.
const QMap<QString, CodeRoutine> codeRoutines = {
    {"NextCustomerCode", {NextCustomerCode, "dd_khmcb", "khbh", "zdkhbh"}},
    {"NextGoodsCode", {NextGoodsCode, "dd_spmcb", "spbh", "zdspbh"}},
    {"NextSupplierCode", {NextSupplierCode, "dd_gysmcb", "gysbh", "zdgysbh"}},
};

// Stands in the expected column for a call that must throw. It cannot be mistaken for a number,
// which starts with a two-letter prefix or is five digits long.
const QString refused = "refused";

// Holds the clock at 9:30 of the given day for as long as the object lives. Unpinning in the
// destructor matters because a failing QCOMPARE returns from the test function at once, and the
// pinned day would otherwise reach the next test.
struct PinnedClock
{
    explicit PinnedClock(QDate day) { Clock::pin(QDateTime(day, QTime(9, 30))); }
    ~PinnedClock() { Clock::unpin(); }
};

// Runs a routine twice (it only computes, so both answers agree) and gives its
// number, or `refused` with the message checked to say something.
QString nextOf(QString (*next)())
{
    // Only AppError counts as a refusal. Another kind of exception passes through and fails the
    // test instead of matching an expected refusal.
    try {
        const QString first = next();
        const QString second = next();
        // Nothing is stored between the two calls, so a different second answer means the function
        // keeps a count of its own. The returned text then shows up as the actual value in the
        // failed comparison.
        if (first != second)
            return "changed between calls: " + first + " / " + second;
        return first;
    } catch (const AppError &error) {
        // An empty message gives a text other than the expected marker, so a refusal that tells
        // the user nothing fails the test too.
        if (error.message().isEmpty())
            return "refused without a message";
        return refused;
    }
}

}

// The slots ending in _data fill the table for the slot of the same name, which Qt Test runs once
// per row. The other slots run once with values of their own.
class TestDocNumbers : public QObject
{
    Q_OBJECT

private slots:
    // A number is prefix, date as yyMMdd, three-character operator id and a sequence padded with
    // zeros: CK2512100010001 is CK, 251210, 001 and 0001. Everything before the sequence is the
    // stem, and the next number is one above the highest sequence stored under that stem.
    void documentNumbers_data()
    {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("expected");

        const QDate day(2025, 12, 10);
        QTest::newRow("first slip") << "NextSlipNo" << day << "001" << QStringList() << "CK2512100010001";
        // The higher number is stored first, so the answer 0042 must come from the maximum 0041
        // and not from the row inserted last.
        QTest::newRow("after a stored slip")
            << "NextSlipNo" << day << "001" << QStringList{"CK2512100010041", "CK2512100010007"}
            << "CK2512100010042";
        // The four stored numbers belong to operator 002, to the day before, to the same day a
        // year later, and to the stem itself. Only the last counts, so 0003 leads to 0004 although
        // 0099 is present.
        QTest::newRow("other operator and day ignored")
            << "NextSlipNo" << day << "001"
            << QStringList{"CK2512100020077", "CK2512090010099", "CK2612100010050", "CK2512100010003"}
            << "CK2512100010004";
        QTest::newRow("only other stems") << "NextSlipNo" << day << "001"
                                          << QStringList{"CK2512100020077", "CK2512110010001"}
                                          << "CK2512100010001";
        // 5 January 2026 must be written 260105. Without the padding the stem would be shorter and
        // would miss the stored 0009.
        QTest::newRow("month and day padded") << "NextSlipNo" << QDate(2026, 1, 5) << "A07"
                                              << QStringList{"CK260105A070009"} << "CK260105A070010";
        // 9999 itself is still given out. The row after this one shows that the number following
        // it is refused, as it would need a fifth digit.
        QTest::newRow("last number of the day") << "NextSlipNo" << day << "001"
                                                << QStringList{"CK2512100019998"} << "CK2512100019999";
        QTest::newRow("slips exhausted") << "NextSlipNo" << day << "001" << QStringList{"CK2512100019999"}
                                         << refused;
        // ABCD sorts after 0041 and so is the maximum of the stem. The function must refuse then,
        // rather than step back to the highest readable number and answer 0042.
        QTest::newRow("sequence not a number") << "NextSlipNo" << day << "001"
                                               << QStringList{"CK251210001ABCD", "CK2512100010041"} << refused;
        // The id is plain text even where it holds a sign that like treats as a wildcard. As a
        // pattern, CK2512100%1 would also match CK2512100991041; as text it matches only the
        // number ending in 0005, so 0006 follows.
        QTest::newRow("operator id with %") << "NextSlipNo" << day << "0%1"
                                            << QStringList{"CK2512100991041", "CK2512100%10005"}
                                            << "CK2512100%10006";
        // An underscore in a pattern stands for one arbitrary character, so 0_1 would take in
        // operator 001 and answer 0042. Taken as text, nothing is stored for this id and counting
        // starts at 0001.
        QTest::newRow("operator id with _") << "NextSlipNo" << day << "0_1"
                                            << QStringList{"CK2512100010041"} << "CK2512100_10001";
        // The C++ literal 0\\1 is the three-character id 0\1. If the backslash were used up as an
        // escape sign, the stem would shrink to CK25121001 and pick up CK2512100110077.
        QTest::newRow("operator id with \\") << "NextSlipNo" << day << "0\\1"
                                             << QStringList{"CK2512100\\10002", "CK2512100110077"}
                                             << "CK2512100\\10003";
        // The stem is counted in any letter case, as a like of it counts.
        QTest::newRow("stored in small letters") << "NextSlipNo" << day << "001"
                                                 << QStringList{"ck2512100010041", "CK2512100010007"}
                                                 << "CK2512100010042";
        // Two rules meet here: A_1 counts for a_1, while ab1 does not, because the underscore is
        // no wildcard. The new number carries the id in the letters of CurrentUserId, not in those
        // of the stored row.
        QTest::newRow("letters of the operator id in another case")
            << "NextSlipNo" << day << "a_1" << QStringList{"ck251210A_10009", "CK251210ab10077"}
            << "CK251210a_10010";
        // The same with the wildcard at the front of the id: %B1 counts with 0020, while xb1 with
        // 0500 belongs to somebody else.
        QTest::newRow("operator id with % in another case")
            << "NextStockInNo" << day << "%b1" << QStringList{"rk251210%B10020", "RK251210xb10500"}
            << "RK251210%b10021";
        // As text, the stem followed by 00419 sorts after the stem followed by 0041. The extra
        // digit must not turn the count into 419: the answer stays 0042.
        QTest::newRow("a longer number of the stem counts as the like counts")
            << "NextSlipNo" << day << "001" << QStringList{"CK2512100010041", "CK25121000100419"}
            << "CK2512100010042";
        // An id of two characters would shift the sequence by one place, so it is refused even
        // with nothing stored.
        QTest::newRow("operator id too short") << "NextSlipNo" << day << "01" << QStringList() << refused;

        QTest::newRow("reservation") << "NextReservationNo" << day << "001" << QStringList{"DD2512100010012"}
                                     << "DD2512100010013";
        // Has the prefix DD like a reservation, but is stored in and read from another table.
        QTest::newRow("rental category") << "NextOrderNo" << day << "001" << QStringList{"DD2512100010003"}
                                         << "DD2512100010004";
        QTest::newRow("stock-in") << "NextStockInNo" << day << "001" << QStringList{"RK2512100010099"}
                                  << "RK2512100010100";
        QTest::newRow("transfer") << "NextTransferNo" << day << "001" << QStringList{"DB2512100010001"}
                                  << "DB2512100010002";
        QTest::newRow("recharge") << "NextRechargeNo" << day << "001" << QStringList() << "CZ2512100010001";
        QTest::newRow("recharge next") << "NextRechargeNo" << day << "001" << QStringList{"CZ2512100010009"}
                                       << "CZ2512100010010";

        // Receipts have a sequence of five digits where the other documents have four: CW, 251210,
        // 001 and then 00001.
        QTest::newRow("first receipt") << "NextPaymentNo" << day << "001" << QStringList()
                                       << "CW25121000100001";
        QTest::newRow("receipt after 99") << "NextPaymentNo" << day << "001"
                                          << QStringList{"CW25121000100099"} << "CW25121000100100";
        // For a four-digit sequence the step from 9999 is a refusal. Here 09999 goes on to 10000,
        // and the limit is reached at 99999, as the next row shows.
        QTest::newRow("receipt past 9999") << "NextPaymentNo" << day << "001"
                                           << QStringList{"CW25121000109999"} << "CW25121000110000";
        QTest::newRow("receipts exhausted") << "NextPaymentNo" << day << "001"
                                            << QStringList{"CW25121000199999"} << refused;
        QTest::newRow("receipts of another operator") << "NextPaymentNo" << day << "001"
                                                      << QStringList{"CW25121000200500"} << "CW25121000100001";
    }

    void documentNumbers()
    {
        QFETCH(QString, routine);
        QFETCH(QDate, today);
        QFETCH(QString, userId);
        QFETCH(QStringList, stored);
        QFETCH(QString, expected);

        // Declared before the clock, so that at the end of the test the clock is released first
        // and the fixture goes last.
        DbFixture fixture;
        const PinnedClock clock(today);
        CurrentUserId = userId;
        // The lookup in a const QMap returns a copy; binding it to a const reference keeps that
        // copy alive to the end of the function.
        const Routine &r = documentRoutines[routine];
        for (const QString &number : stored)
            dbhouse->adoconn.execute(QString("insert into %1 (%2) values (:n)").arg(r.table, r.column),
                                     {{"n", number}});
        QCOMPARE(nextOf(r.next), expected);
        // Checked after refusals as well as after numbers: a function must not leave the shared
        // query of dbhouse holding an open result.
        QVERIFY(!dbhouse->qlsh->isActive());
    }

    // A number is taken at the moment of the call: the last second of a day
    // counts that day's numbers, the first second of the next day starts its own.
    void dayBoundary_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("expected");
        // 31 December at 23:59:59 still belongs to 251231, so the stored 0041 leads to 0042.
        // Operator 002's 9999 of that day plays no part.
        QTest::newRow("last second of the day") << QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59))
                                                << "CK2512310010042";
        // One second later the stem is CK260101001. The number stored for it is in small letters
        // and must count, giving 0003; the 0077 of operator 000 must not.
        QTest::newRow("first second of the new year") << QDateTime(QDate(2026, 1, 1), QTime(0, 0, 0))
                                                      << "CK2601010010003";
    }

    void dayBoundary()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QString, expected);
        DbFixture fixture;
        CurrentUserId = "001";
        for (const char *number : {"CK2512310010041", "ck2601010010002", "CK2512310029999", "CK2601010000077"})
            dbhouse->adoconn.execute("insert into dd_ckhzb (xsdh) values (:n)", {{"n", QString(number)}});
        // Pinned directly, because PinnedClock fixes the time at 9:30 and this test needs the
        // exact second. The unpin comes before the comparison, since a failing QCOMPARE would
        // return without reaching it.
        Clock::pin(moment);
        const QString next = nextOf(NextSlipNo);
        Clock::unpin();
        QCOMPARE(next, expected);
    }

    // The width is that of the sequence: 5 for receipts, 4 for the rest. It is used both to
    // generate the rows and to build the expected number.
    void readFromTheUniqueIndex_data()
    {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("slips") << "NextSlipNo" << 4 << "CK";
        QTest::newRow("reservations") << "NextReservationNo" << 4 << "DD";
        QTest::newRow("rental categories") << "NextOrderNo" << 4 << "DD";
        QTest::newRow("stock-ins") << "NextStockInNo" << 4 << "RK";
        QTest::newRow("transfers") << "NextTransferNo" << 4 << "DB";
        QTest::newRow("receipts") << "NextPaymentNo" << 5 << "CW";
        QTest::newRow("recharges") << "NextRechargeNo" << 4 << "CZ";
    }

    // Years of numbers of several operators: the statement reads the stem's
    // numbers as a range of the number's unique index (on PostgreSQL also in
    // the generic plan a prepared statement comes to), and finds what the like
    // of the stem alone finds.
    void readFromTheUniqueIndex()
    {
        QFETCH(QString, routine);
        QFETCH(int, width);
        QFETCH(QString, prefix);
        DbFixture fixture;
        Connection &db = dbhouse->adoconn;
        const Routine &r = documentRoutines[routine];
        const QString table = r.table;
        const QString column = r.column;
        // 20 numbers a day for each of 5 operators over half a year; every
        // third operator's numbers in small letters.
        const int rows = 20000;
        // A run of zeros as long as the sequence. SQLite pads with it by joining the count to its
        // end and keeping the last digits: 0000 and 7 give 00007, of which the last four are 0007.
        const QString sequence = QString("%1").arg(0, width, 10, QChar('0'));
        // Both statements build the same rows from a counter g of 0 to 19999: day g / 100,
        // operator g % 5, sequence g / 5 % 20 + 1. So g = 15103 is day 151, which is 1 June 2025,
        // operator 003, sequence 1. The doubled percent signs become single ones after the
        // arguments are filled in.
        if (db.backend() == Backend::PostgreSQL)
            db.execute(QString("insert into %1 (%2) select case when g %% 3 = 0 then lower(n) else n end from "
                               "(select g, '%3' || to_char(date '2025-01-01' + g / 100, 'YYMMDD') || "
                               "lpad((g %% 5)::text, 3, '0') || lpad((g / 5 %% 20 + 1)::text, %4, '0') as n "
                               "from generate_series(0, %5) g) numbers")
                           .arg(table, column, prefix).arg(width).arg(rows - 1)
                           .replace("%%", "%"));
        else
            db.execute(QString("with recursive g(n) as (select 0 union all select n + 1 from g where n < %5) "
                               "insert into %1 (%2) select case when n %% 3 = 0 then lower(t) else t end from "
                               "(select n, '%3' || substr(strftime('%%Y%%m%%d', '2025-01-01', '+' || (n / 100) || ' days'), 3) "
                               "|| substr('00' || (n %% 5), -3) || substr('%6' || (n / 5 %% 20 + 1), -%4) as t from g)")
                           .arg(table, column, prefix).arg(width).arg(rows - 1).arg(sequence)
                           .replace("%%", "%"));
        // Gives the planner statistics on the rows just loaded. Without them it might choose its
        // plan as if the table were nearly empty.
        db.execute("analyze");
        // Day 151 of the 200 generated ones, so numbers of earlier and later days lie on both
        // sides of the range that is wanted.
        const PinnedClock clock(QDate(2025, 6, 1));
        CurrentUserId = "003";
        // Written out by hand instead of taken from the function, so that the expected number does
        // not depend on the code under test.
        const QString stem = prefix + "250601003";
        const QString expected = prefix + "250601003" + QString("%1").arg(21, width, 10, QChar('0'));
        QCOMPARE(nextOf(r.next), expected);
        const QString byLike =
            db.scalar(QString("select max(%1) from %2 where %1 like :p escape '\\'").arg(column, table),
                      {{"p", stem + "%"}})
                .toString();
        // Sequence 20 of this stem comes from row 15198, which is divisible by 3 and so stored in
        // small letters; hence the toUpper. It is one below the expected 21, so the range and the
        // like agree on the maximum.
        QCOMPARE(byLike.toUpper(), prefix + "250601003" + QString("%1").arg(20, width, 10, QChar('0')));

        // From here the statement itself is examined. It comes with its parameters by name, which
        // the two databases need in different forms.
        const MaximumQuery query = DocNoMaximumQuery(stem, table, column);
        const QString index = Ddl::uniqueIndexName(table, {column});
        if (db.backend() == Backend::SQLite) {
            // The fourth column of SQLite's query plan holds the readable description of a step;
            // the steps are joined so that one search covers them.
            QString steps;
            for (QSqlQuery plan = db.run("explain query plan " + query.sql, query.parameters); plan.next();)
                steps += plan.value(3).toString() + ';';
            // Naming the index is not enough, as an index can also be walked from end to end. Both
            // bounds must be there; SQLite writes >? for a bound with or without equality.
            QVERIFY2(steps.contains(index) && steps.contains(QString("(%1>? AND %1<?)").arg(column)),
                     qPrintable(steps));
            return;
        }
        // The driver prepares the statement on the server; the plan is that
        // of the prepared statement with these values.
        QString prepared = db.prepare(query.sql);
        QStringList values;
        // Turns named placeholders into the numbered ones that PostgreSQL's prepare expects. The
        // position is the count of values gathered so far plus one, so the replacement has to come
        // before the append.
        for (auto parameter = query.parameters.cbegin(); parameter != query.parameters.cend(); ++parameter) {
            // The word boundary keeps a name from matching the beginning of a longer one, such as
            // :t1 inside :t10.
            prepared.replace(QRegularExpression(":" + parameter.key() + "\\b"), QString("$%1").arg(values.size() + 1));
            // Execute takes its arguments as SQL literals here, so each value is quoted and quotes
            // inside it are doubled.
            values.append("'" + parameter.value().toString().replace("'", "''") + "'");
        }
        db.execute("prepare nextnumber as " + prepared);
        // A custom plan is made knowing the values, a generic one without them. The range must be
        // usable in both, since the server may change to the generic plan after a number of
        // executions.
        for (const char *mode : {"force_custom_plan", "force_generic_plan"}) {
            db.execute(QString("set plan_cache_mode = %1").arg(mode));
            QString plan;
            for (QSqlQuery lines = db.run("explain (analyze) execute nextnumber(" + values.join(", ") + ")");
                 lines.next();)
                plan += lines.value(0).toString() + '\n';
            // Accepts a plain or index-only scan in either direction, as a maximum can be read
            // backward from the end. The condition on the following line must hold a lower and an
            // upper bound on the column.
            const QRegularExpression range(
                QString("Index (Only )?Scan( Backward)? using %1 .*\\n\\s*Index Cond: \\(.*\\(%2 >= [^\\n]*\\(%2 < ")
                    .arg(index, column));
            QVERIFY2(range.match(plan).hasMatch() && !plan.contains("Seq Scan"), qPrintable(mode + ("\n" + plan)));
        }
        // The plan mode and the prepared statement last as long as the session, so both are taken
        // back.
        db.execute("reset plan_cache_mode");
        db.execute("deallocate nextnumber");
    }

    // Reservations and rental categories share "DD" but not their counting.
    void reservationsAndRentalCategoriesCountApart()
    {
        DbFixture fixture;
        const PinnedClock clock(QDate(2025, 12, 10));
        // Sequence 0005 is stored for rental categories alone. A reservation therefore starts at
        // 0001, while the rental category goes on to 0006.
        dbhouse->adoconn.execute("insert into dd_hzb (ddbh) values ('DD2512100010005')");
        QCOMPARE(NextReservationNo(), QString("DD2512100010001"));
        QCOMPARE(NextOrderNo(), QString("DD2512100010006"));
    }

    // Codes are five digits long. With nothing to count, customers and goods start at 80001 and
    // suppliers at 90001; after that the highest five-character code plus one is given.
    void automaticCodes_data()
    {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QStringList>("stored");   // automatic-code values; "<null>" for NULL
        QTest::addColumn<QString>("expected");

        QTest::newRow("first customer") << "NextCustomerCode" << QStringList() << "80001";
        QTest::newRow("first goods") << "NextGoodsCode" << QStringList() << "80001";
        QTest::newRow("first supplier") << "NextSupplierCode" << QStringList() << "90001";
        QTest::newRow("next customer") << "NextCustomerCode" << QStringList{"80003", "80012", ""} << "80013";
        // The 8 is shorter than five characters and is passed over, so 80001 leads to 80002.
        QTest::newRow("next goods") << "NextGoodsCode" << QStringList{"80001", "8"} << "80002";
        QTest::newRow("next supplier") << "NextSupplierCode" << QStringList{"90009"} << "90010";
        // None of these is five characters long. As texts 800123 and 9999 sort after 80001, so the
        // length has to be part of the search; otherwise one of them would be taken as the
        // highest.
        QTest::newRow("only codes of other lengths")
            << "NextCustomerCode" << QStringList{"", "<null>", "123", "800123", "9999"} << "80001";
        QTest::newRow("a longer code does not hide the next")
            << "NextGoodsCode" << QStringList{"80007", "99999999"} << "80008";
        QTest::newRow("last code") << "NextSupplierCode" << QStringList{"99998"} << "99999";
        // The number after 99999 would have six digits, so the function refuses instead of
        // lengthening the code or looking for a gap below.
        QTest::newRow("codes exhausted") << "NextCustomerCode" << QStringList{"80001", "99999"} << refused;
        // 8A001 has the right length and sorts after 80001, so it is the maximum found. It cannot
        // be counted on from, and the answer is a refusal, not 80002.
        QTest::newRow("code not a number") << "NextGoodsCode" << QStringList{"80001", "8A001"} << refused;
    }

    void automaticCodes()
    {
        QFETCH(QString, routine);
        QFETCH(QStringList, stored);
        QFETCH(QString, expected);

        DbFixture fixture;
        const CodeRoutine &r = codeRoutines[routine];
        // Numbers the made-up codes K1, K2 and so on, since the code column must differ from row
        // to row.
        int n = 0;
        // The mark <null> becomes a null QVariant and so NULL in the database, while an empty
        // string is stored as an empty text; goods without an automatic code may appear either
        // way.
        for (const QString &code : stored)
            dbhouse->adoconn.execute(
                QString("insert into %1 (%2, %3) values (:code, :auto)").arg(r.table, r.codeColumn, r.autoColumn),
                {{"code", QString("K%1").arg(++n)}, {"auto", code == "<null>" ? QVariant() : QVariant(code)}});
        QCOMPARE(nextOf(r.next), expected);
    }

    // Thousands of goods, most with a code typed by hand: the next code is
    // read from the end of the automatic-code column's index.
    void automaticCodesReadFromTheirIndex()
    {
        DbFixture fixture;
        Connection &db = dbhouse->adoconn;
        // Every fourth of 19000 goods gets the code 80000 + g, the others an empty text. The last
        // one, g = 19000, is divisible by 4 and has 99000, so the next code is 99001.
        if (db.backend() == Backend::PostgreSQL)
            db.execute("insert into dd_spmcb (spbh, zdspbh) select 'G' || g, case when g % 4 = 0 "
                       "then (80000 + g)::text else '' end from generate_series(1, 19000) g");
        else
            db.execute("with recursive g(n) as (select 1 union all select n + 1 from g where n < 19000) "
                       "insert into dd_spmcb (spbh, zdspbh) select 'G' || n, case when n % 4 = 0 "
                       "then 80000 + n else '' end from g");
        db.execute("analyze");
        QCOMPARE(NextGoodsCode(), QString("99001"));
        const MaximumQuery query = AutoCodeMaximumQuery("dd_spmcb", "zdspbh");
        // An empty text is shared by thousands of these rows, so the column cannot carry a plain
        // unique index; the name is therefore asked from indexName and not from uniqueIndexName.
        const QString index = Ddl::indexName("dd_spmcb", {"zdspbh"});
        QString plan;
        if (db.backend() == Backend::SQLite) {
            for (QSqlQuery steps = db.run("explain query plan " + query.sql, query.parameters); steps.next();)
                plan += steps.value(3).toString() + ';';
        } else {
            // The placeholder is written into the text as a literal, so that explain can run as an
            // ordinary statement without bound values.
            const QString literal = db.prepare(query.sql).replace(":t0", "5");
            for (QSqlQuery lines = db.run("explain (analyze) " + literal); lines.next();)
                plan += lines.value(0).toString() + '\n';
        }
        // SQLite writes SCAN also when it walks a whole index, so the index name alone would not
        // prove a short search; Seq Scan is PostgreSQL's name for reading the whole table.
        QVERIFY2(plan.contains(index) && !plan.contains("Seq Scan") && !plan.contains("SCAN dd_spmcb"),
                 qPrintable(plan));
    }

    // Each kind counts in its own table.
    void customerCodesDoNotCountForGoods()
    {
        DbFixture fixture;
        dbhouse->adoconn.execute("insert into dd_khmcb (khbh, zdkhbh) values ('K1', '80500')");
        QCOMPARE(NextGoodsCode(), QString("80001"));
        QCOMPARE(NextCustomerCode(), QString("80501"));
    }
};

// The moc file has to be included below because the class with Q_OBJECT stands in a source file
// and not in a header; its meta-object code needs the full class in view.
CHENGHE_DB_TEST_MAIN(TestDocNumbers)
#include "tst_docnumbers.moc"
