// The smile and sticker picker (its class-wide tab, the guest rule, the tiles, paid stickers
// and the purchase answers), the line actions (copy formats, the translator), the paid
// editor (prices, calls, refusals taken back), the shout confirmation and its answers, and a
// click on a guest-camera request row.

#include "app/layout/popup/ztpopuper.h"
#include "app/layout/ztlayout.h"
#include "core/appcontext.h"
#include "layout/chat/panel/chatrender.h"
#include "layout/chat/panel/ztchatinput.h"
#include "layout/chat/panel/ztchatpanel.h"
#include "layout/chat/stickerstable.h"
#include "social/messageactions.h"
#include "social/pickers.h"
#include "social/socialhooks.h"
#include "translator/qntallymere.h"
#include "unit/chat/chatfixture.h"

#include <QSignalSpy>
#include <QtTest>

using namespace zt::test;

// A text holder as the chat input is one.
class Holder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text MEMBER text)
public:
    QString text;
};

// Drives the social popups and line actions against a chat fixture and reads the results from
// recorders instead of windows. init() starts the fixture, then points the application hooks at
// popups, copied, opened and spent, so a test compares plain lists. Calls to the server are
// recorded by c.chat; a test fetches one with lastCall() and plays the server by running its
// onResult or onError. What is checked before that moment is the state while the answer is
// pending. cleanup() detaches the static hooks it names, stops the fixture and then frees the
// rooms.
class TestSocialChatLines : public QObject
{
    Q_OBJECT
    ChatFixture c;
    // Rooms created through room(); the test owns them and cleanup() deletes them.
    QList<ChatRoom*> made;
    QStringList popups; // system popup texts, "guest", "nomoney"
    QStringList copied;
    QList<QUrl> opened;
    // Action and value of each "coins_spent" event, in the order reported.
    QList<QPair<QString, double>> spent;

    ChatRoom* room(const QString& id)
    {
        auto* r = new ChatRoom(id, id);
        made << r;
        ZTChat::addRoom(r);
        return r;
    }
    ZTPopuper* popuper() const { return c.f.zt->popuper; }
    ZTChatInput* input() const { return c.f.zt->ztlayout->chatPanel()->inputObject(); }

    // A line in a room, as the server sends it.
    ZTChatMessage* line(const QString& roomId, ZTUser* from, const QString& text, int type = ZTChatMessage::NORMAL,
                        ZTUser* to = nullptr, bool priv = false, double time = 1735000000123.0)
    {
        QVariantMap o{{"text", text}, {"time", time}, {"msgType", type}, {"priv", priv}};
        ZTChatMessage* m = ZTChatMessage::createFromFMS(o, from, to);
        m->roomid = roomId;
        // The row's own message is returned, since tests compare it by pointer and id. The result
        // is null when no row was added, so a test that depends on the line should check it.
        MessageRender* r = ZTChat::addMessage(m, roomId);
        return r ? r->message() : nullptr;
    }
    QString textOfLine(const QString& roomId, const QString& id)
    {
        for (MessageRender* r : ZTChat::getRoomById(roomId)->lines())
            if (r->message() && r->message()->messageId() == id)
                return r->message()->text;
        return "<none>";
    }
    RecordingLink::Call lastCall(const QString& name)
    {
        const auto calls = c.chat->callsNamed(name);
        // With no such call recorded this is an empty Call, so a comparison of its arguments fails
        // instead of reading past an empty list.
        return calls.isEmpty() ? RecordingLink::Call{} : calls.last();
    }

private slots:
    void init()
    {
        // Must come first: the user, the link and the layout reached through c are used by the
        // lines below and by the tests.
        c.start();
        c.chat->connected = true;
        // Short texts stand in for the translated ones, so a popup is recognised by one word. {0}
        // is filled by the code under test: "left: {0}" with 100 reads "left: 100".
        Str::setBundle("en", {{"stickers_count_p", "left: {0}"},
                              {"for", "to"},
                              {"no_sticker2", "no stickers"},
                              {"stickersBought", "bought"},
                              {"stickers_not_bought", "not bought"},
                              {"edit_message_refused", "refused"},
                              {"edit_message_failed", "failed"},
                              {"edit_message_empty", "empty"},
                              {"shout_not_sent", "not sent"},
                              {"while_you_are_banned_you_can_not_send_messages", "banned"},
                              {"unable_to_send_a_private_message_to_all", "private"},
                              {"it_is_unable_to_send_all_if_your_reputation_less_than_p", "reputation under {0}"}});
        popups.clear();
        copied.clear();
        opened.clear();
        spent.clear();
        // Each hook captures this and notes a label or value; no window, clipboard or browser is
        // touched. The recorders are emptied just before, so a test sees its own entries alone.
        AppHooks& h = AppHooks::get();
        h.systemPopup = [this](const QString& text, std::function<void()>, const QString&, const QString&, bool,
                               const QVariant&) { popups << text; };
        h.showGuest = [this] { popups << "guest"; };
        h.showNoMoney = [this](const QString&) { popups << "nomoney"; };
        SocialHooks::get().copyText = [this](const QString& t) { copied << t; };
        SocialHooks::get().openUrl = [this](const QUrl& u) { opened << u; };
        Statistic::eventSink =
            [this](const QString& category, const QString& action, const QString&, double value, const QVariant&) {
            // Other statistics categories are dropped, so the size of spent counts purchases and
            // paid messages only.
            if (category == "coins_spent")
                spent.append({action, value});
        };
        // Enough for the shout at 200 and the edits at 5; editPriceAndCall sets its own balance to
        // test the limit.
        c.me->setMoney(1000);
        room("GEN_ru");
        ZTChat::selectRoom("GEN_ru");
    }
    void cleanup()
    {
        // The sink is static and captures this, so it is taken off before the fixture is stopped.
        Statistic::eventSink = {};
        // Also static: the answer that copyFormats puts here would otherwise carry over to later
        // tests.
        PopUpMessageActions::complaintsOpen = {};
        c.stop();
        // Deleted after the fixture has stopped, and the list is then emptied so that the next
        // cleanup() does not delete the same rooms twice.
        qDeleteAll(made);
        made.clear();
    }

