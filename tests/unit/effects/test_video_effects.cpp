// Video effects: the menu's prices and the answers of "makeEffect", what a push plays over the
// target's box and writes in the chat, and the moving pieces of the snowball, petals and
// diamonds under a fixed seed.

#include "unit/display/displayfixture.h"

#include "effects/effectcallbacks.h"
#include "effects/effectfall.h"
#include "effects/effectpopups.h"
#include "effects/sincosdegrees.h"
#include "effects/videoeffects.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/messagerender.h"
#include "layout/chat/ztchat.h"
#include "layout/display/displaybox.h"
#include "platform/clock/frameclock.h"
#include "platform/clock/timers.h"

#include <QPainter>
#include <QtTest>
#include <cmath>

namespace {
struct OpenFall : EffectFallItem
{
    using EffectFallItem::componentComplete;
};

// Each piece drawn straight from its packed strip, rotated, scaled and faded by the painter: how
// the fall is meant to look, whatever shortcuts its item takes.
QImage plainlyDrawn(const EffectFallItem& item)
{
    QImage out(int(item.width()), int(item.height()), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    const double k = item.width() / FallModel::STAGE;
    const bool diamonds = item.model()->kind() == FallModel::Diamonds;
    for (const FallPiece& p : item.model()->pieces()) {
        const QString name = EffectFallItem::stripName(item.model()->kind(), p);
        const PackedPictures::Info info = PackedPictures::info(name);
        const auto strip = PackedPictures::strip(name);
        const int frame = diamonds ? p.sparkleFrame % info.frames : p.frame;
        const QSizeF size = QSizeF(info.size) * p.scale * k;
        painter.resetTransform();
        painter.translate(p.x * k, p.y * k);
        painter.rotate(p.rotation);
        painter.setOpacity(p.opacity);
        painter.drawImage(QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height()), *strip,
                          QRect(info.size.width() * frame, 0, info.size.width(), info.size.height()));
    }
    return out;
}

// The mean difference of two pictures per channel (0-255), after both are softened by a
// quarter-size box filter, so resampling counts for little and a misplaced piece for much.
double meanDifference(const QImage& a, const QImage& b)
{
    const QSize small = a.size() / 4;
    const QImage sa = a.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage sb = b.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double sum = 0;
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x) {
            const QRgb pa = sa.pixel(x, y), pb = sb.pixel(x, y);
            sum += std::abs(qRed(pa) - qRed(pb)) + std::abs(qGreen(pa) - qGreen(pb)) + std::abs(qBlue(pa) - qBlue(pb))
                   + std::abs(qAlpha(pa) - qAlpha(pb));
        }
    return sum / (4.0 * small.width() * small.height());
}

// A strip of two 24 x 16 frames whose every pixel differs (colour by place, alpha by a ramp
// with clear and opaque parts), so a pixel fetched from the wrong place shows.
QImage testStrip()
{
    QImage strip(48, 16, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < strip.height(); ++y) {
        for (int x = 0; x < strip.width(); ++x) {
            const int a = x % 24 < 3 ? 0 : qMin(255, (x % 24) * 14 + y * 5);
            strip.setPixelColor(x, y, QColor(x * 5, y * 15, 255 - x * 3, a));
        }
    }
    return strip;
}

// Pixels of two pictures further apart than `tolerance` in any channel.
int differing(const QImage& a, const QImage& b, int tolerance)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance
                || std::abs(qBlue(p) - qBlue(q)) > tolerance || std::abs(qAlpha(p) - qAlpha(q)) > tolerance)
                ++n;
        }
    }
    return n;
}

double meanAlpha(const QImage& a)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            sum += qAlpha(a.pixel(x, y));
    return sum / (a.width() * a.height());
}
} // namespace

class TestVideoEffects : public QObject
{
    Q_OBJECT
    DisplayFixture f;
    ChatRoom* room = nullptr;
    ZTUser* ann = nullptr;
    QList<QPair<QString, double>> spent;

