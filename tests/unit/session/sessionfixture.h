#pragma once

// A client with fake RTMP links: every open and remote call is recorded, and the test
// answers calls and reports statuses itself. Time is virtual.

#include "app/layout/popup/popupsystem.h"
#include "app/layout/popup/ztpopup.h"
#include "app/layout/popup/ztpopuper.h"
#include "app/ztconfig.h"
#include "layout/chat/chatroom.h"
#include "support/clientfixture.h"
#include "translator/rtmplink.h"
#include "translator/zttranslator.h"

#include <QPointer>
#include <QtTest>
#include <memory>

class FakeLink : public RtmpLink
{
    Q_OBJECT
public:
    struct Call
    {
        QString name;
        QVariantList args;
        Responder onResult;
    };
    FakeLink(QObject* client, QObject* parent) : RtmpLink(parent), client(client) {}

    void open(const QUrl& url, const QVariantList& args) override
    {
        opens.append({url, args});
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
    void call(const QString& name, Responder onResult, const QVariantList& args, Responder) override
    {
        calls.append({name, args, std::move(onResult)});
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
    void reject(const QString& application = {})
    {
        connected = false;
        rtmp::Status s = rtmp::Status::make("error", "NetConnection.Connect.Rejected");
        if (!application.isEmpty())
            s.info.insert("application", application);
        emit status(s);
    }
    QList<Call> callsNamed(const QString& name) const
    {
        QList<Call> out;
        for (const Call& c : calls) {
            if (c.name == name)
                out.append(c);
        }
        return out;
    }

    QObject* client;
    QList<QPair<QUrl, QVariantList>> opens;
    QList<Call> calls;
    bool connected = false;
    int closes = 0;

private:
    QUrl m_url;
};

struct SessionFixture : zt::test::ClientFixture
{
    QPointer<FakeLink> chat;
    QPointer<FakeLink> directory;

    static QString uid(int n) { return QString("u%1").arg(n, 31, 10, QChar('0')); }

    void setUp(const QStringList& args = {"mode=test"})
    {
        prepare();
        RtmpLink::setFactory([this](QObject* client, QObject* parent) -> RtmpLink* {
            auto* l = new FakeLink(client, parent);
            if (qobject_cast<AMSUserLoader*>(client))
                directory = l;
            else
                chat = l;
            return l;
        });
        make(args)->start();
        UserLoaderGAE::connection(); // makes the directory link
    }

    void tearDown()
    {
        resetClient();
        RtmpLink::setFactory({});
    }

    // The own user, registered, with coins.
    ZTUserMe* logInAs(const QString& id, int money = 100)
    {
        ZTUserMe* me = zt->me;
        me->setId(id);
        me->setMoney(money);
        me->setIsFullInfo(true);
        zt->config->setSessionId("sess-1");
        return me;
    }

    // Answers the directory's pending "loadUsers" with records {id: {"nick": ...}}.
    void answerDirectory(const QMap<QString, QVariantMap>& records = {})
    {
        const auto pending = directory->callsNamed("loadUsers");
        directory->calls.clear();
        for (const auto& c : pending)
            answerLoadUsers(c.args, records);
    }

    QString popupText() const
    {
        ZTPopup* p = zt->popuper->currentPopup();
        if (auto* s = qobject_cast<PopUpSystem*>(p))
            return s->text;
        if (auto* m = qobject_cast<PopUpSystemMsg*>(p))
            return m->text;
        if (auto* n = qobject_cast<PopUpNoMoney*>(p))
            return n->descr;
        return p ? QString::fromLatin1(p->metaObject()->className()) : QString();
    }
};
