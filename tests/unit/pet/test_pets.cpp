// Pets: the record's reader, its work countdown on the server clock and its momentary state,
// the take-out call, the level table, the clip choice and the clip player's jumps, the pets
// layer over the video (click or drag, who stores a drop, hover, relations), and the server's
// calls about pets with their chat lines.

#include "unit/session/sessionfixture.h"

#include "app/layout/ztlayout.h"
#include "app/layout/ztmenushower.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/messagerender.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "layout/display/broadcast.h"
#include "layout/display/ztdisplayboxes.h"
#include "layout/display/ztdisplayinteraction.h"
#include "layout/display/ztdisplaystream.h"
#include "pet/petcallbacks.h"
#include "pet/petblit.h"
#include "pet/petexptable.h"
#include "pet/petmodel.h"
#include "pet/petslayer.h"
#include "pet/pettable.h"
#include "platform/clock/timers.h"
#include "translator/callbackrouter.h"
#include "ui/packedpictures.h"
#include "utils/timeutils.h"

#include <QPainter>
#include <QtTest>
#include <cmath>
#include <random>

namespace {
// In milliseconds, like the server clock and the start times of jobs.
constexpr qint64 MIN = 60000;
// The server's "now" at the start of a test, in milliseconds. Start times are written as T0 minus
// an interval and sent as doubles, which hold whole numbers of this size exactly.
const qint64 T0 = 1'800'000'000'000;
} // namespace

// Works at three levels: single records and tables, the pets layer over the video, and the
// server's calls that change both. Time moves just when a test advances `Timers`, and replies come
// when a test gives them, so no test has to wait.
class TestPets : public QObject
{
    Q_OBJECT
    SessionFixture f;
    ZTUserMe* me = nullptr;
    // User 2, from the pool. She is the other owner: her pets are the ones the logged-in user
    // merely watches.
    ZTUser* ann = nullptr;
    // The room that is current at the start of a test and receives the chat lines unless the test
    // chooses otherwise.
    ChatRoom* room = nullptr;
    // The broadcasts made so far. The length of the list gives the next one its number.
    QList<Broadcast*> made;
    // Pets for which a menu was asked, collected by the hook that init puts in place of the real
    // one.
    QList<QObject*> menus;
    // The hook as the session setup left it, saved so that one test can put it back and follow a
    // click to the real menu.
    std::function<void(QObject*)> wiredShowPet;

    // Found by one call's name but used for the other pet calls as well, since one object handles
    // them. Going through the router checks that it is registered.
    PetCallbacks* calls() const
    {
        return qobject_cast<PetCallbacks*>(f.zt->connector->router()->handlerOf("onUpdatePet"));
    }
    // Follows the path from the layout through the stream to the interaction layer at each use, so
    // a test does not hold on to an old layer.
    PetsOverVideo* layer() const
    {
        return qobject_cast<PetsOverVideo*>(f.zt->ztlayout->stream->boxes()->interaction()->pets());
    }
    // Numbers rise from 1 within a test: the first broadcast gets 1.0, the second 2.0.
    Broadcast* broadcastOf(ZTUser* user)
    {
        auto* b = new Broadcast(user, Broadcast::LIVE, double(made.size() + 1), f.zt.get());
        made << b;
        return b;
    }
    // A complete record of a placed pet. Entries in `more` replace the defaults, so {"x", 140}
    // moves the pet to 140 and leaves y at 50.
    static QVariantMap petObject(const QString& id, const QString& owner, QVariantMap more = {})
    {
        QVariantMap o{{"id", id}, {"ownerId", owner}, {"type", "pet_1"}, {"title", "Rex"},  {"mood", 0.6},
                      {"x", 100}, {"y", 50},          {"z", 3},          {"isAppend", true}};
        for (auto it = more.constBegin(); it != more.constEnd(); ++it)
            o.insert(it.key(), it.value());
        return o;
    }
    // The lines as stored, with placeholders such as %nick% still in them, in the order they were
    // added.
    QStringList roomTexts() const
    {
        QStringList out;
        for (ZTChatMessage* m : room->messages())
            out << m->text;
        return out;
    }

private slots:
    void init()
    {
        f.setUp();
        // Connecting leaves calls of its own on the link. They are cleared on the next line so
        // that a test counts from zero.
        f.chat->succeed();
        f.chat->calls.clear();
        // A small bundle with short texts that the checks below can spell out.
        Str::setBundle("en", {{"without_name", "Nameless"},
                              {"pet", "Pet"},
                              {"cat", "Cat"},
                              {"pet_loves", "loves {0}"},
                              {"pet_hates", "hates {0}"},
                              {"this_pet_is_not_for_you", "not yours"},
                              {"user_bit_your_pet", "%nick% beat your %pet%"},
                              {"user_bit_pet", "%nick% beat %pet%"},
                              {"user_attemp_bit_your_pet_but_attack_p", "%nick% tried your %pet%: {0}"},
                              {"user_attemp_bit_pet_but_attack_p", "%nick% tried %pet%: {0}"},
                              {"pet_left_job_and_escape", "%pet% ran away"}});
        Str::setLocaleChain({"en"});
        // Fixed before a pet is read, because a countdown is worked out from the server clock at
        // the moment the record arrives.
        TimeUtils::setServerTime(T0);
        me = f.logInAs(SessionFixture::uid(1), 1000);
        ann = PoolUsers::getUserById(SessionFixture::uid(2));
        ann->setNick("Ann");
        room = new ChatRoom("GEN_en", "GEN_en", ZTChat::notifier());
        ZTChat::addRoom(room);
        ZTChat::selectRoom("GEN_en");
        menus.clear();
        // The old hook has to be saved before the next line replaces it.
        wiredShowPet = PetHooks::get().showPet;
        PetHooks::get().showPet = [this](QObject* pet) { menus << pet; };
    }
    // The two static pointers are cleared before the session goes, as they outlive it and would
    // still name its broadcast and user.
    void cleanup()
    {
        ZTDisplayStream::currentBroadcast = nullptr;
        ZTDisplayStream::ownerUser = nullptr;
        f.tearDown();
        made.clear();
        room = nullptr;
    }

    // --- the record ---------------------------------------------------------------------

    void reader()
    {
        // The record has no parent here, so the unique_ptr owns it. A title made of blanks counts
        // as missing and gives the text for "without_name".
        std::unique_ptr<PetModel> p(PetModel::createFromFMS({{"id", "p1"},
                                                             {"ownerId", "o"},
                                                             {"title", "   "},
                                                             {"x", 12.9},
                                                             {"y", -3.7},
                                                             {"exps", 41.5},
                                                             {"isAppend", true},
                                                             {"sympathy", QVariantMap{{"a", 5}}},
                                                             {"mood", 0.25}}));
        QCOMPARE(p->title(), QString("Nameless"));
        QCOMPARE(p->state(), 0); // until the first setState
        // Fractions are cut off, not rounded: 12.9 becomes 12 and 41.5 points of experience become
        // 41.
        QCOMPARE(p->x(), 12);
        QCOMPARE(p->y(), -3); // cut toward zero
        QCOMPARE(p->exps(), 41);
        QVERIFY(p->isAppend());
        // Minus one means that the pet has no job, as opposed to 0 for a job that is finished.
        QCOMPARE(p->workTime(), -1);
        // A second import updates the same record. Fields missing from it keep their values, and
        // the giver is looked up by id, which yields the pooled Ann herself.
        p->importFromFMS({{"id", "p1"}, {"title", "  Rex "}, {"fromUser", QVariantMap{{"id", ann->id()}}}});
        QCOMPARE(p->title(), QString("  Rex ")); // a name keeps its blanks
        QCOMPARE(p->sympathy().value("a").toInt(), 5); // missing: kept
        QCOMPARE(p->fromUser(), ann);
        p->importFromFMS({{"id", "p1"}, {"sympathy", QVariantMap{}}});
        QVERIFY(p->sympathy().isEmpty()); // an empty map replaces it
        QCOMPARE(p->fromUser(), ann);
        QCOMPARE(p->petSellPrice(), 50000);
        p->setType(PetModel::CAT);
        QCOMPARE(p->petSellPrice(), 300000);
        // A type outside the known two is treated as the ordinary pet, here for the price and in
        // the clip test for the pictures.
        p->setType("dragon_9");
        QCOMPARE(p->petSellPrice(), 50000);
    }

