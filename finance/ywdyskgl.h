#pragma once

#include "documents/doclist.h"
#include "platform/report/report.h"

class QLabel;
class QRadioButton;

// "业务单应收款管理": the slips with what is received against them. The
// operator picks a slip (click) and records a receipt against the highlighted
// one with the receipt editor, deletes, exports and prints receipts; the
// slips themselves are entered and changed in the slip list. The paid state
// filters on the unpaid amount: 0 or less is paid.
class TFormywdyskgl : public DocumentList
{
    Q_OBJECT

public:
    TFormywdyskgl();
    ~TFormywdyskgl() override;

    QRadioButton *rbb1;             // 所有
    QRadioButton *rbb2;             // 已付清
    QRadioButton *rbb3;             // 未付清
    QLabel *Label7;
    QPushButton *spSkinButton9;     // 新增单个收款
    QPushButton *spSkinButton14;    // 删除收款
    QPushButton *spSkinButton15;    // 导出收款
    QPushButton *spSkinButton16;    // 收款单打印
    QPushButton *spSkinButton17;    // 收款单报表设计
    Report rmkdst;

protected:
    void restrictHeaders(DataSet &headers) override;

private:
    void spSkinButton9Click();
    void spSkinButton14Click();
    void spSkinButton16Click();
    bool hasReceiptRow() const;
};

// The open receivables window; null otherwise.
extern TFormywdyskgl *Formywdyskgl;
