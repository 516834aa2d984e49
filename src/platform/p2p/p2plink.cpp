/*
 * Carries streams straight between two peers over RTMP, using a rendezvous connection to bring
 * them together. A link opens the rendezvous first and counts as connected once it has a peer id;
 * only then does it hand out streams. Publishing starts a TLS server shared by the link's
 * published streams and registers its port and certificate digest; playing looks up a peer's and
 * opens a connection pinned to that digest. Answers can arrive after their stream is gone or has
 * moved on, so the callbacks use guarded pointers, an answered flag shared with the time-out and,
 * for playing, an attempt number.
 */
#include "platform/p2p/p2plink.h"

#include "platform/rtmp/connection.h"
#include "platform/rtmp/endpoint.h"
#include "platform/rtmp/server.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTimer>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace p2p {

namespace {

// A function-local static is built on first use, so setFactory() works even during static
// initialisation.
Link::Factory& factory()
{
    static Link::Factory f;
    return f;
}

// Bounds the wait for a registerPeer or lookupPeer answer; the direct connection has limits of its
// own in openDirect().
constexpr int kLookupTimeoutMs = 5000;
// Both ends must agree on this: players put it in the URL path and the server turns away other
// applications.
const QString kDirectApp = QStringLiteral("p2p");

// A key pair and a self-signed certificate for this run's direct streams; peers know it only
// by the digest the rendezvous hands them.
QSslConfiguration makeServerTls()
{
    // Returned as it is, this is the failure result: it has no local certificate, and
    // ensureServer() tests for that.
    QSslConfiguration c;
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    if (!key || !cert) {
        EVP_PKEY_free(key);
        X509_free(cert);
        return c;
    }
    QByteArray serial(16, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(serial.data()), 4);
    serial[0] = char(serial[0] & 0x7f); // a positive serial number
    BIGNUM* bn = BN_bin2bn(reinterpret_cast<const unsigned char*>(serial.constData()), int(serial.size()), nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert));
    BN_free(bn);
    // X.509 versions count from zero, so 2 means version 3.
    X509_set_version(cert, 2);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 7L * 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("zt direct link"), -1,
                               -1, 0);
    X509_set_issuer_name(cert, name);
    QByteArray certPem, keyPem;
    // Signing comes after the fields are set, since the signature covers them. If it fails,
    // certPem stays empty and the function returns no certificate.
    if (X509_sign(cert, key, EVP_sha256()) > 0) {
        BIO* b = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(b, cert);
        char* data = nullptr;
        long n = BIO_get_mem_data(b, &data);
        // BIO_get_mem_data() lends memory that the BIO owns, so the bytes are copied out before
        // BIO_free().
        certPem = QByteArray(data, int(n));
        BIO_free(b);
        b = BIO_new(BIO_s_mem());
        PEM_write_bio_PrivateKey(b, key, nullptr, nullptr, 0, nullptr, nullptr);
        n = BIO_get_mem_data(b, &data);
        keyPem = QByteArray(data, int(n));
        BIO_free(b);
    }
    X509_free(cert);
    EVP_PKEY_free(key);
    if (certPem.isEmpty())
        return c;
    c = QSslConfiguration::defaultConfiguration();
    c.setLocalCertificate(QSslCertificate(certPem, QSsl::Pem));
    c.setPrivateKey(QSslKey(keyPem, QSsl::Ec, QSsl::Pem));
    // The server asks players for no certificate; it is the player that checks the server, by the
    // pinned digest.
    c.setPeerVerifyMode(QSslSocket::VerifyNone);
    return c;
}

class RendezvousLink;

class PublishStream : public LinkStream
{
    Q_OBJECT
public:
    PublishStream(RendezvousLink* link);
    void publish(const QString& name) override;
    void play(const QString&) override { emit status(rtmp::Status::make("error", "NetStream.Play.Failed")); }
    void send(const QString& handler, const QVariantList& args) override;
    void setClient(QObject*) override {}
    void close() override;
    // True from a confirmed registration until close() or another publish(), so a player asking
    // earlier is told StreamNotFound.
    bool serves(const QString& name) const { return m_published && name == m_name; }
    void addPlayer(rtmp::ServerStream* s) { m_players.append(s); }

private:
    QPointer<RendezvousLink> m_link;
    QString m_name;
    bool m_published = false;
    QList<QPointer<rtmp::ServerStream>> m_players;
};

