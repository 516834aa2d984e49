#pragma once

// The games tests' client: fake links, the own user "Me" logged in, another user "Ann",
// texts that show every argument's place, and the own room registered and current.

#include "game/gamecallbacks.h"
#include "game/ztgamemodel.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/ztchatmessage.h"
#include "layout/display/ztdisplaystream.h"
#include "unit/session/sessionfixture.h"

struct GameFixture : SessionFixture
{
    ZTUserMe* me = nullptr;
    ZTUser* ann = nullptr;
    ChatRoom* room = nullptr;

    void start()
    {
        setUp();
        chat->connected = true;
        Str::setBundle("en", {{"city_game_rules", "R[{0}]"},
                              {"city_game_any_city", "ANY"},
                              {"city_game_letter_city", "L[{0}|{1}]"},
                              {"city_game_next_letter", "N[{0}|{1}|{2}|{3}]"},
                              {"city_game_dublicate", "D[{0}]"},
                              {"city_game_victory", "V[{0}|{1}|{2}|{3}]"},
                              {"city_game_no_money", "no money"},
                              {"of_fame", "fame"}});
        Str::setLocaleChain({"en"});
        me = logInAs(uid(1));
        me->setNick("Me");
        ann = PoolUsers::getUserById(uid(2));
        ann->setNick("Ann");
    }
    void stop()
    {
        ZTDisplayStream::ownerUser = nullptr;
        tearDown();
    }

    // The room of a user, registered and (unless told otherwise) current.
    ChatRoom* openRoom(const QString& id, bool current = true)
    {
        auto* r = new ChatRoom(id, "room");
        ZTChat::addRoom(r);
        if (current)
            ZTChat::selectRoom(id);
        return r;
    }

    static QStringList texts(ChatRoom* r)
    {
        QStringList out;
        for (ZTChatMessage* m : r->messages())
            if (m->type == ZTChatMessage::MSG_SYSTEM)
                out << m->text;
        return out;
    }
};
