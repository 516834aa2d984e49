/*
 * Checks how pictures are loaded, shared, cached, retried and drawn, with a loopback server as the
 * network and a virtual clock as the time. A request goes through BitmapLoaderManager::load with
 * an owner object and a callback; short texts are drawn as letter pictures at once, addresses go
 * over HTTP and answer later from the event loop. Network traffic runs in real time while retries
 * and cache sweeps move only with Timers::advance, so a test has to let the sockets finish before
 * it moves the clock. The loader and the timers are static state, which init() and cleanup() reset
 * around each test.
 */
#include "httpfixture.h"
#include "platform/clock/timers.h"
#include "platform/picture/picturedecoder.h"
#include "ui/bitmapitems.h"
#include "ui/bitmaploadermanager.h"

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QGuiApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

namespace {

// Encodes a picture of one colour in memory. The ARGB format keeps the alpha channel, so a
// transparent fill is still transparent after the PNG round trip.
QByteArray png(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return out;
}

// Collects what one requester receives.
struct Requester : QObject
{
    QList<QImage> got;
    // The callback captures this, so it must not run after the Requester is gone. Passing the
    // Requester to load as the owner is what lets the loader drop the callback in time.
    BitmapCallback cb()
    {
        return [this](const QImage& img) { got << img; };
    }
};

// Records the address of every request it is asked for.
class RecordingNam : public QNetworkAccessManager
{
public:
    QList<QUrl> asked;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& req, QIODevice* data) override
    {
        // Only notes the address; the base class still sends the request, so the loader sees
        // ordinary network behaviour.
        asked << req.url();
        return QNetworkAccessManager::createRequest(op, req, data);
    }
};

} // namespace

class TestBitmapLoader : public QObject
{
    Q_OBJECT
private slots:
    // The server object lives as long as the test class, so its replies and counts must be emptied
    // here or hits from one test would add to the next.
    void init()
    {
        Timers::reset();
        Timers::setVirtual(true);
        BitmapLoaderManager::reset();
        server.replies.clear();
        server.counts.clear();
    }
    void cleanup()
    {
        BitmapLoaderManager::reset();
        Timers::reset();
    }

    void oneLoadForManyRequesters()
    {
        server.set("/a.png", {200, png(40, 20, Qt::red)});
        QList<Requester*> reqs;
        for (int i = 0; i < 10; ++i) {
            reqs << new Requester;
            const QString url = server.url("/a.png");
            BitmapLoaderManager::load(url, reqs.last(), reqs.last()->cb());
        }
        // The event loop has not run yet, so the load is still open and all ten requests must have
        // joined it.
        QCOMPARE(BitmapLoaderManager::loadingCount(), 1);
        QTRY_VERIFY(reqs.last()->got.size() == 1);
        QCOMPARE(server.hits("/a.png"), 1);
        for (Requester* r : reqs) {
            QCOMPARE(r->got.size(), 1);
            QCOMPARE(r->got.first().size(), QSize(40, 20)); // not cropped
            // Equal cache keys mean that the requesters share one set of pixels, not just ten
            // equal copies.
            QVERIFY(r->got.first().cacheKey() == reqs.first()->got.first().cacheKey());
        }
        // From the cache now: at once, before load returns, and no new request.
        Requester late;
        // The last argument asks for the square avatar crop. It is applied when a picture is
        // loaded, not when it is read from the cache, hence the 40 x 20 below.
        BitmapLoaderManager::load(server.url("/a.png"), &late, late.cb(), true);
        QCOMPARE(late.got.size(), 1);
        QCOMPARE(late.got.first().size(), QSize(40, 20)); // cached uncropped stays uncropped
        QCOMPARE(server.hits("/a.png"), 1);
        qDeleteAll(reqs);
    }

