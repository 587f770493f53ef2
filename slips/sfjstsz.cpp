/*
 * Captions the settled-flag dialog; construction publishes it globally, destruction withdraws it.
 */
#include "slips/sfjstsz.h"

TFormsfjstsz *Formsfjstsz = nullptr;

TFormsfjstsz::TFormsfjstsz(QWidget *owner)
    : SlipFlagDialog(QStringLiteral("业务单据是否结算设置"), QStringLiteral("是否结算"), owner)
{
    Formsfjstsz = this;
}

TFormsfjstsz::~TFormsfjstsz()
{
    // Clearing unconditionally would drop a later instance's registration.
    if (Formsfjstsz == this)
        Formsfjstsz = nullptr;
}
