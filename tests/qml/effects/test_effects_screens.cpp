// The enchantment and video-effect popups as the client shows them, each photographed once it
// shows its texts and its pictures, and a room's box under each of the six video effects.

#include "zt_qml_imports.h"

#include "app/layout/popup/ztpopuper.h"
#include "app/navigator/popupnavigator.h"
#include "core/ztconfig.h"
#include "effects/effectcallbacks.h"
#include "effects/effectpopups.h"
#include "effects/effectstable.h"
#include "platform/clock/frameclock.h"
#include "support/clientfixture.h"
#include "support/qmlfixture.h"
#include "support/quickitems.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>
#include <memory>

using namespace zt::test;

// Each test gets a new client with the same two users and prices from init, builds its own view
// through layer() or by hand, and leaves the tear-down to cleanup. Nothing is carried from one
// test to the next in the members, so the tests can run singly or in another order.
class TestEffectsScreens : public QObject
{
    Q_OBJECT
    ClientFixture client;
    // Null until a test builds its view, which is why cleanup asks before it reads the warnings.
    std::unique_ptr<QmlFixture> fx;
    // Belongs to the user pool, not to this class, and is fetched again for each test.
    ZTUser* ann = nullptr;

    // Gives the item time to turn up, so it suits things that load late. For something that should
    // be absent use fx->find, which does not spend that time.
    QQuickItem* item(const QString& name) const { return fx->findWithin(name, 3000); }
    QString text(const QString& name) const { return itemText(item(name)); }
    // True when the item's area of the window holds a drawn picture: pixels unlike the
    // colour at its corner (the ground it stands on).
    bool showsPicture(QQuickItem* i) const
    {
        // A missing item gives false, so a failed lookup shows up as a failed check and not as a
        // crash.
        if (!i)
            return false;
        const QImage all = fx->window()->grabWindow();
        const qreal dpr = fx->window()->effectiveDevicePixelRatio();
        const QRectF r = i->mapRectToScene(QRectF(0, 0, i->width(), i->height()));
        const QImage part = all.copy(QRectF(r.topLeft() * dpr, r.size() * dpr).toRect());
        if (part.isNull())
            return false;
        // The ground is taken from the item's top left pixel, so an even tint over the whole area
        // does not count as a picture; something must differ from that corner.
        const QColor ground = part.pixelColor(0, 0);
        int unlike = 0;
        for (int y = 0; y < part.height(); y += 2)
            for (int x = 0; x < part.width(); x += 2) {
                const QColor c = part.pixelColor(x, y);
                // The three channel differences are added up. Differences of 37, 20 and 8 make 65
                // and count; 7, 10 and 8 make 25 and are taken for noise.
                unlike += qAbs(c.red() - ground.red()) + qAbs(c.green() - ground.green()) + qAbs(c.blue() - ground.blue())
                          > 60;
            }
        // The loops look at one pixel in four, so times 4 estimates the full count, which must
        // pass half a percent of the area. For 100 by 100 pixels the bar is 50: 13 samples give 52
        // and pass, 12 give 48 and do not.
        return unlike * 4 > part.width() * part.height() / 200;
    }
    void shot(const QString& name) { QVERIFY(fx->screenshot(name, 150)); }
    // A QVERIFY that fails inside a helper marks the test as failed but returns from the helper
    // alone, not from the test that called it.
    void layer()
    {
        fx = QmlFixture::popupLayer(900, 700);
        QVERIFY(fx);
    }

private slots:
    void init()
    {
        // Real time, because the tests wait with qWait for pictures and animations to get under
        // way.
        client.prepare({.virtualTime = false, .emptyStore = true, .resetTexts = false, .settingsFile = {}});
        QVERIFY(QmlFixture::loadTexts());
        client.make();
        ZTUserMe* me = client.zt->me;
        // The number is padded with zeros to 31 digits, so the id is "u", thirty zeros and a 1, 32
        // characters in all. Ann's differs in the last digit.
        me->setId(QString("u%1").arg(1, 31, 10, QChar('0')));
        me->setNick("Nora");
        me->setIsFullInfo(true);
        client.zt->config->setSessionId("sess-1");
        client.zt->setCurrentState(ZT::NORMAL);
        // The pool is the link between an id and this object: clearPopup hands over just the id,
        // and the popup has to come up with the nick set here.
        ann = PoolUsers::getUserById(QString("u%1").arg(2, 31, 10, QChar('0')));
        ann->setNick("Ann");
        ann->setIsFullInfo(true);
        // Times are in milliseconds, while the popups show seconds: 120000 appears as 120 in
        // buyPopup and 60000 as 60 in clearPopup. The last entry carries the "moder" flag and must
        // stay out of the list offered to an ordinary user.
        client.zt->effectsTable->importFromFMS({{"effect_1", QVariantMap{{"price", 50}, {"time", 60000}}},
                                                {"effect_2", QVariantMap{{"price", 100}, {"time", 120000}}},
                                                {"effect_3", QVariantMap{{"price", 200}, {"time", 300000}}},
                                                {"effect_4", QVariantMap{{"price", 300}, {"time", 300000}}},
                                                {"effect_5", QVariantMap{{"price", 500}, {"time", 600000}}},
                                                {"effect_6", QVariantMap{{"price", 1000}, {"time", 600000}}},
                                                {"effect_7", QVariantMap{{"price", 0}, {"time", 300000}, {"moder", true}}}});
        FrameClock::instance()->start(30);
    }
    void cleanup()
    {
        // Read before the fixture is dropped, since the fixture holds the warnings.
        if (fx)
            QVERIFY2(fx->qmlWarnings().isEmpty(), qPrintable(fx->qmlWarnings().join('\n')));
        // The popups go while their view is still there, then the view, then the client whose
        // objects the view was showing.
        client.zt->popuper->hideAll();
        fx.reset();
        client.resetClient();
    }

