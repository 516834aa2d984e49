#pragma once

// A client whose chat, directory and video links are fakes: every call is recorded and the
// test answers it and reports the links' statuses itself. Time is virtual.

#include "app/layout/ztlayout.h"
#include "core/roomnavigator.h"
#include "layout/display/broadcast.h"
#include "layout/display/displayhooks.h"
#include "layout/display/broadcasts.h"
#include "layout/display/videolink.h"
#include "layout/display/ztdisplayboxes.h"
#include "layout/display/ztdisplaystream.h"
#include "layout/display/ztpublisher.h"
#include "layout/display/ztvideoconnector.h"
#include "unit/session/sessionfixture.h"

#include <QPointer>

// A stream that only records what was asked of it.
class FakeVideoStream : public VideoStream
{
    Q_OBJECT
public:
    using VideoStream::VideoStream;
    void play(const QString& name, double start) override
    {
        ops << QStringLiteral("play %1 %2").arg(name).arg(start);
    }
    void publish(const QString& name, const QString& type) override { ops << "publish " + name + " " + type; }
    void close() override
    {
        closed = true;
        ops << "close";
    }
    bool isClosed() const override { return closed; }
    void setClient(QObject* c) override { client = c; }
    void attachEncoder(media::StreamEncoder* e) override { ops << (e ? "encoder" : "no encoder"); }
    void pause(bool paused) override { ops << QStringLiteral("pause %1").arg(paused); }
    void seek(double positionMs) override { ops << QStringLiteral("seek %1").arg(positionMs); }
    void send(const QString& handler, const QVariantList& args) override
    {
        ops << "send " + handler;
        sent.append(args);
    }

    QStringList ops;
    QList<QVariantList> sent;
    bool closed = false;
    QObject* client = nullptr;
};

// The video link as the connection behaves: no calls and no streams while it is down.
class FakeVideoLink : public VideoLink
{
    Q_OBJECT
public:
    struct Call
    {
        QString name;
        QVariantList args;
        Responder onResult;
    };
    FakeVideoLink(QObject* client, QObject* parent)
        : VideoLink(parent)
        , client(client)
    {}

    void open(const QUrl& url) override
    {
        opens.append(url);
        m_url = url;
        connected = false;
    }
    void close() override
    {
        const bool was = connected;
        connected = false;
        ++closes;
        if (was)
            emit status(rtmp::Status::make("status", "NetConnection.Connect.Closed"));
    }
    bool isConnected() const override { return connected; }
    QUrl url() const override { return m_url; }
    void call(const QString& name, Responder onResult, const QVariantList& args) override
    {
        if (connected)
            calls.append({name, args, std::move(onResult)});
    }
    VideoStream* createStream() override
    {
        if (!connected)
            return nullptr;
        auto* s = new FakeVideoStream(this);
        streams.append(s);
        return s;
    }

    void succeed()
    {
        connected = true;
        emit status(rtmp::Status::make("status", "NetConnection.Connect.Success"));
    }
    void fail()
    {
        connected = false;
        emit status(rtmp::Status::make("error", "NetConnection.Connect.Failed"));
    }
    void drop()
    {
        connected = false;
        emit transportError("network gone");
        emit status(rtmp::Status::make("status", "NetConnection.Connect.Closed"));
    }
    int callCount(const QString& name) const
    {
        int n = 0;
        for (const Call& c : calls)
            n += c.name == name;
        return n;
    }

    QObject* client;
    QList<QUrl> opens;
    QList<Call> calls;
    QList<QPointer<FakeVideoStream>> streams;
    bool connected = false;
    int closes = 0;

private:
    QUrl m_url;
};

// The publisher, as far as the room's calls reach it.
class RecordingPublisher : public ZTPublisher
{
    Q_OBJECT
public:
    using ZTPublisher::ZTPublisher;
    void publish(Broadcast* b, std::function<void()>) override { published << (b ? b->id() : QString()); }
    void unpublish(Broadcast* b) override { unpublished << (b ? b->id() : QString()); }
    QStringList published;
    QStringList unpublished;
};

struct DisplayFixture : SessionFixture
{
    QPointer<FakeVideoLink> video;
    RecordingPublisher* publisher = nullptr;

    // With `recordPublisher` false the client keeps its own publisher.
    void setUpDisplay(const QStringList& args = {"mode=test"}, bool recordPublisher = true)
    {
        VideoLink::setFactory([this](QObject* client, QObject* parent) -> VideoLink* {
            auto* l = new FakeVideoLink(client, parent);
            video = l;
            return l;
        });
        setUp(args);
        chat->succeed(); // the fake, like the real link, takes calls only while connected
        directory->succeed();
        if (!recordPublisher)
            return;
        publisher = new RecordingPublisher(zt.get());
        zt->publisher = publisher;
    }

    void tearDownDisplay()
    {
        tearDown();
        VideoLink::setFactory({});
    }

    ZTDisplayStream* area() const { return zt->ztlayout->stream; }
    ZTDisplayBoxes* boxes() const { return area()->boxes(); }

    // A registered broadcast of a user shown in a room (the user's own by default).
    static Broadcast* cam(int owner, const QString& room = {}, double start = 1700000000000.0,
                          const QString& type = Broadcast::LIVE)
    {
        ZTUser* u = PoolUsers::getUserById(uid(owner));
        return Broadcasts::startPublish(u, type, uid(owner), start, "ru", 0, "t", {}, room.isEmpty() ? uid(owner) : room);
    }

    // The chat calls of a name made since the last clear, and their count.
    QList<RecordingLink::Call> chatCalls(const QString& name) const { return chat->callsNamed(name); }
};
