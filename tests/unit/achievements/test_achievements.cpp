// Achievement cards: the card model's limits, rewards, titles, texts and looks; the ordered
// card list of a user in each mode; the list's loading, rebuilding and scroll to a card; and
// the server's push of a level reached with its popup.

#include "../session/sessionfixture.h"

#include "core/jsonapi.h"
#include "layout/Achievements/achievements.h"
#include "support/scriptednam.h"
#include "translator/callbackrouter.h"
#include "translator/qntallymere.h"
#include "user/achievementmodel.h"
#include "utils/functionutils.h"
#include "utils/str.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <memory>

namespace {

// Stands for a ListView: records the scrolls asked of it.
class FakeLayout : public QObject
{
    Q_OBJECT
public:
    // Index and mode of every positionViewAtIndex() call, in call order. An empty list is itself a
    // result: rollToScrollsToTheSameLevel uses it to show that nothing was scrolled yet, or at
    // all.
    QList<QPair<int, int>> scrolls;
    Q_INVOKABLE void positionViewAtIndex(int index, int mode) { scrolls.append({index, mode}); }
};

// The mark for an absent number in the expected columns. numberOf() returns it for an invalid or
// null variant, so a row can tell "no limit" ("-") from a limit of zero ("0").
QString unset() { return QStringLiteral("-"); }
QString numberOf(const QVariant& v)
{
    return v.isValid() && !v.isNull() ? QString::number(v.toDouble(), 'f', 0) : unset();
}

// "state+lvl=value", then "/maxVal r reward" when a limit is set, and "@" with a user.
QString describe(const achieveRendererData* c)
{
    // look() is the state followed by the level, as in "buy_money2". A full result reads
    // "buy_money3=600000/5000000r30000@": counter 600000, limit 5000000, reward 30000, and a user
    // set.
    QString s = c->look();
    if (c->value().isValid())
        s += QLatin1Char('=') + numberOf(c->value());
    // The reward is written only behind a limit, so a card that had a reward but no limit would
    // not show it here. cardModel covers that pairing by comparing the two separately.
    if (c->maxVal().isValid())
        s += QLatin1Char('/') + numberOf(c->maxVal()) + QLatin1Char('r') + numberOf(c->reward());
    if (c->user())
        s += QLatin1Char('@');
    return s;
}

// Keeps the order of the cards, so comparing two of these lists checks the order as well as the
// content.
QStringList describe(const QList<achieveRendererData*>& cards)
{
    QStringList out;
    for (const auto* c : cards)
        out << describe(c);
    return out;
}

// The level-one cards of the seven kinds other than buy_money, in list order, as they look with
// all counters at zero. Rows in description mode append them after the buy_money card, which they
// spell out because its level depends on the row.
const QStringList kLevelOnes{"received_likes1=0/10r250@",     "sended_likes1=0/10r50@",
                             "minutes_translated1=0/5r50@",   "ban_money1=0/1000r50@",
                             "punish_money1=0/5000r100@",     "ban_out1=0/500r30@",
                             "receive_presents1=0/30000r300@"};

} // namespace

// Each test works on pool users other than the logged-in user 1, so the counters it sets on them
// do not mix with that user's own. Cards are compared through describe(), which turns a whole list
// into short strings.
class TestAchievements : public QObject
{
    Q_OBJECT
    SessionFixture f;
    std::unique_ptr<ScriptedNam> nam;

