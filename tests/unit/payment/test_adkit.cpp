// The advertising kit: the chooser's order by language, the banner sizes of each network,
// a snapshot saved as a PNG of its size, the referral link copied, and the pages it opens.

#include "../display/publishfakes.h"
#include "../session/sessionfixture.h"

#include "app/layout/popup/ztpopuper.h"
#include "broadcast-kinds/controlpanel.h"
#include "core/appsettings.h"
#include "core/preloaderconfig.h"
#include "layout/user/takephoto.h"
#include "payment/adkit/adkit.h"
#include "social/socialhooks.h"

#include <QTemporaryDir>

// Drives the advert kit's popups through the fixture's popuper, with a fake camera and with lists
// in place of the clipboard and the browser, so a test reads back what was copied or opened. The
// chooser opens the kit, the kit opens the photo popup, and closing one of these brings back the
// popup beneath it. init() builds the client, the camera and both hooks anew before each test. The
// language and the advert addresses are global settings, so a test sets them before it creates the
// popup that depends on them.
class TestAdKit : public QObject
{
    Q_OBJECT
    SessionFixture f;
    FakeDevices devices;
    QStringList copied;
    QList<QUrl> opened;

    ZTPopuper* popuper() const { return f.zt->popuper; }

private slots:
    void init()
    {
        f.setUp();
        f.chat->succeed();
        f.logInAs(SessionFixture::uid(1));
        // Starting from an empty set drops the camera of the previous test, so add() does not pile
        // up a second "cam"; the new set then has to be installed again.
        devices = {};
        devices.add("cam", "front");
        devices.install();
        copied.clear();
        opened.clear();
        // Both hooks append to the lists cleared just above, in the order of the calls, so a test
        // can check the number of entries as well as the last one.
        SocialHooks::get().copyText = [this](const QString& t) { copied << t; };
        SocialHooks::get().openUrl = [this](const QUrl& u) { opened << u; };
    }
    void cleanup()
    {
        // popuper() goes through f.zt, so the popups have to be closed before tearDown() ends the
        // client.
        popuper()->hideAll();
        f.tearDown();
    }

    // The control panel's adverts link reaches the chooser through the wiring; a guest gets
    // the guest prompt instead.
    void fromTheControlPanel()
    {
        PageMyControlPanel panel;
        QVERIFY(panel.available().contains("ads"));
        panel.onAdsClick();
        QVERIFY(qobject_cast<PopUpAdSelect*>(popuper()->currentPopup()));
        popuper()->hideAll();
        // An empty id makes the own user a guest. The hideAll() before it matters: the chooser of
        // the first click would otherwise still be current and fail the check below.
        f.zt->me->setId(QString());
        panel.onAdsClick();
        QVERIFY(!qobject_cast<PopUpAdSelect*>(popuper()->currentPopup()));
    }

