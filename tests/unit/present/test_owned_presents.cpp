// Owned presents and the stickers over the video: the record reader, the drop place, who may
// move a sticker and who opens what by a click, the highlight's hit test, and which user's
// placed presents the room display's layer shows as the pushes come.

#include "unit/session/sessionfixture.h"

#include "app/layout/ztlayout.h"
#include "app/navigator/popupnavigator.h"
#include "layout/display/broadcast.h"
#include "layout/display/ztdisplayinteraction.h"
#include "layout/display/ztdisplaystream.h"
#include "present/mypresentmodel.h"
#include "present/presentcallbacks.h"
#include "present/presentpopups.h"
#include "present/stickers.h"
#include "translator/callbackrouter.h"

#include <QtTest>
#include <cmath>

namespace {
// Stands for "not placed" in expected coordinates. NaN is unequal even to itself, so the tests ask
// std::isnan before they compare values.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// A picture 40 x 40, opaque but for its left half's transparent column 0..9.
QImage picture(QColor fill = Qt::red)
{
    QImage img(40, 40, QImage::Format_ARGB32_Premultiplied);
    img.fill(fill);
    // Zero is fully transparent in the premultiplied format. Drawn 30 wide, the 40-column picture
    // shrinks to 0.75, so the 10 clear columns cover 7.5 px; hitTest() relies on that.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 10; ++x)
            img.setPixel(x, y, 0);
    return img;
}
} // namespace

// Tests drive the sticker layer directly with pointer calls and play the server by calling the
// handler's methods. They then read sticker positions, the calls recorded on the chat link and the
// popup names collected in `opened`.
class TestOwnedPresents : public QObject
{
    Q_OBJECT
    SessionFixture f;
    ZTUser* ann = nullptr;
    // Broadcasts made during a test; cleanup() deletes them once the static pointers no longer
    // refer to them.
    QList<Broadcast*> made;
    // Class names of the popups asked for through the hook set in init(), in order.
    QStringList opened;

    // Looked up afresh at each use, through the stream's interaction layer. The empty room's layer
    // is reached by another path, stream->stickers().
    Stickers* layer() const
    {
        return qobject_cast<Stickers*>(f.zt->ztlayout->stream->boxes()->interaction()->stickers());
    }
    // The object the router has registered for "appendPresent". Calling its methods acts as a push
    // from the server, with no link involved.
    PresentCallbacks* calls() const
    {
        return qobject_cast<PresentCallbacks*>(f.zt->connector->router()->handlerOf("appendPresent"));
    }
    // The outgoing direction: what the client itself sent under the name that incoming pushes use
    // too.
    QList<RecordingLink::Call> appends() const { return f.chat->callsNamed("appendPresent"); }
    Broadcast* broadcastOf(ZTUser* user)
    {
        auto* b = new Broadcast(user, Broadcast::LIVE, 0, f.zt.get());
        made << b;
        return b;
    }
    // x and y are percentages of the layer's area, not pixels. The id inside the record may differ
    // from the key it is stored under, which mapKeyWins() uses.
    static QVariantMap placed(const QString& id, double x, double y, const QString& type = "present_cake")
    {
        return {{"id", id}, {"type", type}, {"x", x}, {"y", y}, {"fromUser", "u2"}};
    }

private slots:
    void init()
    {
        f.setUp();
        f.chat->connected = true;
        f.directory->connected = true;
        f.logInAs(SessionFixture::uid(1));
        ann = PoolUsers::getUserById(SessionFixture::uid(2));
        ann->setNick("Ann");
        // The hit test looks at the icon's pixels, so both presents need a picture with a known
        // clear strip.
        f.zt->presentTable->getSlot("present_cake")->setIcon(picture());
        f.zt->presentTable->getSlot("present_perfume")->setIcon(picture(Qt::blue));
        opened.clear();
        // Only notes the name and returns null, so no popup is shown and `opened` holds the whole
        // outcome of a click.
        PresentHooks::get().openPopup = [this](const QString& className, const QVariantMap&) -> ZTPopup* {
            opened << className;
            return nullptr;
        };
        // With this area 1 % is 8 px across and 6 px down, the basis of the pixel numbers in the
        // tests below.
        layer()->setArea(QSizeF(800, 600));
    }
    void cleanup()
    {
        // The static pointers are cleared before the broadcasts they may point to are deleted, and
        // those go before tearDown() ends the session they were constructed with.
        ZTDisplayStream::currentBroadcast = nullptr;
        ZTDisplayStream::ownerUser = nullptr;
        qDeleteAll(made);
        made.clear();
        f.tearDown();
        ZTPresentSlot::resetCaches();
    }

