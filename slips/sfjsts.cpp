/*
 * Captions the ended-flag dialog and publishes the newest instance globally.
 */
#include "slips/sfjsts.h"

TFormsfjsts *Formsfjsts = nullptr;

TFormsfjsts::TFormsfjsts(QWidget *owner)
    : SlipFlagDialog(QStringLiteral("业务单据是否结束设置"), QStringLiteral("是否结束"), owner)
{
    Formsfjsts = this;
}

TFormsfjsts::~TFormsfjsts()
{
    // A newer dialog's pointer must survive this one's destruction.
    if (Formsfjsts == this)
        Formsfjsts = nullptr;
}
