// A legion between two real clients against zt-standin: the moderator (this process) founds
// one and invites Polina, whose client (the same executable started with "--peer") gets the
// invitation and joins; both are told and both see the two members; she leaves, he sees her
// go, and he dissolves the legion, after which neither has one. Then, through the card and the
// editor: the rank he gives her, his new emblem, title and text reach her; she draws a wage
// from the legion's bank and leaves through her card; his dissolving reaches her.

#include "app/layout/popup/popupsystem.h"
#include "layout/display/prevloader.h"
#include "layout/legions/legioncard.h"
#include "layout/legions/legionmodel.h"
#include "layout/legions/legions.h"
#include "platform/picture/picturedecoder.h"
#include "support/peerclient.h"
#include "translator/zttranslator.h"
#include "user/ztuserme.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QtTest>
#include <memory>

using namespace zt::test;

namespace {

// The moderator has the coins and the reputation a legion asks for.
constexpr DemoUser moder{"b73ae7df89e4782e3e99b25d953d2d7f", "demo-session-moder", "Moderator"};
// Her id sorts before the moderator's ("0a" before "b7"), which fixes the order of the two ids in
// the joined member lists compared below.
constexpr DemoUser polina{"0a1b2c3d4e5f60718293a4b5c6d7e8f9", "demo-session-polina", "Polina"};

// Turns the popup now shown into one comparable string such as "in <user id>", so that both
// processes can check a notice by plain text. A popup of some other type gives "none", just as no
// popup does; a notice without its user or legion gives the word with nothing after it.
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
    // Rows whose user is not there yet are skipped, so the list can be shorter than the page's
    // rows while they load; callers therefore wait for the full string.
    for (UserStats* r : page->provider().list())
        if (r->user())
            ids << r->user()->id();
    ids.sort();
    // State and ids go into one string, as in "mylegion:<id>,<id>", so a single comparison covers
    // both. An empty page gives the state and a bare colon.
    return page->state() + ":" + ids.join(',');
}

// OK on the system popup shown (a confirmation); false when none is shown.
bool confirmShown(ZT* zt)
{
    // The cast gives null both for no popup and for a popup of another type, so OK is pressed only
    // on a system popup.
    auto* system = qobject_cast<PopUpSystem*>(zt->popuper->currentPopup());
    if (!system)
        return false;
    system->okClick();
    return true;
}

