#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// What the shell reads from the settings file (INI, the client's own file serves): the
// platform site, the CA to trust beside the system's, the module-signing public key and the
// download's size cap. Without a key in the settings the shell takes the one it carries, the
// file `kite7.pub` the build puts beside the program; nothing has a built-in key, and without
// either no module starts.
struct ShellSettings
{
    static constexpr qint64 kDefaultMaxModuleBytes = 512LL * 1024 * 1024;

    QUrl platformSite = QUrl(QStringLiteral("http://127.0.0.1:8080/site/")); // [urls] platform_site
    QString caFile; // [misc] ca_file
    QByteArray publicKey; // [shell] module_public_key, base64 of the raw Ed25519 key
    qint64 maxModuleBytes = kDefaultMaxModuleBytes; // [shell] module_max_bytes

    // An absent file is an error; absent keys keep their defaults.
    static bool load(const QString& file, ShellSettings* out, QString* error);
    // The carried key in `dir` (base64 of the raw key, as scripts/make-module-key writes it),
    // taken when the settings named none; false when neither gives a 32-byte key.
    bool takeCarriedKey(const QString& dir);
};
