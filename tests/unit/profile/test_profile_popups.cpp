// The profile popups over a scripted chat link, a scripted cloud API and test cameras: the
// camera snapshot (its camera on every way out, the picture, no camera at all), the editor
// (refusals, the day picker, the one upload and what its reply may change), the city picker
// (searches sent, cancelled and filled in the reply's order) and the description.

#include "../display/publishfakes.h"
#include "../session/sessionfixture.h"

#include "app/lang/langtable.h"
#include "app/layout/popup/ztpopuper.h"
#include "app/navigator/popupnavigator.h"
#include "core/appsettings.h"
#include "core/jsonapi.h"
#include "layout/user/cityselect.h"
#include "layout/user/profileedit.h"
#include "layout/user/takephoto.h"
#include "support/scriptednam.h"
#include "ui/popups/uipopups.h"
#include "utils/str.h"

#include <QPainter>
#include <QTemporaryDir>
#include <memory>

// Each test starts from what init builds: a logged-in user with known fields, a scripted network
// and one front camera. The tests then drive the popups through their own methods, answer the
// requests by name and look at the calls recorded by the fakes.
class TestProfilePopups : public QObject
{
    Q_OBJECT
    SessionFixture f;
    // Owns the scripted network. JSONAPI is handed a plain pointer to it, so it must be detached
    // there before this is reset.
    std::unique_ptr<ScriptedNam> nam;
    // The cameras the popups can find. Emptying and installing it again, as snapshotWithoutCamera
    // does, takes away the camera added by init.
    FakeDevices devices;

    ZTPopuper* popuper() const { return f.zt->popuper; }
    template<class T>
    T* shown() const
    {
        // Null both when no popup is shown and when the current one is of another class. So a
        // negative check means that T is not on top, not that the screen is empty.
        return qobject_cast<T*>(popuper()->currentPopup());
    }
    QImage frame(int w, int h, QColor c = Qt::darkCyan)
    {
        // One flat colour, so a single pixel tells which picture ended up in the avatar:
        // newPicture uses red for the file and blue for the camera.
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(c);
        return img;
    }
    // The editor, shown, with its upload address.
    PopUpProfileEdit* editor(const QByteArray& uploadUrl = "http://127.0.0.1:8080/cloud/upload_profile")
    {
        auto* p = new PopUpProfileEdit(popuper());
        popuper()->show(p);
        // A null array leaves the address request open for the test to answer itself. An empty but
        // non-null one would be sent as the reply, hence isNull and not isEmpty.
        if (!uploadUrl.isNull())
            nam->answer("get_upload_profile_url", uploadUrl);
        return p;
    }
    // A nick, a good date and a city: a form that saves.
    static void fill(PopUpProfileEdit* p)
    {
        // The stray blanks pass through the nick rules. The month counts from 0, so this is 12 May
        // 1990, and the city differs from the one init gives the user, so that a changed record
        // can be told from an untouched one.
        p->setNick("  Bob  Smith ");
        p->chooseYear(1990);
        p->chooseMonth(4);
        p->chooseDay(12);
        p->chooseCity(498817, QString::fromUtf8("Санкт-Петербург"), 643);
    }
    QString record(const QString& id, const QString& nick) const
    {
        // The reply has the ids of the city and country chosen in fill, but no city name. Passing
        // both values to one arg call fills them in a single pass, so a percent sign in the id is
        // not taken for a placeholder.
        return QString(R"({"uid":"%1","nick":"%2","sex":true,"city":498817,"country":643})").arg(id, nick);
    }

private slots:
    void init()
    {
        f.setUp();
        nam = std::make_unique<ScriptedNam>();
        // The scripted network goes in before the login below, so requests made on the way are
        // caught by it and not sent out.
        JSONAPI::setNetwork(nam.get());
        f.chat->succeed();
        f.directory->succeed();
        f.logInAs(SessionFixture::uid(1), 100);
        f.zt->me->setNick("Bob");
        f.zt->me->setCity(524901);
        f.zt->me->setCityName(QString::fromUtf8("Москва"));
        f.zt->me->setCountry(643);
        f.zt->config->setInstId("s2");
        // The calls made while logging in are dropped, so the counts in the tests start at zero.
        f.chat->calls.clear();
        devices = {};
        devices.add("cam-front", "front");
        devices.install();
        AppSettings::get().geoBase = "http://127.0.0.1:8080/geo";
        // Country names are looked up under "co" and the country's number. These four are all the
        // country list can offer, and a number without an entry, such as 1 in positionTitle, has
        // no name.
        Str::setBundle("en", {{"co643", "Russia"}, {"co112", "Belarus"}, {"co250", "France"}, {"co826", "United Kingdom"}});
        Str::setLocaleChain({"en"});
    }
    void cleanup()
    {
        // Popups are closed first, while the fixture and the network they may still use exist.
        popuper()->hideAll();
        f.tearDown();
        // Detached before the object is destroyed, or JSONAPI would keep a dangling pointer.
        JSONAPI::setNetwork(nullptr);
        nam.reset();
    }

