#include "slips/slipwindows.h"

#include "core/dbware.h"
#include "core/windowregistry.h"
#include "masterdata/command.h"
#include "slips/xzgk.h"

void RegisterSlipWindows()
{
    // Until the slip list is there, 租赁业务管理 writes a new slip at once, as
    // the list's 新增 does.
    WindowRegistry::Entry entry = WindowRegistry::entryFor(Formxzck, true, WindowRegistry::Placement::Maximized);
    entry.create = [](QWidget *owner) -> QWidget * {
        EditingReservation = false;
        Formxzck = new TFormxzck(owner);
        RunCommand(Formxzck, [] { Formxzck->ini(); });
        return Formxzck;
    };
    WindowRegistry::add("TFormckgl", entry);
}
