#include "reservations/reservationwindows.h"

#include "core/windowregistry.h"
#include "reservations/dcydcx.h"

void RegisterReservationWindows()
{
    WindowRegistry::addDialog<TFormdcydcx>("TFormdcydcx", Formdcydcx);
}