    void httpsIsFetchedOverHttps()
    {
        RecordingNam nam;
        BitmapLoaderManager::setNetworkAccessManager(&nam);
        Requester a, b;
        // The https address comes first and opens the load; the http one has the same key and
        // joins it. The request must go out with the scheme that was asked for, not with the http
        // of the key.
        BitmapLoaderManager::load("https://pictures.invalid/photo_of_someone.png", &a, a.cb());
        BitmapLoaderManager::load("http://pictures.invalid/photo_of_someone.png", &b, b.cb());
        QCOMPARE(BitmapLoaderManager::loadingCount(), 1); // one key, one load
        QCOMPARE(nam.asked.size(), 1);
        QCOMPARE(nam.asked.first().scheme(), QString("https"));
        // The order matters: the loader drops its open load first, then lets go of nam, which is
        // destroyed at the end of this function.
        BitmapLoaderManager::reset();
        BitmapLoaderManager::setNetworkAccessManager(nullptr);
    }

    // A leading https becomes http, so both forms of an address share one cache entry. A second
    // https further inside the text stays as it is.
    void keyDropsTheSchemeOnly()
    {
        QCOMPARE(BitmapLoaderManager::keyOf("https://h.example/p.png"), QString("http://h.example/p.png"));
        QCOMPARE(BitmapLoaderManager::keyOf("http://h.example/p.png"), QString("http://h.example/p.png"));
        QCOMPARE(BitmapLoaderManager::keyOf("https://a/https://b"), QString("http://a/https://b"));
    }

