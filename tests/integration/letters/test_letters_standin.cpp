// A letter between two whole clients through the stand-in: Alice (this process) writes to
// Boris (the same executable started with "--peer") for 20 coins; Boris's client rings once,
// raises the unread count and adds the new-letter line to his room; its link opens the
// letter, closing the view reads it; his answer quotes it, and Alice finds it in her mailbox.
//
//   parent -> peer   "unread <n>"   "sounds"   "line"   "open <text>"   "close"
//                    "answer <text>"   "quit"
//   peer -> parent   "ready"   "unread <n>"   "sounds <n>"   "line"   "view <state> <quoted>"
//                    "closed"   "sent"   "failed <why>"

#include "app/layout/popup/ztpopuper.h"
#include "app/navigator/popupnavigator.h"
#include "app/zt.h"
#include "core/appsettings.h"
#include "letters/letterpopups.h"
#include "letters/letters.h"
#include "support/peerclient.h"
#include "support/standinprocess.h"
#include "ui/buts/uisound.h"
#include "user/poolusers.h"
#include "user/userloadergae.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using namespace zt::test;

namespace {

// The link of the newest new-letter line in the room shown.
const SmartElement* newLetterLink()
{
    ChatRoom* room = ZTChat::currentRoom();
    if (!room)
        return nullptr;
    const QString readText = Str::getBase("to_read");
    const QList<MessageRender*> lines = room->lines();
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        for (const SmartElement& e : (*it)->elements()) {
            if (e.kind == SmartElement::Link && e.onClick && e.text.contains(readText))
                return &e;
        }
    }
    return nullptr;
}

template<class T>
T* shown()
{
    return ZT::app() ? qobject_cast<T*>(ZT::app()->popuper->currentPopup()) : nullptr;
}

// ---- Boris's process

class Peer
{
public:
    int run(const QString& settings)
    {
        return runPeer(client, settings, demo::boris, [this](const QString& line) { handle(line); });
    }

private:
    static void say(const QString& line) { PeerCommands::say(line); }
    void handle(const QString& line)
    {
        ZT* zt = client.zt.get();
        const QString verb = line.section(' ', 0, 0);
        const QString rest = line.section(' ', 1);
        if (verb == "unread") {
            const int n = rest.toInt();
            if (!waitUntil([&] { return zt->me->lettersUnread() == n; }, 30000))
                return say(QString("failed unread %1").arg(zt->me->lettersUnread()));
            say(QString("unread %1").arg(n));
        } else if (verb == "sounds") {
            say(QString("sounds %1").arg(UiSound::requested(zt->soundPrivateMessage.source())));
        } else if (verb == "line") {
            say(waitUntil([] { return newLetterLink() != nullptr; }, 30000) ? "line" : "failed no line");
        } else if (verb == "open") {
            if (const SmartElement* link = newLetterLink())
                link->click();
            PopUpLetterView* view = nullptr;
            if (!waitUntil([&] { return (view = shown<PopUpLetterView>()) != nullptr; }, 30000))
                return say("failed no view");
            if (!view->letter() || view->letter()->text() != rest)
                return say("failed wrong letter");
            say("view " + view->viewState());
        } else if (verb == "close") {
            PopUpLetterView* view = shown<PopUpLetterView>();
            if (!view)
                return say("failed no view");
            view->hide();
            say("closed");
        } else if (verb == "answer") {
            // The letter again, from the mailbox this time, answered with the quotation.
            PopUpLetterView* view = shown<PopUpLetterView>();
            if (!view)
                return say("failed no view");
            view->answer();
            PopUpLetterWrite* w = shown<PopUpLetterWrite>();
            if (!w || w->message().isEmpty())
                return say("failed no quotation");
            w->setText(rest);
            if (!w->send())
                return say("failed refused");
            say("sent");
        } else if (verb == "mailbox") {
            // Opens the mailbox and the newest letter whose text is given.
            auto* box = qobject_cast<PopUpLetters*>(PopUpNavigator::open("PopUpLetters"));
            if (!box || !waitUntil([&] { return box->lettersProvider()->state() == "normal"; }, 30000))
                return say("failed no mailbox");
            for (QObject* o : box->lettersProvider()->list()) {
                auto* l = qobject_cast<TVLetterModel*>(o);
                if (l && l->text() == rest) {
                    box->openLetter(l);
                    return say(shown<PopUpLetterView>() ? QString("view %1").arg(l->isRead()) : "failed not opened");
                }
            }
            say("failed not listed");
        } else if (verb == "quit") {
            QCoreApplication::exit(0);
        }
    }