    ZTDisplayBoxes* boxes() const { return f.boxes(); }
    DisplayEffect* onlyEffect() const
    {
        const auto all = boxes()->effects();
        return all.size() == 1 ? all.first() : nullptr;
    }
    MessageRender* lastLine() const { return room->lines().isEmpty() ? nullptr : room->lines().last(); }
    static QString textOf(const MessageRender* line)
    {
        QString out;
        for (const SmartElement& e : line->elements())
            if (e.kind == SmartElement::Text || e.kind == SmartElement::Link)
                out += e.text;
        return out;
    }

private slots:
    void init()
    {
        f.setUpDisplay();
        f.logInAs(DisplayFixture::uid(1), 5000);
        f.zt->me->setNick("Me");
        ann = PoolUsers::getUserById(DisplayFixture::uid(2));
        ann->setNick("Ann");
        boxes()->setSize(800, 400);
        Str::setBundle("en", {{"effect_petals", "%from% showered %to% with petals"},
                              {"effect_noLight", "%from% darkened %to%"}});
        Str::setLocaleChain({"en"});
        room = new ChatRoom("GEN_en", "GEN_en", ZTChat::notifier());
        ZTChat::addRoom(room);
        ZTChat::selectRoom("GEN_en");
        spent.clear();
        Statistic::eventSink =
            [this](const QString& category, const QString& action, const QString&, double value, const QVariant&) {
            if (category == "coins_spent")
                spent.append({action, value});
        };
    }
    void cleanup()
    {
        Statistic::eventSink = {};
        f.tearDownDisplay();
        room = nullptr;
    }

