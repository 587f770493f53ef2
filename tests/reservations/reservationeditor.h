#pragma once

// The reservation editor on the screen as its list opens it for a new
// reservation.

#include "core/dbware.h"
#include "reservations/xzgkdd.h"

#include <QTest>

namespace ReservationTest {

struct ReservationEditor
{
    TFormxzckdd form;

    ReservationEditor()
    {
        EditingReservation = true;
        form.ini();
        form.show();
        form.activateWindow();
        if (!QTest::qWaitForWindowActive(&form))
            qWarning("the reservation editor did not become active");
    }
};

}
