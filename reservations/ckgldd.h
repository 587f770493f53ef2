#pragma once

#include "documents/doclist.h"

// "客户产品预定管理": the stored reservations. 新增 and 修改/重打印 run the
// reservation editor TFormxzckdd, which also prints them; 删除 takes a
// reservation away with its files, lines and fees in one transaction, also
// one a slip took over (the slip keeps the number). A reservation touches
// neither stock nor receipts.
class TFormckgldd : public DocumentList
{
    Q_OBJECT

public:
    TFormckgldd();
    ~TFormckgldd() override;

protected:
    void newDocument() override;
    void modifyDocument(const QString &number) override;
    void deleteDocument(const QString &number, qlonglong iid) override;
};

// The open reservation list; null otherwise.
extern TFormckgldd *Formckgldd;
