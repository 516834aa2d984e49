// Enchantments: the kinds' settings and texts, the own enchantment's cycle in virtual time,
// what the list offers whom, the answers of "useEffect" and "clearEffect", the buy and clear
// popups' ways out, and the enchantment a chat message carries.

#include "unit/session/sessionfixture.h"

#include "core/moder.h"
#include "core/serverstate.h"
#include "core/sharedpopups.h"
#include "effects/effectcallbacks.h"
#include "effects/effectpopups.h"
#include "effects/effectstable.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "platform/clock/timers.h"

#include <QtTest>

// Drives the enchantment code through a SessionFixture, with a logged-in user, a caster and one
// chat room made anew for each test. Settings enter through the table's importFromFMS, and server
// pushes are imitated by calling the EffectCallbacks object directly. Calls to the server are only
// recorded in f.chat; a test then runs the recorded onResult itself with the code it wants
// answered. Countdown time moves by Timers::advance, so the tests don't wait for the real seconds.
// Coin spending is observed through the Statistic event sink that init() installs and cleanup()
// removes.
class TestEffects : public QObject
{
    Q_OBJECT
    SessionFixture f;
    ZTUserMe* me = nullptr;
    ZTUser* ann = nullptr;
    // The tests never delete the room; cleanup() only drops the pointer once the fixture is torn
    // down.
    ChatRoom* room = nullptr;
    // Action and value of each "coins_spent" event, in the order reported; other categories are
    // left out.
    QList<QPair<QString, double>> spent;
    EffectCallbacks callbacks;

    EffectsTable* table() const { return f.zt->effectsTable; }
    // Null for an id the table doesn't know, as the "effect_99" check relies on.
    EffectSlot* kind(const char* id) const { return table()->getSlot(QString::fromLatin1(id)); }
    // The shape in which the server names an enchantment: its kind and the caster's user id, not a
    // user object. Needs ann, so it works only after init().
    QVariantMap record(const char* type) const { return {{"type", type}, {"from", ann->id()}}; }
    ZTPopup* shown() const { return f.zt->popuper->currentPopup(); }
    // The queue doesn't count the popup on screen, so that one is added: a card waiting under a
    // buy popup gives 1 + 1 = 2.
    int popupsShown() const { return f.zt->popuper->queueLength() + (shown() ? 1 : 0); }
    // Message types in room order, so one comparison checks which lines were added, how many and
    // in what sequence.
    QList<int> typesInRoom() const
    {
        QList<int> out;
        for (ZTChatMessage* m : room->messages())
            out << m->type;
        return out;
    }
    // Times are in milliseconds and prices rise from effect_1 to effect_6, which gives listing()
    // its expected order. Only effect_7 is for moderators; effect_2 to effect_6 leave "moder" out,
    // which must read as false.
    static QVariantMap settings()
    {
        return {{"effect_1", QVariantMap{{"price", 50}, {"time", 60000}, {"moder", false}}},
                {"effect_2", QVariantMap{{"price", 100}, {"time", 1500}}},
                {"effect_3", QVariantMap{{"price", 200}, {"time", 999}}},
                {"effect_4", QVariantMap{{"price", 300}, {"time", 300000}}},
                {"effect_5", QVariantMap{{"price", 500}, {"time", 600000}}},
                {"effect_6", QVariantMap{{"price", 1000}, {"time", 600000}}},
                {"effect_7", QVariantMap{{"price", 0}, {"time", 300000}, {"moder", true}}}};
    }

private slots:
    void init()
    {
        f.setUp();
        f.chat->succeed();
        // Drops what the setup itself sent, so that it doesn't count among a test's calls.
        f.chat->calls.clear();
        // Only texts that a test compares are defined. "not_enough_coins" is left out, and the
        // tests expect its popup to show the key itself.
        Str::setBundle("en", {{"effects_frog", "Frog"},
                              {"effects_to_frog", "a frog"},
                              {"effects_do_frog", "Frog spell"},
                              {"effects_phrase_frog", "Croak!"},
                              {"this_enchant_not_exist", "no such spell"},
                              {"you_are_not_enchanted", "not enchanted"},
                              {"member_is_not_in_chat_now", "not in chat"}});
        // textsFollowTheLanguage ends with the chain at "ru", so each test starts by putting it
        // back to English.
        Str::setLocaleChain({"en"});
        me = f.logInAs(SessionFixture::uid(1), 1000);
        ann = PoolUsers::getUserById(SessionFixture::uid(2));
        ann->setNick("Ann");
        // The start and end lines are looked for in this room, so it is registered and selected
        // before any enchantment begins.
        room = new ChatRoom("GEN_en", "GEN_en", ZTChat::notifier());
        ZTChat::addRoom(room);
        ZTChat::selectRoom("GEN_en");
        spent.clear();
        // The sink is static and captures this object, hence the reset in cleanup().
        Statistic::eventSink =
            [this](const QString& category, const QString& action, const QString&, double value, const QVariant&) {
            if (category == "coins_spent")
                spent.append({action, value});
        };
    }
    void cleanup()
    {
        // Taken off before the teardown, so nothing reported while the session closes lands in the
        // list.
        Statistic::eventSink = {};
        f.tearDown();
        room = nullptr;
    }

