/*
 * Registers three slip windows as child windows, each under its class name and with its form
 * variable.
 */
#include "slips/slipwindows.h"

#include "core/windowregistry.h"
#include "slips/ckgl.h"
#include "slips/ywjscx.h"
#include "slips/ywjscxz.h"

void RegisterSlipWindows()
{
    WindowRegistry::addChild<TFormckgl>("TFormckgl", Formckgl);
    WindowRegistry::addChild<TFormywjscx>("TFormywjscx", Formywjscx);
    WindowRegistry::addChild<TFormywjscxz>("TFormywjscxz", Formywjscxz);
}