    void letterKeys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("letter");
        QTest::newRow("short nick") << "Masha" << true;
        QTest::newRow("short http") << "http://a.b/c" << true; // 12 characters
        QTest::newRow("long nick") << "a rather long nickname" << true;
        QTest::newRow("address") << "http://example.org/p.png" << false;
    }
    void letterKeys()
    {
        QFETCH(QString, text);
        QFETCH(bool, letter);
        QCOMPARE(BitmapLoaderManager::isLetterKey(BitmapLoaderManager::keyOf(text)), letter);
        // Letter pictures need no network: the callback runs before load returns, and no loader is
        // left open.
        if (letter) {
            Requester r;
            BitmapLoaderManager::load(text, &r, r.cb(), true);
            QCOMPARE(r.got.size(), 1); // drawn at once
            QCOMPARE(r.got.first().size(), QSize(100, 100));
            QCOMPARE(BitmapLoaderManager::loadingCount(), 0);
        }
    }

    void letterPicture_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<int>("hue");
        // "Zed": 90 + 101 + 100 = 291
        QTest::newRow("sum 291") << "Zed"
                                 << "Z" << 291;
        // 414 = 'i'(105) + 'i'(105) + 'f'(102) + 'f'(102)
        QTest::newRow("sum 414") << "iiff"
                                 << "I" << 54;
        // 360 = 'x'(120) * 3
        QTest::newRow("sum 360") << "xxx"
                                 << "X" << 0;
        // The sum runs over UTF-16 codes, not bytes: 1102 + 1083 + 1103 = 3288, and 3288 % 360 =
        // 48. The letter is upper-cased beyond Latin as well.
        QTest::newRow("cyrillic") << QString::fromUtf8("юля") << QString::fromUtf8("Ю")
                                  << int((0x44E + 0x43B + 0x44F) % 360);
    }
    // The hue is the sum of the character codes modulo 360, so "iiff" with 414 gives 54 and "xxx"
    // with exactly 360 wraps to 0.
    void letterPicture()
    {
        QFETCH(QString, text);
        QFETCH(QString, letter);
        QFETCH(int, hue);
        QCOMPARE(AvatarGenerator::letterOf(text), letter);
        QCOMPARE(AvatarGenerator::hueOf(text), hue);
        const QImage img = AvatarGenerator::generate(text, 100, 100);
        // A pixel near the corner lies outside the letter and shows the plain background.
        const QColor corner = img.pixelColor(1, 1);
        const QColor expected = QColor::fromHsvF(hue / 360.0, 0.6, 0.8);
        // A difference of 1 per channel is allowed for rounding the colour to 8 bits.
        QVERIFY(qAbs(corner.red() - expected.red()) <= 1);
        QVERIFY(qAbs(corner.green() - expected.green()) <= 1);
        QVERIFY(qAbs(corner.blue() - expected.blue()) <= 1);
        // The white letter sits in the middle.
        int white = 0;
        // Counts nearly white pixels in the middle 40 x 40 square. More than 40 out of 1600 is
        // enough to prove a letter without depending on the exact shape of the font.
        for (int y = 30; y < 70; ++y)
            for (int x = 30; x < 70; ++x)
                white += img.pixelColor(x, y).lightness() > 240;
        QVERIFY2(white > 40, qPrintable(QString::number(white)));
        // Same text, same picture; the colour depends on every character.
        QCOMPARE(AvatarGenerator::generate(text, 100, 100), img);
        // One more "a" adds 97 to the sum: for "Zed" the hue goes from 291 to 388 % 360 = 28.
        QVERIFY(AvatarGenerator::colorOf(text + "a") != AvatarGenerator::colorOf(text));
    }

    void avatarCropCoversTheSquare()
    {
        // 200 x 100: red left half, blue right half; the crop keeps the middle 100 x 100.
        QImage src(200, 100, QImage::Format_RGB32);
        src.fill(Qt::red);
        for (int y = 0; y < 100; ++y)
            for (int x = 100; x < 200; ++x)
                src.setPixelColor(x, y, Qt::blue);
        QByteArray body;
        QBuffer b(&body);
        b.open(QIODevice::WriteOnly);
        src.save(&b, "PNG");
        server.set("/wide.png", {200, body});
        server.set("/clear.png", {200, png(10, 10, Qt::transparent)});
        Requester r, t;
        BitmapLoaderManager::load(server.url("/wide.png"), &r, r.cb(), true);
        BitmapLoaderManager::load(server.url("/clear.png"), &t, t.cb(), true);
        QTRY_COMPARE(r.got.size(), 1);
        QTRY_COMPARE(t.got.size(), 1);
        const QImage img = r.got.first();
        QCOMPARE(img.size(), QSize(100, 100));
        // The crop starts at source column 50, so column 10 comes from 60 in the red half and
        // column 90 from 140 in the blue half.
        QCOMPARE(img.pixelColor(10, 50), QColor(Qt::red));
        QCOMPARE(img.pixelColor(90, 50), QColor(Qt::blue));
        QCOMPARE(t.got.first().pixelColor(5, 5), QColor(Qt::white)); // opaque, white under clear
    }

    // Requests are matched by key and owner. The https and http forms of the address name the same
    // load, so a can be withdrawn through the form it did not ask with, and b, asking in both
    // forms, still gets one answer.
    void unloadWithdrawsOnlyThatRequester()
    {
        server.set("/u.png", {200, png(8, 8, Qt::green)});
        Requester a, b;
        BitmapLoaderManager::load(server.url("/u.png"), &a, a.cb());
        BitmapLoaderManager::load(server.url("/u.png", "https"), &b, b.cb());
        BitmapLoaderManager::load(server.url("/u.png"), &b, b.cb()); // already waiting
        BitmapLoaderManager::unload(server.url("/u.png", "https"), &a);
        QTRY_COMPARE(b.got.size(), 1);
        // Gives a wrong second answer, or one to the withdrawn requester, time to arrive before
        // the counts are checked.
        QTest::qWait(20);
        QVERIFY(a.got.isEmpty());
        QCOMPARE(b.got.size(), 1);
        QVERIFY(!BitmapLoaderManager::cached(server.url("/u.png")).isNull());
    }

    void destroyedRequesterIsNotCalled()
    {
        server.set("/d.png", {200, png(8, 8, Qt::green)});
        bool called = false;
        auto* gone = new QObject;
        BitmapLoaderManager::load(server.url("/d.png"), gone, [&](const QImage&) { called = true; });
        delete gone;
        Requester r;
        // Waits for the same address, so once r has its picture the callback of the deleted object
        // has had its chance to run.
        BitmapLoaderManager::load(server.url("/d.png"), &r, r.cb());
        QTRY_COMPARE(r.got.size(), 1);
        QVERIFY(!called);
    }

    // A failed load is repeated after 2, 4 and 6 seconds, which makes four requests in all. Each
    // round stops 1 ms short of the wait to show that nothing is sent early, then adds the last
    // millisecond; the next round sees the new hit.
    void retriesAfterTwoFourAndSixSeconds()
    {
        server.set("/r.png", {503, "busy", "text/plain"});
        Requester r;
        BitmapLoaderManager::load(server.url("/r.png"), &r, r.cb());
        const qint64 waits[] = {2000, 4000, 6000};
        for (int i = 0; i < 3; ++i) {
            QTRY_COMPARE(server.hits("/r.png"), i + 1);
            // The retry timer exists only after the failed answer has been handled. Advancing the
            // virtual clock before that would spend the time with no retry scheduled, and the
            // round would hang.
            QTRY_VERIFY(Timers::pendingCount() >= 2); // the sweep and the retry
            Timers::advance(waits[i] - 1);
            // Sockets need real time even though the clock is virtual; an early request would show
            // up in these 30 ms.
            QTest::qWait(30);
            QCOMPARE(server.hits("/r.png"), i + 1);
            // A request in the meantime joins the same loader.
            Requester joiner;
            BitmapLoaderManager::load(server.url("/r.png"), &joiner, joiner.cb());
            // The joiner leaves before its scope ends. Neither its joining nor its leaving may
            // start a request or shorten the wait.
            BitmapLoaderManager::unload(server.url("/r.png"), &joiner);
            Timers::advance(1);
        }
        QTRY_COMPARE(server.hits("/r.png"), 4);
        // The fourth failure gives up and tells the requester.
        QTRY_COMPARE(r.got.size(), 1);
        // A null image is how the loader reports failure; the callback is called for failures too.
        QVERIFY(r.got.first().isNull());
        QCOMPARE(BitmapLoaderManager::loadingCount(), 0);
        Timers::advance(60000);
        QTest::qWait(30);
        QCOMPARE(server.hits("/r.png"), 4);
    }

    void recoversOnARetry()
    {
        server.set("/late.png", {500, "", "text/plain"});
        Requester r;
        BitmapLoaderManager::load(server.url("/late.png"), &r, r.cb());
        QTRY_COMPARE(server.hits("/late.png"), 1);
        QTRY_VERIFY(Timers::pendingCount() >= 2);
        // The reply is swapped while the retry is still waiting, so the second request finds a
        // good picture after 2000 ms.
        server.set("/late.png", {200, png(8, 8, Qt::blue)});
        Timers::advance(2000);
        QTRY_COMPARE(r.got.size(), 1);
        QVERIFY(!r.got.first().isNull());
    }

    void contentThatIsNoPicture()
    {
        server.set("/bad.png", {200, "definitely not a picture", "image/png"});
        Requester r;
        BitmapLoaderManager::load(server.url("/bad.png"), &r, r.cb());
        // The clock is not advanced here, so a null image can only arrive because undecodable
        // content is reported at once instead of going through the retries.
        QTRY_COMPARE(r.got.size(), 1);
        QVERIFY(r.got.first().isNull());
        QVERIFY(BitmapLoaderManager::cached(server.url("/bad.png")).isNull());
        // Not cached: the next request goes to the network again, at once.
        Requester again;
        BitmapLoaderManager::load(server.url("/bad.png"), &again, again.cb());
        QTRY_COMPARE(server.hits("/bad.png"), 2);
    }

    // A sweep drops pictures that were last used more than 60000 ms ago. Only load counts as a
    // use: if the cached() check at 120000 renewed the entry, it would be exactly 60000 ms old at
    // 180000 and would stay.
    void sweepDropsUnusedPictures()
    {
        Requester r;
        BitmapLoaderManager::load("Masha", &r, r.cb());
        QVERIFY(!BitmapLoaderManager::cached("Masha").isNull());
        Timers::advance(60000); // stored exactly 60000 ms ago: kept
        QVERIFY(!BitmapLoaderManager::cached("Masha").isNull());
        Timers::advance(30000);
        BitmapLoaderManager::load("Masha", &r, r.cb()); // a use renews it
        Timers::advance(30000); // sweep at 120000: 30000 old
        QVERIFY(!BitmapLoaderManager::cached("Masha").isNull());
        Timers::advance(60000); // sweep at 180000: 90000 old
        QVERIFY(BitmapLoaderManager::cached("Masha").isNull());
    }

    // Pictures beyond the decoding limits, and GIFs of whatever size, come back as null images.
    // The PNG is one pixel wider than the limit but only 2 high with one bit per pixel, so
    // building it costs little memory.
    void oversizedPicturesAreRefused()
    {
        // The header claims a picture far beyond the decoding limit.
        QImage big(picture::Limits::picture().maxSide + 1, 2, QImage::Format_Mono);
        big.fill(0);
        QByteArray body;
        QBuffer b(&body);
        b.open(QIODevice::WriteOnly);
        big.save(&b, "PNG");
        server.set("/big.png", {200, body});
        Requester r;
        BitmapLoaderManager::load(server.url("/big.png"), &r, r.cb());
        QTRY_COMPARE(r.got.size(), 1);
        QVERIFY(r.got.first().isNull());
        // A GIF whose frame outgrows its 1 x 1 screen (it decoded to hundreds of MB): no GIF
        // is read at all.
        QFile gif(ZT_SOURCE_DIR "/tests/fuzz/picture/corpus/gif_frame_outgrows_screen.gif");
        // Stops here if the corpus file cannot be read; an empty body would also give a null image
        // and the check below would prove nothing.
        QVERIFY(gif.open(QIODevice::ReadOnly));
        server.set("/frame.gif", {200, gif.readAll(), "image/gif"});
        Requester g;
        BitmapLoaderManager::load(server.url("/frame.gif"), &g, g.cb());
        QTRY_COMPARE(g.got.size(), 1);
        QVERIFY(g.got.first().isNull());
    }

    void imageSimpleFollowsItsAddress()
    {
        server.set("/one.png", {200, png(4, 4, Qt::red)});
        server.set("/two.png", {200, png(6, 6, Qt::blue)});
        ImageSimple img;
        img.setUrl(server.url("/one.png"));
        img.setUrl(server.url("/two.png")); // the first answer must not win
        QTRY_VERIFY(img.hasImage());
        // Leaves time for a late answer to the first address, which must not replace the 6 x 6
        // picture of the second.
        QTest::qWait(30);
        QCOMPARE(img.image().size(), QSize(6, 6));
        // An empty address clears the picture at once, without a load.
        img.setUrl(QString());
        QVERIFY(!img.hasImage());
    }

    void nineSlices_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<qreal>>("sourceCols");
        QTest::addColumn<QList<qreal>>("targetCols");
        QTest::newRow("wider") << 30 << QList<qreal>{4, 2, 4} << QList<qreal>{4, 22, 4};
        QTest::newRow("same") << 10 << QList<qreal>{4, 2, 4} << QList<qreal>{4, 2, 4};
        QTest::newRow("too narrow: no middle") << 7 << QList<qreal>{4, 4} << QList<qreal>{4, 4};
    }
    // Each border takes one pixel of the grid with it, so a grid of 3 + 4 + 3 is cut as 4 + 2 + 4.
    // The borders keep their size and the middle takes the rest: 30 - 8 = 22. At width 7 there is
    // no room for two borders of 4, so the middle is left out and the borders are not shrunk.
    void nineSlices()
    {
        QFETCH(int, width);
        QFETCH(QList<qreal>, sourceCols);
        QFETCH(QList<qreal>, targetCols);
        // 10 x 10 bitmap, grid left 3 width 4 (and the same vertically); target height 10.
        const auto slices = ScaleBitmap::slices(QSizeF(10, 10), QRect(3, 3, 4, 4), width, 10);
        QList<qreal> src, dst;
        for (const auto& s : slices) {
            // One slice per column starts at the top of the bitmap, so this filter lists the
            // column widths from left to right.
            if (s.source.top() == 0) { // first row of each column
                src << s.source.width();
                dst << s.target.width();
            }
        }
        QCOMPARE(src, sourceCols);
        QCOMPARE(dst, targetCols);
        // Corners keep their size.
        QCOMPARE(slices.first().target.size(), QSizeF(4, 4));
        // Offset of an outer rectangle shifts every slice.
        const auto shifted = ScaleBitmap::slices(QSizeF(10, 10), QRect(3, 3, 4, 4), width, 10, QPointF(-2, -5));
        QCOMPARE(shifted.first().target.topLeft(), QPointF(-2, -5));
    }

private:
    HttpFixture server;
};

QTEST_MAIN(TestBitmapLoader)
#include "test_bitmaploader.moc"
