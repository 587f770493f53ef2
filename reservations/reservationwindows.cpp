/*
 * Ties four window class names to their types and global pointers; the strings are lookup keys and
 * must match what the openers ask for exactly.
 */
#include "reservations/reservationwindows.h"

#include "core/windowregistry.h"
#include "reservations/ckgldd.h"
#include "reservations/dcydcx.h"
#include "reservations/xsddgl.h"
#include "reservations/yddqcx.h"

void RegisterReservationWindows()
{
    WindowRegistry::addDialog<TFormdcydcx>("TFormdcydcx", Formdcydcx);
    WindowRegistry::addChild<TFormckgldd>("TFormckgldd", Formckgldd);
    WindowRegistry::addChild<TFormyddqcx>("TFormyddqcx", Formyddqcx);
    WindowRegistry::addChild<TFormxsddgl>("TFormxsddgl", Formxsddgl);
}
