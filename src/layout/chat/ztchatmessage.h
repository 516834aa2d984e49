#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariant>
#include <functional>
#include <limits>

#include "user/ztuser.h"

// One line of a chat room as a record: a user's public or private message, a shout to all
// chats, or an event line (bans, presents, punishments, game results, enchantments, notices).
// Built from the chat server's message object (createFromFMS) or by hand for the lines the
// client makes itself; the room it is added to renders it (MessageRender) and owns it then.
//
//   ZTChatMessage* m = ZTChatMessage::createFromFMS(object, from, to); // "msgType" missing or 0: NORMAL
//   m->messageId();   // "1735189200123": the server's time, the id edits and removals name
//   m->isDeletable(); // whether the own user may remove it
//
// The text always passes the application's text filter (control characters, line breaks and
// special spaces go). `time` is unset (NaN) on lines the client builds for itself.
class ZTChatMessage : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* from READ fromObject CONSTANT)
    Q_PROPERTY(QObject* to READ toObject CONSTANT)
    Q_PROPERTY(QString text MEMBER text NOTIFY textChanged)
    Q_PROPERTY(int type MEMBER type NOTIFY changed)
    Q_PROPERTY(bool isPriv MEMBER isPriv NOTIFY changed)
    Q_PROPERTY(QString roomid MEMBER roomid NOTIFY changed)
    Q_PROPERTY(QVariant options MEMBER options NOTIFY changed)
    Q_PROPERTY(double time MEMBER time NOTIFY timeChanged)
    Q_PROPERTY(QString messageId READ messageId NOTIFY timeChanged)
    Q_PROPERTY(bool isDeletable READ isDeletable NOTIFY changed)
public:
    // The kinds of line; `type` holds one of them, or a value the server sent that is not
    // here (0 is the weekly-top line), which stays as it came.
    enum Type {
        NORMAL = 1, // a user's message, public or private
        BAN = 2, // a user was banned
        PRESENT = 3, // a present was given
        PLUS_5 = 4, // a template line
        QUEST = 5, // a template line
        PENALTY = 6, // a punishment
        CASINO_WIN = 7, // a casino win
        BIG = 8, // a shout to all chats
        SEARCH_WIN = 9, // a template line
        MSG_VICTORINA_QUEST = 10, // a quiz question
        MSG_VICTORINA_WIN = 11, // a quiz answer won
        REC = 13, // a reputation change
        CHANGE_REC = 14, // the own recommendation count changed
        MSG_ADD_STAKE_MODER = 15, // a template line
        MSG_POLICE = 16, // a template line
        MSG_START_EFFECT = 17, // an enchantment was cast on the own user
        MSG_END_EFFECT = 18, // the own enchantment ended
        MSG_SYSTEM = 19, // a system notice, from a template
        MSG_PRESENT_PET = 20, // a pet was given as a present
        MSG_FEED_PET = 21, // a pet was fed
        MSG_VICTORINA_CHEAT = 22, // a quiz won by cheating
        MINUS_5 = 24, // a template line
        ROUND_WIN = 25, // a room round was won
        ROUND_VOTES_COLLECTED = 26, // a template line
    };
    Q_ENUM(Type)
    static inline const QString UNKNOWN_NICK = QStringLiteral("00000000000");

    explicit ZTChatMessage(ZTUser* from = nullptr, const QString& text = {}, QObject* parent = nullptr);

    static ZTChatMessage* createFromFMS(const QVariantMap& object, ZTUser* from, ZTUser* to);
    // The application's text filter (TextFilter::restrict).
    static QString restrict(const QString& text);

    // The enchantment record of a server enchantment object (EffectModel: "from", "slot"
    // with "template", "rodTitle", "title", "time"); the enchantments subsystem installs it.
    // Without it a message keeps no enchantment.
    static std::function<QObject*(const QVariantMap& effect, QObject* parent)> effectFromFMS;

    // A time for a line the client stamps itself (the echo of a sent message): the server
    // time, moved on by a millisecond when the last stamp already had it, so no two stamps
    // share an id and every id stays a whole number of milliseconds.
    static double stampTime(qint64 serverTime);

    // The id: the server time as decimal text; empty while the time is unset.
    QString messageId() const;
    bool isDeletable() const;
    ZTUser* sender() const { return from.data(); }
    ZTUser* addressee() const { return to.data(); }

    QPointer<ZTUser> from;
    QPointer<ZTUser> to;
    QVariant pet; // a pet record (QObject*) a system line is about
    QString text;
    int type = NORMAL;
    bool isPriv = false;
    QString roomid;
    QVariant options;
    QVariant effect; // the enchantment record (QObject*), see effectFromFMS
    double time = std::numeric_limits<double>::quiet_NaN();
    QString ip;

    // The setters that tell views: an edit and the server's time of a sent echo.
    void setText(const QString& t);
    void setTime(double t);

    static void reset();

signals:
    void textChanged();
    void timeChanged();
    void changed(); // the other fields, when QML writes them

private:
    QObject* fromObject() const;
    QObject* toObject() const;
};

// Room ids.
class ZTChatRoomId
{
public:
    static inline const QString GENERAL_CHAT_RU = QStringLiteral("GEN_ru");
    static inline const QString BAN = QStringLiteral("-2");
    static inline const QString FAME_HALL = QStringLiteral("-4");
    static inline const QString EMPTY = QStringLiteral("empty");
};
