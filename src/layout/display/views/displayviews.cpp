/*
 * Both functions only build addresses into the compiled-in Qt resources; loading the QML is left
 * to the caller.
 */
#include "layout/display/views/displayviews.h"

namespace DisplayViews {
QUrl streamView() { return QUrl(QStringLiteral("qrc:/ZT/Display/Views/DisplayStreamView.qml")); }
QUrl gridView() { return QUrl(QStringLiteral("qrc:/ZT/Display/Views/DisplaySelectCam.qml")); }
} // namespace DisplayViews
