#include "slips/slipwindows.h"

#include "core/windowregistry.h"
#include "slips/ckgl.h"

void RegisterSlipWindows()
{
    WindowRegistry::addChild<TFormckgl>("TFormckgl", Formckgl);
}