    // A job lasts 20 minutes, that is 1200 seconds, and the rows give its start. Started 5 minutes
    // ago, it has 15 minutes or 900 seconds left, and 898 two seconds later.
    void countdown_data()
    {
        QTest::addColumn<QVariant>("start");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("afterTwoSeconds");
        QTest::newRow("21 min ago") << QVariant(double(T0 - 21 * MIN)) << 0 << 0;
        // Half a second is left, which is cut down to 0, so the job already counts as done.
        QTest::newRow("19 min 59.5 s ago") << QVariant(double(T0 - 20 * MIN + 500)) << 0 << 0;
        QTest::newRow("5 min ago") << QVariant(double(T0 - 5 * MIN)) << 900 << 898;
        // A start ahead of the server clock is held to the full 1200 seconds instead of giving
        // 1500.
        QTest::newRow("in the future") << QVariant(double(T0 + 5 * MIN)) << 1200 << 1198;
        QTest::newRow("none") << QVariant() << -1 << -1;
        // A start of zero means no job, just like a missing one. It is not taken for a job that
        // ended long ago.
        QTest::newRow("zero") << QVariant(0) << -1 << -1;
    }
    void countdown()
    {
        QFETCH(QVariant, start);
        QFETCH(int, left);
        QFETCH(int, afterTwoSeconds);
        QVariantMap o{{"id", "p1"}};
        // The key is left out for the "none" row, so that the reader meets a record without the
        // field and not one with a null in it.
        if (start.isValid())
            o.insert("startWorkTime", start);
        std::unique_ptr<PetModel> p(PetModel::createFromFMS(o));
        QCOMPARE(p->workTime(), left);
        // Runs the ticker for two seconds. The rows with 0 and -1 must stay as they are and not
        // count further down.
        Timers::advance(2000);
        QCOMPARE(p->workTime(), afterTwoSeconds);
    }

    // A record without a start time ends the job. The countdown has to go back to -1 and its timer
    // has to go too, or it would keep ticking on a pet that no longer works.
    void updateWithoutJobStopsTheTicker()
    {
        std::unique_ptr<PetModel> p(PetModel::createFromFMS({{"id", "p1"}, {"startWorkTime", double(T0 - 5 * MIN)}}));
        Timers::advance(1000);
        QCOMPARE(p->workTime(), 899);
        // Taken while the ticker runs, so a drop by exactly one below shows that this one timer
        // was stopped.
        const int before = Timers::pendingCount();
        p->importFromFMS({{"id", "p1"}});
        QCOMPARE(p->workTime(), -1);
        QCOMPARE(Timers::pendingCount(), before - 1);
        // Reported again, the countdown is set from the server clock afresh.
        p->importFromFMS({{"id", "p1"}, {"startWorkTime", double(TimeUtils::serverTime() - 10 * MIN)}});
        // Ten of the twenty minutes have passed, which leaves 600 seconds. Nothing is carried over
        // from the 899 reached before.
        QCOMPARE(p->workTime(), 600);
    }

    // A state lasts ten seconds from the last `setState`. Eating starts at 0 and drunk at 6000 ms;
    // the pet is still drunk at 15999 and back to the base state at 16000. Had the first timer
    // been left running, it would have ended the second state at 10000.
    void momentaryState()
    {
        std::unique_ptr<PetModel> p(PetModel::createFromFMS({{"id", "p1"}}));
        p->setState(PetModel::STATE_EAT);
        Timers::advance(6000);
        p->setState(PetModel::STATE_DRUNK);
        Timers::advance(9999);
        QCOMPARE(p->state(), PetModel::STATE_DRUNK);
        Timers::advance(1);
        QCOMPARE(p->state(), PetModel::STATE_BASE);
    }

