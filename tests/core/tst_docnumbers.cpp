#include "core/CommonFuncs.h"
#include "core/dbware.h"
#include "dbfixture.h"
#include "platform/base/apperror.h"
#include "platform/base/clock.h"
#include "testmain.h"

#include <QTest>

namespace {

struct Routine
{
    QString (*next)();
    const char *table;
    const char *column;
};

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
    QString (*next)();
    const char *table;
    const char *codeColumn;
    const char *autoColumn;
};

const QMap<QString, CodeRoutine> codeRoutines = {
    {"NextCustomerCode", {NextCustomerCode, "dd_khmcb", "khbh", "zdkhbh"}},
    {"NextGoodsCode", {NextGoodsCode, "dd_spmcb", "spbh", "zdspbh"}},
    {"NextSupplierCode", {NextSupplierCode, "dd_gysmcb", "gysbh", "zdgysbh"}},
};

const QString refused = "refused";

struct PinnedClock
{
    explicit PinnedClock(QDate day) { Clock::pin(QDateTime(day, QTime(9, 30))); }
    ~PinnedClock() { Clock::unpin(); }
};

// Runs a routine twice (it only computes, so both answers agree) and gives its
// number, or `refused` with the message checked to say something.
QString nextOf(QString (*next)())
{
    try {
        const QString first = next();
        const QString second = next();
        if (first != second)
            return "changed between calls: " + first + " / " + second;
        return first;
    } catch (const AppError &error) {
        if (error.message().isEmpty())
            return "refused without a message";
        return refused;
    }
}

}

class TestDocNumbers : public QObject
{
    Q_OBJECT

private slots:
    void documentNumbers_data()
    {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("expected");

        const QDate day(2025, 12, 10);
        QTest::newRow("first slip") << "NextSlipNo" << day << "001" << QStringList() << "CK2512100010001";
        QTest::newRow("after a stored slip")
            << "NextSlipNo" << day << "001" << QStringList{"CK2512100010041", "CK2512100010007"}
            << "CK2512100010042";
        QTest::newRow("other operator and day ignored")
            << "NextSlipNo" << day << "001"
            << QStringList{"CK2512100020077", "CK2512090010099", "CK2612100010050", "CK2512100010003"}
            << "CK2512100010004";
        QTest::newRow("only other stems") << "NextSlipNo" << day << "001"
                                          << QStringList{"CK2512100020077", "CK2512110010001"}
                                          << "CK2512100010001";
        QTest::newRow("month and day padded") << "NextSlipNo" << QDate(2026, 1, 5) << "A07"
                                              << QStringList{"CK260105A070009"} << "CK260105A070010";
        QTest::newRow("last number of the day") << "NextSlipNo" << day << "001"
                                                << QStringList{"CK2512100019998"} << "CK2512100019999";
        QTest::newRow("slips exhausted") << "NextSlipNo" << day << "001" << QStringList{"CK2512100019999"}
                                         << refused;
        QTest::newRow("sequence not a number") << "NextSlipNo" << day << "001"
                                               << QStringList{"CK251210001ABCD", "CK2512100010041"} << refused;
        QTest::newRow("operator id with %") << "NextSlipNo" << day << "0%1"
                                            << QStringList{"CK2512100991041", "CK2512100%10005"}
                                            << "CK2512100%10006";
        QTest::newRow("operator id with _") << "NextSlipNo" << day << "0_1"
                                            << QStringList{"CK2512100010041"} << "CK2512100_10001";
        QTest::newRow("operator id with \\") << "NextSlipNo" << day << "0\\1"
                                             << QStringList{"CK2512100\\10002", "CK2512100110077"}
                                             << "CK2512100\\10003";
        QTest::newRow("operator id too short") << "NextSlipNo" << day << "01" << QStringList() << refused;

        QTest::newRow("reservation") << "NextReservationNo" << day << "001" << QStringList{"DD2512100010012"}
                                     << "DD2512100010013";
        QTest::newRow("rental category") << "NextOrderNo" << day << "001" << QStringList{"DD2512100010003"}
                                         << "DD2512100010004";
        QTest::newRow("stock-in") << "NextStockInNo" << day << "001" << QStringList{"RK2512100010099"}
                                  << "RK2512100010100";
        QTest::newRow("transfer") << "NextTransferNo" << day << "001" << QStringList{"DB2512100010001"}
                                  << "DB2512100010002";
        QTest::newRow("recharge") << "NextRechargeNo" << day << "001" << QStringList() << "CZ2512100010001";
        QTest::newRow("recharge next") << "NextRechargeNo" << day << "001" << QStringList{"CZ2512100010009"}
                                       << "CZ2512100010010";

        QTest::newRow("first receipt") << "NextPaymentNo" << day << "001" << QStringList()
                                       << "CW25121000100001";
        QTest::newRow("receipt after 99") << "NextPaymentNo" << day << "001"
                                          << QStringList{"CW25121000100099"} << "CW25121000100100";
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

        DbFixture fixture;
        const PinnedClock clock(today);
        CurrentUserId = userId;
        const Routine &r = documentRoutines[routine];
        for (const QString &number : stored)
            dbhouse->adoconn.execute(QString("insert into %1 (%2) values (:n)").arg(r.table, r.column),
                                     {{"n", number}});
        QCOMPARE(nextOf(r.next), expected);
        QVERIFY(!dbhouse->qlsh->isActive());
    }

