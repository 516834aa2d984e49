/*
 * Gives callers a remote-call link without tying them to the connection class. create() asks the
 * installed factory first and otherwise builds a link that forwards its calls to an
 * rtmp::Connection and passes the connection's signals on.
 */
#include "core/rtmplink.h"

#include "core/appsettings.h"
#include "platform/rtmp/connection.h"

namespace {
RtmpLink::Factory g_factory;

class RealLink : public RtmpLink
{
public:
    RealLink(QObject* client, QObject* parent)
        : RtmpLink(parent)
        , m_conn(new rtmp::Connection(this))
    {
        m_conn->setClient(client);
        QObject::connect(m_conn, &rtmp::Connection::status, this, &RtmpLink::status);
        QObject::connect(m_conn, &rtmp::Connection::transportError, this, &RtmpLink::transportError);
    }
    void open(const QUrl& url, const QVariantList& args) override
    {
        // Settings are read at each open, so a change takes effect at the next one; options not
        // set here keep their values.
        const AppSettings& s = AppSettings::get();
        rtmp::Options o = m_conn->options();
        o.caFile = s.caFile;
        o.allowPlain = s.allowPlainTransport;
        m_conn->setOptions(o);
        m_conn->open(url, args);
    }
    void close() override { m_conn->close(); }
    bool isConnected() const override { return m_conn->isConnected(); }
    QUrl url() const override { return m_conn->url(); }
    void call(const QString& name, Responder onResult, const QVariantList& args, Responder onError) override
    {
        m_conn->call(name, std::move(onResult), args, std::move(onError));
    }
    rtmp::Connection* connection() const override { return m_conn; }
    void setResolver(Resolver resolver) override
    {
        // The base class takes its copy first, for resolver(); the move below may leave the
        // argument empty.
        RtmpLink::setResolver(resolver);
        m_conn->setResolver(std::move(resolver));
    }

private:
    rtmp::Connection* m_conn;
};
} // namespace

RtmpLink::RtmpLink(QObject* parent)
    : QObject(parent)
{}

RtmpLink* RtmpLink::create(QObject* client, QObject* parent)
{
    // An empty factory counts as none, so setFactory({}) brings the real link back.
    if (g_factory)
        return g_factory(client, parent);
    return new RealLink(client, parent);
}

void RtmpLink::setFactory(Factory factory) { g_factory = std::move(factory); }
