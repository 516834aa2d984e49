#pragma once

#include "platform/clock/timers.h"
#include "user/achievementmodel.h"
#include "user/mcinfo.h"
#include "utils/property.h"

#include <QDateTime>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>
#include <functional>


// One user of the service. One record per id for the session (PoolUsers); every field is
// bindable. Filled from chat-server objects (importFromFMS) and directory records
// (importFromGAE), both driven by the field table in ztuser.cpp.
class ZTUser : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("records come from the user pool")
    Q_PROPERTY(QString nick READ nick WRITE setNick NOTIFY nickChanged)
    Q_PROPERTY(bool online READ online WRITE setOnline NOTIFY onlineChanged)
    Q_PROPERTY(int city READ city WRITE setCity NOTIFY cityChanged)
    Q_PROPERTY(int fame READ fame WRITE setFame NOTIFY fameChanged)
    Q_PROPERTY(double bonus_reputation READ bonus_reputation WRITE setBonus_reputation NOTIFY bonus_reputationChanged)
    Q_PROPERTY(double banTime READ banTime WRITE setBanTime NOTIFY banTimeChanged)
    Q_PROPERTY(bool isGuest READ isGuest NOTIFY idChanged)
    Q_PROPERTY(bool admin READ admin NOTIFY idChanged)
    Q_PROPERTY(bool superadmin READ superadmin NOTIFY idChanged)
    ZT_PROPERTY(QString, id, setId)
    ZT_PROPERTY(QString, zelvara_id, setZelvara_id)
    ZT_PROPERTY(bool, sex, setSex, false)
    ZT_PROPERTY(QDateTime, dob, setDob)
    ZT_PROPERTY(QString, avatar, setAvatar)
    ZT_PROPERTY(QString, photo, setPhoto)
    ZT_PROPERTY(QString, cityName, setCityName)
    ZT_PROPERTY(int, country, setCountry, 0)
    ZT_PROPERTY(QString, lang, setLang)
    ZT_PROPERTY(QString, descr, setDescr, QStringLiteral(""))
    ZT_PROPERTY(int, fans, setFans, 0)
    ZT_PROPERTY(int, money, setMoney, 0)
    ZT_PROPERTY(QString, icon, setIcon, QStringLiteral("fame_0"))
    ZT_PROPERTY(int, myrecs, setMyrecs, 0)
    ZT_PROPERTY(int, recs, setRecs, 0)
    ZT_PROPERTY(int, roundNum, setRoundNum, 1)
    ZT_PROPERTY(int, stars, setStars, 0)
    ZT_PROPERTY(QString, legionId, setLegionId)
    ZT_PROPERTY(QObject*, legion, setLegion, nullptr) // the legion's record (LegionModel)
    ZT_PROPERTY(QString, studioTitle, setStudioTitle)
    ZT_PROPERTY(QVariantMap, pets, setPets) // pet id -> the pet's record (PetModel), owned
    ZT_PROPERTY(QVariantMap, appendPresents, setAppendPresents) // present id -> present object
    ZT_PROPERTY(QObject*, game, setGame, nullptr) // the game the user runs in his room (ZTGameModel), owned
    ZT_PROPERTY(int, lock, setLock, 0)
    ZT_PROPERTY(QString, banUserId, setBanUserId)
    ZT_PROPERTY(int, cameraBanTime, setCameraBanTime, 0)
    ZT_PROPERTY(bool, isAnonim, setIsAnonim, false)
    ZT_PROPERTY(bool, isClone, setIsClone, false)
    ZT_PROPERTY(int, isNoClone, setIsNoClone, 0)
    ZT_PROPERTY(QString, mac, setMac)
    ZT_PROPERTY(QString, ip, setIp)
    ZT_PROPERTY(double, et, setEt, 0)
    ZT_PROPERTY(double, pro_expires, setPro_expires, 0)
    ZT_PROPERTY(bool, isPro, setIsPro, false)
    ZT_PROPERTY(bool, pro_invisibility, setPro_invisibility, false)
    ZT_PROPERTY(double, ignore_level, setIgnore_level, 0)
    ZT_PROPERTY(bool, isFriend, setIsFriend, false)
    ZT_PROPERTY(QVariantMap, friends_uids, setFriends_uids)
    ZT_PROPERTY(bool, timeTableExist, setTimeTableExist, false)
    ZT_PROPERTY(bool, paidServicesExist, setPaidServicesExist, false)
    ZT_PROPERTY(MCInfo*, mcInfo, setMcInfo, nullptr)
    ZT_PROPERTY(AchievementModel*, achievements, setAchievements, nullptr)
    ZT_PROPERTY(bool, isFullInfo, setIsFullInfo, false)
    ZT_PROPERTY(qint64, lastActivity, setLastActivity, 0)

