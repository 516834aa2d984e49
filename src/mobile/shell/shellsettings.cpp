/*
 * Fills a ShellSettings from an INI file laid over the struct's defaults, then checks the values
 * the shell cannot do without. load writes straight into out, so after a false return out may
 * already hold part of the file. takeCarriedKey comes after load, because it looks for the key
 * beside the program only if the settings left publicKey empty.
 */
#include "mobile/shell/shellsettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

QMap<QString, ShellSettings::Network> ShellSettings::defaultSocial()
{
    const QString base = QStringLiteral("http://127.0.0.1:8080/oauth-net/");
    QMap<QString, Network> m;
    const std::pair<const char*, const char*> ids[] = {{"gg", "kite7-gg-client"}, {"vk", "7654321"}, {"fb", "123456789012345"}};
    // For "vk" the two addresses end in vk/authorize and vk/token under the common base.
    for (const auto& [net, id] : ids)
        m.insert(QString::fromLatin1(net),
                 Network{QString::fromLatin1(id), QUrl(base + QLatin1String(net) + QStringLiteral("/authorize")),
                         QUrl(base + QLatin1String(net) + QStringLiteral("/token"))});
    return m;
}

bool ShellSettings::load(const QString& file, ShellSettings* out, QString* error)
{
    if (!QFileInfo(file).isReadable()) {
        *error = QStringLiteral("cannot read the settings file %1").arg(file);
        return false;
    }
    QSettings ini(file, QSettings::IniFormat);
    if (ini.contains(QStringLiteral("urls/platform_site")))
        out->platformSite = QUrl(ini.value(QStringLiteral("urls/platform_site")).toString());
    if (ini.contains(QStringLiteral("urls/store")))
        out->store = QUrl(ini.value(QStringLiteral("urls/store")).toString());
    out->cloudApi = QUrl(ini.value(QStringLiteral("urls/cloud_api"), out->cloudApi.toString()).toString());
    out->push = QUrl(ini.value(QStringLiteral("urls/push"), out->push.toString()).toString());
    // No default is given for these, so an absent key leaves an empty string, which the services
    // take as not set.
    out->pushAppId = ini.value(QStringLiteral("shell/push_app_id")).toString().trimmed();
    out->pushSenderId = ini.value(QStringLiteral("shell/push_sender_id")).toString().trimmed();
    out->collector = QUrl(ini.value(QStringLiteral("urls/collector")).toString());
    out->trackingId = ini.value(QStringLiteral("shell/tracking_id")).toString().trimmed();
    out->storePublicKey = ini.value(QStringLiteral("shell/store_public_key")).toString().trimmed();
    // Goes over the networks already in the map, so one named only in the file is not picked up.
    // For "fb" the keys are social/fb_app_id, social/fb_authorize and social/fb_token; an id that
    // is present but empty replaces the default and turns the login off.
    for (auto it = out->social.begin(); it != out->social.end(); ++it) {
        const QString k = QStringLiteral("social/") + it.key();
        it->appId = ini.value(k + QStringLiteral("_app_id"), it->appId).toString();
        it->authorize = QUrl(ini.value(k + QStringLiteral("_authorize"), it->authorize.toString()).toString());
        it->token = QUrl(ini.value(k + QStringLiteral("_token"), it->token.toString()).toString());
    }
    out->caFile = ini.value(QStringLiteral("misc/ca_file")).toString();
    // The length is not checked here but in takeCarriedKey.
    out->publicKey = QByteArray::fromBase64(ini.value(QStringLiteral("shell/module_public_key")).toString().toLatin1());
    bool ok = true;
    // A plain count of bytes: 1048576 is taken, "1M" fails the conversion, and zero or a negative
    // number is refused below.
    const qint64 cap = ini.value(QStringLiteral("shell/module_max_bytes"), kDefaultMaxModuleBytes).toLongLong(&ok);
    if (!ok || cap <= 0) {
        *error = QStringLiteral("shell/module_max_bytes must be a positive number");
        return false;
    }
    out->maxModuleBytes = cap;
    // A bare word such as "site" parses as a valid relative address, so the host is tested as
    // well.
    if (!out->platformSite.isValid() || out->platformSite.host().isEmpty()) {
        *error = QStringLiteral("urls/platform_site is not an address");
        return false;
    }
    return true;
}

bool ShellSettings::takeCarriedKey(const QString& dir)
{
    // A key from the settings wins even when its length is wrong: the file is then not read and
    // the result is false.
    if (publicKey.isEmpty()) {
        QFile f(QDir(dir).filePath(QStringLiteral("kite7.pub")));
        // 32 bytes make 44 characters of base64, so a real key file is far below this bound, and a
        // larger file is not read.
        if (f.open(QIODevice::ReadOnly) && f.size() < 1024)
            publicKey = QByteArray::fromBase64(f.readAll().trimmed());
    }
    return publicKey.size() == 32;
}