    void enchantmentList()
    {
        layer();
        // The user travels inside a QVariant as a plain QObject pointer, the form in which the
        // navigator's parameters are given here by name.
        PopUpNavigator::open("PopUpEffects", {{"user", QVariant::fromValue<QObject*>(ann)}});
        QVERIFY(qobject_cast<PopUpEffects*>(client.zt->popuper->currentPopup()));
        const QStringList ids{"effect_1", "effect_2", "effect_3", "effect_4", "effect_5", "effect_6"};
        // Waiting for the last tile comes first: once it is there the list has been filled, and
        // the absence of the seventh on the next line means something.
        QVERIFY(item("effectItem_effect_6"));
        QVERIFY(!fx->find("effectItem_effect_7")); // the sheriffs' rooster
        QTest::qWait(300);
        for (const QString& id : ids) {
            QQuickItem* tile = item("effectItem_" + id);
            QVERIFY(tile);
            EffectSlot* kind = client.zt->effectsTable->getSlot(id);
            // The lookups start from the tile because the same object names repeat in each of
            // them; a search from the window could return another tile's label.
            QCOMPARE(QmlFixture::find(tile, "effectName")->property("text").toString(), kind->baseTitle());
            QCOMPARE(QmlFixture::find(tile, "effectPrice")->property("text").toString(), QString::number(kind->price()));
            QVERIFY2(showsPicture(QmlFixture::find(tile, "effectPicture")), qPrintable(id));
        }
        QCOMPARE(text("effectName"), Str::getBase("effects_frog"));
        shot("effects_list");
    }

    void buyPopup()
    {
        layer();
        ann->setIsPro(true);
        // Built by hand so that the user and the effect are set before show(), and the view finds
        // both in place when it is created. The popup layer is its parent.
        auto* buy = new PopUpBuyEffect(client.zt->popuper);
        buy->setUserObject(ann);
        buy->setEffect(client.zt->effectsTable->getSlot("effect_2"));
        client.zt->popuper->show(buy);
        QCOMPARE(text("buyEffectTarget"), Str::getBase("effects_cast_on_p", {"Ann"}));
        QCOMPARE(text("buyEffectDescr"), Str::getBase("effects_descr_cow"));
        QCOMPARE(text("buyEffectTime"), Str::getBase("effects_lasts_p", {120}));
        QCOMPARE(item("buy")->property("price").toString(), QString("1000")); // ten times on a PRO target
        QTest::qWait(300);
        QVERIFY(showsPicture(item("buyEffectPicture")));
        shot("effects_buy");
    }

