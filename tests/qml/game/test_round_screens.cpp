// The room action bar as the client shows it: each width state shows exactly its controls
// (the legion emblem only from "normal" up), the ring full, half gone and empty, and the vote
// button's cost bar running; each photographed once it shows what it must.

#include "zt_qml_imports.h"

#include "app/layout/ztlayout.h"
#include "core/roomnavigator.h"
#include "core/ztconfig.h"
#include "game/roundinfo.h"
#include "game/roundwidgets.h"
#include "layout/display/ztdisplaystream.h"
#include "platform/clock/clock.h"
#include "platform/clock/frameclock.h"
#include "platform/clock/timers.h"
#include "support/clientfixture.h"
#include "support/qmlfixture.h"
#include "support/quickitems.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QQuickItem>
#include <QtTest>
#include <memory>

using namespace zt::test;

namespace {
// Shows the room action bar for one round at a chosen width and reads back which controls are
// visible, what they say and how far the ring and the cost bar have run. Each test first installs
// a round through Rounds::replace, then calls bar to build the view that the lookups search. init
// makes Nora a visitor in Olga's room, and cleanup undoes the static owner pointer. This list is
// both the set of controls looked for and their order: shownControls walks it, so expected lists
// must name the controls in the same sequence.
const QStringList kControls{"emblem",     "roundIndicator", "voteBut",  "infoText",   "complainBut",
                            "presentBut", "fanBut",         "shareBut", "effectsBut", "startGameBut",
                            "showBtn",    "joinBut",        "moreBut"};
} // namespace

class TestRoundScreens : public QObject
{
    Q_OBJECT
    ClientFixture client;
    // Filled by bar and released in cleanup before the client, whose stream the view holds as its
    // "area".
    std::unique_ptr<QmlFixture> fx;

    static QString uid(int n) { return QString("u%1").arg(n, 31, 10, QChar('0')); }
    QQuickItem* item(const QString& name) const { return fx->findWithin(name, 3000); }
    bool shown(const QString& name) const
    {
        // Looks once at the tree as it is, without the 3000 limit that item passes. A control may
        // rightly be absent here, and the QTRY around shownControls does the repeating.
        QQuickItem* i = firstItem(fx->root(), name);
        return i && i->isVisible();
    }
    QStringList shownControls() const
    {
        QStringList out;
        for (const QString& c : kControls)
            if (shown(c))
                out << c;
        return out;
    }
    void bar(int width)
    {
        fx = std::make_unique<QmlFixture>(QmlFixture::Options{.texts = false, .collectWarnings = false});
        // The width is what picks the bar's state, while the height stays at 40.
        QVERIFY(fx->show(QUrl("qrc:/ZT/Game/RoundsBarView.qml"), {width, 40},
                         {{"area", QVariant::fromValue<QObject*>(client.zt->ztlayout->stream)}}));
        QVERIFY(fx->exposed());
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
        me->setMoney(5000);
        me->setIsFullInfo(true);
        client.zt->config->setSessionId("sess-1");
        client.zt->setCurrentState(ZT::NORMAL);
        ZTUser* owner = PoolUsers::getUserById(uid(2));
        owner->setNick("Olga");
        ZTDisplayStream::ownerUser = owner;
        // The room id is the id of its owner, so it has to agree with the ownerUser set just
        // above.
        RoomNavigator::setCurrentRoomId(owner->id());
        FrameClock::instance()->start(30);
    }
    void cleanup()
    {
        if (fx)
            QVERIFY2(fx->qmlWarnings().isEmpty(), qPrintable(fx->qmlWarnings().join('\n')));
        // Cleared before the client is reset, as the pointer is static and would otherwise still
        // name a user of the finished test.
        ZTDisplayStream::ownerUser = nullptr;
        fx.reset();
        client.resetClient();
    }

