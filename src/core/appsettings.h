#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The client's settings file (INI): the addresses of every outside service and the lists
// the client checks against. Defaults point at the local stand-in on loopback. Secrets
// have no built-in value. Hosts may carry a port ("127.0.0.1:1935").
class AppSettings
{
public:
    // [hosts]
    QString videoHost = QStringLiteral("127.0.0.1"); // video server and the first chat group
    QString chatHost2 = QStringLiteral("127.0.0.1"); // the second chat group
    QString userDirectoryHost = QStringLiteral("127.0.0.1");
    // [urls]
    QString cloudApiBase = QStringLiteral("http://127.0.0.1:8080/"); // ends in "/"
    QString platformSite = QStringLiteral("http://127.0.0.1:8081/"); // ends in "/"
    QString platformApi = QStringLiteral("http://127.0.0.1:8081/1/api");
    QString localeBase = QStringLiteral("http://127.0.0.1:8080/locale/");
    QString messageLogWrite = QStringLiteral("http://127.0.0.1:8082/save_msg");
    QString messageLogRead = QStringLiteral("http://127.0.0.1:8082/get_page");
    QString geoService = QStringLiteral("http://127.0.0.1:8080/geoinfo");
    // The geo service's base: its city search is "/search" below it.
    QString geoBase = QStringLiteral("http://127.0.0.1:8080/geo");
    QString paymentGateway = QStringLiteral("http://127.0.0.1:8081/pay");
    QString productSite = QStringLiteral("http://127.0.0.1:8081/");
    QString rulesPage = QStringLiteral("http://127.0.0.1:8081/rules");
    QString communityPage = QStringLiteral("http://127.0.0.1:8081/community");
    QString supportPage = QStringLiteral("http://127.0.0.1:8081/support");
    QString contentBase = QStringLiteral("http://127.0.0.1:8080/content/"); // channel pictures, ends in "/"
    QString videoThumbnails = QStringLiteral("http://127.0.0.1:8080/content/"); // the video hosting's thumbnails
    QString studioSite = QStringLiteral("http://127.0.0.1:8081/"); // the studio's maker, ends in "/"
    QString studioDownload = QStringLiteral("http://127.0.0.1:8080/content/studio/Glimmerdeck_win32.exe");
    QString sharingSite = QStringLiteral("http://127.0.0.1:8081/share/"); // the room share pages, ends in "/"
    QString helpDesk = QStringLiteral("http://127.0.0.1:8081/"); // the help articles, ends in "/"
    QString translator = QStringLiteral("https://translate.google.com/"); // the web translator of chat lines
    // The pages a user's card and details open, each ending in "/": the city-building game's
    // site, the geo service's map page ("map?id=") and the outside map service ("maps/place/").
    QString cityGameSite = QStringLiteral("http://127.0.0.1:8081/city/");
    QString geoMapSite = QStringLiteral("http://127.0.0.1:8080/geo/");
    QString mapsSite = QStringLiteral("http://127.0.0.1:8081/");
    QString romPage; // an outside page where console ROM files can be found; none built in
    QString complaintsBase = QStringLiteral("http://127.0.0.1:8080/complaints/"); // ends in "/"
    QString complaintsToken; // the complaints service's access token; none built in
    // [share]: the share pages of the social networks, each ending in "/".
    QString shareFacebook = QStringLiteral("https://www.facebook.com/");
    QString shareVk = QStringLiteral("https://vk.com/");
    QString shareOk = QStringLiteral("https://connect.ok.ru/");
    QString shareMoiMir = QStringLiteral("https://connect.mail.ru/");
    QString shareTwitter = QStringLiteral("https://twitter.com/");
    // [channels]: the stream of each TV and radio row ("tv/<id>", "radio/<id>"), else the
    // default of its table; the TV provider's address rewrite (none while "rewrite_from" is empty).
    QString tvDefaultStream = QStringLiteral("http://127.0.0.1:8080/content/tv/channel.m3u8");
    QString radioDefaultStream = QStringLiteral("http://127.0.0.1:8080/content/radio/station.mp3");
    QHash<int, QString> tvStreams;
    QHash<int, QString> radioStreams;
    QString tvRewriteFrom;
    QString tvRewriteTo;
    // [youtube]: the video hosting's link hosts, its data API (ends in "/"), its player page
    // (https only) and the data API's key (never built in).
    QString youtubeShortHost = QStringLiteral("youtu.be");
    QString youtubeMainHost = QStringLiteral("youtube.com");
    QString youtubeDataApi;
    QString youtubePlayer;
    // The hosting's https origins ("https://host" or "https://host:port") that the player page
    // may embed frames from; its main frame stays on the player's own origin.
    QStringList youtubeFrameOrigins;
    QString youtubeApiKey;
    // [vk]: the video site whose player pages the platform's proxy reads, and the hosts (and
    // their subdomains) its picture and video files may come from.
    QString vkSiteHost = QStringLiteral("vk.com");
    QStringList vkMediaHosts = {QStringLiteral("vk.com"), QStringLiteral("userapi.com"), QStringLiteral("vkuser.net"),
                                QStringLiteral("vkuservideo.net"), QStringLiteral("mycdn.me")};
    // [ads]: the sites of the three advertising systems' advert-creation pages (no "/" at the end).
    QString adsVk = QStringLiteral("https://vk.com");
    QString adsFb = QStringLiteral("https://www.facebook.com");
    QString adsMm = QStringLiteral("https://target.my.com");
    // [lists]
    QStringList superAdminIds;
    // Hosts beside the cloud API's that the profile form may be uploaded to (over https).
    QStringList uploadHosts;
    QStringList scriptDomains = {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")};
    QStringList openUrlHosts = {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")};
    // [payment]
    QString merchantLogin = QStringLiteral("zt-standin");
    QString merchantPassword; // never built in
    bool billingInWebModes = false; // the coin shop opens in the web modes too (in "gp" the store decides)
    // [cores] system key = SHA-256 (hex) of the core module the content host serves for it; a
    // system without a pin has no core
    QHash<QString, QString> corePins;
    // [netplay]
    QString rendezvousHost = QStringLiteral("127.0.0.1:1937"); // the direct links' meeting point
    QString developerKey; // its key; never built in
    // [misc]
    QString extensionId;
    QString caFile; // extra CA certificates (PEM) for TLS checks
    bool allowPlainTransport = false; // plain RTMP/HTTP beyond loopback
    bool syntheticCapture = false; // the media layer's test camera and tone stand in for devices
    // How Qt Quick draws: "auto" (OpenGL unless it is a CPU rasterizer), "opengl" or "software".
    QString renderer = QStringLiteral("auto");
    // The service's own time zone (IANA name): the weekly tops close at its Monday midnight.
    QString serviceTimeZone = QStringLiteral("Europe/Moscow");

    static AppSettings& get();
    // Reads the file over the defaults; keys it lacks keep their defaults. False with a
    // message when the file cannot be read or parsed.
    static bool load(const QString& file, QString* error = nullptr);
    static void reset();
};
