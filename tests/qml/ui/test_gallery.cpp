// Renders the kit's gallery page offscreen and saves it to ZT_SCREENS_DIR.
#include "core/serverstate.h"
#include "../../unit/ui/httpfixture.h"
#include "userfixture.h"

#include "support/qmlfixture.h"

#include "platform/clock/frameclock.h"
#include "platform/clock/timers.h"
#include "ui/bitmaploadermanager.h"
#include "ui/equalizer.h"
#include "ui/tooltip.h"
#include "ui/uicontext.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <cmath>

Q_IMPORT_QML_PLUGIN(ZT_UiPlugin)
Q_IMPORT_QML_PLUGIN(ZT_UtilsPlugin)

namespace {

// A made-up photo: a soft gradient with a round "face".
QByteArray photo(QColor a, QColor b)
{
    // The pixels start out undefined; the gradient fill below covers the whole image, so none of
    // them reach the PNG.
    QImage img(160, 200, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 160, 200);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(img.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(255, 224, 196));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(45, 45, 70, 80));
    p.setBrush(a.darker(160));
    // This circle runs from y 135 to 235 in an image 200 high, so only its upper part shows below
    // the face.
    p.drawEllipse(QRectF(30, 135, 100, 100));
    // Painting has to end before the image is saved, while the painter no longer holds it.
    p.end();
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return out;
}

} // namespace

// One long test whose order matters: the users, roles and loader are ready before the page is
// shown, and the bars, pictures and tooltip are settled before the screenshot.
class TestGallery : public QObject
{
    Q_OBJECT
private slots:
    void gallery()
    {
        zt::test::QmlFixture fx;

        HttpFixture server;
        server.set("/p/anna.png", {200, photo(QColor(0x5B8DEF), QColor(0x9B6BDF))});
        server.set("/p/oleg.png", {200, photo(QColor(0x3FB68B), QColor(0x2A7F9E))});
        server.set("/p/kira.png", {200, photo(QColor(0xF2994A), QColor(0xEB5757))});
        server.set("/p/ivan.png", {200, photo(QColor(0x6C757D), QColor(0x343A40))});

        QList<UserFixture*> users;
        auto add = [&](const char* id, const char* nick, bool online, const char* icon, const QString& avatar) {
            auto* u = new UserFixture(id, QString::fromUtf8(nick), online, icon, this);
            // An empty address leaves the avatar the fixture object came with, so some of the
            // users have no picture to fetch.
            if (!avatar.isEmpty())
                u->avatar = avatar;
            users << u;
            return u;
        };
        add("anna", "Anna Petrova", true, "fame_11", server.url("/p/anna.png"));
        add("oleg", "Oleg", false, "fame_5", server.url("/p/oleg.png"));
        add("queen", "Kira the Queen", true, "fame_13", server.url("/p/kira.png"));
        add("king", "Ivan Grozny", true, "fame_12", server.url("/p/ivan.png"));
        add("sheriff", "Sheriff Bill", true, "fame_8", QString());
        add("moder", "Marina", false, "fame_6", QString());
        UserFixture* anon = add("anon", "Hidden", true, "fame_2", QString());
        anon->isAnonim = true;
        users[0]->isPro = true;
        add("u7", "Дмитрий", true, "fame_1", QString());
        add("u8", "zoe", false, "fame_0", QString());

        // Roles are matched by id, so these names have to agree with the ids added above.
        ServerState::instance()->setRoles("queen", "king", {{"sheriff", 102}, {"moder", 101}});
        // The callback is kept beyond this statement, so it copies the list of pointers instead of
        // referring to the local. For an unknown id it never calls done.
        UiContext::setUserLoader([users](const QString& id, QObject*, std::function<void(QObject*)> done) {
            for (UserFixture* u : users)
                if (u->id == id)
                    return done(u);
        });

        QVariantList list;
        for (UserFixture* u : users)
            list << QVariant::fromValue<QObject*>(u);
        // Must be set before the page is loaded, since the page's bindings look the name up as it
        // is created.
        fx.engine()->rootContext()->setContextProperty("galleryUsers", list);
        QVERIFY(fx.show(QUrl::fromLocalFile(QStringLiteral(ZT_SOURCE_DIR "/tests/qml/ui/Gallery.qml")), {1440, 1000}));
        QVERIFY(fx.exposed());
        QQuickView& view = *fx.view();

        // The bars play a chord; the spectrum is eased over a few frames.
        auto* bars = qobject_cast<BandEqualizer*>(fx.find("bars"));
        QVERIFY(bars);
        SampleRing ring(8192);
        // Interleaved stereo: frame i fills slots 2i and 2i + 1, so 8192 frames need 16384 floats,
        // about 0.19 s at 44100 Hz.
        std::vector<float> chord(2 * 8192);
        for (int i = 0; i < 8192; ++i) {
            const double t = i / 44100.0;
            // The four amplitudes add up to 0.8, so the left channel stays within ±0.8 and the
            // right, at 0.8 of it, within ±0.64; neither can clip at 1.
            const float v = float(0.3 * std::sin(2 * M_PI * 220 * t) + 0.25 * std::sin(2 * M_PI * 660 * t)
                                  + 0.15 * std::sin(2 * M_PI * 1320 * t) + 0.1 * std::sin(2 * M_PI * 2100 * t));
            chord[size_t(i) * 2] = v;
            chord[size_t(i) * 2 + 1] = v * 0.8f;
        }
        ring.push(chord.data(), 8192);
        bars->equalizer()->setSound(&ring);
        for (int i = 0; i < 24; ++i) {
            // The ring is emptied and refilled with the same chord before each tick, so the eased
            // bars move towards one fixed spectrum.
            ring.clear();
            ring.push(chord.data(), 8192);
            FrameClock::instance()->tick();
        }

        // Pictures come from the loopback server; let them arrive.
        QTRY_VERIFY_WITH_TIMEOUT(BitmapLoaderManager::loadingCount() == 0, 30000);
        // A count of zero says that loading is over, not that the pictures are drawn; this leaves
        // time for some frames.
        QTest::qWait(300);

        // Hover the over looks, and show the tooltip where it belongs.
        QQuickItem* hoverTab = fx.find("hoverTab");
        QQuickItem* tipTarget = fx.find("tipTarget");
        QVERIFY(hoverTab && tipTarget);
        // Switched before the pointer moves, so that the tooltip's delay starts on the virtual
        // clock and the 500 ms step below completes it without a real wait.
        Timers::setVirtual(true);
        QTest::mouseMove(&view, zt::test::QmlFixture::centre(tipTarget));
        Timers::advance(500);
        // Real time again, for the tooltip to be laid out and painted before the grab.
        QTest::qWait(100);

        QVERIFY(!view.grabWindow().isNull());
        QVERIFY(fx.screenshot("ui_kit_gallery"));
        ToolTipManager::instance()->reset();
        Timers::reset();
    }
};

QTEST_MAIN(TestGallery)
#include "test_gallery.moc"
