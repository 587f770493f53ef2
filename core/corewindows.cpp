/*
 * Pairs each class-name string with its form type and global pointer; TFormcssz is added as a
 * dialog, the others as children, two of them placed TopLeft.
 */
#include "core/corewindows.h"

#include "core/cssz.h"
#include "core/user.h"
#include "core/windowregistry.h"
#include "core/xtbf.h"
#include "core/yhsqgl.h"

void RegisterCoreWindows()
{
    WindowRegistry::addDialog<TFormcssz>("TFormcssz", Formcssz);
    WindowRegistry::addChild<TFormxtbf>("TFormxtbf", Formxtbf);
    WindowRegistry::addChild<Tuserfm>("Tuserfm", userfm, WindowRegistry::Placement::TopLeft);
    WindowRegistry::addChild<Tyhsqglfm>("Tyhsqglfm", yhsqglfm, WindowRegistry::Placement::TopLeft);
}
