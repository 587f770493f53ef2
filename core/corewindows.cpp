#include "core/corewindows.h"

#include "core/cssz.h"
#include "core/windowregistry.h"
#include "core/xtbf.h"

void RegisterCoreWindows()
{
    WindowRegistry::addDialog<TFormcssz>("TFormcssz", Formcssz);
    WindowRegistry::addChild<TFormxtbf>("TFormxtbf", Formxtbf);
}
