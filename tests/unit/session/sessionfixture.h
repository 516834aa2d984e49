/*
 * Runs a client on fake chat and directory links, so that a test can play the server. setUp()
 * installs the link factory before it starts the client, because the links are made through it,
 * and then asks for the directory connection. The test reports statuses through the links and
 * answers the recorded calls. tearDown() resets the client first and removes the factory last.
 */
#pragma once

// A client with fake RTMP links: every open and remote call is recorded, and the test
// answers calls and reports statuses itself. Time is virtual.

#include "app/layout/popup/popupsystem.h"
#include "app/layout/popup/ztpopup.h"
#include "app/layout/popup/ztpopuper.h"
#include "core/ztconfig.h"
#include "core/serverstate.h"
#include "layout/chat/ztchat.h"
#include "payment/payment.h"
#include "translator/qntallymere.h"
#include "translator/zttranslatorclient.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"
#include "platform/clock/clock.h"
#include "utils/timeutils.h"
#include "layout/chat/chatroom.h"
#include "support/clientfixture.h"
#include "support/recordinglink.h"
#include "core/rtmplink.h"
#include "translator/zttranslator.h"

#include <QPointer>
#include <QtTest>
#include <memory>

// Also records opens and closes, and reports the statuses the test asks for.
class FakeLink : public RecordingLink
{
    Q_OBJECT
public:
    using RecordingLink::RecordingLink;

    // Counts every call in closes, but reports Closed only if the link was connected, so a second
    // close() emits nothing. The flag is cleared first, so handlers of the status already see the
    // link as down.
    void close() override
    {
        const bool was = connected;
        connected = false;
        ++closes;
        if (was)
            emit status(rtmp::Status::make("status", "NetConnection.Connect.Closed"));
    }

    void fail()
    {
        connected = false;
        emit status(rtmp::Status::make("error", "NetConnection.Connect.Failed"));
    }
    // The "application" entry is added only for a non-empty value; without it, handlers see a
    // rejection that lacks the key.
    void reject(const QString& application = {})
    {
        connected = false;
        rtmp::Status s = rtmp::Status::make("error", "NetConnection.Connect.Rejected");
        if (!application.isEmpty())
            s.info.insert("application", application);
        emit status(s);
    }

    int closes = 0;
};

struct SessionFixture : zt::test::ClientFixture
{
    // Guarded pointers: they turn null when the link they point to is destroyed.
    QPointer<FakeLink> chat;
    QPointer<FakeLink> directory;

    // Pads the number with zeros to 31 digits, so each id has 32 characters: uid(7) is "u", thirty
    // zeros and "7".
    static QString uid(int n) { return QString("u%1").arg(n, 31, 10, QChar('0')); }

    void setUp(const QStringList& args = {"mode=test"})
    {
        prepare();
        RecordingLink::installFactory(chat, directory);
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
        // Writes straight to the own record, so nothing that the server's "logIn" call would
        // trigger happens here.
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
        // The pending calls are copied and the record is cleared before answering, so requests
        // that an answer sets off stay recorded. Clearing drops calls of every name, so a test
        // that counts others must do so first.
        const auto pending = directory->callsNamed("loadUsers");
        directory->calls.clear();
        for (const auto& c : pending)
            answerLoadUsers(c.args, records);
    }

    QString popupText() const
    {
        // A popup of another type yields its class name, and no popup yields an empty string, so a
        // failed comparison shows what was open.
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
