#pragma once

// Fake RTMP links for the client's tests: remote calls are recorded and the test answers
// them itself; nothing goes on the network. Like rtmp::Connection, a link that is not
// connected takes no call: it is only counted in `refused`.

#include "core/rtmplink.h"
#include "user/userloadergae.h"

#include <QPointer>

class RecordingLink : public RtmpLink
{
    Q_OBJECT
public:
    struct Call
    {
        QString name;
        QVariantList args;
        Responder onResult;
        Responder onError;
    };
    RecordingLink(QObject* client, QObject* parent)
        : RtmpLink(parent)
        , client(client)
    {}
    void open(const QUrl& url, const QVariantList& args) override
    {
        opens.append({url, args});
        m_url = url;
        connected = false;
    }
    void close() override {}
    bool isConnected() const override { return connected; }
    QUrl url() const override { return m_url; }
    void call(const QString& name, Responder onResult, const QVariantList& args, Responder onError) override
    {
        if (!connected) {
            refused.append(name);
            return;
        }
        calls.append({name, args, std::move(onResult), std::move(onError)});
    }
    // The server accepted the connection.
    void succeed()
    {
        connected = true;
        emit status(rtmp::Status::make("status", "NetConnection.Connect.Success"));
    }
    QList<Call> callsNamed(const QString& name) const
    {
        QList<Call> out;
        for (const Call& c : calls)
            if (c.name == name)
                out.append(c);
        return out;
    }

    // Every link the client makes from now on is a Link; the chat and directory ones are kept.
    template<typename Link>
    static void installFactory(QPointer<Link>& chat, QPointer<Link>& directory)
    {
        RtmpLink::setFactory([&chat, &directory](QObject* client, QObject* parent) -> RtmpLink* {
            auto* l = new Link(client, parent);
            if (qobject_cast<AMSUserLoader*>(client))
                directory = l;
            else
                chat = l;
            return l;
        });
    }

    QObject* client;
    QList<Call> calls;
    QStringList refused;
    QList<QPair<QUrl, QVariantList>> opens; // address and connect arguments of each open
    bool connected = false;

protected:
    QUrl m_url;
};
