#pragma once

#include "masterdata/smalldialog.h"

class QLabel;
class QLineEdit;

// "奖扣设置": the name of a new category, shown with the selected category and
// its parent, which the caller fills in. 确定 6, 返回 7.
class TFormxzqy : public SmallDialog
{
    Q_OBJECT

public:
    explicit TFormxzqy(QWidget *owner = nullptr);
    ~TFormxzqy() override;

    QLineEdit *Edit1;    // 类别名称
    QLabel *Label2;      // the selected category, after "同级目录名称："
    QLabel *Label3;      // its parent, after "上级目级名称："
};

// The dialog while a caller holds it; null otherwise.
extern TFormxzqy *Formxzqy;
