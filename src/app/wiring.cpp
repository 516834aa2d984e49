#include "app/wiring.h"

#include "app/preloaderconfig.h"
#include "app/zt.h"
#include "app/ztconfig.h"
#include "layout/chat/ztchat.h"
#include "ui/bitmaploadermanager.h"
#include "ui/uicontext.h"
#include "user/userloadergae.h"
#include "user/ztuser.h"

#include <QPointer>

namespace Wiring {

namespace {
void playIfEnabled(const ZTSoundEffect ZT::*sound)
{
    ZT* app = ZT::app();
    if (app && app->systemSoundsEnabled)
        (app->*sound).play();
}
} // namespace

void install(ZT* app)
{
    if (!app)
        return;

    UiContext::setUserLoader([](const QString& id, QObject* context, std::function<void(QObject*)> done) {
        // The directory answers after a batch; a widget gone by then hears nothing.
        QPointer<QObject> guard(context);
        const bool guarded = context != nullptr;
        UserLoaderGAE::load(id, [guard, guarded, done = std::move(done)](ZTUser* user) {
            if (guarded && !guard)
                return;
            done(user);
        });
    });
    // Read at each use: the server's init replaces the moderators and the crown holders.
    UiContext::setModeratorKind([](const QString& id) {
        ZT* a = ZT::app();
        return a ? a->moderators.value(id, 0) : 0;
    });
    UiContext::setCrownIds(
        [] {
            ZT* a = ZT::app();
            return a ? a->config->queenId() : QString();
        },
        [] {
            ZT* a = ZT::app();
            return a ? a->config->kingId() : QString();
        });
    UiContext::setErrorSink([](const QString& text) { ZT::setLastError(text); });

    // Local-test pictures stay off: the client never switches that flag on.
    BitmapLoaderManager::setGaeUrl(PreloaderConfig::GAE_URL);

    QObject::connect(ZTChat::notifier(), &ZTChat::privateSound, app, [] { playIfEnabled(&ZT::soundPrivateMessage); });
    QObject::connect(ZTChat::notifier(), &ZTChat::publicSound, app, [] { playIfEnabled(&ZT::soundPublicMessage); });
}

} // namespace Wiring
