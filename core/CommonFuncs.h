#pragma once

#include <QChar>
#include <QString>

// x rounded to n decimals, a tie going to the even neighbour. Money is rounded
// with n = 2.
double RoundDecimals(int n, double x);

// An amount in Chinese capital numerals for printed documents ("1001" ->
// 壹仟零壹元整). Takes the decimal text of an amount; a negative amount is
// written with 负, a third decimal rounds to the nearest 分. Gives an empty text
// for a text that is not a number and for amounts of 10^16 and more.
QString AmountInCapitals(const QString &amount);

// For a key-press handler of a number field: keeps digits, "-", ".", backspace
// and Esc, turns every other key into 0 so the field ignores it.
void NumericKeyFilter(QChar &key);
