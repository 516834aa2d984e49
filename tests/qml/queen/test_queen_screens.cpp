// The elections and tops as the client shows them: the queen tab with its ruler, countdown
// and candidates, the king tab while votes are counted, the weekly tops, the legions rating,
// both win popups and the rules. Each shot checks the texts it shows and its pictures.

#include "zt_qml_imports.h"

#include "app/layout/popup/ztpopuper.h"
#include "core/ztconfig.h"
#include "layout/legions/legionmodel.h"
#include "layout/queen/queen.h"
#include "layout/queen/queencallbacks.h"
#include "layout/queen/tops.h"
#include "platform/clock/frameclock.h"
#include "support/clientfixture.h"
#include "support/qmlfixture.h"
#include "support/quickitems.h"
#include "support/scriptednam.h"
#include "ui/bitmaploadermanager.h"
#include "core/jsonapi.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"
#include "utils/str.h"
#include "utils/timeutils.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>
#include <memory>

using namespace zt::test;

namespace {
// A letter and 31 digits padded with zeros, 32 characters in all.
QString uid(int n) { return QString("u%1").arg(n, 31, 10, QChar('0')); }

// The pool hands back one object per id, so later lookups by the same uid reach this record. The
// avatar address ends in ".png", which is what avatarsShown() matches when it answers picture
// requests.
ZTUser* person(int n, const QString& nick, bool sex)
{
    ZTUser* u = PoolUsers::getUserById(uid(n));
    u->setNick(nick);
    u->setSex(sex);
    u->setAvatar("http://photos.zt.test/" + u->id() + ".png");
    u->setIsFullInfo(true);
    return u;
}

// `myVotes` is left out when zero, so the view gets no such key at all. With bank 5500 and 2 own
// votes the row reads "5500 / 2"; without own votes it is the bank alone.
QVariantMap candidate(int n, int bank, int mine = 0)
{
    QVariantMap c{{"user", uid(n)}, {"bank", bank}};
    if (mine)
        c.insert("myVotes", mine);
    return c;
}
} // namespace

// The tests hand data straight to the popup's pages with fill(), or to the win callback, instead
// of answering API requests; only avatar pictures are served through `nam`. Each then waits for
// one text or state that shows the data has arrived, and compares the remaining texts at once.
class TestQueenScreens : public QObject
{
    Q_OBJECT
    ClientFixture client;
    std::unique_ptr<QmlFixture> fx;
    ScriptedNam nam;

    QQuickItem* item(const QString& name) const { return shownItem(fx->window(), name); }
    // A missing item gives an empty string, so callers can poll for a text before its item exists.
    // To prove that an item is there, use item() instead.
    QString textOf(const QString& name) const
    {
        QQuickItem* i = item(name);
        return i ? i->property("text").toString() : QString();
    }
    QStringList textsOf(const QString& name) const { return visibleTexts(fx->window()->contentItem(), name); }
    // Polls for up to 20 seconds. The count starts again on each try, and `atLeast` keeps the
    // check from passing when there are no pictures by that name yet.
    bool pictures(const QString& name, int atLeast)
    {
        return QmlFixture::waitFor(
            [&] {
            int n = 0;
            return picturesReady(fx->window()->contentItem(), name, &n, true) && n >= atLeast;
            },
            20000);
    }
    // Serves every picture asked for until `expected` avatars of that name are drawn.
    bool avatarsShown(const QString& name, int expected)
    {
        // One plain square serves as everybody's avatar, since only its being drawn is checked,
        // not what it shows.
        QImage img(100, 100, QImage::Format_RGB32);
        img.fill(QColor("#3a7bd5"));
        const QByteArray png = pngOf(img);
        return QmlFixture::waitFor(
            [&] {
            // Answered again on every try, because avatars created later send their requests
            // later.
            nam.answerOpen(".png", png);
            int shown = 0;
            // Each avatar adds one only when it is visible and its look is "normal"; the others
            // add zero.
            for (QQuickItem* i : findItems(fx->window()->contentItem(), name))
                shown += i->isVisible() && i->property("look").toString() == "normal";
            return shown >= expected;
            },
            20000);
    }
    void shot(const QString& name) { QVERIFY(fx->screenshot(name, 200)); }
    // The tab is chosen on the static bar before the popup is built, so the popup opens on it. The
    // bar is not tied to one popup, so each test must name its tab and not count on a default.
    PopUpTopUsers* openTops(const QString& tab)
    {
        PopUpTopUsers::bar()->setSelected(tab);
        auto* tops = new PopUpTopUsers(client.zt->popuper);
        client.zt->popuper->show(tops);
        return tops;
    }

private slots:
    void init()
    {
        client.prepare({.virtualTime = true, .emptyStore = true, .resetTexts = false, .settingsFile = {}});
        QVERIFY(QmlFixture::loadTexts());
        client.make();
        ZTUserMe* me = client.zt->me;
        me->setId(uid(1));
        me->setNick("Nora");
        me->setMoney(50000);
        me->setIsFullInfo(true);
        client.zt->config->setSessionId("sess-1");
        client.zt->setCurrentState(ZT::NORMAL);
        // API calls and picture loading have separate network settings, and both must point at
        // `nam` or one of them would miss the scripted answers.
        JSONAPI::setNetwork(&nam);
        BitmapLoaderManager::setNetworkAccessManager(&nam);
        FrameClock::instance()->start(30);
        // Everyone named in the tests' data must be in the pool with a nick and avatar before a
        // page is filled, as the data refers to them by uid only.
        person(2, "Zhanna", true);
        person(3, "Mila", true);
        person(4, "Vera", true);
        person(5, "Alisa", true);
        person(6, "Ivan", false);
        person(7, "Oleg", false);
        fx = std::make_unique<QmlFixture>(QmlFixture::Options{.texts = false, .collectWarnings = false});
        QVERIFY(fx->loadPopupLayer(900, 680));
    }
    void cleanup()
    {
        // Popups close first, while their window exists. `nam` lives on into the next test, so
        // both users of it are detached and its old requests dropped, or the next test could
        // answer a stale one.
        client.zt->popuper->hideAll();
        fx.reset();
        JSONAPI::setNetwork(nullptr);
        BitmapLoaderManager::setNetworkAccessManager(nullptr);
        nam.requests.clear();
        client.resetClient();
    }