    // Each coordinate is judged by itself: a bad one is replaced, 10 for x and 50 for y, while the
    // other is kept. Absent or NaN coordinates are not replaced but mean "not placed".
    void reader_data()
    {
        QTest::addColumn<QVariantMap>("record");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<bool>("hasTime");
        QTest::addColumn<QString>("fromId");
        QTest::newRow("99 and 0 kept") << QVariantMap{{"x", 99}, {"y", 0}} << 99.0 << 0.0 << false << "";
        // 99 is kept in the row above, but 99.5 is already out of range.
        QTest::newRow("x 99.5 reads 10") << QVariantMap{{"x", 99.5}, {"y", 20}} << 10.0 << 20.0 << false << "";
        QTest::newRow("y -1 reads 50") << QVariantMap{{"x", 5}, {"y", -1}} << 5.0 << 50.0 << false << "";
        QTest::newRow("no place: not placed") << QVariantMap{} << NaN << NaN << false << "";
        QTest::newRow("not-a-number: not placed") << QVariantMap{{"x", NaN}, {"y", NaN}} << NaN << NaN << false << "";
        QTest::newRow("time 0: none") << QVariantMap{{"time", 0}} << NaN << NaN << false << "";
        // Milliseconds since the epoch, written as a double because the number doesn't fit in a
        // 32-bit int.
        QTest::newRow("a time") << QVariantMap{{"time", 1700000000000.0}} << NaN << NaN << true << "";
        QTest::newRow("sender as text") << QVariantMap{{"fromUser", "u7"}} << NaN << NaN << false << "u7";
        QTest::newRow("sender as object")
            << QVariantMap{{"fromUser", QVariantMap{{"id", "u8"}, {"nick", "x"}}}} << NaN << NaN << false << "u8";
    }
    void reader()
    {
        QFETCH(QVariantMap, record);
        record.insert("id", "p1");
        record.insert("type", "present_cake");
        // The caller owns the model that createFromFMS() returns.
        std::unique_ptr<MyPresentModel> m(MyPresentModel::createFromFMS(record));
        QCOMPARE(m->id(), QString("p1"));
        QCOMPARE(m->slot(), f.zt->presentTable->getSlot("present_cake"));
        QFETCH(double, x);
        QFETCH(double, y);
        // Whether there is a place at all is compared first; the numbers are compared only where
        // one is expected.
        QCOMPARE(std::isnan(m->x()), std::isnan(x));
        QCOMPARE(std::isnan(m->y()), std::isnan(y));
        if (!std::isnan(x))
            QCOMPARE(m->x(), x);
        if (!std::isnan(y))
            QCOMPARE(m->y(), y);
        QFETCH(bool, hasTime);
        QCOMPARE(m->time().isValid(), hasTime);
        if (hasTime)
            QCOMPARE(m->time().toMSecsSinceEpoch(), qint64(1700000000000));
        QFETCH(QString, fromId);
        QCOMPARE(m->fromId(), fromId);
    }

    void readerKindsAndSender()
    {
        // A given sender wins over the record's; a letter present gets its own slot.
        std::unique_ptr<MyPresentModel> letter(MyPresentModel::createFromFMS(
            QVariantMap{{"id", "p2"}, {"type", "present_symbol"}, {"symbol", "A"}, {"fromUser", "u7"}}, ann));
        QCOMPARE(letter->fromId(), ann->id());
        QVERIFY(letter->slot() && letter->slot()->isSymbol());
        QCOMPARE(letter->slot()->symbol(), QString("A"));
        // The letter's slot is a child of the model and is deleted with it, unlike a slot taken
        // from the shared present table.
        QCOMPARE(letter->slot()->parent(), letter.get());
        // An unknown type still gives a model, only without a slot, so code that uses slot() has
        // to allow for null.
        std::unique_ptr<MyPresentModel> unknown(MyPresentModel::createFromFMS(QVariantMap{{"type", "present_nope"}}));
        QVERIFY(!unknown->slot());
    }

    void mapKeyWins()
    {
        // The first record calls itself "other" but is stored under "k1", and the key is what the
        // sticker must carry. The second lies at 0, 0, which is a valid place and not a missing
        // one, so both are shown.
        layer()->setStickers({{"k1", placed("other", 25, 50)}, {"k2", placed("k2", 0, 0, "present_symbol")}});
        QCOMPARE(layer()->items().count(), 2);
        QCOMPARE(layer()->items().at(0)->present()->id(), QString("k1"));
        // 25 % of 800, 50 % of 600.
        QCOMPARE(layer()->items().at(0)->left(), 200.0);
        QCOMPARE(layer()->items().at(0)->top(), 300.0);
    }