    // The camera is started when the popup shows and stopped however it goes; the picture is
    // the frame's centre at the asked size, and is handed over once.
    void snapshotTakesAndReleases()
    {
        auto* p = new PopUpTakePhoto(popuper());
        // The size used when the caller sets none. It has the camera's 4:3 proportions, while the
        // square asked for next makes the cut visible.
        QCOMPARE(QSize(p->photoWidth(), p->photoHeight()), QSize(240, 180));
        p->setPhotoSize(100, 100);
        QList<QImage> taken;
        p->onTakePhoto = [&taken](const QImage& img) { taken << img; };
        popuper()->show(p);
        FakeCamera* cam = devices.camera("cam-front");
        QVERIFY(cam);
        QCOMPARE(cam->starts, 1);
        // The popup asks for the 600-wide mode of PhotoFrame::requestedMode. The frames shown
        // below are 640 x 480 all the same, so the geometry must follow the frame that arrives,
        // not the mode asked for.
        QCOMPARE(cam->modeSize().width(), 600);
        // No frame yet: no geometry and nothing to take.
        QCOMPARE(p->previewWidth(), 0);
        QVERIFY(!p->take());
        QVERIFY(taken.isEmpty());
        cam->show(frame(640, 480));
        QCOMPARE(QSize(p->previewWidth(), p->previewHeight()), QSize(300, 225));
        // The square mask of 225 in the 300 x 225 preview, centred at (300 - 225) / 2 = 37.5, kept
        // as 37.
        QCOMPARE(p->frame(), QRect(37, 0, 225, 225));
        QPointer<PopUpTakePhoto> guard(p);
        QVERIFY(p->take());
        QCOMPARE(taken.size(), 1);
        QCOMPARE(taken.first().size(), QSize(100, 100));
        // One stop exactly: taking the picture also closes the popup, and the two together must
        // not stop the camera twice.
        QCOMPARE(cam->stops, 1);
        QVERIFY(!shown<PopUpTakePhoto>());
    }

