#pragma once

// The client with a scripted chat link (remote calls recorded, answered by the test), a
// scripted cloud API (ScriptedNam) and the frame clock driven by hand: virtual time moves
// only with Timers::advance, and a frame runs only on frame().

#include "../session/sessionfixture.h"

#include "app/layout/popup/ztpopuper.h"
#include "core/jsonapi.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/messagerender.h"
#include "layout/chat/ztchat.h"
#include "core/preloaderconfig.h"
#include "platform/clock/frameclock.h"
#include "programme/tvorders.h"
#include "programme/tvservices.h"
#include "support/scriptednam.h"
#include "utils/str.h"

#include <QPointer>
#include <memory>

struct OrdersFixture : SessionFixture
{
    std::unique_ptr<ScriptedNam> nam;
    QList<QPointer<ChatRoom>> rooms; // deleted once the registry has let go of them

    static QString seller() { return uid(2); }
    static QString buyer() { return uid(3); }

    void setUp()
    {
        SessionFixture::setUp();
        FrameClock::instance()->stop();
        nam = std::make_unique<ScriptedNam>();
        JSONAPI::setNetwork(nam.get());
        chat->succeed();
        directory->succeed();
        chat->calls.clear();
        logInAs(uid(1), 1000);
        zt->config->setInstId("s2");
        // The lines of orders and tips, as the chat's texts word them.
        Str::setBundle("en", {{"user_ordered", "%user% ordered %link%"},
                              {"user_canceled_order", "%user% cancelled %link%"},
                              {"received_tips_from_p", "tips"}});
        Str::setLocaleChain({"en"});
    }
    void tearDown()
    {
        SessionFixture::tearDown();
        JSONAPI::setNetwork(nullptr);
        nam.reset();
        for (const auto& r : rooms)
            delete r;
        rooms.clear();
    }

    // A room in the registry; `current` selects it.
    ChatRoom* room(const QString& id, bool current = false)
    {
        auto* r = new ChatRoom(id, id);
        rooms << r;
        ZTChat::addRoom(r);
        if (current)
            ZTChat::selectRoom(id);
        return r;
    }
    // A room's lines: nicks as "@nick", links as "<text>", the rest as it reads.
    static QStringList lines(const ChatRoom* room)
    {
        QStringList out;
        for (const MessageRender* line : room->lines()) {
            QString text;
            for (const SmartElement& e : line->elements()) {
                if (e.isPicture())
                    continue;
                if (e.action == SmartElement::UserActions)
                    text += "@" + e.text;
                else if (e.kind == SmartElement::Link)
                    text += "<" + e.text + ">";
                else
                    text += e.text;
            }
            out << text.simplified();
        }
        return out;
    }

    ZTPopup* shown() const { return zt->popuper->currentPopup(); }
    template<class T>
    T* shownAs() const
    {
        return qobject_cast<T*>(shown());
    }
    void frame() { FrameClock::instance()->tick(); }
    // Time passes, then a frame runs.
    void after(qint64 ms)
    {
        Timers::advance(ms);
        frame();
    }

    // The user online, with a nick, loaded in full.
    static ZTUser* person(const QString& id, const QString& nick, bool online = true)
    {
        ZTUser* u = PoolUsers::getUserById(id);
        u->setNick(nick);
        u->setOnline(online);
        u->setIsFullInfo(true);
        return u;
    }
    // A service object as "get_tvservice" gives it.
    static QByteArray serviceJson(const QString& title, int price, const QString& sellerId)
    {
        return QStringLiteral(R"({"title":"%1","price":%2,"seller":{"id":"%3"}})").arg(title).arg(price).arg(sellerId).toUtf8();
    }
    QList<RecordingLink::Call> sent(const QString& name) const { return chat->callsNamed(name); }
};