    void clearPopup()
    {
        layer();
        EffectCallbacks callbacks;
        // Plays the server's part: the enchantment starts through the same callback object that
        // ends it below, and the popup opened next has to find it already running.
        callbacks.startEffect(QVariantMap{{"type", "effect_1"}, {"from", ann->id()}});
        PopUpNavigator::open("PopUpClearEffect");
        QVERIFY(qobject_cast<PopUpClearEffect*>(client.zt->popuper->currentPopup()));
        QCOMPARE(text("clearTitle"), Str::getBase("turn_you_to", {Str::getBase("effects_to_frog"), 60}));
        // Half of the 50 that effect_1 costs in the table set up by init.
        QCOMPARE(item("clearButton")->property("price").toString(), QString("25"));
        QQuickItem* nick = item("clearCasterNick");
        QVERIFY(nick);
        QCOMPARE(QmlFixture::find(nick, "label")->property("text").toString(), QString("Ann"));
        QTest::qWait(300);
        QVERIFY(showsPicture(item("clearCat")));
        shot("effects_clear");
        // The end of the enchantment closes it.
        callbacks.endEffect(QVariantMap{{"type", "effect_1"}, {"from", ann->id()}});
        // Nothing here hides the popup, so its going is the answer to endEffect. The wait allows
        // for a closing that needs the event loop.
        QTRY_VERIFY(!client.zt->popuper->currentPopup());
    }

    void videoEffectsMenu()
    {
        layer();
        ann->setIsPro(true);
        PopUpNavigator::open("PopUpVideoEffects", {{"user", QVariant::fromValue<QObject*>(ann)}});
        QVERIFY(qobject_cast<PopUpVideoEffects*>(client.zt->popuper->currentPopup()));
        // One name serves for three things: the tile's object name, the key of its title text and
        // the failure message. The prices are those shown for a PRO target.
        const QList<QPair<QString, QString>> tiles{{"tomato", "2000"}, {"petals", "80"}, {"diamonds", "2800"},
                                                   {"snow", "500"},    {"kiss", "150"},  {"noLight", "12000"}};
        QVERIFY(item("tile_noLight"));
        QTest::qWait(300);
        for (const auto& [name, price] : tiles) {
            QQuickItem* tile = item("tile_" + name);
            QVERIFY(tile);
            QCOMPARE(tile->property("price").toString(), price);
            // Despite its name, the item "coinsAmount" holds the effect's title; the price was
            // read from the tile's own property above.
            QCOMPARE(QmlFixture::find(tile, "coinsAmount")->property("text").toString(), Str::getBase("effect_name_" + name));
            QVERIFY2(showsPicture(QmlFixture::find(tile, "tilePicture")), qPrintable(name));
        }
        shot("effects_video_menu");
    }

    // Each clip over a box of its own: the clip draws its picture over the black box.
    void clipsOverBoxes()
    {
        fx = std::make_unique<QmlFixture>(QmlFixture::Options{.texts = false, .collectWarnings = false});
        // Three boxes of 300 with two gaps of 4 make the window's width of 908, and two rows take
        // 604 of its 608. Each Loader is named after its clip, so the loop below can look the
        // clips up by the model's names.
        QQuickItem* root = fx->showInline(R"(
Grid {
    columns: 3
    spacing: 4
    Repeater {
        model: ["ef_tomato", "ef_petals", "ef_diamonds", "ef_snow", "ef_kiss", "ef_noLight"]
        Rectangle {
            required property string modelData
            width: 300; height: 300
            color: modelData === "ef_noLight" ? "#000000" : "#355070"
            clip: true
            Loader {
                objectName: parent.modelData
                anchors.fill: parent
                source: "qrc:/ZT/Effects/" + parent.modelData + ".qml"
            }
        }
    }
}
)",
                                          {}, {908, 608});
        QVERIFY(root);
        QVERIFY(fx->exposed());
        QTest::qWait(900); // the clips and falls under way
        for (const QString& name : QStringList{"ef_tomato", "ef_petals", "ef_diamonds", "ef_snow", "ef_kiss", "ef_noLight"}) {
            QQuickItem* loader = item(name);
            QVERIFY(loader);
            // 1 is Loader.Ready. A clip that fails to load stays at another status and times out
            // here, apart from the question of what it draws.
            QTRY_VERIFY_WITH_TIMEOUT(loader->property("status").toInt() == 1, 10000);
            // The falls start above the box: their pieces come into it within a few frames.
            QVERIFY2(QmlFixture::waitFor([&] { return showsPicture(loader); }, 10000), qPrintable(name));
        }
        shot("effects_clips");
    }
};

// Runs the private slots in the order of their declaration, with init and cleanup around each
// test.
QTEST_MAIN(TestEffectsScreens)
#include "test_effects_screens.moc"
