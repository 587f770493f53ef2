#pragma once

#include "slips/duelist.h"

// "租赁业务到期查询": the slips not ended whose rental has run out, as the
// main window selected them into qdqcx.
class TFormdqcx : public DueList
{
    Q_OBJECT

public:
    TFormdqcx();
    ~TFormdqcx() override;
};

// The open due-rental list; null otherwise.
extern TFormdqcx *Formdqcx;