    void networkOrder_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("Russian: as declared") << "ru" << QStringList{"vk", "mm", "fb"};
        QTest::newRow("English: mm and fb swapped") << "en" << QStringList{"vk", "fb", "mm"};
    }
    void networkOrder()
    {
        QFETCH(QString, lang);
        QFETCH(QStringList, order);
        PreloaderConfig::setLANG(lang);
        PopUpAdSelect chooser;
        QCOMPARE(chooser.socials(), order);
    }

    void statesAndPages_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QList<QSize>>("sizes");
        QTest::addColumn<QString>("page");
        QTest::newRow("vk") << "vk" << QList<QSize>{{90, 65}, {90, 120}, {90, 160}} << "https://vk.test/adscreate";
        QTest::newRow("fb") << "fb" << QList<QSize>{{600, 314}} << "https://fb.test/ads/create";
        QTest::newRow("mm") << "mm" << QList<QSize>{{90, 75}} << "https://mm.test/ads/create/";
    }
    void statesAndPages()
    {
        QFETCH(QString, state);
        QFETCH(QList<QSize>, sizes);
        QFETCH(QString, page);
        AppSettings::get().adsVk = "https://vk.test";
        AppSettings::get().adsFb = "https://fb.test/";
        AppSettings::get().adsMm = "https://mm.test";
        PreloaderConfig::setLANG("en");
        auto* chooser = new PopUpAdSelect(popuper());
        popuper()->show(chooser);
        chooser->openNetwork(state);
        auto* kit = qobject_cast<PopUpAd*>(popuper()->currentPopup());
        QVERIFY(kit);
        QCOMPARE(kit->currentState(), state);
        QCOMPARE(kit->snapshots().size(), sizes.size());
        // Sizes are compared by position, so their order counts too. The size check above keeps
        // at(i) in range.
        for (int i = 0; i < sizes.size(); ++i) {
            const QVariantMap b = kit->snapshots().at(i).toMap();
            QCOMPARE(QSize(b.value("width").toInt(), b.value("height").toInt()), sizes.at(i));
        }
        kit->openAdvertPage();
        QCOMPARE(opened, QList<QUrl>{QUrl(page)});
        // The chooser comes back when the kit closes.
        kit->hide();
        QCOMPARE(popuper()->currentPopup(), chooser);
        chooser->openPartner();
        // "partner" is appended directly, so platformSite has to bring its own closing slash.
        QCOMPARE(opened.last(), QUrl(AppSettings::get().platformSite + "partner"));
    }

    // A snapshot at 600 x 314 comes back as a PNG of that size, saved under the chosen name;
    // a cancelled dialog saves nothing.
    void snapshotSaved()
    {
        auto* kit = new PopUpAd(popuper());
        kit->setCurrentState("fb");
        popuper()->show(kit);
        kit->snapshot(0);
        auto* photo = qobject_cast<PopUpTakePhoto*>(popuper()->currentPopup());
        QVERIFY(photo);
        QCOMPARE(QSize(photo->photoWidth(), photo->photoHeight()), QSize(600, 314));
        // The frame has another shape than 600 x 314, so the saved size shows that the picture was
        // fitted to the banner. A single flat colour keeps the pixel check independent of scaling
        // or cropping.
        QImage frame(640, 480, QImage::Format_RGB32);
        frame.fill(Qt::magenta);
        devices.camera("cam")->show(frame);
        QVERIFY(photo->take());
        QCOMPARE(popuper()->currentPopup(), kit);
        // take() closes the photo popup and leaves the picture with the kit, which holds it as
        // pending until saveTo() or cancelSave().
        QVERIFY(kit->pendingSave());
        QTemporaryDir dir;
        const QString file = dir.filePath(PopUpAd::SUGGESTED_NAME);
        QVERIFY(kit->saveTo(QUrl::fromLocalFile(file)));
        QVERIFY(!kit->pendingSave());
        const QImage saved(file, "PNG");
        QCOMPARE(saved.size(), QSize(600, 314));
        QCOMPARE(saved.pixelColor(300, 157), QColor(Qt::magenta));

        // The second round ends in a cancel: the held picture is dropped, so saveTo() returns
        // false even for a good path, and no file appears.
        kit->snapshot(0);
        devices.camera("cam")->show(frame);
        QVERIFY(qobject_cast<PopUpTakePhoto*>(popuper()->currentPopup())->take());
        kit->cancelSave();
        QVERIFY(!kit->pendingSave());
        QVERIFY(!kit->saveTo(QUrl::fromLocalFile(dir.filePath("other.png"))));
        QVERIFY(!QFile::exists(dir.filePath("other.png")));
    }

    void referralLink_data()
    {
        QTest::addColumn<QString>("platformId");
        QTest::addColumn<bool>("withFrom");
        QTest::newRow("no platform id") << "" << false;
        QTest::newRow("with a platform id") << "1001" << true;
    }
    void referralLink()
    {
        QFETCH(QString, platformId);
        QFETCH(bool, withFrom);
        f.zt->me->setZelvara_id(platformId);
        PopUpAd kit;
        kit.copyLink();
        QCOMPARE(copied.size(), 1);
        QVERIFY(copied.first().contains(f.zt->me->id()));
        QCOMPARE(copied.first().contains("#from=rid"), withFrom);
        // For "1001" the link ends in "#from=rid1001". Without a platform id the whole fragment is
        // left out, not just the number.
        if (withFrom)
            QVERIFY(copied.first().endsWith("#from=rid" + platformId));
    }
};

QTEST_MAIN(TestAdKit)
#include "test_adkit.moc"
