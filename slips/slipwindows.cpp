#include "slips/slipwindows.h"

#include "core/windowregistry.h"
#include "slips/ckgl.h"
#include "slips/ckmxcx.h"
#include "slips/dqcx.h"
#include "slips/ywjscx.h"
#include "slips/ywjscxz.h"

void RegisterSlipWindows()
{
    WindowRegistry::addChild<TFormckgl>("TFormckgl", Formckgl);
    WindowRegistry::addChild<TFormckmxcx>("TFormckmxcx", Formckmxcx);
    WindowRegistry::addChild<TFormdqcx>("TFormdqcx", Formdqcx);
    WindowRegistry::addChild<TFormywjscx>("TFormywjscx", Formywjscx);
    WindowRegistry::addChild<TFormywjscxz>("TFormywjscxz", Formywjscxz);
}
