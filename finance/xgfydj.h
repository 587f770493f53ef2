#pragma once

#include "masterdata/smalldialog.h"

class QLineEdit;

// "修改会员等级": the name and discount of a grade; 确定 (6) or 返回 (7). The
// grade list presets the fields and writes what comes back.
class TFormxgfydj : public SmallDialog
{
    Q_OBJECT

public:
    explicit TFormxgfydj(QWidget *owner = nullptr);
    ~TFormxgfydj() override;

    QLineEdit *Edit1;        // 会员等级
    QLineEdit *Edit2;        // 打几折

    void iniClick();
};

// The dialog while the grade list holds it; null otherwise.
extern TFormxgfydj *Formxgfydj;
