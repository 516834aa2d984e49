#pragma once

#include "user/ztuser.h"

#include <limits>

// The user who runs the client: wage and enchantment countdowns, invitations, idols,
// stickers, ignore lists, first-purchase and PRO reminders, and the own city on the server.
class ZTUserMe : public ZTUser
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the own record is ZT's")
    ZT_PROPERTY(int, wagesTime, setWagesTime, 0)
    ZT_PROPERTY(int, wagesLegionTime, setWagesLegionTime, 0)
    ZT_PROPERTY(int, lettersUnread, setLettersUnread, 0)
    ZT_PROPERTY(QVariant, currentEffect, setCurrentEffect) // the enchantment object on the own user
    ZT_PROPERTY(int, effectTime, setEffectTime, 0)
    ZT_PROPERTY(bool, firstPurchase, setFirstPurchase, true)
    ZT_PROPERTY(double, acceptOffer, setAcceptOffer, std::numeric_limits<double>::quiet_NaN())
    ZT_PROPERTY(double, friendsOnline, setFriendsOnline, 0)
    ZT_PROPERTY(QVariantMap, invites, setInvites)
    ZT_PROPERTY(QVariantMap, idols, setIdols)
    ZT_PROPERTY(QVariantMap, stickersData, setStickersData)
    ZT_PROPERTY(QVariantMap, ignoreAddFans, setIgnoreAddFans)
    ZT_PROPERTY(QVariantMap, ignoreInvites, setIgnoreInvites)
    ZT_PROPERTY(QVariantMap, ignoreSubCams, setIgnoreSubCams)
    ZT_PROPERTY(QVariantMap, ignoreTVOffer, setIgnoreTVOffer)
    ZT_PROPERTY(QVariantMap, ignoreNesGamePlayer, setIgnoreNesGamePlayer)
    ZT_PROPERTY(QVariantMap, ignoreLegions, setIgnoreLegions)
public:
    static bool isProExpireReminded;

    explicit ZTUserMe(QObject* parent = nullptr);
    ~ZTUserMe() override;

    void setCity(int city) override;
    void importFromFMS(const QVariantMap& object, bool full = true) override;
    void importFromGAE(const QVariantMap& record) override;
    void updateLegion(const QVariantMap& legion);
    Q_INVOKABLE bool isLegionOwner() const;
    void clear();

    // The first-purchase reminders (also started by the own import).
    void startFirstPurchaseReminders();
    qint64 firstPurchaseDelay() const { return m_reminderDelay; }

    // Tests: forget the run's reminder state.
    static void resetStatics();

protected:
    bool isOwnRecord() const override { return true; }

private:
    void tick();
    void onReminder();
    void remindProExpiry();

    TimerId m_ticker = 0;
    TimerId m_reminder = 0;
    qint64 m_reminderDelay = 10000;
};
