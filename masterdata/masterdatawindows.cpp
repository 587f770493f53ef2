/*
 * Gives the window registry each list's class name, type and global pointer, so a window can be
 * opened by name alone.
 */
#include "masterdata/masterdatawindows.h"

#include "core/windowregistry.h"
#include "masterdata/gysgl.h"
#include "masterdata/khgl.h"
#include "masterdata/ywygl.h"
#include "masterdata/spgl.h"

void RegisterMasterDataWindows()
{
    WindowRegistry::addChild<TFormkhgl>("TFormkhgl", Formkhgl);
    WindowRegistry::addChild<TFormgysgl>("TFormgysgl", Formgysgl);
    WindowRegistry::addChild<TFormywygl>("TFormywygl", Formywygl);
    WindowRegistry::addChild<TFormspgl>("TFormspgl", Formspgl);
}
