#pragma once

#include "user/ztuser.h"

#include <functional>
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
    // The enchantment in force (an EffectModel the record owns), none without one; seconds left.
    Q_PROPERTY(QObject* currentEffect READ currentEffect NOTIFY currentEffectChanged)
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
    // The enchantment record of a server enchantment object (the enchantments subsystem);
    // unset, a login record's enchantment is left out.
    static std::function<QObject*(const QVariantMap& effect, QObject* parent)> effectFromFMS;

    explicit ZTUserMe(QObject* parent = nullptr);
    ~ZTUserMe() override;

    void setCity(int city) override;
    void importFromFMS(const QVariantMap& object, bool full = true) override;
    void importFromGAE(const QVariantMap& record) override;
    void updateLegion(const QVariantMap& legion);
    Q_INVOKABLE bool isLegionOwner() const;
    void clear();

    QObject* currentEffect() const { return m_currentEffect; }
    // The enchantment in force and its seconds left (none and 0 when it ended); the record
    // takes the effect over and drops the one before.
    void setEffect(QObject* effect, int seconds);

    // The first-purchase reminders (also started by the own import).
    void startFirstPurchaseReminders();
    qint64 firstPurchaseDelay() const { return m_reminderDelay; }

    // Tests: forget the run's reminder state.
    static void resetStatics();

signals:
    void currentEffectChanged();

protected:
    bool isOwnRecord() const override { return true; }

private:
    void tick();
    void onReminder();
    void remindProExpiry();

    QObject* m_currentEffect = nullptr;
    TimerId m_ticker = 0;
    TimerId m_reminder = 0;
    qint64 m_reminderDelay = 10000;
};
