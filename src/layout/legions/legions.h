#pragma once

// Legions, elections, ratings and achievements: the interface the frame uses. The
// behaviour is that subsystem's own.

#include "app/layout/popup/ztpopup.h"
#include "layout/legions/legionmodel.h"
#include "user/ztuser.h"

#include <QPointer>
#include <QVariant>

class ZTUser;

class achieveRendererData : public QObject
{
    Q_OBJECT
public:
    achieveRendererData(const QString& kind, int level, double value, bool flag, ZTUser* user, qint64 maximum,
                        QObject* parent = nullptr);
    QString kind;
    int level = 0;
    double value = 0;
    bool flag = false;
    QPointer<ZTUser> user;
    qint64 maximum = 0;
    qint64 reward = 0;
};

class LegionCard : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    QPointer<ZTUser> user;
    void updateEmblema() {}
};

class BoxLegions : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    bool initialized = false;
    void reload() {}
    void clearStats() {}
    void updateLegionStats(const QString&, int, int) {}
    void setStars(const QString&, int) {}
    QPointer<LegionCard> card;
};

class NewAchievPopup : public ZTPopup
{
    Q_OBJECT
public:
    using ZTPopup::ZTPopup;
    QPointer<achieveRendererData> achieve;
    double money = 0;
    double fame = 0;
};

class PopUpChangeTitleLegion : public ZTPopup
{
    Q_OBJECT
public:
    using ZTPopup::ZTPopup;
};

class PopUpInLegion : public ZTPopup
{
    Q_OBJECT
public:
    using ZTPopup::ZTPopup;
    QPointer<LegionModel> legion;
    QPointer<ZTUser> user;
};

class PopUpOutLegion : public ZTPopup
{
    Q_OBJECT
public:
    using ZTPopup::ZTPopup;
    QPointer<LegionModel> legion;
    QPointer<ZTUser> user;
};

class PopUpLegionInfo : public ZTPopup
{
    Q_OBJECT
public:
    using ZTPopup::ZTPopup;
    QPointer<LegionModel> legion;
    QPointer<LegionCard> card;
};

class PopUpLegionInvite : public ZTPopup
{
    Q_OBJECT
public:
    using ZTPopup::ZTPopup;
    QPointer<LegionModel> legion;
};

class PopUpTopUsers : public ZTPopup
{
    Q_OBJECT
public:
    using ZTPopup::ZTPopup;
    void addKingStake(int, const QString&, const QVariant&) {}
    void addQueenStake(int, const QString&, const QVariant&) {}
    void removeKingCandidate(const QString&) {}
    void removeQueenCandidate(const QString&) {}
};

class ZTPopUpKingWin : public ZTPopup
{
    Q_OBJECT
public:
    using ZTPopup::ZTPopup;
    QPointer<ZTUser> queen;
    QVariant sponsors;
    int prize = 0;
    int fame = 0;
};

class ZTPopUpQueenWin : public ZTPopup
{
    Q_OBJECT
public:
    using ZTPopup::ZTPopup;
    QPointer<ZTUser> queen;
    QVariant sponsors;
    int prize = 0;
    int fame = 0;
};
