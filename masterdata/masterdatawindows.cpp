#include "masterdata/masterdatawindows.h"

#include "core/windowregistry.h"
#include "masterdata/khgl.h"
#include "masterdata/spgl.h"

void RegisterMasterDataWindows()
{
    WindowRegistry::addChild<TFormkhgl>("TFormkhgl", Formkhgl);
    WindowRegistry::addChild<TFormspgl>("TFormspgl", Formspgl);
}
