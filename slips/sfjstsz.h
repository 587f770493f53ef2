#pragma once

#include "slips/flagdialog.h"

// "业务单据是否结算设置": the settled flag for the ticked slips.
class TFormsfjstsz : public SlipFlagDialog
{
    Q_OBJECT

public:
    explicit TFormsfjstsz(QWidget *owner = nullptr);
    ~TFormsfjstsz() override;
};

// The dialog while a caller holds it; null otherwise.
extern TFormsfjstsz *Formsfjstsz;
