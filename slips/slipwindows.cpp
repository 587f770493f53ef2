#include "slips/slipwindows.h"

#include "core/windowregistry.h"
#include "slips/ckgl.h"
#include "slips/ckmxcx.h"
#include "slips/dqcx.h"

void RegisterSlipWindows()
{
    WindowRegistry::addChild<TFormckgl>("TFormckgl", Formckgl);
    WindowRegistry::addChild<TFormckmxcx>("TFormckmxcx", Formckmxcx);
    WindowRegistry::addChild<TFormdqcx>("TFormdqcx", Formdqcx);
}