    void snapshotClosedWithoutTake_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("its close") << "hide";
        QTest::newRow("a click beside it") << "backdrop";
        QTest::newRow("all popups closed") << "hideAll";
    }
    void snapshotClosedWithoutTake()
    {
        QFETCH(QString, how);
        auto* p = new PopUpTakePhoto(popuper());
        int calls = 0;
        p->onTakePhoto = [&calls](const QImage&) { ++calls; };
        popuper()->show(p);
        FakeCamera* cam = devices.camera("cam-front");
        // A frame is there before closing, so a picture could have been taken. That makes the zero
        // calls below mean something: closing does not hand one over.
        cam->show(frame(640, 480));
        if (how == "hide")
            p->hide();
        else if (how == "backdrop")
            popuper()->backdropClick();
        else
            popuper()->hideAll();
        QCOMPARE(calls, 0);
        QCOMPARE(cam->stops, 1);
        QVERIFY(!cam->isActive());
    }

    // The publisher's camera keeps running and keeps its mode.
    void snapshotLeavesThePublishedCamera()
    {
        FakeCamera* cam = qobject_cast<FakeCamera*>(ZTPublisher::getCamera("front"));
        cam->setMode(320, 240, 15);
        cam->start();
        // The popup has to recognise this camera as the one in use. Otherwise it would switch it
        // to its own 600-wide mode on showing and stop it on closing, which would cut off the
        // running broadcast.
        ZTPublisher::currentCamera = cam;
        auto* p = new PopUpTakePhoto(popuper());
        popuper()->show(p);
        QCOMPARE(cam->modeSize(), QSize(320, 240));
        p->hide();
        QCOMPARE(cam->stops, 0);
        // A static that outlives the test. Left set, it would make later snapshot tests treat
        // their camera as the publisher's.
        ZTPublisher::currentCamera = nullptr;
    }

    void snapshotWithoutCamera()
    {
        devices = {};
        devices.install();
        auto* p = new PopUpTakePhoto(popuper());
        popuper()->show(p);
        // The popup may go after control returns to the event loop, so the check is repeated until
        // it holds or times out.
        QTRY_VERIFY(!shown<PopUpTakePhoto>());
        QCOMPARE(f.popupText(), Str::getBase("you_dont_have_webcam_connected"));
        // Hiding the message must leave nothing: the snapshot popup has closed for good and does
        // not wait beneath.
        popuper()->hide();
        QVERIFY(!popuper()->currentPopup());
    }

    // Only days of the chosen month are offered, and a day past a new month's end is lowered.
    void dayPicker()
    {
        PopUpProfileEdit* p = editor();
        p->chooseYear(2001);
        p->chooseMonth(0);
        p->chooseDay(31);
        // April has 30 days, so 31 is lowered to 30, and February 2001 lowers it again to 28. A
        // lowered day is stored as the new choice.
        p->chooseMonth(3);
        QCOMPARE(p->day(), 30);
        QCOMPARE(p->dayRows().size(), 30);
        p->chooseMonth(1);
        QCOMPARE(p->day(), 28);
        p->openDays();
        auto* list = shown<PopUpList>();
        QVERIFY(list);
        QCOMPARE(list->dataProvider.size(), 28);
        // The list counts from 0 while days start at 1: index 27 marks the 28th, and choosing
        // index 9 gives the 10th.
        QCOMPARE(int(list->currentIndex), 27);
        list->choose(9);
        QCOMPARE(p->dateCaption(), QString("10"));
        QCOMPARE(shown<PopUpProfileEdit>(), p);
        p->openYears();
        list = shown<PopUpList>();
        QCOMPARE(list->dataProvider.first().toMap().value("label").toString(), QString("1900"));
        // The last year offered is the one before the current UTC year, so the expected value is
        // taken from the clock and not written as a number. Rows start at 1900, so index 100 is
        // 2000.
        QCOMPARE(list->dataProvider.last().toMap().value("value").toInt(), ProfileForm::todayUtc().year() - 1);
        list->choose(100); // 2000, a leap year: 29 February is offered again
        QCOMPARE(p->year(), 2000);
        QCOMPARE(p->dayRows().size(), 29);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<int>("yearsAgo");
        QTest::addColumn<QString>("key");
        // A birth year 17 years back is under age on any day of the current year, so no month or
        // day has to be chosen.
        QTest::newRow("17 this year") << "Bob" << 17 << "our_service_only_allowed_for_people_under_age_18_years";
        QTest::newRow("no nick") << "   " << 30 << "you_forgot_enter_nickname";
        // Blanks around the nick do not count towards its length: " ab " is two characters and is
        // refused, while the three of "Bob" are sent in saveSendsTheFormOnce. A nick of blanks
        // alone gets a message of its own.
        QTest::newRow("two characters") << " ab " << 30 << "nickname_must_contain_least_4_characters";
    }
    void refusals()
    {
        QFETCH(QString, nick);
        QFETCH(int, yearsAgo);
        QFETCH(QString, key);
        PopUpProfileEdit* p = editor();
        p->setNick(nick);
        // Counted back from today, so the rows keep their meaning as the years pass.
        p->chooseYear(ProfileForm::todayUtc().year() - yearsAgo);
        QVERIFY(!p->save());
        QCOMPARE(f.popupText(), Str::getBase(key));
        QCOMPARE(nam->named("upload_profile").size(), 0);
        // The editor waits beneath the popup, unchanged.
        popuper()->hide();
        QCOMPARE(shown<PopUpProfileEdit>(), p);
    }

    // Three characters pass; the form goes once, and the own record changes only with the reply.
    void saveSendsTheFormOnce()
    {
        PopUpProfileEdit* p = editor();
        fill(p);
        p->setNick("Bob");
        p->setGirl(true);
        QVERIFY(p->save());
        QVERIFY(!shown<PopUpProfileEdit>());
        const auto sent = nam->named("upload_profile");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().method, QString("POST"));
        const QByteArray body = sent.first().body;
        QVERIFY(body.contains("name=\"nick\"\r\n\r\nBob\r\n"));
        // 12 May 1990 is day 7436 after the epoch, and 7436 * 86400 = 642470400.
        QVERIFY(body.contains("name=\"dob\"\r\n\r\n642470400\r\n"));
        QVERIFY(body.contains("name=\"sex\"\r\n\r\ntrue\r\n"));
        QVERIFY(body.contains("name=\"city\"\r\n\r\n498817\r\n"));
        QVERIFY(body.contains("name=\"sid\"\r\n\r\nsess-1\r\n"));
        QVERIFY(!body.contains("name=\"avatar\""));
        // Only the start is compared, since the boundary follows the type in this header.
        QVERIFY(sent.first().request.header(QNetworkRequest::ContentTypeHeader).toString().startsWith("multipart/form-data"));
        // Not before the reply.
        QCOMPARE(f.zt->me->city(), 524901);
        QVERIFY(f.chat->callsNamed("onChangeUserInfo").isEmpty());
        QVERIFY(nam->answer("upload_profile", record(f.zt->me->id(), "Bob").toUtf8()));
        QCOMPARE(f.zt->me->city(), 498817);
        // The reply names the city by its id alone, so the name must come from what was chosen in
        // the form and be kept until the reply arrives.
        QCOMPARE(f.zt->me->cityName(), QString::fromUtf8("Санкт-Петербург"));
        QCOMPARE(f.zt->me->country(), 643);
        // An accepted upload is passed on three ways: the chat learns the new info and the new
        // city, and the directory drops its stored copy of the user, so that the next lookup is
        // fresh.
        QCOMPARE(f.chat->callsNamed("onChangeUserInfo").size(), 1);
        QCOMPARE(f.chat->callsNamed("setChatCity").size(), 1);
        QCOMPARE(f.directory->callsNamed("uncacheUser").size(), 1);
    }

    void failedUploadChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        // A well-formed record with status 200, refused because its uid is not the user's own. The
        // id has to be compared before anything is copied from the reply.
        QTest::newRow("another user's record") << QByteArray(R"({"uid":"someoneelse","nick":"X"})") << 200;
        QTest::newRow("an error object") << QByteArray(R"({"error":true})") << 200;
        QTest::newRow("not JSON") << QByteArray("<html>") << 200;
        QTest::newRow("a refused upload") << QByteArray(R"({"error":true,"message":"nick"})") << 400;
    }
    void failedUploadChangesNothing()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        PopUpProfileEdit* p = editor();
        fill(p);
        QVERIFY(p->save());
        QVERIFY(nam->answer("upload_profile", reply, status));
        // The form was filled with another city and nick, so the old values below show that
        // neither the form nor the reply reached the own record.
        QCOMPARE(f.popupText(), Str::getBase("error"));
        QCOMPARE(f.zt->me->city(), 524901);
        QCOMPARE(f.zt->me->cityName(), QString::fromUtf8("Москва"));
        QCOMPARE(f.zt->me->nick(), QString("Bob"));
        QVERIFY(f.chat->callsNamed("onChangeUserInfo").isEmpty());
        QVERIFY(f.chat->callsNamed("setChatCity").isEmpty());
    }

    // An address that may not carry the session gets nothing: no form, no session.
    void uploadAddressRefused()
    {
        PopUpProfileEdit* p = editor("https://collector.example.com/upload");
        fill(p);
        QVERIFY(!p->save());
        QCOMPARE(nam->named("upload_profile").size(), 0);
        QCOMPARE(nam->requests.size(), 1); // the address request alone
        QCOMPARE(f.popupText(), Str::getBase("error"));
        // The refused address is not kept, so a later save cannot pick it up.
        QVERIFY(p->uploadURL().isEmpty());
    }

    // Without the address yet, saving asks again and says nothing.
    void saveBeforeTheAddress()
    {
        PopUpProfileEdit* p = editor(QByteArray());
        // An empty reply is no address: the editor stays without one, and the next save has to
        // request it again.
        QVERIFY(nam->answer("get_upload_profile_url", ""));
        fill(p);
        QVERIFY(!p->save());
        QCOMPARE(shown<PopUpProfileEdit>(), p);
        // The first request came from opening the editor, the second from the failed save. What
        // was typed survives, as the save after the good address succeeds without filling the form
        // again.
        QCOMPARE(nam->named("get_upload_profile_url").size(), 2);
        QVERIFY(nam->answer("get_upload_profile_url", "http://127.0.0.1:8080/cloud/upload_profile"));
        QVERIFY(p->save());
    }

    // A picked file and a camera picture both become the 100 x 100 avatar that goes in the form.
    void newPicture()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("me.png");
        QVERIFY(frame(300, 150, Qt::red).save(file));
        PopUpProfileEdit* p = editor();
        fill(p);
        // A file that cannot be read leaves the avatar unmarked, so the form would go out without
        // an avatar part.
        p->fileChosen(QUrl::fromLocalFile(dir.filePath("missing.png")));
        QVERIFY(!p->isChangeAvatar());
        p->fileChosen(QUrl::fromLocalFile(file));
        QVERIFY(p->isChangeAvatar());
        QCOMPARE(p->avatarImg().size(), QSize(100, 100));

        p->openCamera();
        auto* cam = shown<PopUpTakePhoto>();
        QVERIFY(cam);
        // The editor sets the camera popup to the avatar's 100 x 100 in place of the popup's own
        // 240 x 180.
        QCOMPARE(cam->photoWidth(), 100);
        devices.camera("cam-front")->show(frame(640, 480, Qt::blue));
        QVERIFY(cam->take());
        QCOMPARE(shown<PopUpProfileEdit>(), p);
        // The camera's blue has replaced the red of the file: the last picture chosen wins.
        QCOMPARE(p->avatarImg().pixelColor(50, 50), QColor(Qt::blue));
        QVERIFY(p->save());
        const QByteArray body = nam->named("upload_profile").first().body;
        QVERIFY(body.contains("name=\"avatar\"; filename=\"" + f.zt->me->id().toUtf8() + ".jpg\"\r\nContent-Type: image/jpeg"));
        // 28 is the length of the text searched for: 24 characters of the header and the two CRLF
        // pairs after it. The picture's bytes start right behind.
        const qsizetype at = body.indexOf("Content-Type: image/jpeg\r\n\r\n") + 28;
        // The picture is the last part, so it ends at the last CRLF and dashes, those of the
        // closing boundary. Searching from the front could stop at an earlier boundary or inside
        // the JPEG data.
        const QImage sent = QImage::fromData(body.mid(at, body.lastIndexOf("\r\n--") - at), "JPEG");
        QCOMPARE(sent.size(), QSize(100, 100));
    }

    void citySearch()
    {
        PopUpSelectCity p;
        p.setPlace(524901, QString::fromUtf8("Москва"), 643);
        // One letter is too short to search for, and blanks around it do not count: no request
        // goes out and the state stays empty.
        p.search("m");
        p.search(" m ");
        QCOMPARE(p.state(), QString("empty"));
        QCOMPARE(nam->requests.size(), 0);
        p.search("  MO ");
        QCOMPARE(p.state(), QString("loading"));
        QCOMPARE(nam->requests.size(), 1);
        const auto r = nam->requests.first();
        QCOMPARE(r.url.path(), QString("/geo/search"));
        // The text is trimmed and lowered before it is sent, so "  MO " asks for mo.
        QCOMPARE(r.var("q"), QString("mo"));
        QCOMPARE(r.var("country"), QString("643"));
        // Three quick keys: the first search is cancelled, only the last fills the list.
        p.search("mos");
        QVERIFY(!nam->requests.first().open());
        // An answer to the cancelled request is turned away and its "Old" does not reach the list.
        // Otherwise a slow early reply could overwrite the results of a later search.
        QVERIFY(!nam->requests.first().reply->answer(R"({"1":"Old"})"));
        QCOMPARE(nam->openCount(), 1);
        // The order of the reply's text is the order of the list. A parser that sorts object keys,
        // as QJsonObject does, would put "1" first and lose the server's ranking.
        QVERIFY(nam->answer("search", R"({"524925":"Московский","524901":"Москва","1":"Мос"})"));
        QCOMPARE(p.state(), QString("normal"));
        QCOMPARE(p.listCities()->count(), 3);
        QCOMPARE(p.listCities()->at(0)->label(), QString::fromUtf8("Московский"));
        QCOMPARE(p.listCities()->at(2)->id(), QString("1"));
        QVERIFY(!p.isSearching());
    }

    void citySearchReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("fail");
        QTest::newRow("an empty object") << QByteArray("{}") << false;
        // The error member must not be read as a city with the id "error" and the name "no".
        QTest::newRow("an error member") << QByteArray(R"({"error":"no"})") << false;
        QTest::newRow("not JSON") << QByteArray("oops") << false;
        QTest::newRow("a failed search") << QByteArray() << true;
    }
    void citySearchReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, fail);
        PopUpSelectCity p;
        p.setPlace(0, {}, 643);
        p.search("zz");
        if (fail) {
            // A search is tried once and then repeated up to MAX_RETRIES times, so the loop fails
            // it MAX_RETRIES + 1 times. Advancing the timers lets the next attempt go out before
            // it is failed in turn.
            for (int i = 0; i <= JSONAPI::MAX_RETRIES; ++i) {
                QVERIFY(nam->fail("search"));
                Timers::advance(5000);
            }
        } else {
            QVERIFY(nam->answer("search", reply));
        }
        // All of these end as a finished search with no results, so the popup does not stay in the
        // loading state.
        QCOMPARE(p.state(), QString("normal"));
        QCOMPARE(p.listCities()->count(), 0);
    }

    // A new country empties the list and the field and cancels the old country's search.
    void countryChange()
    {
        auto* p = new PopUpSelectCity(popuper());
        p->setPlace(0, {}, 643);
        popuper()->show(p);
        QSignalSpy cleared(p, &PopUpSelectCity::clearSearch);
        p->search("mi");
        p->openCountries();
        auto* list = shown<PopUpList>();
        QVERIFY(list);
        QStringList labels;
        for (const QVariant& row : list->dataProvider)
            labels << row.toMap().value("label").toString();
        QCOMPARE(labels, QStringList({"Belarus", "France", "Russia", "United Kingdom"}));
        // Choosing the country already set is no change: the field is kept and the search goes on.
        list->choose(labels.indexOf("Russia"));
        QCOMPARE(cleared.size(), 0);
        QVERIFY(p->isSearching());
        p->openCountries();
        shown<PopUpList>()->choose(labels.indexOf("Belarus"));
        QCOMPARE(cleared.size(), 1);
        QCOMPARE(p->countryId(), 112);
        // The first request was made for country 643, so its cities would be wrong under 112. The
        // same text has to be searched again with the new country.
        QVERIFY(!nam->requests.first().open());
        QCOMPARE(p->state(), QString("empty"));
        p->search("mi");
        QCOMPARE(nam->requests.last().var("country"), QString("112"));
        QVERIFY(nam->answer("search", R"({"625144":"Минск"})"));
        QList<QVariantList> chosen;
        p->onSelect = [&chosen](int id, const QString& name, int country) {
            chosen << QVariantList{id, name, country};
        };
        p->chooseCity(0);
        // The id arrives as a number although it is a text key in the reply, and the country is
        // the one chosen last, 112, not the 643 set at the start.
        QCOMPARE(chosen, (QList<QVariantList>{{625144, QString::fromUtf8("Минск"), 112}}));
        QVERIFY(!shown<PopUpSelectCity>());
    }

    // The own info page opens both editors by class name.
    void openedByClassName()
    {
        QVERIFY(qobject_cast<PopUpProfileEdit*>(PopUpNavigator::open("PopUpProfileEdit")));
        // Opening by name runs the same start as showing the editor directly: the upload address
        // is requested once.
        QCOMPARE(nam->named("get_upload_profile_url").size(), 1);
        QVERIFY(qobject_cast<PopUpDescr*>(PopUpNavigator::open("PopUpDescr")));
        QVERIFY(shown<PopUpDescr>());
    }

    void positionTitle()
    {
        // Without a city the country stands alone, and with both it goes in brackets. Number 1 has
        // no name in the bundle, so the brackets are left out instead of being shown empty.
        QCOMPARE(UserGeoInfo::getPositionTitle("", 643), QString("Russia"));
        QCOMPARE(UserGeoInfo::getPositionTitle("Omsk", 643), QString("Omsk (Russia)"));
        QCOMPARE(UserGeoInfo::getPositionTitle("Omsk", 1), QString("Omsk"));
    }

    void description()
    {
        f.zt->me->setDescr("old");
        auto* p = new PopUpDescr(popuper());
        popuper()->show(p);
        QCOMPARE(p->text(), QString("old"));
        // Every line break character becomes one blank, and blanks are not merged: three breaks
        // give three blanks, and a CRLF pair gives two.
        QCOMPARE(p->edited("a\n\n\nb"), QString("a   b"));
        QCOMPARE(p->edited("a\r\nb"), QString("a  b"));
        p->save("  sings\nat night  ");
        QVERIFY(!shown<PopUpDescr>());
        // Unlike the profile form, the own description changes as soon as it is saved, before the
        // reply. Blanks at both ends are cut, and the inner break becomes a blank.
        QCOMPARE(f.zt->me->descr(), QString("sings at night"));
        const auto sent = nam->named("save_user_description");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().var("description"), QString("sings at night"));
        QCOMPARE(sent.first().var("inst"), QString("s2"));
        QVERIFY(nam->answer("save_user_description", R"({"error":true})"));
        // An error reply must leave the directory's stored user alone. The good reply further down
        // drops it, and the count of 1 there covers both saves.
        QCOMPARE(f.directory->callsNamed("uncacheUser").size(), 0);
        p = new PopUpDescr(popuper());
        popuper()->show(p);
        p->save("again");
        QVERIFY(nam->answer("save_user_description", R"({"ok":true})"));
        QCOMPARE(f.directory->callsNamed("uncacheUser").size(), 1);
    }
};

// As in the form's tests, the generated meta-object code is included after the class.
QTEST_MAIN(TestProfilePopups)
#include "test_profile_popups.moc"
