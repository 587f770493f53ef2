/*
 * Checks three helpers for money: rounding to n decimals, writing an amount in Chinese capital
 * numerals, and filtering the keys of a number field. Each table of rows feeds the test slot of
 * the same name, so a new case needs just a new row. The rounding test starts from a double and
 * the capitals test from text, which is why 1.005 goes down in one and up in the other.
 */
#include "core/CommonFuncs.h"
#include "testmain.h"

#include <QTest>

#include <cmath>
#include <limits>

class TestAmounts : public QObject
{
    Q_OBJECT

private slots:
    void roundDecimals_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("expected");
        // 0.125 is exactly 1/8, so 0.12 and 0.13 are equally near and the even last digit wins.
        // With the 0.375 row, which goes up to 0.38, this rules out always rounding halves up or
        // always down.
        QTest::newRow("exact tie goes to even") << 2 << 0.125 << 0.12;
        // The double nearest 1.005 is 1.00499999999999989..., so 1.0 is the right result, not a
        // lost cent.
        QTest::newRow("1.005 lies below its half") << 2 << 1.005 << 1.0;
        // The double nearest 2.345 is 2.34500000000000019..., above its half.
        QTest::newRow("2.345 lies above its half") << 2 << 2.345 << 2.35;
        QTest::newRow("exact tie goes up to even") << 2 << 0.375 << 0.38;
        QTest::newRow("12.5 to 0 decimals") << 0 << 12.5 << 12.0;
        QTest::newRow("13.5 to 0 decimals") << 0 << 13.5 << 14.0;
        QTest::newRow("negative tie") << 2 << -0.125 << -0.12;
        QTest::newRow("negative up") << 2 << -2.3451 << -2.35;
        QTest::newRow("line amount") << 2 << 3 * 19.99 << 59.97;
        QTest::newRow("already round") << 2 << 100.25 << 100.25;
        QTest::newRow("huge stays") << 2 << 1e300 << 1e300;
        // Scaled by 100 this is 9.3e18, above the signed 64-bit limit of about 9.22e18, so
        // rounding through such an integer would overflow.
        QTest::newRow("past 64 bits stays") << 2 << 9.3e16 << 9.3e16;
        QTest::newRow("negative n keeps x") << -1 << 12.34 << 12.34;
    }

    void roundDecimals()
    {
        QFETCH(int, n);
        QFETCH(double, x);
        QFETCH(double, expected);
        const double result = RoundDecimals(n, x);
        // Compared with == because QCOMPARE accepts doubles that differ slightly and would hide an
        // error in the last bits. Seventeen digits tell any two doubles apart in the failure text.
        QVERIFY2(result == expected, qPrintable(QString::number(result, 'g', 17)));
    }

    void roundDecimalsKeepsNotANumber()
    {
        // NaN is unequal even to itself, so it needs isnan.
        QVERIFY(std::isnan(RoundDecimals(2, std::numeric_limits<double>::quiet_NaN())));
        QCOMPARE(RoundDecimals(2, std::numeric_limits<double>::infinity()),
                 std::numeric_limits<double>::infinity());
    }

    void amountInCapitals_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1") << "1" << "壹元整";
        QTest::newRow("10") << "10" << "壹拾元整";
        QTest::newRow("1001") << "1001" << "壹仟零壹元整";
        QTest::newRow("1010") << "1010" << "壹仟零壹拾元整";
        QTest::newRow("100000") << "100000" << "壹拾万元整";
        // The digits fall into groups of four, here 100 and 5000. The zeros ending the 万 group
        // still call for one 零 before 伍仟, while 16000 has no zero between its digits and gets
        // none.
        QTest::newRow("1005000") << "1005000" << "壹佰万零伍仟元整";
        QTest::newRow("100010000") << "100010000" << "壹亿零壹万元整";
        QTest::newRow("100000001") << "100000001" << "壹亿零壹元整";
        QTest::newRow("110000000") << "110000000" << "壹亿壹仟万元整";
        QTest::newRow("10.5") << "10.5" << "壹拾元伍角";
        QTest::newRow("1.05") << "1.05" << "壹元零伍分";
        QTest::newRow("10.05") << "10.05" << "壹拾元零伍分";
        QTest::newRow("6000.5") << "6000.5" << "陆仟元伍角";
        QTest::newRow("6000") << "6000" << "陆仟元整";
        QTest::newRow("16000") << "16000" << "壹万陆仟元整";
        // A zero amount writes no digit but keeps 元, whereas empty text gives 整 alone.
        QTest::newRow("0") << "0" << "元整";
        QTest::newRow("0.5") << "0.5" << "元伍角";
        QTest::newRow("0.05") << "0.05" << "元零伍分";
        QTest::newRow("empty") << "" << "整";
        QTest::newRow("12.50") << "12.50" << "壹拾贰元伍角";
        QTest::newRow("999999999.99") << "999999999.99" << "玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分";
        // Beyond what the printed documents were written for.
        QTest::newRow("negative") << "-12.5" << "负壹拾贰元伍角";
        QTest::newRow("negative zero") << "-0" << "元整";
        QTest::newRow("10^9") << "1000000000" << "壹拾亿元整";
        QTest::newRow("10^9 + 10^7") << "1010000000" << "壹拾亿零壹仟万元整";
        // Above 亿 the count starts again with its own 万: 10^12 is 10000 times 10^8, so 壹万亿.
        QTest::newRow("10^12") << "1000000000000" << "壹万亿元整";
        QTest::newRow("13 digits") << "1234567890123.45"
                                   << "壹万贰仟叁佰肆拾伍亿陆仟柒佰捌拾玖万零壹佰贰拾叁元肆角伍分";
        QTest::newRow("10^13 + 10^8") << "10000100000000" << "壹拾万零壹亿元整";
        QTest::newRow("16 digits") << "9999999999999999" << "玖仟玖佰玖拾玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元整";
        // Sixteen integer digits are the most that can be written; longer amounts give empty text,
        // as unreadable ones do.
        QTest::newRow("17 digits") << "10000000000000000" << "";
        QTest::newRow("third decimal down") << "1.004" << "壹元整";
        // The third decimal is judged on the decimal text, and a half goes up: 1.005 becomes 1.01.
        QTest::newRow("third decimal up") << "1.005" << "壹元零壹分";
        QTest::newRow("third decimal carries") << "9.995" << "壹拾元整";
        QTest::newRow("leading zeros") << "007" << "柒元整";
        QTest::newRow("no integer digits") << ".5" << "元伍角";
        QTest::newRow("exponent") << "1.5E3" << "壹仟伍佰元整";
        QTest::newRow("spaces") << " 5 " << "伍元整";
        QTest::newRow("not a number") << "abc" << "";
        QTest::newRow("sign alone") << "-" << "";
        QTest::newRow("grouping") << "1,000" << "";
    }

    void amountInCapitals()
    {
        QFETCH(QString, amount);
        QFETCH(QString, expected);
        QCOMPARE(AmountInCapitals(amount), expected);
    }

    void numericKeyFilter_data()
    {
        QTest::addColumn<QChar>("key");
        QTest::addColumn<bool>("passes");
        for (char c = '0'; c <= '9'; ++c)
            QTest::addRow("digit %c", c) << QChar(c) << true;
        QTest::newRow("minus") << QChar('-') << true;
        QTest::newRow("point") << QChar('.') << true;
        QTest::newRow("backspace") << QChar(8) << true;
        QTest::newRow("esc") << QChar(27) << true;
        QTest::newRow("letter") << QChar('a') << false;
        QTest::newRow("capital") << QChar('E') << false;
        QTest::newRow("space") << QChar(' ') << false;
        QTest::newRow("plus") << QChar('+') << false;
        QTest::newRow("comma") << QChar(',') << false;
        QTest::newRow("enter") << QChar(13) << false;
        // Unicode counts this as a digit, so a general digit test would let it through; just ASCII
        // digits may pass.
        QTest::newRow("full-width digit") << QChar(0xFF11) << false;
        QTest::newRow("chinese") << QChar(0x4E00) << false;
    }

    void numericKeyFilter()
    {
        QFETCH(QChar, key);
        QFETCH(bool, passes);
        QChar filtered = key;
        // The filter changes its argument in place and turns a refused key into the null
        // character, so the copy leaves key intact for the comparison.
        NumericKeyFilter(filtered);
        QCOMPARE(filtered, passes ? key : QChar(0));
    }
};

CHENGHE_TEST_MAIN(TestAmounts)
#include "tst_amounts.moc"
