#pragma once

#include "masterdata/smalldialog.h"

class QLineEdit;

// "修改": a new text for a name the caller puts into Edit1. 确定 6, 取消 7.
class TFormxgt : public SmallDialog
{
    Q_OBJECT

public:
    explicit TFormxgt(QWidget *owner = nullptr);
    ~TFormxgt() override;

    QLineEdit *Edit1;    // 输入修改内容
};

// The dialog while a caller holds it; null otherwise.
extern TFormxgt *Formxgt;
