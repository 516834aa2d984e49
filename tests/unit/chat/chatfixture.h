/*
 * Boots a client whose server links are recorders, so chat tests can send it events and read back
 * the calls it makes without a network. ChatFixture installs the link factory before the client
 * starts, opens the directory link by hand, and then sets texts and users; start() therefore has
 * to run before anything else, and stop() last. Lookups of users wait in the directory recorder
 * until answerDirectory() lets the batch time pass and replies. The two fake records stand in for
 * objects the chat receives from elsewhere, and describe() turns a finished block into one string
 * that a test can compare.
 */
#pragma once

// The client as the chat tests make it: the application object wired as the client wires it,
// the own user "Me" and two others ("Ann", "Bob") loaded in full, texts of our own (so a line
// reads the same whatever the bundle says), and a way to write a block as a short text:
// text runs as they are, pictures as {name}, nick names as @name, other links as <text>,
// icon glyphs as #glyph; elements joined by "|".

#include "core/serverstate.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/messagerender.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "support/clientfixture.h"
#include "support/recordinglink.h"
#include "platform/rtmp/status.h"
#include "ui/smarttext.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"
#include "utils/str.h"
#include "platform/clock/timers.h"

#include <QObject>
#include <QVariantMap>

namespace zt::test {

// An id is always 32 characters long for small numbers: "u" and the number padded with zeros to 31
// digits, so uid(12) is "u", twenty-nine zeros and "12".
inline QString uid(int n) { return QString("u%1").arg(n, 31, 10, QChar('0')); }

// The records that the subsystems of enchantments and pets make; the fields the chat reads.
class EffectFake : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* from MEMBER from)
    Q_PROPERTY(QVariantMap slot MEMBER slot)
public:
    using QObject::QObject;
    // Not owned. As a Qt property it can be read by name from a plain QObject pointer, without
    // knowing this class.
    QObject* from = nullptr;
    QVariantMap slot;
};

// Its properties are read by name, so renaming one breaks the reader without a compile error.
class PetFake : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString type MEMBER type)
    Q_PROPERTY(QString title MEMBER title)
public:
    using QObject::QObject;
    QString type;
    QString title;
};

// Pet records of a server pet object, as the pets subsystem would make them.
inline QObject* petFromFMS(const QVariantMap& o, QObject* parent)
{
    // The parent owns the record. A key missing from the server object becomes an empty string,
    // not an error.
    auto* p = new PetFake(parent);
    p->type = o.value("type").toString();
    p->title = o.value("title").toString();
    return p;
}

inline QVariantMap chatTexts()
{
    // Placeholders are part of what is tested: ban_you_for_free_now puts {1} before {0}, so
    // arguments must be filled in by index and not by position. Trailing blanks, as in
    // turn_you_to_p, count in a comparison too.
    return {
        {"for_p", "%nick% to %nick%:"},
        {"presented_p", "%nick% gives %nick%"},
        {"fame_lowercase_p", "fame {0}"},
        {"fame_lowercase", "fame"},
        {"round_win_message_p", "round won: {0}"},
        {"poured_lowercase_p", "%nick% pours %pet%"},
        {"gave_lowercase_p", "%nick% feeds %pet%"},
        {"msg_feed_pet_p", "+{0} exp"},
        {"pet_quits_his_job_requires_banquet", "quits"},
        {"slaps_your_ass_p", "%nick% slaps you"},
        {"slaps_somebody_ass_p", "%nick% slaps %nick%"},
        {"kick_you_p", "%nick% kicks you"},
        {"kick_somebody_p", "%nick% kicks %nick%"},
        {"flog_you_with_rod_p", "%nick% flogs you"},
        {"flog_somebody_with_rod_p", "%nick% flogs %nick%"},
        {"mix_you_with_mud_p", "%nick% muds you"},
        {"mix_somebody_with_mud_p", "%nick% muds %nick%"},
        {"roll_you_in_asphalt_p", "%nick% rolls you"},
        {"roll_somebody_in_asphalt_p", "%nick% rolls %nick%"},
        {"casino_victory_jackpot_p", "%nick% wins {0} and jackpot {1}"},
        {"casino_victory_p", "%nick% wins {0}"},
        {"victorina_win", "%from% guessed {0}: {1} coins, {2} fame"},
        {"owner_shocked_erudition_and_adds_p", "%nick% adds {0}"},
        {"victorina_win_by_cheat_p", "cheat {0}"},
        {"you_get_of_reputation_p", "bought {0}"},
        {"you_lose_of_reputation_p", "lost {0}"},
        {"praise_you_p", "%nick% praises {0}"},
        {"complain_you_p", "%nick% complains {0}"},
        {"you_get_recommendation_p", "recs +{0} = {1}"},
        {"you_reduce_recommendation_p", "recs {0} = {1}"},
        {"turn_you_to_p", "%nick% turns you into {0} for {1}. "},
        {"remove_paternoster", "lift"},
        {"end_of_spell_p", "{0} is over"},
        {"anon_banned_act_p", "%baner% bans %baned% %time% min %unban%"},
        {"friend_banned_act_p", "friend: %baner% bans %baned% %time% min %unban%"},
        {"idol_banned_act_p", "idol: %baner% bans %baned% %time% min %unban%"},
        {"unban", "bail"},
        {"somebody", "somebody"},
        {"watch", "watch"},
        {"to_present_a_gift", "gift"},
        {"message_is_removed", "removed"},
        {"user_is_your_fan", "%user% is a fan"},
        {"chat_services_list", "%user% sells:"},
        {"to_read", "read"},
        {"new_message_from", "letter from %user% %link%"},
        {"user_ordered", "%user% ordered %link%"},
        {"user_canceled_order", "%user% cancelled %link%"},
        {"received_tips_from_p", "tips"},
        {"user_begins_to_tv_shows_p", "%nick% starts {0}"},
        {"friend_birthday_today", "%nick% today"},
        {"friend_birthday_tomorrow", "%nick% tomorrow"},
        {"your_favorite_game_start", "%user% plays"},
        {"your_favorite_translation_start", "%user% streams"},
        {"your_friend_publish_game", "friend %user% plays "},
        {"your_friend_streaming", "friend %user% streams "},
        {"female_user_clear_chat", "%user% cleared her chat"},
        {"male_user_clear_chat", "%user% cleared his chat"},
        {"somebody_ban_you_for_free_now", "banned {0} min"},
        {"ban_you_for_free_now", "{1} banned {0} min"},
        {"someone_has_turned_you_into", "someone: {0} {1}"},
    };
}