// A one-colour picture encoded in memory, so the test needs no image file on disk.
QByteArray pngOf(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(QColor(30, 90, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

// ---- Polina's process

class Peer : public QObject
{
public:
    // Returns 3 when the login fails, before any command is served; otherwise the result of the
    // command loop, which "quit" ends.
    int run(const QString& settings)
    {
        ZT* zt = startDemoClient(client, settings, polina);
        if (!loggedInToGeneral(zt, polina))
            return 3;
        // A reply starts with the command's own word, followed by the value the test compares.
        // "quit" sends no reply, and neither does the first "members".
        return serveCommands([this, zt](const QString& line) {
            if (line == "shown") {
                PeerCommands::say("shown " + noticeOf(zt));
            } else if (line == "join") {
                // "done" is said even when no invitation is shown, so it proves only that the
                // command was handled. The test proves the joining itself by asking "legion"
                // afterwards.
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
                // An empty id is sent as "none", so the reply has a value to compare in either
                // case.
                PeerCommands::say("legion " + (zt->me->legionId().isEmpty() ? QString("none") : zt->me->legionId()));
            } else if (line == "members") {
                // The page asks each time; its last answer is told.
                if (page)
                    PeerCommands::say("members " + membersOf(page.get()));
                // The old page is destroyed and a new one starts loading. What was told above came
                // from the page of the previous ask, so a reply comes from the second ask on, and
                // an answer that is not complete yet is put right by asking again.
                page = std::make_unique<BoxLegions>();
                page->reload();
            } else if (line == "leave") {
                // The id must be read for the call before the next line clears it; the other way
                // round the call would carry an empty id. The empty callback means that the result
                // is not waited for.
                zt->connector->call("outLegion", {}, {zt->me->legionId()});
                zt->me->setLegionId(QString());
                PeerCommands::say("leave done");
            } else if (line == "stars") {
                PeerCommands::say("stars " + QString::number(zt->me->stars()));
            } else if (line == "record") {
                // My legion's record as my client holds it: title | text.
                LegionModel* l = LegionModel::cached(zt->me->legionId());
                // The cached record is read on purpose, not a loaded one: it shows whether the
                // owner's change has reached this client by itself.
                PeerCommands::say("record " + (l ? l->title() + "|" + l->text() : QString("none")));
            } else if (line == "emblem") {
                // The emblem my client shows for my legion; each ask loads it again.
                if (!emblem) {
                    // The view is tied to the legion she is in at the first ask; later asks only
                    // reload it and do not set the id again.
                    emblem = std::make_unique<LegionEmblema>();
                    emblem->setLegionId(zt->me->legionId());
                } else {
                    emblem->updateEmblem();
                }
                // The size is read at once, without waiting for the load, so a picture still on
                // its way shows up only in the reply to a later ask.
                const QSize shown = emblem->image().size();
                PeerCommands::say("emblem "
                                  + (emblem->hasImage() ? QString("%1x%2").arg(shown.width()).arg(shown.height())
                                                        : QString("none")));
            } else if (line == "wages") {
                // Taken before the wage is asked for, since "wage" reports the difference from
                // this amount.
                money = zt->me->money();
                // Held in a member so that the card outlives this command; the next "wages" or
                // "leaveCard" replaces it.
                card = std::make_unique<LegionCard>(LegionModel::loadFromGAE(zt->me->legionId()));
                card->wages();
                PeerCommands::say("wages done");
            } else if (line == "wage") {
                // Two numbers: the coins gained since "wages", and 1 or 0 for whether the waiting
                // time is above 3500. A gain of 240 with the wait running reads "240 1". The bound
                // lies a little under an hour in seconds, which allows for time already gone by.
                PeerCommands::say(QString("wage %1 %2").arg(zt->me->money() - money).arg(zt->me->wagesLegionTime() > 3500));
            } else if (line == "leaveCard") {
                card = std::make_unique<LegionCard>(LegionModel::loadFromGAE(zt->me->legionId()));
                // The confirmation has to be up as soon as leave() returns, because OK is pressed
                // on it in the same command; otherwise the reply is "no popup".
                card->leave();
                PeerCommands::say(QString("leaveCard ") + (confirmShown(zt) ? "confirmed" : "no popup"));
            } else if (line == "system") {
                auto* system = qobject_cast<PopUpSystem*>(zt->popuper->currentPopup());
                PeerCommands::say("system " + (system ? system->text : QString("none")));
            } else if (line == "quit") {
                QCoreApplication::exit(0);
            }
        });
    }

private:
    // Declared first and so destroyed last: the card, the emblem and the page go before the client
    // they work with.
    ClientFixture client;
    std::unique_ptr<BoxLegions> page;
    std::unique_ptr<LegionEmblema> emblem;
    std::unique_ptr<LegionCard> card;
    int money = 0;
};

} // namespace

class TestLegionsStandin : public TwoClientTest
{
    Q_OBJECT

private slots:
    void initTestCase() { startStandin(); }
    void init() { QVERIFY(standin.reset()); }
    void cleanup() { stopClients(); }
    void cleanupTestCase() { standin.stop(); }

    // He founds a legion and Polina joins it; both notices are closed. Null on a failure.
    ZT* foundWithPolina()
    {
        // Though it stands among the slots, this helper is not run as a test: Qt Test runs only
        // private slots that return void and take no arguments.
        if (!peer.start(standin.settingsFile()))
            return nullptr;
        ZT* zt = startDemoClient(client, standin.settingsFile(), moder);
        if (!loggedInToGeneral(zt, moder))
            return nullptr;
        BoxLegions page;
        page.createLegion();
        // The legion must exist before anyone can be invited to it. The page is only a local means
        // of founding it and goes when the helper returns.
        if (!waitUntil([&] { return page.state() == "mylegion"; }, 30000))
            return nullptr;
        // -1 means that no answer has come yet; 0 is the one answer taken as success, so a refusal
        // also ends in the timeout.
        int invited = -1;
        zt->connector->call("inviteLegion", [&invited](const QVariant& r) { invited = r.toInt(); }, {QString(polina.id)});
        // The steps run in order and stop at the first failure: she must see the invitation before
        // she is told to join. A legion carries its founder's id, which is why both her notice and
        // her legion are compared with the moderator's.
        if (!waitUntil([&] { return invited == 0; }, 20000) || !peer.answers("shown", QString("invite ") + moder.id)
            || !peer.answers("join", "done") || !peer.answers("legion", moder.id))
            return nullptr;
        // His notice is waited for before the popups are hidden; if it came after hideAll() it
        // would stay up and be taken for a later one.
        if (!waitUntil([&] { return noticeOf(zt) == QString("in ") + polina.id; }, 20000))
            return nullptr;
        zt->popuper->hideAll();
        if (!peer.answers("close", "done"))
            return nullptr;
        return zt;
    }

    void foundInviteJoinLeaveDissolve()
    {
        QVERIFY(peer.start(standin.settingsFile()));
        ZT* zt = startDemoClient(client, standin.settingsFile(), moder);
        QVERIFY(loggedInToGeneral(zt, moder));
        ZTUserMe* me = zt->me;

        BoxLegions page;
        page.reload();
        QCOMPARE(page.state(), QString("nolegion"));
        // Noted before founding, so that the price of 100000 can be checked as a difference,
        // whatever he starts with.
        const int money = me->money();
        page.createLegion();
        QVERIFY(waitUntil([&] { return page.state() == "mylegion"; }, 30000));
        QCOMPARE(me->legionId(), QString(moder.id));
        QVERIFY(me->isLegionOwner());
        // Waited for separately, because the page can reach its new state before the new balance
        // arrives.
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
        // Joining closes the invitation too, and that closing must not be sent to the server as a
        // refusal.
        QVERIFY(standin.calls("chat", "cancelInviteLegion").isEmpty());
        QVERIFY(LegionModel::loadFromGAE(moder.id)->isUser(polina.id));
        QCOMPARE(LegionModel::loadFromGAE(moder.id)->numUsers(), 2);

        const QString both = QStringList{polina.id, moder.id}.join(","); // sorted
        page.reload();
        QVERIFY2(waitUntil([&] { return membersOf(&page) == "mylegion:" + both; }, 20000), qPrintable(membersOf(&page)));
        QVERIFY(peer.answers("close", "done"));
        // Her page's state is "normal" where his is "mylegion": the same two members, but only the
        // owner gets the owner's state.
        QVERIFY(peer.answers("members", "normal:" + both));

        // She leaves: he is told, and the record loses her.
        zt->popuper->hideAll();
        QVERIFY(peer.answers("leave", "done"));
        QVERIFY(waitUntil([&] { return noticeOf(zt) == QString("out ") + polina.id; }, 20000));
        // No wait is needed here: his "out" notice has arrived, and by then the record must
        // already be without her.
        QVERIFY(!LegionModel::loadFromGAE(moder.id)->isUser(polina.id));
        page.reload();
        QVERIFY(waitUntil([&] { return membersOf(&page) == QString("mylegion:") + moder.id; }, 20000));
        QVERIFY(peer.answers("legion", "none"));

        // Dissolved: his legion is gone.
        int removed = -1;
        zt->connector->call("removeLegion", [&removed](const QVariant& r) { removed = r.toInt(); });
        // The call's answer and the clearing of his own legion id can come at different moments,
        // so both are awaited.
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
        // Sends one invitation and waits for the server to accept it. Each call has its own flag,
        // so an earlier answer cannot count for a later invitation.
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
        // Clears the notice, so that the next "shown" can only be about the second invitation.
        QVERIFY(peer.answers("close", "done"));

        QVERIFY(invite());
        QVERIFY(peer.answers("shown", QString("invite ") + moder.id));
        QVERIFY(peer.answers("ignore", "done"));
        QVERIFY(standin.waitForCall("chat", "cancelInviteLegion").size() == 1);
        QVERIFY(invite());
        // Every push sent to her before has been handled once she answers the barrier.
        QVERIFY(standin.clientBarrier("chat", QJsonObject{{"user", QString(polina.id)}}));
        // Without the barrier "none" could pass merely because the invitation had not reached her
        // yet.
        QVERIFY(peer.answers("shown", "none"));
        // Still the one refusal from before: the invitation that was not shown must not send a
        // second.
        QCOMPARE(standin.calls("chat", "cancelInviteLegion").size(), 1);
        QVERIFY(peer.answers("legion", "none"));
    }

    void rankEmblemTitleAndTextReachTheMember()
    {
        ZT* zt = foundWithPolina();
        QVERIFY(zt);
        // A known balance makes the emblem's price checkable: 50000 less 10000 leaves the 40000
        // expected below.
        QVERIFY(standin.control("money", {{"user", moder.id}, {"money", 50000}}).value("ok").toBool());

        // The rank, from the member row's stars.
        LegionStatusIndikator stars;
        stars.setUserId(polina.id);
        // The row starts at one star, so choosing three is a real change that has to be sent.
        stars.setStars(1);
        stars.setEdit(true);
        stars.changeStars(3);
        QVERIFY(peer.answers("stars", "3", 20000));
        QCOMPARE(stars.stars(), 3);

        // A new emblem through the editor: the preview's PNG, 154 x 51 of a 300 x 100 picture.
        LegionCard card(LegionModel::loadFromGAE(moder.id));
        QVERIFY(card.isOwner());
        card.edit();
        auto* editor = qobject_cast<PopUpChangeTitleLegion*>(zt->popuper->currentPopup());
        QVERIFY(editor);
        EmblemaPrev prev;
        // The editor takes the picture from this preview, which belongs to the test and must live
        // until the purchase is finished.
        editor->emblemaPrev = &prev;
        // Fitted to a width of 154, the height is 100 x 154 / 300 = 51.3, hence 51.
        prev.setSource(pngOf(300, 100));
        QVERIFY(waitUntil([&] { return prev.isLoad(); }, 20000));
        editor->buyEmblem();
        // The editor closes itself once the emblem is bought, so its pointer is not used after
        // this; each card.edit() below is followed by a fresh lookup.
        QVERIFY(waitUntil([&] { return editor->isCleanedUp(); }, 20000));
        QVERIFY(zt->emblemLoader->isCached(moder.id));
        QVERIFY(waitUntil([&] { return zt->me->money() == 40000; }, 20000));
        QVERIFY(peer.answers("emblem", "154x51", 20000));

        // The title and the text.
        card.edit();
        editor = qobject_cast<PopUpChangeTitleLegion*>(zt->popuper->currentPopup());
        QVERIFY(editor);
        // The spaces around the title must be trimmed, and the record must hold the new title as
        // soon as the call returns, since the next line does not wait.
        editor->saveTitle("  Night Wolves ");
        QCOMPARE(LegionModel::loadFromGAE(moder.id)->title(), QString("Night Wolves"));
        card.edit();
        editor = qobject_cast<PopUpChangeTitleLegion*>(zt->popuper->currentPopup());
        QVERIFY(editor);
        editor->setInputText("Meet at nine");
        editor->saveText();
        // The button comes back when the save has ended, and only then do the note and the record
        // tell its result.
        QVERIFY(waitUntil([&] { return editor->changeTextEnabled(); }, 20000));
        QCOMPARE(editor->textNote(), QString());
        QCOMPARE(LegionModel::loadFromGAE(moder.id)->text(), QString("Meet at nine"));
        QVERIFY(peer.answers("record", "Night Wolves|Meet at nine", 20000));
    }

    void memberDrawsAWageAndLeaves()
    {
        ZT* zt = foundWithPolina();
        QVERIFY(zt);
        int ranked = -1;
        zt->connector->call("setStars", [&ranked](const QVariant& r) { ranked = r.toInt(); }, {QString(polina.id), 2});
        QVERIFY(waitUntil([&] { return ranked == 0; }, 20000));
        QVERIFY(peer.answers("stars", "2", 20000));

        // An empty bank pays nothing; with coins in it she gets 2 x 120 and waits an hour.
        QVERIFY(peer.answers("wages", "done"));
        QVERIFY(peer.answers("system", Str::getBase("not_money_in_studio"), 20000));
        QVERIFY(peer.answers("close", "done"));
        QVERIFY(standin.control("legionBank", {{"legion", moder.id}, {"bank", 1000}}).value("ok").toBool());
        // The failed try on the empty bank must not have started the hour's wait, or this one
        // would be refused. It also notes her coins afresh, so the 240 is this wage alone.
        QVERIFY(peer.answers("wages", "done"));
        QVERIFY(peer.answers("wage", "240 1", 20000));
        QVERIFY(peer.answers("wages", "done"));
        QVERIFY(peer.answers("system", Str::getBase("wages_no_time_error"), 20000));
        QVERIFY(peer.answers("close", "done"));

        // She leaves through her card's confirmation; he is told.
        QVERIFY(peer.answers("leaveCard", "confirmed"));
        QVERIFY(peer.answers("legion", "none", 20000));
        QVERIFY(waitUntil([&] { return noticeOf(zt) == QString("out ") + polina.id; }, 20000));
        QVERIFY(!LegionModel::loadFromGAE(moder.id)->isUser(polina.id));
    }

    void ownerDissolvesFromTheEditor()
    {
        ZT* zt = foundWithPolina();
        QVERIFY(zt);
        LegionCard card(LegionModel::loadFromGAE(moder.id));
        card.edit();
        auto* editor = qobject_cast<PopUpChangeTitleLegion*>(zt->popuper->currentPopup());
        QVERIFY(editor);
        editor->dissolve();
        // dissolve() only asks; nothing is removed until OK is pressed on this popup, which now
        // lies over the editor.
        auto* confirmation = qobject_cast<PopUpSystem*>(zt->popuper->currentPopup());
        QVERIFY(confirmation);
        // The plus sign marks coins he gets back: 40000, written with a dot between the thousands,
        // against the 100000 that founding cost.
        QCOMPARE(confirmation->priceText(), QString("+40.000"));
        confirmation->okClick();
        QVERIFY(waitUntil([&] { return zt->me->legionId().isEmpty(); }, 20000));
        QVERIFY(editor->isCleanedUp());
        QVERIFY(peer.answers("legion", "none", 20000));
        QVERIFY(peer.answers("system", Str::getBase("your_studio_not_exist"), 20000));
    }
};

int main(int argc, char** argv)
{
    // Must be set before the application object is made, which reads it. A platform already chosen
    // in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The peer needs the settings path as its second argument. This branch returns before the test
    // object exists, so the second process never runs the tests itself.
    if (argc > 2 && QByteArray(argv[1]) == "--peer") {
        Peer peer;
        return peer.run(QString::fromLocal8Bit(argv[2]));
    }
    TestLegionsStandin test;
    // QTEST_MAIN would do this; with a main of our own it is done by hand, so that Qt Test can
    // find test data relative to the source.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_legions_standin.moc"
