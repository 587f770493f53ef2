#pragma once

#include "masterdata/smalldialog.h"

class QLineEdit;

// "提示": the upper and lower limit the limits window sets, typed as any
// text; the window converts them after "确定" (6), "取消" (7) writes nothing.
// Esc leaves it open with what was typed.
class TFormkjts : public SmallDialog
{
    Q_OBJECT

public:
    explicit TFormkjts(QWidget *owner = nullptr);
    ~TFormkjts() override;

    QLineEdit *Edit1;   // 库存上限
    QLineEdit *Edit2;   // 库存下限
};

// The prompt while the limits window holds it; null otherwise.
extern TFormkjts *Formkjts;
