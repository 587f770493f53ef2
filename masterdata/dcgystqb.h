#pragma once

#include "masterdata/masterlookup.h"

#include <functional>

class DataSet;

// "供货商信息": the supplier lookup over qkhcx holding supplier rows, with the
// supplier category tree. Its own search (查询) finds the code, the name or
// the pinyin initials by their beginning. 新增 and 修改 are hidden unless the
// caller shows them; they run the supplier editor, whose saves re-open the
// supplier list's qgyscx, not this dialog's rows.
class TFormdcgystqb : public PartyLookupDialog
{
    Q_OBJECT

public:
    explicit TFormdcgystqb(QWidget *owner = nullptr);
    ~TFormdcgystqb() override;

protected:
    void search() override;
    std::unique_ptr<MasterEditor> createEditor() override;
};

// The dialog while a caller holds it; null otherwise.
extern TFormdcgystqb *Formdcgystqb;

// The search-first pick of a supplier by the text of a supplier field: the
// code, name or pinyin initials that begin with the text. No supplier found
// ends it, a single one is taken at once, several are offered in the supplier
// lookup, owned by `owner`. `take` reads the supplier (gysbh, gysmc, lxr,
// lxdh, gysdz) from the current row of qkhcx, which is closed afterwards.
LookupOutcome LookUpSupplier(const QString &text, QWidget *owner, const std::function<void(const DataSet &)> &take);

// "先添加供货商": every supplier in the lookup, with 新增 and 修改.
LookupOutcome ChooseOrAddSupplier(QWidget *owner, const std::function<void(const DataSet &)> &take);