    ClientFixture client;
};

} // namespace

class TestLettersStandin : public TwoClientTest
{
    Q_OBJECT

private slots:
    void initTestCase() { startStandin(); }
    void cleanupTestCase() { stopAll(); }

    void letterBetweenTwoClients()
    {
        ZT* app = startDemoClient(client, standin.settingsFile(), demo::alice);
        QVERIFY(loggedInToGeneral(app, demo::alice));
        QVERIFY(peer.start(standin.settingsFile()));
        QVERIFY(peer.ask("unread 0", "unread 0"));

        // Alice writes from the composer the user card opens, with Boris's full record.
        ZTUser* boris = nullptr;
        UserLoaderGAE::load(demo::boris.id, [&](ZTUser* u) { boris = u; });
        QVERIFY(waitUntil([&] { return boris != nullptr; }, 30000));
        const int coins = app->me->money();
        auto* w = qobject_cast<PopUpLetterWrite*>(
            PopUpNavigator::open("PopUpLetterWrite", {{"user", QVariant::fromValue<QObject*>(boris)}}));
        QVERIFY(w);
        w->setText("  Hello Boris, *smile* see you tonight  ");
        QVERIFY(w->send());
        QVERIFY(waitUntil([&] { return app->me->money() == coins - TVLetterModel::PRICE; }, 30000));

        // The message log has it as a letter from Alice.
        QJsonObject logged;
        QVERIFY(waitUntil(
            [&] {
            for (const QJsonValue& c : standin.calls("http", "log/save_msg")) {
                const QJsonObject entry = c.toObject().value("args").toArray().at(0).toObject();
                if (entry.value("type").toString() == "4")
                    logged = entry;
            }
            return !logged.isEmpty();
            },
            30000));
        QCOMPARE(logged.value("from_nick").toString(), QString(demo::alice.nick));
        QCOMPARE(logged.value("text").toString(), QString("Hello Boris, *smile* see you tonight"));

        // Boris: one ring, the count up, the line in his room; its link opens the letter and
        // closing the view reads it.
        QVERIFY(peer.ask("unread 1", "unread 1"));
        QVERIFY(peer.ask("line", "line"));
        QVERIFY(peer.ask("sounds", "sounds 1"));
        QVERIFY(peer.ask("open Hello Boris, *smile* see you tonight", "view receivedNoRed"));
        QVERIFY(peer.ask("close", "closed"));
        QVERIFY(peer.ask("unread 0", "unread 0"));

        // He finds it read in his mailbox and answers it.
        QVERIFY(peer.ask("mailbox Hello Boris, *smile* see you tonight", "view 1"));
        QVERIFY(peer.ask("answer Thanks, Alice!", "sent"));

        // Alice's mailbox lists the answer from Boris above her own letter.
        auto* box = qobject_cast<PopUpLetters*>(PopUpNavigator::open("PopUpLetters"));
        QVERIFY(box);
        QStringList texts;
        QVERIFY(waitUntil(
            [&] {
            if (box->lettersProvider()->state() != "normal")
                return false;
            texts.clear();
            for (QObject* o : box->lettersProvider()->list())
                if (auto* l = qobject_cast<TVLetterModel*>(o))
                    texts << l->text();
            return texts.contains("Thanks, Alice!");
            },
            30000));
        QVERIFY(texts.indexOf("Thanks, Alice!") < texts.indexOf("Hello Boris, *smile* see you tonight"));
        TVLetterModel* answer = nullptr;
        for (QObject* o : box->lettersProvider()->list())
            if (auto* l = qobject_cast<TVLetterModel*>(o); l && l->text() == "Thanks, Alice!")
                answer = l;
        QVERIFY(answer);
        QCOMPARE(answer->fromUser()->id(), QString(demo::boris.id));
        QVERIFY(answer->isToMe());
        QVERIFY(waitUntil([&] { return app->me->lettersUnread() == 1; }, 30000));
    }
};

ZT_PEER_TEST_MAIN(TestLettersStandin, Peer)

#include "test_letters_standin.moc"