    void prices_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("price");
        QTest::addColumn<int>("proPrice");
        QTest::newRow("tomato") << "tomato" << 200 << 2000;
        QTest::newRow("petals") << "petals" << 80 << 80;
        QTest::newRow("diamonds") << "diamonds" << 2800 << 2800;
        QTest::newRow("snow") << "snow" << 50 << 500;
        QTest::newRow("kiss") << "kiss" << 150 << 150;
        QTest::newRow("noLight") << "noLight" << 1200 << 12000;
    }
    void prices()
    {
        QFETCH(QString, name);
        QFETCH(int, price);
        QFETCH(int, proPrice);
        PopUpVideoEffects menu;
        menu.setUserObject(ann);
        QCOMPARE(menu.priceOf(name), price);
        ann->setIsPro(true);
        QCOMPARE(menu.priceOf(name), proPrice);
        QVERIFY(PackedPictures::has(name == "snow"       ? "ef_snowball"
                                    : name == "petals"   ? "ef_petal_b0"
                                    : name == "diamonds" ? "ef_diamond0_b0"
                                                         : "ef_" + name));
    }

    void makeEffectCodes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("guest");
        QTest::addColumn<QString>("popup");
        QTest::addColumn<bool>("reported");
        QTest::newRow("0 made") << 0 << false << "" << true;
        QTest::newRow("-1 nothing") << -1 << false << "" << false;
        QTest::newRow("-2 registered: nothing") << -2 << false << "" << false;
        QTest::newRow("-2 guest: the log-in prompt") << -2 << true << "PopUpNeedAuth" << false;
        QTest::newRow("-3 no coins") << -3 << false << "not_enough_coins" << false;
        QTest::newRow("7 nothing") << 7 << false << "" << false;
    }
    void makeEffectCodes()
    {
        QFETCH(int, code);
        QFETCH(bool, guest);
        QFETCH(QString, popup);
        QFETCH(bool, reported);
        RoomNavigator::setCurrentRoomId(ann->id());
        ann->setIsPro(true);
        auto* menu = new PopUpVideoEffects(f.zt->popuper);
        menu->setUserObject(ann);
        f.zt->popuper->show(menu);
        menu->choose("tomato");
        QVERIFY(!f.zt->popuper->currentPopup()); // closed before the call
        const auto calls = f.chatCalls("makeEffect");
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].args, (QVariantList{ann->id(), ann->id(), "tomato"}));
        if (guest)
            f.zt->me->setId("g123");
        calls[0].onResult(code);
        QCOMPARE(f.popupText(), popup);
        if (reported)
            QCOMPARE(spent, (QList<QPair<QString, double>>{{"buy_effect", 2000}}));
        else
            QVERIFY(spent.isEmpty());
    }

    void pushPlaysOverTheBox()
    {
        Broadcast* b = DisplayFixture::cam(2);
        boxes()->addBox(b);
        DisplayBox* box = boxes()->getBoxByUid(ann->id());
        QVERIFY(box);

        // The lights go out: an opaque black backdrop over the whole box, gone at once at the end.
        EffectCallbacks::showMadeEffect(f.zt->me->id(), ann->id(), "noLight", 12);
        DisplayEffect* dark = onlyEffect();
        QVERIFY(dark);
        QCOMPARE(dark->clip(), QUrl("qrc:/ZT/Effects/ef_noLight.qml"));
        QVERIFY(dark->hasBackdrop());
        QCOMPARE(dark->backColor(), QColor(0, 0, 0, 255));
        QCOMPARE(dark->maskRect(), box->rect());
        Timers::advance(19300);
        FrameClock::instance()->tick();
        QVERIFY(onlyEffect());
        Timers::advance(50);
        FrameClock::instance()->tick();
        QVERIFY(boxes()->effects().isEmpty());
        QCOMPARE(textOf(lastLine()), QString("Me darkened Ann "));

        // Petals: 15 s in full, then 0.02 a frame.
        EffectCallbacks::showMadeEffect(f.zt->me->id(), ann->id(), "petals", 8);
        DisplayEffect* petals = onlyEffect();
        QVERIFY(petals && !petals->hasBackdrop());
        Timers::advance(15000);
        for (int i = 0; i < 49; ++i)
            FrameClock::instance()->tick();
        QVERIFY(onlyEffect());
        QVERIFY(petals->opacity() < 0.05);
        for (int i = 0; i < 3; ++i)
            FrameClock::instance()->tick();
        QVERIFY(boxes()->effects().isEmpty());

        // A name without a clip: only the line.
        const int lines = room->lines().size();
        EffectCallbacks::showMadeEffect(f.zt->me->id(), ann->id(), "../../PopUpSystem", 8);
        QVERIFY(boxes()->effects().isEmpty());
        QCOMPARE(room->lines().size(), lines + 1);
    }

    void pushLoadsBothUsers()
    {
        EffectCallbacks callbacks;
        const int lines = room->lines().size();
        callbacks.onMakeEffect(ann->id(), f.zt->me->id(), "petals", 8);
        Timers::advance(500); // the directory's batch
        f.answerDirectory({{ann->id(), {{"nick", "Ann"}}}, {f.zt->me->id(), {{"nick", "Me"}}}});
        QTRY_COMPARE(room->lines().size(), lines + 1);
    }

    void lineAndFame()
    {
        // Nobody has a box: the lines only. At the own user, the fame part.
        EffectCallbacks::showMadeEffect(ann->id(), f.zt->me->id(), "petals", 8);
        QVERIFY(boxes()->effects().isEmpty());
        MessageRender* mine = lastLine();
        QCOMPARE(textOf(mine), QString("Ann showered Me with petals \ue80f +8 "));
        const QList<SmartElement>& els = mine->elements();
        QCOMPARE(els.at(els.size() - 2).text, QString("\ue80f"));
        QCOMPARE(els.at(els.size() - 2).format->color(), QColor(0xC60303));
        QCOMPARE(els.last().text, QString(" +8 "));
        QCOMPARE(els.last().format->color(), QColor(0x336600));
        QCOMPARE(els.last().format->size(), 12);
        EffectCallbacks::showMadeEffect(f.zt->me->id(), ann->id(), "petals", 8);
        QCOMPARE(textOf(lastLine()), QString("Me showered Ann with petals "));
    }

    void snowballPlaces()
    {
        EffectRandom random(7);
        SnowballModel ball(&random);
        int left = 0;
        for (int i = 0; i < 400; ++i) {
            ball.restart();
            QVERIFY(ball.y >= 0 && ball.y < 270);
            if (ball.facingLeft) {
                ++left;
                QVERIFY(ball.x > 330 && ball.x <= 600);
            } else {
                QVERIFY(ball.x >= -100 && ball.x < 170);
            }
        }
        QVERIFY(left > 150 && left < 250);
    }

    void fall_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("petals") << int(FallModel::Petals);
        QTest::newRow("diamonds") << int(FallModel::Diamonds);
    }
    void fall()
    {
        QFETCH(int, kind);
        const auto k = FallModel::Kind(kind);
        const bool petals = k == FallModel::Petals;
        EffectRandom random(42);
        FallModel fall(k, &random);
        const FallModel::Params& p = fall.params();
        const double focus = petals ? 1.5 : 0.2;
        fall.startFall();
        QCOMPARE(int(fall.pieces().size()), petals ? 30 : 32);
        QSet<int> blurs;
        auto checkPiece = [&](const FallPiece& piece) {
            QVERIFY(piece.scale >= p.minScale && piece.scale < p.maxScale);
            const double extra = piece.speed - ((petals ? 4 : 6) + piece.scale - focus);
            QVERIFY(extra >= 0 && extra < (petals ? 1 : 3));
            QCOMPARE(piece.opacity, petals ? 1 - std::fabs(piece.scale - 1.5) / 2 : 1.0);
            const double base = (piece.scale - focus) * 5; // + [0, 5), cut, absolute
            QVERIFY(piece.blur >= 0 && piece.blur <= 5);
            QVERIFY(piece.blur <= std::max(std::fabs(std::trunc(base)), std::fabs(std::trunc(base + 5))));
            QVERIFY(petals ? std::fabs(piece.drift) <= 2 : piece.drift == 0);
            blurs.insert(piece.blur);
        };
        for (const FallPiece& piece : fall.pieces()) {
            QVERIFY(piece.x >= 0 && piece.x < 500);
            QVERIFY(piece.y > -500 && piece.y <= 0);
            checkPiece(piece);
        }
        // Every frame moves them; past 500 + 2h (petals) or 500 + 1.2h (diamonds) one is placed
        // again above the top.
        int replaced = 0;
        for (int frame = 0; frame < 600; ++frame) {
            std::vector<FallPiece> before = fall.pieces();
            fall.step();
            for (size_t i = 0; i < before.size(); ++i) {
                const FallPiece& was = before[i];
                const FallPiece& now = fall.pieces()[i];
                const double limit = 500 + (petals ? 2 : 1.2) * was.height;
                if (was.y + was.speed > limit) {
                    ++replaced;
                    QCOMPARE(now.y, petals ? -2 * now.height : -now.height);
                    if (!petals)
                        QVERIFY(now.x >= -100 && now.x < 600);
                    checkPiece(now);
                } else {
                    QCOMPARE(now.y, was.y + was.speed);
                    QCOMPARE(now.rotation, was.rotation + (petals ? 5 * was.spin : 2 * was.spin + 4));
                }
            }
        }
        QVERIFY(replaced > 20);
        QCOMPARE(blurs.size(), 6); // the six pre-rendered levels are all used
        // The same seed, the same fall.
        EffectRandom again(42);
        FallModel twin(k, &again);
        twin.startFall();
        EffectRandom other(42);
        FallModel first(k, &other);
        first.startFall();
        QCOMPARE(twin.pieces().front().x, first.pieces().front().x);
        fall.stopFall();
        QVERIFY(!fall.falling());
    }

    // Each piece is turned by its own sine and cosine: every quarter of the turn, angles far from
    // zero (a piece turns some 4 degrees a frame) and negative ones agree with the library's.
    void sinesOfTurnedPieces()
    {
        for (const double degrees :
             {0.0,    30.0, 44.99, 45.0,  45.01,  90.0,   134.9,     180.0,    225.0, 269.5, 315.0,
              359.99, -0.3, -45.0, -90.0, -200.0, 7213.7, -40017.25, 123456.5, 1e10,  -1e12}) {
            double sn = 0, cs = 0;
            sinCosDegrees(degrees, sn, cs);
            const double a = qDegreesToRadians(std::fmod(degrees, 360)); // whole turns off exactly
            QVERIFY2(std::fabs(sn - std::sin(a)) < 1e-12 && std::fabs(cs - std::cos(a)) < 1e-12,
                     qPrintable(QString::number(degrees)));
        }
    }

    // The item draws faster than piece by piece from the packed strips (smaller strips, the
    // opacity folded in, pieces outside left out) but must show the same fall.
    // The fall draws its pieces into a picture with its own loop where it can; the painter's
    // drawing of the same pieces is what it must match, clip and opacities included.
    void drawnDirectlyAsThePainterDraws_data()
    {
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<QRegion>("clip"); // empty: none
        const QRegion two = QRegion(10, 12, 50, 40) + QRegion(70, 30, 40, 60);
        QTest::newRow("window") << QImage::Format_RGB32 << 1.0 << 1.0 << QRegion();
        QTest::newRow("painted item") << QImage::Format_ARGB32_Premultiplied << 1.0 << 1.0 << QRegion();
        QTest::newRow("faded") << QImage::Format_RGB32 << 1.0 << 0.45 << QRegion();
        QTest::newRow("clipped to two boxes") << QImage::Format_RGB32 << 1.0 << 1.0 << two;
        QTest::newRow("two device pixels a point") << QImage::Format_ARGB32_Premultiplied << 2.0 << 0.8 << two;
    }
    void drawnDirectlyAsThePainterDraws()
    {
        QFETCH(QImage::Format, format);
        QFETCH(double, ratio);
        QFETCH(double, opacity);
        QFETCH(QRegion, clip);
        const QImage strip = testStrip();
        std::vector<EffectFallItem::Draw> draws;
        // Angles all round, sizes from a third of the frame to twice it, half-pixel places.
        for (int i = 0; i < 24; ++i) {
            EffectFallItem::Draw d;
            d.at.translate(8.3 + (i % 6) * 21.7, 9.5 + (i / 6) * 27.25);
            d.at.rotate(i * 37.5 - 30);
            const double k = 0.35 + (i % 5) * 0.4;
            d.picture = strip;
            d.source = QRect(i % 2 ? 24 : 0, 0, 24, 16);
            d.target = QRectF(-12 * k, -8 * k, 24 * k, 16 * k);
            d.opacity = 1 - (i % 4) * 0.2;
            draws.push_back(d);
        }
        const QSize size = QSize(140, 120) * ratio;
        QImage background(size, format);
        background.setDevicePixelRatio(ratio);
        {
            QPainter p(&background);
            p.fillRect(QRectF(0, 0, 140, 120), QColor(40, 90, 160));
            p.fillRect(QRectF(30, 20, 60, 50), QColor(220, 200, 30));
        }
        const auto drawn = [&](bool byPainter) {
            QImage out = background.copy();
            QPainter p(&out);
            p.translate(3, 2); // as the item within the window
            if (!clip.isEmpty())
                p.setClipRegion(clip.translated(-3, -2));
            p.setOpacity(opacity);
            if (!byPainter) {
                if (!EffectFallItem::drawDirectly(&p, draws))
                    out = QImage();
                return out;
            }
            const QTransform base = p.transform();
            for (const EffectFallItem::Draw& d : draws) {
                p.setTransform(d.at * base);
                p.setOpacity(opacity * d.opacity);
                p.drawImage(d.target, d.picture, d.source);
            }
            return out;
        };
        const QImage mine = drawn(false), painters = drawn(true);
        QVERIFY(!mine.isNull());
        // Where the processor has vector loops, each must give the very same pixels as the plain one.
        EffectFallItem::useLoop(EffectFallItem::Loop::Plain);
        const QImage plain = drawn(false);
        EffectFallItem::useLoop(EffectFallItem::Loop::EightLanes);
        const QImage eight = drawn(false);
        EffectFallItem::useLoop(EffectFallItem::Loop::Widest);
        QCOMPARE(eight, plain);
        QCOMPARE(mine, plain);
        const int covered = differing(painters, background, 0);
        QVERIFY(covered > size.width() * size.height() / 20);
        // Only pixels on a piece's edge may fall the other way; colours round alike.
        const int apart = differing(mine, painters, 1);
        QVERIFY2(apart < covered / 25, qPrintable(QStringLiteral("%1 of %2").arg(apart).arg(covered)));
        if (!clip.isEmpty()) {
            QImage outside = mine;
            QPainter p(&outside);
            p.setClipRegion(clip);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(0, 0, background);
            p.end();
            // Drawn over its clip, the background back in it gives the background everywhere.
            QCOMPARE(differing(outside, background, 0), 0);
        }
    }
    // A painter the loop cannot follow (turned, or painting a pixmap), or a source it cannot
    // read or map, is left to draw itself.
    void drawnByThePainterOtherwise()
    {
        EffectFallItem::Draw d;
        d.at.translate(30, 30);
        d.picture = testStrip();
        d.source = QRect(0, 0, 24, 16);
        d.target = QRectF(-12, -8, 24, 16);
        QImage turned(60, 60, QImage::Format_ARGB32_Premultiplied);
        turned.fill(Qt::transparent);
        QPixmap pixmap(60, 60);
        pixmap.fill(Qt::transparent);
        {
            QPainter p(&turned);
            p.rotate(30);
            QVERIFY(!EffectFallItem::drawDirectly(&p, {d}));
            QCOMPARE(turned.pixel(30, 30), qRgba(0, 0, 0, 0));
            EffectFallItem::drawAll(&p, {d});
            QPainter q(&pixmap);
            QVERIFY(!EffectFallItem::drawDirectly(&q, {d}));
            EffectFallItem::drawAll(&q, {d});
        }
        // A source reaching past its picture is not read by the loop (the painter clips it).
        QImage plain(60, 60, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&plain);
        EffectFallItem::Draw past = d;
        past.source = QRect(40, 0, 24, 16);
        QVERIFY(!EffectFallItem::drawDirectly(&p, {past}));
        // Nor a piece seen in perspective: the loop maps pieces by affine maps only.
        EffectFallItem::Draw tilted = d;
        tilted.at = QTransform(1, 0, 0.002, 0, 1, 0, 30, 30, 1);
        QVERIFY(!EffectFallItem::drawDirectly(&p, {tilted}));
        QVERIFY(qAlpha(turned.pixel(11, 41)) > 0); // (30, 30) turned by 30 degrees
        QVERIFY(qAlpha(pixmap.toImage().pixel(30, 30)) > 0);
    }
    void fallLooksAsDrawnPlainly_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("side");
        QTest::newRow("petals in a small box") << "petals" << 240;
        QTest::newRow("diamonds in a small box") << "diamonds" << 240;
        QTest::newRow("petals in a large box") << "petals" << 600;
        QTest::newRow("diamonds in a large box") << "diamonds" << 600;
    }
    void fallLooksAsDrawnPlainly()
    {
        QFETCH(QString, kind);
        QFETCH(int, side);
        EffectRandom::shared().seed(7);
        OpenFall item;
        item.setKind(kind);
        item.setSize(QSizeF(side, side));
        item.componentComplete();
        QVERIFY(item.model());
        for (int frame = 0; frame < 80; ++frame) // well into the box
            item.model()->step();
        QImage drawn(side, side, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        item.paint(&painter);
        painter.end();
        const QImage plain = plainlyDrawn(item);
        QVERIFY(meanAlpha(plain) > 2); // there is a fall to compare (small, soft pieces)
        // Relative to how much of the box the pieces cover: resampling stays under 0.06, each
        // petal drawn from its neighbouring frame already gives 0.3.
        const double diff = meanDifference(drawn, plain) / meanAlpha(plain);
        QVERIFY2(diff < 0.2, qPrintable(QString::number(diff)));
        QVERIFY(std::fabs(meanAlpha(drawn) - meanAlpha(plain)) < 0.1 * meanAlpha(plain));
    }
};

QTEST_MAIN(TestVideoEffects)
#include "test_video_effects.moc"
