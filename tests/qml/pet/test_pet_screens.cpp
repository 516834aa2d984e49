// Pets over the video as the client draws them: a pet and a cat over two boxes, the cat at
// work (its work clip), the pet under the pointer with its name and whom it loves above it.
// The shot checks the labels' texts, the clip each pet plays and a drawn picture in each
// pet's box.

#include "zt_qml_imports.h"

#include "pet/petmodel.h"
#include "pet/petslayer.h"
#include "platform/clock/frameclock.h"
#include "support/clientfixture.h"
#include "support/qmlfixture.h"
#include "support/quickitems.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"
#include "utils/str.h"
#include "utils/timeutils.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtTest>
#include <memory>

using namespace zt::test;

class TestPetScreens : public QObject
{
    Q_OBJECT
    ClientFixture client;
    std::unique_ptr<QmlFixture> fx;

    static QString uid(int n) { return QString("u%1").arg(n, 31, 10, QChar('0')); }
    QQuickItem* rootItem() const { return fx->view() ? fx->view()->contentItem() : fx->window()->contentItem(); }

    // The fully opaque pixels of `picture` placed at `at` that the grab shows otherwise (a
    // channel more than 2 apart), leaving out those `above` (at `aboveAt`) covers; and how many
    // were compared.
    static QPair<int, int> mismatches(const QImage& grab, const QImage& picture, QPoint at, const QImage& above = {},
                                      QPoint aboveAt = {})
    {
        int wrong = 0, compared = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb want = picture.pixel(x, y);
                const QPoint g = at + QPoint(x, y);
                const QPoint a = g - aboveAt;
                if (qAlpha(want) != 255 || !grab.rect().contains(g)
                    || (above.rect().contains(a) && qAlpha(above.pixel(a)) != 0))
                    continue;
                const QRgb got = grab.pixel(g);
                ++compared;
                if (qAbs(qRed(got) - qRed(want)) > 2 || qAbs(qGreen(got) - qGreen(want)) > 2
                    || qAbs(qBlue(got) - qBlue(want)) > 2)
                    ++wrong;
            }
        return {wrong, compared};
    }