// The playing end of a link: play() looks the peer up, openDirect() connects to the address found,
// and the stream on that connection supplies the statuses and the client's messages.
class PlayStream : public LinkStream
{
    Q_OBJECT
public:
    PlayStream(RendezvousLink* link, const QString& peerId);
    ~PlayStream() override;
    void publish(const QString&) override { emit status(rtmp::Status::make("error", "NetStream.Publish.BadName")); }
    void play(const QString& name) override;
    void send(const QString&, const QVariantList&) override {}
    void setClient(QObject* client) override
    {
        // Kept as well as passed on, because the direct stream exists only after its connection
        // succeeds and receives the client then.
        m_client = client;
        if (m_stream)
            m_stream->setClient(client);
    }
    void close() override;

private:
    void openDirect(const QVariantMap& where);
    void lost(const QString& why);

    QPointer<RendezvousLink> m_link;
    QString m_peerId;
    QString m_name;
    QPointer<QObject> m_client;
    rtmp::Connection* m_direct = nullptr;
    QPointer<rtmp::Stream> m_stream;
    bool m_started = false;
    // Raised by play() and close(), so the answer to an earlier lookup no longer matches and is
    // dropped.
    int m_attempt = 0;
};

class RendezvousLink : public Link
{
    Q_OBJECT
public:
    explicit RendezvousLink(QObject* parent)
        : Link(parent)
    {
        QObject::connect(&m_conn, &rtmp::Connection::status, this, [this](const rtmp::Status& s) {
            if (s.code == QLatin1String("NetConnection.Connect.Success")) {
                const QString id = s.info.value(QStringLiteral("peerId")).toString();
                // Without a well-formed id no stream could be created, so a successful connect is
                // reported as a failure here and the Success status is not passed on.
                if (!isPeerId(id)) {
                    m_conn.close();
                    emit status(rtmp::Status::make("error", "NetConnection.Connect.Failed",
                                                   QStringLiteral("the rendezvous gave no peer id")));
                    return;
                }
                // Set before the status goes out, so a listener reacting to Success finds the id
                // in place.
                m_nearId = id;
            } else {
                m_nearId.clear();
            }
            emit status(s);
        });
    }
    // In a destructor this call binds to this class's own close(), which runs while the members
    // still exist.
    ~RendezvousLink() override { close(); }

    void connect(const QString& serverAddress, const QString& developerKey) override
    {
        const QUrl url = rendezvousUrl(serverAddress);
        if (!url.isValid()) {
            // Reported from the event loop, so connect() has returned to its caller before the
            // status arrives.
            QTimer::singleShot(0, this, [this] {
                emit status(rtmp::Status::make("error", "NetConnection.Connect.Failed",
                                               QStringLiteral("not a rendezvous address")));
            });
            return;
        }
        m_conn.open(url, {developerKey});
    }
    void close() override
    {
        m_nearId.clear();
        m_conn.close();
        if (m_server) {
            m_server->close();
            // close() may run inside a signal of this server, where an immediate delete would
            // destroy the sender.
            m_server->deleteLater();
            m_server = nullptr;
        }
    }
    bool isConnected() const override { return m_conn.isConnected() && !m_nearId.isEmpty(); }
    QString nearId() const override { return m_nearId; }
    LinkStream* createPublishStream() override
    {
        if (!isConnected())
            return nullptr;
        auto* s = new PublishStream(this);
        m_publishers.append(s);
        return s;
    }
    LinkStream* createPlayStream(const QString& peerId) override
    {
        if (!isConnected())
            return nullptr;
        return new PlayStream(this, peerId);
    }

    rtmp::Connection& rendezvous() { return m_conn; }

    // The TLS server of this link's published streams, and its certificate's digest (hex).
    bool ensureServer(quint16* port, QString* digest)
    {
        // One server serves all published streams of the link: later calls return the same port
        // and digest until close() drops it.
        if (!m_server) {
            const QSslConfiguration tls = makeServerTls();
            if (tls.localCertificate().isNull())
                return false;
            m_server = new rtmp::Server(this);
            // Port 0 lets the system choose a free port, which is read back from tlsPort() below.
            if (!m_server->listenTls(QHostAddress::Any, 0, tls)) {
                m_server->deleteLater();
                m_server = nullptr;
                return false;
            }
            m_digest = QString::fromLatin1(tls.localCertificate().digest(QCryptographicHash::Sha256).toHex());
            QObject::connect(m_server, &rtmp::Server::connectRequested, this, [this](rtmp::ServerConnection* c) {
                if (c->app() != kDirectApp)
                    return c->reject({{QStringLiteral("description"), QStringLiteral("no such application")}});
                c->accept();
                QObject::connect(c, &rtmp::ServerConnection::publishRequested, c, [](rtmp::ServerStream* st) {
                    st->reject(QStringLiteral("NetStream.Publish.BadName"), QStringLiteral("players only"));
                });
                QObject::connect(c, &rtmp::ServerConnection::playRequested, this, [this](rtmp::ServerStream* st) {
                    // The first publisher serving the requested name takes the player, so of two
                    // streams with one name the earlier created is heard. Deleted publishers leave
                    // null entries, which are skipped.
                    for (const auto& p : std::as_const(m_publishers)) {
                        if (p && p->serves(st->name())) {
                            st->accept();
                            p->addPlayer(st);
                            return;
                        }
                    }
                    st->reject(QStringLiteral("NetStream.Play.StreamNotFound"));
                });
            });
        }
        *port = m_server->tlsPort();
        *digest = m_digest;
        return true;
    }

private:
    rtmp::Connection m_conn;
    QString m_nearId;
    rtmp::Server* m_server = nullptr;
    QString m_digest;
    QList<QPointer<PublishStream>> m_publishers;
};

