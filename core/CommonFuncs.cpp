/*
 * Rounds money, writes amounts in Chinese capitals, filters number keys and computes the next
 * number for documents and for customer, goods and supplier codes. An amount is handled as decimal
 * text: parseAmount splits and rounds it, then AmountInCapitals walks its digits. Numbers take one
 * path: a MaximumQuery is built, storedMaximum runs it on the shared data set dbhouse->qlsh, and
 * NextDocNo or NextAutoCode checks the text found and adds one. So dbhouse must be set up before a
 * number is asked for, and CurrentUserId too for document numbers. Nothing is reserved: two calls
 * on one day without a save between them give the same number.
 */
#include "core/CommonFuncs.h"

#include "core/dbware.h"
#include "platform/base/abridged.h"
#include "platform/base/apperror.h"
#include "platform/base/clock.h"
#include "platform/ui/formbehaviour.h"

#include <QLineEdit>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

double RoundDecimals(int n, double x)
{
    // 10^18 is the largest power of ten a long long holds, so n stops there. A value that cannot
    // be rounded comes back unchanged.
    if (n < 0 || n > 18 || !std::isfinite(x))
        return x;
    long long factor = 1;
    for (int i = 0; i < n; ++i)
        factor *= 10;
    // Extended precision keeps x * factor exact enough that 1.005 stays below its
    // halfway point, as it is in binary.
    const long double scaled = static_cast<long double>(x) * factor;
    // Past 2^63 a double has no digits left below 10^-n to drop.
    if (std::fabs(scaled) >= 9.2e18L)
        return x;
    // With n = 2, 0.125 becomes 12.5 and then 12, giving 0.12, while 0.375 becomes 37.5 and then
    // 38, giving 0.38. This rests on the floating-point environment staying in its default
    // rounding mode.
    const long long whole = std::llrint(scaled);   // round-to-nearest-even mode
    return static_cast<double>(static_cast<long double>(whole) / factor);
}

namespace {

const QString capitalDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
const QString smallUnits[4] = {QString(), QStringLiteral("拾"), QStringLiteral("佰"),
                               QStringLiteral("仟")};
// The unit closing each group of four digits, from the units group upward.
const QString groupUnits[4] = {QStringLiteral("元"), QStringLiteral("万"), QStringLiteral("亿"),
                               QStringLiteral("万")};
// Four groups of four digits, as many as groupUnits has entries; a 17th digit would index past its
// end.
constexpr int maxIntegerDigits = 16;

// Adds one to a text of decimal digits.
QString incremented(QString digits)
{
    // The carry runs from the right: "199" turns its nines to zeros and stops at the 1, giving
    // "200". Only a text of nines, or an empty one, leaves the loop and grows by a digit.
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != '9') {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
        digits[i] = '0';
    }
    return '1' + digits;
}

struct Amount
{
    bool negative = false;
    QString integer;    // no leading zeros; "0" for none
    QString decimals;   // at most two digits
};

// Works on the characters, so that no binary fraction disturbs the rounding. On false, amount is
// left untouched.
bool parseAmount(const QString &text, Amount &amount)
{
    static const QRegularExpression plain(QStringLiteral(R"(^([+-]?)(\d*)(?:\.(\d*))?$)"));
    QRegularExpressionMatch match = plain.match(text);
    if (!match.hasMatch() || match.captured(2).size() + match.captured(3).size() == 0) {
        // Exponent forms and the like: through the number they stand for.
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (!ok || !std::isfinite(value))
            return false;
        match = plain.match(QString::number(value, 'f', 2));
        if (!match.hasMatch())
            return false;
    }
    amount.negative = match.captured(1) == "-";
    QString integer = match.captured(2);
    QString decimals = match.captured(3);
    if (decimals.size() > 2) {
        // The third digit alone decides, a half going away from zero, unlike RoundDecimals.
        // Integer and decimals are joined so that a carry can cross the point: "1.995" gives
        // "199", then "200", then "2" and "00".
        const bool up = decimals[2] >= '5';
        decimals.truncate(2);
        if (up) {
            const QString sum = incremented(integer + decimals);
            integer = sum.left(sum.size() - 2);
            decimals = sum.right(2);
        }
    }
    while (integer.size() > 1 && integer.front() == '0')
        integer.remove(0, 1);
    if (integer.isEmpty())
        integer = QStringLiteral("0");
    amount.integer = integer;
    amount.decimals = decimals;
    return true;
}

}

