// The round widgets and the room action bar's rules: the ring's segments over the round, the
// counter's segments, the cost bar and the text test of the vote button, the width states,
// what a guest gets from each action, and the complaint's picture by broadcast type.

#include "unit/game/gamefixture.h"

#include "core/roomnavigator.h"
#include "game/roundinfo.h"
#include "game/roundsbar.h"
#include "game/roundwidgets.h"
#include "layout/display/broadcast.h"
#include "layout/display/displaybox.h"
#include "platform/clock/clock.h"

#include <QtTest>

namespace {
// A box whose current frame is a plain red picture.
class RedBox : public DisplayBox
{
public:
    using DisplayBox::DisplayBox;
    // The frame is 8 by 8 and red, unlike the blue stored preview in both colour and size, so
    // complaintPicture() can tell which source was used.
    QImage getPreview() override
    {
        QImage i(8, 8, QImage::Format_RGB32);
        i.fill(Qt::red);
        return i;
    }
};
} // namespace

// Much of this works on static functions that take sizes and times as arguments, so the numbers
// can be checked without drawing. The click tests build a real bar and replace its hooks with
// lambdas that note what would have opened.
class TestRoundWidgets : public QObject
{
    Q_OBJECT
    GameFixture f;

private slots:
    void init() { f.start(); }
    void cleanup()
    {
        // The click tests install hooks that capture their local lists by reference. Those lists
        // are gone by now, so the hooks must not outlive the test.
        RoundsBarHooks::reset();
        f.stop();
    }

    void ringSegments_data()
    {
        // In milliseconds. The ring empties at 180000; negative values lie before the start and
        // push the angle past one full turn.
        QTest::addColumn<qint64>("elapsed"); // since the round's start
        QTest::addColumn<int>("segments");
        QTest::newRow("start") << 0LL << 31;
        QTest::newRow("half") << 90000LL << 16;
        QTest::newRow("end") << 180000LL << 0;
        QTest::newRow("long after") << 400000LL << 0;
        QTest::newRow("a turn ahead") << -180000LL << 63;
        // 900000 ms ahead gives the same 63 as 180000 ms ahead, because the angle is capped at two
        // turns.
        QTest::newRow("far ahead, held at two turns") << -900000LL << 63;
    }
    void ringSegments()
    {
        QFETCH(qint64, elapsed);
        QFETCH(int, segments);
        RoundInfo r;
        // The time is counted from the round's own start and passed in, so the result does not
        // depend on when the test runs.
        const double angle = ZTRoundIndicatorMobile::angleFor(&r, r.StartTime() + elapsed);
        QCOMPARE(ZTRoundIndicatorMobile::segmentsFor(angle), segments);
        // Without a round the ring is full.
        QCOMPARE(ZTRoundIndicatorMobile::segmentsFor(ZTRoundIndicatorMobile::angleFor(nullptr, 0)), 31);
    }

    void counterSegments()
    {
        // Two gaps of 1 leave 300 of the 302, so each segment is 100 wide and they start at 0, 101
        // and 202.
        const QList<QRectF> three = ZTRoundCounterMobile::segmentsFor(302, 3, 3);
        QCOMPARE(three, (QList<QRectF>{{0, 1, 100, 2}, {101, 1, 100, 2}, {202, 1, 100, 2}}));
        const QList<QRectF> five = ZTRoundCounterMobile::segmentsFor(302, 3, 5);
        QCOMPARE(five.size(), 5);
        // The second argument sets the segment width and the third the number. With three to the
        // width and five drawn, the fifth starts at 4 x 101 = 404, past the edge; five fitted into
        // 302 would all start inside it.
        QVERIFY(five.last().left() > 302);
        QCOMPARE(ZTRoundCounterMobile::segmentsFor(302, 1, 1), (QList<QRectF>{{0, 1, 302, 2}}));
        QVERIFY(ZTRoundCounterMobile::segmentsFor(302, 3, 0).isEmpty());
    }

