// Stub: the implementation follows.
#include "platform/rtmp/server.h"

namespace rtmp {

struct Reply::State {};
void Reply::result(const QVariant&) const {}
void Reply::error(const QVariantMap&) const {}
bool Reply::expectsReply() const { return false; }

struct Server::Private { ServerOptions o; };
Server::Server(QObject* parent) : QObject(parent), d(std::make_unique<Private>()) {}
Server::~Server() = default;
void Server::setOptions(const ServerOptions& o) { d->o = o; }
ServerOptions Server::options() const { return d->o; }
bool Server::listenTcp(const QHostAddress&, quint16) { return false; }
bool Server::listenTls(const QHostAddress&, quint16, const QSslConfiguration&) { return false; }
bool Server::listenTunnel(const QHostAddress&, quint16, const std::optional<QSslConfiguration>&) { return false; }
quint16 Server::tcpPort() const { return 0; }
quint16 Server::tlsPort() const { return 0; }
quint16 Server::tunnelPort() const { return 0; }
QString Server::errorString() const { return {}; }
void Server::close() {}
QList<ServerConnection*> Server::connections() const { return {}; }

struct ServerConnection::Private {};
ServerConnection::ServerConnection(QObject* parent) : QObject(parent), d(std::make_unique<Private>()) {}
ServerConnection::~ServerConnection() = default;
QString ServerConnection::app() const { return {}; }
QString ServerConnection::instance() const { return {}; }
QString ServerConnection::tcUrl() const { return {}; }
QVariantMap ServerConnection::commandObject() const { return {}; }
QVariantList ServerConnection::connectArgs() const { return {}; }
amf::Version ServerConnection::objectEncoding() const { return amf::Version::Amf0; }
QHostAddress ServerConnection::peerAddress() const { return {}; }
bool ServerConnection::isTunnel() const { return false; }
bool ServerConnection::isTls() const { return false; }
bool ServerConnection::isAccepted() const { return false; }
void ServerConnection::accept(const QVariantMap&) {}
void ServerConnection::reject(const QVariantMap&) {}
void ServerConnection::call(const QString&, Responder, const QVariantList&, Responder) {}
void ServerConnection::close() {}
QList<ServerStream*> ServerConnection::streams() const { return {}; }

struct ServerStream::Private {};
ServerStream::ServerStream(ServerConnection* c, quint32) : QObject(c), d(std::make_unique<Private>()) {}
ServerStream::~ServerStream() = default;
ServerConnection* ServerStream::connection() const { return nullptr; }
quint32 ServerStream::id() const { return 0; }
ServerStream::Mode ServerStream::mode() const { return Mode::Idle; }
QString ServerStream::name() const { return {}; }
QString ServerStream::publishType() const { return {}; }
double ServerStream::playStart() const { return 0; }
double ServerStream::playLength() const { return 0; }
void ServerStream::accept() {}
void ServerStream::reject(const QString&, const QString&) {}
void ServerStream::sendAudio(quint32, const QByteArray&) {}
void ServerStream::sendVideo(quint32, const QByteArray&) {}
void ServerStream::send(const QString&, const QVariantList&) {}
void ServerStream::sendStatus(const Status&) {}
void ServerStream::stopPlaying(const QString&) {}

struct Relay::Private {};
Relay::Relay(QObject* parent) : QObject(parent), d(std::make_unique<Private>()) {}
Relay::~Relay() = default;
void Relay::attach(ServerConnection*) {}
void Relay::addPublisher(ServerStream*) {}
void Relay::addPlayer(ServerStream*) {}
bool Relay::isPublished(const QString&) const { return false; }
QStringList Relay::publishedNames() const { return {}; }

} // namespace rtmp
