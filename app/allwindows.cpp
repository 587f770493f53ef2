/*
 * Window registration is gathered here as one call per folder, run in sequence, so a new folder's
 * windows need their call added.
 */
#include "app/allwindows.h"

#include "core/corewindows.h"
#include "finance/financewindows.h"
#include "masterdata/masterdatawindows.h"
#include "reservations/reservationwindows.h"
#include "slips/slipwindows.h"
#include "stock/stockwindows.h"

void RegisterAllWindows()
{
    RegisterCoreWindows();
    RegisterMasterDataWindows();
    RegisterSlipWindows();
    RegisterReservationWindows();
    RegisterStockWindows();
    RegisterFinanceWindows();
}