    // The question is asked only while work is left. Both 0, a finished job, and -1, no job, send
    // the request at once, so the border lies between 0 and 1.
    void takeOut_data()
    {
        QTest::addColumn<int>("workTime");
        QTest::addColumn<bool>("asks");
        QTest::newRow("job done") << 0 << false;
        QTest::newRow("not working") << -1 << false;
        QTest::newRow("one second left") << 1 << true;
    }
    void takeOut()
    {
        QFETCH(int, workTime);
        QFETCH(bool, asks);
        std::unique_ptr<PetModel> p(PetModel::createFromFMS({{"id", "p7"}, {"isAppend", true}}));
        p->setWorkTime(workTime);
        p->unAppendClick();
        auto* question = qobject_cast<PopUpSystem*>(f.zt->popuper->currentPopup());
        QCOMPARE(bool(question), asks);
        if (question) {
            // While the question is open nothing has been sent; the OK does that.
            QVERIFY(f.chat->callsNamed("unAppendPet").isEmpty());
            question->okClick();
        }
        // Both ways end the same: one "unAppendPet" with the pet's id, with or without the
        // question.
        const auto sent = f.chat->callsNamed("unAppendPet");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).args, QVariantList{"p7"});
    }

    // Code 1 is a refusal, shown as a message, and the pet stays placed. Code 2 has no branch of
    // its own and counts as success, without a popup.
    void takeOutReplies()
    {
        std::unique_ptr<PetModel> p(PetModel::createFromFMS({{"id", "p7"}, {"isAppend", true}}));
        p->unAppendClick();
        f.chat->callsNamed("unAppendPet").at(0).onResult(1);
        QCOMPARE(f.popupText(), QString("not yours"));
        QVERIFY(p->isAppend());
        f.zt->popuper->hideAll();
        p->unAppendClick();
        // Index 1 is the second click's request. The refused first one is still in the record at
        // index 0.
        f.chat->callsNamed("unAppendPet").at(1).onResult(2);
        QVERIFY(!p->isAppend());
        QVERIFY(!f.zt->popuper->currentPopup());
    }

    // --- the tables ---------------------------------------------------------------------

    void levels()
    {
        PetExpTable* t = f.zt->petExpTable;
        // The thresholds run from 100 to 1400. That is two more than the table has slots, to show
        // that the surplus is dropped.
        QVariantList hundreds;
        for (int i = 1; i <= 14; ++i)
            hundreds << i * 100;
        t->importFromFMS(hundreds);
        // The level is the number of thresholds reached plus one, and meeting a threshold exactly
        // counts as reaching it: 0 gives 1 and 100 gives 2. At 1200 the sum would be 13, but the
        // level stops at 12.
        QCOMPARE(t->getLevel(0), 1);
        QCOMPARE(t->getLevel(100), 2);
        QCOMPARE(t->getLevel(1200), 12);
        // The part of the way to the next threshold: 150 lies halfway between 100 and 200. At 1200
        // there is no next threshold, and the rate is 0.
        QCOMPARE(t->getRate(150), 0.5);
        QCOMPARE(t->getRate(1200), 0.0);
        // Past the last threshold the search falls back to the first slot, so the next goal reads
        // 100 and the slot's level is 0.
        QCOMPARE(t->getNextFame(1300), 100);
        QCOMPARE(t->getSlotByFame(1300), t->slotAt(0));
        QCOMPARE(t->getSlotByFame(1300)->level(), 0);
        QCOMPARE(t->slotAt(11)->exps(), 1200); // the 13th and 14th are not read
        // A shorter list clears the slots it does not fill: the third one drops from 300 to 0.
        // With two thresholds left, 250 is already past the end and falls back to the first slot.
        t->importFromFMS({100, 200});
        QCOMPARE(t->slotAt(2)->exps(), 0);
        QCOMPARE(t->getLevel(150), 2);
        QCOMPARE(t->getRate(250), 0.0);
        QCOMPARE(t->getNextFame(250), 100);
    }

    void kindsForSale()
    {
        PetTable* t = f.zt->petTable;
        QCOMPARE(t->hash().size(), 2);
        PetBuySlot* cat = t->hash().value(PetModel::CAT);
        // Twice the 300000 that a cat brings when it is sold.
        QCOMPARE(cat->price(), 600000);
        QCOMPARE(cat->source(), QString("cat_hi"));
        QCOMPARE(cat->descrResKey(), QString("cat_descr"));
        QCOMPARE(t->hash().value(PetModel::PET)->source(), QString("happy_1"));
        // The language changes after the slot was fetched. The title must follow, so it has to be
        // looked up when it is read and not stored in the slot.
        Str::setBundle("ru", {{"pet", "Питомец"}, {"cat", "Кот"}});
        Str::setLocaleChain({"ru"});
        QCOMPARE(cat->title(), QString("Кот"));
        QCOMPARE(t->hash().value(PetModel::PET)->title(), QString("Питомец"));
    }

    // --- the clip choice ------------------------------------------------------------------

    void clip_data()
    {
        // Each row holds one set of meters and the clip expected from both kinds of pet, so the
        // two choices are checked on the same input.
        QTest::addColumn<double>("mood");
        QTest::addColumn<double>("alcohol");
        QTest::addColumn<double>("hangover");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<int>("state");
        QTest::addColumn<double>("beaten");
        QTest::addColumn<double>("ill");
        QTest::addColumn<int>("work");
        QTest::addColumn<QString>("pet");
        QTest::addColumn<QString>("cat");
        const double nan = std::nan("");
        // Takes the values in column order, with work next to the two names. Plain strings are
        // turned into QString here, since the columns were declared with that type.
        auto row = [](const char* name, double mood, double alcohol, double hangover, bool flag, int state,
                      double beaten, double ill, int work, const char* pet, const char* cat) {
            QTest::newRow(name) << mood << alcohol << hangover << flag << state << beaten << ill << work
                                << QString(pet) << QString(cat);
        };
        // Eating and being drunk come before everything else: with state 4 neither the flag nor
        // the running job matters.
        row("eat, flag set", 0.9, 0, 0, true, 4, 0, 0, 100, "eat", "cat_chews");
        row("eat, flag clear", 0.9, 0, 0, false, 4, 0, 0, -1, "eat", "cat_chews");
        row("drunk state", 0.9, 0, 0, true, 5, 0, 0, -1, "drunk_1", "cat_vomits");
        row("base state", 0.51, 0, 0, true, 1, 0, 0, -1, "happy_1", "cat_hi");
        row("state 0", 0.5, 0, 0, true, 0, 0, 0, -1, "sad_3", "cat_asks");
        // A running job outranks alcohol, a beating and illness, all of which are set in this row.
        // One second of work left is enough.
        row("work 1", 0.9, 0.9, 0, true, 1, 1, 1, 1, "wait_3", "cat_sleeps");
        row("work 1200", 0.1, 0, 0, true, 1, 0, 0, 1200, "wait_3", "cat_sleeps");
        // A finished job no longer decides the clip; the pet's mood does, as it would with -1.
        row("work 0 is done", 0.9, 0, 0, true, 1, 0, 0, 0, "happy_5", "cat_wonders");
        // With alcohol at 0 a hangover has its own clip. Once there is alcohol, its amount
        // decides: up to 0.5 gives "drunk_2", more gives "drunk_3". The cat has one clip for all
        // four cases.
        row("hangover sober", 0.9, 0, 0.3, true, 1, 0, 0, -1, "drunk_4", "cat_vomits");
        row("hangover drinking", 0.9, 0.1, 0.3, true, 1, 0, 0, -1, "drunk_2", "cat_vomits");
        row("alcohol 0.5", 0.9, 0.5, 0, true, 1, 0, 0, -1, "drunk_2", "cat_vomits");
        row("alcohol 0.6", 0.9, 0.6, 0, true, 1, 0, 0, -1, "drunk_3", "cat_vomits");
        // The beating wins although the illness is at its full 1 and the beating just at 0.2. The
        // order of the checks decides, not the size of the values.
        row("beaten", 0.9, 0, 0, true, 1, 0.2, 1, -1, "sad_8", "cat_help");
        row("ill", 0.9, 0, 0, true, 1, 0, 0.2, -1, "ill", "cat_vomits");
        // From here the mood decides. The upper steps exclude their border: 0.96 gives "happy_7"
        // while exactly 0.95 falls to "happy_6". The cat's steps are wider, so both values give
        // the same cat clip.
        row("mood 0.96", 0.96, 0, 0, true, 1, 0, 0, -1, "happy_7", "cat_loves");
        row("mood 0.95", 0.95, 0, 0, true, 1, 0, 0, -1, "happy_6", "cat_loves");
        row("mood 0.9", 0.9, 0, 0, true, 1, 0, 0, -1, "happy_5", "cat_wonders");
        row("mood 0.85", 0.85, 0, 0, true, 1, 0, 0, -1, "happy_4", "cat_wonders");
        row("mood 0.8", 0.8, 0, 0, true, 1, 0, 0, -1, "happy_3", "cat_sits");
        row("mood 0.7", 0.7, 0, 0, true, 1, 0, 0, -1, "happy_2", "cat_sits");
        row("mood 0.6", 0.6, 0, 0, true, 1, 0, 0, -1, "happy_1", "cat_hi");
        row("mood 0.51", 0.51, 0, 0, true, 1, 0, 0, -1, "happy_1", "cat_hi");
        // This is the border between happy and sad: 0.51 is still happy and exactly 0.5 is not.
        // The numbers of the sad clips do not follow the mood, so they cannot be worked out from
        // the step.
        row("mood 0.5", 0.5, 0, 0, true, 1, 0, 0, -1, "sad_3", "cat_asks");
        row("mood 0.45", 0.45, 0, 0, true, 1, 0, 0, -1, "sad_1", "cat_asks");
        row("mood 0.4", 0.4, 0, 0, true, 1, 0, 0, -1, "sad_2", "cat_sad");
        row("mood 0.35", 0.35, 0, 0, true, 1, 0, 0, -1, "sad_4", "cat_sad");
        row("mood 0.3", 0.3, 0, 0, true, 1, 0, 0, -1, "sad_5", "cat_cries");
        row("mood 0.2", 0.2, 0, 0, true, 1, 0, 0, -1, "sad_7", "cat_cries");
        row("mood 0.1", 0.1, 0, 0, true, 1, 0, 0, -1, "sad_9", "cat_help");
        // Comparisons with NaN are false, so the other meters count as not set and the mood falls
        // through to the lowest step.
        row("NaN meters", nan, nan, nan, true, 1, nan, nan, -1, "sad_9", "cat_help");
        // With the flag clear, the job, the alcohol and the injuries set in this row are ignored.
        // The mood alone picks one of four clips, and NaN again ends at the lowest.
        row("clear 0.9", 0.9, 0.9, 0.9, false, 1, 1, 1, 600, "wait_1", "cat_music");
        row("clear 0.8", 0.8, 0, 0, false, 1, 0, 0, -1, "wait_2", "cat_music");
        row("clear 0.5", 0.5, 0, 0, false, 1, 0, 0, -1, "sleep", "cat_sleeps");
        row("clear 0.2", 0.2, 0, 0, false, 1, 0, 0, 600, "sad_6", "cat_help");
        row("clear NaN", nan, 0, 0, false, 1, 0, 0, -1, "sad_6", "cat_help");
    }
    void clip()
    {
        QFETCH(double, mood);
        QFETCH(double, alcohol);
        QFETCH(double, hangover);
        QFETCH(bool, flag);
        QFETCH(int, state);
        QFETCH(double, beaten);
        QFETCH(double, ill);
        QFETCH(int, work);
        QFETCH(QString, pet);
        QFETCH(QString, cat);
        QCOMPARE(PetModel::getClip("pet_1", mood, alcohol, hangover, flag, state, beaten, ill, work), pet);
        QCOMPARE(PetModel::getClip("cat_1", mood, alcohol, hangover, flag, state, beaten, ill, work), cat);
        // An unknown type must give the same clip as the ordinary pet in each row.
        QCOMPARE(PetModel::getClip("dragon_9", mood, alcohol, hangover, flag, state, beaten, ill, work), pet);
    }

    // A clip name missing from the packed pictures would otherwise show up just when a pet reaches
    // that state, so the full lists are checked here.
    void everyClipIsPacked()
    {
        for (const QString& type : {PetModel::PET, PetModel::CAT})
            for (const QString& clip : PetModel::clipsOf(type))
                QVERIFY2(PackedPictures::info(clip).isClip(), qPrintable(clip));
        // The counts match the different names in the clip table above. For the pet these are 7
        // happy, 9 sad, 4 drunk and 3 waiting clips, plus eat, ill and sleep, which makes 26.
        QCOMPARE(PetModel::clipsOf(PetModel::PET).size(), 26);
        QCOMPARE(PetModel::clipsOf(PetModel::CAT).size(), 12);
        QVERIFY(PackedPictures::has("pillow"));
        // The two cat clips have to be long enough for their jumps, which leave from frames 88 and
        // 125.
        QVERIFY(PackedPictures::info("cat_wonders").frames >= 100);
        QVERIFY(PackedPictures::info("cat_hi").frames >= 140);
    }

    // An update may set the source a pet already plays. The avatar must then go on from its
    // current frame, or the picture would jump back to the start with each record that arrives.
    void avatarKeepsItsInstance()
    {
        PetAvatar a;
        a.setSource("happy_1");
        a.step();
        a.step();
        // Frames count from 1, so two steps lead to frame 3.
        QCOMPARE(a.frame(), 3);
        a.setSource("happy_1");
        QCOMPARE(a.frame(), 3); // no restart
        QCOMPARE(a.instances(), 1);
        QVERIFY(!a.image().isNull());
        QCOMPARE(a.image().size(), QSize(100, 100));
        // A different clip gets a new instance and starts again at frame 1.
        a.setSource("sad_3");
        QCOMPARE(a.instances(), 2);
        QCOMPARE(a.frame(), 1);
        a.setSource({});
        QVERIFY(a.image().isNull());
        // A clock that runs plays the frames in time.
        a.setSource("cat_sits");
        // Three frame lengths plus one tick. The player looks at the clock once per tick, so the
        // extra one makes sure that the third change has happened: 1 becomes 4.
        Timers::advance(PackedPictures::info("cat_sits").frameMs * 3 + PetAvatar::TICK_MS);
        QCOMPARE(a.frame(), 4);
    }

    // Each frame the avatar shows is the packed clip's own frame, and its opaque part holds every
    // pixel that is not fully transparent, tightly.
    void avatarFramesMatchTheClip_data()
    {
        // Covers a pet clip, a long cat clip with jumps, and a still picture, which goes through
        // the same code as the clips.
        QTest::addColumn<QString>("clip");
        QTest::newRow("pet") << "happy_1";
        QTest::newRow("long cat clip") << "cat_hi";
        QTest::newRow("still pillow") << "pillow";
    }
    void avatarFramesMatchTheClip()
    {
        QFETCH(QString, clip);
        const PackedPictures::Info info = PackedPictures::info(clip);
        const std::shared_ptr<const QImage> packed = PackedPictures::strip(clip);
        QVERIFY(packed);
        // A draw of 0 stays below the jump chances, so the cat clip runs straight through.
        PetAvatar::random = [] { return 0.0; }; // no jumps: every frame in turn
        PetAvatar a;
        // The avatar's own clock is off; frames change just through the `step` at the end of the
        // loop.
        a.setPlaying(false);
        a.setSource(clip);
        for (int f = 1; f <= info.frames; ++f) {
            QCOMPARE(a.frame(), f);
            // The packed strip holds the frames side by side, so frame f begins at (f - 1) times
            // the width: with frames 100 wide, frame 3 begins at 200. The conversion brings it to
            // the avatar's format, as images of different formats do not compare equal.
            const QImage expected = packed->copy(QRect(QPoint((f - 1) * info.size.width(), 0), info.size))
                                        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QCOMPARE(a.image(), expected);
            QCOMPARE(a.strip().copy(a.frameRect()), expected);
            const QRect opaque = a.opaqueRect();
            // The opaque rectangle is given in the strip's coordinates, the offset in the frame's
            // own. The frame's corner is subtracted to get from one to the other.
            QVERIFY(a.frameRect().contains(opaque));
            QCOMPARE(a.opaqueOffset(), opaque.topLeft() - a.frameRect().topLeft());
            const QRect inFrame(a.opaqueOffset(), opaque.size());
            // Grows pixel by pixel into the smallest rectangle around whatever is not fully clear.
            // The avatar's rectangle must equal it, so neither a cut edge nor a spare row passes.
            QRect found;
            for (int y = 0; y < expected.height(); ++y)
                for (int x = 0; x < expected.width(); ++x)
                    if (qAlpha(expected.pixel(x, y)) != 0)
                        found |= QRect(x, y, 1, 1);
            QCOMPARE(inFrame, found);
            a.step();
        }
        // The step after the last frame leads back to the first.
        QCOMPARE(a.frame(), 1);
    }

    // `at` is the frame where the player may jump, `back` the frame it then returns to, and
    // `chance` the share of passes that go straight on.
    void catJumps_data()
    {
        QTest::addColumn<QString>("clip");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("back");
        QTest::addColumn<double>("chance");
        QTest::newRow("wonders") << "cat_wonders" << 88 << 51 << 0.4;
        QTest::newRow("hi") << "cat_hi" << 125 << 64 << 0.3;
    }
    void catJumps()
    {
        QFETCH(QString, clip);
        QFETCH(int, at);
        QFETCH(int, back);
        QFETCH(double, chance);
        // A draw above the chance jumps back, and one equal to it goes on. For "cat_wonders" 0.41
        // leads to 51, 0.4 to 89 and 0.99 to 51 again.
        QList<double> draws{chance + 0.01, chance, 0.99};
        int drawn = 0;
        PetAvatar::random = [&] { return draws.at(drawn++ % draws.size()); };
        PetAvatar a;
        a.setSource(clip);
        QList<int> after; // the frame after each pass of `at`
        // The limit on the steps ends the loop even if the player misses the frame, so a mistake
        // fails the comparison and does not hang the test.
        for (int i = 0; i < 3 * PackedPictures::info(clip).frames && after.size() < 3; ++i) {
            const int was = a.frame();
            a.step();
            if (was == at)
                after << a.frame();
        }
        QCOMPARE(after, (QList<int>{back, at + 1, back}));
        // Three passes, three draws: a random number is asked for at the jump frame alone and not
        // at each step.
        QCOMPARE(drawn, 3);
        // Under a fixed seed the loop repeats the same way in every run.
        auto runWithSeed = [&clip] {
            // Made anew in each run with the same seed. One generator shared by the two runs would
            // go on where the first stopped and give other frames.
            std::mt19937 gen(7);
            PetAvatar::random = [&gen] { return std::uniform_real_distribution<double>(0, 1)(gen); };
            PetAvatar b;
            b.setSource(clip);
            QList<int> seen;
            for (int i = 0; i < 2000; ++i) {
                b.step();
                seen << b.frame();
            }
            return seen;
        };
        QCOMPARE(runWithSeed(), runWithSeed());
        // The hooks above refer to local variables. This one captures nothing, so it can stay in
        // place after the test has ended.
        PetAvatar::random = [] { return 0.0; };
    }

    // --- the pets layer -------------------------------------------------------------------

    void layerFollowsTheMap()
    {
        // Making a broadcast current gives the layer its user; the pets shown are those of the
        // broadcaster.
        ZTDisplayStream::currentBroadcast = broadcastOf(ann);
        QVERIFY(layer());
        QCOMPARE(layer()->user(), ann);
        calls()->appendPet(petObject("p1", ann->id()));
        QCOMPARE(layer()->items().count(), 1);
        Pet* rex = layer()->items().at(0);
        QCOMPARE(rex->left(), 100.0);
        QCOMPARE(rex->label(), QString("Rex"));
        // A record's change reaches its view; a new pet rebuilds every view.
        calls()->onUpdatePet(petObject("p1", ann->id(), {{"x", 140}, {"title", "Max"}}));
        // The same view object, now at the new place: changing a known pet must not rebuild the
        // layer, or a drag or hover in progress would lose its view.
        QCOMPARE(layer()->items().at(0), rex);
        QCOMPARE(rex->left(), 140.0);
        QCOMPARE(rex->label(), QString("Max"));
        calls()->addPet(petObject("p2", ann->id(), {{"isAppend", false}}));
        QCOMPARE(layer()->items().count(), 2);
        // The views were rebuilt, so `rex` is compared as an address and must not be followed any
        // more.
        QVERIFY(!layer()->items().contains(rex));
        // The unplaced pet takes no pointer (and its view is hidden).
        Pet* unplaced = layer()->items().at(0)->pet()->id() == "p2" ? layer()->items().at(0) : layer()->items().at(1);
        QVERIFY(!unplaced->opaqueAt(unplaced->pictureAt() + QPointF(50, 60)));
        // Taking a pet out and removing it both drop it from the user's map, and the layer
        // follows: after the two calls no view and no record is left.
        calls()->unAppendPet(ann->id(), "p2");
        QCOMPARE(layer()->items().count(), 1);
        calls()->removePet(ann->id(), "p1");
        QCOMPARE(layer()->items().count(), 0);
        QVERIFY(ann->pets().isEmpty());
    }

    // `menus` and `stored` are the expected numbers of opened menus and of positions sent. Moving
    // decides between click and drag, and owning the broadcast decides whether the drop is stored.
    void clickOrDrag_data()
    {
        QTest::addColumn<bool>("moves");
        QTest::addColumn<bool>("ownBroadcast");
        QTest::addColumn<int>("menus");
        QTest::addColumn<int>("stored");
        QTest::newRow("click") << false << true << 1 << 0;
        QTest::newRow("owner drags") << true << true << 0 << 1;
        QTest::newRow("viewer drags") << true << false << 0 << 0;
    }
    void clickOrDrag()
    {
        QFETCH(bool, moves);
        QFETCH(bool, ownBroadcast);
        QFETCH(int, menus);
        QFETCH(int, stored);
        ZTUser* owner = ownBroadcast ? static_cast<ZTUser*>(me) : ann;
        ZTDisplayStream::currentBroadcast = broadcastOf(owner);
        calls()->appendPet(petObject("p1", owner->id()));
        Pet* pet = layer()->items().at(0);
        // The press point is measured from the pet's corner and is held during the drag: the new
        // place is the pointer minus (30, 70).
        layer()->press(pet, 30, 70);
        if (moves) {
            layer()->pointerMoved(QPointF(131, 120));
            // The corner lands at 200.5 - 30 = 170.5 and 160 - 70 = 90, which are the values sent
            // on release. Half pixels are kept.
            layer()->pointerMoved(QPointF(200.5, 160));
            QCOMPARE(f.chat->callsNamed("petSetPosition").size(), 0); // none during the move
        }
        layer()->pointerReleased();
        // The fetched number hides the member of the same name, so the list needs `this`.
        QCOMPARE(this->menus.size(), menus);
        const auto sent = f.chat->callsNamed("petSetPosition");
        QCOMPARE(sent.size(), stored);
        // This holds for the viewer too: he moves the pet on his own screen, though nothing is
        // sent.
        if (moves)
            QCOMPARE(pet->left(), 170.5); // the drop stays on screen
        if (stored) {
            QCOMPARE(sent.at(0).args, (QVariantList{"p1", 170.5, 90.0}));
            // A refusal is shown to the owner but does not put the pet back where it was.
            sent.at(0).onResult(1);
            QCOMPARE(f.popupText(), QString("not yours"));
            QCOMPARE(pet->left(), 170.5);
        }
        if (menus)
            QCOMPARE(this->menus.at(0), pet->pet());
    }

    // Runs the whole way from the press on the layer to the open menu, which the counting hook of
    // the other tests cuts short.
    void clickOpensTheMenuShower()
    {
        // With the wiring's hook, the click reaches the overlay's pet menu.
        PetHooks::get().showPet = wiredShowPet;
        ZTDisplayStream::currentBroadcast = broadcastOf(ann);
        calls()->appendPet(petObject("p1", ann->id()));
        layer()->press(layer()->items().at(0), 10, 60);
        layer()->pointerReleased();
        QObject* menu = ZTMenuShower::instance()->currentPetMenu();
        QVERIFY(menu);
        // The menu is known here just as a QObject, so its pet is read through the property.
        QCOMPARE(menu->property("pet").value<QObject*>(), layer()->items().at(0)->pet());
        // The menu shower is shared by the tests, so the menu must not stay open for the next one.
        ZTMenuShower::instance()->hidePet();
    }

    // Pointing at a pet lifts it above the others while the pointer is on its visible part, and
    // leaving gives it back its own depth. Hits are judged by pixels, not by the picture's
    // rectangle.
    void hoverRaisesAndRestores()
    {
        ZTDisplayStream::currentBroadcast = broadcastOf(ann);
        calls()->appendPet(petObject("p1", ann->id(), {{"z", 3}}));
        calls()->appendPet(petObject("p2", ann->id(), {{"z", 5}, {"x", 400}}));
        Pet* first = layer()->items().at(0)->pet()->id() == "p1" ? layer()->items().at(0) : layer()->items().at(1);
        Pet* second = first == layer()->items().at(0) ? layer()->items().at(1) : layer()->items().at(0);
        layer()->pointerMoved(first->pictureAt() + QPointF(50, 60)); // the body
        QVERIFY(first->hovered());
        // The first pet has z 3 and the second 5, so it can only be on top because the hover
        // raised it.
        QVERIFY(first->depth() > second->depth());
        // Inside the picture's rectangle but on clear pixels, so the pet counts as left.
        layer()->pointerMoved(first->pictureAt() + QPointF(2, 2)); // a transparent corner
        QVERIFY(!first->hovered());
        QCOMPARE(first->depth(), 3.0);
        layer()->pointerMoved(second->pictureAt() + QPointF(50, 60));
        QVERIFY(second->hovered());
        // The pointer leaves the layer without a last move over empty ground. The hover has to end
        // here too, or the pet would stay raised.
        layer()->pointerLeft();
        QVERIFY(!second->hovered());
        QCOMPARE(second->depth(), 5.0);
    }

    // The layer drawn at once: every shown pet's pillow, then its current frame, by their
    // stacking (depth, then list order), each the frame's non-transparent part at its place.
    void painterDrawsShownPetsInTheirOrder()
    {
        // Depths are 5, 4 and 3, added out of order. The one in the middle is not placed, so it
        // has a view but must not be drawn.
        ZTDisplayStream::currentBroadcast = broadcastOf(ann);
        calls()->appendPet(petObject("p1", ann->id(), {{"z", 5}}));
        calls()->appendPet(petObject("p2", ann->id(), {{"z", 3}, {"x", 400}}));
        calls()->addPet(petObject("p3", ann->id(), {{"z", 4}, {"isAppend", false}}));
        QCOMPARE(layer()->items().count(), 3);
        auto byId = [&](const QString& id) -> Pet* {
            for (Pet* p : layer()->items().list())
                if (p->pet()->id() == id)
                    return p;
            return nullptr;
        };
        Pet* top = byId("p1");
        Pet* bottom = byId("p2");
        PetsLayerPainter painter;
        painter.setLayer(layer());
        // Each shown pet is one draw, its frame over its pillow: over a background it looks as
        // the pillow and the frame drawn one by one (a channel at most 1 apart from rounding).
        auto expect = [](const QString& what, const std::vector<PetsLayerPainter::Draw>& draws, const QList<Pet*>& want) {
            // Checked before the loop reads the draws by index. A failure leaves just this lambda,
            // after the test has been marked as failed.
            QVERIFY2(draws.size() == size_t(want.size()), qPrintable(what));
            for (int i = 0; i < want.size(); ++i) {
                const Pet* pet = want.at(i);
                const PetsLayerPainter::Draw& d = draws.at(size_t(i));
                const QImage frame = pet->avatar()->image(), pillow = pet->pillow()->image();
                const QPoint frameAt = pet->pictureAt().toPoint(), pillowAt = pet->pillowAt().toPoint();
                // The smallest area that holds both the frame and its pillow. The combined picture
                // must lie inside it, and both test images are cut to its size.
                const QRect area = QRect(frameAt, frame.size()) | QRect(pillowAt, pillow.size());
                QVERIFY2(area.contains(QRect(d.at, d.source.size())), qPrintable(what));
                // The background changes with x and y, so a shift of one pixel or a wrong blend
                // shows up. On a plain colour it could pass unnoticed.
                QImage once(area.size(), QImage::Format_RGB32), apart = once.copy();
                for (int y = 0; y < once.height(); ++y)
                    for (int x = 0; x < once.width(); ++x)
                        once.setPixel(x, y, qRgb(x * 2, y * 2, 90));
                apart = once.copy();
                {
                    // The painters live in a block of their own, so both have finished before the
                    // pixels are read.
                    QPainter one(&once);
                    one.drawImage(d.at - area.topLeft(), d.picture, d.source);
                    QPainter two(&apart);
                    two.drawImage(pillowAt - area.topLeft(), pillow);
                    two.drawImage(frameAt - area.topLeft(), frame);
                }
                // The largest difference in a colour channel. Joining the frame and the pillow
                // first rounds at other places than drawing them one after the other, which
                // explains a difference of 1 but not of 2.
                int worst = 0;
                for (int y = 0; y < once.height(); ++y)
                    for (int x = 0; x < once.width(); ++x) {
                        const QRgb a = once.pixel(x, y), b = apart.pixel(x, y);
                        worst = std::max(
                            {worst, qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))});
                    }
                QVERIFY2(worst <= 1, qPrintable(QString("%1, draw %2: %3 apart").arg(what).arg(i).arg(worst)));
            }
        };
        // Bottom first; the two pets play one clip at one frame: one picture for both.
        std::vector<PetsLayerPainter::Draw> draws = painter.draws();
        expect("by depth", draws, {bottom, top});
        // Equal addresses mean shared pixels: the joined picture is made once per clip frame and
        // not once per pet.
        QCOMPARE(draws.at(0).picture.constBits(), draws.at(1).picture.constBits());
        // Hovered, the lower pet comes up; a step shows its next frame.
        layer()->pointerMoved(bottom->pictureAt() + QPointF(50, 60));
        QVERIFY(bottom->hovered());
        bottom->avatar()->step();
        draws = painter.draws();
        expect("hovered and stepped", draws, {top, bottom});
        QVERIFY(draws.at(0).picture.constBits() != draws.at(1).picture.constBits());
        // The other pet reaching that frame draws the picture made for it.
        top->avatar()->step();
        const std::vector<PetsLayerPainter::Draw> later = painter.draws();
        expect("both stepped", later, {top, bottom});
        // The earlier draws are still held, so an equal address proves that the picture was used
        // again and not that freed memory came back.
        QCOMPARE(later.at(0).picture.constBits(), draws.at(1).picture.constBits());
        QCOMPARE(bottom->avatar()->frame(), 2);
        // The pillow sits under the picture, centred, its top fifth behind the frame's bottom.
        const QSize frame = bottom->avatar()->image().size(), pillow = bottom->pillow()->image().size();
        QCOMPARE(bottom->pillowAt(),
                 bottom->pictureAt()
                     + QPointF((frame.width() - pillow.width()) / 2.0, frame.height() - pillow.height() * 0.8));
    }

    // The layer's own blits give what the raster engine's drawImage gives, pixel for pixel:
    // random premultiplied pictures (clear margins and holes, opaque runs, soft pixels) and a
    // real clip frame, drawn partly outside the target and cut to clip rectangles, with each
    // row read only within its span.
    void blitMatchesTheRasterEngine_data()
    {
        // Two target formats with three loops give six rows, so each loop is compared with and
        // without alpha in the target.
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<PixelLoops>("loops");
        for (const auto& [name, format] : {std::pair{"window with alpha", QImage::Format_ARGB32_Premultiplied},
                                           std::pair{"opaque window", QImage::Format_RGB32}})
            for (const auto& [loops, width] : {std::pair{"AVX-512", PixelLoops::Avx512},
                                               std::pair{"AVX2", PixelLoops::Avx2}, std::pair{"plain", PixelLoops::Plain}})
                QTest::addRow("%s, %s loop", name, loops) << format << width;
    }
    void blitMatchesTheRasterEngine()
    {
        QFETCH(QImage::Format, format);
        QFETCH(PixelLoops, loops);
        // Asks for the widest loop the processor can run, up to the wanted one. If it is a
        // narrower one, the row is skipped and does not test a different loop under this name.
        if (widestLoops(loops) != loops)
            QSKIP("the processor has no such loop");
        petBlitUseLoops(loops);
        // The loop choice outlasts the test, so the guard puts back the request for the widest one
        // on each way out, including a failed check.
        auto restore = qScopeGuard([] { petBlitUseLoops(PixelLoops::Avx512); });
        // The seed is fixed, so a round that fails can be repeated.
        std::mt19937 random(42);
        auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
        auto pixel = [&](int alpha) {
            auto channel = [&] { return uniform(0, alpha); }; // premultiplied: never above alpha
            return qRgba(channel(), channel(), channel(), alpha);
        };
        // The width of 97 is no multiple of the 8 or 16 pixels a wide loop handles at once, so
        // full-width rows also reach the code for the leftover pixels.
        QImage target(97, 61, format);
        // A target without alpha gets opaque pixels, since that format has no use for other alpha
        // values.
        for (int y = 0; y < target.height(); ++y)
            for (int x = 0; x < target.width(); ++x)
                target.setPixel(x, y, format == QImage::Format_RGB32 ? pixel(255) : pixel(uniform(0, 255)));
        QList<QImage> pictures;
        for (int i = 0; i < 12; ++i) {
            QImage p(uniform(1, 70), uniform(1, 30), QImage::Format_ARGB32_Premultiplied);
            p.fill(0);
            for (int y = 0; y < p.height(); ++y) {
                // The visible run covers `from` up to but not including `to`. The two may be
                // equal, which gives a fully clear row with an empty span.
                const int from = uniform(0, p.width()), to = uniform(from, p.width());
                for (int x = from; x < to; ++x) {
                    const int kind = uniform(0, 3); // clear, opaque, soft (twice)
                    p.setPixel(x, y, kind == 0 ? 0 : pixel(kind == 1 ? 255 : uniform(1, 254)));
                }
            }
            pictures << p;
        }
        PetAvatar clip;
        // Stops the clock so that the frame and its row spans stay the same through the rounds.
        clip.setPlaying(false);
        clip.setSource("happy_1");
        QVERIFY(!clip.image().isNull());
        pictures << clip.image();
        // Thirteen pictures in turn over 60 rounds: the real frame is the last one and comes up in
        // rounds 12, 25, 38 and 51.
        for (int round = 0; round < 60; ++round) {
            const QImage& picture = pictures.at(round % pictures.size());
            const bool real = round % pictures.size() == pictures.size() - 1;
            const std::vector<PetRowSpan> spans = petRowSpans(picture);
            // The part to draw starts at a random pixel and ends at or after it, so it holds at
            // least one pixel and stays inside the picture.
            const QPoint corner(uniform(0, picture.width() - 1), uniform(0, picture.height() - 1));
            const QRect from = real ? QRect(clip.opaqueOffset(), clip.opaqueRect().size())
                                    : QRect(corner, QPoint(uniform(corner.x(), picture.width() - 1),
                                                           uniform(corner.y(), picture.height() - 1)));
            // Reaches past the target's left and top edges and, with a wide picture, past the
            // right and bottom ones.
            const QPoint at(uniform(-40, 90), uniform(-20, 55));
            // The clip rectangle may start outside the target and may have no width or height, in
            // which case nothing may be drawn.
            const QRect cut(uniform(-10, 60), uniform(-10, 40), uniform(0, 110), uniform(0, 70));
            // Both begin from the same pixels: one is drawn by QPainter as the model, the other by
            // the layer's own blit.
            QImage want = target.copy(), got = target.copy();
            {
                QPainter painter(&want);
                painter.setClipRect(cut);
                painter.drawImage(at, picture, from);
            }
            // The real frame uses the spans stored with the clip, so these are checked along with
            // the loops. The others use the spans worked out above.
            QVERIFY(petBlit(got, picture, from, at, cut, real ? clip.rowSpans() : spans.data()));
            if (got != want) {
                // Looks for the first pixel that differs, because the round, the place and both
                // values say more than a failed comparison of whole images.
                for (int y = 0; y < got.height(); ++y)
                    for (int x = 0; x < got.width(); ++x)
                        if (got.pixel(x, y) != want.pixel(x, y))
                            QFAIL(qPrintable(QString("round %1: pixel %2,%3 is %4, the raster engine's %5")
                                                 .arg(round)
                                                 .arg(x)
                                                 .arg(y)
                                                 .arg(got.pixel(x, y), 8, 16)
                                                 .arg(want.pixel(x, y), 8, 16)));
            }
            target = got; // the next draw blends over this one's result
        }
    }

    // Above a mood of 0.5 the greatest sympathy counts and must be at least 5; below 0.5 the
    // lowest counts and must be no more than -5. Exactly 0.5 gives no text, even with 9 and -9.
    void relation_data()
    {
        QTest::addColumn<double>("mood");
        QTest::addColumn<QVariantMap>("sympathy");
        QTest::addColumn<QString>("text");
        const QString a = SessionFixture::uid(2), b = SessionFixture::uid(3), stranger = SessionFixture::uid(9);
        QTest::newRow("loves the 5") << 0.7 << QVariantMap{{a, 5}, {b, 3}} << "loves Ann";
        QTest::newRow("a top of 4") << 0.7 << QVariantMap{{a, 4}, {b, 3}} << "";
        QTest::newRow("hates the -5") << 0.3 << QVariantMap{{a, -5}, {b, 2}} << "hates Ann";
        QTest::newRow("mood 0.5") << 0.5 << QVariantMap{{a, 9}, {b, -9}} << "";
        // The favourite is not among the known users, so there is no nick to show and the text
        // stays empty.
        QTest::newRow("not pooled") << 0.7 << QVariantMap{{stranger, 9}} << "";
        QTest::newRow("greatest wins") << 0.9 << QVariantMap{{b, 6}, {a, 8}} << "loves Ann";
    }
    void relation()
    {
        QFETCH(double, mood);
        QFETCH(QVariantMap, sympathy);
        QFETCH(QString, text);
        // Gives the second user a nick as well, so a wrong choice would read "loves Bob" and not
        // pass as an empty text.
        PoolUsers::getUserById(SessionFixture::uid(3))->setNick("Bob");
        std::unique_ptr<PetModel> p(PetModel::createFromFMS({{"id", "p1"}, {"mood", mood}, {"sympathy", sympathy}}));
        QCOMPARE(Pet::getRelationText(p.get()), text);
    }

    // --- the server's calls ---------------------------------------------------------------

    void updatePetKnownAndNew()
    {
        calls()->addPet(petObject("p1", me->id()));
        QCOMPARE(me->pets().size(), 1);
        auto* p1 = qobject_cast<PetModel*>(me->pets().value("p1").value<QObject*>());
        QVERIFY(p1);
        // Counts the signal that makes the views rebuild. A change to a known pet must not send
        // it, while a new pet must.
        QSignalSpy rebuilt(me, &ZTUser::petsChanged);
        calls()->onUpdatePet(petObject("p1", me->id(), {{"mood", 0.1}}));
        QCOMPARE(rebuilt.size(), 0); // the record tells its own change
        QCOMPARE(p1->mood(), 0.1);
        calls()->appendPet(petObject("p2", me->id()));
        QVERIFY(rebuilt.size() > 0);
        QCOMPARE(me->pets().size(), 2);
        // Adding p2 has to keep the record of p1, since views and menus may hold a pointer to it.
        QCOMPARE(me->pets().value("p1").value<QObject*>(), p1);
        // Another user's pet reaches his pooled record (the one his box shows), and nobody
        // else's; a user the client does not know gets no record for it.
        calls()->appendPet(petObject("p3", ann->id()));
        // Still two: the pet of another owner must not end up in the own map.
        QCOMPARE(me->pets().size(), 2);
        QCOMPARE(ann->pets().size(), 1);
        calls()->appendPet(petObject("p5", SessionFixture::uid(7)));
        QVERIFY(!PoolUsers::contains(SessionFixture::uid(7)));
        // The user object's "pets" list makes a new map of records.
        ann->importFromFMS({{"id", ann->id()}, {"pets", QVariantList{petObject("p4", ann->id())}}});
        QVERIFY(qobject_cast<PetModel*>(ann->pets().value("p4").value<QObject*>()));
    }

    void feedPet_data()
    {
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("current");
        QTest::addColumn<bool>("drunk");
        QTest::addColumn<QString>("room");
        QTest::newRow("own, a current room") << true << true << false << "GEN_en";
        QTest::newRow("own, no current room") << true << false << true << "owner";
        QTest::newRow("a broadcaster's") << false << true << true << "owner";
    }
    // A feeding goes to the current room if the pet is the user's own and a room is current;
    // otherwise it goes to the owner's room. The fed pet also changes its state, to drunk or to
    // eating.
    void feedPet()
    {
        QFETCH(bool, own);
        QFETCH(bool, current);
        QFETCH(bool, drunk);
        QFETCH(QString, room);
        ZTUser* owner = own ? static_cast<ZTUser*>(me) : ann;
        // A user's own room carries his id as its name, which is how the line finds it.
        auto* ownersRoom = new ChatRoom(owner->id(), owner->id(), ZTChat::notifier());
        ZTChat::addRoom(ownersRoom);
        // An empty name leaves no room current, which is what sends the line about an own pet to
        // the owner's room.
        if (!current)
            ZTChat::selectRoom(QString());
        // The pet has to be known before the feeding arrives, as the state is checked on this
        // existing record.
        calls()->appendPet(petObject("p1", owner->id()));
        auto* pet = qobject_cast<PetModel*>(owner->pets().value("p1").value<QObject*>());
        QVERIFY(pet);
        const QVariantMap feeder{{"id", SessionFixture::uid(3)}};
        calls()->onFeedPet("present_cake", petObject("p1", owner->id()), feeder, QVariantMap{{"id", owner->id()}},
                           drunk, 15, false);
        // The fetched text hides the member, so the room from init is reached through `this`.
        ChatRoom* got = room == "owner" ? ownersRoom : this->room;
        QCOMPARE(got->messages().size(), 1);
        ZTChatMessage* m = got->messages().at(0);
        QCOMPARE(m->type, int(ZTChatMessage::MSG_FEED_PET));
        QCOMPARE(m->options.toMap().value("isDrunk").toBool(), drunk);
        QCOMPARE(m->options.toMap().value("exps").toInt(), 15);
        QCOMPARE(pet->state(), drunk ? PetModel::STATE_DRUNK : PetModel::STATE_EAT);
    }

    // Ann's room has not been added here. The line must not slip into the current room; it is kept
    // under her id until her room is there.
    void feedPetForARoomNotLoaded()
    {
        calls()->onFeedPet("present_cake", petObject("p1", ann->id()), QVariantMap{{"id", SessionFixture::uid(3)}},
                           QVariantMap{{"id", ann->id()}}, false, 1, true);
        QCOMPARE(room->messages().size(), 0);
        QCOMPARE(ZTChat::pendingLines(ann->id()), 1);
    }

    // The chat makes the pet of a line through a service hook and knows it just as a QObject. The
    // test checks that the hook is filled in and that the result carries the properties a line
    // reads by name.
    void fedPetLineNamesItsPet()
    {
        QVERIFY(MessageRender::services().petFromFMS);
        QObject* pet = MessageRender::services().petFromFMS(petObject("p1", ann->id(), {{"title", "Rex"}}), this);
        QVERIFY(qobject_cast<PetModel*>(pet));
        QCOMPARE(pet->property("title").toString(), QString("Rex"));
        QCOMPARE(pet->property("type").toString(), QString("pet_1"));
        // The record was made for this test alone and is removed at once, without waiting for its
        // parent to go.
        delete pet;
    }

    // Whose pet it is and whether it was defended choose one of four texts. An escape adds a
    // second line after it.
    void beaten_data()
    {
        QTest::addColumn<bool>("mine");
        QTest::addColumn<bool>("defended");
        QTest::addColumn<bool>("escaped");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("my pet beaten, escaped")
            << true << false << true << QStringList{"%nick% beat your %pet%", "%pet% ran away"};
        QTest::newRow("another's pet defended") << false << true << false << QStringList{"%nick% tried %pet%: 25"};
        QTest::newRow("my pet defended") << true << true << false << QStringList{"%nick% tried your %pet%: 25"};
        QTest::newRow("another's pet beaten") << false << false << false << QStringList{"%nick% beat %pet%"};
    }
    void beaten()
    {
        QFETCH(bool, mine);
        QFETCH(bool, defended);
        QFETCH(bool, escaped);
        QFETCH(QStringList, lines);
        // The 25 is the value that fills {0}, which just the two texts about a defended pet
        // contain.
        calls()->petBeaten(petObject("p1", mine ? me->id() : ann->id()), QVariantMap{{"id", SessionFixture::uid(3)}},
                           defended, 25, escaped);
        // The value is filled in when the line is made, while %nick% and %pet% stay in the stored
        // text. That is why each line must carry its pet, the one about the escape included.
        QCOMPARE(roomTexts(), lines);
        for (ZTChatMessage* m : room->messages())
            QCOMPARE(m->pet.value<QObject*>()->property("title").toString(), QString("Rex"));
    }
};

// Makes this file a test program of its own, with its own `main` and the moc output of the class
// included after it.
QTEST_MAIN(TestPets)
#include "test_pets.moc"