    // With an area of 800 x 600, left 790 and width 80 would end at 870, so left is pulled back to
    // 720, which is 90 %. Top 590 is pulled back to 520 in the same way, about 86.7 %.
    void dropPlace_data()
    {
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("w");
        QTest::addColumn<QPointF>("place");
        QTest::newRow("inside") << 200.0 << 150.0 << 30.0 << QPointF(25, 25);
        QTest::newRow("negative -> 0") << -50.0 << -1.0 << 30.0 << QPointF(0, 0);
        QTest::newRow("past the right edge") << 790.0 << 590.0 << 80.0 << QPointF(90, 100 - 100 * 80.0 / 600);
        // The right edge wins over the left: 800 - 1000 = -200 px, or -25 %, is kept and not
        // raised to 0.
        QTest::newRow("wider than the area") << 0.0 << 0.0 << 1000.0 << QPointF(-25, 0);
    }
    void dropPlace()
    {
        QFETCH(double, left);
        QFETCH(double, top);
        QFETCH(double, w);
        QFETCH(QPointF, place);
        // Stickers are square here except in the row wider than the area, whose height of 10 keeps
        // the vertical limit out of play.
        const double h = w > 600 ? 10 : w;
        const QPointF got = Stickers::dropPlace(left, top, w, h, 800, 600);
        QCOMPARE(got.x(), place.x());
        QCOMPARE(got.y(), place.y());
    }

    // Sending and opening are decided separately. The broadcaster's release sends the place even
    // without a move, and a drag opens nothing for anyone.
    void entitlement_data()
    {
        QTest::addColumn<QString>("broadcaster"); // "me", "ann" or "" (no broadcast)
        QTest::addColumn<QString>("owner");
        QTest::addColumn<bool>("drag");
        QTest::addColumn<int>("sent");
        QTest::addColumn<QStringList>("popups");
        QTest::newRow("broadcaster's press without move") << "me"
                                                          << "me" << false << 1 << QStringList{"PopUpPresentEdit"};
        QTest::newRow("broadcaster's drag") << "me"
                                            << "me" << true << 1 << QStringList{};
        QTest::newRow("viewer's drag") << "ann"
                                       << "ann" << true << 0 << QStringList{};
        QTest::newRow("viewer's click") << "ann"
                                        << "ann" << false << 0 << QStringList{"PopUpPresentInfo"};
        QTest::newRow("viewer's click, no broadcast") << ""
                                                      << "ann" << false << 0 << QStringList{};
        // The owner may still move stickers when nobody broadcasts, but a click opens neither
        // popup without a current broadcast.
        QTest::newRow("owner without a broadcast") << ""
                                                   << "me" << false << 1 << QStringList{};
        QTest::newRow("no room") << ""
                                 << "" << false << 0 << QStringList{};
    }
    void entitlement()
    {
        QFETCH(QString, broadcaster);
        QFETCH(QString, owner);
        // An empty name gives null, which leaves the room without that broadcaster or owner.
        auto userOf = [this](const QString& who) -> ZTUser* {
            return who == "me" ? f.zt->me : who == "ann" ? ann : nullptr;
        };
        if (ZTUser* b = userOf(broadcaster))
            ZTDisplayStream::currentBroadcast = broadcastOf(b);
        ZTDisplayStream::ownerUser = userOf(owner);
        // A change of broadcast or owner moves the layer to that user's own presents, so the shown
        // user is cleared after both are set and before the stickers are put in by hand.
        layer()->setShownUser(nullptr);
        layer()->setStickers({{"p1", placed("p1", 25, 50)}});
        Sticker* s = layer()->items().at(0);

        // The sticker is at (200, 300), and the pointer takes hold of it 6 px in from its left and
        // top.
        layer()->press(s, 6, 6);
        // While held, the sticker is lifted above those lying at rest.
        QVERIFY(s->depth() > Stickers::LIFT);
        QFETCH(bool, drag);
        if (drag) {
            // 406 - 6 = 400 and 306 - 6 = 300. The sticker follows a viewer's pointer as well; for
            // a viewer only the sending is left out.
            layer()->pointerMoved(QPointF(406, 306)); // the grab offset is kept
            QCOMPARE(s->left(), 400.0);
            QCOMPARE(s->top(), 300.0);
        }
        layer()->pointerReleased();
        QFETCH(int, sent);
        QCOMPARE(appends().size(), sent);
        if (sent) {
            const QVariantList args = appends().at(0).args;
            QCOMPARE(args.at(0).toString(), QString("p1"));
            // 400 of 800 px is 50 % after the drag; without one the old 25 % is sent again. The
            // height is 300 of 600 px either way.
            QCOMPARE(args.at(1).toDouble(), drag ? 50.0 : 25.0);
            QCOMPARE(args.at(2).toDouble(), 50.0);
            // For appendPresent the answer 1 is a refusal, and the user is told so.
            appends().at(0).onResult(1);
            QCOMPARE(f.popupText(), Str::getBase("this_present_is_not_for_you"));
        }
        QFETCH(QStringList, popups);
        QCOMPARE(opened, popups);
    }

