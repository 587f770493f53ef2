#pragma once

#include "slips/slipstatus.h"

class QRadioButton;

// "业务单据是否结算状态查询": the settled flag of the stored slips. Besides the
// flag, the list is filtered by payment (rbb1 所有, rbb2 已付清 with nothing
// left unpaid, rbb3 未付清); choosing one empties the slip grid until the
// next query. The lists are exported as spreadsheets.
class TFormywjscxz : public SlipStatusList
{
    Q_OBJECT

public:
    TFormywjscxz();
    ~TFormywjscxz() override;

    QRadioButton *rbb1;    // 所有
    QRadioButton *rbb2;    // 已付清
    QRadioButton *rbb3;    // 未付清

protected:
    void restrictStatus(DataSet &headers) const override;
    void exportGrid(DataGrid *grid) override;
};

// The open window; null otherwise.
extern TFormywjscxz *Formywjscxz;
