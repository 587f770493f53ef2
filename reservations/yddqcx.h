#pragma once

#include "slips/duelist.h"

// "产品预定日到了提醒": the reservations not taken over whose planned start
// has come, as the main window selected them into qyddqcx.
class TFormyddqcx : public DueList
{
    Q_OBJECT

public:
    TFormyddqcx();
    ~TFormyddqcx() override;
};

// The open due-reservation list; null otherwise.
extern TFormyddqcx *Formyddqcx;