    // Reservations and rental categories share "DD" but not their counting.
    void reservationsAndRentalCategoriesCountApart()
    {
        DbFixture fixture;
        const PinnedClock clock(QDate(2025, 12, 10));
        dbhouse->adoconn.execute("insert into dd_hzb (ddbh) values ('DD2512100010005')");
        QCOMPARE(NextReservationNo(), QString("DD2512100010001"));
        QCOMPARE(NextOrderNo(), QString("DD2512100010006"));
    }

    void automaticCodes_data()
    {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QStringList>("stored");   // automatic-code values; "<null>" for NULL
        QTest::addColumn<QString>("expected");

        QTest::newRow("first customer") << "NextCustomerCode" << QStringList() << "80001";
        QTest::newRow("first goods") << "NextGoodsCode" << QStringList() << "80001";
        QTest::newRow("first supplier") << "NextSupplierCode" << QStringList() << "90001";
        QTest::newRow("next customer") << "NextCustomerCode" << QStringList{"80003", "80012", ""} << "80013";
        QTest::newRow("next goods") << "NextGoodsCode" << QStringList{"80001", "8"} << "80002";
        QTest::newRow("next supplier") << "NextSupplierCode" << QStringList{"90009"} << "90010";
        QTest::newRow("only codes of other lengths")
            << "NextCustomerCode" << QStringList{"", "<null>", "123", "800123", "9999"} << "80001";
        QTest::newRow("a longer code does not hide the next")
            << "NextGoodsCode" << QStringList{"80007", "99999999"} << "80008";
        QTest::newRow("last code") << "NextSupplierCode" << QStringList{"99998"} << "99999";
        QTest::newRow("codes exhausted") << "NextCustomerCode" << QStringList{"80001", "99999"} << refused;
        QTest::newRow("code not a number") << "NextGoodsCode" << QStringList{"80001", "8A001"} << refused;
    }

    void automaticCodes()
    {
        QFETCH(QString, routine);
        QFETCH(QStringList, stored);
        QFETCH(QString, expected);

        DbFixture fixture;
        const CodeRoutine &r = codeRoutines[routine];
        int n = 0;
        for (const QString &code : stored)
            dbhouse->adoconn.execute(
                QString("insert into %1 (%2, %3) values (:code, :auto)").arg(r.table, r.codeColumn, r.autoColumn),
                {{"code", QString("K%1").arg(++n)}, {"auto", code == "<null>" ? QVariant() : QVariant(code)}});
        QCOMPARE(nextOf(r.next), expected);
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

CHENGHE_DB_TEST_MAIN(TestDocNumbers)
#include "tst_docnumbers.moc"
