#include "core/corewindows.h"

#include "core/user.h"
#include "core/windowregistry.h"
#include "core/yhsqgl.h"

void RegisterCoreWindows()
{
    WindowRegistry::addChild<Tuserfm>("Tuserfm", userfm, WindowRegistry::Placement::TopLeft);
    WindowRegistry::addChild<Tyhsqglfm>("Tyhsqglfm", yhsqglfm, WindowRegistry::Placement::TopLeft);
}
