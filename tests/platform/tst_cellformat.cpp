#include "platform/db/dataset.h"
#include "platform/ui/cellformat.h"
#include "testmain.h"

#include <QDateTime>
#include <QTest>

#include <cstdlib>

// The texts a grid column shows, also as an export writes them.
class TestCellFormat : public QObject
{
    Q_OBJECT

private slots:
    void textOfAValue_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");

        QTest::newRow("NULL") << "" << QVariant() << "";
        QTest::newRow("NULL number with a format") << "0.00" << QVariant(QMetaType(QMetaType::Double)) << "";
        QTest::newRow("text") << "" << QVariant("演出服, 红色") << "演出服, 红色";
        QTest::newRow("number in full") << "" << QVariant(1234.5) << "1234.5";
        QTest::newRow("number, 15 digits") << "" << QVariant(0.1 + 0.2) << "0.3";
        QTest::newRow("large number without exponent") << "" << QVariant(1e20) << "100000000000000000000";
        QTest::newRow("whole number") << "" << QVariant(qlonglong(70000)) << "70000";
        QTest::newRow("two decimals") << "0.00" << QVariant(2.0) << "2.00";
        QTest::newRow("grouped") << "#,##0.00" << QVariant(-1234567.891) << "-1,234,567.89";
        QTest::newRow("optional decimals") << "0.##" << QVariant(2.5) << "2.5";
        QTest::newRow("optional decimals, whole") << "0.##" << QVariant(3.0) << "3";
        QTest::newRow("no negative zero") << "0.00" << QVariant(-0.001) << "0.00";
        QTest::newRow("whole number with a format") << "#,##0.00" << QVariant(qlonglong(1234)) << "1,234.00";
        QTest::newRow("text with a number format") << "0.00" << QVariant("12") << "12";
        QTest::newRow("midnight is a date") << "" << QVariant(QDateTime(QDate(2026, 1, 2), QTime(0, 0)))
                                            << "2026-01-02";
        QTest::newRow("a time is shown") << "" << QVariant(QDateTime(QDate(2026, 12, 12), QTime(8, 5, 9)))
                                         << "2026-12-12 08:05:09";
        QTest::newRow("one second after midnight") << "" << QVariant(QDateTime(QDate(2026, 3, 4), QTime(0, 0, 1)))
                                                   << "2026-03-04 00:00:01";
        QTest::newRow("early year") << "" << QVariant(QDateTime(QDate(99, 1, 1), QTime(0, 0))) << "0099-01-01";
        QTest::newRow("date by the column's format") << "yyyy/MM/dd"
                                                     << QVariant(QDateTime(QDate(2026, 1, 2), QTime(10, 0)))
                                                     << "2026/01/02";
        QTest::newRow("invalid date") << "" << QVariant(QDateTime()) << "";
        QTest::newRow("flag") << "" << QVariant(true) << "True";
        // A tie shows as the decimal it was stored as rounds, not as its
        // binary double does (2.675 is a little less, 2.665 a little more).
        QTest::newRow("tie below in binary") << "0.00" << QVariant(2.675) << "2.68";
        QTest::newRow("tie above in binary") << "0.00" << QVariant(2.665) << "2.67";
        QTest::newRow("tie of a cent") << "0.00" << QVariant(1.005) << "1.01";
        QTest::newRow("negative tie") << "0.00" << QVariant(-2.675) << "-2.68";
        QTest::newRow("tie, grouped") << "#,##0.00" << QVariant(1234567.125) << "1,234,567.13";
        QTest::newRow("tie, optional decimals") << "0.##" << QVariant(0.995) << "1";
        QTest::newRow("tie at the fourth decimal") << "0.000" << QVariant(1.0005) << "1.001";
        QTest::newRow("just below a tie") << "0.00" << QVariant(2.6749) << "2.67";
        QTest::newRow("fourth decimal, no tie at the third") << "0.00" << QVariant(2.6745) << "2.67";
        // A worked-out value (a stock's worth: a quantity of 3 decimals times a
        // cost of 4) rounds once from its own 7 decimals, as its footer's sum does.
        QTest::newRow("a product of 7 decimals below a tie") << "0.00" << QVariant(0.001 * 4.9999) << "0.00";
        QTest::newRow("a product of 6 decimals below a tie") << "0.00" << QVariant(0.25 * 0.0198) << "0.00";
        QTest::newRow("a product of 6 decimals at a tie") << "0.00" << QVariant(0.5 * 4.0105) << "2.01";
    }

    void textOfAValue()
    {
        QFETCH(QString, pattern);
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(CellFormat(pattern).text(value), text);
        if (pattern.isEmpty())   // the dataset's own text of the value
            QCOMPARE(DataSet::textOf(value), text);
    }

    // Every stored value of up to 4 decimals in a range, around 0 and at ten
    // integer digits, shows as its decimal rounded once, halves away from
    // zero, in a cell as in a footer that shows it as a sum.
    void aStoredValueShowsAsItsDecimalRounds_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<qint64>("from");   // in units of 10^-4
        QTest::newRow("cents around 0") << "0.00" << 2 << qint64(-30000);
        QTest::newRow("cents of ten-digit amounts") << "0.00" << 2 << qint64(98765432100000);
        QTest::newRow("thousandths around 0") << "0.000" << 3 << qint64(-30000);
        QTest::newRow("whole yuan") << "0" << 0 << qint64(-30000);
    }

    void aStoredValueShowsAsItsDecimalRounds()
    {
        QFETCH(QString, pattern);
        QFETCH(int, decimals);
        QFETCH(qint64, from);
        const CellFormat format(pattern);
        qint64 unit = 1;
        for (int i = decimals; i < 4; ++i)
            unit *= 10;
        for (qint64 units = from; units <= from + 60000; ++units) {
            // The oracle: whole units of the shown decimals, the half going away from 0.
            const qint64 magnitude = (std::llabs(units) + unit / 2) / unit;
            QString expected = QString::number(magnitude);
            if (decimals > 0) {
                expected = expected.rightJustified(decimals + 1, '0');
                expected.insert(expected.size() - decimals, '.');
            }
            if (units < 0 && magnitude != 0)
                expected.prepend('-');
            const double stored = double(units) / 10000;
            const QString shown = format.text(QVariant(stored));
            if (shown != expected || format.text(Decimal(units, 4)) != expected)
                QFAIL(qPrintable(QString("%1 shows %2 in a cell and %3 as a sum, not %4")
                                     .arg(units)
                                     .arg(shown, format.text(Decimal(units, 4)), expected)));
        }
    }
};

CHENGHE_TEST_MAIN(TestCellFormat)
#include "tst_cellformat.moc"
