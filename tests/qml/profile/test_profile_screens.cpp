// The profile popups and the advertising kit on screen, the whole client against the
// stand-in under a display: the editor filled in with a camera picture, the snapshot popup
// with its mask over the synthetic camera, the city picker with results, the description,
// the advertising chooser and the kit in its "vk" state; with no QML warning on the way.
#include "zt_qml_imports.h"

#include "profilescreens.h"

#include "app/layout/popup/ztpopuper.h"
#include "app/zt.h"
#include "core/preloaderconfig.h"
#include "layout/user/cityselect.h"
#include "layout/user/profileedit.h"
#include "layout/user/takephoto.h"
#include "payment/adkit/adkit.h"
#include "platform/media/mixer.h"
#include "support/screengrab.h"
#include "support/clientfixture.h"
#include "support/mainwindow.h"
#include "support/peerclient.h"
#include "support/quickitems.h"
#include "support/standinprocess.h"
#include "support/warningcollector.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace zt::test;

class TestProfileScreens : public ProfileScreens
{
    Q_OBJECT

    bool shows(const QString& name)
    {
        return waitUntil([&] { return item(name) && item(name)->isVisible(); }, 10000);
    }

private slots:
    void initTestCase() { startStandin(); }
    void cleanupTestCase() { stopStandin(); }

    void screens()
    {
        ZT* zt = client.makeWithSession(standin.settingsFile(), demo::vera.session);
        WarningCollector::install(WarningCollector::webEngineTypeWarnings());
        QQmlApplicationEngine engine;
        window = zt::test::showMainWindow(engine, zt);
        QVERIFY(window);
        // Her own directory record in, with her country.
        QVERIFY(waitUntil([&] { return zt->currentState() == ZT::NORMAL && zt->me->id() == demo::vera.id; }, 20000));
        QVERIFY(waitUntil([&] { return zt->me->country() == 826; }, 10000));

        // The editor, its upload address in.
        auto* editor = new PopUpProfileEdit(zt->popuper);
        zt->popuper->show(editor);
        QVERIFY(waitUntil([&] { return !editor->uploadURL().isEmpty(); }, 10000));
        editor->setNick("Vera  Lights");
        editor->chooseYear(1999);
        editor->chooseMonth(10);
        editor->chooseDay(23);

        // The snapshot over the synthetic camera: the frame open, the rest darkened.
        editor->openCamera();
        auto* photo = qobject_cast<PopUpTakePhoto*>(zt->popuper->currentPopup());
        QVERIFY(photo);
        QVERIFY(shows("preview"));
        QVERIFY(waitUntil(
            [&] { return photo->previewWidth() == 300 && photo->frame().width() == photo->previewHeight(); }, 10000));
        QTest::qWait(600);
        QImage shot = window->grabWindow();
        QQuickItem* preview = item("preview");
        QVERIFY(colourCount(shot, preview) > 20);
        QQuickItem* left = item("maskLeft");
        QVERIFY(left && left->width() == photo->frame().x() && left->width() > 0);
        // The bars are bright; under the mask they are darker than in the frame above the same row.
        const QPointF inFrame = preview->mapToScene(QPointF(photo->frame().center().x(), 10));
        const QPointF masked = preview->mapToScene(QPointF(5, 10));
        QVERIFY(shot.pixelColor(masked.toPoint()).value() < 0.5 * shot.pixelColor(inFrame.toPoint()).value() + 1);
        QCOMPARE(text("takeButton"), Str::getBase("take_photo"));
        save(shot, "profile_take_photo.png");
        QVERIFY(photo->take());
        QCOMPARE(zt->popuper->currentPopup(), editor);

        // The city picker with the geo service's results.
        editor->openCity();
        auto* city = qobject_cast<PopUpSelectCity*>(zt->popuper->currentPopup());
        QVERIFY(city);
        QVERIFY(shows("input"));
        QCOMPARE(text("countryButton"), Str::getBase("co826"));
        city->chooseCountry(643);
        QVERIFY(waitUntil([&] { return text("countryButton") == Str::getBase("co643"); }, 5000));
        item("input")->setProperty("text", QString::fromUtf8("мос"));
        city->search(QString::fromUtf8("мос"));
        QVERIFY(waitUntil([&] { return city->state() == "normal" && city->listCities()->count() == 2; }, 10000));
        QVERIFY(waitUntil([&] { return item("cities") && item("cities")->property("count").toInt() == 2; }, 5000));
        QTest::qWait(400);
        shot = window->grabWindow();
        QVERIFY(!findItems(window->contentItem(), "spinner").value(0)->isVisible());
        save(shot, "profile_select_city.png");
        city->chooseCity(0);
        QCOMPARE(zt->popuper->currentPopup(), editor);

        // The editor filled in: the new picture in the avatar, the captions of every field.
        QVERIFY(shows("avatarImg"));
        QTest::qWait(600);
        shot = window->grabWindow();
        QCOMPARE(item("nickInput")->property("text").toString(), QString("Vera Lights"));
        QCOMPARE(text("dateBut"), QString("23"));
        QCOMPARE(text("mounthBut"), PopUpProfileEdit::monthNames().at(10));
        QCOMPARE(text("yearBut"), QString("1999"));
        QCOMPARE(text("cityButton"), editor->cityName() + " (" + Str::getBase("co643") + ")");
        QVERIFY(colourCount(shot, item("avatarImg")) > 10);
        save(shot, "profile_edit.png");
        editor->hide();

        // The description.
        zt->me->setDescr("Sings in the evening");
        auto* descr = new PopUpDescr(zt->popuper);
        zt->popuper->show(descr);
        QVERIFY(shows("textArea"));
        QCOMPARE(item("textArea")->property("text").toString(), QString("Sings in the evening"));
        QCOMPARE(text("saveButton"), Str::getBase("profile_save"));
        QTest::qWait(400);
        save(window->grabWindow(), "profile_descr.png");
        descr->hide();

        // The advertising chooser, in English: VK, Facebook, then the portal.
        PreloaderConfig::setLANG("en");
        auto* chooser = new PopUpAdSelect(zt->popuper);
        zt->popuper->show(chooser);
        QVERIFY(shows("socials"));
        const auto network = [&](const QString& code) { return findItems(item("socials"), code).value(0); };
        QVERIFY(network("vk") && network("fb") && network("mm"));
        QVERIFY(waitUntil([&] { return network("mm")->x() > 0; }, 5000));
        QVERIFY(network("vk")->x() < network("fb")->x());
        QVERIFY(network("fb")->x() < network("mm")->x());
        QCOMPARE(text("partnerLink"), Str::getBase("ad_partner_link"));
        QTest::qWait(400);
        save(window->grabWindow(), "ad_select.png");

        // The kit in "vk": three snapshot buttons, the referral link.
        chooser->openNetwork("vk");
        QVERIFY(shows("snapshot2"));
        QCOMPARE(text("snapshot0"), QString::fromUtf8("90 × 65"));
        QCOMPARE(text("snapshot1"), QString::fromUtf8("90 × 120"));
        QCOMPARE(text("snapshot2"), QString::fromUtf8("90 × 160"));
        QCOMPARE(text("title"), Str::getBase("ad_vk_title"));
        QVERIFY(text("linkField").contains(demo::vera.id));
        QTest::qWait(400);
        save(window->grabWindow(), "ad_kit_vk.png");
        zt->popuper->hideAll();
        QVERIFY2(WarningCollector::warnings().isEmpty(), qPrintable(WarningCollector::warnings().join("\n")));
    }
};

QTEST_MAIN(TestProfileScreens)
#include "test_profile_screens.moc"