PublishStream::PublishStream(RendezvousLink* link)
    : LinkStream(link)
    , m_link(link)
{}

void PublishStream::publish(const QString& name)
{
    m_name = name;
    m_published = false;
    quint16 port = 0;
    QString digest;
    if (!m_link || !m_link->ensureServer(&port, &digest)) {
        QTimer::singleShot(0, this, [this] {
            emit status(rtmp::Status::make("error", "NetStream.Publish.BadName", QStringLiteral("no direct server")));
        });
        return;
    }
    // The answer may come after this stream is gone, so the callbacks test self. The flag is
    // shared because the timer and both callbacks outlive this function.
    QPointer<PublishStream> self = this;
    auto answered = std::make_shared<bool>(false);
    QTimer::singleShot(kLookupTimeoutMs, this, [this, answered] {
        if (!*answered)
            emit status(rtmp::Status::make("error", "NetStream.Publish.BadName", QStringLiteral("no answer")));
    });
    m_link->rendezvous().call(
        QStringLiteral("registerPeer"),
        [self, answered](const QVariant& ok) {
        *answered = true;
        if (!self)
            return;
        if (ok.toBool()) {
            // Set before the status, so a handler of Publish.Start can send() straight away.
            self->m_published = true;
            emit self->status(rtmp::Status::make("status", "NetStream.Publish.Start"));
        } else {
            emit self->status(rtmp::Status::make("error", "NetStream.Publish.BadName"));
        }
        },
        {int(port), digest},
        [self, answered](const QVariant&) {
        *answered = true;
        if (self)
            emit self->status(rtmp::Status::make("error", "NetStream.Publish.BadName"));
    });
}

void PublishStream::send(const QString& handler, const QVariantList& args)
{
    if (!m_published)
        return;
    // A player that has left, or is not playing at this moment, is skipped, and nothing is queued
    // for it here.
    for (const auto& p : std::as_const(m_players))
        if (p && p->mode() == rtmp::ServerStream::Mode::Playing)
            p->send(handler, args);
}

void PublishStream::close()
{
    m_published = false;
    // Closes the player's whole connection, not just the stream; a PlayStream at the other end
    // reports that as Play.Failed.
    for (const auto& p : std::as_const(m_players))
        if (p && p->connection())
            p->connection()->close();
    m_players.clear();
    deleteLater();
}

PlayStream::PlayStream(RendezvousLink* link, const QString& peerId)
    : LinkStream(link)
    , m_link(link)
    , m_peerId(peerId)
{}

PlayStream::~PlayStream()
{
    // Disconnecting first keeps the close from calling back into an object that is being
    // destroyed.
    if (m_direct) {
        m_direct->disconnect(this);
        m_direct->close();
    }
}

void PlayStream::play(const QString& name)
{
    m_name = name;
    m_started = false;
    // If a second play() raises the number from 1 to 2, the first lookup's answer still carries 1
    // and is ignored.
    const int attempt = ++m_attempt;
    if (m_direct) {
        // The old connection is silenced before it is closed, or its Closed status would be
        // reported as a failure of the new play.
        m_direct->disconnect(this);
        m_direct->close();
        m_direct->deleteLater();
        m_direct = nullptr;
    }
    if (!m_link || !m_link->isConnected())
        return lost(QStringLiteral("no rendezvous"));
    QPointer<PlayStream> self = this;
    auto answered = std::make_shared<bool>(false);
    m_link->rendezvous().call(
        QStringLiteral("lookupPeer"),
        [self, attempt, answered](const QVariant& v) {
        *answered = true;
        if (!self || attempt != self->m_attempt)
            return;
        const QVariantMap where = v.toMap();
        // An answer that is not a map converts to an empty one and so counts as not found.
        if (where.isEmpty()) {
            emit self->status(rtmp::Status::make("error", "NetStream.Play.StreamNotFound"));
            return;
        }
        self->openDirect(where);
        },
        {m_peerId});
    // Only the lookup is timed here; the connection that may follow is bounded by its own options.
    QTimer::singleShot(kLookupTimeoutMs, this, [this, attempt, answered] {
        if (!*answered && attempt == m_attempt)
            emit status(rtmp::Status::make("error", "NetStream.Play.StreamNotFound", QStringLiteral("no answer")));
    });
}

