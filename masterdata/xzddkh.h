#pragma once

#include "masterdata/mastereditor.h"

class DataSet;
class QComboBox;
class QLineEdit;

// "编辑客户资料": adds a customer to dd_khmcb or changes one, with the member
// fields beside the shared ones (see MasterEditor for how callers set it up;
// the list's 修改客户 fills it with fillFrom(row, true), the lookup's 修改 with
// fillFrom(row, false)). Every save re-opens qkhcx with its statement.
class TFormxzddkh : public MasterEditor
{
    Q_OBJECT

public:
    explicit TFormxzddkh(QWidget *owner = nullptr);
    ~TFormxzddkh() override;

    QComboBox *cbfy;           // 是否会员: 是, 否
    QComboBox *cbfydj;         // 会员等级, from dd_fydjb
    QLineEdit *ezk;            // 打几折, read-only; 10 is no discount
    QLineEdit *Edit10;         // points, not displayed

    // Empties the fields, discount "10", no member choice, grades read anew.
    // The category stays.
    void ini() override;
    // The fields of the current row of `row` (qkhcx); the member fields only
    // when asked.
    void fillFrom(const DataSet &row, bool memberFields);
    // Without the member fields, as the lookup's 修改 fills it.
    void fillFrom(const DataSet &row) override { fillFrom(row, false); }

protected:
    bool checkFields() override;
    void prepare(MasterRecordSave &record) override;

private:
    void cbfydjChange();

    bool m_pointsLoaded = false;
};

// The editor while a caller holds it; null otherwise.
extern TFormxzddkh *Formxzddkh;
