#pragma once

#include "slips/flagdialog.h"

// "业务单据是否结束设置": the ended flag for the ticked slips.
class TFormsfjsts : public SlipFlagDialog
{
    Q_OBJECT

public:
    explicit TFormsfjsts(QWidget *owner = nullptr);
    ~TFormsfjsts() override;
};

// The dialog while a caller holds it; null otherwise.
extern TFormsfjsts *Formsfjsts;