    // The tab is class-wide: the first picker of a run opens on "stickers", the next on the
    // last tab chosen. A guest may not open the paid tabs.
    void pickerKeepsItsTab()
    {
        // Relies on being the first picker of the process. Qt Test runs the slots in the order of
        // declaration, so a test placed above this one that changes the tab would break the
        // "stickers" check.
        auto* first = new PopUpSmiles(popuper());
        QCOMPARE(first->state(), QString("stickers"));
        QVERIFY(first->selectTab("king_cats"));
        popuper()->show(first);
        popuper()->hide();
        auto* second = new PopUpSmiles(popuper());
        QCOMPARE(second->state(), QString("king_cats"));

        // The second picker was made before the id changed, so a refusal here shows that the guest
        // rule is applied when a tab is chosen, not when the picker is built.
        c.me->setId("g123");
        for (const QString paid : {"love_cats", "black_cats", "hlwn_cats"}) {
            QVERIFY(!second->selectTab(paid));
            // A refused tab leaves the old one selected; each of the three attempts raises its own
            // guest popup.
            QCOMPARE(second->state(), QString("king_cats"));
        }
        QCOMPARE(popups, QStringList({"guest", "guest", "guest"}));
        for (const QString free : {"smiles", "static_cats", "stickers", "king_cats"})
            QVERIFY(second->selectTab(free));
        // Never shown through the popuper, so the test deletes it itself.
        delete second;
    }

    // Every tab lays out codes of its own pack from the table, in the table's order.
    void tilesComeFromTheTable()
    {
        const QStringList smiles = PopUpSmiles::smiles();
        QCOMPARE(smiles.size(), 56);
        QCOMPARE(smiles.first(), QString("acute"));
        QCOMPARE(smiles.last(), QString("yes"));
        const QList<QPair<QString, int>> counts = {{"stickers", 21},   {"static_cats", 20}, {"love_cats", 21},
                                                   {"black_cats", 16}, {"hlwn_cats", 9},    {"king_cats", 9}};
        QStringList cats;
        for (const auto& [tab, n] : counts) {
            const QString pack = PopUpSmiles::packOf(tab);
            const QStringList tiles = PopUpSmiles::tilesOf(tab);
            QCOMPARE(tiles.size(), n);
            // A table key is the pack, an underscore and the tile: pack "cats" with tile "hi"
            // gives "cats_hi", the same code that the picker writes between bars.
            for (const QString& t : tiles)
                QVERIFY2(StickersTable::dataTable().contains(pack + "_" + t), qPrintable(pack + "_" + t));
            // Tabs that share this pack are added up, and the sum is compared with the whole pack
            // below. A code left off every tab would make the sum fall short.
            if (pack == "cats")
                cats += tiles;
        }
        QCOMPARE(PopUpSmiles::tilesOf("stickers").first(), QString("ask"));
        QCOMPARE(PopUpSmiles::tilesOf("static_cats").first(), QString("01"));
        QCOMPARE(cats.size(), StickersTable::codesOfPack("cats").size());
        QVERIFY(PopUpSmiles::tilesOf("smiles").isEmpty());
    }