    // One width for each state. "moreBut" stands in the two narrowest rows, where other controls
    // are left out; the emblem joins at 600 and "showBtn" at 800. "huge" has the same controls as
    // "big" and differs by the round label that widthStates checks.
    void widthStates_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("controls");
        const QStringList always{"roundIndicator", "voteBut", "infoText"};
        QTest::newRow("nano") << 260 << always + QStringList{"moreBut"};
        QTest::newRow("micro") << 400
                               << always + QStringList{"complainBut", "presentBut", "startGameBut", "joinBut", "moreBut"};
        QTest::newRow("small") << 450 << always + QStringList{"complainBut", "presentBut",   "fanBut", "shareBut",
                                                              "effectsBut",  "startGameBut", "joinBut"};
        QTest::newRow("normal") << 600 << QStringList{"emblem"} + always + QStringList{"complainBut", "presentBut",
                                                                                       "fanBut",      "shareBut",
                                                                                       "effectsBut",  "startGameBut",
                                                                                       "joinBut"};
        QTest::newRow("big") << 800 << QStringList{"emblem"} + always + QStringList{"complainBut", "presentBut",
                                                                                    "fanBut",      "shareBut",
                                                                                    "effectsBut",  "startGameBut",
                                                                                    "showBtn",     "joinBut"};
        QTest::newRow("huge") << 1000 << QStringList{"emblem"} + always + QStringList{"complainBut", "presentBut",
                                                                                      "fanBut",      "shareBut",
                                                                                      "effectsBut",  "startGameBut",
                                                                                      "showBtn",     "joinBut"};
    }
    void widthStates()
    {
        QFETCH(int, width);
        QFETCH(QStringList, controls);
        // The round is in place before the bar is built, so the first texts already come from it.
        Rounds::replace(new RoundInfo({{"RoundNum", 2}, {"VotesCollected", 1}, {"VoteCost", 40}}, client.zt.get()));
        bar(width);
        // Whole lists are compared, so a control too many fails just like a missing one. The
        // retries give the view time to settle in its state.
        QTRY_COMPARE_WITH_TIMEOUT(shownControls(), controls, 5000);
        // The 1 is the collected vote from the map; the 3 is not passed in by the test, so the
        // client supplies it.
        QCOMPARE(itemText(item("infoText")), Str::getBase("rounds_votes_p", {1, 3}));
        QCOMPARE(itemText(item("lblPrice")), QString("40"));
        // Only the "huge" row is wide enough to enter this branch.
        if (width >= 1000)
            QCOMPARE(itemText(item("indicatorLabel")), Str::getBase("rounds_round_p", {2}));
        QVERIFY(fx->screenshot(QString("rounds_bar_%1").arg(QTest::currentDataTag()), 150));
    }

    // The emblem goes below "normal" and comes back above it; the other controls stay made.
    void emblemFollowsTheState()
    {
        // An empty map leaves the round at its defaults, as only the width matters in this test.
        Rounds::replace(new RoundInfo({}, client.zt.get()));
        bar(600);
        QTRY_VERIFY_WITH_TIMEOUT(firstItem(fx->root(), "emblemButton"), 5000);
        // The same view is resized rather than built again, which is what lets the test tell a
        // removed item from a hidden one.
        fx->root()->setWidth(300);
        QTRY_VERIFY_WITH_TIMEOUT(!firstItem(fx->root(), "emblemButton"), 5000);
        // "fanBut" must still be found in the tree though it is not visible, whereas
        // "emblemButton" is gone from it altogether.
        QVERIFY(firstItem(fx->root(), "fanBut"));
        QVERIFY(!shown("fanBut"));
        fx->root()->setWidth(700);
        QTRY_VERIFY_WITH_TIMEOUT(firstItem(fx->root(), "emblemButton"), 5000);
    }

    // The rows fit rounding to the nearest of 31 segments: 90000 of 180000 ms is 15.5, shown as
    // 16, and 1 ms is about 0.0002, shown as 0.
    void ring_data()
    {
        QTest::addColumn<int>("timeLeft");
        QTest::addColumn<int>("segments");
        QTest::newRow("full") << 180000 << 31;
        QTest::newRow("half") << 90000 << 16;
        QTest::newRow("empty") << 1 << 0;
    }
    void ring()
    {
        QFETCH(int, timeLeft);
        QFETCH(int, segments);
        Rounds::replace(new RoundInfo({{"RoundNum", 1}, {"TimeLeft", timeLeft}}, client.zt.get()));
        bar(600);
        // The cast gives access to segments(), and yields null if the item of that name is of
        // another type.
        auto* ring = qobject_cast<ZTRoundIndicatorMobile*>(item("RoundTimer"));
        QVERIFY(ring);
        QTRY_COMPARE_WITH_TIMEOUT(ring->segments(), segments, 5000);
        QVERIFY(fx->screenshot(QString("rounds_ring_%1").arg(QTest::currentDataTag()), 150));
    }

    // A paid vote whose free moment is 45 s ahead: the bar under the button is half its width.
    void costBarRuns()
    {
        Rounds::replace(new RoundInfo({{"RoundNum", 1}, {"VoteCost", 20}}, client.zt.get()));
        // Takes a point on the Clock::elapsed scale, not a duration. It is set after replace,
        // because it must land on the new current round.
        Rounds::current()->setTimeToFreeVote(Clock::elapsed() + 45000);
        bar(600);
        QQuickItem* button = item("voteBut");
        QQuickItem* cost = item("CostRect");
        QVERIFY(button && cost);
        QTRY_VERIFY_WITH_TIMEOUT(cost->isVisible(), 5000);
        // 45000 ms filling half the button means that the full width stands for 90000 ms. Both
        // sides are rounded because item widths are real numbers.
        QCOMPARE(qRound(cost->width()), qRound(button->width() / 2));
        QVERIFY(fx->screenshot("rounds_cost_bar", 150));
    }
};

// Runs each data-driven slot once per row of its _data function, with the row's tag naming the
// screenshot, as in "rounds_bar_nano".
QTEST_MAIN(TestRoundScreens)
#include "test_round_screens.moc"
