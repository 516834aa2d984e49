#pragma once

#include "platform/rtmp/status.h"

#include <QObject>
#include <QUrl>
#include <QVariant>
#include <functional>

namespace rtmp {
class Connection;
}

// A remote-call link to an RTMP application, as the chat session and the user directory use
// it. The real one sits on rtmp::Connection; tests install a factory that makes fakes.
class RtmpLink : public QObject
{
    Q_OBJECT
public:
    using Responder = std::function<void(const QVariant&)>;
    using Factory = std::function<RtmpLink*(QObject* client, QObject* parent)>;

    explicit RtmpLink(QObject* parent = nullptr);

    // A new link whose server calls land on `client` (the installed factory's, else real).
    static RtmpLink* create(QObject* client, QObject* parent);
    static void setFactory(Factory factory);

    virtual void open(const QUrl& url, const QVariantList& connectArgs = {}) = 0;
    virtual void close() = 0;
    virtual bool isConnected() const = 0;
    virtual QUrl url() const = 0;
    // Without a responder nothing comes back. onError gets the error information.
    virtual void call(const QString& name, Responder onResult, const QVariantList& args = {}, Responder onError = {}) = 0;
    // The real connection, for media streams; none for fakes.
    virtual rtmp::Connection* connection() const { return nullptr; }
    // Which object handles each call of the server (the session's router); without one the
    // calls go to the client object given at creation.
    using Resolver = std::function<QObject*(const QString& name)>;
    virtual void setResolver(Resolver resolver) { m_resolver = std::move(resolver); }
    Resolver resolver() const { return m_resolver; }

signals:
    void status(const rtmp::Status& status);
    // An input/output or network failure (reported before Closed or Failed).
    void transportError(const QString& message);

private:
    Resolver m_resolver;
};
