// Stub: the implementation follows.
#include "platform/rtmp/connection.h"

namespace rtmp {

struct Connection::Private { Options options; amf::Version enc = amf::Version::Amf0; QPointer<QObject> client; QString lastError; QUrl url; Endpoint ep; };
Connection::Connection(QObject* parent) : QObject(parent), d(std::make_unique<Private>()) {}
Connection::~Connection() = default;
void Connection::setOptions(const Options& o) { d->options = o; }
Options Connection::options() const { return d->options; }
void Connection::setObjectEncoding(amf::Version v) { d->enc = v; }
amf::Version Connection::objectEncoding() const { return d->enc; }
void Connection::setClient(QObject* c) { d->client = c; }
QObject* Connection::client() const { return d->client; }
void Connection::open(const QUrl& url, const QVariantList&) { d->url = url; }
void Connection::close() {}
bool Connection::isConnected() const { return false; }
QUrl Connection::url() const { return d->url; }
Endpoint Connection::endpoint() const { return d->ep; }
void Connection::call(const QString&, Responder, const QVariantList&, Responder) {}
Stream* Connection::createStream(std::function<void(Stream*)>) { return nullptr; }
QList<Stream*> Connection::streams() const { return {}; }
QString Connection::lastError() const { return d->lastError; }

struct Stream::Private { Connection* c = nullptr; QPointer<QObject> client; };
Stream::Stream(Connection* c) : QObject(c), d(std::make_unique<Private>()) { d->c = c; }
Stream::~Stream() = default;
Connection* Stream::connection() const { return d->c; }
quint32 Stream::id() const { return 0; }
bool Stream::isReady() const { return false; }
void Stream::setClient(QObject* c) { d->client = c; }
QObject* Stream::client() const { return d->client; }
void Stream::play(const QString&, double, double, bool) {}
void Stream::publish(const QString&, const QString&) {}
void Stream::sendAudio(quint32, const QByteArray&) {}
void Stream::sendVideo(quint32, const QByteArray&) {}
void Stream::send(const QString&, const QVariantList&) {}
void Stream::pause(bool, double) {}
void Stream::seek(double) {}
void Stream::close() {}

} // namespace rtmp
