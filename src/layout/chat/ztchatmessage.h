#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariant>
#include <limits>

#include "user/ztuser.h"

// One line of a chat room: a user's message or an event line.
class ZTChatMessage : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* from READ fromObject CONSTANT)
    Q_PROPERTY(QObject* to READ toObject CONSTANT)
    Q_PROPERTY(QString text MEMBER text NOTIFY changed)
    Q_PROPERTY(int type MEMBER type NOTIFY changed)
    Q_PROPERTY(bool isPriv MEMBER isPriv NOTIFY changed)
    Q_PROPERTY(QString roomid MEMBER roomid NOTIFY changed)
    Q_PROPERTY(QVariant options MEMBER options NOTIFY changed)
    Q_PROPERTY(double time MEMBER time NOTIFY changed)
public:
    static constexpr int NORMAL = 1;
    static constexpr int BAN = 2;
    static constexpr int PRESENT = 3;
    static constexpr int PLUS_5 = 4;
    static constexpr int QUEST = 5;
    static constexpr int PENALTY = 6;
    static constexpr int CASINO_WIN = 7;
    static constexpr int BIG = 8;
    static constexpr int SEARCH_WIN = 9;
    static constexpr int MSG_VICTORINA_QUEST = 10;
    static constexpr int MSG_VICTORINA_WIN = 11;
    static constexpr int REC = 13;
    static constexpr int CHANGE_REC = 14;
    static constexpr int MSG_ADD_STAKE_MODER = 15;
    static constexpr int MSG_POLICE = 16;
    static constexpr int MSG_START_EFFECT = 17;
    static constexpr int MSG_END_EFFECT = 18;
    static constexpr int MSG_SYSTEM = 19;
    static constexpr int MSG_PRESENT_PET = 20;
    static constexpr int MSG_FEED_PET = 21;
    static constexpr int MSG_VICTORINA_CHEAT = 22;
    static constexpr int MINUS_5 = 24;
    static constexpr int ROUND_WIN = 25;
    static constexpr int ROUND_VOTES_COLLECTED = 26;
    static inline const QString UNKNOWN_NICK = QStringLiteral("00000000000");

    explicit ZTChatMessage(ZTUser* from = nullptr, const QString& text = {}, QObject* parent = nullptr);

    static ZTChatMessage* createFromFMS(const QVariantMap& object, ZTUser* from, ZTUser* to);
    // The application's text filter (TextFilter::restrict).
    static QString restrict(const QString& text);

    // The id: the server time as decimal text.
    QString messageId() const;

    QPointer<ZTUser> from;
    QPointer<ZTUser> to;
    QVariant pet;
    QString text;
    int type = NORMAL;
    bool isPriv = false;
    QString roomid;
    QVariant options;
    QVariant effect;
    double time = std::numeric_limits<double>::quiet_NaN();
    QString ip;

    void setTime(double t);

signals:
    void changed();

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
};
