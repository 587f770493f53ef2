#pragma once

// Texts an operator can type or paste into a number field or cell, with what
// must be kept of each: the number, or nothing (the text refused).

#include <QString>
#include <QTest>

namespace NumberCases {

// Adds the rows; the test's columns are the text (QString, named `column`)
// and "kept" (QString: the stored number as text, empty when refused).
inline void addRows(const char *column = "text")
{
    QTest::addColumn<QString>(column);
    QTest::addColumn<QString>("kept");
    QTest::newRow("NaN") << "NaN" << "";
    QTest::newRow("nan in small letters") << "nan" << "";
    QTest::newRow("inf") << "inf" << "";
    QTest::newRow("-inf") << "-inf" << "";
    QTest::newRow("Infinity") << "Infinity" << "";
    QTest::newRow("+INFINITY") << "+INFINITY" << "";
    QTest::newRow("1e309, beyond a double") << "1e309" << "";
    QTest::newRow("1,000 with a separator") << "1,000" << "";
    QTest::newRow("blanks around 12") << "  12  " << "12";
    QTest::newRow("-0") << "-0" << "0";
    QTest::newRow("1e2") << "1e2" << "100";
}

}
