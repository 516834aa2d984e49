// The message renderer: one row per message type, with the amounts, pictures, formats and
// statistics of each, and the same line from a second filling.
#include "chatfixture.h"

#include <QtTest>
#include <memory>

using namespace zt::test;

class TestMessageRender : public QObject
{
    Q_OBJECT
    ChatFixture c;
    // Events received through the trackEvent service, one string of "category action value" each.
    // It is emptied in init(), so a row sees its own events alone.
    QStringList tracked;

    // Turns a name from a data row into a user. An empty or unknown name gives null, which is how
    // the rows express a message without a sender or without an addressee.
    ZTUser* who(const QString& name)
    {
        if (name == "me")
            return c.me;
        if (name == "ann")
            return c.ann;
        if (name == "bob")
            return c.bob;
        // The guest gets a real nick here, so a line that says "somebody" for this user does so
        // because of who the user is and not because the nick is blank.
        if (name == "guest") {
            ZTUser* g = PoolUsers::getUserById("g77");
            g->setNick("Guesty");
            return g;
        }
        return nullptr;
    }

    // Formats are recognised by address, not by their properties, so this works as long as each
    // SmartText accessor returns the same object on every call. A format outside the list gives
    // "other", which makes the comparison in types() fail with a readable word.
    static QString formatName(const SmartTextFormat* f)
    {
        // Should two accessors ever return the same pointer, the earlier name in this list would
        // win.
        const QList<QPair<const SmartTextFormat*, QString>> names = {
            {SmartText::baseFormat(), "base"},       {SmartText::systemFormat(), "system"},
            {SmartText::privateFormat(), "private"}, {SmartText::queenFormat(), "queen"},
            {SmartText::effectFormat(), "effect"},   {SmartText::shoutFormat(), "shout"},
            {SmartText::pinkFormat(), "pink"},       {SmartText::victorinaFormat(), "victorina"},
        };
        for (const auto& n : names) {
            if (n.first == f)
                return n.second;
        }
        return "other";
    }

    // Walks the line from its end and names the format of the first text run it meets. Runs in the
    // fontello family are passed over, because they would hide the format of the words before
    // them. A line without such a run gives an empty string.
    static QString lastTextFormat(const SmartText& line)
    {
        for (auto it = line.elements().crbegin(); it != line.elements().crend(); ++it) {
            if (it->kind == SmartElement::Text && it->format && it->format->family() != SmartText::fontelloFamily())
                return formatName(it->format);
        }
        return {};
    }

private slots:
    // QtTest calls this before every test function and again before every data row, so whatever is
    // assigned here holds for one row at a time.
    void init()
    {
        // Has to come first, since the users taken from the fixture, such as c.me below, are used
        // after it.
        c.start();
        tracked.clear();
        // services() is taken by reference: the assignments below change the set that the renderer
        // itself reads, not a copy.
        MessageRender::Services& s = MessageRender::services();
        // The one known present is "rose", worth 1000 fame, and the PRESENT rows derive their
        // amounts from that number. Any other id returns a default PresentKind, which the "tulip"
        // row relies on to get a line without a picture.
        s.presentKind = [](const QString& id, const QString&) {
            MessageRender::PresentKind k;
            if (id == "rose")
                k = {true, 1000, SmartPicture::address("http://x/rose.png", QSize(44, 44))};
            return k;
        };
        // Works like presentKind, with "milk" as the known food. The "cake" row gets the default
        // value and expects an empty line.
        s.foodKind = [](const QString& type) {
            MessageRender::PresentKind k;
            if (type == "milk")
                k = {true, 10, SmartPicture::address("http://x/milk.png", QSize(44, 44))};
            return k;
        };
        s.petFromFMS = &zt::test::petFromFMS;
        // Bob owns the room in every row, so he is the one who gets the other half of the prize in
        // the MSG_VICTORINA_WIN row with a hit.
        s.roomOwner = [this] { return c.bob; };
        // The third argument is left unnamed and is not recorded. A double passed to arg() prints
        // without a needless fraction, so 50.0 is stored as "50" in "rewards round_win 50".
        s.trackEvent = [this](const QString& category, const QString& action, const QString&, double value) {
            tracked << QString("%1 %2 %3").arg(category, action).arg(value);
        };
        // The total that the CHANGE_REC rows print after the equals sign.
        c.me->setRecs(7);
    }
    // Called after each row, also after a failed one, so every start() is paired with a stop().
    void cleanup() { c.stop(); }

    // In the "shown" column a bar separates the elements of the line, "@" goes before a nick and
    // braces hold a picture. An empty "stat" is still checked and means that no event may be sent,
    // unlike an empty "format". The "flags" column is a comma-separated list whose words are
    // interpreted in types().
    void types_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("options");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("format"); // of the last text run; "" not checked
        QTest::addColumn<QString>("stat");

