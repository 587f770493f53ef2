#pragma once

#include "masterdata/smalldialog.h"
#include "reservations/categoryline.h"

class QGroupBox;

// "修改一行记录": the goods of one line of the category editor, changed
// in place: 确定 (modal result 6) takes them once the price is a number,
// 返回 (7) leaves the line as it was. Its goods lookup takes the first goods
// ticked.
class TFormrkxglb : public SmallDialog, public CategoryLineFields
{
    Q_OBJECT

public:
    explicit TFormrkxglb(QWidget *owner = nullptr);
    ~TFormrkxglb() override;

    QGroupBox *GroupBox1;

    // The price of a confirmed dialog.
    double typedPrice() const { return m_price; }

    void done(int result) override;

private:
    void BitBtn11Click();

    double m_price = 0;
};

// The dialog while the editor holds it; null otherwise.
extern TFormrkxglb *Formrkxglb;
