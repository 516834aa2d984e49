#pragma once

// The room video area and the camera list as the main layout holds them, and the views of
// live video for the layout's slots.

#include "layout/display/broadcast.h"
#include "layout/display/ztdisplayselectcam.h"
#include "layout/display/ztdisplaystream.h"

#include <QUrl>

namespace DisplayViews {
// The view of the room video area (the layout's slot "stream").
QUrl streamView();
// The view of the grid of broadcasts (the layout's slot "general").
QUrl gridView();
} // namespace DisplayViews
