// A legion between two real clients against zt-standin: the moderator (this process) founds
// one and invites Polina, whose client (the same executable started with "--peer") gets the
// invitation and joins; both are told and both see the two members; she leaves, he sees her
// go, and he dissolves the legion, after which neither has one.

#include "app/layout/popup/popupsystem.h"
#include "layout/legions/legionmodel.h"
#include "layout/legions/legions.h"
#include "support/peerclient.h"
#include "translator/zttranslator.h"
#include "user/ztuserme.h"

#include <QGuiApplication>
#include <QtTest>
#include <memory>

using namespace zt::test;

namespace {

// The moderator has the coins and the reputation a legion asks for.
constexpr DemoUser moder{"b73ae7df89e4782e3e99b25d953d2d7f", "demo-session-moder", "Moderator"};
constexpr DemoUser polina{"0a1b2c3d4e5f60718293a4b5c6d7e8f9", "demo-session-polina", "Polina"};

QString noticeOf(ZT* zt)
{
    ZTPopup* p = zt->popuper->currentPopup();
    if (auto* in = qobject_cast<PopUpInLegion*>(p))
        return QString("in ") + (in->user ? in->user->id() : QString());
    if (auto* out = qobject_cast<PopUpOutLegion*>(p))
        return QString("out ") + (out->user ? out->user->id() : QString());
    if (auto* inv = qobject_cast<PopUpLegionInvite*>(p))
        return QString("invite ") + (inv->legion ? inv->legion->id() : QString());
    if (auto* system = qobject_cast<PopUpSystem*>(p))
        return QString("system ") + system->text;
    return "none";
}

// The members the page lists, by id, sorted.
QString membersOf(BoxLegions* page)
{
    QStringList ids;
    for (UserStats* r : page->provider().list())
        if (r->user())
            ids << r->user()->id();
    ids.sort();
    return page->state() + ":" + ids.join(',');
}

// ---- Polina's process

class Peer : public QObject
{
public:
    int run(const QString& settings)
    {
        ZT* zt = startDemoClient(client, settings, polina);
        if (!loggedInToGeneral(zt, polina))
            return 3;
        return serveCommands([this, zt](const QString& line) {
            if (line == "shown") {
                PeerCommands::say("shown " + noticeOf(zt));
            } else if (line == "join") {
                if (auto* inv = qobject_cast<PopUpLegionInvite*>(zt->popuper->currentPopup()))
                    inv->join();
                PeerCommands::say("join done");
            } else if (line == "ignore") {
                if (auto* inv = qobject_cast<PopUpLegionInvite*>(zt->popuper->currentPopup()))
                    inv->ignore();
                PeerCommands::say("ignore done");
            } else if (line == "close") {
                zt->popuper->hideAll();
                PeerCommands::say("close done");
            } else if (line == "legion") {
                PeerCommands::say("legion " + (zt->me->legionId().isEmpty() ? QString("none") : zt->me->legionId()));
            } else if (line == "members") {
                // The page asks each time; its last answer is told.
                if (page)
                    PeerCommands::say("members " + membersOf(page.get()));
                page = std::make_unique<BoxLegions>();
                page->reload();
            } else if (line == "leave") {
                zt->connector->call("outLegion", {}, {zt->me->legionId()});
                zt->me->setLegionId(QString());
                PeerCommands::say("leave done");
            } else if (line == "quit") {
                QCoreApplication::exit(0);
            }
        });
    }

private:
    ClientFixture client;
    std::unique_ptr<BoxLegions> page;
};

} // namespace

class TestLegionsStandin : public QObject
{
    Q_OBJECT
    StandinProcess standin;
    ClientFixture client;
    PeerLink peer;


private slots:
    void initTestCase() { QVERIFY2(standin.start(), qPrintable(standin.errorString())); }
    void init() { QVERIFY(standin.reset()); }
    void cleanup()
    {
        peer.stop();
        client.resetClient();
    }
    void cleanupTestCase() { standin.stop(); }

