/*
 * Brings a whole set of local services up from one options object and tells clients where to find
 * them. Starting loads the world, prepares certificates and keys, registers the HTTP services,
 * opens the listeners and the RTMP side, and writes the files last, because these need the final
 * ports and keys. The world, the call log and the text logs are shared by the services through
 * this object. A reset puts that state back while the servers keep their ports, then signals the
 * services that hold state of their own.
 */
#include "standin/standin.h"

#include "standin/rendezvous.h"

#include "standin/httpserver.h"
#include "standin/ports.h"
#include "standin/rtmpservices.h"
#include "standin/sitepreviews.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSettings>
#include <QSslCertificate>
#include <QSslKey>
#include <QTimer>

#include <utility>

namespace standin {

Standin::Standin(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    // The key is drawn afresh for each object and survives reset(), so secrets from logSecret()
    // hold until the process ends and fail in the next run.
    m_logKey.resize(32);
    for (auto& b : m_logKey)
        b = char(QRandomGenerator::system()->bounded(256));
}

// Defined here, where RtmpServices is a complete type, as deleting it through the unique_ptr
// requires.
Standin::~Standin() = default;

// Ends in a slash, so callers append paths without a leading one.
QString Standin::httpBase() const { return QString("http://127.0.0.1:%1/").arg(m_httpPort); }

// Before the RTMP side exists this holds the three HTTP ports alone, and a listener that is not
// open yet shows as 0. The services' ports are nested by service and transport, which writeFiles()
// relies on.
QJsonObject Standin::ports() const
{
    QJsonObject o = m_rtmp ? m_rtmp->ports() : QJsonObject{};
    o.insert("http", m_httpPort);
    o.insert("https", m_httpsPort);
    o.insert("control", m_controlPort);
    return o;
}

// Fills m_tls, which both the HTTPS server and the RTMP side use, so it has to run before either
// is set up. It may also set the CA path that later goes into the client's settings.
bool Standin::setUpTls(QString* error)
{
    QString cert = m_options.tlsCert;
    QString key = m_options.tlsKey;
    if (cert.isEmpty() != key.isEmpty()) {
        *error = "--tls-cert and --tls-key go together";
        return false;
    }
    if (cert.isEmpty()) {
        // A throw-away CA and certificate, made once per data folder.
        const QString dir = QDir(m_options.dataDir).filePath("tls");
        cert = dir + "/server.pem";
        key = dir + "/server.key";
        // If one of the three files is missing the script runs again, since a certificate is of
        // use only with its own key and CA.
        if (!QFile::exists(cert) || !QFile::exists(key) || !QFile::exists(dir + "/ca.pem")) {
            QProcess p;
            p.start("/bin/bash", {QStringLiteral(ZT_STANDIN_SOURCE_DIR "/make-test-ca.sh"), dir});
            // waitForFinished() is false both when the script cannot start and when it takes over
            // 20 seconds; a crash and a non-zero exit are caught separately.
            if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
                *error = "cannot make the test certificate: " + QString::fromLocal8Bit(p.readAllStandardError());
                return false;
            }
        }
        // A CA named in the options is kept. With a certificate of the user's own and no CA given,
        // the path stays empty.
        if (m_options.tlsCa.isEmpty())
            m_options.tlsCa = dir + "/ca.pem";
    }
    QFile cf(cert), kf(key);
    if (!cf.open(QIODevice::ReadOnly) || !kf.open(QIODevice::ReadOnly)) {
        *error = "cannot read the TLS certificate or key";
        return false;
    }
    const QList<QSslCertificate> chain = QSslCertificate::fromData(cf.readAll(), QSsl::Pem);
    const QByteArray keyData = kf.readAll();
    // QSslKey has to be told the algorithm and is null when the data does not fit, so EC is tried
    // first and then RSA. The bytes are read once beforehand, because a second readAll() on the
    // file would return nothing.
    QSslKey k(keyData, QSsl::Ec, QSsl::Pem);
    if (k.isNull())
        k = QSslKey(keyData, QSsl::Rsa, QSsl::Pem);
    if (chain.isEmpty() || k.isNull()) {
        *error = "the TLS certificate or key cannot be parsed";
        return false;
    }
    m_tls = QSslConfiguration::defaultConfiguration();
    // The server's own certificate has to be the first in the PEM file, with the intermediates
    // after it.
    m_tls.setLocalCertificate(chain.first());
    m_tls.setLocalCertificateChain(chain);
    m_tls.setPrivateKey(k);
    // Clients are not asked for a certificate.
    m_tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    return true;
}

