/*
 * Keeps a process-wide map from player kind to view address; adding a kind again replaces its
 * address, and a reset empties the map.
 */
#include "broadcast-kinds/replayface.h"

#include "core/staticreset.h"

#include <QHash>

namespace {
QHash<QString, QUrl>& kinds()
{
    static QHash<QString, QUrl> k;
    return k;
}
void reset() { kinds().clear(); }
} // namespace

ZT_STATIC_RESET(reset)

namespace ReplayPlayers {
void add(const QString& kind, const QUrl& view) { kinds().insert(kind, view); }
QUrl find(const QString& kind) { return kinds().value(kind); }
} // namespace ReplayPlayers