private slots:
    void init()
    {
        client.prepare({.virtualTime = false, .emptyStore = true, .resetTexts = false, .settingsFile = {}});
        QVERIFY(QmlFixture::loadTexts());
        client.make();
        TimeUtils::setServerTime(1'800'000'000'000);
        client.zt->me->setId(uid(1));
        client.zt->me->setNick("Nora");
        FrameClock::instance()->start(30);
    }
    void cleanup()
    {
        fx.reset();
        client.resetClient();
    }

    void petAndCatOverTwoBoxes()
    {
        fx = std::make_unique<QmlFixture>(QmlFixture::Options{.texts = false, .collectWarnings = false});
        ZTUser* owner = PoolUsers::getUserById(uid(2));
        owner->setNick("Marta");
        ZTUser* ann = PoolUsers::getUserById(uid(3));
        ann->setNick("Ann");
        const QVariantMap pet{{"id", "p1"},       {"ownerId", owner->id()},
                              {"type", "pet_1"},  {"title", "Rex"},
                              {"mood", 0.8},      {"x", 90},
                              {"y", 120},         {"z", 1},
                              {"isAppend", true}, {"sympathy", QVariantMap{{ann->id(), 7}}}};
        const QVariantMap cat{{"id", "p2"},       {"ownerId", owner->id()},
                              {"type", "cat_1"},  {"title", "Murka"},
                              {"mood", 0.9},      {"x", 430},
                              {"y", 130},         {"z", 2},
                              {"isAppend", true}, {"startWorkTime", double(TimeUtils::serverTime() - 300000)}};
        owner->importFromFMS({{"id", owner->id()}, {"pets", QVariantList{pet, cat}}});
        PetsOverVideo layer;
        layer.setUser(owner);
        layer.setPets(owner->pets());
        QCOMPARE(layer.items().count(), 2);

        fx->engine()->rootContext()->setContextProperty("shownPets", &layer);
        QQuickItem* shown = fx->showInline("Item { width: 640; height: 360\n"
                                           "  Rectangle { x: 0; width: 319; height: 360; color: \"#2b3a4a\" }\n"
                                           "  Rectangle { x: 321; width: 319; height: 360; color: \"#4a3a2b\" }\n"
                                           "  PetsLayerView { objectName: \"pets\"; anchors.fill: parent; petsLayer: shownPets } }",
                                           {"ZT.Pet"}, {640, 360});
        QVERIFY(shown);
        QVERIFY(QTest::qWaitForWindowExposed(fx->view()));
        QVERIFY(QmlFixture::waitFor([&] { return visibleItems(rootItem(), "picture").size() == 2; }, 10000));

        Pet* rex = layer.items().at(0)->pet()->id() == "p1" ? layer.items().at(0) : layer.items().at(1);
        Pet* murka = rex == layer.items().at(0) ? layer.items().at(1) : layer.items().at(0);
        QVERIFY(murka->pet()->workTime() > 0 && murka->pet()->workTime() <= 900); // counting down
        QCOMPARE(murka->avatar()->source(), QString("cat_sleeps")); // at work
        QCOMPARE(rex->avatar()->source(), QString("happy_3"));

        // The pointer on Rex's body: his labels show, he is drawn above the cat.
        layer.pointerMoved(rex->pictureAt() + QPointF(50, 60));
        QVERIFY(rex->hovered());
        QVERIFY(!murka->hovered());
        QList<QQuickItem*> labels = visibleItems(rootItem(), "label");
        QVERIFY(QmlFixture::waitFor([&] { return (labels = visibleItems(rootItem(), "label")).size() == 1; }, 10000));
        QCOMPARE(labels.at(0)->property("text").toString(), QString("Rex"));
        const QList<QQuickItem*> relation = visibleItems(rootItem(), "relationLabel");
        QCOMPARE(relation.size(), 1);
        QCOMPARE(relation.at(0)->property("text").toString(), Str::getBase("pet_loves", {"Ann"}));
        QVERIFY(relation.at(0)->property("text").toString().contains("Ann"));

        // Each pet's box holds a drawn frame: opaque at its middle, clear at its corner.
        QTest::qWait(200);
        const QImage grab = fx->view()->grabWindow();
        for (Pet* p : {rex, murka}) {
            const QPointF middle = p->pictureAt() + QPointF(50, 62);
            const QPointF corner = p->pictureAt() + QPointF(1, 1);
            QVERIFY(!p->avatar()->image().isNull());
            const QColor box = p == rex ? QColor("#2b3a4a") : QColor("#4a3a2b");
            QVERIFY2(grab.pixelColor(middle.toPoint()) != box, qPrintable(p->label()));
            QCOMPARE(grab.pixelColor(corner.toPoint()), box);
        }
        // Under the software scene graph one painter draws the pets and their stickers draw
        // nothing; under a GPU the stickers draw.
        const bool software = fx->view()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
        auto* painter = rootItem()->findChild<PetsLayerPainter*>();
        QVERIFY(painter);
        QCOMPARE(painter->active(), software);
        for (QQuickItem* sticker : visibleItems(rootItem(), "picture") + visibleItems(rootItem(), "pillow"))
            QCOMPARE(sticker->property("drawn").toBool(), !software);
        // The frame shown and its pillow are drawn pixel for pixel at their places (the drawn
        // part is each picture's opaque bounds, placed inside its box).
        const QList<QQuickItem*> pillows = visibleItems(rootItem(), "pillow");
        QCOMPARE(pillows.size(), 2);
        for (Pet* p : {rex, murka}) {
            const QPoint at = p->pictureAt().toPoint();
            const QImage frame = p->avatar()->image();
            const auto [wrong, compared] = mismatches(grab, frame, at);
            QVERIFY2(compared > 1000 && wrong == 0,
                     qPrintable(QString("%1: %2 of %3").arg(p->label()).arg(wrong).arg(compared)));
            QQuickItem* pillow = pillows.at(0)->mapToScene({}).toPoint().x() / 320 == at.x() / 320 ? pillows.at(0)
                                                                                                   : pillows.at(1);
            const auto [pillowWrong, pillowCompared] = mismatches(grab, layer.pillow()->image(),
                                                                  pillow->mapToScene({}).toPoint(), frame, at);
            QVERIFY2(pillowCompared > 500 && pillowWrong == 0,
                     qPrintable(QString("pillow: %1 of %2").arg(pillowWrong).arg(pillowCompared)));
        }
        QVERIFY(fx->screenshot("pets_over_video"));
    }
};

QTEST_MAIN(TestPetScreens)
#include "test_pet_screens.moc"