// The first failing step fills `error` and ends the start; later steps are not tried, so a false
// result can leave some listeners open until the object is destroyed.
bool Standin::start(QString* error)
{
    if (m_options.dataDir.isEmpty() || !QDir().mkpath(m_options.dataDir)) {
        *error = "cannot make the data folder " + m_options.dataDir;
        return false;
    }
    // Made absolute once the folder exists, so paths built from it keep their meaning if the
    // working directory changes.
    m_options.dataDir = QFileInfo(m_options.dataDir).absoluteFilePath();
    if (!m_world.load(m_options.worldFile, error))
        return false;
    // The seeds come after the world is loaded, the same order reset() uses.
    seedMoneyLogs();
    seedModeratorLogs();
    if (!setUpTls(error))
        return false;
    // Both or neither: the module file is of no use here without the key that signs it. With
    // neither, the shell site stays disabled and its public key is left out of the settings.
    if (m_options.moduleFile.isEmpty() != m_options.moduleKey.isEmpty()) {
        *error = "--module and --module-key go together";
        return false;
    }
    if (!m_options.moduleFile.isEmpty() && !m_shellSite.load(m_options.moduleFile, m_options.moduleKey, error))
        return false;
    // The key pair has to exist before writeFiles() puts its public half into the client's
    // settings.
    if (!m_playStore.makeKey(error))
        return false;
    m_api = ApiMethods::standard();
    if (!m_api.error().isEmpty()) {
        *error = "cloud API: " + m_api.error();
        return false;
    }

    QJsonObject fixed; // the ports to listen on; none: chosen outside the ephemeral range
    if (!readPorts(&fixed, error))
        return false;
    m_http = new HttpServer(this);
    m_https = new HttpServer(this);
    m_https->setTls(m_tls);
    // Both servers offer the same services, so an address works with either scheme. Each
    // registration runs twice, and whatever a service creates inside it exists once for each
    // server.
    for (HttpServer* h : {m_http, m_https}) {
        registerApiService(*h, *this);
        registerMessageLogService(*h, *this);
        registerComplaintsService(*h, *this);
        registerPlatformService(*h, *this);
        registerShellSiteService(*h, *this);
        registerStoreService(*h, *this);
        registerPushService(*h, *this);
        registerOAuthService(*h, *this);
        registerGeoService(*h, *this);
        registerProfileUploadService(*h, *this);
        registerLocaleService(*h, *this);
        registerContentService(*h, *this);
        registerChannelService(*h, *this);
        registerVkService(*h, *this);
        registerPaymentSigningService(*h, *this);
        registerPaymentDialogService(*h, *this);
        registerCoinPaymentService(*h, *this);
        registerSitePreviewService(*h, *this);
        registerYouTubeService(*h, *this);
        registerVideoHostService(*h, *this);
    }
    // The control verbs have a server of their own, so they cannot be reached through the ports
    // the client uses.
    m_control = new HttpServer(this);
    registerControlService(*m_control, *this);
    HttpLimits limits;
    limits.requestTimeoutMs = m_options.requestTimeoutMs;
    for (HttpServer* h : {m_http, m_https, m_control})
        h->setLimits(limits);
    // Pairs each server with the member that receives its port. The names are also the keys in the
    // ports file, which is how a fixed port finds its listener.
    const struct
    {
        const char* name;
        HttpServer* server;
        quint16* port;
    } listeners[] = {{"http", m_http, &m_httpPort}, {"https", m_https, &m_httpsPort}, {"control", m_control, &m_controlPort}};
    for (const auto& l : listeners) {
        // A name missing from `fixed` gives 0, which leaves the choice to listenOnPort().
        const quint16 want = quint16(fixed.value(l.name).toInt());
        HttpServer* server = l.server;
        *l.port = listenOnPort(want, [server](quint16 port) { return server->listenLoopback(port) != 0; })
                      ? server->serverPort()
                      : 0;
        // Port 0 stands for failure, as a listening server has a real one.
        if (!*l.port) {
            *error = QString("cannot listen for HTTP on 127.0.0.1:%1: %2").arg(want).arg(l.server->errorString());
            return false;
        }
    }

    // m_rtmp is set before its start, so ports() includes its numbers once it listens.
    m_rtmp = std::make_unique<RtmpServices>(*this);
    if (!m_rtmp->start(m_tls, fixed, error))
        return false;
    return writeFiles(error);
}

