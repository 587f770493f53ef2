#pragma once

#include "documents/doclist.h"

class QComboBox;

// "调拨管理": the stored transfers of a date range, by default the last
// seven days, and of one operator unless 操作员 says "所有", with their total
// quantity in sb1. 新增 and 修改 run the transfer editor TFormxzdb; 删除
// takes a transfer away in one transaction, each line's quantity going back
// from its to-warehouse to its from-warehouse.
class TFormdbgl : public DocumentList
{
    Q_OBJECT

public:
    TFormdbgl();
    ~TFormdbgl() override;

    QComboBox *ComboBox2;      // 操作员: "所有" or an operator's name, typed or picked

protected:
    void FormShow() override;
    void restrictHeaders(DataSet &headers) override;
    void newDocument() override;
    void modifyDocument(const QString &number) override;
    void deleteDocument(const QString &number, qlonglong iid) override;
};

// The open transfer list; null otherwise.
extern TFormdbgl *Formdbgl;