    void costBar_data()
    {
        QTest::addColumn<qint64>("freeIn"); // -1 never
        QTest::addColumn<bool>("ownRoom");
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("visible");
        // The full width stands for 90 s: 45 / 90 x 200 = 100. At 120 s the result is 266, wider
        // than the 200 available, and that counts as not visible.
        QTest::newRow("45 s") << 45000LL << false << 100.0 << true;
        QTest::newRow("120 s") << 120000LL << false << 266.0 << false;
        QTest::newRow("never") << -1LL << false << 0.0 << false;
        QTest::newRow("own room") << 45000LL << true << 0.0 << false;
        // The free vote came due 2 ms ago. It is -2 because costBar() reads -1 as never.
        QTest::newRow("due") << -2LL << false << 0.0 << false;
    }
    void costBar()
    {
        QFETCH(qint64, freeIn);
        QFETCH(bool, ownRoom);
        QFETCH(double, width);
        QFETCH(bool, visible);
        // A cost is needed for a bar at all; the round without one at the end of the test gives 0.
        RoundInfo r({{"VoteCost", 20}});
        // Read once and used both for setting the free time and for measuring, so that no time
        // passes between the two.
        const qint64 now = Clock::elapsed();
        r.setTimeToFreeVote(freeIn == -1 ? RoundInfo::NEVER : now + freeIn);
        const double w = ZTRoundVoteState::costBarWidth(200, &r, now, ownRoom);
        // The never row is held only to not being visible; its width is not compared.
        if (freeIn != -1)
            QCOMPARE(int(w), int(width));
        QCOMPARE(w > 0 && w < 200, visible);
        RoundInfo free;
        QCOMPARE(ZTRoundVoteState::costBarWidth(200, &free, now, false), 0.0);
    }

    void labelTest()
    {
        // 200 wide, icon 20, price 40: the text needs less than 120 while paid, 160 while free.
        QVERIFY(ZTRoundVoteState::isShowLabel(119.9, 200, 40, 20, true));
        // The room is 200 - 40 - 2 x 20 = 120 while paid, and the test is strict, so a text of
        // exactly 120 is refused. While free the price drops out, leaving 160.
        QVERIFY(!ZTRoundVoteState::isShowLabel(120, 200, 40, 20, true));
        QVERIFY(ZTRoundVoteState::isShowLabel(150, 200, 40, 20, false));
        // The width is cut to a whole number first: with 200.9 kept, 160 would be less than 160.9
        // and the label would show.
        QVERIFY(!ZTRoundVoteState::isShowLabel(160, 200.9, 40, 20, false));
    }

    void widthStates()
    {
        // Each pair of neighbours brackets a limit, and the limit itself belongs to the wider
        // state: 269 is "nano", 270 is "micro".
        const QList<QPair<int, QString>> table{{269, "nano"},  {270, "micro"},  {419, "micro"},  {420, "small"},
                                               {469, "small"}, {470, "normal"}, {629, "normal"}, {630, "big"},
                                               {849, "big"},   {850, "huge"}};
        for (const auto& [w, state] : table)
            QCOMPARE(ZTGameRoundsUI::stateFor(w), state);
        ZTGameRoundsUI bar;
        QCOMPARE(bar.currentState(), QString("nano"));
        bar.setWidth(900);
        bar.setWidth(300);
        QCOMPARE(bar.currentState(), QString("micro"));
        // The jump from 0 to 900 enters "huge" directly, with none of the states between, and the
        // starting state is part of the list.
        QCOMPARE(bar.visited(), (QStringList{"nano", "huge", "micro"}));
    }