    void foundInviteJoinLeaveDissolve()
    {
        QVERIFY(peer.start(standin.settingsFile()));
        ZT* zt = startDemoClient(client, standin.settingsFile(), moder);
        QVERIFY(loggedInToGeneral(zt, moder));
        ZTUserMe* me = zt->me;

        BoxLegions page;
        page.reload();
        QCOMPARE(page.state(), QString("nolegion"));
        const int money = me->money();
        page.createLegion();
        QVERIFY(waitUntil([&] { return page.state() == "mylegion"; }, 30000));
        QCOMPARE(me->legionId(), QString(moder.id));
        QVERIFY(me->isLegionOwner());
        QVERIFY(waitUntil([&] { return me->money() == money - 100000; }, 20000));
        QCOMPARE(membersOf(&page), QString("mylegion:") + moder.id);

        // The user card's invitation reaches her; she joins.
        int invited = -1;
        zt->connector->call("inviteLegion", [&invited](const QVariant& r) { invited = r.toInt(); }, {QString(polina.id)});
        QVERIFY(waitUntil([&] { return invited == 0; }, 20000));
        QVERIFY(peer.answers("shown", QString("invite ") + moder.id));
        QVERIFY(peer.answers("join", "done"));
        QVERIFY(peer.answers("legion", moder.id));
        QVERIFY(waitUntil([&] { return noticeOf(zt) == QString("in ") + polina.id; }, 20000));
        QVERIFY(peer.answers("shown", QString("in ") + polina.id));
        QVERIFY(standin.calls("chat", "cancelInviteLegion").isEmpty());
        QVERIFY(LegionModel::loadFromGAE(moder.id)->isUser(polina.id));
        QCOMPARE(LegionModel::loadFromGAE(moder.id)->numUsers(), 2);

        const QString both = QStringList{polina.id, moder.id}.join(","); // sorted
        page.reload();
        QVERIFY2(waitUntil([&] { return membersOf(&page) == "mylegion:" + both; }, 20000), qPrintable(membersOf(&page)));
        QVERIFY(peer.answers("close", "done"));
        QVERIFY(peer.answers("members", "normal:" + both));

        // She leaves: he is told, and the record loses her.
        zt->popuper->hideAll();
        QVERIFY(peer.answers("leave", "done"));
        QVERIFY(waitUntil([&] { return noticeOf(zt) == QString("out ") + polina.id; }, 20000));
        QVERIFY(!LegionModel::loadFromGAE(moder.id)->isUser(polina.id));
        page.reload();
        QVERIFY(waitUntil([&] { return membersOf(&page) == QString("mylegion:") + moder.id; }, 20000));
        QVERIFY(peer.answers("legion", "none"));

        // Dissolved: his legion is gone.
        int removed = -1;
        zt->connector->call("removeLegion", [&removed](const QVariant& r) { removed = r.toInt(); });
        QVERIFY(waitUntil([&] { return removed == 0 && me->legionId().isEmpty(); }, 20000));
        page.reload();
        QCOMPARE(page.state(), QString("nolegion"));
    }

    // An invitation that lapses is withdrawn by the server: her shown invitation closes
    // without declining and she is told. One she ignores is declined once, and the next from
    // that legion shows nothing.
    void invitationLapsesOrIsIgnored()
    {
        QVERIFY(peer.start(standin.settingsFile()));
        ZT* zt = startDemoClient(client, standin.settingsFile(), moder);
        QVERIFY(loggedInToGeneral(zt, moder));
        BoxLegions page;
        page.createLegion();
        QVERIFY(waitUntil([&] { return page.state() == "mylegion"; }, 30000));
        const auto invite = [&] {
            int invited = -1;
            zt->connector->call("inviteLegion", [&invited](const QVariant& r) { invited = r.toInt(); },
                                {QString(polina.id)});
            return waitUntil([&] { return invited == 0; }, 20000);
        };

        QVERIFY(invite());
        QVERIFY(peer.answers("shown", QString("invite ") + moder.id));
        QVERIFY(standin.control("lapseLegionInvites").value("ok").toBool());
        QVERIFY(peer.answers("shown", "system " + Str::getBase("invitation_rejected")));
        QVERIFY(standin.calls("chat", "cancelInviteLegion").isEmpty());
        QVERIFY(peer.answers("close", "done"));

        QVERIFY(invite());
        QVERIFY(peer.answers("shown", QString("invite ") + moder.id));
        QVERIFY(peer.answers("ignore", "done"));
        QVERIFY(standin.waitForCall("chat", "cancelInviteLegion").size() == 1);
        QVERIFY(invite());
        // Every push sent to her before has been handled once she answers the barrier.
        QVERIFY(standin.clientBarrier("chat", QJsonObject{{"user", QString(polina.id)}}));
        QVERIFY(peer.answers("shown", "none"));
        QCOMPARE(standin.calls("chat", "cancelInviteLegion").size(), 1);
        QVERIFY(peer.answers("legion", "none"));
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc > 2 && QByteArray(argv[1]) == "--peer") {
        Peer peer;
        return peer.run(QString::fromLocal8Bit(argv[2]));
    }
    TestLegionsStandin test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_legions_standin.moc"