        using M = QVariantMap;
        // An invalid QVariant, so these messages carry no options at all, which differs from
        // carrying an empty map.
        const QVariant none;
        // A word between asterisks becomes a smile picture when the type is parsed for smiles.
        // Compare the MSG_VICTORINA_QUEST row, where the same *kiss* stays text.
        QTest::newRow("NORMAL public") << 1 << "ann"
                                       << ""
                                       << "hello *kiss*" << none << ""
                                       << "@Ann| hello |{smile_kiss}"
                                       << "base"
                                       << "";
        // Blanks cannot push a nick token to the start of a row of its own.
        QTest::newRow("NORMAL runs of blanks collapse")
            << 1 << "ann"
            << ""
            << "lol" + QString(120, ' ') + "*V, 5" + uid(4) + "*  hi" << none << ""
            << "@Ann| lol |@\u2026| hi"
            << "base"
            << "";
        // With an addressee the nick tokens are joined by " to " and closed by a colon before the
        // text begins.
        QTest::newRow("NORMAL to someone") << 1 << "ann"
                                           << "bob"
                                           << "hi" << none << ""
                                           << "@Ann| to |@Bob|:| hi"
                                           << "base"
                                           << "";
        // Both flags apply and the private format wins over the queen's.
        QTest::newRow("NORMAL private from the queen") << 1 << "ann"
                                                       << "bob"
                                                       << "psst" << none << "queen,priv"
                                                       << "@Ann| to |@Bob|:| psst"
                                                       << "private"
                                                       << "";
        QTest::newRow("NORMAL from the queen") << 1 << "ann"
                                               << ""
                                               << "hear me" << none << "queen"
                                               << "@Ann| hear me"
                                               << "queen"
                                               << "";
        // The effect's template replaces the typed text entirely. The message is also private, so
        // the row fixes that the effect format goes before the private one.
        QTest::newRow("NORMAL enchanted") << 1 << "ann"
                                          << ""
                                          << "typed" << none << "effect,priv"
                                          << "@Ann| ribbit"
                                          << "effect"
                                          << "";
        // A shout keeps its own format although the sender is the queen, while a NORMAL message
        // from her changes colour.
        QTest::newRow("BIG shout, the queen's colour does not apply") << 8 << "ann"
                                                                      << ""
                                                                      << "all!" << none << "queen"
                                                                      << "@Ann| all!"
                                                                      << "shout"
                                                                      << "";
        // An effect does override the shout, in its format as well as in its text.
        QTest::newRow("BIG enchanted") << 8 << "ann"
                                       << ""
                                       << "all!" << none << "effect"
                                       << "@Ann| ribbit"
                                       << "effect"
                                       << "";
        // Seconds become minutes rounded to the nearest whole: 150 / 60 = 2.5 gives 3, where
        // cutting would give 2.
        QTest::newRow("BAN 150 s is 3 min") << 2 << "ann"
                                            << "bob"
                                            << "" << QVariant(M{{"banTime", 150}}) << ""
                                            << "@Ann| bans |@Bob| |3| min |<bail>"
                                            << "system"
                                            << "";
        // 89 / 60 is about 1.48 and gives 1, where rounding up would give 2. Together with the row
        // above this leaves rounding to nearest as the rule.
        QTest::newRow("BAN 89 s is 1 min") << 2 << "ann"
                                           << "bob"
                                           << "" << QVariant(M{{"banTime", 89}}) << ""
                                           << "@Ann| bans |@Bob| |1| min |<bail>"
                                           << ""
                                           << "";
        // With no sender the line says "somebody", and the "friend: " prefix is left out although
        // Bob is a friend here.
        QTest::newRow("BAN without banner") << 2 << ""
                                            << "bob"
                                            << "" << QVariant(M{{"banTime", 150}}) << "friend"
                                            << "somebody| bans |@Bob| |3| min |<bail>"
                                            << ""
                                            << "";
        // The prefix depends on the person banned, not on the one who bans: the flag makes Bob a
        // friend, and Bob is the addressee.
        QTest::newRow("BAN of a friend") << 2 << "ann"
                                         << "bob"
                                         << "" << QVariant(M{{"banTime", 60}}) << "friend"
                                         << "friend: |@Ann| bans |@Bob| |1| min |<bail>"
                                         << ""
                                         << "";
        QTest::newRow("BAN of an idol") << 2 << "ann"
                                        << "bob"
                                        << "" << QVariant(M{{"banTime", 60}}) << "idol"
                                        << "idol: |@Ann| bans |@Bob| |1| min |<bail>"
                                        << ""
                                        << "";
        // A guest is shown as "somebody" like an absent sender, but since a sender exists, the
        // friend prefix is kept.
        QTest::newRow("BAN by a guest: somebody, friend key") << 2 << "guest"
                                                              << "bob"
                                                              << "" << QVariant(M{{"banTime", 60}}) << "friend"
                                                              << "friend: |somebody| bans |@Bob| |1| min |<bail>"
                                                              << ""
                                                              << "";
        // A missing addressee is replaced by "somebody" too, as plain text without the nick mark.
        QTest::newRow("BAN without addressee") << 2 << "ann"
                                               << ""
                                               << "" << QVariant(M{{"banTime", 120}}) << ""
                                               << "@Ann| bans |somebody| |2| min |<bail>"
                                               << ""
                                               << "";
        // A present to oneself counts for less: 1000 * 0.7 = 700.
        QTest::newRow("PRESENT to oneself: x0.7") << 3 << "me"
                                                  << "me"
                                                  << "" << QVariant(M{{"presentId", "rose"}}) << ""
                                                  << "@Me| gives |@Me| |{http://x/rose.png}|  fame +700"
                                                  << "system"
                                                  << "";
        // Double fame is applied on top of the reduction: 1000 * 0.7 * 2 = 1400.
        QTest::newRow("PRESENT to oneself, double fame: x1.4") << 3 << "me"
                                                               << "me"
                                                               << "" << QVariant(M{{"presentId", "rose"}}) << "double"
                                                               << "@Me| gives |@Me| |{http://x/rose.png}|  fame +1400"
                                                               << ""
                                                               << "";
        // From someone else the full 1000 is credited, without the 0.7.
        QTest::newRow("PRESENT to me") << 3 << "ann"
                                       << "me"
                                       << "" << QVariant(M{{"presentId", "rose"}}) << ""
                                       << "@Ann| gives |@Me| |{http://x/rose.png}|  fame +1000"
                                       << ""
                                       << "";
        // Fame is printed when the present is for the current user. For Bob the line ends after
        // the picture, so doubling leaves no trace in it.
        QTest::newRow("PRESENT to another, double fame: x2 is not shown")
            << 3 << "ann"
            << "bob"
            << "" << QVariant(M{{"presentId", "rose"}}) << "double"
            << "@Ann| gives |@Bob| |{http://x/rose.png}| "
            << ""
            << "";
        // An unknown present still gives a line with both nicks, but without picture or amount.
        QTest::newRow("PRESENT of an unknown kind") << 3 << "ann"
                                                    << "bob"
                                                    << "" << QVariant(M{{"presentId", "tulip"}}) << ""
                                                    << "@Ann| gives |@Bob| "
                                                    << ""
                                                    << "";
        // The addressee's place stays empty here, whereas a ban fills it with "somebody".
        QTest::newRow("PRESENT without addressee") << 3 << "ann"
                                                   << ""
                                                   << "" << QVariant(M{{"presentId", "rose"}}) << ""
                                                   << "@Ann| gives | |{http://x/rose.png}| "
                                                   << ""
                                                   << "";
        // Template types take their text from the message and replace each %key% by the option of
        // that name. The value becomes an element of its own, hence the bar before the 5.
        QTest::newRow("PLUS_5 template") << 4 << "ann"
                                         << ""
                                         << "plus %n%" << QVariant(M{{"n", "5"}}) << ""
                                         << "plus |5"
                                         << "system"
                                         << "";
        QTest::newRow("QUEST template") << 5 << ""
                                        << ""
                                        << "quest %n%" << QVariant(M{{"n", "9"}}) << ""
                                        << "quest |9"
                                        << ""
                                        << "";
        // When the current user is punished, the text says "you" and states the fame. The slap
        // picture follows the text directly.
        QTest::newRow("PENALTY slap to me") << 6 << "ann"
                                            << "me"
                                            << "" << QVariant(M{{"penaltyType", 1}, {"fame", 10}}) << ""
                                            << "@Ann| slaps you fame 10|{punish_slap}"
                                            << "pink"
                                            << "";
        // The amount in the options is the single one, and doubling happens while the line is
        // filled: 10 * 2 = 20.
        QTest::newRow("PENALTY slap to me, double fame") << 6 << "ann"
                                                         << "me"
                                                         << "" << QVariant(M{{"penaltyType", 1}, {"fame", 10}}) << "double"
                                                         << "@Ann| slaps you fame 20|{punish_slap}"
                                                         << ""
                                                         << "";
        // The options carry a fame of 10, but for another user the text leaves it out.
        QTest::newRow("PENALTY kick to another") << 6 << "ann"
                                                 << "bob"
                                                 << "" << QVariant(M{{"penaltyType", 2}, {"fame", 10}}) << ""
                                                 << "@Ann| kicks |@Bob|{punish_low_kick}"
                                                 << "pink"
                                                 << "";
        // Without an addressee the sentence stops after the verb, and the picture is still added.
        QTest::newRow("PENALTY without addressee") << 6 << "ann"
                                                   << ""
                                                   << "" << QVariant(M{{"penaltyType", 3}}) << ""
                                                   << "@Ann| flogs |{punish_swatter}"
                                                   << ""
                                                   << "";
        // A penalty number without a text gives an empty line, not a null one: types() demands a
        // line object first and then compares its content with "".
        QTest::newRow("PENALTY 6: empty") << 6 << "ann"
                                          << "bob"
                                          << "" << QVariant(M{{"penaltyType", 6}, {"fame", 10}}) << ""
                                          << ""
                                          << ""
                                          << "";
        QTest::newRow("CASINO_WIN") << 7 << "ann"
                                    << ""
                                    << "" << QVariant(M{{"jackpot", 0}, {"bank", 500}}) << ""
                                    << "@Ann| wins 500"
                                    << "pink"
                                    << "";
        // The jackpot is cut to a whole number before it is compared with zero, so 0.5 counts as
        // no jackpot.
        QTest::newRow("CASINO_WIN jackpot 0.5 is cut to none") << 7 << "ann"
                                                               << ""
                                                               << "" << QVariant(M{{"jackpot", 0.5}, {"bank", 500}}) << ""
                                                               << "@Ann| wins 500"
                                                               << ""
                                                               << "";
        QTest::newRow("CASINO_WIN with jackpot") << 7 << "ann"
                                                 << ""
                                                 << "" << QVariant(M{{"jackpot", 100}, {"bank", 500}}) << ""
                                                 << "@Ann| wins 500 and jackpot 100"
                                                 << ""
                                                 << "";
        // The value is a number here and a string in the PLUS_5 row, and both are printed alike.
        QTest::newRow("SEARCH_WIN template") << 9 << ""
                                             << ""
                                             << "found %n%" << QVariant(M{{"n", 3}}) << ""
                                             << "found |3"
                                             << ""
                                             << "";
        // The text is shown as it was received, asterisks included, and no smile is looked up in
        // it.
        QTest::newRow("MSG_VICTORINA_QUEST is not parsed") << 10 << "ann"
                                                           << ""
                                                           << "What is *kiss*?" << none << ""
                                                           << "@Ann|  |#e818| What is *kiss*?"
                                                           << "victorina"
                                                           << "";
        // A hit halves the coins in whole numbers: 5 / 2 = 2. The room owner is said to add the
        // same 2, while the fame of 30 is not halved. The statistic carries the halved coins and
        // is expected for the current user's win.
        QTest::newRow("MSG_VICTORINA_WIN with a hit: money halved")
            << 11 << "me"
            << ""
            << "" << QVariant(M{{"stack", 5}, {"fame", 30}, {"hit", true}, {"winWord", "cat"}}) << ""
            << "@Me| guessed cat: 2 coins, 30 fame |@Bob| adds 2"
            << "pink"
            << "rewards victorina_prize 2";
        // Double fame touches the fame alone: 30 becomes 60 and the 5 coins stay. Ann is the
        // winner, so no statistic is expected.
        QTest::newRow("MSG_VICTORINA_WIN double fame")
            << 11 << "ann"
            << ""
            << "" << QVariant(M{{"stack", 5}, {"fame", 30}, {"winWord", "cat"}}) << "double"
            << "@Ann| guessed cat: 5 coins, 60 fame"
            << ""
            << "";
        QTest::newRow("REC bought") << 13 << ""
                                    << ""
                                    << "" << QVariant(M{{"isBuy", true}, {"delta", 3}}) << ""
                                    << "bought 3"
                                    << "system"
                                    << "";
        // "bought" needs a delta above zero. Zero takes the other branch and is still printed, as
        // "lost 0".
        QTest::newRow("REC bought 0") << 13 << ""
                                      << ""
                                      << "" << QVariant(M{{"isBuy", true}, {"delta", 0}}) << ""
                                      << "lost 0"
                                      << ""
                                      << "";
        // Without isBuy the sign of delta chooses the wording: above zero praises, below zero
        // complains.
        QTest::newRow("REC praise") << 13 << ""
                                    << "bob"
                                    << "" << QVariant(M{{"delta", 3}}) << ""
                                    << "@Bob| praises 3"
                                    << ""
                                    << "";
        QTest::newRow("REC complaint") << 13 << ""
                                       << "bob"
                                       << "" << QVariant(M{{"delta", -2}}) << ""
                                       << "@Bob| complains -2"
                                       << ""
                                       << "";
        // Zero leaves the line empty when nothing was bought, in contrast to the bought row with
        // the same delta.
        QTest::newRow("REC 0 not bought: empty") << 13 << ""
                                                 << "bob"
                                                 << "" << QVariant(M{{"delta", 0}}) << ""
                                                 << ""
                                                 << ""
                                                 << "";
        // The options are a bare number here, not a map. The sign is written out for a gain, and 7
        // is the user's current total from init(), to which the line adds nothing.
        QTest::newRow("CHANGE_REC up") << 14 << ""
                                       << ""
                                       << "" << QVariant(2) << ""
                                       << "recs +2 = 7"
                                       << "system"
                                       << "";
        QTest::newRow("CHANGE_REC down") << 14 << ""
                                         << ""
                                         << "" << QVariant(-1) << ""
                                         << "recs -1 = 7"
                                         << ""
                                         << "";
        // A negative change brings its own minus sign, and the total is again printed as it
        // stands.
        QTest::newRow("CHANGE_REC 0: empty") << 14 << ""
                                             << ""
                                             << "" << QVariant(0) << ""
                                             << ""
                                             << ""
                                             << "";
        // A double without a fraction prints as "2", not "2.0".
        QTest::newRow("MSG_ADD_STAKE_MODER template") << 15 << ""
                                                      << ""
                                                      << "stake %n%" << QVariant(M{{"n", 2.0}}) << ""
                                                      << "stake |2"
                                                      << ""
                                                      << "";
        QTest::newRow("MSG_POLICE template") << 16 << ""
                                             << ""
                                             << "police %who%" << QVariant(M{{"who", "x"}}) << ""
                                             << "police |x"
                                             << ""
                                             << "";
        // The nick shown is that of the effect's own sender, Ann, although the message comes from
        // the current user. "frog" and 60 come from the effect's slot.
        QTest::newRow("MSG_START_EFFECT") << 17 << "me"
                                          << ""
                                          << "" << none << "effect"
                                          << "@Ann| turns you into frog for 60. |<lift?>"
                                          << "effect"
                                          << "";
        // Uses the slot's "title", Frog, where the start of the effect uses "rodTitle", frog.
        QTest::newRow("MSG_END_EFFECT") << 18 << "me"
                                        << ""
                                        << "" << none << "effect"
                                        << "Frog is over"
                                        << "system"
                                        << "";
        // The options hold neither "nick" nor "to", so the message's sender and addressee fill
        // both places as nicks.
        QTest::newRow("MSG_SYSTEM defaults from the message") << 19 << "ann"
                                                              << "bob"
                                                              << "%nick% greets %to%" << none << ""
                                                              << "@Ann| greets |@Bob"
                                                              << "system"
                                                              << "";
        // A "nick" present in the options is kept and shown as plain text, even though the message
        // has a sender. With no option and no addressee for "to", the bare key itself is left in
        // the line.
        QTest::newRow("MSG_SYSTEM keeps given values") << 19 << "ann"
                                                       << ""
                                                       << "%nick% greets %to%" << QVariant(M{{"nick", "Zed"}}) << ""
                                                       << "Zed| greets |to"
                                                       << ""
                                                       << "";
        // The type "cat_1" selects the cat icon, and the other pet types in these rows get the
        // general pet icon. The fame is printed because the pet is for the current user.
        QTest::newRow("MSG_PRESENT_PET cat to me") << 20 << "ann"
                                                   << "me"
                                                   << "" << QVariant(M{{"type", "cat_1"}, {"fame", 5}}) << ""
                                                   << "@Ann| gives |@Me|{icon:cat_chat_icon}| (fame: +5)"
                                                   << "system"
                                                   << "";
        // The given fame is doubled during filling: 5 * 2 = 10.
        QTest::newRow("MSG_PRESENT_PET to me, double fame") << 20 << "ann"
                                                            << "me"
                                                            << "" << QVariant(M{{"type", "dog_1"}, {"fame", 5}}) << "double"
                                                            << "@Ann| gives |@Me|{icon:pet_chat_icon}| (fame: +10)"
                                                            << ""
                                                            << "";
        QTest::newRow("MSG_PRESENT_PET without addressee") << 20 << "ann"
                                                           << ""
                                                           << "" << QVariant(M{{"type", "cat_1"}, {"fame", 5}}) << ""
                                                           << "@Ann| gives |{icon:cat_chat_icon}"
                                                           << ""
                                                           << "";
        // isDrunk selects "pours" instead of "feeds"; the food is milk in both rows, so the kind
        // of food does not decide it. cancelWork adds the closing ". quits".
        QTest::newRow("MSG_FEED_PET drink to my pet")
            << 21 << "ann"
            << "me"
            << ""
            << QVariant(M{{"pet", M{{"type", "cat_1"}, {"title", "Tom"}}},
                          {"presentType", "milk"},
                          {"exps", 3},
                          {"isDrunk", true},
                          {"cancelWork", true}})
            << ""
            << "@Ann| pours |{icon:cat_chat_icon}|<Tom>|{http://x/milk.png}| +3 exp|. quits"
            << "system"
            << "";
        // For another user's pet the experience is left out, although exps is 3 in the options.
        QTest::newRow("MSG_FEED_PET food, another's pet")
            << 21 << "ann"
            << "bob"
            << "" << QVariant(M{{"pet", M{{"type", "dog"}, {"title", "Rex"}}}, {"presentType", "milk"}, {"exps", 3}}) << ""
            << "@Ann| feeds |{icon:pet_chat_icon}|<Rex>|{http://x/milk.png}"
            << ""
            << "";
        // An unknown food empties the whole line, unlike an unknown present, which loses just its
        // picture and amount.
        QTest::newRow("MSG_FEED_PET unknown food: empty") << 21 << "ann"
                                                          << ""
                                                          << "" << QVariant(M{{"presentType", "cake"}}) << ""
                                                          << ""
                                                          << ""
                                                          << "";
        QTest::newRow("MSG_VICTORINA_CHEAT") << 22 << ""
                                             << ""
                                             << "" << QVariant(M{{"winWord", "cat"}}) << ""
                                             << "cheat cat"
                                             << "system"
                                             << "";
        QTest::newRow("MINUS_5 template") << 24 << ""
                                          << ""
                                          << "minus %n%" << QVariant(M{{"n", 5}}) << ""
                                          << "minus |5"
                                          << ""
                                          << "";
        // The round number has to grow, here from 3 to 4, for the line to be shown. RoundOwner is
        // the current user, so the reward is also sent as a statistic.
        QTest::newRow("ROUND_WIN new round")
            << 25 << ""
            << ""
            << "" << QVariant(M{{"reward", 50}, {"oldRoundNum", 3}, {"newRoundNum", 4}, {"RoundOwner", uid(1)}}) << ""
            << "round won: 50"
            << "system"
            << "rewards round_win 50";
        // The line is the same for another owner, but no statistic may go out.
        QTest::newRow("ROUND_WIN new round, another's room")
            << 25 << ""
            << ""
            << "" << QVariant(M{{"reward", 50}, {"oldRoundNum", 3}, {"newRoundNum", 4}, {"RoundOwner", uid(3)}}) << ""
            << "round won: 50"
            << ""
            << "";
        // Equal round numbers give neither a line nor a statistic, even for the user's own room.
        QTest::newRow("ROUND_WIN new = old: empty")
            << 25 << ""
            << ""
            << "" << QVariant(M{{"reward", 50}, {"oldRoundNum", 3}, {"newRoundNum", 3}, {"RoundOwner", uid(1)}}) << ""
            << ""
            << ""
            << "";
        QTest::newRow("ROUND_WIN new < old: empty")
            << 25 << ""
            << ""
            << "" << QVariant(M{{"reward", 50}, {"oldRoundNum", 3}, {"newRoundNum", 2}, {"RoundOwner", uid(1)}}) << ""
            << ""
            << ""
            << "";
        QTest::newRow("ROUND_VOTES_COLLECTED template") << 26 << ""
                                                        << ""
                                                        << "votes %n%" << QVariant(M{{"n", 4}}) << ""
                                                        << "votes |4"
                                                        << ""
                                                        << "";
        // The string "bob" in the options is exchanged for the user object in types(), which is
        // why it comes out as a nick.
        QTest::newRow("weekly top (type 0)") << 0 << ""
                                             << ""
                                             << "top: %1%" << QVariant(M{{"1", "bob"}}) << ""
                                             << "top: |@Bob"
                                             << ""
                                             << "";
        // A type the renderer has no special handling for is treated as a template, so an
        // unexpected number still yields a readable line.
        QTest::newRow("a type not in the table") << 99 << ""
                                                 << ""
                                                 << "odd %n%" << QVariant(M{{"n", "x"}}) << ""
                                                 << "odd |x"
                                                 << ""
                                                 << "";
    }
    // Applies the flags, builds the message, has the room make its line, then compares kind,
    // content, format and statistics. The flags have to be applied before the line is made,
    // because the fame, colour and friend prefix are settled while it is filled.
    void types()
    {
        QFETCH(int, type);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, text);
        QFETCH(QVariant, options);
        QFETCH(QString, flags);
        QFETCH(QString, shown);
        QFETCH(QString, format);
        QFETCH(QString, stat);
        // Skipping empty parts makes an empty flags cell an empty list and not a list with one
        // empty word.
        const QStringList f = flags.split(',', Qt::SkipEmptyParts);
        if (f.contains("double"))
            ServerState::instance()->setDoubleFame(true);
        // uid(2) is made queen, and it has to be the id of Ann, who sends the messages in the
        // queen rows.
        if (f.contains("queen"))
            ServerState::instance()->setRoles(uid(2), {}, {});
        // The friend and the idol are both uid(3), which must be Bob's id, since the ban rows look
        // for him as the addressee.
        if (f.contains("friend"))
            c.me->setFriends_uids({{uid(3), true}});
        if (f.contains("idol"))
            c.me->setIdols({{uid(3), true}});

        // From here on the line refers to this very object: message() is later compared by
        // pointer, so a copy would not pass.
        auto* m = new ZTChatMessage(who(from), text);
        m->type = type;
        m->to = who(to);
        m->isPriv = f.contains("priv");
        // For options that are not a map, toMap() gives an empty map and the loop below does
        // nothing.
        QVariantMap opts = options.toMap();
        // A data row cannot refer to a fixture user, because users belong to a started fixture, so
        // the word "bob" stands for him until now. The exchange covers the top level of the map
        // and does not reach nested maps such as "pet".
        for (auto it = opts.begin(); it != opts.end(); ++it) {
            if (it.value() == "bob")
                it.value() = QVariant::fromValue<QObject*>(c.bob);
        }
        // The changed map is used only if a map was given. Otherwise the original goes through, or
        // QVariant(2) of the CHANGE_REC row would arrive as an empty map.
        m->options = options.typeId() == QMetaType::QVariantMap ? QVariant(opts) : options;
        if (f.contains("effect")) {
            auto* e = new EffectFake(m);
            e->from = c.ann;
            // These values supply the words the effect rows expect: "ribbit" for the text, "frog"
            // and 60 for the start, "Frog" for the end.
            e->slot = {{"template", "ribbit"}, {"rodTitle", "frog"}, {"time", 60}, {"title", "Frog"}};
            m->effect = QVariant::fromValue<QObject*>(e);
        }
        std::unique_ptr<MessageRender> line(ChatRoom::getMessageRender(m));
        QVERIFY(line);
        QCOMPARE(line->message(), m);
        // NORMAL messages (1) and shouts (8) make a line of the normal kind, and every other row
        // makes a system line.
        QCOMPARE(line->type(), type == 1 || type == 8 ? int(SmartText::NORMAL) : int(SmartText::SYSTEM));
        QCOMPARE(describe(*line), shown);
        if (!format.isEmpty())
            QCOMPARE(lastTextFormat(*line), format);
        // The whole list is compared, so a row fails on a second event just as on a missing one,
        // and a row with an empty cell fails on any event.
        QCOMPARE(tracked, stat.isEmpty() ? QStringList{} : QStringList{stat});
        // Layout has to work for every row, including those whose line holds nothing.
        QVERIFY(line->render(400) >= 0);
    }

    // Filling never changes the options, so a second line of the same message is the same
    // line, and the statistic of a prize goes out once.
    void secondFillingIsTheSame()
    {
        // ROUND_WIN is the type that sends a statistic, and MSG_SYSTEM is the one that has to
        // supply missing values, so between them they cover both effects a filling could repeat or
        // leave behind.
        for (int type : {int(ZTChatMessage::ROUND_WIN), int(ZTChatMessage::MSG_SYSTEM)}) {
            auto* m = new ZTChatMessage(c.ann, type == ZTChatMessage::MSG_SYSTEM ? "%nick% is %to%" : "");
            m->type = type;
            // There is no "nick" or "to" in this map. If the MSG_SYSTEM filling wrote its defaults
            // back into the message, the comparison of options at the end of the loop would fail.
            const QVariantMap options{{"reward", 5}, {"oldRoundNum", 1}, {"newRoundNum", 2}, {"RoundOwner", uid(1)}};
            m->options = options;
            std::unique_ptr<MessageRender> first(ChatRoom::getMessageRender(m));
            // The text is kept now because the message is taken out of the first line before the
            // second one is filled.
            const QString shown = describe(*first);
            // The second line is built by hand with the same kind and filled through addMessage(),
            // bypassing getMessageRender(), so the same message object goes through a second
            // filling.
            MessageRender second(first->type());
            ZTChatMessage* again = first->takeMessage();
            second.addMessage(again);
            QCOMPARE(describe(second), shown);
            QCOMPARE(again->options.toMap(), options);
        }
        // The list is not cleared between the two passes. Four fillings leave one entry: ROUND_WIN
        // goes from round 1 to 2 in the user's own room with a reward of 5, and its second filling
        // stays silent.
        QCOMPARE(tracked, QStringList{"rewards round_win 5"});
    }

    // Here the result is a null pointer, so callers must check it. That differs from types such as
    // bans, which get a line although their text is empty, and a text of just a tab and a line
    // break counts as empty too.
    void normalWithoutTextHasNoLine()
    {
        QVERIFY(!ChatRoom::getMessageRender(new ZTChatMessage(c.ann, "")));
        QVERIFY(!ChatRoom::getMessageRender(new ZTChatMessage(c.ann, "\t\n")));
    }

    // The arguments are the penalty number, the addressee's id and the fame. The result is a
    // template still to be filled: for the current user it says "you" with the amount, for another
    // user a second %nick% takes the addressee. Number 0 gives an empty string.
    void penaltyTexts()
    {
        QCOMPARE(MessageRender::getPenaltyStr(5, uid(1), 7), QString("%nick% rolls you fame 7"));
        QCOMPARE(MessageRender::getPenaltyStr(4, uid(3), 7), QString("%nick% muds %nick%"));
        QCOMPARE(MessageRender::getPenaltyStr(0, uid(1), 7), QString());
    }

    // The expected id is the record's time written as a whole number, and it is empty when the
    // record has no usable time.
    void recordFromTheServer_data()
    {
        QTest::addColumn<QVariantMap>("object");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("id");
        // A missing msgType means type 1, and the time 17.0 becomes "17" without a fraction.
        QTest::newRow("no msgType") << QVariantMap{{"text", "a"}, {"time", 17.0}} << 1 << "a"
                                    << "17";
        // An explicit 0 is read as type 1 as well, so a server record cannot produce the type 0
        // used for the weekly top.
        QTest::newRow("msgType 0") << QVariantMap{{"text", "a"}, {"msgType", 0}} << 1 << "a"
                                   << "";
        // This time does not fit in 32 bits, and the default way of printing a double would
        // shorten it to an exponent. All thirteen digits have to survive in the id.
        QTest::newRow("a shout") << QVariantMap{{"text", "a"}, {"msgType", 8}, {"time", 1735189200123.0}} << 8 << "a"
                                 << "1735189200123";
        // The tab, the line break, the no-break space and the Arabic letter are removed without a
        // replacement, while the ordinary blank before "f" stays.
        QTest::newRow("filtered text") << QVariantMap{{"text", QString("a\tb\nc\u00a0d\u0627e f")}} << 1 << "abcde f"
                                       << "";
        // An empty record still yields a message, with type 1, no text and no id.
        QTest::newRow("no text") << QVariantMap{} << 1 << ""
                                 << "";
        // A time no integer holds names no line (a plain cast of it is undefined).
        QTest::newRow("time 2^63") << QVariantMap{{"text", "a"}, {"time", 9223372036854775808.0}} << 1 << "a"
                                   << "";
        // The range check has to hold below the smallest integer too, not just above the largest.
        QTest::newRow("time -1e300") << QVariantMap{{"text", "a"}, {"time", -1e300}} << 1 << "a"
                                     << "";
    }
    // createFromFMS() returns a new message that the caller owns, hence the unique_ptr.
    void recordFromTheServer()
    {
        QFETCH(QVariantMap, object);
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(QString, id);
        std::unique_ptr<ZTChatMessage> m(ZTChatMessage::createFromFMS(object, c.ann, nullptr));
        QCOMPARE(m->type, type);
        QCOMPARE(m->text, text);
        QCOMPARE(m->messageId(), id);
    }

    // The role belongs to the current user, uid(1), while the message is written by Ann, so no row
    // allows deletion on the ground of authorship.
    void deletability_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("priv");
        QTest::addColumn<QString>("room");
        QTest::addColumn<bool>("deletable");
        // Privacy is decisive: the next row differs in that flag alone and is deletable.
        QTest::newRow("a private message, even for a sheriff") << "sheriff" << 1 << true << "GEN_ru" << false;
        QTest::newRow("a sheriff, public") << "sheriff" << 1 << false << "GEN_ru" << true;
        QTest::newRow("a permanent moderator, shout") << "perm" << 8 << false << "GEN_ru" << true;
        // The same public message that a sheriff may delete is refused to a temporary moderator.
        QTest::newRow("a temporary moderator") << "temp" << 1 << false << "GEN_ru" << false;
        // A room whose id equals the user's own id is that user's room, and ownership is enough
        // without any role.
        QTest::newRow("the owner, in the own room") << "" << 1 << false << uid(1) << true;
        // The owner's right covers normal messages but not shouts, while a permanent moderator may
        // delete a shout.
        QTest::newRow("the owner, a shout in the own room") << "" << 8 << false << uid(1) << false;
        // Type 3, a present, is refused even to the strongest role in these rows.
        QTest::newRow("another type") << "sheriff" << 3 << false << "GEN_ru" << false;
    }
    void deletability()
    {
        QFETCH(QString, role);
        QFETCH(int, type);
        QFETCH(bool, priv);
        QFETCH(QString, room);
        QFETCH(bool, deletable);
        const QMap<QString, int> kinds{{"sheriff", 102}, {"perm", 101}, {"temp", 100}};
        // An empty role is not in the map, so the owner rows run without any role being set.
        if (kinds.contains(role))
            ServerState::instance()->setRoles({}, {}, {{uid(1), kinds.value(role)}});
        ZTChatMessage m(c.ann, "x");
        m.type = type;
        m.isPriv = priv;
        m.roomid = room;
        QCOMPARE(m.isDeletable(), deletable);
    }

    // stampTime() returns the wanted time if it is free and moves on by one if it was already
    // given out: 1000 stays 1000, a second 1000 becomes 1001, and 5000 is not affected. The order
    // of the calls matters, since each result depends on the earlier ones.
    void ownStampsNeverShareAnId()
    {
        const double a = ZTChatMessage::stampTime(1000);
        const double b = ZTChatMessage::stampTime(1000);
        const double later = ZTChatMessage::stampTime(5000);
        QCOMPARE(a, 1000.0);
        QCOMPARE(b, 1001.0);
        QCOMPARE(later, 5000.0);
        // A message id is the stamp printed as a whole number, so stamps one apart must still
        // differ after the conversion.
        QCOMPARE(QString::number(qint64(b)), QString("1001"));
    }
};

// Supplies main() with an application object and runs the private slots above. The moc include
// after it is needed because the class with Q_OBJECT is defined in a source file and not in a
// header.
QTEST_MAIN(TestMessageRender)
#include "test_messagerender.moc"