    void settingsImport()
    {
        // The seven kinds exist before any settings arrive; an import only changes them.
        QCOMPARE(table()->kinds().size(), 7);
        QCOMPARE(kind("effect_6")->icon(), QString("bart_effect"));
        // Marker values that no settings below contain: if the null member of effect_3 were
        // imported as an empty map, 7 and 9 would be lost.
        kind("effect_3")->setPrice(7);
        kind("effect_3")->setTime(9);
        table()->importFromFMS({{"effect_1", QVariantMap{{"price", 50}, {"time", 60000}}},
                                {"effect_2", QVariantMap{{"price", 100}, {"time", 1500}, {"moder", true}}},
                                {"effect_4", QVariantMap{{"price", 3}, {"time", 999}}},
                                {"effect_3", QVariant::fromValue(nullptr)},
                                {"effect_5", 0},
                                {"effect_99", QVariantMap{{"price", 1}, {"time", 1000}}}});
        // Milliseconds become whole seconds, rounded down: 60000 gives 60, 1500 gives 1 and 999
        // gives 0.
        QCOMPARE(kind("effect_1")->time(), 60);
        QCOMPARE(kind("effect_1")->price(), 50);
        QCOMPARE(kind("effect_1")->onlyModer(), false); // "moder" absent
        QCOMPARE(kind("effect_2")->time(), 1);
        QCOMPARE(kind("effect_2")->onlyModer(), true);
        QCOMPARE(kind("effect_4")->time(), 0);
        // A null or 0 member leaves its kind; an unknown id adds nothing.
        QCOMPARE(kind("effect_3")->price(), 7);
        QCOMPARE(kind("effect_3")->time(), 9);
        QCOMPARE(kind("effect_5")->price(), 0);
        QVERIFY(!table()->getSlot("effect_99"));
        QCOMPARE(table()->kinds().size(), 7);
    }

    // The same slot objects are read before and after the language change, so a text stored when
    // the slot was made, or at its first reading, would fail here.
    void textsFollowTheLanguage()
    {
        QVariantMap en, ru;
        for (EffectSlot* k : table()->kinds()) {
            for (const QString& key :
                 {k->baseTitleResKey, k->rodTitleResKey, k->titleResKey, k->descrResKey, k->templateResKey}) {
                en.insert(key, "en " + key);
                ru.insert(key, "ru " + key);
            }
        }
        // Seven kinds with five keys each. The map would merge equal keys, so 35 entries also
        // prove that no two texts share one.
        QCOMPARE(en.size(), 35);
        Str::setBundle("en", en);
        Str::setBundle("ru", ru);
        Str::setLocaleChain({"en"});
        QCOMPARE(kind("effect_7")->template_(), QString("en effects_phrase_cock"));
        Str::setLocaleChain({"ru"});
        for (EffectSlot* k : table()->kinds()) {
            const QStringList texts{k->baseTitle(), k->rodTitle(), k->title(), k->descr(), k->template_()};
            for (const QString& t : texts)
                QVERIFY2(t.startsWith("ru "), qPrintable(t));
        }
        QCOMPARE(kind("effect_6")->rodTitleResKey, QString("effects_to_good_guy"));
    }

