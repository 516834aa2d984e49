// The client against zt-standin going away and coming back: the session returns by itself,
// logged in as the same user, with what was typed meanwhile still in the input.
//
// The stand-in is taken away by killing it and starting it again on the same ports, as after
// a crash; and by freezing the process (SIGSTOP), which keeps the connections open and silent.

#include "app/layout/ztlayout.h"
#include "app/zt.h"
#include "core/appsettings.h"
#include "core/rtmplink.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/chatsender.h"
#include "layout/chat/panel/chatrender.h"
#include "layout/chat/panel/ztchatinput.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "core/roomnavigator.h"
#include "layout/display/displayboxlive.h"
#include "layout/display/ztdisplayboxes.h"
#include "layout/display/ztdisplaystream.h"
#include "layout/display/ztvideoconnector.h"
#include "platform/media/framesource.h"
#include "platform/media/mixer.h"
#include "support/clientfixture.h"
#include "support/standinprocess.h"
#include "translator/zttranslator.h"
#include "user/userloadergae.h"
#include "user/ztuserme.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QHash>
#include <QPointer>
#include <QtTest>
#include <csignal>

using namespace zt::test;

class TestSessionOutage : public QObject
{
    Q_OBJECT
    StandinProcess standin;
    ClientFixture client;

    ZT* startClient(const DemoUser& user) { return client.startWithSession(standin.settingsFile(), user.session); }

    // Up again: the chat link is connected, the server has logged the user in once more
    // (the state is normal) and the directory link is back.
    bool back(const DemoUser& user, int timeoutMs)
    {
        ZT* zt = client.zt.get();
        return waitUntil(
            [&] {
            return zt->connector->connection->isConnected() && zt->currentState() == ZT::NORMAL
                   && zt->me->id() == QLatin1String(user.id) && UserLoaderGAE::connection()->isConnected();
            },
            timeoutMs);
    }

    int logIns() { return int(standin.calls("chat", "connect").size()); }

    // A line sent now reaches the server as the user's and is accepted (once the server has
    // announced the general room to the new connection).
    bool sendsAs(const DemoUser& user)
    {
        if (!waitUntil([] { return ZTChat::rooms().contains("GEN_ru") && ZTChat::currentRoomId() == "GEN_ru"; }, 10000))
            return false;
        const int before = int(standin.calls("chat", "sendMessage").size());
        ChatSender::sendMessage("GEN_ru", "back again", nullptr, false);
        const QJsonArray sent = standin.waitForCall("chat", "sendMessage", before + 1, 0, 10000);
        if (sent.size() != before + 1 || sent.last().toObject().value("user").toString() != QLatin1String(user.id))
            return false;
        if (!barrier(client.zt->connector, 10000))
            return false;
        ChatRoom* gen = ZTChat::rooms().value("GEN_ru");
        return gen && !gen->messages().isEmpty() && gen->messages().last()->text == QLatin1String("back again");
    }

private slots:
    void initTestCase() { QVERIFY2(standin.start(), qPrintable(standin.errorString())); }
    void init() { QVERIFY(standin.reset()); }
    void cleanup() { client.resetClient(); }
    void cleanupTestCase() { standin.stop(); }

    // 10 s: within the first cycle of tries. 90 s: past the twelfth try and its popup; a
    // later try brings the session back.
    void serverAwayAndBack_data()
    {
        QTest::addColumn<int>("awayMs");
        QTest::newRow("10 s") << 10000;
        QTest::newRow("90 s") << 90000;
    }
    void serverAwayAndBack()
    {
        QFETCH(int, awayMs);
        ZT* zt = startClient(demo::alice);
        QVERIFY(back(demo::alice, 15000));
        QVERIFY(waitUntil([] { return ZTChat::currentRoomId() == "GEN_ru"; }, 10000));

        standin.process()->kill();
        QVERIFY(standin.process()->waitForFinished(5000));
        QVERIFY(waitUntil([&] { return !zt->connector->connection->isConnected(); }, 10000));
        ZTChat::setInputDraft("typed while the server was away");
        waitUntil([] { return false; }, awayMs);
        QVERIFY2(standin.restart(), qPrintable(standin.errorString()));
        // A later try comes at most a minute after the give-up.
        QVERIFY(back(demo::alice, ZTTranslator::LATE_RETRY_DELAY + 30000));
        QVERIFY(logIns() >= 1); // the new server logged the client in
        QCOMPARE(ZTChat::inputDraft(), QString("typed while the server was away"));
        QVERIFY(!zt->connector->hasGivenUp());
        QVERIFY(sendsAs(demo::alice));
    }

