#include "platform/db/dataset.h"
#include "platform/ui/cellformat.h"
#include "testmain.h"

#include <QDateTime>
#include <QTest>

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
};

CHENGHE_TEST_MAIN(TestCellFormat)
#include "tst_cellformat.moc"