    static ZTUser* user(int n) { return PoolUsers::getUserById(SessionFixture::uid(n)); }
    // Gives the user its counters up front, so a list can build as soon as it is complete, with no
    // request. missingCountersLoadOnceThenBuild takes the bare user() instead to go through the
    // loading path.
    static ZTUser* withCounters(int n, const QVariantMap& counters)
    {
        ZTUser* u = user(n);
        u->setAchievements(new AchievementModel(counters, u));
        return u;
    }

private slots:
    // Qt Test runs this before every test function and again before every data row, so no row sees
    // the counters, popups or requests of the one before. The scripted network is in place before
    // the login, so a request made from the login on meets it.
    void init()
    {
        f.setUp();
        nam = std::make_unique<ScriptedNam>();
        JSONAPI::setNetwork(nam.get());
        f.chat->succeed();
        f.directory->succeed();
        f.logInAs(SessionFixture::uid(1), 100);
        // Each text is its own key plus the argument, so a comparison shows both which key was
        // chosen and which number was put in. The title keys are left out on purpose: a missing
        // text shows as its key.
        Str::setBundle("en", {{"achiev_sended_likes", "achiev_sended_likes {0}"},
                              {"need_sended_likes", "need_sended_likes {0}"},
                              {"descr_lvl", "descr_lvl {0}"},
                              {"top_ban_out_descr", "top_ban_out_descr {0}"}});
        Str::setLocaleChain({"en"});
    }
    // The order matters. Popups are hidden while the fixture still stands, and JSONAPI lets go of
    // the network object before that object is destroyed, so it never holds a dangling pointer.
    void cleanup()
    {
        f.zt->popuper->hideAll();
        f.tearDown();
        JSONAPI::setNetwork(nullptr);
        nam.reset();
        Statistic::reset();
    }

    // Reads the counters by name through Qt's property system, the way a QML binding does. Adding
    // 30 to 70 must give 100 and emit countersChanged exactly once.
    void countersAreBindable()
    {
        AchievementModel m({{"buy_money", 70}, {"top_ban_out", 2}});
        QCOMPARE(m.property("buy_money").toDouble(), 70.0);
        QCOMPARE(m.property("top_ban_out").toDouble(), 2.0);
        QSignalSpy spy(&m, &AchievementModel::countersChanged);
        m.addAchievPoints(AchievementModel::BUY_MONEY, 30);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(m.property("buy_money").toDouble(), 100.0);
    }

    // The limit of the card's level ("−1" asks the table) and its reward, set only together
    // with a non-zero limit.
    void cardModel_data()
    {
        // The value passed to the card is 1000 in every row, so the limit and the reward can only
        // come from the state, the level and the maxVal argument.
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("lvl");
        QTest::addColumn<QVariant>("maxVal");
        QTest::addColumn<QString>("expectMax");
        QTest::addColumn<QString>("expectReward");
        QTest::newRow("table, level 2") << "buy_money" << 2 << QVariant(-1) << "500000"
                                        << "5000";
        QTest::newRow("table, punish level 5") << "punish_money" << 5 << QVariant(-1) << "10000000"
                                               << "30000";
        // Three ways for the table to have no answer: a weekly top has no levels, buy_money has no
        // fifth level, and the level card is not in the table. Each must leave both limit and
        // reward unset instead of zero.
        QTest::newRow("table, weekly top") << "top_buy_money" << 0 << QVariant(-1) << unset() << unset();
        QTest::newRow("table, beyond the levels") << "buy_money" << 5 << QVariant(-1) << unset() << unset();
        QTest::newRow("table, level card") << "lvl" << 1 << QVariant(-1) << unset() << unset();
        // The limit is taken from the caller here, but the reward still comes from the table by
        // state and level: level 3 of sended_likes pays 4000.
        QTest::newRow("given limit") << "sended_likes" << 3 << QVariant(3000) << "3000"
                                     << "4000";
        QTest::newRow("no limit") << "sended_likes" << 3 << QVariant() << unset() << unset();
        // Zero is kept as a limit, unlike the invalid variant in the row above, yet it brings no
        // reward.
        QTest::newRow("zero limit") << "sended_likes" << 3 << QVariant(0) << "0" << unset();
    }
    void cardModel()
    {
        QFETCH(QString, state);
        QFETCH(int, lvl);
        QFETCH(QVariant, maxVal);
        QFETCH(QString, expectMax);
        QFETCH(QString, expectReward);
        achieveRendererData card(state, lvl, 1000, true, nullptr, maxVal);
        QCOMPARE(numberOf(card.maxVal()), expectMax);
        QCOMPARE(numberOf(card.reward()), expectReward);
        QCOMPARE(card.value().toInt(), 1000);
    }

