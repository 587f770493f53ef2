#pragma once

#include "masterdata/dcsptqb.h"

#include <QVariantMap>

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

// The goods fields of one rental category line, as the category editor's
// line panel and its change dialog TFormrkxglb both show them: the goods
// code with its lookup ">>>" (shown while the code has the focus), name,
// model, goods category (stored in ph), unit and rental price (digits, "-"
// and "." only).
struct CategoryLineFields
{
    QLineEdit *Edit6 = nullptr;         // 设备编号
    QPushButton *BitBtn11 = nullptr;    // >>>
    QLineEdit *Edit7 = nullptr;         // 设备名称
    QLineEdit *Edit8 = nullptr;         // 型号规格
    QLineEdit *eph = nullptr;           // 设备类别
    QComboBox *ComboBox3 = nullptr;     // 单位, typed or picked
    QLineEdit *Edit13 = nullptr;        // 租赁单价

    // Creates the fields in `box` and lays them out in one row of captions
    // over one row of fields.
    void createLineFields(QWidget *box);
    // The goods of a lookup row: code, name, model, unit, its rental price
    // xsdj and its category lb.
    void fill(const QVariantMap &goods);
    // Code, name, model, category and price emptied; the unit keeps its text.
    void clear();
    // The goods whose code begins with, or whose name, pinyin initials or
    // model contain, the code typed, ticked in the goods lookup (its
    // purchase price hidden). Without a match there is no lookup and the
    // focus goes to the name, to type the goods by hand. The ">>>" is hidden
    // afterwards.
    GoodsPicks lookUp(QWidget *owner);
    // The price typed as a number: an empty price is 0 when `emptyIsZero`,
    // refused otherwise; a text that is no number is refused. A refusal
    // tells the operator, puts the focus on the price and gives nothing.
    std::optional<double> price(QWidget *owner, bool emptyIsZero) const;
};
