#include "masterdata/masterdatawindows.h"

#include "core/windowregistry.h"
#include "masterdata/khgl.h"

void RegisterMasterDataWindows()
{
    WindowRegistry::addChild<TFormkhgl>("TFormkhgl", Formkhgl);
}