    void queenTab()
    {
        PopUpTopUsers* tops = openTops("queen");
        // The candidates are given out of order, with banks 2500, 5500 and 1500, to show that the
        // view sorts them by bank, largest first. Their sum is the 9500 of `totalMoney`.
        tops->queenBox()->fill({{"queen", uid(5)},
                                {"maxStake", 20000},
                                {"seconds", 3725},
                                {"totalMoney", 9500},
                                {"candidates", QVariantList{candidate(3, 2500), candidate(2, 5500, 2), candidate(4, 1500)}}});
        QVERIFY(QmlFixture::waitFor([&] { return textOf("bankAmount") == "9500"; }, 10000));
        // 3725 seconds are 1 hour, 2 minutes and 5 seconds. Expected strings are built from the
        // loaded texts and not typed here, so a new wording does not break the test.
        QCOMPARE(textOf("coronationTime"), TimeUtils::getTimeStrRod(3725));
        QCOMPARE(textOf("coronationDescr"), Str::getBase("before_the_coronation_time"));
        QCOMPARE(textOf("maxStake"), Str::getBase("election_max_stake", {20000}));
        QCOMPARE(textsOf("candidateVotes"), (QStringList{"5500 / 2", "2500", "1500"}));
        QVERIFY(item("rulerNick"));
        // Compares pointers: the view must show the pool's own object for that uid, not a copy
        // with the same nick.
        QCOMPARE(item("rulerNick")->property("user").value<QObject*>(), PoolUsers::getUserById(uid(5)));
        QVERIFY(item("helpLink"));
        QVERIFY(pictures("rulerPicture", 1));
        QVERIFY(pictures("starImage", 15));
        QVERIFY(avatarsShown("candidateAvatar", 3));
        QVERIFY(avatarsShown("rulerAvatar", 1));
        shot("tops_queen");
    }

    void kingTabCounting()
    {
        PopUpTopUsers* tops = openTops("king");
        // Zero seconds left is what turns the countdown into the "counting votes" text. The
        // present ruler, uid 6, is also a candidate here, so he appears in both places.
        tops->kingBox()->fill({{"queen", uid(6)},
                               {"maxStake", 20000},
                               {"seconds", 0},
                               {"totalMoney", 3000},
                               {"candidates", QVariantList{candidate(6, 2000), candidate(7, 1000)}}});
        QVERIFY(QmlFixture::waitFor([&] { return textOf("coronationTime") == Str::getBase("counting_votes"); }, 10000));
        QCOMPARE(textOf("coronationDescr"), Str::getBase("please_wait"));
        QCOMPARE(textsOf("candidateVotes"), (QStringList{"2000", "1000"}));
        QVERIFY(pictures("rulerPicture", 1));
        QVERIFY(avatarsShown("candidateAvatar", 2));
        shot("tops_king_counting");
    }