    void titlesAndTexts_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("lvl");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("description");
        QTest::addColumn<QVariant>("maxVal");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        // The counter 700 lies between level 2's limit of 500 and level 3's 3000. A reached card
        // must name the 500 that was passed, not the 700.
        QTest::newRow("reached: the level's limit, not the counter")
            << "sended_likes" << 2 << QVariant(700) << false << QVariant() << "ach_sended_likes2"
            << "achiev_sended_likes " + Str::formNum(500);
        // Same card with the description flag on and the same text: the flag alone does not turn a
        // reached card into a "need" text.
        QTest::newRow("reached in description mode")
            << "sended_likes" << 2 << QVariant(700) << true << QVariant() << "ach_sended_likes2"
            << "achiev_sended_likes " + Str::formNum(500);
        // Here the limit argument is what switches the text from "achiev_" to "need_". The number
        // shown is the goal of 3000 and not the counter of 700.
        QTest::newRow("in progress: the limit to reach")
            << "sended_likes" << 3 << QVariant(700) << true << QVariant(3000) << "ach_sended_likes3"
            << "need_sended_likes " + Str::formNum(3000);
        QTest::newRow("level card") << "lvl" << 1 << QVariant(1) << false << QVariant() << "ach_lvl1"
                                    << "descr_lvl 1";
        QTest::newRow("divider") << "etc" << 1 << QVariant() << false << QVariant() << "ach_etc1"
                                 << "";
        // A weekly top swaps its "top_" prefix for "wt_" in the title and adds no level digit. Its
        // text carries the count with a counted word, so 1 gives "1 time" and 3 gives "3 times".
        QTest::newRow("weekly top, once") << "top_ban_out" << 0 << QVariant(1) << true << QVariant() << "wt_ban_out"
                                          << "top_ban_out_descr 1 time";
        QTest::newRow("weekly top, three times") << "top_ban_out" << 0 << QVariant(3) << true << QVariant() << "wt_ban_out"
                                                 << "top_ban_out_descr 3 times";
    }
    void titlesAndTexts()
    {
        QFETCH(QString, state);
        QFETCH(int, lvl);
        QFETCH(QVariant, value);
        QFETCH(bool, description);
        QFETCH(QVariant, maxVal);
        QFETCH(QString, title);
        QFETCH(QString, text);
        achieveRendererData card(state, lvl, value, description, nullptr, maxVal);
        // No text for a title key here: a missing text shows its key.
        QCOMPARE(card.getTitle(card.state(), card.lvl()), title);
        QCOMPARE(card.getText(card.state(), card.value()), text);
    }

    // The form follows the last digit, except that 11 to 14 always take "many". So 21 and 101 are
    // "one" and 22 and 104 are "few", while 111 ends in 11 and is "many" although its last digit
    // is 1.
    void russianCountedWords()
    {
        Str::setBundle("ru", {{"ach_times_one", " one"}, {"ach_times_few", " few"}, {"ach_times_many", " many"}});
        // Switches the locale for this test only; the next init() sets the chain back to "en".
        Str::setLocaleChain({"ru"});
        const QMap<QString, QList<int>> forms{{" one", {1, 21, 101}},
                                              {" few", {2, 3, 4, 22, 104}},
                                              {" many", {5, 11, 12, 14, 19, 20, 111}}};
        for (auto it = forms.cbegin(); it != forms.cend(); ++it)
            for (int n : it.value())
                QVERIFY2(achieveRendererData::countedWord(n) == it.key(), qPrintable(QString::number(n)));
    }

    void looks_data()
    {
        QTest::addColumn<QString>("look");
        QTest::addColumn<int>("view");
        QTest::addColumn<QString>("picture");
        // The view is part of the lookup, not only of the size: the rows for the level card show
        // one look giving a picture in two views and none in the third.
        const int full = achieveRendererData::FullCard, mini = achieveRendererData::MiniIcon,
                  popup = achieveRendererData::RewardPopup;
        // Numbering differs by kind, so do not unify it: penalties count from zero (level 5 is
        // punish_4), likes given count from one (thumb_1), and presents and bails use two digits
        // (gift_collector_03).
        QTest::newRow("punish level 5") << "punish_money5" << full << "punish_4";
        QTest::newRow("punish level 1") << "punish_money1" << mini << "punish_0";
        QTest::newRow("likes given 1") << "sended_likes1" << popup << "thumb_1";
        QTest::newRow("presents received 3") << "receive_presents3" << full << "gift_collector_03";
        QTest::newRow("bail 4") << "ban_out4" << mini << "prison_break_04";
        // The weekly top of bails has level 0 but uses picture 05, one past the 04 of the level-4
        // card, so it cannot be worked out from the level digit.
        QTest::newRow("weekly top bail") << "top_ban_out0" << popup << "prison_break_05";
        QTest::newRow("weekly top likes received") << "top_received_likes0" << mini << "wt_06";
        QTest::newRow("level card, full") << "lvl1" << full << "leaf";
        QTest::newRow("level card, mini") << "lvl1" << mini << "leaf";
        QTest::newRow("no level card in the popup") << "lvl1" << popup << "";
        QTest::newRow("divider has no picture") << "etc1" << full << "";
        // A level past the pictures gives an empty name, not the name of a file that does not
        // exist.
        QTest::newRow("beyond the levels") << "buy_money7" << popup << "";
    }
    void looks()
    {
        QFETCH(QString, look);
        QFETCH(int, view);
        QFETCH(QString, picture);
        QCOMPARE(achieveRendererData::picture(look, view), picture);
        // QFile opens a Qt resource as ":/path" and not by its "qrc:/path" URL, so the four
        // characters of the scheme are cut and ":" is put in front. An empty picture name has no
        // file to look for.
        if (!picture.isEmpty())
            QVERIFY(QFile::exists(":" + achieveRendererData::pictureSource(look, view).mid(4)));
    }

    void cardList_data()
    {
        // The expected cards are written in the notation of describe(). The two flags are the
        // list's modes: descriptions adds the divider and the cards still in progress, showAll
        // adds the level card and every level already reached.
        QTest::addColumn<QVariantMap>("counters");
        QTest::addColumn<bool>("descriptions");
        QTest::addColumn<bool>("showAll");
        QTest::addColumn<QStringList>("cards");
        // With nothing reached and both modes off the list is not left empty: the level card
        // stands in. The next row shows that description mode has cards of its own and does
        // without it.
        QTest::newRow("nothing yet") << QVariantMap{} << false << false << QStringList{"lvl1=1@"};
        QTest::newRow("nothing yet, description mode")
            << QVariantMap{} << true << false << QStringList{"etc1", "buy_money1=0/50000r1000@"} + kLevelOnes;
        // 600000 is past level 2's 500000 and short of level 3's 5000000, so the kind gives one
        // card, at level 2, with the real counter as its value.
        QTest::newRow("one kind at level 2")
            << QVariantMap{{"buy_money", 600000}} << false << false << QStringList{"buy_money2=600000@"};
        // Reached levels in show-all carry their own limit as the value and no user, hence 50000
        // and 500000 without "@". The card after the divider carries the counter, the limit ahead
        // and the user.
        QTest::newRow("description and show-all")
            << QVariantMap{{"buy_money", 600000}} << true << true
            << QStringList{"lvl1=1@", "buy_money1=50000", "buy_money2=500000", "etc1", "buy_money3=600000/5000000r30000@"}
                   + kLevelOnes;
        QTest::newRow("every level reached, show-all")
            << QVariantMap{{"sended_likes", 12000}} << false << true
            << QStringList{"lvl1=1@", "sended_likes1=10", "sended_likes2=500", "sended_likes3=3000", "sended_likes4=12000"};
        QTest::newRow("five levels of penalties")
            << QVariantMap{{"punish_money", 10000000}} << false << false << QStringList{"punish_money5=10000000@"};
        // The counters sit in a QVariantMap, which sorts by key and would put buy_money first and
        // top_buy_money before top_received_likes. The expected order differs, so it has to come
        // from the list builder.
        QTest::newRow("weekly tops first, in their order")
            << QVariantMap{{"top_buy_money", 2}, {"top_received_likes", 1}, {"buy_money", 60000}, {"sended_likes", 10}}
            << false << false
            << QStringList{"top_received_likes0=1@", "top_buy_money0=2@", "buy_money1=60000@", "sended_likes1=10@"};
        // Reaching a limit exactly counts as reaching the level: 500 of 500 gives ban_out1.
        QTest::newRow("a counter equal to a limit")
            << QVariantMap{{"ban_out", 500}} << false << false << QStringList{"ban_out1=500@"};
    }
    void cardList()
    {
        QFETCH(QVariantMap, counters);
        QFETCH(bool, descriptions);
        QFETCH(bool, showAll);
        QFETCH(QStringList, cards);
        ZTUser* u = withCounters(3, counters);
        QObject owner;
        // The builder function is checked before the list that uses it. QCOMPARE leaves the test
        // on failure, so a failure here points at the cards themselves and one further down at the
        // list.
        QCOMPARE(describe(ShowAchievements(*u->achievements(), u, descriptions, showAll, &owner)), cards);
        // The list shows the same, in description mode with description cards.
        AchievementsList list;
        list.setUser(u);
        list.setShowDescriptions(descriptions);
        list.setShowAllAchivs(showAll);
        // QML calls this once the initial properties are set; a list made in C++ needs the call by
        // hand. The setters above come first so that the build sees the user and both modes.
        list.componentComplete();
        QCOMPARE(describe(list.achievementsData().list()), cards);
        // The divider, the weekly tops and the cards in progress are left out. Only reached level
        // cards have to follow the list's description mode.
        for (const auto* c : list.achievementsData().list())
            if (c->state() != "etc" && !c->isWeeklyTop() && !c->maxVal().isValid())
                QCOMPARE(c->showDescription(), descriptions);
    }

    void rollToScrollsToTheSameLevel()
    {
        ZTUser* u = withCounters(3, {{"buy_money", 600000}});
        // This card is made outside the list, so the list cannot find it by pointer and has to
        // match it by state and level.
        achieveRendererData clicked("buy_money", 2, 600000, false, u);
        FakeLayout layout;
        AchievementsList list;
        list.setLayout(&layout);
        list.setUser(u);
        list.setShowDescriptions(true);
        list.setShowAllAchivs(true);
        list.componentComplete();
        list.setRollTo(&clicked);
        QVERIFY(layout.scrolls.isEmpty()); // at the end of the frame
        FunctionUtils::update();
        // Index 2 counts the level card and buy_money1 ahead of the match. Contain is the mode
        // that moves the view no further than needed to make the item visible.
        QCOMPARE(layout.scrolls, (QList<QPair<int, int>>{{2, 4}})); // lvl1, buy_money1, buy_money2; Contain

        // The same user without rollTo: a completed list must not scroll by itself, even after the
        // deferred work has run.
        FakeLayout still;
        AchievementsList plain;
        plain.setLayout(&still);
        plain.setUser(u);
        plain.componentComplete();
        FunctionUtils::update();
        QVERIFY(still.scrolls.isEmpty());
    }

    void missingCountersLoadOnceThenBuild()
    {
        ZTUser* u = user(4);
        QVERIFY(!u->achievements());
        AchievementsList list;
        QSignalSpy built(&list, &AchievementsList::built);
        list.setUser(u);
        list.componentComplete();
        // Counts requests per user, because the logged-in user's own counters may be asked for
        // through the same call and must not be mixed up with user 4's.
        const auto askedFor = [this](int n) {
            int count = 0;
            for (const auto& r : nam->named("get_user_actions"))
                count += r.var("uid") == SessionFixture::uid(n);
            return count;
        };
        QCOMPARE(askedFor(4), 1);
        QCOMPARE(built.count(), 0);
        // If the pending request is already user 4's, the left side is true and nothing is
        // answered. Otherwise the request ahead of it gets an empty reply, which brings user 4's
        // to the front for the check below.
        QVERIFY(nam->pending("get_user_actions").var("uid") == SessionFixture::uid(4)
                || nam->answer("get_user_actions", "{}")); // the own counters first, when asked
        QCOMPARE(nam->pending("get_user_actions").var("uid"), SessionFixture::uid(4));
        // The unknown key must be ignored: the list that follows holds just the buy_money card.
        // 50000 equals level 1's limit, so that card counts as reached.
        QVERIFY(nam->answer("get_user_actions", R"({"buy_money": 50000, "bogus": 3})"));
        // Waits in the event loop, as the reply does not have to be delivered inside answer(). The
        // count after it shows that building did not ask again.
        QTRY_COMPARE(built.count(), 1);
        QCOMPARE(describe(list.achievementsData().list()), QStringList{"buy_money1=50000@"});
        QCOMPARE(askedFor(4), 1);
    }

    // Every key a card can name has a text in both languages.
    void everyCardKeyHasTexts()
    {
        QStringList keys{"ach_lvl1", "descr_lvl", "ach_etc1", "ach_times_one", "ach_times_few", "ach_times_many"};
        // Four texts for each kind, plus one title for each level its limit table holds, so a
        // level added to a table needs a new title in both languages.
        for (const QString& kind : AchievementModel::kinds()) {
            keys << "wt_" + kind << "top_" + kind + "_descr"
                 << "need_" + kind << "achiev_" + kind;
            for (int n = 1; n <= AchievementModel::table(kind + "Limits").size(); ++n)
                keys << "ach_" + kind + QString::number(n);
        }
        // 6 fixed keys, 4 for each of 8 kinds, and 33 level titles. Without this count an empty
        // kinds() or table would let the loops below pass with hardly a key checked. Update it
        // when a kind or level is added.
        QCOMPARE(keys.size(), 6 + 32 + 33);
        for (const char* lang : {"en", "ru"}) {
            QFile file(QString(ZT_SOURCE_DIR "/assets/texts/achievements.%1.json").arg(lang));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QJsonObject texts = QJsonDocument::fromJson(file.readAll()).object();
            // A missing key, a blank text and a file that does not parse all end as an empty
            // string here, so this one check covers the three.
            for (const QString& key : keys)
                QVERIFY2(!texts.value(key).toString().isEmpty(), qPrintable(QString(lang) + ": " + key));
            // countedWord() returns the text with its leading space, which is what separates the
            // number from the word in "3 times".
            for (const char* form : {"ach_times_one", "ach_times_few", "ach_times_many"})
                QVERIFY(texts.value(form).toString().startsWith(' '));
        }
    }

    // Once the list is complete, setUser() rebuilds at once with no further call. Checking the
    // user of the first card guards against cards left from the first user, and a null user must
    // empty the list.
    void anotherUserRebuilds()
    {
        ZTUser* first = withCounters(3, {{"buy_money", 600000}});
        ZTUser* second = withCounters(5, {{"ban_out", 600}});
        AchievementsList list;
        list.setUser(first);
        list.componentComplete();
        QCOMPARE(describe(list.achievementsData().list()), QStringList{"buy_money2=600000@"});
        list.setUser(second);
        QCOMPARE(describe(list.achievementsData().list()), QStringList{"ban_out1=600@"});
        QCOMPARE(list.achievementsData().at(0)->user(), second);
        list.setUser(nullptr);
        QCOMPARE(list.achievementsData().count(), 0);
    }

    void clickedCardOpensTheUsersAchievements()
    {
        ZTUser* u = withCounters(3, {{"buy_money", 600000}});
        // A card with no user has nobody's achievements to open, so the click must do nothing.
        // That is the state of the card in the reward popup.
        achieveRendererData noUser("buy_money", 1, 50000);
        noUser.openPopup();
        QVERIFY(!qobject_cast<PopUpAchievements*>(f.zt->popuper->currentPopup()));
        achieveRendererData card("buy_money", 2, 600000, false, u);
        card.openPopup();
        auto* popup = qobject_cast<PopUpAchievements*>(f.zt->popuper->currentPopup());
        QVERIFY(popup);
        QCOMPARE(popup->user(), u);
        QVERIFY(popup->rollTo());
        QCOMPARE(popup->rollTo()->look(), QString("buy_money2"));
        // The card's view may go; the popup still knows where to scroll.
        {
            // This card dies at the closing brace, so rollTo() can only answer afterwards from
            // something the popup keeps for itself.
            achieveRendererData gone("ban_out", 3, 50000, false, u);
            popup->setRollTo(&gone);
        }
        QCOMPARE(popup->rollTo()->look(), QString("ban_out3"));
    }

    // The push of a level reached: its card model from the tables, its look, and the report.
    void achieveReward_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("lvl");
        QTest::addColumn<QString>("maxVal");
        QTest::addColumn<QString>("reward");
        QTest::addColumn<QString>("picture");
        QTest::newRow("penalties 5") << "punish_money5"
                                     << "punish_money" << 5 << "10000000"
                                     << "30000"
                                     << "punish_4";
        QTest::newRow("likes given 1") << "sended_likes1"
                                       << "sended_likes" << 1 << "10"
                                       << "50"
                                       << "thumb_1";
        QTest::newRow("presents received 3") << "receive_presents3"
                                             << "receive_presents" << 3 << "3000000"
                                             << "15000"
                                             << "gift_collector_03";
        // The pushed name ends in the level digit, 0 for a weekly top. It has no limit and no
        // reward in the tables but still has a picture.
        QTest::newRow("weekly top") << "top_ban_out0"
                                    << "top_ban_out" << 0 << unset() << unset() << "prison_break_05";
        // The digit is read as level 7 although no such level exists. The popup still opens, with
        // limit, reward and picture all empty.
        QTest::newRow("beyond the levels") << "buy_money7"
                                           << "buy_money" << 7 << unset() << unset() << "";
        QTest::newRow("likes received 2") << "received_likes2"
                                          << "received_likes" << 2 << "500"
                                          << "2000"
                                          << "like_2";
        // The last character is cut off as the level even when it is no digit: the state is
        // "buy_money" and the level -1, and nothing is found for it in the tables.
        QTest::newRow("no level digit") << "buy_moneyx"
                                        << "buy_money" << -1 << unset() << unset() << "";
    }
    void achieveReward()
    {
        QFETCH(QString, name);
        QFETCH(QString, state);
        QFETCH(int, lvl);
        QFETCH(QString, maxVal);
        QFETCH(QString, reward);
        QFETCH(QString, picture);
        QStringList events;
        // Joins the parts of each reported event into one line. The sink refers to a list local to
        // this row, so it must not be called once the row is over.
        Statistic::eventSink = [&events](const QString& category, const QString& action, const QString& label,
                                         double value, const QVariant&) {
            events << QStringList{category, action, label, QString::number(value)}.join(' ');
        };
        // Goes through the router by name, as a push from the server does, so the registration of
        // the handler is tested along with the handler. invokeMethod returns false if no method
        // takes these three arguments.
        QObject* handler = f.zt->connector->router()->handlerOf("achieveReward");
        QVERIFY(handler);
        QVERIFY(QMetaObject::invokeMethod(handler, "achieveReward", Q_ARG(QVariant, name), Q_ARG(QVariant, 30000),
                                          Q_ARG(QVariant, 50)));
        auto* popup = qobject_cast<NewAchievPopup*>(f.zt->popuper->currentPopup());
        QVERIFY(popup);
        // The money and fame shown are those of the push. The card's own reward comes from the
        // tables: for sended_likes1 it is 50 while the popup shows 30000.
        QCOMPARE(popup->money, 30000.0);
        QCOMPARE(popup->fame, 50.0);
        achieveRendererData* card = popup->achieve();
        QVERIFY(card);
        QCOMPARE(card->state(), state);
        QCOMPARE(card->lvl(), lvl);
        QCOMPARE(card->value().toInt(), 1000);
        QVERIFY(card->showDescription());
        QVERIFY(!card->user());
        QCOMPARE(numberOf(card->maxVal()), maxVal);
        QCOMPARE(numberOf(card->reward()), reward);
        QCOMPARE(achieveRendererData::picture(card->look(), achieveRendererData::RewardPopup), picture);
        // Compares the whole list, so an event sent twice fails as well as a wrong one.
        QCOMPARE(events, QStringList{"rewards achieve_reward " + name + " 30000"});
    }

    // A second push must not replace or refill the first popup. The later one is on top, and
    // hiding it brings the earlier one back as the current popup.
    void twoPushesShowTwoPopups()
    {
        QObject* handler = f.zt->connector->router()->handlerOf("achieveReward");
        QMetaObject::invokeMethod(handler, "achieveReward", Q_ARG(QVariant, "buy_money1"), Q_ARG(QVariant, 1000),
                                  Q_ARG(QVariant, 50));
        auto* first = qobject_cast<NewAchievPopup*>(f.zt->popuper->currentPopup());
        QMetaObject::invokeMethod(handler, "achieveReward", Q_ARG(QVariant, "buy_money2"), Q_ARG(QVariant, 5000),
                                  Q_ARG(QVariant, 100));
        auto* second = qobject_cast<NewAchievPopup*>(f.zt->popuper->currentPopup());
        QVERIFY(first && second && first != second);
        second->hide();
        QCOMPARE(f.zt->popuper->currentPopup(), first);
    }
};

QTEST_MAIN(TestAchievements)
#include "test_achievements.moc"