    // The demo's room of four cameras, watched through a 90 s outage of every server: soon
    // after they are back, each of its four boxes plays again (the restarted server's
    // broadcasts have new ids: the boxes follow them), whatever the links' tries had reached.
    void videoBackAfterAnOutage()
    {
        StandinProcess demoWorld;
        QVERIFY2(demoWorld.start({"--demo"}), qPrintable(demoWorld.errorString()));
        media::MediaMixer::setForceSilent(true);
        ZT* zt = client.startWithSession(demoWorld.settingsFile(), demo::egor.session);
        QVERIFY(waitUntil([&] { return zt->currentState() == ZT::NORMAL && zt->vconnector->isConnected(); }, 20000));
        RoomNavigator::play(demo::alice.id);
        ZTDisplayBoxes* boxes = zt->ztlayout->stream->boxes();
        // Frames each box's picture has drawn since it was first seen; all four past `frames`.
        QHash<media::VideoFrameSource*, qint64> seen;
        auto allPlaying = [&](qint64 frames) {
            const QList<DisplayBox*> shown = boxes->hash().values();
            if (shown.size() != 4)
                return false;
            bool all = true;
            for (DisplayBox* shownBox : shown) {
                auto* box = qobject_cast<DisplayBoxLive*>(shownBox);
                if (!box)
                    return false;
                box->setOnStage(true); // as its view does
                media::VideoFrameSource* source = box->frameSource();
                if (!source)
                    return false;
                if (!seen.contains(source))
                    seen.insert(source, source->shownFrames());
                all &= source->shownFrames() - seen.value(source) >= frames;
            }
            return all;
        };
        QVERIFY(waitUntil([&] { return allPlaying(10); }, 30000));

        demoWorld.process()->kill();
        QVERIFY(demoWorld.process()->waitForFinished(5000));
        QVERIFY(waitUntil([&] { return !zt->vconnector->isConnected(); }, 10000));
        waitUntil([] { return false; }, 90000);
        QVERIFY(zt->vconnector->hasGivenUp());
        QVERIFY2(demoWorld.restart(), qPrintable(demoWorld.errorString()));
        QElapsedTimer back;
        back.start();
        seen.clear();
        const bool playing = waitUntil([&] { return allPlaying(5); }, 35000);
        QVERIFY2(playing, qPrintable(QString("%1 boxes after %2 ms").arg(boxes->getNumBoxes()).arg(back.elapsed())));
        QVERIFY(zt->vconnector->isConnected());
        QVERIFY(!zt->vconnector->hasGivenUp());
        QCOMPARE(zt->ztlayout->stream->currentState(), QString("other"));
        client.resetClient();
        demoWorld.stop();
    }

    // Frozen for 70 s and resumed: the client notices the silence within its idle time, tries
    // again, and is back once the server answers.
    void frozenServerIsNoticedAndLeft()
    {
        ZT* zt = startClient(demo::alice);
        QVERIFY(back(demo::alice, 15000));
        const qint64 pid = standin.process()->processId();
        QVERIFY(::kill(pid_t(pid), SIGSTOP) == 0);
        QElapsedTimer frozen;
        frozen.start();
        const bool noticed = waitUntil([&] { return !zt->connector->connection->isConnected(); }, 68000);
        const qint64 noticedAfter = frozen.elapsed();
        waitUntil([] { return false; }, int(qMax<qint64>(0, 70000 - frozen.elapsed())));
        QVERIFY(::kill(pid_t(pid), SIGCONT) == 0);
        QVERIFY2(noticed, qPrintable(QString::number(noticedAfter)));
        ZTChat::setInputDraft("typed while the server was frozen");
        QVERIFY(back(demo::alice, ZTTranslator::LATE_RETRY_DELAY + 30000));
        QCOMPARE(ZTChat::inputDraft(), QString("typed while the server was frozen"));
        QVERIFY(sendsAs(demo::alice));
    }

    // A line sent while the server is frozen arrives or comes back to the input: never
    // neither, whether the server wakes before or after the time-out.
    void lineIntoAFrozenServerIsNeverLost()
    {
        startClient(demo::alice);
        QVERIFY(back(demo::alice, 15000));
        QVERIFY(waitUntil([] { return ZTChat::currentRoomId() == "GEN_ru"; }, 10000));
        ZTChatInput input;
        const QString line = "sent into the frozen server";
        const qint64 pid = standin.process()->processId();
        QVERIFY(::kill(pid_t(pid), SIGSTOP) == 0);
        auto wake = qScopeGuard([pid] { ::kill(pid_t(pid), SIGCONT); });
        input.setText(line);
        QCOMPARE(input.sendMessage(false), int(ZTChatInput::Sent));
        QVERIFY(input.text().isEmpty());
        // Still frozen when the time-out passes: the text is back where the user types.
        QVERIFY(waitUntil([&] { return input.text() == line; }, int(ChatSender::SEND_REPLY_TIMEOUT_MS) + 10000));
        wake.dismiss();
        QVERIFY(::kill(pid_t(pid), SIGCONT) == 0);
        // Woken: the server may take the line after all; then it shows and leaves the input.
        auto shown = [&] {
            ChatRoom* gen = ZTChat::rooms().value("GEN_ru");
            if (!gen)
                return 0;
            int n = 0;
            for (ZTChatMessage* m : gen->messages())
                n += m->text == line ? 1 : 0;
            return n;
        };
        QVERIFY(waitUntil([&] { return !standin.calls("chat", "sendMessage").isEmpty() || input.text() == line; }, 10000));
        const bool delivered = waitUntil([&] { return shown() == 1 && input.text().isEmpty(); }, 15000);
        QVERIFY2(delivered || input.text() == line, qPrintable(input.text()));
        QVERIFY(shown() <= 1);
    }
};

QTEST_GUILESS_MAIN(TestSessionOutage)
#include "test_session_outage.moc"
