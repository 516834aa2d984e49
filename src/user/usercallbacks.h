#pragma once

#include <QObject>
#include <QVariant>

// The chat server's calls that keep the user records in step: profile changes, nicks,
// presence and friends coming and going, invisibility, PRO status, descriptions, star ranks
// and the own coins and fame. One method per server call, spelled as the server knows it.
class UserCallbacks : public QObject
{
    Q_OBJECT
public:
    explicit UserCallbacks(QObject* parent = nullptr);

    Q_INVOKABLE void updateUser(const QVariant& user);
    Q_INVOKABLE void onChangeUserInfo(const QVariant& userId);
    Q_INVOKABLE void onChangeNick(const QVariant& userId, const QVariant& nick);
    Q_INVOKABLE void setOnline(const QVariant& userId, const QVariant& online);
    Q_INVOKABLE void off(const QVariant& userId);
    Q_INVOKABLE void onlineUpdate(const QVariant& cameOnline, const QVariant& wentOffline);
    Q_INVOKABLE void onSetInvis(const QVariant& userId, const QVariant& invisible);
    Q_INVOKABLE void SetSexAndPhoto(const QVariant& a, const QVariant& b);
    Q_INVOKABLE void becamePro(const QVariant& userId);
    Q_INVOKABLE void addDescr(const QVariant& userId, const QVariant& descr);
    Q_INVOKABLE void setStars(const QVariant& userId, const QVariant& stars);
    Q_INVOKABLE void updateMoney(const QVariant& money);
    Q_INVOKABLE void updateMoneyAndFame(const QVariant& money, const QVariant& fame);
    Q_INVOKABLE void acceptOffer(const QVariant& value);

signals:
    // For the views that show these beyond the records (the own profile's legion page, the
    // room display's boxes, the running broadcast's statistics).
    void starsChanged(const QString& userId, int stars);
    void onlineChanged(const QString& userId, bool online);
    void ownMoneyAndFameChanging(int moneyDelta, int fameDelta);
    // A friend of the own user went offline ("off"); the presence of users changed
    // ("onlineUpdate"). The online-users box follows both while a general room is current.
    void friendWentOff(const QString& userId);
    void presenceUpdated();
};
