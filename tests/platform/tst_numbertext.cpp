/*
 * Checks the conversions between numbers and the text people type or read: parsing with strict
 * refusals, printing without exponents, and a decimal type that adds and rounds exactly. Qt Test
 * runs each _data function first, then its partner once per row, where QFETCH picks up the columns
 * by name. Refused input shows as an empty optional, so the value column of such a row is never
 * compared.
 */
#include "platform/base/numbertext.h"

#include "testmain.h"

#include <QTest>

#include <cmath>

class TestNumberText : public QObject
{
    Q_OBJECT

private slots:
    void parseNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        QTest::addColumn<double>("value");
        QTest::newRow("plain") << "12.5" << true << 12.5;
        QTest::newRow("blanks around") << "  12  " << true << 12.0;
        QTest::newRow("a point at the end") << "3." << true << 3.0;
        QTest::newRow("a point at the start") << ".5" << true << 0.5;
        QTest::newRow("exponent") << "-1.5E3" << true << -1500.0;
        // The row alone does not prove the sign is gone; the sign bit check in parseNumber() does.
        QTest::newRow("-0 is 0") << "-0" << true << 0.0;
        QTest::newRow("largest double") << "1.7976931348623157e308" << true << 1.7976931348623157e308;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("a lone point") << "." << false << 0.0;
        QTest::newRow("a lone sign") << "-" << false << 0.0;
        QTest::newRow("NaN") << "NaN" << false << 0.0;
        QTest::newRow("-nan") << "-nan" << false << 0.0;
        QTest::newRow("inf") << "inf" << false << 0.0;
        QTest::newRow("-Infinity") << "-Infinity" << false << 0.0;
        // Above the largest double, so it is refused instead of becoming infinity.
        QTest::newRow("overflow") << "1e309" << false << 0.0;
        QTest::newRow("group separator") << "1,000" << false << 0.0;
        QTest::newRow("hex") << "0x10" << false << 0.0;
        QTest::newRow("two points") << "1.2.3" << false << 0.0;
        // Blanks are dropped at the ends only.
        QTest::newRow("blank inside") << "1 000" << false << 0.0;
        // Unicode counts these as digits too; only the plain 0 to 9 are accepted.
        QTest::newRow("full-width digits") << QStringLiteral("１２") << false << 0.0;
        QTest::newRow("a line break") << "12\n3" << false << 0.0;
    }

    void parseNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, number);
        QFETCH(double, value);
        const std::optional<double> parsed = ParseNumber(text);
        QCOMPARE(parsed.has_value(), number);
        if (number) {
            QCOMPARE(*parsed, value);
            // QCOMPARE takes -0.0 and 0.0 for equal, so the sign bit is looked at separately. "-0"
            // must give a plain 0, while "-1.5E3" may keep its sign because its value is below 0.
            QVERIFY(!std::signbit(*parsed) || value < 0);
        }
    }

    void parseWholeNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<qlonglong>("value");
        QTest::newRow("lowest") << "1" << true << 1LL;
        QTest::newRow("highest, blanks around") << " 3650 " << true << 3650LL;
        QTest::newRow("below") << "0" << false << 0LL;
        QTest::newRow("-0") << "-0" << false << 0LL;
        QTest::newRow("above") << "3651" << false << 0LL;
        // Far past 64 bits: it has to be refused, not wrapped round into the range.
        QTest::newRow("42 digits") << QString(42, '9') << false << 0LL;
        QTest::newRow("a fraction") << "1.5" << false << 0LL;
        // Stricter than ParseNumber, which accepts "3.".
        QTest::newRow("a whole with a point") << "2." << false << 0LL;
        QTest::newRow("exponent") << "1e2" << false << 0LL;
        // All digits, but 20260230 lies above the upper limit of 3650.
        QTest::newRow("a date filtered to digits") << "20260230" << false << 0LL;
        QTest::newRow("NaN") << "NaN" << false << 0LL;
    }

    void parseWholeNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, whole);
        QFETCH(qlonglong, value);
        // Both limits belong to the range: the rows 1 and 3650 pass, 0 and 3651 do not.
        const std::optional<qlonglong> parsed = ParseWholeNumber(text, 1, 3650);
        QCOMPARE(parsed.has_value(), whole);
        if (whole)
            QCOMPARE(*parsed, value);
    }

    // What an operator reads: up to 15 significant digits, never an exponent.
    void numberToText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("a plain amount") << 12.5 << "12.5";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("-0") << -0.0 << "0";
        QTest::newRow("a hundred million") << 1e8 << "100000000";
        QTest::newRow("10^15") << 1e15 << "1000000000000000";
        // The value has 15 significant digits; the sixteenth place is filled with a 0 so the size
        // stays right.
        QTest::newRow("a balance near 10^15") << 1.00000000241308e15 << "1000000002413080";
        QTest::newRow("below -10^16") << -2.5e16 << "-25000000000000000";
        QTest::newRow("a hundred-thousandth") << 0.00001 << "0.00001";
        QTest::newRow("15 digits of a small value") << 1.23456789012345e-7 << "0.000000123456789012345";
        // The double is 0.30000000000000004; cut to 15 digits the stray tail disappears.
        QTest::newRow("0.1 + 0.2 as 15 digits") << 0.1 + 0.2 << "0.3";
    }

    void numberToText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(NumberToText(value), text);
    }

    // Prices, quantities and amounts of a few decimals, of every size up to
    // 15 digits, either sign, and their near neighbours that hold no short
    // decimal: the general format's 15 significant digits, whatever way the
    // text is made.
    void numberToTextIsTheGeneralFormat()
    {
        QList<double> values{0.0001, 0.0005, 0.001, 0.5, 0.1 + 0.2, 1.0 / 3, 2.675, 1e-4 * 3, 99999999999999.9,
                             999999999999999.0, 123456789012.3456, 9007199254740.993, 0.30000000000000004};
        // A fixed seed keeps the values the same from run to run, so a failure can be repeated.
        quint64 state = 20161212;
        // The unsigned state wraps at 64 bits by design. The shift drops the 11 low bits, the
        // least random ones in this kind of generator, and leaves 53, which a double holds
        // exactly.
        const auto next = [&state] {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            return state >> 11;
        };
        for (int i = 0; i < 20000; ++i) {
            const double scale = std::pow(10.0, -int(next() % 5));
            // Up to 15 digits divided by 1 to 10^14 spreads the sizes evenly. For example
            // 123456789012345 / 10^9 rounds to 123457, and with a scale of 0.01 becomes 1234.57.
            const double units = double(next() % 1000000000000000ULL) / std::pow(10.0, double(next() % 15));
            values.append(std::round(units) * scale);
            // The next double upwards: beside 1234.57 it is about 2e-13 away, too little to show
            // in 15 digits.
            values.append(std::nextafter(std::round(units) * scale, 1e300));
        }
        for (const double value : std::as_const(values))
            for (const double number : {value, -value}) {
                // Adding 0.0 turns -0.0 into 0.0, which would otherwise print as "-0" here.
                const QString general = QString::number(number + 0.0, 'g', 15);
                // NumberToText never writes an exponent, so where the general format does, the two
                // cannot be compared.
                if (!general.contains('e'))
                    QCOMPARE(NumberToText(number), general);
            }
    }

    // A sum the database gives in whole units, shown with every digit it
    // has, and rounded once, halves away from zero, for a printout.
    void decimalText_data()
    {
        QTest::addColumn<QString>("units");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cents");   // fixedText(2)
        // The value is units / 10^scale: 864795285500 / 10^4 is 86479528.5500, and text() drops
        // the zeros at the end.
        QTest::newRow("8 integer digits") << "864795285500" << 4 << "86479528.55" << "86479528.55";
        QTest::newRow("no rows") << "" << 4 << "0" << "0.00";
        // -0.005 lies exactly between two cents and goes away from zero, to -0.01.
        QTest::newRow("below 1") << "-50" << 4 << "-0.005" << "-0.01";
        QTest::newRow("a half cent up") << "1234565" << 4 << "123.4565" << "123.46";
        // Shows why one rounding matters: 123.4549 taken to 123.455 first would then end at
        // 123.46.
        QTest::newRow("less than a half cent") << "1234549" << 4 << "123.4549" << "123.45";
        QTest::newRow("past 64 bits") << "123456789012345678901234567" << 7 << "12345678901234567890.1234567"
                                      << "12345678901234567890.12";
        QTest::newRow("whole units") << "-42" << 0 << "-42" << "-42.00";
        // A negative amount that rounds to nothing loses its minus sign.
        QTest::newRow("rounds to 0") << "-4" << 3 << "-0.004" << "0.00";
    }

    void decimalText()
    {
        QFETCH(QString, units);
        QFETCH(int, scale);
        QFETCH(QString, text);
        QFETCH(QString, cents);
        const std::optional<Decimal> value = Decimal::fromUnits(units, scale);
        QVERIFY(value);
        QCOMPARE(value->text(), text);
        QCOMPARE(value->fixedText(2), cents);
        // QCOMPARE allows doubles a tiny relative difference, so this is no bit-for-bit check.
        QCOMPARE(value->toDouble(), text.toDouble());
    }

    // What is no whole number of units is refused; a stored double is read
    // as the decimal it was stored as, and sums exactly.
    void decimalReadsAndAdds()
    {
        // The last entry is well formed but has 37 digits, too many to hold; the 27 digits above
        // still fit.
        for (const char *units : {"1.5", "1e3", "abc", "--1", "1234567890123456789012345678901234567"})
            QVERIFY2(!Decimal::fromUnits(units, 2), qPrintable(units));
        // Starts at 0. 96 x 0.01 is 0.96, and with 123456.78 the sum is 123457.74 to the last
        // digit, with no binary error piling up.
        Decimal total;
        for (int i = 0; i < 96; ++i)
            total += Decimal::fromStored(0.01);
        total += Decimal::fromStored(123456.78);
        QCOMPARE(total.text(), QString("123457.74"));
        QCOMPARE(Decimal::fromStored(0.1 + 0.2), *Decimal::fromUnits("3", 1));
        // Scales 4 and 7 meet here: the sum must take the finer one, or the 0.0000001 is lost.
        QCOMPARE((Decimal::fromStored(99999999.9999) + *Decimal::fromUnits("1", 7)).text(), QString("99999999.9999001"));
    }
};

CHENGHE_TEST_MAIN(TestNumberText)
#include "tst_numbertext.moc"
