#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

// The event types shell and module speak, each defined once for both sides. An event travels
// on the ContractBus as its type name and a map of its fields; each type here builds that map
// (fields()) and reads it back (from()), with every field at its default when absent. Every
// event bubbles and is not cancellable unless built otherwise; clone() gives the same name and
// fields with the default flags.

// A store product as the shell reports it; every field text, empty by default.
struct BillingItem
{
    QString id;
    QString title;
    QString description;
    QString price;
    QString type;
    QVariantMap toMap() const;
    static BillingItem fromMap(const QVariantMap& m);
};

// Shared by every type: the name and the two flags.
struct ContractEvent
{
    QString type;
    bool bubbles = true;
    bool cancelable = false;
};

// Module to shell: a log-in at a network, or the sign-out of all of them.
struct AuthEvent : ContractEvent
{
    static inline const QString LOG_IN = QStringLiteral("logIn");
    static inline const QString LOG_OUT = QStringLiteral("logOut");
    static inline const QString FACEBOOK = QStringLiteral("fb");
    static inline const QString VK = QStringLiteral("vk");
    static inline const QString GOOGLE = QStringLiteral("gp");
    QString social;

    AuthEvent(QString type, QString social = {}, bool bubbles = true, bool cancelable = false);
    AuthEvent clone() const { return AuthEvent(type, social); }
    QVariantMap fields() const;
    static AuthEvent from(const QString& type, const QVariantMap& fields);
};

// Module to shell: a store purchase of `item`.
struct PurchaseEvent : ContractEvent
{
    static inline const QString PURCHASE_ITEM = QStringLiteral("purchaseItem");
    QString item;

    PurchaseEvent(QString type, QString item = {}, bool bubbles = true, bool cancelable = false);
    PurchaseEvent clone() const { return PurchaseEvent(type, item); }
    QVariantMap fields() const;
    static PurchaseEvent from(const QString& type, const QVariantMap& fields);
};

// "openProfile" and "closeProfile" module to shell, "closeFine" shell to module.
struct EventOpenProfile : ContractEvent
{
    static inline const QString OPEN_PROFILE = QStringLiteral("openProfile");
    static inline const QString CLOSE_PROFILE = QStringLiteral("closeProfile");
    static inline const QString CLOSE_FINE = QStringLiteral("closeFine");
    QString url; // none by default (a null text)
    double x = 0;
    double y = 0;

    EventOpenProfile(QString type, QString url = {}, double x = 0, double y = 0, bool bubbles = true, bool cancelable = false);
    EventOpenProfile clone() const { return EventOpenProfile(type, url, x, y); }
    QVariantMap fields() const;
    static EventOpenProfile from(const QString& type, const QVariantMap& fields);
};

// Shell to module: a login result. real_id and auth_key travel along; neither side reads them.
struct AccountsEvent : ContractEvent
{
    static inline const QString ON_AUTH_SUCCESS = QStringLiteral("onAuthSuccess");
    static inline const QString ON_AUTH_FAILED = QStringLiteral("onAuthFailed");
    QString session_id;
    QString real_id;
    QString auth_key;

    AccountsEvent(QString type, QString session_id = {}, bool bubbles = true, bool cancelable = false);
    AccountsEvent clone() const;
    QVariantMap fields() const;
    static AccountsEvent from(const QString& type, const QVariantMap& fields);
};

// Shell to module: the store's items; a copy shares the same list.
struct BillingItemsEvent : ContractEvent
{
    static inline const QString ON_ITEMS_SUCCESS = QStringLiteral("onItemsSuccess");
    static inline const QString ON_ITEMS_FAILED = QStringLiteral("onItemsFailed");
    QList<BillingItem> items;

    BillingItemsEvent(QString type, QList<BillingItem> items = {}, bool bubbles = true, bool cancelable = false);
    BillingItemsEvent clone() const { return BillingItemsEvent(type, items); }
    QVariantMap fields() const;
    static BillingItemsEvent from(const QString& type, const QVariantMap& fields);
};

// Shell to module: the shell's analytics tracker, which stays the shell's.
struct TrackerEvent : ContractEvent
{
    static inline const QString TRACKER = QStringLiteral("tracker");
    QPointer<QObject> tracker;

    TrackerEvent(QString type, QObject* tracker = nullptr, bool bubbles = true, bool cancelable = false);
    TrackerEvent clone() const { return TrackerEvent(type, tracker); }
    QVariantMap fields() const;
    static TrackerEvent from(const QString& type, const QVariantMap& fields);
};

// Shell to module: a store purchase's result. Only the shell raises it.
struct BillingEvent : ContractEvent
{
    static inline const QString ON_PURCHASE_SUCCESS = QStringLiteral("onPurchaseSuccess");
    static inline const QString ON_PURCHASE_FAILED = QStringLiteral("onPurchaseFailed");
    static inline const QString ON_PURCHASE_CANCELLED = QStringLiteral("onPurchaseCancelled");
    static inline const QString ON_PURCHASE_USER_CANCELLED = QStringLiteral("onPurchaseUserCancelled");
    static inline const QString GOOGLE_PLAY_STORE = QStringLiteral("GooglePlayStore");
    static inline const QString AMAZON_STORE = QStringLiteral("AmazonStore");
    static inline const QString SAMSUNG_STORE = QStringLiteral("SamsungStore");
    static inline const QString MAC_APP_STORE = QStringLiteral("MacAppStore");
    static inline const QString APP_STORE = QStringLiteral("AppStore");
    QString store;
    QString item;
    QString data;
    QString sig;

    BillingEvent(QString type, QString store = {}, QString item = {}, QString data = {}, QString sig = {},
                 bool bubbles = true, bool cancelable = false);
    BillingEvent clone() const { return BillingEvent(type, store, item, data, sig); }
    QVariantMap fields() const;
    static BillingEvent from(const QString& type, const QVariantMap& fields);
};

// The plain events, without fields, and the audio-route notice, which does not bubble.
namespace ContractNames {
// module to shell
inline const QString SHOW_APP = QStringLiteral("showApp");
inline const QString INIT_APP = QStringLiteral("initApp");
inline const QString UPDATE_APP = QStringLiteral("updateApp");
// shell to module
inline const QString ON_DEACTIVATE = QStringLiteral("onDeactivate");
inline const QString ON_ACTIVATE = QStringLiteral("onActivate");
inline const QString AUDIO_ROUTE_CHANGED = QStringLiteral("audioRouteChanged"); // field "route"
inline const QString FOREGROUND_NOTIFICATION = QStringLiteral("FOREGROUND_NOTIFICATION");
inline const QString RESUMED_FROM_NOTIFICATION = QStringLiteral("RESUMED_FROM_NOTIFICATION");
} // namespace ContractNames