    // Paid stickers go in only while some are left; the client lowers no count. A pick
    // replaces the selection; a smile goes in between asterisks.
    void paidStickersNeedACount()
    {
        Holder h;
        h.text = "hello world";
        // Each pick uses a new picker on the same holder. The selection is set before the click;
        // -1 and -1 mean none, and the code then goes to the end of the text. The picker must
        // close even when the sticker is refused.
        auto pick = [&](const QString& pack, const QString& name, int from = -1, int to = -1) {
            auto* p = new PopUpSmiles(popuper());
            p->setTarget(&h);
            p->setProperty("selectionStart", from);
            p->setProperty("selectionEnd", to);
            popuper()->show(p);
            p->stickerClicked(pack, name);
            QVERIFY(!p->isShown());
        };
        // No sticker data has been set yet: a pack without an entry is refused just like one whose
        // count is 0, which is tried next.
        pick("love", "heart");
        QCOMPARE(h.text, QString("hello world"));
        QCOMPARE(popups, QStringList({"no stickers"}));
        c.me->setStickersData({{"love", 0}});
        pick("love", "heart");
        QCOMPARE(h.text, QString("hello world"));
        c.me->setStickersData({{"love", 3}});
        pick("love", "heart");
        QCOMPARE(h.text, QString("hello world|love_heart|"));
        // The count stays at 3 after the sticker went in.
        QCOMPARE(c.me->stickersData().value("love").toInt(), 3);
        h.text = "hello world";
        // Positions 6 to 11 cover "world", the end being exclusive, so "hello " stays and the code
        // takes the place of the word.
        pick("cats", "hi", 6, 11);
        QCOMPARE(h.text, QString("hello |cats_hi|"));
        c.me->setId("g123");
        // An empty selection at 0 inserts in front and replaces nothing. The pack is free, so
        // neither the guest id nor the lack of a count for it stops the pick.
        pick("king", "fan", 0, 0);
        QCOMPARE(h.text, QString("|king_fan|hello |cats_hi|"));

        auto* p = new PopUpSmiles(popuper());
        p->setTarget(&h);
        popuper()->show(p);
        p->smileClicked("kiss3");
        QVERIFY(h.text.endsWith("*kiss3*"));
        QCOMPARE(popuper()->currentPopup(), nullptr);
    }

    // The picker opened from the editor parks it and brings it back with the code in its text.
    void pickerReturnsToTheEditor()
    {
        ZTChatMessage* m = line("GEN_ru", c.me, "my line");
        auto* editor = new PopupEditMessage(popuper());
        editor->setMessageObject(m);
        popuper()->show(editor);
        // The caret stands after "my", so the code must land between "my" and the space. The
        // position has to survive the change of popup, because the picker is a different object
        // from the editor.
        editor->smileClicked(2, 2);
        auto* picker = qobject_cast<PopUpSmiles*>(popuper()->currentPopup());
        QVERIFY(picker);
        picker->stickerClicked("cats", "hi");
        QCOMPARE(popuper()->currentPopup(), editor);
        QCOMPARE(editor->text(), QString("my|cats_hi| line"));
    }