    // A guest: share and complaint open their popups, present, effects, fan and vote prompt.
    void guests()
    {
        // An empty id is what makes the signed-in user a guest.
        f.me->setId(QString());
        QStringList opened;
        RoundsBarHooks::get().openPopup = [&opened](const QString& cls, const QVariantMap&) {
            opened << cls;
            return nullptr;
        };
        // Notes a fan toggle in the same list, so one that got through for a guest would break the
        // empty-list check below.
        RoundsBarHooks::get().toggleFan = [&opened](ZTUser*) { opened << "fan"; };
        RoomNavigator::setCurrentRoomId(f.ann->id());
        ZTDisplayStream::ownerUser = f.ann;
        Broadcast b(f.ann, "radio", 1);
        ZTDisplayStream::currentBroadcast = &b;
        // A current round is in place, so the missing "roundVote" call at the end cannot be put
        // down to there being no round to vote in.
        Rounds::replace(new RoundInfo({}, f.zt.get()));
        ZTGameRoundsUI bar;
        struct Case
        {
            void (ZTGameRoundsUI::*click)();
            QString opens; // empty: the guest prompt
        };
        const QList<Case> cases{{&ZTGameRoundsUI::onShareClick, "PopUpSharing"},
                                {&ZTGameRoundsUI::onComplainClick, "PopUpComplaint"},
                                {&ZTGameRoundsUI::onPresentClick, {}},
                                {&ZTGameRoundsUI::onEffectsClick, {}},
                                {&ZTGameRoundsUI::onFanClick, {}},
                                {&ZTGameRoundsUI::onRateClick, {}}};
        for (const Case& c : cases) {
            // Each case starts with an empty list and no popup; otherwise the prompt left by one
            // click would satisfy the check for the next.
            opened.clear();
            f.zt->popuper->hideAll();
            (bar.*c.click)();
            if (c.opens.isEmpty()) {
                QVERIFY(opened.isEmpty());
                QVERIFY(f.zt->popuper->currentPopup());
            } else {
                QCOMPARE(opened, QStringList{c.opens});
            }
        }
        QVERIFY(f.chat->callsNamed("roundVote").isEmpty());
        // The broadcast is a local, so the shared pointer is cleared before it goes out of scope.
        ZTDisplayStream::currentBroadcast = nullptr;
    }

    // With one box in the room the present shop opens for its owner without the picker.
    void presentWithOneBox()
    {
        QStringList opened;
        RoundsBarHooks::get().openPopup = [&opened](const QString& cls, const QVariantMap& fields) {
            // Notes the popup's class with the id of the user passed to it, so the check covers
            // whom the shop is for.
            opened << cls + ":" + fields.value("user").value<QObject*>()->property("id").toString();
            return nullptr;
        };
        // If the picker were called it would add its own entry, and the exact list compared below
        // would not match.
        RoundsBarHooks::get().selectUser = [&opened](const QList<ZTUser*>&, std::function<void(ZTUser*)>) {
            opened << "picker";
        };
        Broadcast b(f.ann, "live", 1);
        ZTDisplayStream::currentBroadcast = &b;
        ZTGameRoundsUI bar;
        bar.onPresentClick();
        bar.onEffectsClick();
        QCOMPARE(opened, (QStringList{"PopUpPresent:" + f.ann->id(), "PopUpVideoEffects:" + f.ann->id()}));
        ZTDisplayStream::currentBroadcast = nullptr;
    }

    void complaintPicture_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("stored");
        // The first four types use the picture stored with the broadcast; the last three use the
        // current frame of the box.
        QTest::newRow("radio") << "radio" << true;
        QTest::newRow("youtube") << "youtube" << true;
        QTest::newRow("tv") << "tv" << true;
        QTest::newRow("vk") << "vk" << true;
        QTest::newRow("tv_html") << "tv_html" << false;
        QTest::newRow("slideshow") << "slideshow" << false;
        QTest::newRow("live") << "live" << false;
    }
    void complaintPicture()
    {
        QFETCH(QString, type);
        QFETCH(bool, stored);
        Broadcast b(f.ann, type, 1);
        QImage preview(4, 4, QImage::Format_RGB32);
        preview.fill(Qt::blue);
        b.setPreview(preview);
        RedBox box;
        // The box's size sets the size of the picture: the 8 by 8 frame comes out as 160 by 90,
        // and the pixel read below is its centre.
        box.setRect(QRect(0, 0, 160, 90));
        const QImage picture = ZTGameRoundsUI::complaintPicture(&b, &box);
        if (stored) {
            QCOMPARE(picture, preview);
        } else {
            QCOMPARE(picture.size(), QSize(160, 90));
            QVERIFY(!picture.hasAlphaChannel());
            QCOMPARE(picture.pixelColor(80, 45), QColor(Qt::red));
        }
        // No box in the room: the stored preview.
        QCOMPARE(ZTGameRoundsUI::complaintPicture(&b, nullptr), preview);
    }
};

// Runs on a QCoreApplication without a window system; QImage, which the picture checks use, does
// not need one.
QTEST_GUILESS_MAIN(TestRoundWidgets)
#include "test_round_widgets.moc"
