#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QUrl>

// What the shell reads from the settings file (INI, the client's own file serves): the
// platform site, the CA to trust beside the system's, the module-signing public key and the
// download's size cap. Without a key in the settings the shell takes the one it carries, the
// file `kite7.pub` the build puts beside the program; nothing has a built-in key, and without
// either no module starts. The app store's public key has no built-in value either: without
// it there is no store billing.
struct ShellSettings
{
    static constexpr qint64 kDefaultMaxModuleBytes = 512LL * 1024 * 1024;

    QUrl platformSite = QUrl(QStringLiteral("http://127.0.0.1:8080/site/")); // [urls] platform_site
    QString caFile; // [misc] ca_file
    QByteArray publicKey; // [shell] module_public_key, base64 of the raw Ed25519 key
    qint64 maxModuleBytes = kDefaultMaxModuleBytes; // [shell] module_max_bytes
    QUrl store = QUrl(QStringLiteral("http://127.0.0.1:8080/store/")); // [urls] store, the app store
    QString storePublicKey; // [shell] store_public_key, base64 of the store's RSA key; none: no billing
    QUrl cloudApi = QUrl(QStringLiteral("http://127.0.0.1:8080/cloud/")); // [urls] cloud_api, keeps push tokens
    QUrl push = QUrl(QStringLiteral("http://127.0.0.1:8080/push/")); // [urls] push, the push service
    QString pushAppId; // [shell] push_app_id; with push_sender_id, none: no push notifications
    QString pushSenderId; // [shell] push_sender_id
    QUrl collector; // [urls] collector, the analytics collector; none: no analytics
    QString trackingId; // [shell] tracking_id
    // The social networks of the logins ("gg", "vk", "fb"): [social] <net>_app_id, <net>_authorize
    // and <net>_token; an empty id turns that network's login off.
    struct Network
    {
        QString appId;
        QUrl authorize;
        QUrl token;
    };
    QMap<QString, Network> social = defaultSocial();
    static QMap<QString, Network> defaultSocial();

    // An absent file is an error; absent keys keep their defaults.
    static bool load(const QString& file, ShellSettings* out, QString* error);
    // The carried key in `dir` (base64 of the raw key, as scripts/make-module-key writes it),
    // taken when the settings named none; false when neither gives a 32-byte key.
    bool takeCarriedKey(const QString& dir);
};
