#pragma once

#include "masterdata/masterlookup.h"

#include <functional>

class DataSet;

// "客户资料查询": the customer lookup over qkhcx, with the customer category
// tree. Its own search (查询) finds the code by its beginning and the name,
// pinyin initials or phone anywhere, members only when esffy holds "是". 新增
// and 修改 are hidden unless the caller shows them; they run the customer
// editor, whose saves re-open qkhcx.
class TFormdckhtqb : public PartyLookupDialog
{
    Q_OBJECT

public:
    explicit TFormdckhtqb(QWidget *owner = nullptr);
    ~TFormdckhtqb() override;

    QString esffy;          // member filter of 查询; empty: everyone

protected:
    void search() override;
    std::unique_ptr<MasterEditor> createEditor() override;
};

// The dialog while a caller holds it; null otherwise.
extern TFormdckhtqb *Formdckhtqb;

// The callers' customer searches. The editors find the text at the beginning
// of the code and anywhere in the name and pinyin initials; the list filters
// only at the beginning of all three.
enum class CustomerMatch { Editor, ListFilter };

// The search-first pick of a customer by the text of a customer field: no
// customer found ends it, a single one is taken at once, several are offered
// in the customer lookup, owned by `owner`. `take` reads the customer from
// the current row of qkhcx, which is closed afterwards.
LookupOutcome LookUpCustomer(const QString &text, CustomerMatch match, QWidget *owner,
                             const std::function<void(const DataSet &)> &take);

// The search-first pick of a member (sffy "是"): the code by its beginning,
// the name, pinyin initials or phone anywhere; several members are offered in
// the customer lookup, whose own searches keep to members.
LookupOutcome LookUpMember(const QString &text, QWidget *owner, const std::function<void(const DataSet &)> &take);

// "先添加客户": every customer in the lookup, with 新增 and 修改, so that the
// operator may add or change a customer before choosing one.
LookupOutcome ChooseOrAddCustomer(QWidget *owner, const std::function<void(const DataSet &)> &take);