// True with `ports` untouched when no file is named. What it accepts is the form writeFiles()
// produces, so a later run can take over the ports of an earlier one.
bool Standin::readPorts(QJsonObject* ports, QString* error) const
{
    if (m_options.portsFrom.isEmpty())
        return true;
    QFile f(m_options.portsFrom);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = "cannot read " + m_options.portsFrom;
        return false;
    }
    // At most 64 KiB are read; a longer file is cut there and then fails to parse. A numeric
    // "control" is the mark of a ports file.
    const QJsonDocument doc = QJsonDocument::fromJson(f.read(64 * 1024));
    if (!doc.isObject() || !doc.object().value("control").isDouble()) {
        *error = m_options.portsFrom + " is not a ports file";
        return false;
    }
    *ports = doc.object();
    return true;
}

// The order matters to whoever waits: the ready file comes last, so once it appears the ports file
// and the client's settings are complete.
bool Standin::writeFiles(QString* error)
{
    const QByteArray portsJson = QJsonDocument(ports()).toJson(QJsonDocument::Compact) + "\n";
    // A reader sees the old file or the whole new one, never a part.
    auto writeAtomically = [error](const QString& path, const QByteArray& data) {
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit()) {
            *error = "cannot write " + path;
            return false;
        }
        return true;
    };
    if (!m_options.portsFile.isEmpty() && !writeAtomically(m_options.portsFile, portsJson))
        return false;

    if (!m_options.clientSettings.isEmpty()) {
        // The client's settings file (INI), pointing at this stand-in.
        const QString tmp = m_options.clientSettings + ".tmp";
        // QSettings merges into an existing file, so leftovers of a broken run would otherwise
        // survive in the new settings.
        QFile::remove(tmp);
        {
            // The inner block ends this object's life before the rename, so it cannot write to the
            // temporary path afterwards.
            QSettings ini(tmp, QSettings::IniFormat);
            const QJsonObject p = ports();
            // A service or transport missing from the ports gives "0" and no error.
            auto port = [&p](const char* service, const char* transport) {
                return QString::number(p.value(service).toObject().value(transport).toInt());
            };
            const QString host = "127.0.0.1:";
            const QString base = httpBase();
            // One port speaks every transport and application, so a host:port works for every
            // scheme the client puts in front of it.
            const QString mux = host + QString::number(p.value("mux").toInt());
            for (const char* key : {"hosts/video", "hosts/chat2", "hosts/userdir"})
                ini.setValue(key, mux);
            // Every address of the client below the one HTTP base.
            static constexpr std::pair<const char*, const char*> kUrls[] = {
                {"urls/cloud_api", "cloud/"},
                {"urls/platform_site", "site/"},
                {"urls/platform_api", "site/rpc"},
                {"urls/locale", "locale/"},
                {"urls/msglog_write", "log/save_msg"},
                {"urls/msglog_read", "log/get_page"},
                {"urls/geo", "geo/geoinfo"},
                {"urls/geo_base", "geo"},
                {"urls/content", "content/"},
                {"urls/payment_gateway", "site/pay"},
                {"urls/product_site", "site/"},
                {"urls/rules", "site/rules"},
                {"urls/community", "site/community"},
                {"urls/support", "site/support"},
                {"urls/studio_site", "site/"},
                {"urls/studio_download", "content/studio/Glimmerdeck_win32.exe"},
                {"channels/tv_default", "content/tv/channel.m3u8"},
                {"channels/radio_default", "content/radio/station.mp3"},
            };
            // The base ends in a slash and the table's paths start without one; "urls/geo" becomes
            // the base followed by "geo/geoinfo".
            for (const auto& [key, path] : kUrls)
                ini.setValue(key, base + path);
            ini.setValue("misc/ca_file", m_options.tlsCa);
            // The weekly tops close at the service zone's Monday midnight, on both sides.
            if (const QString zone = m_world.config().value("serviceTimeZone").toString(); !zone.isEmpty())
                ini.setValue("misc/service_time_zone", zone);
            // The mobile shell checks the module against the public half of the key it is signed with.
            if (m_shellSite.enabled())
                ini.setValue("shell/module_public_key", m_shellSite.publicKeyBase64());
            // The app store of the shell, whose purchases it checks with the store's public key.
            ini.setValue("urls/store", base + "store/");
            ini.setValue("shell/store_public_key", m_playStore.publicKey);
            // Its push service, and the analytics collector the tracker reports to.
            ini.setValue("urls/push", base + "push/");
            ini.setValue("shell/push_app_id", "5f1c2d3e-4a5b-4c6d-8e7f-90a1b2c3d4e5");
            ini.setValue("shell/push_sender_id", "12345678901");
            ini.setValue("urls/collector", base + "collector");
            ini.setValue("shell/tracking_id", "UA-12345678-1");
            // The social networks of the shell's logins, and the ids they know it by.
            for (const char* net : {"gg", "vk", "fb"}) {
                // Each network yields three keys, for example "social/vk_app_id",
                // "social/vk_authorize" and "social/vk_token".
                ini.setValue(QString("social/%1_app_id").arg(net), socialAppId(net));
                ini.setValue(QString("social/%1_authorize").arg(net), base + "oauth-net/" + net + "/authorize");
                ini.setValue(QString("social/%1_token").arg(net), base + "oauth-net/" + net + "/token");
            }
            ini.setValue("urls/help_desk", base + "site/");
            // The complaints service and its token; the world's super-administrators.
            ini.setValue("urls/complaints", base + "complaints/");
            ini.setValue("complaints/token", complaintsToken());
            {
                QStringList admins;
                for (const QJsonValue v : m_world.config().value("superadmins").toArray())
                    admins << v.toString();
                // With no administrators in the world the key is left out, so no empty list is
                // written.
                if (!admins.isEmpty())
                    ini.setValue("lists/superadmin_ids", admins);
            }
            // The VK-style files come from the content host on loopback.
            ini.setValue("vk/media_hosts", "127.0.0.1");
            // The video hosting: the lookup over loopback, the player page over TLS only.
            ini.setValue("urls/video_thumbnails", base + "content/");
            ini.setValue("youtube/data_api", base);
            ini.setValue("youtube/player", "https://127.0.0.1:" + QString::number(m_httpsPort) + "/youtube/player");
            // The hosting's other origin, whose frames a real player page embeds.
            ini.setValue("youtube/frame_origins", "https://localhost:" + QString::number(m_httpsPort));
            ini.setValue("youtube/api_key", youtubeApiKey());
            // The platform site here takes coin payments in every mode.
            ini.setValue("payment/billing_in_web_modes", true);
            // The direct links meet on this machine; the cores come from the content host,
            // pinned to what scripts/setup-cores unpacked.
            ini.setValue("netplay/rendezvous_host", mux);
            ini.setValue("netplay/developer_key", Rendezvous::developerKey());
            {
                // A missing pins file reads as an empty group, so no core is pinned and the start
                // goes on.
                QSettings pins(m_options.contentRoot + "/kite7/libs/pins.ini", QSettings::IniFormat);
                pins.beginGroup("cores");
                for (const QString& key : pins.childKeys())
                    ini.setValue("cores/" + key, pins.value(key).toString());
            }
            // These machines have no camera: the client publishes the synthetic one.
            ini.setValue("misc/synthetic_capture", true);
            // Each service and transport also has a port of its own.
            for (const char* service : {"chat", "directory", "video"}) {
                // Three services by four transports make twelve keys, such as "ports/chat_tls".
                // The names have to match those in ports(), or the value is 0.
                for (const char* transport : {"tcp", "tls", "tunnel", "tunnel_tls"})
                    ini.setValue(QString("ports/%1_%2").arg(service, transport), port(service, transport).toInt());
            }
            // Setting a value does not report write errors; sync() forces the write, so that
            // status() can show one.
            ini.sync();
            if (ini.status() != QSettings::NoError) {
                *error = "cannot write " + m_options.clientSettings;
                return false;
            }
        }
        // QFile::rename() does not overwrite, so the old settings have to go first. For a moment
        // there is no file under the final name, which is one more reason to wait for the ready
        // file.
        QFile::remove(m_options.clientSettings);
        if (!QFile::rename(tmp, m_options.clientSettings)) {
            *error = "cannot write " + m_options.clientSettings;
            return false;
        }
    }
    if (!m_options.readyFile.isEmpty() && !writeAtomically(m_options.readyFile, portsJson))
        return false;
    return true;
}

