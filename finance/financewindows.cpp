/*
 * Ties four finance windows to the class-name strings they are opened by, passing the global
 * pointer of each window along with its name.
 */
#include "finance/financewindows.h"

#include "core/windowregistry.h"
#include "finance/fydjgl.h"
#include "finance/khyecx.h"
#include "finance/ykczcx.h"
#include "finance/ywdyskgl.h"

void RegisterFinanceWindows()
{
    WindowRegistry::addChild<TFormywdyskgl>("TFormywdyskgl", Formywdyskgl);
    WindowRegistry::addChild<TFormfydjgl>("TFormfydjgl", Formfydjgl);
    WindowRegistry::addChild<TFormykczcx>("TFormykczcx", Formykczcx);
    WindowRegistry::addChild<TFormkhyecx>("TFormkhyecx", Formkhyecx);
}
