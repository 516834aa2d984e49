#pragma once

// Fake RTMP links for the client's tests: remote calls are recorded and the test answers
// them itself; nothing goes on the network.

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
    };
    RecordingLink(QObject* client, QObject* parent)
        : RtmpLink(parent)
        , client(client)
    {}
    void open(const QUrl& url, const QVariantList&) override { m_url = url; }
    void close() override {}
    bool isConnected() const override { return connected; }
    QUrl url() const override { return m_url; }
    void call(const QString& name, Responder onResult, const QVariantList& args, Responder) override
    {
        calls.append({name, args, std::move(onResult)});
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
    bool connected = false;

protected:
    QUrl m_url;
};
