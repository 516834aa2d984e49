// Legions: their callbacks and the records a user's own record names.
#include "app/wiring/wiring_p.h"

#include "layout/legions/legioncallbacks.h"
#include "layout/legions/legionmodel.h"
#include "user/ztuser.h"

namespace Wiring {

void installLegions(ZT* app)
{
    addHandler(app, new LegionCallbacks(app));
    ZTUser::legionFromGAE = [](const QString& id) -> QObject* { return LegionModel::loadFromGAE(id); };
    ZTUser::legionFromFMS = [](const QVariantMap& legion) -> QObject* { return LegionModel::createFromFMS(legion); };
}

} // namespace Wiring