    // "buyStickers" with 100, the pack and no recipient; each answer as the shop reads it.
    void purchaseAnswers_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("countLine");
        QTest::newRow("bought") << QVariant(100) << "bought"
                                << "left: 100";
        // 0 is a purchase whose count the server does not give: nothing to store.
        QTest::newRow("zero") << QVariant(0) << "bought"
                              << "left: 0";
        QTest::newRow("no coins") << QVariant(-1) << "nomoney"
                                  << "left: 0";
        QTest::newRow("guest") << QVariant(-2) << "guest"
                               << "left: 0";
        QTest::newRow("other refusal") << QVariant(-7) << "not bought"
                                       << "left: 0";
        // QVariant("ok").toInt() is 0, the same as the "zero" row that counts as bought. The
        // answer must therefore be tested for being a number before its value is read.
        QTest::newRow("no number") << QVariant("ok") << "not bought"
                                   << "left: 0";
    }
    void purchaseAnswers()
    {
        QFETCH(QVariant, answer);
        QFETCH(QString, shown);
        QFETCH(QString, countLine);
        PopUpSmiles picker;
        QSignalSpy counts(&picker, &PopUpSmiles::countsChanged);
        // A user without sticker data reads as a count of 0.
        QCOMPARE(picker.countLine("love"), QString("left: 0"));
        picker.buy("love");
        const auto call = lastCall("buyStickers");
        QCOMPARE(call.args.mid(0, 2), QVariantList({100, "love"}));
        QVERIFY(call.args.value(2).isNull());
        // Nothing is reported before this point; the popup, the count and the statistics all
        // follow from the answer.
        call.onResult(answer);
        QCOMPARE(popups, QStringList({shown}));
        QCOMPARE(picker.countLine("love"), countLine);
        // Only a positive count is news to store: 100 emits the signal once, while 0, the refusals
        // and the text answer emit nothing.
        QCOMPARE(counts.size(), answer.toInt() > 0 ? 1 : 0);
        // Both accepted answers report one purchase of 5000, so the amount does not depend on the
        // count that the server returned.
        QCOMPARE(spent.size(), shown == "bought" ? 1 : 0);
        if (!spent.isEmpty())
            QCOMPARE(spent.first().second, 5000.0);
    }

    void copyFormats()
    {
        ZTChatMessage* plain = line("GEN_ru", c.ann, "hi all");
        ZTChatMessage* to = line("GEN_ru", c.ann, "hi Bob", ZTChatMessage::NORMAL, c.bob, false, 1735000000200.0);
        QCOMPARE(MessageActions::copyLine(plain), QString("Ann : hi all"));
        // The word between the nicks comes from the bundle, where the key "for" holds "to".
        QCOMPARE(MessageActions::copyLine(to), QString("Ann to Bob : hi Bob"));
        auto* effect = new EffectFake(plain);
        // When a line has an effect with a template in its slot, the template is copied in place
        // of the message's own text.
        effect->slot = {{"template", "meow meow"}};
        plain->effect = QVariant::fromValue<QObject*>(effect);
        QCOMPARE(MessageActions::copyLine(plain), QString("Ann : meow meow"));
        // A nick from the directory with a bidi override reaches the clipboard without it.
        c.bob->setNick(QString("\u202EboB\u0007"));
        // U+202E and the control character U+0007 are both dropped while the letters keep their
        // stored order, so the nick is copied as "boB".
        QCOMPARE(MessageActions::copyLine(to), QString("Ann to boB : hi Bob"));
        c.bob->setNick("Bob");

        PopUpMessageActions actions(popuper());
        actions.setMessageObject(to);
        actions.copy();
        QCOMPARE(copied, QStringList({"Ann to Bob : hi Bob"}));
        actions.translate();
        QCOMPARE(opened.size(), 1);
        // Only the message text goes to the translator, without the nicks that the copied line
        // carries.
        QCOMPARE(opened.first().toString(QUrl::FullyEncoded), QString("https://translate.google.com/#auto/en/hi%20Bob"));
        // Slashes separate the languages and the text in this address, so a slash inside the text
        // must become %2F, and a hash %23, or the text would be split.
        QCOMPARE(MessageActions::translateUrl("https://t.example/", "ru", "a/b#c d").toString(QUrl::FullyEncoded),
                 QString("https://t.example/#auto/ru/a%2Fb%23c%20d"));
        QVERIFY(!actions.canEdit());
        QVERIFY(actions.canComplain()); // the complaint form is registered
        PopUpMessageActions::complaintsOpen = [] { return false; };
        QVERIFY(!actions.canComplain());
        PopUpMessageActions::complaintsOpen = [] { return true; };
        // With the form reported as open again, the refusal to complain below can only come from
        // the line being the user's own.
        actions.setMessageObject(line("GEN_ru", c.me, "mine", ZTChatMessage::NORMAL, nullptr, false, 1735000000300.0));
        QVERIFY(actions.canEdit());
        QVERIFY(!actions.canComplain());
    }

    // Prices and calls by kind; the shout test comes first, so a private shout costs 100.
    void editPriceAndCall_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("priv");
        QTest::addColumn<int>("price");
        QTest::addColumn<QString>("call");
        QTest::newRow("room line") << int(ZTChatMessage::NORMAL) << false << 5 << "editMessage";
        QTest::newRow("whisper") << int(ZTChatMessage::NORMAL) << true << 10 << "editPrivateMessage";
        QTest::newRow("shout") << int(ZTChatMessage::BIG) << false << 100 << "editAllChatMessage";
        QTest::newRow("private shout") << int(ZTChatMessage::BIG) << true << 100 << "editAllChatMessage";
    }
    void editPriceAndCall()
    {
        QFETCH(int, type);
        QFETCH(bool, priv);
        QFETCH(int, price);
        QFETCH(QString, call);
        ZTChatMessage* m = line("GEN_ru", c.me, "old", type, c.ann, priv);
        QVERIFY(m);
        // Only composes the price, name and arguments. It sends nothing, which is why exactly one
        // call is expected after save() further down.
        const auto e = MessageActions::editCall(m, "new");
        QCOMPARE(e.price, price);
        QCOMPARE(e.name, call);
        // The time goes out as text with all its digits. A double in Qt's default format keeps six
        // significant digits and would no longer identify the line.
        const QString time = "1735000000123";
        if (call == "editMessage")
            QCOMPARE(e.args, QVariantList({"GEN_ru", time, "new"}));
        else if (call == "editPrivateMessage")
            QCOMPARE(e.args, QVariantList({uid(2), time, "new"}));
        else
            QCOMPARE(e.args, QVariantList({time, "new"}));

        // With exactly the price the edit goes; one coin less gets the no-money popup.
        auto* editor = new PopupEditMessage(popuper());
        editor->setMessageObject(m);
        QCOMPARE(editor->editPrice(), price);
        // For a room line this is 4 coins against a price of 5. The refusal must leave the editor
        // usable, as the same object saves again once the balance equals the price.
        c.me->setMoney(price - 1);
        editor->setText("new");
        QCOMPARE(editor->save(), int(PopupEditMessage::NoMoney));
        c.me->setMoney(price);
        popuper()->show(editor);
        QCOMPARE(editor->save(), int(PopupEditMessage::Sent));
        QCOMPARE(c.chat->callsNamed(call).size(), 1);
        // The line changes as soon as the call is sent; no answer has been given here.
        QCOMPARE(textOfLine("GEN_ru", m->messageId()), QString("new"));
        QVERIFY(!editor->isShown());
    }

    // Guests, empty and unchanged texts send nothing; a refusal or an unknown answer puts the
    // old text back and says so.
    void editAnswers_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("accepted") << QVariant(0) << false << "new" << QStringList();
        QTest::newRow("refused") << QVariant(1) << false << "old" << QStringList({"refused"});
        QTest::newRow("unknown code") << QVariant(9) << false << "old" << QStringList({"failed"});
        // The answer is unused in this row: the flag sends the test through onError, as when the
        // connection fails.
        QTest::newRow("not sent") << QVariant() << true << "old" << QStringList({"failed"});
    }
    void editAnswers()
    {
        QFETCH(QVariant, answer);
        QFETCH(bool, error);
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        ZTChatMessage* m = line("GEN_ru", c.me, "old");
        // Taken before the edit, so the line can be found again whichever text it holds.
        const QString id = m->messageId();
        PopupEditMessage editor(popuper());
        editor.setMessageObject(m);
        QCOMPARE(editor.text(), QString("old"));
        editor.setText("new");
        QCOMPARE(editor.save(), int(PopupEditMessage::Sent));
        // The new text is shown while the answer is pending. A refusal has to restore "old", so
        // the editor must still know the earlier text after saving.
        QCOMPARE(textOfLine("GEN_ru", id), QString("new"));
        const auto call = lastCall("editMessage");
        if (error)
            call.onError(QVariantMap{{"code", "NetConnection.Call.Failed"}});
        else
            call.onResult(answer);
        QCOMPARE(textOfLine("GEN_ru", id), text);
        QCOMPARE(popups, shown);
    }
    void editsNotSent()
    {
        ZTChatMessage* m = line("GEN_ru", c.me, "old");
        PopupEditMessage editor(popuper());
        editor.setMessageObject(m);
        editor.setText("  ");
        QCOMPARE(editor.save(), int(PopupEditMessage::Empty));
        // The trailing space does not count as a change. This result is silent, which is why the
        // popup list below has no entry for it.
        editor.setText("old ");
        QCOMPARE(editor.save(), int(PopupEditMessage::Unchanged));
        // U+2028 is a line separator; it is removed rather than turned into a space, so the two
        // words join.
        editor.setText("new\u2028line");
        QCOMPARE(editor.text(), QString("newline"));
        // The text is now a valid change, so only the guest rule can stop the save.
        c.me->setId("g123");
        QCOMPARE(editor.save(), int(PopupEditMessage::Guest));
        QCOMPARE(popups, QStringList({"empty", "guest"}));
        QCOMPARE(c.chat->callsNamed("editMessage").size(), 0);
        QCOMPARE(textOfLine("GEN_ru", m->messageId()), QString("old"));
    }

    // Send waits for the price; the shout object; each answer.
    void shoutAnswers_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("sent");
        QTest::newRow("0 is success") << QVariant(0) << QStringList() << true;
        QTest::newRow("coins") << QVariant(1) << QStringList({"nomoney"}) << false;
        QTest::newRow("banned") << QVariant(2) << QStringList({"banned"}) << false;
        QTest::newRow("private") << QVariant(3) << QStringList({"private"}) << false;
        QTest::newRow("reputation") << QVariant(4) << QStringList({"reputation under 150"}) << false;
        QTest::newRow("guest") << QVariant(21) << QStringList({"guest"}) << false;
        QTest::newRow("unknown code") << QVariant(37) << QStringList({"not sent"}) << false;
        QTest::newRow("no number") << QVariant("yes") << QStringList({"not sent"}) << false;
    }
    void shoutAnswers()
    {
        QFETCH(QVariant, answer);
        QFETCH(QStringList, shown);
        QFETCH(bool, sent);
        // The input holds the same text as the shout, to show later whether the answer clears it.
        input()->setText("hello :)");
        auto* shout = new ZTPopUpSendAllMessage(popuper());
        shout->setMessage("hello :)");
        shout->setToUserObject(c.ann);
        popuper()->show(shout);
        QCOMPARE(shout->viewState(), QString("loading"));
        // Without a price nothing may be sent, so send() returns false and no call is recorded.
        QVERIFY(!shout->send());
        QCOMPARE(c.chat->callsNamed("sendMessageAllChats").size(), 0);
        lastCall("getAllMessagePrice").onResult(200);
        QCOMPARE(shout->viewState(), QString("normal"));
        QCOMPARE(shout->price(), 200);
        QVERIFY(shout->send());
        // The popup closes on sending, before the server has answered; a refusal is then shown in
        // a popup of its own.
        QVERIFY(!shout->isShown());
        const auto call = lastCall("sendMessageAllChats");
        // The text is converted on its way out, ":)" becoming "*smile*", while the input keeps
        // what the user typed.
        QCOMPARE(call.args.value(0).toMap(),
                 QVariantMap(
                     {{"text", "hello *smile*"}, {"fromId", uid(1)}, {"msgType", 8}, {"lang", "en"}, {"toId", uid(2)}}));
        call.onResult(answer);
        QCOMPARE(popups, shown);
        // Only success clears the input. After a refusal the text stays, so the user can send it
        // again without retyping.
        QCOMPARE(input()->text(), sent ? QString() : QString("hello :)"));
        QCOMPARE(spent.size(), sent ? 1 : 0);
        // The amount is the price fetched above, 200, and it is reported only once the server has
        // accepted.
        if (sent)
            QCOMPARE(spent.first(), qMakePair(QString("message_to_all"), 200.0));
    }

    // A click on a request row outside its buttons addresses the requester.
    void requestRowAddressesTheRequester()
    {
        MessageRender* row = nullptr;
        ZTChatMessage* m = line("GEN_ru", c.ann, "a line");
        for (MessageRender* r : ZTChat::getRoomById("GEN_ru")->lines())
            if (r->message() == m)
                row = r;
        QVERIFY(row);
        ChatRender* render = c.f.zt->ztlayout->chatPanel()->renderObject();
        // The row belongs to a line from Ann while Bob is passed as the requester, so the check
        // below proves that the passed user is addressed and not the author of the row.
        render->joinRequestClicked(row, c.bob);
        QCOMPARE(ZTChat::touser(), c.bob);
        QCOMPARE(input()->currentState(), QString("normal"));
        QCOMPARE(ZTChatInput::lastClickId(), row);
    }
};

QTEST_MAIN(TestSocialChatLines)
#include "test_social_chatlines.moc"
