#pragma once

#include "app/layout/popup/ztpopuper.h"
#include "app/navigator/popupnavigator.h"
#include "app/zt.h"
#include "translator/callbackrouter.h"
#include "translator/zttranslator.h"

#include <QVariant>
#include <type_traits>
#include <utility>

// What the feature installs share: the application object a hook runs on, the handler of
// server calls a feature registers, and popups made by class name.
namespace Wiring {

// Runs `f` on the application object; a hook called when there is none does nothing and
// answers the empty value of its type.
template<class F>
auto withApp(F&& f) -> decltype(f(std::declval<ZT*>()))
{
    using R = decltype(f(std::declval<ZT*>()));
    ZT* a = ZT::app();
    if constexpr (std::is_void_v<R>) {
        if (a)
            f(a);
    } else {
        return a ? f(a) : R{};
    }
}

// Adds a feature's handler of server calls to the session's router; a name claimed twice is
// a build mistake and stops the start. Returns the handler for the feature's connections.
template<class Handler>
Handler* addHandler(ZT* app, Handler* handler)
{
    QString error;
    if (!app->connector->router()->add(handler, &error))
        qFatal("%s", qPrintable(error));
    return handler;
}

// The handler that claims `name`, as its type: how one feature connects to another's signals.
template<class Handler>
Handler* handlerOf(ZT* app, const char* name)
{
    return qobject_cast<Handler*>(app->connector->router()->handlerOf(QString::fromLatin1(name)));
}

inline QVariant object(QObject* o) { return QVariant::fromValue(o); }

inline void playIfEnabled(const ZTSoundEffect ZT::*sound)
{
    withApp([sound](ZT* a) {
        if (a->systemSoundsEnabled)
            (a->*sound).play();
    });
}

// A popup by class name, its public fields set from the navigator's.
template<class Popup>
PopUpNavigator::Target popupTarget()
{
    return {[](const QVariantMap& fields) -> ZTPopup* {
                return withApp([&fields](ZT* a) -> ZTPopup* {
                    auto* popup = new Popup(a->popuper);
                    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
                        popup->setProperty(it.key().toLatin1().constData(), it.value());
                    return popup;
                });
            },
            {}};
}

template<class Popup>
void registerPopup(const char* className)
{
    PopUpNavigator::registerTarget(QString::fromLatin1(className), popupTarget<Popup>());
}

// One install per feature, called by Wiring::install in this order.
void installFrame(ZT* app);
void installChat(ZT* app);
void installDisplay(ZT* app);
void installBroadcastKinds(ZT* app);
void installSocial(ZT* app);
void installProgramme(ZT* app);
void installPayment(ZT* app);
void installLetters(ZT* app);
void installProfiles(ZT* app);
void installOwnProfile(ZT* app);
void installUserCard(ZT* app);
void installFriends(ZT* app);
void installProfileEditing(ZT* app);
void installPresents(ZT* app);
void installOwnedPresents(ZT* app);
void installEffects(ZT* app);
void installPets(ZT* app);
void installPetShop(ZT* app);
void installLegions(ZT* app);
void installLegionPages(ZT* app);
void installQueen(ZT* app);
void installAchievements(ZT* app);
void installGames(ZT* app);
void installRounds(ZT* app);
void installNetplay(ZT* app);
void installModeration(ZT* app);
void installBans(ZT* app);

} // namespace Wiring
