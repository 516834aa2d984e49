// The share links and the two room popups: the link table on both kinds of instance, for a
// guest and a user without a platform id; what reaches the networks, the clipboard and the
// browser; the room actions menu.

#include "app/layout/popup/ztpopuper.h"
#include "broadcast-kinds/broadcaststats.h"
#include "core/appsettings.h"
#include "social/roompopups.h"
#include "social/sharelinks.h"
#include "social/socialhooks.h"
#include "unit/broadcast-kinds/kindsfixture.h"

#include <QUrlQuery>
#include <QtTest>

// Each test starts from a fresh KindsFixture and two empty lists. The hooks set in init write into
// those lists, so a click on a popup button can be checked without a real clipboard or browser.
// linkTable, outsideNamesAreEncoded and networks call ShareLinks directly with hand-made input,
// while the later tests go through the popups and the context of the running fixture.
class TestSocialSharing : public QObject
{
    Q_OBJECT
    KindsFixture f;
    // Texts handed to the copy hook, in the order of the calls.
    QStringList copied;
    // URLs handed to the open hook, in order. sharingPopup indexes this list by network number, so
    // it needs one entry for each share and nothing opened before.
    QList<QUrl> opened;

    // Built by hand so that the expected links do not depend on settings. Each site has a host of
    // its own, so a link built on the wrong base fails its comparison. A guest gets an empty myId.
    static ShareContext context(const QString& inst, bool guest, const QString& platformId)
    {
        ShareContext c;
        c.lang = "ru";
        c.instId = inst;
        c.myId = guest ? QString() : "me1";
        c.myPlatformId = platformId;
        c.guest = guest;
        c.sharingSite = "https://share.example/";
        c.productSite = "https://product.example/";
        c.platformSite = "https://platform.example/";
        c.gaeUrl = "https://api.example/";
        return c;
    }

    // Decodes the value fully, so it can be compared with the raw field. A missing key also gives
    // an empty string, so absence has to be checked with hasQueryItem instead.
    static QString param(const QUrl& url, const QString& key)
    {
        return QUrlQuery(url).queryItemValue(key, QUrl::FullyDecoded);
    }

private slots:
    void init()
    {
        f.setUpKinds();
        copied.clear();
        opened.clear();
        // The hooks belong to one shared object and these lambdas hold this test object, so they
        // are set again for each test, after the lists are emptied.
        SocialHooks::get().copyText = [this](const QString& t) { copied << t; };
        SocialHooks::get().openUrl = [this](const QUrl& u) { opened << u; };
    }
    void cleanup() { f.tearDownKinds(); }

    void linkTable_data()
    {
        QTest::addColumn<QString>("inst");
        QTest::addColumn<bool>("guest");
        QTest::addColumn<QString>("platformId");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("refLink");
        QTest::addColumn<QString>("siteLink");
        // The stats call in linkTable passes 1, 2, 3, 4, 5 and "s x", which must come out as
        // 4/3/1/2/5/s%20x. All five numbers differ, so any swapped pair shows.
        QTest::addColumn<QString>("statsLink");
        QTest::addColumn<QString>("blogSrc");
        // The default instance is left out of the share link and the site link, but still stands
        // in the stats link and in the embed's huri. The platform id z9 appears only after
        // "from=rid", the user id me1 only as rid.
        QTest::newRow("default instance, user")
            << "_definst_" << false << "z9"
            << "https://share.example/ru/broadcast/u7"
            << "https://share.example/ru/broadcast/u7#from=ridz9"
            << "https://product.example/videochat/#cam=u7&rid=me1"
            << "https://api.example/ru/broadcast/u7/_definst_/4/3/1/2/5/s%20x#from=ridz9"
            << "//platform.example/pelbrookshell/iframe/ap/kite7?rid=me1&amp;huri=servers%2F_definst_%2Fcam%3Du7";
        // With neither id there is nothing to refer to: the referral link equals the plain one,
        // the site link ends at the camera, and the embed's query begins with huri.
        QTest::newRow("other instance, guest")
            << "eu_2" << true << ""
            << "https://share.example/ru/broadcast/u7/eu_2"
            << "https://share.example/ru/broadcast/u7/eu_2"
            << "https://product.example/videochat/#servers/eu_2/cam=u7"
            << "https://api.example/ru/broadcast/u7/eu_2/4/3/1/2/5/s%20x"
            << "//platform.example/pelbrookshell/iframe/ap/kite7?huri=servers%2Feu_2%2Fcam%3Du7";
        // Only the platform id is missing, so the "from" fragment goes while rid=me1 stays. The
        // two ids are independent of each other.
        QTest::newRow("user without platform id")
            << "eu_2" << false << ""
            << "https://share.example/ru/broadcast/u7/eu_2"
            << "https://share.example/ru/broadcast/u7/eu_2"
            << "https://product.example/videochat/#servers/eu_2/cam=u7&rid=me1"
            << "https://api.example/ru/broadcast/u7/eu_2/4/3/1/2/5/s%20x"
            << "//platform.example/pelbrookshell/iframe/ap/kite7?rid=me1&amp;huri=servers%2Feu_2%2Fcam%3Du7";
    }
    void linkTable()
    {
        QFETCH(QString, inst);
        QFETCH(bool, guest);
        QFETCH(QString, platformId);
        const ShareContext c = context(inst, guest, platformId);
        // QTEST compares with the named column of the current row, so the expected links need no
        // QFETCH.
        QTEST(ShareLinks::getLink(c, "u7"), "link");
        QTEST(ShareLinks::getRefLink(c, "u7"), "refLink");
        QTEST(ShareLinks::getLinkKostip(c, "u7"), "siteLink");
        // Arguments come as coins, fame, likes, fans, seconds; the path has fans, likes, coins, fame.
        QTEST(ShareLinks::getLinkForStats(c, "u7", 1, 2, 3, 4, 5, "s x"), "statsLink");
        // The column holds only the src value, where "&amp;" is the HTML form of "&"; the markup
        // around it is the same for every row.
        QFETCH(QString, blogSrc);
        QCOMPARE(ShareLinks::getBlogCode(c, "u7"), "<iframe width=\"100%\" height=\"560\" frameborder=\"0\" allowfullscreen src=\""
                                                       + blogSrc + "\"></iframe>");
    }

