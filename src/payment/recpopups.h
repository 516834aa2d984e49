#pragma once

// The recommendation prompts and the black market: small popups whose every action is a
// call of C++, the counts the server's.

#include "app/layout/popup/ztpopup.h"

#include <QPointer>
#include <functional>

class ZTUser;

// The own recommendations left, in a title worked out once when the popup is made.
class PopUpMyRecAbout : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Payment/PopUpMyRecAbout.qml")
    Q_PROPERTY(QString recTitle READ recTitle CONSTANT)
public:
    explicit PopUpMyRecAbout(QObject* parent = nullptr);
    // The title's key by the Russian plural rule in every language, {0} the count.
    static QString titleFor(int recs);
    QString recTitle() const { return m_recTitle; }
    Q_INVOKABLE void goShop();

private:
    QString m_recTitle;
};

// "appendRec" answered 1: none left to give.
class PopUpNoRecommendations : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Payment/PopUpNoRecommendations.qml")
public:
    using ZTPopup::ZTPopup;
    Q_INVOKABLE void goShop();
};

// A chat message refused for want of reputation: the way to the own room's chat.
class PopUpNeedMoreRec : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Payment/PopUpNeedMoreRec.qml")
public:
    using ZTPopup::ZTPopup;
    Q_INVOKABLE void goChat();
};

// A PRO addressee keeps writers of a low fame level away: a present opens the way.
class PopUpNeedMoreFame : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Payment/PopUpNeedMoreFame.qml")
    Q_PROPERTY(QObject* user READ userObject WRITE setUserObject NOTIFY userChanged)
public:
    using ZTPopup::ZTPopup;
    // Opens the present popup for a user over this one (installed by the wiring).
    static std::function<void(QObject* user)> openPresent;
    QObject* userObject() const;
    void setUserObject(QObject* user);
    Q_INVOKABLE void present();

signals:
    void userChanged();

private:
    QPointer<ZTUser> m_user;
};

// Reputation and fame bought for coins: the quantity goes to the server as typed, the
// answer becomes a message; the figures change only by the server's pushes.
class BlackMarketPopUp : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Payment/BlackMarketPopUp.qml")
public:
    static constexpr int COINS_PER_REC = 150;

    using ZTPopup::ZTPopup;
    // A whole number from the input: 0 for what does not read as one, a fraction cut.
    static qint64 quantity(const QString& text);
    // The coins a purchase is counted as spent (fame: 1.5 a point, rounded down).
    static qint64 recCoins(qint64 n);
    static qint64 fameCoins(qint64 n);
    Q_INVOKABLE void buyRec(const QString& text);
    Q_INVOKABLE void buyFame(const QString& text);
    // The answers; true on success.
    static bool onBuyRec(int result, qint64 n);
    static bool onBuyFame(int result, qint64 n);
};
