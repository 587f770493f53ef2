#include "finance/financewindows.h"

#include "core/windowregistry.h"
#include "finance/ywdyskgl.h"

void RegisterFinanceWindows()
{
    WindowRegistry::addChild<TFormywdyskgl>("TFormywdyskgl", Formywdyskgl);
}