void PlayStream::openDirect(const QVariantMap& where)
{
    const QString host = where.value(QStringLiteral("host")).toString();
    const int port = where.value(QStringLiteral("port")).toInt();
    const QByteArray digest = QByteArray::fromHex(where.value(QStringLiteral("fingerprint")).toString().toLatin1());
    // A missing key gives an empty host, port 0 or an empty digest, all refused here, as is port
    // 65536. A SHA-256 digest is 32 bytes, written as 64 hex digits.
    if (host.isEmpty() || port <= 0 || port > 65535 || digest.size() != 32) {
        emit status(rtmp::Status::make("error", "NetStream.Play.StreamNotFound"));
        return;
    }
    QUrl url;
    url.setScheme(QStringLiteral("rtmps"));
    url.setHost(host);
    url.setPort(port);
    url.setPath(QLatin1Char('/') + kDirectApp);
    m_direct = new rtmp::Connection(this);
    rtmp::Options o = m_direct->options();
    // The digest stands in for a certificate authority, because the publisher's certificate is
    // self-signed.
    o.pinnedCertificateSha256 = digest;
    o.connectTimeoutMs = 5000;
    o.handshakeTimeoutMs = 5000;
    o.idleTimeoutMs = 20000;
    m_direct->setOptions(o);
    // States are byte arrays, as on the relayed streams.
    m_direct->setObjectEncoding(amf::Version::Amf3);
    rtmp::Connection* c = m_direct;
    connect(c, &rtmp::Connection::status, this, [this, c](const rtmp::Status& s) {
        if (c != m_direct)
            return;
        if (s.code == QLatin1String("NetConnection.Connect.Success")) {
            m_stream = c->createStream();
            if (!m_stream)
                return lost(QStringLiteral("no stream"));
            // Client and status handler are attached before play(), so that the first message or
            // status finds them.
            m_stream->setClient(m_client);
            connect(m_stream, &rtmp::Stream::status, this, [this](const rtmp::Status& st) {
                if (st.code == QLatin1String("NetStream.Play.Start"))
                    m_started = true;
                emit status(st);
            });
            m_stream->play(m_name, -1);
            return;
        }
        lost(s.code == QLatin1String("NetConnection.Connect.Closed") ? QStringLiteral("the direct link closed")
                                                                     : QStringLiteral("the direct link failed"));
    });
    c->open(url);
}

void PlayStream::lost(const QString& why)
{
    m_started = false;
    // Sent from the event loop, because play() calls this directly and has not yet returned to its
    // caller.
    QTimer::singleShot(0, this, [this, why] { emit status(rtmp::Status::make("error", "NetStream.Play.Failed", why)); });
}

void PlayStream::close()
{
    // Outdates a lookup still under way, so its answer opens no connection after the close.
    ++m_attempt;
    if (m_direct) {
        m_direct->disconnect(this);
        m_direct->close();
    }
    deleteLater();
}

} // namespace

Link* Link::create(QObject* parent)
{
    if (factory())
        return factory()(parent);
    return new RendezvousLink(parent);
}

// Affects links created afterwards; an empty factory brings back the real link.
void Link::setFactory(Factory f) { factory() = std::move(f); }

QUrl rendezvousUrl(const QString& serverAddress)
{
    const QUrl in(serverAddress);
    if (in.scheme() != QLatin1String("rtmfp") || in.host().isEmpty())
        return {};
    QUrl out;
    out.setScheme(rtmp::Endpoint::isLoopbackHost(in.host()) ? QStringLiteral("rtmp") : QStringLiteral("rtmps"));
    out.setHost(in.host());
    // An address without a port gets 1935, the usual one for RTMP. The path and query of the input
    // are dropped.
    out.setPort(in.port(1935));
    out.setPath(QStringLiteral("/rtmfp"));
    return out;
}

// Upper-case hex digits are refused, so an id has one spelling and can be compared as text.
bool isPeerId(const QString& id)
{
    static const QRegularExpression re(QStringLiteral("^[0-9a-f]{64}$"));
    return re.match(id).hasMatch();
}

} // namespace p2p

#include "p2plink.moc"
