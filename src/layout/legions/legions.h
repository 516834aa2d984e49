#pragma once

// Legions, elections, ratings and achievements: the interface the frame uses. The
// behaviour is that subsystem's own.

#include "app/layout/popup/ztpopup.h"
#include "layout/legions/legioncard.h"
#include "layout/legions/legionmodel.h"
#include "utils/objectlistmodel.h"
#include "user/ztuser.h"
#include "utils/property.h"

#include <QPointer>
#include <QVariant>

class ZTUser;

// One member row of the my-legion page: the member and the legion's figures for him.
class UserStats : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ZTUser* user READ user CONSTANT)
    ZT_PROPERTY(int, statsMoney, setStatsMoney, 0)
    ZT_PROPERTY(int, statsFame, setStatsFame, 0)
public:
    explicit UserStats(ZTUser* user, QObject* parent = nullptr)
        : QObject(parent)
        , m_user(user)
    {}
    ZTUser* user() const { return m_user; }

private:
    QPointer<ZTUser> m_user;
};

// The my-legion page: my legion's card and its members with their figures. The totals are
// kept by differences, so pushes need no recount. States: "loading", "nolegion", "normal",
// "mylegion" (I own it).
class BoxLegions : public QObject
{
    Q_OBJECT
    ZT_PROPERTY(QString, state, setState, QStringLiteral("loading"))
    ZT_PROPERTY(bool, isUsers, setIsUsers, false)
    ZT_PROPERTY(int, totalStatsMoney, setTotalStatsMoney, 0)
    ZT_PROPERTY(int, totalStatsFame, setTotalStatsFame, 0)
    ZT_PROPERTY(bool, showBottomBorder, setShowBottomBorder, false)
    ZT_PROPERTY(bool, showRightBorder, setShowRightBorder, false)
    Q_PROPERTY(QObject* provider READ providerObject CONSTANT)
    Q_PROPERTY(LegionModel* legion READ legion NOTIFY legionChanged)
    Q_PROPERTY(int createPrice READ createPrice CONSTANT)
    // My legion's card, made with the first reply that names my legion.
    Q_PROPERTY(LegionCard* card READ cardObject NOTIFY cardChanged)
public:
    static constexpr int CREATE_PRICE = 100000;
    explicit BoxLegions(QObject* parent = nullptr);
    ~BoxLegions() override;

    bool initialized = true;
    QPointer<LegionCard> card;

    LegionCard* cardObject() const { return card; }
    ObjectListModel<UserStats>& provider() { return *m_provider; }
    QObject* providerObject() const;
    LegionModel* legion() const;

    // The price of founding a legion, in coins.
    int createPrice() const { return CREATE_PRICE; }

    Q_INVOKABLE void reload();
    Q_INVOKABLE void createLegion();
    // A row's click: the member's card (my own profile for me).
    Q_INVOKABLE void openMember(UserStats* row);
    void fill(const QVariantMap& reply);
    void clearStats();
    void updateLegionStats(const QString& userId, int money, int fame);
    void setStars(const QString& userId, int stars);
    void addUser(ZTUser* user);
    void removeUser(const QString& userId);

signals:
    void legionChanged();
    void cardChanged();

private:
    UserStats* row(const QString& userId) const;
    // The card shows my legion and the page's two totals.
    void syncCard();

    ObjectListModel<UserStats>* m_provider;
    QMetaObject::Connection m_watchId;
};

// The notice that a user joined a legion.
class PopUpInLegion : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Legions/Pages/PopUpInLegion.qml")
    Q_PROPERTY(LegionModel* legion MEMBER legion NOTIFY fieldsChanged)
    Q_PROPERTY(ZTUser* user MEMBER user NOTIFY fieldsChanged)
public:
    using ZTPopup::ZTPopup;
    QPointer<LegionModel> legion;
    QPointer<ZTUser> user;
};

// The notice that a user left a legion.
class PopUpOutLegion : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Legions/Pages/PopUpOutLegion.qml")
    Q_PROPERTY(LegionModel* legion MEMBER legion NOTIFY fieldsChanged)
    Q_PROPERTY(ZTUser* user MEMBER user NOTIFY fieldsChanged)
public:
    using ZTPopup::ZTPopup;
    QPointer<LegionModel> legion;
    QPointer<ZTUser> user;
};

// A legion's invitation. Every way it closes but joining declines it to the server.
class PopUpLegionInvite : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Legions/Pages/PopUpLegionInvite.qml")
    Q_PROPERTY(LegionModel* legion MEMBER legion NOTIFY fieldsChanged)
public:
    using ZTPopup::ZTPopup;
    QPointer<LegionModel> legion;

    Q_INVOKABLE void join();
    Q_INVOKABLE void ignore();
    // Closes without declining (the invitation was withdrawn).
    void withdraw();

protected:
    void cleanUp() override;

private:
    bool m_answered = false;
};