    void ownCycle()
    {
        table()->importFromFMS(settings());
        // Login: 0 ms left still gives 3 s, then one "checkEffect".
        me->importFromFMS(
            {{"id", me->id()}, {"invites", QVariantMap{}}, {"currentEffect", record("effect_1")}, {"effectTime", 0}});
        // The cast also checks that the record was turned into an EffectModel, with its kind and
        // caster resolved to the table's slot and the known user.
        auto* login = qobject_cast<EffectModel*>(me->currentEffect());
        QVERIFY(login);
        QCOMPARE(login->slot(), kind("effect_1"));
        QCOMPARE(login->from(), ann);
        QCOMPARE(me->effectTime(), 3);
        // At 2 s of the 3 nothing has been asked; the third second sends the call, and five more
        // don't repeat it.
        Timers::advance(2000);
        QVERIFY(f.chat->callsNamed("checkEffect").isEmpty());
        Timers::advance(1000);
        QCOMPARE(f.chat->callsNamed("checkEffect").size(), 1);
        Timers::advance(5000);
        QCOMPARE(f.chat->callsNamed("checkEffect").size(), 1);

        // The push starts one: 60 s + 3, a start line carrying the record.
        callbacks.startEffect(record("effect_1"));
        // The 60000 ms from the settings give 60 s, plus the same 3 s that the login case gets.
        // The record itself carries no time.
        QCOMPARE(me->effectTime(), 63);
        QCOMPARE(qobject_cast<EffectModel*>(me->currentEffect())->type(), QString("effect_1"));
        QCOMPARE(typesInRoom(), QList<int>{ZTChatMessage::MSG_START_EFFECT});
        // The chat line holds an EffectModel of its own, so it doesn't depend on the one in force,
        // which endEffect removes below.
        auto* lineRecord = qobject_cast<EffectModel*>(room->messages().last()->effect.value<QObject*>());
        QVERIFY(lineRecord && lineRecord != me->currentEffect());
        QCOMPARE(lineRecord->from(), ann);

        callbacks.endEffect(record("effect_1"));
        QVERIFY(!me->currentEffect());
        QCOMPARE(me->effectTime(), 0);
        QCOMPARE(typesInRoom(), (QList<int>{ZTChatMessage::MSG_START_EFFECT, ZTChatMessage::MSG_END_EFFECT}));

        // Without a login enchantment, none; an unknown kind has no slot and a missing caster is the guest.
        me->importFromFMS({{"id", me->id()}, {"invites", QVariantMap{}}, {"effectTime", 5000}});
        // The 5000 ms are ignored when no "currentEffect" comes with them; otherwise the time
        // would read 8.
        QVERIFY(!me->currentEffect());
        QCOMPARE(me->effectTime(), 0);
        // The caller owns what createFromFMS returns here, so the test holds it in a unique_ptr.
        std::unique_ptr<EffectModel> odd(EffectModel::createFromFMS({{"type", "effect_42"}}));
        QVERIFY(!odd->slot());
        QCOMPARE(odd->from()->id(), QString("g0"));
    }

    void listing_data()
    {
        QTest::addColumn<int>("moderator");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QStringList>("listed");
        // Cheapest first, the order in which the popup is expected to list them.
        const QStringList plain{"effect_1", "effect_2", "effect_3", "effect_4", "effect_5", "effect_6"};
        const QStringList all = QStringList{"effect_7"} + plain; // price 0 comes first
        QTest::newRow("plain user") << 0 << false << plain;
        // A level of 100 makes a moderator only for a time, which isn't enough to be offered
        // effect_7.
        QTest::newRow("temporary moderator") << 100 << false << plain;
        QTest::newRow("permanent moderator") << Moder::PERM << false << all;
        QTest::newRow("sheriff") << Moder::SHERIF << false << all;
        QTest::newRow("administrator") << 0 << true << all;
    }
    void listing()
    {
        QFETCH(int, moderator);
        QFETCH(bool, admin);
        QFETCH(QStringList, listed);
        table()->importFromFMS(settings());
        // Rights and settings must be in place before the popup is made, since its list is read
        // straight after construction.
        ServerState::instance()->setModerator(me->id(), moderator);
        if (admin)
            f.zt->config->setInstId(me->id());
        PopUpEffects list;
        QStringList ids;
        for (int i = 0; i < list.meEffects.count(); ++i)
            ids << list.meEffects.at(i)->id();
        QCOMPARE(ids, listed);
        // ServerState is a singleton, so the level is put back to 0 before the next row or test.
        ServerState::instance()->setModerator(me->id(), 0);
    }

