/*
 * Hands a popup to the application's manager, or deletes it when there is none.
 */
#include "app/layout/popup/showpopup.h"

#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"

void showAppPopup(ZTPopup* popup)
{
    AppContext* app = AppContext::get();
    if (app && app->popuper)
        app->popuper->show(popup);
    else
        delete popup;
}
