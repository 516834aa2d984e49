#pragma once

// The stand-in: every outside service of the client on loopback, one World behind them.

#include "standin/apimethods.h"
#include "standin/calllog.h"
#include "standin/playstore.h"
#include "standin/pushhub.h"
#include "standin/shellsite.h"
#include "standin/world.h"

#include <QJsonObject>
#include <QObject>
#include <QSslConfiguration>
#include <QString>

#include <functional>
#include <memory>

namespace standin {

class HttpServer;
class RtmpServices;

struct Options
{
    QString dataDir;
    QString worldFile;
    QString localeRoot; // the joined text bundle: <lang>.json files
    QString contentRoot; // static files of the content host (optional)
    QString channelMediaRoot; // the TV channel's segments and the station's MP3 (the build makes them)
    QString portsFile;
    QString portsFrom; // a ports file written before: listen on the same ports
    QString readyFile;
    QString clientSettings;
    QString controlToken; // empty: the control channel refuses every request
    QString tlsCert;
    QString tlsKey;
    QString tlsCa; // the CA the client is told to trust
    QString moduleFile; // the mobile shell's module, signed and served by the platform site
    QString moduleKey; // the module-signing private key (PEM)
    bool demo = false;
    int seats = 0; // 0: unlimited chat connections
    int requestTimeoutMs = HttpLimits{}.requestTimeoutMs; // of an HTTP request, from its start
};

struct LogLine
{
    QString kind; // "privs", "logs", "remove_message"
    QString owner; // the user the line belongs to ("remove_message" for that log)
    qint64 time = 0;
    QString text;
};

struct SavedMessage
{
    QVariantMap fields; // as posted to "save_msg"
    QString sessionUser; // the user of the "sid" that came with it, when one did
    qint64 time = 0;
};

class Standin : public QObject
{
    Q_OBJECT

public:
    explicit Standin(Options options, QObject* parent = nullptr);
    ~Standin() override;

    // Loads the world, makes or reads the certificate, opens every listener and writes the
    // ports, client-settings and ready files. Returns false with a reason.
    bool start(QString* error);

    World& world() { return m_world; }
    CallLog& calls() { return m_calls; }
    const Options& options() const { return m_options; }
    RtmpServices* rtmp() { return m_rtmp.get(); }
    const ApiMethods& apiMethods() const { return m_api; }
    ShellSite& shellSite() { return m_shellSite; }
    PlayStore& playStore() { return m_playStore; }
    PushHub& pushHub() { return m_pushHub; }

    QString httpBase() const; // "http://127.0.0.1:<port>/"
    quint16 httpPort() const { return m_httpPort; }
    QString contentBase() const { return httpBase() + "content/"; }
    QJsonObject ports() const;

    // Back to the demo world: state, logs, recorded calls and forced replies.
    void reset();
    // For the demo's own players while `owner` lives: at a reset, `stop`, then `start` again a
    // moment later, once the reset has closed every video connection.
    void restartAfterReset(QObject* owner, std::function<void()> stop, std::function<void()> start);

    // The desktop studio's stand-in (path with its token, start or stop); none in a build
    // without the media layer.
    using StudioPublish = std::function<bool(const QString& path, bool start, QString* error)>;
    void setStudioPublisher(StudioPublish publish) { m_studio = std::move(publish); }
    const StudioPublish& studioPublisher() const { return m_studio; }

    void addLogLine(const QString& kind, const QString& owner, const QString& text);
    // A coin or fame movement of the user, as a line of the money log ("logs") in the format
    // the client reads: the user's figures after it, the event text ("{code}" and "u."/"g."
    // tokens, see moneylog.cpp) and the changes. Every movement the servers make writes one.
    void addMoneyLine(const User& u, const QString& event, qint64 coinChange, qint64 fameChange = 0);
    QList<LogLine> logLines(const QString& kind, const QString& owner) const;
    void clearLogLines(const QString& kind, const QString& owner);
    QList<SavedMessage>& savedMessages() { return m_saved; }
    // The signature of a log page request, checked by the log reading service.
    QString logSecret(const QString& app, const QString& id, const QString& type, const QString& uid) const;

signals:
    void worldReset();

private:
    bool setUpTls(QString* error);
    void seedMoneyLogs();
    void seedModeratorLogs(); // standin/chat/moderators.cpp
    bool readPorts(QJsonObject* ports, QString* error) const;
    bool writeFiles(QString* error);

    Options m_options;
    World m_world;
    CallLog m_calls;
    ApiMethods m_api;
    QSslConfiguration m_tls;
    QByteArray m_logKey;
    QList<LogLine> m_logs;
    QList<SavedMessage> m_saved;
    HttpServer* m_http = nullptr;
    HttpServer* m_https = nullptr;
    HttpServer* m_control = nullptr;
    quint16 m_httpPort = 0;
    quint16 m_httpsPort = 0;
    quint16 m_controlPort = 0;
    std::unique_ptr<RtmpServices> m_rtmp;
    ShellSite m_shellSite;
    PlayStore m_playStore;
    PushHub m_pushHub;
    StudioPublish m_studio;
};

// Registration of the HTTP services, one file each.
void registerApiService(HttpServer& http, Standin& s);
void registerMessageLogService(HttpServer& http, Standin& s);
// The complaints service and the access token it expects (a test value, handed to the client in its settings).
void registerComplaintsService(HttpServer& http, Standin& s);
QString complaintsToken();
// The picture of a recorded complaint by its "image_index" (empty when gone); reset forgets them.
QByteArray complaintImage(int index);
void clearComplaintImages();
void registerPlatformService(HttpServer& http, Standin& s);
void registerShellSiteService(HttpServer& http, Standin& s);
void registerStoreService(HttpServer& http, Standin& s);
void registerPushService(HttpServer& http, Standin& s);
void registerOAuthService(HttpServer& http, Standin& s);
// The application id the stand-in's social network ("gg", "vk", "fb") knows the shell by.
QString socialAppId(const QString& network);
void registerGeoService(HttpServer& http, Standin& s);
void registerProfileUploadService(HttpServer& http, Standin& s);
void registerLocaleService(HttpServer& http, Standin& s);
void registerContentService(HttpServer& http, Standin& s);
void registerChannelService(HttpServer& http, Standin& s);
void registerVkService(HttpServer& http, Standin& s);
void registerControlService(HttpServer& http, Standin& s);
void registerPaymentSigningService(HttpServer& http, Standin& s);
void registerPaymentDialogService(HttpServer& http, Standin& s);
void registerCoinPaymentService(HttpServer& http, Standin& s);
void registerYouTubeService(HttpServer& http, Standin& s);
// The video host's pictures: "/previews/<instance><broadcast id>.jpg", the previews its
// broadcasters saved (standin/videoserver.cpp).
void registerVideoHostService(HttpServer& http, Standin& s);
// The data API key the stand-in's video hosting accepts (written to the client's settings).
QString youtubeApiKey();

// Compares in time independent of where the first difference lies.
bool constantTimeEquals(const QByteArray& a, const QByteArray& b);

} // namespace standin
