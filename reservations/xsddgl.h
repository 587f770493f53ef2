#pragma once

#include "documents/doclist.h"

// "租赁项目类别管理": the rental categories whose code, name or pinyin
// initials match the search text, and the goods lines of the one clicked.
// 新增 and 修改 run the category editor TFormxzdd; 删除 takes a category
// away with its attached files, lines and the receipts recorded under its
// number, in one transaction; 导出Excel writes the lines shown.
class TFormxsddgl : public DocumentList
{
    Q_OBJECT

public:
    TFormxsddgl();
    ~TFormxsddgl() override;

protected:
    void newDocument() override;
    void modifyDocument(const QString &number) override;
    void deleteDocument(const QString &number, qlonglong iid) override;
};

// The open category list; null otherwise.
extern TFormxsddgl *Formxsddgl;