    // Outside names cannot break out of their path segment or out of the embed attribute.
    void outsideNamesAreEncoded()
    {
        // Left raw, the slashes and dots would climb out of the segment and the "#" would begin
        // the fragment early. Encoded, the whole instance id stays one segment, x%2F..%2Fy%23z.
        ShareContext c = context("x/../y#z", false, "p&q=1");
        QCOMPARE(ShareLinks::getLink(c, "u7"), QString("https://share.example/ru/broadcast/u7/x%2F..%2Fy%23z"));
        QVERIFY(ShareLinks::getRefLink(c, "u7").endsWith("#from=ridp%26q%3D1"));
        QVERIFY(ShareLinks::getLinkForStats(c, "u7", 0, 0, 0, 0, 0, "a/b?c").endsWith("/a%2Fb%3Fc#from=ridp%26q%3D1"));
        // The user id ends up inside the quoted src attribute, where a raw quote would close the
        // attribute and let the rest be read as markup.
        c.myId = "\"><script>";
        const QString code = ShareLinks::getBlogCode(c, "u7");
        QVERIFY(!code.contains("\"><script>"));
        // The search starts at 1 to pass the "<" of the opening tag. The next "<" must then be the
        // one of "</iframe>", so no bracket from the id is left between them.
        QCOMPARE(code.indexOf('<', 1), code.indexOf("</iframe>"));
    }

    void networks()
    {
        ShareLinks::ShareFields fields;
        // The three links differ, so the checks below show which one each network takes.
        fields.link = "https://share.example/ru/broadcast/u7#from=ridz9";
        fields.siteLink = "https://product.example/videochat/#cam=u7&rid=me1";
        fields.pageLink = "https://share.example/ru/broadcast/u7";
        // The "&" is there on purpose: unencoded, it would end the parameter and the title would
        // read back as "Watch ".
        fields.title = "Watch & see";
        fields.description = "A show";
        fields.hashtags = "zelvara,liveshow";
        const QUrl fb = ShareLinks::networkUrl(ShareLinks::Facebook, fields);
        QCOMPARE(fb.toString(QUrl::RemoveQuery), AppSettings::get().shareFacebook + "sharer/sharer.php");
        QCOMPARE(param(fb, "u"), fields.link);
        QCOMPARE(param(fb, "display"), QString("popup"));
        const QUrl vk = ShareLinks::networkUrl(ShareLinks::VK, fields);
        QCOMPARE(param(vk, "url"), fields.siteLink); // the site link, not `link`
        QCOMPARE(param(vk, "title"), fields.title);
        QVERIFY(!QUrlQuery(vk).hasQueryItem("image")); // no picture, no parameter
        const QUrl ok = ShareLinks::networkUrl(ShareLinks::Odnoklassniki, fields);
        QCOMPARE(param(ok, "st.cmd"), QString("addShare"));
        QCOMPARE(param(ok, "st._surl"), fields.link);
        // Set only now, since the VK check above needs the fields without a picture. Its own "&"
        // must stay inside image_url and not begin a new parameter.
        fields.picture = "https://cdn.example/p.jpg?a=1&b=2";
        const QUrl mm = ShareLinks::networkUrl(ShareLinks::MoiMir, fields);
        QCOMPARE(param(mm, "share_url"), fields.link);
        QCOMPARE(param(mm, "image_url"), fields.picture);
        QCOMPARE(param(mm, "description"), fields.description);
        const QUrl tw = ShareLinks::networkUrl(ShareLinks::Twitter, fields);
        QCOMPARE(tw.path(), QString("/intent/tweet"));
        QCOMPARE(param(tw, "url"), fields.pageLink); // without the referral fragment
        QCOMPARE(param(tw, "text"), fields.title);
        QCOMPARE(param(tw, "hashtags"), fields.hashtags);
    }

