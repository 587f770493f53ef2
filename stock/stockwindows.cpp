/*
 * Ties each of the four window class names to its form type and its global form pointer in the
 * window registry.
 */
#include "stock/stockwindows.h"

#include "core/windowregistry.h"
#include "stock/ckmcgl.h"
#include "stock/dbgl.h"
#include "stock/kccxr.h"
#include "stock/rkgl.h"

void RegisterStockWindows()
{
    WindowRegistry::addChild<TFormckmcgl>("TFormckmcgl", Formckmcgl);
    WindowRegistry::addChild<TFormdbgl>("TFormdbgl", Formdbgl);
    WindowRegistry::addChild<TFormkccxr>("TFormkccxr", Formkccxr);
    WindowRegistry::addChild<TFormrkgl>("TFormrkgl", Formrkgl);
}
