#pragma once

#include "masterdata/smalldialog.h"

class QLabel;
class QLineEdit;

// "提示": the search prompt of the lists. The caller sets the prompt line
// Label1 and reads Edit1 after 查询 (6); 取消 gives 7.
class TFormspcxts : public SmallDialog
{
    Q_OBJECT

public:
    explicit TFormspcxts(QWidget *owner = nullptr);
    ~TFormspcxts() override;

    QLabel *Label1;
    QLineEdit *Edit1;
};

// The dialog while a caller holds it; null otherwise.
extern TFormspcxts *Formspcxts;
