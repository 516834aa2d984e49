/*
 * Fills one process-wide settings object from an INI file and hands it out by reference. load()
 * checks the file first, then copies the keys it finds onto the object that get() returns, so an
 * absent key keeps the earlier value, be it a default or the result of a previous load. Nothing
 * here locks or announces a change, so load() belongs before the code that reads the values.
 */
#include "core/appsettings.h"

#include <QFileInfo>
#include <QSettings>
#include <QSslConfiguration>

AppSettings& AppSettings::get()
{
    static AppSettings s;
    return s;
}

// Assigns over the same object, so references taken from get() stay valid and show the defaults
// afterwards. CA certificates that load() added to the TLS configuration stay there.
void AppSettings::reset() { get() = AppSettings(); }

bool AppSettings::load(const QString& file, QString* error)
{
    const QFileInfo fi(file);
    // QSettings reports no error for a file that does not exist and just holds no keys, so this
    // check is what turns a wrong path into a failure.
    if (!fi.isFile() || !fi.isReadable()) {
        if (error)
            *error = QStringLiteral("settings file not found or not readable: ") + file;
        return false;
    }
    QSettings ini(file, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) {
        if (error)
            *error = QStringLiteral("settings file cannot be parsed: ") + file;
        return false;
    }
    // Both failure returns lie above, so a failed load leaves the settings as they were.
    AppSettings& s = get();
    // A key that is present but blank still counts: it replaces the default with an empty string.
    auto str = [&ini](const char* key, QString& field) {
        const QString k = QString::fromLatin1(key);
        if (ini.contains(k))
            field = ini.value(k).toString().trimmed();
    };
    auto list = [&ini](const char* key, QStringList& field) {
        const QString k = QString::fromLatin1(key);
        if (!ini.contains(k))
            return;
        // QSettings splits an unquoted a, b into a string list but returns a quoted "a, b" as one
        // string; the split on commas makes both come out as a and b.
        const QVariant v = ini.value(k);
        QStringList out;
        const QStringList raw = v.typeId() == QMetaType::QStringList ? v.toStringList()
                                                                     : v.toString().split(QLatin1Char(','));
        for (const QString& item : raw)
            if (!item.trimmed().isEmpty())
                out.append(item.trimmed());
        // Replaces the whole list rather than adding to it, so a blank key empties a default list.
        field = out;
    };
    str("hosts/video", s.videoHost);
    str("hosts/chat2", s.chatHost2);
    str("hosts/userdir", s.userDirectoryHost);
    str("urls/cloud_api", s.cloudApiBase);
    str("urls/platform_site", s.platformSite);
    str("urls/platform_api", s.platformApi);
    str("urls/locale", s.localeBase);
    str("urls/msglog_write", s.messageLogWrite);
    str("urls/msglog_read", s.messageLogRead);
    str("urls/geo", s.geoService);
    str("urls/geo_base", s.geoBase);
    str("urls/complaints", s.complaintsBase);
    str("complaints/token", s.complaintsToken);
    str("urls/payment_gateway", s.paymentGateway);
    str("urls/product_site", s.productSite);
    str("urls/rules", s.rulesPage);
    str("urls/community", s.communityPage);
    str("urls/support", s.supportPage);
    str("urls/content", s.contentBase);
    str("urls/video_thumbnails", s.videoThumbnails);
    str("urls/studio_site", s.studioSite);
    str("urls/studio_download", s.studioDownload);
    str("urls/sharing_site", s.sharingSite);
    str("urls/help_desk", s.helpDesk);
    str("urls/translator", s.translator);
    str("urls/city_game_site", s.cityGameSite);
    str("urls/geo_map_site", s.geoMapSite);
    str("urls/maps_site", s.mapsSite);
    str("urls/rom_page", s.romPage);
    str("vk/site_host", s.vkSiteHost);
    list("vk/media_hosts", s.vkMediaHosts);
    str("share/facebook", s.shareFacebook);
    str("share/vk", s.shareVk);
    str("share/ok", s.shareOk);
    str("share/moimir", s.shareMoiMir);
    str("share/twitter", s.shareTwitter);
    str("channels/tv_default", s.tvDefaultStream);
    str("channels/radio_default", s.radioDefaultStream);
    str("channels/tv_rewrite_from", s.tvRewriteFrom);
    str("channels/tv_rewrite_to", s.tvRewriteTo);
    str("youtube/short_host", s.youtubeShortHost);
    str("youtube/main_host", s.youtubeMainHost);
    str("youtube/data_api", s.youtubeDataApi);
    str("youtube/player", s.youtubePlayer);
    list("youtube/frame_origins", s.youtubeFrameOrigins);
    str("youtube/api_key", s.youtubeApiKey);
    // Keys in these groups are row numbers: 12 is stored under 12, while a key such as x12 is
    // skipped. Rows are inserted into the table, so a second load keeps earlier rows that the new
    // file lacks.
    auto rows = [&ini](const char* group, QHash<int, QString>& field) {
        ini.beginGroup(QString::fromLatin1(group));
        for (const QString& key : ini.childKeys()) {
            bool ok = false;
            const int id = key.toInt(&ok);
            if (ok)
                field.insert(id, ini.value(key).toString().trimmed());
        }
        ini.endGroup();
    };
    rows("tv_streams", s.tvStreams);
    rows("radio_streams", s.radioStreams);
    str("ads/vk", s.adsVk);
    str("ads/fb", s.adsFb);
    str("ads/mm", s.adsMm);
    list("lists/superadmin_ids", s.superAdminIds);
    list("lists/upload_hosts", s.uploadHosts);
    list("lists/script_domains", s.scriptDomains);
    list("lists/open_url_hosts", s.openUrlHosts);
    str("payment/merchant_login", s.merchantLogin);
    str("payment/merchant_password", s.merchantPassword);
    // toBool() on the file's text gives false for an empty value, 0 or false, and true for other
    // text.
    if (ini.contains(QStringLiteral("payment/billing_in_web_modes")))
        s.billingInWebModes = ini.value(QStringLiteral("payment/billing_in_web_modes")).toBool();
    ini.beginGroup(QStringLiteral("cores"));
    for (const QString& key : ini.childKeys())
        s.corePins.insert(key, ini.value(key).toString().trimmed().toLower());
    ini.endGroup();
    str("netplay/rendezvous_host", s.rendezvousHost);
    str("netplay/developer_key", s.developerKey);
    str("misc/extension_id", s.extensionId);
    str("misc/ca_file", s.caFile);
    str("misc/renderer", s.renderer);
    str("misc/service_time_zone", s.serviceTimeZone);
    if (ini.contains(QStringLiteral("misc/allow_plain_transport")))
        s.allowPlainTransport = ini.value(QStringLiteral("misc/allow_plain_transport")).toBool();
    if (ini.contains(QStringLiteral("misc/synthetic_capture")))
        s.syntheticCapture = ini.value(QStringLiteral("misc/synthetic_capture")).toBool();
    // The extra CAs hold for the client's HTTPS requests too, as for its TLS links (which
    // report a CA file they cannot read when they connect).
    if (!s.caFile.isEmpty()) {
        // Starts from the current default so that the CAs already in it remain; the result is
        // installed only when certificates were added.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        if (tls.addCaCertificates(s.caFile))
            QSslConfiguration::setDefaultConfiguration(tls);
    }
    return true;
}