public:
    static constexpr bool GIRL = true;
    static constexpr bool BOY = false;
    static constexpr int CLONE_AUTO = 0;
    static constexpr int CLONE = 1;
    static constexpr int CLONE_NO = 2;
    static inline const QString UNKNOWN_NICK = QStringLiteral("00000000000");

    explicit ZTUser(const QString& id = {}, QObject* parent = nullptr);
    ~ZTUser() override;

    static bool isGuestUser(const QString& id);
    static bool isOnline(const QString& id);
    static ZTUser* createFromFMS(const QVariant& value);
    static ZTUser* createFromGAE(const QVariantMap& record, const QString& id);
    static QString getStarTitle(int stars, const QString& userId = {}, const QString& legionId = {});
    static int getStarPrice(int stars);
    static int getUnbanPrice(double seconds);
    static int getAge(const QDateTime& dob);
    static QString getSexAgeStr(bool sex, const QDateTime& dob);
    static QString filterNick(const QString& nick);
    // Whether an avatar address is one of the default pictures (so the nick is shown instead).
    static bool isDefaultAvatar(const QString& url);
    // The reputation bonus of a placed present object; the presents subsystem installs it.
    static std::function<double(const QVariantMap& present)> presentRepBonus;
    // The legion record of an id (loaded from the directory) or of a chat-server object;
    // the legions subsystem installs them.
    static std::function<QObject*(const QString& legionId)> legionFromGAE;
    static std::function<QObject*(const QVariantMap& legion)> legionFromFMS;
    // The game record of a chat-server game object; the games subsystem installs it.
    static std::function<QObject*(const QVariantMap& game)> gameFromFMS;
    // A pet record made from a chat-server pet object; the pets subsystem installs it. The
    // record answers importFromFMS(QVariantMap) and setState(int).
    static std::function<QObject*(const QVariantMap& pet, QObject* parent)> petFromFMS;
    // A directory record's social-network links, for the profiles' cache.
    static std::function<void(const QString& userId, const QVariantMap& links)> socialLinksReceived;

    QString nick() const;
    void setNick(const QString& nick);
    bool online() const;
    void setOnline(bool online);
    int city() const { return m_city; }
    virtual void setCity(int city);
    int fame() const { return m_fame; }
    void setFame(int fame);
    double bonus_reputation() const;
    void setBonus_reputation(double value);
    double banTime() const { return m_banTime; }
    virtual void setBanTime(double seconds);

    bool isGuest() const { return isGuestUser(id()); }
    bool superadmin() const;
    bool admin() const;

    virtual void importFromFMS(const QVariantMap& object, bool full = true);
    virtual void importFromGAE(const QVariantMap& record);

    void loadProfile();
    void loadAchievements(std::function<void()> onLoaded = {});
    // A known pet reads the object again; a new one joins a new map (views bound to `pets`
    // rebuild on every addition or removal, and follow a record's own changes).
    void updatePet(const QVariantMap& pet);
    void removePet(const QString& petId);
    void setStatePet(const QString& petId, int state);
    void appendPresent(const QVariantMap& present);
    void unAppendPresent(const QString& presentId);
    // A game object replaces the user's game with a new record (owned by this user); nothing
    // (absent or null) leaves him without one.
    void addGameFromFMS(const QVariant& game);

signals:
    void nickChanged();
    void onlineChanged();
    void cityChanged();
    void fameChanged();
    void bonus_reputationChanged();
    void banTimeChanged();

protected:
    virtual bool isOwnRecord() const { return false; }
    void replacePets(const QVariantMap& pets);
    void banTick();

    QString m_nick;
    int m_city = 0;
    int m_fame = 0;
    double m_bonusReputation = 0;
    double m_banTime = 0;
    TimerId m_banTicker = 0;
};

// Word choice by sex.
class Sex
{
public:
    static QString getWord(bool sex, const QString& man, const QString& woman) { return sex ? woman : man; }
};

// Lock kinds of a user's room.
class LockType
{
public:
    static constexpr int PUBLIC = 0;
    static constexpr int INVITES = 1;
    static constexpr int FRIENDS = 2;
};

// Action codes of the platform site's photo endpoint "social/shower".
class ZTUserPhotoStatus
{
public:
    static inline const QString GET = QStringLiteral("get_photo");
    static inline const QString REMOVE = QStringLiteral("del_photo");
    static inline const QString SET = QStringLiteral("set_photo");
    static inline const QString SET_PREVIEW = QStringLiteral("set_preview");
};