// For services that have to go down and come back at every reset. `stop` runs while the signal is
// being delivered and `start` 300 ms later. Tying both the connection and the timer to `owner`
// drops them when it is destroyed. Two resets within 300 ms call `stop` twice and then `start`
// twice.
void Standin::restartAfterReset(QObject* owner, std::function<void()> stop, std::function<void()> start)
{
    connect(this, &Standin::worldReset, owner, [owner, stop = std::move(stop), start = std::move(start)] {
        stop();
        QTimer::singleShot(300, owner, start);
    });
}

// The signal comes last, so its receivers find the restored world and the fresh logs. Listeners,
// ports, keys and written files stay as they are, and clients need no new settings.
void Standin::reset()
{
    // Null until start() has reached the RTMP step.
    if (m_rtmp)
        m_rtmp->reset();
    m_world.reset();
    m_calls.clear();
    m_logs.clear();
    // Seeding follows both the world's reset and the clearing; done earlier, the seeded lines
    // would be wiped with the rest.
    seedMoneyLogs();
    seedModeratorLogs();
    m_saved.clear();
    clearComplaintImages();
    // Ends the faults a test may have switched on, so that the next one gets an intact bundle and
    // normal answers.
    m_shellSite.tamper = m_shellSite.truncate = false;
    m_shellSite.failAnswers = 0;
    m_playStore.reset();
    m_pushHub.reset();
    emit worldReset();
}

