#pragma once

#include "masterdata/smalldialog.h"

class QLineEdit;

// "修改积分提示": the points of one customer, filled in by the customer list,
// which stores them after 确定 (6); 取消 gives 7.
class TFormxgqcjf : public SmallDialog
{
    Q_OBJECT

public:
    explicit TFormxgqcjf(QWidget *owner = nullptr);
    ~TFormxgqcjf() override;

    QLineEdit *Edit1;    // 客户编号, read-only
    QLineEdit *Edit2;    // 客户名称, read-only
    QLineEdit *Edit3;    // 当前积分
};

// The dialog while a caller holds it; null otherwise.
extern TFormxgqcjf *Formxgqcjf;