QString AmountInCapitals(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("整");
    Amount amount;
    if (!parseAmount(trimmed, amount) || amount.integer.size() > maxIntegerDigits)
        return {};

    const QChar zeroMark = capitalDigits[0];
    const QString yi = QStringLiteral("亿");
    QString result;
    // Zeros are remembered rather than written, and a run of them yields one 零 before the next
    // non-zero digit: "1001" gives 壹仟, passes two zeros, then adds 零壹元.
    bool pendingZero = false;

    const qsizetype m = amount.integer.size();
    for (qsizetype i = 0; i < m; ++i) {
        const int digit = amount.integer[i].digitValue();
        // Places to the right of this digit: p / 4 picks the group, p % 4 the place within it.
        const qsizetype p = m - 1 - i;
        const bool groupEnd = p % 4 == 0;
        if (digit != 0) {
            if (pendingZero)
                result += zeroMark;
            result += capitalDigits[digit];
            result += groupEnd ? groupUnits[p / 4] : smallUnits[p % 4];
            pendingZero = false;
        } else {
            // "100000000" gives 壹亿, no 万 at p = 4, and 元 at p = 0.
            pendingZero = true;
            // A group with a non-zero digit still gets its unit; an all-zero
            // group of ten-thousands follows its 亿 without one.
            if (p == 0 || (groupEnd && !result.endsWith(yi)))
                result += groupUnits[p / 4];
        }
    }

    const QString decimalUnits[2] = {QStringLiteral("角"), QStringLiteral("分")};
    for (qsizetype i = 0; i < amount.decimals.size(); ++i) {
        const int digit = amount.decimals[i].digitValue();
        if (digit != 0) {
            // A zero still pending from the integer is not written before 角: "10.5" gives 壹拾元伍角,
            // but "10.05" gives 壹拾元零伍分.
            if (pendingZero && i == 1)
                result += zeroMark;
            result += capitalDigits[digit];
            result += decimalUnits[i];
            pendingZero = false;
        } else {
            pendingZero = true;
        }
    }

    if (!result.contains(decimalUnits[0]) && !result.contains(decimalUnits[1]))
        result += QStringLiteral("整");
    // Tested after rounding, so "-0.001", which has become 0.00, gets no 负.
    const auto isNonZero = [](QChar c) { return c != '0'; };
    const bool nonZero = std::any_of(amount.integer.begin(), amount.integer.end(), isNonZero)
                         || std::any_of(amount.decimals.begin(), amount.decimals.end(), isNonZero);
    if (amount.negative && nonZero)
        result.prepend(QStringLiteral("负"));
    return result;
}

void NumericKeyFilter(QChar &key)
{
    const char16_t code = key.unicode();
    const bool passes = (code >= '0' && code <= '9') || code == '-' || code == '.' || code == 8
                        || code == 27;
    if (!passes)
        key = QChar(0);
}

bool IsNumericKeyText(const QString &text)
{
    // The character is taken by value because the filter overwrites it. Backspace and Esc are
    // keys, not text, so they are refused here; an empty text passes.
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        NumericKeyFilter(c);
        return !c.isNull() && c.unicode() != 8 && c.unicode() != 27;
    });
}

namespace {

// The largest value a max() statement finds, read on qlsh as the field expr1000.
QString storedMaximum(const MaximumQuery &maximum)
{
    // Any rows a caller still has open on qlsh are lost here.
    DataSet &query = *dbhouse->qlsh;
    query.close();
    query.clearSql();
    query.addSql(maximum.sql);
    for (auto parameter = maximum.parameters.cbegin(); parameter != maximum.parameters.cend(); ++parameter)
        query.setParam(parameter.key(), parameter.value());
    query.open();
    const QString largest = query.text("expr1000");
    query.close();
    return largest;
}

bool isDigits(const QString &text)
{
    // Refuses signs and blanks, which toInt would accept, and an empty text, for which all_of
    // alone is true.
    return !text.isEmpty()
           && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= '0' && c <= '9'; });
}

}

MaximumQuery DocNoMaximumQuery(const QString &stem, const QString &table, const QString &column)
{
    // The like keeps the stem exact inside the range: an operator id may hold
    // "%" or "_". The range lets the server read only the stem's numbers from
    // the unique index instead of every number of the table.
    QString pattern = stem;
    // The backslash must be doubled first; done last, it would also double those put before % and
    // _.
    pattern.replace('\\', "\\\\").replace('%', "\\%").replace('_', "\\_");
    // The column name also names the like parameter, so a column called lowest or above would
    // collide with the range bounds.
    return {QStringLiteral("select max(%1) as expr1000 from %2 where %1 >= :lowest and %1 < :above "
                           "and %1 like :%1 escape '\\'")
                .arg(column, table),
            {{"lowest", stem}, {"above", dbhouse->adoconn.prefixRangeEnd(stem)}, {column, pattern + '%'}}};
}