    void sharingPopup()
    {
        ZTUser* owner = PoolUsers::getUserById(KindsFixture::uid(2));
        owner->setNick("Anna");
        Broadcast* b = KindsFixture::cam(2);
        auto* popup = PopUpSharing::forRoom(owner, f.zt->popuper);
        f.zt->popuper->show(popup);
        QCOMPARE(popup->link(), ShareLinks::getRefLink(owner->id()));
        QCOMPARE(popup->previewURL(), b->previewURL()); // from his broadcast when none is given
        popup->setPreviewURL("https://cdn.example/p.jpg");
        QCOMPARE(popup->previewURL(), QString("https://cdn.example/p.jpg"));
        // Either a title with the nick in it or the bare text key will do, so the test does not
        // depend on the wording of a translation.
        QVERIFY(popup->shareTitle().contains("Anna") || popup->shareTitle() == "watch_user_own_show_on_zelvara");
        // Despite its name this title is not for VK alone: the check on Twitter's text below
        // expects it too.
        popup->setVkTitle("My stats");
        // Shares in the order of the enum, which lets opened.at(n) below stand for network n.
        for (int n = ShareLinks::Facebook; n <= ShareLinks::Twitter; ++n)
            popup->share(n);
        // No network has the number 9. The count of 5 that follows shows that it opened nothing
        // and that the five real ones opened one page each.
        popup->share(9);
        QCOMPARE(opened.size(), 5);
        QCOMPARE(param(opened.at(ShareLinks::Twitter), "text"), QString("My stats"));
        QCOMPARE(param(opened.at(ShareLinks::VK), "image"), QString("https://cdn.example/p.jpg"));
        popup->copySiteLink();
        popup->copyBlogCode();
        QCOMPARE(copied.size(), 2);
        QCOMPARE(copied.at(0), ShareLinks::getLinkKostip(ShareContext::current(), owner->id()));
        QVERIFY(copied.at(1).startsWith("<iframe "));
        popup->openPartner();
        QVERIFY(opened.last().toString().endsWith("/ru/partner"));
        QVERIFY(popup->isShown()); // stays open after each button
    }

    // The end-of-broadcast statistics share their own link: fans, likes, coins, fame, seconds.
    void statisticsShareTheirLink()
    {
        Broadcast* b = KindsFixture::cam(1);
        // These counters are static, so they are set on the class before the popup exists. With
        // coins 3, fame 4 and likes 5, and fans not set here, the link must contain 0/5/3/4.
        PopUpBroadcatStats::newMoney = 3;
        PopUpBroadcatStats::newFame = 4;
        PopUpBroadcatStats::newLikes = 5;
        PopUpBroadcatStats stats(b);
        stats.shareClick();
        auto* sharing = f.shownAs<PopUpSharing>();
        QVERIFY(sharing);
        QVERIFY(!sharing->vkTitle().isEmpty());
        const QString link = sharing->link();
        QVERIFY2(link.contains("/broadcast/" + KindsFixture::uid(1) + "/_definst_/0/5/3/4/"), qPrintable(link));
        QVERIFY(link.contains("/" + ShareLinks::encodeComponent(b->streamName())));
    }

    void roomActions()
    {
        Broadcast* parent = KindsFixture::cam(2);
        f.enterRoom(2);
        ZTDisplayStream::ownerUser = parent->user();
        ZTUser* tipped = nullptr;
        // Takes the place of the real tips popup and notes for whom it was asked.
        SocialHooks::get().showTips = [&tipped](ZTUser* u) { tipped = u; };
        auto* menu = new PopUpRoomActions(f.zt->popuper);
        menu->setUser(parent->user());
        f.zt->popuper->show(menu);
        menu->shareClick();
        auto* sharing = f.shownAs<PopUpSharing>();
        QVERIFY(sharing);
        QCOMPARE(sharing->user(), parent->user());
        QCOMPARE(sharing->link(), ShareLinks::getRefLink(parent->user()->id()));
        sharing->hide();

        // tipsClick closes the menu, so each action is tried on a menu of its own.
        menu = new PopUpRoomActions(f.zt->popuper);
        menu->setUser(parent->user());
        f.zt->popuper->show(menu);
        menu->tipsClick();
        QCOMPARE(tipped, parent->user());
        QVERIFY(!menu->isShown());

        // Join in a room of four boxes: the text, nothing opened, the menu stays.
        menu = new PopUpRoomActions(f.zt->popuper);
        f.zt->popuper->show(menu);
        // Cameras 3, 4 and 5 are added under user 2, whose own camera is the fourth box. The boxes
        // have to be updated before the count and the click, so that joinClick meets a full room.
        for (int i = 1; i <= 3; ++i)
            KindsFixture::cam(2 + i, KindsFixture::uid(2), 1700000000000.0 + i);
        f.area()->boxes()->update();
        QCOMPARE(f.area()->boxes()->getNumBoxes(), 4);
        menu->joinClick();
        QCOMPARE(f.popupText(), QString("cant_accommodate_more_cameras"));
        // This is the fixture's own record, not the list of opened URLs in this class.
        QVERIFY(f.opened.isEmpty());
    }
};

QTEST_MAIN(TestSocialSharing)
#include "test_social_sharing.moc"
