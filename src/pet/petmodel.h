#pragma once

// One pet the chat server told the client about: its name, kind, meters, momentary state,
// place over the owner's video and work countdown. The server decides every change; the
// record only shows it and counts down between its updates.
//
//   PetModel* pet = PetModel::createFromFMS(object);       // a new record
//   pet->importFromFMS(update);                             // the server's later word on it
//   pet->setState(PetModel::STATE_EAT);                     // for 10 s, then STATE_BASE
//   QString clip = PetModel::getClip(pet->type(), pet->mood(), ..., pet->workTime());
//   pet->unAppendClick();                                   // take it out of the room
//
// One field table (petmodel.cpp) drives the reader; unknown keys are ignored. Both timers go
// through Timers; the countdown is set afresh from the server clock (TimeUtils::serverTime) at
// every read and ticks once a second while a job runs.

#include "user/ztuser.h"
#include "platform/clock/timers.h"
#include "utils/property.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>


class PetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("read from the server's pet objects")
    ZT_PROPERTY(QString, title, setTitle)
    ZT_PROPERTY(QString, type, setType)
    ZT_PROPERTY(int, exps, setExps, 0)
    ZT_PROPERTY(double, mood, setMood, 0)
    ZT_PROPERTY(double, alcohol, setAlcohol, 0)
    ZT_PROPERTY(double, hangover, setHangover, 0)
    ZT_PROPERTY(double, beaten, setBeaten, 0)
    ZT_PROPERTY(double, ill, setIll, 0)
    ZT_PROPERTY(int, state, setStateValue, 0)
    ZT_PROPERTY(int, x, setX, 0)
    ZT_PROPERTY(int, y, setY, 0)
    ZT_PROPERTY(double, z, setZ, 0)
    ZT_PROPERTY(QString, id, setId)
    ZT_PROPERTY(bool, isAppend, setIsAppend, false)
    ZT_PROPERTY(QString, ownerId, setOwnerId)
    ZT_PROPERTY(QString, fromId, setFromId)
    ZT_PROPERTY(QObject*, fromUser, setFromUser, nullptr)
    ZT_PROPERTY(int, workTime, setWorkTime, -1)
    ZT_PROPERTY(QVariantMap, sympathy, setSympathy)
    Q_PROPERTY(int petSellPrice READ petSellPrice NOTIFY typeChanged)

public:
    static inline const QString PET = QStringLiteral("pet_1");
    static inline const QString CAT = QStringLiteral("cat_1");
    static constexpr int STATE_BASE = 1;
    static constexpr int STATE_BEATEN = 2;
    static constexpr int STATE_ILL = 3;
    static constexpr int STATE_EAT = 4;
    static constexpr int STATE_DRUNK = 5;
    static constexpr int PET_BUY_PRICE = 100000;
    static constexpr int PET_BEATEN_PRICE = 1000;
    static constexpr qint64 PET_WORK_TIME = 1200000; // ms
    static constexpr qint64 STATE_MS = 10000;

    // The cat's clips.
    static inline const QString cat_asks = QStringLiteral("cat_asks");
    static inline const QString cat_chews = QStringLiteral("cat_chews");
    static inline const QString cat_cries = QStringLiteral("cat_cries");
    static inline const QString cat_help = QStringLiteral("cat_help");
    static inline const QString cat_hi = QStringLiteral("cat_hi");
    static inline const QString cat_loves = QStringLiteral("cat_loves");
    static inline const QString cat_music = QStringLiteral("cat_music");
    static inline const QString cat_sad = QStringLiteral("cat_sad");
    static inline const QString cat_sits = QStringLiteral("cat_sits");
    static inline const QString cat_sleeps = QStringLiteral("cat_sleeps");
    static inline const QString cat_vomits = QStringLiteral("cat_vomits");
    static inline const QString cat_wonders = QStringLiteral("cat_wonders");

    explicit PetModel(QObject* parent = nullptr);
    ~PetModel() override;

    static PetModel* createFromFMS(const QVariantMap& object, QObject* parent = nullptr);
    Q_INVOKABLE void importFromFMS(const QVariantMap& object);
    // The momentary state for 10 s; a second call within them starts the 10 s again.
    Q_INVOKABLE void setState(int state);
    int petSellPrice() const { return m_type == CAT ? 300000 : 50000; }
    // Takes the pet out of its owner's room ("unAppendPet"), asking first while it works.
    Q_INVOKABLE void unAppendClick();

    // The clip class that draws a pet in this state: never empty.
    Q_INVOKABLE static QString getClip(const QString& type, double mood, double alcohol, double hangover, bool flag,
                                       int state, double beaten, double ill, int workTime);
    Q_INVOKABLE static QString getPetHiClip(const QString& type);
    // Every clip class of a kind's column ("pet_1": the 26 of the pet; "cat_1": the 12 of the cat).
    static QStringList clipsOf(const QString& type);

private:
    void setCountdown(const QVariant& startWorkTime);
    void tick();
    void sendUnAppend();

    TimerId m_stateReset = 0;
    TimerId m_workTicker = 0;
    QPointer<ZTUser> m_giver;
};