    void removedMidDragStillSends()
    {
        ZTDisplayStream::currentBroadcast = broadcastOf(f.zt->me);
        layer()->setShownUser(nullptr);
        layer()->setStickers({{"p1", placed("p1", 25, 50)}});
        Sticker* s = layer()->items().at(0);
        layer()->press(s, 0, 0);
        // Held at its corner, the sticker goes to (80, 60), which is 10 % of 800 and 10 % of 600.
        // That is the last place before it is removed, and the one the release must send.
        layer()->pointerMoved(QPointF(80, 60));
        layer()->setStickers({});
        layer()->pointerMoved(QPointF(400, 300)); // ignored: off the layer
        layer()->pointerReleased();
        QCOMPARE(appends().size(), 1);
        QCOMPARE(appends().at(0).args.at(1).toDouble(), 10.0);
        QCOMPARE(appends().at(0).args.at(2).toDouble(), 10.0);
    }

    void hitTest()
    {
        layer()->setShownUser(nullptr);
        // Both 30 x 30 drawn, overlapping at (120..130, 100..130); the rose's left 7.5 px are clear.
        layer()->setStickers({{"a", placed("a", 12.5, 100.0 / 6)}, {"b", placed("b", 15, 100.0 / 6, "present_perfume")}});
        Sticker* cake = layer()->items().at(0);
        Sticker* rose = layer()->items().at(1);
        // 12.5 % of 800 is 100 and 15 % is 120; 100/6 % of 600 puts both at a top of 100.
        QCOMPARE(cake->left(), 100.0);
        QCOMPARE(rose->left(), 120.0);

        // 125 is 5 px into the rose, within its 7.5 clear pixels, and 25 px into the cake.
        layer()->pointerMoved(QPointF(125, 110)); // rose's clear column: the cake below
        QVERIFY(cake->over() && !rose->over());
        // 8.5 px into the rose is just past its clear strip, so now the order decides and not the
        // pixels.
        layer()->pointerMoved(QPointF(128.5, 110)); // both opaque, equal depth: the first added
        QVERIFY(cake->over() && !rose->over());
        // A press and release leave the rose above the cake, so the same point as before now finds
        // the rose.
        layer()->press(rose, 10, 10);
        layer()->pointerReleased();
        layer()->pointerMoved(QPointF(128.5, 110));
        QVERIFY(rose->over() && !cake->over());
        layer()->pointerMoved(QPointF(102, 110)); // the cake's own clear column: nothing
        QVERIFY(!rose->over() && !cake->over());
    }

    // The layer shows the current broadcaster's placed presents, else the owner's; a push
    // about anyone else leaves it alone.
    void layerFollowsTheShownUser()
    {
        ZTDisplayStream::ownerUser = ann;
        QCOMPARE(layer()->shownUser(), ann);
        calls()->appendPresent(ann->id(), placed("p1", 10, 50));
        QCOMPARE(layer()->items().count(), 1);
        // The push is stored in that user's own map although the layer shows someone else; the
        // switch below brings it into view with no further push.
        calls()->appendPresent(f.zt->me->id(), placed("p9", 10, 50));
        QCOMPARE(layer()->items().count(), 1);
        QCOMPARE(f.zt->me->appendPresents().size(), 1);

        // A current broadcast outranks the owner, so the layer turns from ann to the logged-in
        // user.
        ZTDisplayStream::currentBroadcast = broadcastOf(f.zt->me);
        QCOMPARE(layer()->shownUser(), f.zt->me);
        QCOMPARE(layer()->items().at(0)->present()->id(), QString("p9"));
        // Removing ann's present empties her map and leaves the visible sticker alone.
        calls()->unAppendPresent(ann->id(), "p1");
        QCOMPARE(ann->appendPresents().size(), 0);
        QCOMPARE(layer()->items().count(), 1);
        calls()->unAppendPresent(f.zt->me->id(), "p9");
        QCOMPARE(layer()->items().count(), 0);
        // The empty room's own layer follows the same user.
        auto* own = qobject_cast<Stickers*>(f.zt->ztlayout->stream->stickers());
        QVERIFY(own);
        QCOMPARE(own->shownUser(), f.zt->me);
    }

    void reputationBonus()
    {
        f.zt->presentTable->getSlot("present_cake")->setRep_bonus(3);
        f.zt->presentTable->getSlot("present_perfume")->setRep_bonus(2);
        // A value to be overwritten: the bonus is the sum over the placed presents, 3 + 2 = 5.
        // Adding to what was there would give 6.
        ann->setBonus_reputation(1);
        calls()->appendPresent(ann->id(), placed("p1", 10, 50));
        calls()->appendPresent(ann->id(), placed("p2", 10, 50, "present_perfume"));
        QCOMPARE(ann->bonus_reputation(), 5.0);
    }
};

QTEST_MAIN(TestOwnedPresents)
#include "test_owned_presents.moc"
