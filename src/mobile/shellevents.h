#pragma once

#include <QString>
#include <QVariantMap>

// The events between the client and the mobile shell, as they travel on the shell bus: a
// type and a map of the record's fields. The shell itself comes later; these are the names
// and records both sides speak.
namespace ShellEvents {
// client -> shell
inline const QString SHOW_APP = QStringLiteral("showApp");
inline const QString INIT_APP = QStringLiteral("initApp");
inline const QString PURCHASE_ITEM = QStringLiteral("purchaseItem"); // PurchaseEvent: "item"
inline const QString AUTH_LOG_IN = QStringLiteral("logIn"); // AuthEvent: "code" "fb", "vk", "gp"
inline const QString AUTH_LOG_OUT = QStringLiteral("logOut"); // AuthEvent: "code" empty
inline const QString OPEN_PROFILE = QStringLiteral("openProfile"); // EventOpenProfile: "url", "x", "y"
inline const QString CLOSE_PROFILE = QStringLiteral("closeProfile"); // EventOpenProfile
// shell -> client
inline const QString ON_ITEMS_SUCCESS = QStringLiteral("onItemsSuccess"); // BillingItemsEvent: "items"
inline const QString ON_ITEMS_FAILED = QStringLiteral("onItemsFailed");
inline const QString ON_AUTH_SUCCESS = QStringLiteral("onAuthSuccess"); // AccountsEvent: "session_id", ...
inline const QString ON_AUTH_FAILED = QStringLiteral("onAuthFailed");
inline const QString TRACKER = QStringLiteral("tracker"); // TrackerEvent: "tracker" (QObject*)
inline const QString ON_DEACTIVATE = QStringLiteral("onDeactivate");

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

// The bubbling AuthEvent the application object sends for the shell.
void sendAuth(const QString& type, const QString& code = {});
// EventOpenProfile: "openProfile" with the address and offsets, or "closeProfile".
void sendOpenProfile(const QString& url, int x, int y);
void sendCloseProfile();
} // namespace ShellEvents