QString NextDocNo(const QString &prefix, const QString &table, const QString &column, int width)
{
    // With ids of mixed lengths, one operator's stem could be the beginning of another's number.
    if (CurrentUserId.size() != 3)
        throw AppError(QStringLiteral("当前操作员的用户ID“%1”不是3个字符，无法生成单据编号！")
                           .arg(Quoted(CurrentUserId)));
    // On 2016-12-12 operator 001 gets the slip stem CK161212001; if CK1612120010041 is stored, the
    // next number ends in 0042.
    const QString date = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    const QString stem = prefix + date.mid(2, 2) + date.mid(5, 2) + date.mid(8, 2) + CurrentUserId;
    const QString stored = storedMaximum(DocNoMaximumQuery(stem, table, column));
    if (stored.isEmpty())
        return stem + QStringLiteral("1").rightJustified(width, '0');

    // Cut out by length, since the stored prefix may differ from the stem in letter case.
    const QString sequence = stored.mid(stem.size(), width);
    if (sequence.size() != width || !isDigits(sequence))
        throw AppError(QStringLiteral("已有单据编号“%1”的流水号不是%2位数字，无法生成下一个单据编号！")
                           .arg(Quoted(stored))
                           .arg(width));
    const int next = sequence.toInt() + 1;
    // With width 4, 9999 leads to 10000, which no longer fits. Zero padding to a fixed width is
    // what makes the largest text the largest number.
    if (QString::number(next).size() > width)
        throw AppError(QStringLiteral("单据编号“%1”已是本操作员今天的最后一个编号，今天不能再新增此类单据！")
                           .arg(Quoted(stored)));
    return stem + QString::number(next).rightJustified(width, '0');
}

namespace {

// The widest number NextDocNo gives for the prefix: the date YYMMDD, the
// operator id and the sequence, as digits.
QString widestDocNo(const QString &prefix, int width)
{
    return prefix + QString(6 + 3 + width, '0');
}

}

void ShowDocNosWhole(QLineEdit *field, const QString &prefix, int width)
{
    // The font is measured now, so it must be set on the field before this call.
    ShowWhole(field, WithWidestDigits(widestDocNo(prefix, width), field->fontMetrics()));
}

DataGrid::Column ShowDocNosWhole(DataGrid::Column column, const QString &prefix, int width)
{
    column.wholeText = widestDocNo(prefix, width);
    return column;
}

QString NextSlipNo()
{
    return NextDocNo("CK", "dd_ckhzb", "xsdh", 4);
}

QString NextReservationNo()
{
    return NextDocNo("DD", "dd_ddhzb", "xsdh", 4);
}

// Shares the prefix DD with reservations but counts in another table, so the same number can occur
// in both.
QString NextOrderNo()
{
    return NextDocNo("DD", "dd_hzb", "ddbh", 4);
}

QString NextStockInNo()
{
    return NextDocNo("RK", "dd_rkhzb", "ddbh", 4);
}

QString NextTransferNo()
{
    return NextDocNo("DB", "dd_dbhzb", "djh", 4);
}

QString NextPaymentNo()
{
    return NextDocNo("CW", "dd_hkb", "zddh", 5);
}

QString NextRechargeNo()
{
    return NextDocNo("CZ", "dd_khczb", "djh", 4);
}

MaximumQuery AutoCodeMaximumQuery(const QString &table, const QString &column)
{
    // The column's index, read from its end, meets the largest 5-character
    // code at once: nothing but codes of this routine is stored above it.
    return {QStringLiteral("select max(%1) as expr1000 from %2 where len(%1)= :t0  ").arg(column, table),
            {{"t0", 5}}};
}

QString NextAutoCode(const QString &table, const QString &column, const QString &first)
{
    constexpr int width = 5;
    const QString stored = storedMaximum(AutoCodeMaximumQuery(table, column));
    // Used only when no 5-character code exists: a stored "00012" leads to "00013", not to first.
    if (stored.isEmpty())
        return first;
    if (!isDigits(stored))
        throw AppError(QStringLiteral("已有自动编号“%1”不是数字，无法生成下一个编号！").arg(Quoted(stored)));
    const int next = stored.toInt() + 1;
    if (QString::number(next).size() > width)
        throw AppError(QStringLiteral("自动编号已用到“%1”，无法再生成新的编号！请手工输入编号。").arg(stored));
    return QString::number(next).rightJustified(width, '0');
}

QString NextCustomerCode()
{
    return NextAutoCode("dd_khmcb", "zdkhbh", "80001");
}

QString NextGoodsCode()
{
    return NextAutoCode("dd_spmcb", "zdspbh", "80001");
}

// Starting at 90001 leaves 9999 codes before NextAutoCode throws.
QString NextSupplierCode()
{
    return NextAutoCode("dd_gysmcb", "zdgysbh", "90001");
}