    // A kind the server hasn't priced stands at 0 and so sorts before effect_2 at 10, which ends
    // up last of the seven.
    void unsetKindsComeFirst()
    {
        table()->importFromFMS({{"effect_2", QVariantMap{{"price", 10}, {"time", 1000}}}});
        PopUpEffects list;
        QCOMPARE(list.meEffects.count(), 7); // none is moderator-only before the server says so
        QCOMPARE(list.meEffects.at(list.meEffects.count() - 1)->id(), QString("effect_2"));
    }

    // A negative "reported" means that no spending may be recorded, and an empty "popup" that no
    // message may show. Code 6 is the one success; 0 and 9 must pass silently.
    void useEffectCodes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("pro");
        QTest::addColumn<QString>("popup");
        QTest::addColumn<double>("reported");
        QTest::newRow("1 no such kind") << 1 << false << "no such spell" << -1.0;
        QTest::newRow("2 no coins") << 2 << false << "not_enough_coins" << -1.0;
        QTest::newRow("5 not in chat") << 5 << false << "not in chat" << -1.0;
        // A PRO target costs ten times the kind's price: 150 becomes 1500, and the statistics must
        // get that sum rather than the base price.
        QTest::newRow("6 cast on PRO") << 6 << true << "" << 1500.0;
        QTest::newRow("6 cast") << 6 << false << "" << 150.0;
        QTest::newRow("0 nothing") << 0 << false << "" << -1.0;
        QTest::newRow("9 nothing") << 9 << false << "" << -1.0;
    }
    void useEffectCodes()
    {
        QFETCH(int, code);
        QFETCH(bool, pro);
        QFETCH(QString, popup);
        QFETCH(double, reported);
        kind("effect_1")->setPrice(150);
        ann->setIsPro(pro);
        auto* buy = new PopUpBuyEffect(f.zt->popuper);
        buy->setUserObject(ann);
        buy->setEffect(kind("effect_1"));
        f.zt->popuper->show(buy);
        QCOMPARE(buy->price(), pro ? 1500 : 150);

        // Called by name through the meta-object, so buy() has to stay a slot or invokable;
        // otherwise nothing is sent and the count below fails.
        QMetaObject::invokeMethod(buy, "buy");
        const auto calls = f.chat->callsNamed("useEffect");
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].args, (QVariantList{"effect_1", ann->id()}));
        QVERIFY(!shown()); // closed before the answer
        // The answer arrives when the buy popup is already closed, so any text found next belongs
        // to the answer.
        calls[0].onResult(code);
        QCOMPARE(f.popupText(), popup);
        if (reported < 0)
            QVERIFY(spent.isEmpty());
        else
            QCOMPARE(spent, (QList<QPair<QString, double>>{{"use_effect", reported}}));
    }

    // Follows one stack of popups, the card at the bottom and the list or the buy popup over it,
    // through the three ways of leaving the buy popup. Choosing a kind replaces the list instead
    // of adding to the stack.
    void buyPopupWaysOut()
    {
        table()->importFromFMS(settings());
        auto* card = new ZTPopup(f.zt->popuper);
        f.zt->popuper->show(card);
        auto* list = new PopUpEffects(f.zt->popuper);
        list->setUserObject(ann);
        f.zt->popuper->show(list);
        list->choose(kind("effect_2"));
        auto* buy = qobject_cast<PopUpBuyEffect*>(shown());
        QVERIFY(buy);
        QCOMPARE(buy->userObject(), ann);
        QCOMPARE(popupsShown(), 2); // the card under it
        // Its own close opens the list again over the card.
        buy->hide();
        // A new list is made instead of the old one being shown again, and the target user has to
        // be handed on to it.
        auto* again = qobject_cast<PopUpEffects*>(shown());
        QVERIFY(again && again != list);
        QCOMPARE(again->userObject(), ann);
        QCOMPARE(popupsShown(), 2);
        // Buying closes it and the card shows.
        again->choose(kind("effect_1"));
        qobject_cast<PopUpBuyEffect*>(shown())->buy();
        QCOMPARE(shown(), card);
        // A click beside it closes it without the list.
        again = new PopUpEffects(f.zt->popuper);
        again->setUserObject(ann);
        f.zt->popuper->show(again);
        again->choose(kind("effect_1"));
        // Unlike hide(), this must not bring the list back, so the card is what remains.
        f.zt->popuper->backdropClick();
        QCOMPARE(shown(), card);
    }

    // Clearing costs half the kind's price rounded down, 75 / 2 = 37. A moderator-only kind costs
    // 10000 instead, where half of its 50 would be 25. No kind costs nothing.
    void clearPrices()
    {
        kind("effect_7")->setPrice(50);
        kind("effect_7")->setOnlyModer(true);
        kind("effect_2")->setPrice(75);
        QCOMPARE(PopUpClearEffect::getPrice(kind("effect_7")), 10000);
        QCOMPARE(PopUpClearEffect::getPrice(kind("effect_2")), 37);
        QCOMPARE(PopUpClearEffect::getPrice(nullptr), 0);
    }

    void clearCall()
    {
        table()->importFromFMS(settings());
        callbacks.startEffect(record("effect_1"));
        auto* clear = new PopUpClearEffect(f.zt->popuper);
        f.zt->popuper->show(clear);
        // Called by hand after show(); price and caster are read only after it. The price is half
        // of effect_1's 50.
        clear->contentReady();
        QCOMPARE(clear->price(), 25);
        QCOMPARE(clear->caster(), ann);
        clear->clear();
        QVERIFY(!shown());
        auto calls = f.chat->callsNamed("clearEffect");
        QCOMPARE(calls.size(), 1);
        // The one recorded callback is run with three codes in turn. hideAll() between them makes
        // sure that each check sees only the popup of its own answer.
        calls[0].onResult(1);
        QCOMPARE(f.popupText(), QString("not enchanted"));
        f.zt->popuper->hideAll();
        calls[0].onResult(2);
        QCOMPARE(f.popupText(), QString("not_enough_coins")); // the not-enough-coins popup, default text
        f.zt->popuper->hideAll();
        calls[0].onResult(0);
        QVERIFY(!shown());
        QVERIFY(me->currentEffect()); // only the push ends it
    }

    // Closing may delete the popup, so it is held in a QPointer and a null pointer counts as
    // closed.
    void clearPopupClosesAtTheEnd()
    {
        table()->importFromFMS(settings());
        auto open = [this] {
            auto* p = new PopUpClearEffect(f.zt->popuper);
            f.zt->popuper->show(p);
            p->contentReady();
            return QPointer<PopUpClearEffect>(p);
        };
        // Opened with nothing in force: closes at once.
        QPointer<PopUpClearEffect> p = open();
        // Retries while the event loop runs, so the popup may also close a moment after
        // contentReady().
        QTRY_VERIFY(!p || !p->isShown());
        // Ticked down to 0.
        me->setEffect(EffectModel::createFromFMS(record("effect_1")), 2);
        // setEffect takes seconds: with 2 left, the popup must survive the first second and close
        // on the second.
        p = open();
        Timers::advance(1000);
        QVERIFY(p && p->isShown());
        Timers::advance(1000);
        QVERIFY(!p || !p->isShown());
        // Ended by the push; a later one is not touched by the first's end.
        callbacks.startEffect(record("effect_1"));
        p = open();
        callbacks.endEffect(record("effect_1"));
        QVERIFY(!p || !p->isShown());
        callbacks.startEffect(record("effect_1"));
        QPointer<PopUpClearEffect> later = open();
        QVERIFY(later->isShown());
        // The new enchantment has 63 s, so 5 s can't end it; only something left over from the
        // first could close this popup.
        Timers::advance(5000);
        QVERIFY(later->isShown());
    }

    void messageCarriesTheEnchantment()
    {
        table()->importFromFMS(settings());
        std::unique_ptr<ZTChatMessage> m(ZTChatMessage::createFromFMS(
            {{"text", "hello"}, {"effect", QVariantMap{{"type", "effect_1"}, {"from", ann->id()}}}}, ann, nullptr));
        // The nested map of the message is turned into an EffectModel inside a QVariant, with the
        // sender's kind and caster looked up as for a push.
        auto* e = qobject_cast<EffectModel*>(m->effect.value<QObject*>());
        QVERIFY(e);
        QCOMPARE(e->slot()->template_(), QString("Croak!"));
        QCOMPARE(e->from(), ann);
        std::unique_ptr<ZTChatMessage> plain(ZTChatMessage::createFromFMS({{"text", "hello"}}, ann, nullptr));
        // Without an enchantment the variant is invalid, rather than a valid one holding a null
        // pointer.
        QVERIFY(!plain->effect.isValid());
    }
};

// Supplies main() with an application object. The moc output is included after it because the
// Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestEffects)
#include "test_effects.moc"
