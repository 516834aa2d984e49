#include "layout/display/views/displayviews.h"

namespace DisplayViews {
QUrl streamView() { return QUrl(QStringLiteral("qrc:/ZT/Display/Views/DisplayStreamView.qml")); }
} // namespace DisplayViews
