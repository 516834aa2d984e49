#include "layout/user/profilecallbacks.h"

#include "core/appcontext.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/ztchat.h"
#include "layout/user/friends.h"
#include "user/userloadergae.h"
#include "user/ztuserme.h"

void ProfileCallbacks::onAskFriendship(const QVariant& platformId, const QVariant& userId, const QVariant& nick)
{
    PopupFriendshipRequest::onAsk(platformId.toString(), userId.toString(), nick.toString());
}

void ProfileCallbacks::onAddFan(const QVariant& fanId)
{
    const QString id = fanId.toString();
    if (id.isEmpty())
        return;
    UserLoaderGAE::load(id, [id](ZTUser* fan) {
        AppContext* a = AppContext::get();
        if (!fan || !a || !a->me)
            return;
        QVariantMap announced = a->me->ignoreAddFans();
        if (announced.contains(id))
            return;
        // Without a room the fan still counts as announced.
        if (ChatRoom* room = ZTChat::currentRoom())
            room->addFan(fan);
        announced.insert(id, true);
        a->me->setIgnoreAddFans(announced);
    });
    emit fanAdded(id);
}
