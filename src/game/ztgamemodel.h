#pragma once

#include "utils/property.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <limits>

// The type names of the games a room owner runs; each kind comes in three variants.
namespace ZTGameType {
inline const QString CASINO_1 = QStringLiteral("casino_1");
inline const QString CASINO_2 = QStringLiteral("casino_2");
inline const QString CASINO_3 = QStringLiteral("casino_3");
inline const QString VIC_1 = QStringLiteral("vic_1");
inline const QString VIC_2 = QStringLiteral("vic_2");
inline const QString VIC_3 = QStringLiteral("vic_3");
inline const QString CITY_1 = QStringLiteral("city_1");
inline const QString CITY_2 = QStringLiteral("city_2");
inline const QString CITY_3 = QStringLiteral("city_3");
inline const QString SEARCH_1 = QStringLiteral("search_1");
inline const QString SEARCH_2 = QStringLiteral("search_2");
inline const QString SEARCH_3 = QStringLiteral("search_3");

bool isCasino(const QString& type);
bool isVic(const QString& type);
bool isCity(const QString& type);
} // namespace ZTGameType

// The game a room owner runs, as the chat server last sent it. A record is never patched:
// every game object builds a new one (createFromFMS) that replaces the old on the owner's
// user record, which owns it, so views follow the user's `game`, not a record they once took.
//
//   ZTGameModel* g = ZTGameModel::createFromFMS(object);   // the class by "type"
//   if (auto* casino = qobject_cast<ZTGameModelCasino*>(g)) ...
//
// Every field is read through its class's table: integers are cut toward zero (and held in
// 32 bits), a missing member gives 0, false, no text or NaN for a real.
class ZTGameModel : public QObject
{
    Q_OBJECT
    ZT_PROPERTY(QString, type, setType)
    ZT_PROPERTY(QString, title, setTitle)
    ZT_PROPERTY(QString, titleResKey, setTitleResKey)
    ZT_PROPERTY(int, price, setPrice, 0)
    ZT_PROPERTY(QString, descr, setDescr)
    ZT_PROPERTY(QString, descrResKey, setDescrResKey)
    ZT_PROPERTY(QString, ownerId, setOwnerId)
public:
    using QObject::QObject;

    // A record of the class the object's "type" names; any other type gives a base record,
    // so its owner still counts as running a game.
    static ZTGameModel* createFromFMS(const QVariantMap& object, QObject* parent = nullptr);

    virtual void importFMS(const QVariantMap& object);

    // How one member of a game object is read into a field.
    enum class Read { Text, Int, Bool, Real };
    struct Field
    {
        const char* property;
        const char* fmsKey;
        Read read;
    };

protected:
    void readFields(const QVariantMap& object, const Field* begin, const Field* end);
};

class ZTGameModelCasino : public ZTGameModel
{
    Q_OBJECT
    ZT_PROPERTY(int, stakePrice, setStakePrice, 40)
    ZT_PROPERTY(int, money, setMoney, 100)
    ZT_PROPERTY(bool, isMeStake, setIsMeStake, false)
    ZT_PROPERTY(bool, isJackpot, setIsJackpot, false)
    ZT_PROPERTY(int, jackpot, setJackpot, 0)
public:
    using ZTGameModel::ZTGameModel;
    void importFMS(const QVariantMap& object) override;
};

class ZTGameModelVic : public ZTGameModel
{
    Q_OBJECT
    ZT_PROPERTY(int, seconds, setSeconds, 0)
public:
    using ZTGameModel::ZTGameModel;
    void importFMS(const QVariantMap& object) override;
};

// The cities chain has no control of its own: every import posts its rules line to the
// owner's chat room (the same object twice gives two lines).
class CityGameModel : public ZTGameModel
{
    Q_OBJECT
    ZT_PROPERTY(double, stakes, setStakes, 0)
    ZT_PROPERTY(double, money, setMoney, 0)
    ZT_PROPERTY(QString, playLetter, setPlayLetter)
    ZT_PROPERTY(QString, lastCity, setLastCity)
    ZT_PROPERTY(double, seconds, setSeconds, 0)
public:
    using ZTGameModel::ZTGameModel;
    void importFMS(const QVariantMap& object) override;

    // The rules line's text: the prize with its coin word, then which city comes next.
    QString rulesText() const;
};
