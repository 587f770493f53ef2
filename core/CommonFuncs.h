#pragma once

#include "platform/ui/datagrid.h"

#include <QChar>
#include <QString>
#include <QVariantMap>

class QLineEdit;

// x rounded to n decimals, a tie going to the even neighbour. Money is rounded
// with n = 2.
double RoundDecimals(int n, double x);

// An amount in Chinese capital numerals for printed documents ("1001" ->
// 壹仟零壹元整). Takes the decimal text of an amount; a negative amount is
// written with 负, a third decimal rounds to the nearest 分. Gives an empty text
// for a text that is not a number and for amounts of 10^16 and more.
QString AmountInCapitals(const QString &amount);

// The next number of a document kind: prefix + today as YYMMDD +
// CurrentUserId + a sequence of `width` digits one above the largest number of
// that stem stored in table.column ("0001" when there is none). Only computes;
// the number belongs to a document once one is saved with it. Throws AppError
// when the operator has no 3-character id, when the stored sequence is not a
// number, and when the stem's sequence is used up (giving a number twice would
// make a save replace the stored document).
QString NextDocNo(const QString &prefix, const QString &table, const QString &column, int width);
// A statement that reads a largest stored value as expr1000, with its parameters.
struct MaximumQuery
{
    QString sql;
    QVariantMap parameters;
};
// The largest number of table.column that starts with `stem` in any letter
// case, as a like of the stem would find it, read as a range of the column's
// unique index.
MaximumQuery DocNoMaximumQuery(const QString &stem, const QString &table, const QString &column);
// Widens a field that shows such numbers to show the widest of them whole:
// the prefix, then the digit widest in the field's font in every place
// (date, an operator id of digits, the sequence).
void ShowDocNosWhole(QLineEdit *field, const QString &prefix, int width);
// The same for a grid column of such numbers.
DataGrid::Column ShowDocNosWhole(DataGrid::Column column, const QString &prefix, int width);
QString NextSlipNo();          // "CK", dd_ckhzb.xsdh
QString NextReservationNo();   // "DD", dd_ddhzb.xsdh
QString NextOrderNo();         // "DD", rental categories, dd_hzb.ddbh
QString NextStockInNo();       // "RK", dd_rkhzb.ddbh
QString NextTransferNo();      // "DB", dd_dbhzb.djh
QString NextPaymentNo();       // "CW", receipts, dd_hkb.zddh, 5 digits
QString NextRechargeNo();      // "CZ", dd_khczb.djh

// The next 5-digit automatic code: the largest 5-character value of
// table.column + 1, or `first` when there is none. Throws AppError when that
// value is not a number or 99999 is reached.
QString NextAutoCode(const QString &table, const QString &column, const QString &first);
// The largest 5-character value of table.column.
MaximumQuery AutoCodeMaximumQuery(const QString &table, const QString &column);
QString NextCustomerCode();    // from "80001"
QString NextGoodsCode();       // from "80001"
QString NextSupplierCode();    // from "90001"

// For a key-press handler of a number field: keeps digits, "-", ".", backspace
// and Esc, turns every other key into 0 so the field ignores it.
void NumericKeyFilter(QChar &key);
// A text whose every character that filter lets through (for a pasted value).
bool IsNumericKeyText(const QString &text);
