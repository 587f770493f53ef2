#pragma once

#include "platform/ui/lookupdialog.h"

// "摘要信息查询": the remembered summary phrases over qcwzy, which the caller
// opened on its search. 查询 finds the text anywhere; 删除 removes the current
// phrase; phrases are changed in place, each written when its row is left.
// Choosing (6) leaves the phrase on the current row of qcwzy.
class TFormdczyxx : public LookupDialog
{
    Q_OBJECT

public:
    explicit TFormdczyxx(QWidget *owner = nullptr);
    ~TFormdczyxx() override;

    QPushButton *BitBtn3;       // 删除

protected:
    void search() override;

private:
    void BitBtn3Click();
};

// The dialog while the receipt editor holds it; null otherwise.
extern TFormdczyxx *Formdczyxx;
