#pragma once

#include "documents/doclist.h"

// "产品入库管理": the stored stock-ins. 新增 and 修改/重打印 run the stock-in
// editor TFormxzrk; 删除 takes a stock-in away with the money rows booked
// against its number in one transaction, taking each line's quantity back
// from the stock of its own warehouse.
class TFormrkgl : public DocumentList
{
    Q_OBJECT

public:
    TFormrkgl();
    ~TFormrkgl() override;

protected:
    void newDocument() override;
    void modifyDocument(const QString &number) override;
    void deleteDocument(const QString &number, qlonglong iid) override;
};

// The open stock-in list; null otherwise.
extern TFormrkgl *Formrkgl;