struct ChatFixture
{
    ClientFixture f;
    // Both links are made by the factory when the client asks for them, and these pointers turn
    // null when a link is destroyed.
    QPointer<RecordingLink> chat;
    QPointer<RecordingLink> directory;
    // The three users belong to the client and its pool; the fixture only points at them and never
    // deletes them.
    ZTUserMe* me = nullptr;
    ZTUser* ann = nullptr;
    ZTUser* bob = nullptr;

    void start()
    {
        f.prepare();
        // Has to come before the client starts, since a link made earlier would not be a recorder.
        RecordingLink::installFactory(chat, directory);
        f.make()->start();
        UserLoaderGAE::connection(); // makes the directory link
        // The flag is set before the status goes out, so whoever handles the success event already
        // finds the link connected.
        directory->connected = true;
        emit directory->status(rtmp::Status::make("status", "NetConnection.Connect.Success"));
        // Set after the client's start, so these texts replace whatever was set during it.
        Str::setBundle("en", chatTexts());
        Str::setLocaleChain({"en"});
        me = f.zt->me;
        me->setId(uid(1));
        me->setNick("Me");
        me->setIsFullInfo(true);
        ann = named(2, "Ann");
        bob = named(3, "Bob");
    }
    void stop()
    {
        // The client goes first, while its links can still be used; then the factory is cleared,
        // because it fills this fixture's own pointers and must not outlive them.
        f.resetClient();
        RtmpLink::setFactory({});
    }

    // Answers the directory's pending "loadUsers" after the batch time.
    void answerDirectory(const QMap<QString, QVariantMap>& records = {})
    {
        // Lookups are collected for a while and sent together; without this step there may be no
        // call to answer yet.
        Timers::advance(500);
        const auto pending = directory->callsNamed("loadUsers");
        // Drops every recorded call, not only loadUsers. It happens before the replies, so calls
        // that a reply sets off stay recorded for the next round.
        directory->calls.clear();
        for (const auto& call : pending)
            ClientFixture::answerLoadUsers(call.args, records);
    }

    // The full-info flag makes the user count as loaded without an answer from the directory.
    static ZTUser* named(int n, const QString& nick)
    {
        ZTUser* u = PoolUsers::getUserById(uid(n));
        u->setNick(nick);
        u->setIsFullInfo(true);
        return u;
    }
};

// The order of the checks matters. A mention's text already begins with "@", so it is caught
// before the nick branch, which would add a second one. A glyph is written as the hex code of its
// first character: U+E800 gives "#e800".
inline QString describe(const SmartText& block)
{
    QStringList parts;
    for (const SmartElement& e : block.elements()) {
        // Must precede the picture check, or every nick would bring an extra {name}. Icon, nick
        // Ann, " gives ", nick Bob thus reads "@Ann| gives |@Bob".
        if (e.kind == SmartElement::PictureLink && e.action == SmartElement::UserActions)
            continue; // a nick's icon
        if (e.isPicture())
            parts << "{" + e.text + "}";
        else if (e.format == SmartText::mentionFormat())
            parts << e.text; // a mention: "@" and the nick
        else if (e.action == SmartElement::UserActions)
            parts << "@" + e.text;
        else if (e.kind == SmartElement::Link)
            parts << "<" + e.text + ">";
        else if (e.format && e.format->family() == SmartText::fontelloFamily())
            parts << "#" + QString::number(e.text.at(0).unicode(), 16);
        else
            parts << e.text;
    }
    return parts.join("|");
}

} // namespace zt::test
