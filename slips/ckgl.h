#pragma once

#include "documents/doclist.h"

// What the slip list lists: the slips of dd_ckhzb with their lines and fees;
// the receivables list starts from it.
DocumentListKind SlipListKind();

// "业务单管理": the stored rent-out slips. 新增 and 修改/重打印 run the slip
// editor TFormxzck; 删除 takes a slip away with its receipts, files, lines and
// fees in one transaction, giving its goods back to stock at each line's
// warehouse, its receipts' amounts back to a member's balance, and reopening
// the reservation it took over. A slip whose goods were put back is deleted
// only after that put-back is cancelled.
class TFormckgl : public DocumentList
{
    Q_OBJECT

public:
    TFormckgl();
    ~TFormckgl() override;

protected:
    void newDocument() override;
    void modifyDocument(const QString &number) override;
    QString deleteRefusal(const QString &number) override;
    void deleteDocument(const QString &number, qlonglong iid) override;
};

// The open slip list; null otherwise.
extern TFormckgl *Formckgl;