void Standin::addLogLine(const QString& kind, const QString& owner, const QString& text)
{
    m_logs.append({kind, owner, m_world.now(), text});
    if (m_logs.size() > 50000)
        m_logs.removeFirst();
}

// Returns copies, oldest first, of the lines where both kind and owner match exactly; an empty
// owner matches lines without one and is no wildcard.
QList<LogLine> Standin::logLines(const QString& kind, const QString& owner) const
{
    QList<LogLine> out;
    for (const auto& l : m_logs) {
        if (l.kind == kind && l.owner == owner)
            out.append(l);
    }
    return out;
}

void Standin::clearLogLines(const QString& kind, const QString& owner)
{
    m_logs.removeIf([&](const LogLine& l) { return l.kind == kind && l.owner == owner; });
}

// Binds the four values together with an HMAC under m_logKey, as 64 hex digits. A service can
// recompute it from a request's own values instead of storing what it gave out.
QString Standin::logSecret(const QString& app, const QString& id, const QString& type, const QString& uid) const
{
    // The line breaks keep neighbouring values apart: "ab" with "c" and "a" with "bc" would
    // otherwise give the same message.
    const QByteArray msg = (app + '\n' + id + '\n' + type + '\n' + uid).toUtf8();
    return QString::fromLatin1(QMessageAuthenticationCode::hash(msg, m_logKey, QCryptographicHash::Sha256).toHex());
}

} // namespace standin
