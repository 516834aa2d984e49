// Users' profiles: their callbacks, the social links a record brings, fans in the own
// broadcast's statistics and the legion page's stars.
#include "app/wiring/wiring_p.h"

#include "app/layout/popup/ztpopuper.h"
#include "broadcast-kinds/broadcaststats.h"
#include "layout/legions/legions.h"
#include "layout/user/profilecallbacks.h"
#include "layout/user/profiles.h"
#include "layout/user/userlists.h"
#include "user/usercallbacks.h"

namespace Wiring {

namespace {
// Keeps the order and skips entries that hold no object: a list of a user, a text and a null
// pointer gives one entry. A value that is not a list gives an empty result.
QList<QObject*> objectsOf(const QVariant& value)
{
    QList<QObject*> out;
    for (const QVariant& v : value.toList())
        if (auto* o = v.value<QObject*>())
            out.append(o);
    return out;
}

// A user list made by class: its title and, when the opener has them, its users; the
// navigator's loaded items fill it later.
template<class Popup>
void registerUserList(const char* className)
{
    // The target has two functions: the first makes the popup from the opener's fields, the second
    // replaces its users when loaded items arrive.
    PopUpNavigator::registerTarget(QString::fromLatin1(className),
                                   {[](const QVariantMap& fields) -> ZTPopup* {
                                        return withApp([&fields](ZT* a) -> ZTPopup* {
                                            auto* popup = new Popup(a->popuper);
                                            // Tested by key, not by value: a missing title or user
                                            // list leaves the popup's own state alone, while an
                                            // empty list that was passed is still set.
                                            if (fields.contains(QStringLiteral("title")))
                                                popup->setTitle(fields.value(QStringLiteral("title")).toString());
                                            if (fields.contains(QStringLiteral("users")))
                                                popup->setUsers(objectsOf(fields.value(QStringLiteral("users"))));
                                            return popup;
                                        });
                                    },
                                    [](ZTPopup* popup, const QList<QObject*>& items) {
        // The navigator hands over the base type, so the cast makes sure items go only to the
        // class registered under this name.
        if (auto* p = qobject_cast<Popup*>(popup))
            p->setUsers(items);
                                    }});
}
} // namespace

// The stars part depends on UserCallbacks having been registered before; without it that
// connection is skipped and the rest still works.
void installProfiles(ZT* app)
{
    auto* profiles = addHandler(app, new ProfileCallbacks(app));
    // The application is the context object, so Qt drops these connections when it is destroyed.
    QObject::connect(profiles, &ProfileCallbacks::fanAdded, app, &PopUpBroadcatStats::fanAdded);
    QObject::connect(profiles, &ProfileCallbacks::fanRemoved, app, &PopUpBroadcatStats::fanRemoved);

    ZTUser::socialLinksReceived = &SocialLinks::AddLinks;

    registerUserList<PopUpUsersInRoom>("PopUpUsersInRoom");
    registerUserList<PopUpInviteUsers>("PopUpInviteUsers");
    registerPopup<PopUpUserList>("PopUpUserList");
    registerPopup<PopUpSelectUser>("PopUpSelectUser");

    if (auto* u = handlerOf<UserCallbacks>(app, "setStars")) {
        QObject::connect(u, &UserCallbacks::starsChanged, app, [](const QString& id, int stars) {
            withApp([&](ZT* a) {
                // Stars reach the page only while the own profile is the current popup and its
                // legions part exists and is initialized. In other cases the change is not stored
                // here.
                if (auto* p = qobject_cast<PopUpMeUserInfo*>(a->popuper->currentPopup());
                    p && p->legions && p->legions->initialized)
                    p->legions->setStars(id, stars);
            });
        });
    }
}

} // namespace Wiring