    void weeklyTops()
    {
        PopUpTopUsers* tops = openTops("users");
        // Each top maps a uid to its amount. They hold two, one and two people, which gives the
        // five avatars awaited below.
        tops->userPage()->fill({{"buy_moneyTop", QVariantMap{{uid(2), 12000}, {uid(3), 5400}}},
                                {"received_likesTop", QVariantMap{{uid(4), 88}}},
                                {"punish_moneyTop", QVariantMap{{uid(6), 1500}, {uid(7), 700}}}});
        QVERIFY(QmlFixture::waitFor([&] { return item("txtTimeLeft") && tops->userPage()->state() == "normal"; }, 10000));
        QCOMPARE(textOf("txtTimeLeft"), Str::getBase("weekly_time_left", {tops->userPage()->txtTimeLeft()}));
        QVERIFY(textsOf("rateValue").contains(Str::getBase("achiev_buy_money", {12000})));
        QVERIFY(textsOf("topTitle").contains(Str::getBase("wt_buy_money")));
        // The help link belongs to the election tabs; queenTab() checks that it is there, and this
        // that it is gone.
        QVERIFY(!item("helpLink"));
        QVERIFY(avatarsShown("rateAvatar", 5));
        shot("tops_weekly");
    }

    void legionsRating()
    {
        // The models are filled beforehand because the page gets ids only, so titles and fame come
        // from here. Fame is 2100, 2200 and 2300.
        for (int n : {21, 22, 23}) {
            LegionModel* l = LegionModel::loadFromGAE(uid(n));
            l->fill({{"title", QString("Legion %1").arg(n)}, {"fame", n * 100}, {"users", QVariantMap{{uid(n), true}}}});
        }
        PopUpTopUsers* tops = openTops("legions");
        // The ids come as 21, 23, 22, which is neither rising nor falling, so the expected 23, 22,
        // 21 can only come from sorting by fame.
        tops->legionPage()->fill(
            QVariantList{QVariantMap{{"id", uid(21)}}, QVariantMap{{"id", uid(23)}}, QVariantMap{{"id", uid(22)}}});
        QVERIFY(QmlFixture::waitFor([&] { return textsOf("legionFame").size() == 3; }, 10000));
        QCOMPARE(textsOf("legionFame"),
                 (QStringList{Str::getBase("legion_rating_fame", {2300}), Str::getBase("legion_rating_fame", {2200}),
                              Str::getBase("legion_rating_fame", {2100})}));
        QCOMPARE(textsOf("legionNick"), (QStringList{"Legion 23", "Legion 22", "Legion 21"}));
        shot("tops_legions");
    }

    // winPopups() runs once for each row, with a fresh client and window each time.
    void winPopups_data()
    {
        QTest::addColumn<bool>("king");
        QTest::newRow("king") << true;
        QTest::newRow("queen") << false;
    }
    void winPopups()
    {
        QFETCH(bool, king);
        QueenCallbacks callbacks;
        // The callback opens the popup by itself; the test never calls show(). The stakes 1000,
        // 2500 and 500 must come out as 2500, 1000 and 500.
        callbacks.onQueenWin(uid(king ? 6 : 2),
                             QVariantList{candidate(3, 1000), candidate(6, 2500), candidate(7, 500)}, 4750, 95, king);
        QVERIFY(QmlFixture::waitFor([&] { return textOf("winPrize") == Str::getBase("win_prize", {4750}); }, 10000));
        QCOMPARE(textOf("winFame"), Str::getBase("win_fame", {95}));
        QCOMPARE(textOf("winTitle"), Str::getBase(king ? "king_win_title" : "queen_win_title"));
        QCOMPARE(textsOf("sponsorStake"), (QStringList{"2500", "1000", "500"}));
        QVERIFY(pictures("winPicture", 1));
        // Only the file name is compared, so the folder of the picture does not matter.
        QCOMPARE(item("winPicture")->property("source").toUrl().fileName(), QString(king ? "king.png" : "crown.png"));
        shot(king ? "win_king" : "win_queen");
        // The rules are the same for both rows, so they are opened and photographed on the queen's
        // row only.
        if (king)
            return;
        QVERIFY(clickWhenStill(fx->window(), "rulesLink"));
        QVERIFY(QmlFixture::waitFor([&] { return textOf("rulesText") == Str::getBase("election_rules_text"); }, 10000));
        shot("election_rules");
    }
};

// The order of the slots is free, as each test sets up and drops its own client.
QTEST_MAIN(TestQueenScreens)
#include "test_queen_screens.moc"
