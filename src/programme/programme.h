#pragma once

// Show programme, paid services and news feed: the interface the frame uses. Each part
// lives in its own header.

#include "programme/newspage.h"
#include "programme/programmepage.h"
#include "programme/showpopups.h"
#include "programme/tips.h"
#include "programme/tvorders.h"
#include "programme/tvservicemodel.h"
#include "programme/tvservices.h"
#include "programme/tvshowmodel.h"
#include "user/ztuser.h"
