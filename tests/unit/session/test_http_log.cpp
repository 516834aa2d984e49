/*
 * Sends requests through JSONAPI, Multipart and UploadPostHelper and checks the bytes that leave,
 * the answers that come back and the retries in between. MiniHttp answers on loopback and keeps
 * the raw requests, while RecordingNam notes which addresses were asked for. Network events arrive
 * through the real event loop and are awaited with the QTRY macros; retry delays run on the Timers
 * clock, which a test moves by hand. Addresses, settings and the contact list are static state, so
 * SessionFixture sets up before a test and tears down after it.
 */
#include "sessionfixture.h"

#include "core/jsonapi.h"

#include "support/minihttp.h"
#include "support/recordingnam.h"

#include <QTcpServer>

class TestHttpLog : public QObject
{
    Q_OBJECT
    SessionFixture f;

private slots:
    // Qt Test runs init and cleanup around every data row as well, so rows do not see each other's
    // state.
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("reaches");
        QTest::addColumn<int>("type");
        QTest::newRow("error text") << QByteArray(R"({"error":"no"})") << false << 0;
        QTest::newRow("error true") << QByteArray(R"({"error":true})") << false << 0;
        // Only an error value that counts as true drops the answer; 0 and an empty text let the
        // whole map through.
        QTest::newRow("error 0") << QByteArray(R"({"error":0,"a":1})") << true << int(QMetaType::QVariantMap);
        QTest::newRow("error empty") << QByteArray(R"({"error":""})") << true << int(QMetaType::QVariantMap);
        QTest::newRow("list") << QByteArray("[1,2]") << true << int(QMetaType::QVariantList);
        QTest::newRow("number") << QByteArray("5") << true << int(QMetaType::LongLong);
        // Text that cannot be parsed is not dropped: it reaches the handler as an invalid
        // QVariant, and the parser leaves a note in lastError.
        QTest::newRow("not json") << QByteArray("<html>") << true << int(QMetaType::UnknownType);
    }
    void answers()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, reaches);
        QFETCH(int, type);
        bool dropped = false;
        const QVariant v = JSONAPI::parseAnswer(body, &dropped);
        QCOMPARE(!dropped, reaches);
        QCOMPARE(v.typeId(), type);
        // Dropped answers have type 0 as well, so the type alone cannot single out the unparsable
        // one.
        if (type == int(QMetaType::UnknownType) && reaches)
            QVERIFY(ZT::lastError().startsWith("JSONAPI.load.onLoad: "));
    }

    // The keys of a member's object, in the text's order (the top level's are tested with the
    // lists that use them).
    void memberKeysInTheTextsOrder_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("keys");
        // The escaped quote and the brace inside the text value must not end the object early, and
        // the key of "users" must not leak into the list. The expected l2, l1 is not alphabetical,
        // so a sorted map could not produce it.
        QTest::newRow("member") << QByteArray(" {\"users\":{\"q\":1},\"letters\":{\"l2\":{},\"l1\":{\"t\":\"a\\\"}\"}}} ")
                                << QStringList{"l2", "l1"};
        // The "letters" inside the array is nested deeper and does not count; only the top level's
        // member is read.
        QTest::newRow("member last") << QByteArray("{\"a\":[1,{\"letters\":2}],\"letters\":{\"z\":1,\"y\":2}}")
                                     << QStringList{"z", "y"};
        QTest::newRow("no member") << QByteArray("{\"a\":1}") << QStringList{};
        QTest::newRow("not an object") << QByteArray("{\"letters\":[1,2]}") << QStringList{};
        // An object without its end gives no keys at all, not the part read so far.
        QTest::newRow("cut short") << QByteArray("{\"letters\":{\"a\":1") << QStringList{};
    }
    void memberKeysInTheTextsOrder()
    {
        QFETCH(QByteArray, body);
        // QTEST compares with the "keys" column of the current row.
        QTEST(JSONAPI::keyOrder(body, "letters"), "keys");
    }

    // GET keeps the session id out of the address.
    void sessionIdTravelsInAHeader()
    {
        MiniHttp http;
        http.replies = {R"({"ok":1})"};
        // GET and POST put this base in front of the method name, so it has to point at the local
        // server before the call.
        PreloaderConfig::GAE_URL = http.base();
        QVariant got;
        JSONAPI::GET("get_tvshows_idols", [&](const QVariant& v) { got = v; }, {{"inst", "s2"}, {"sid", "secret-sid"}});
        QTRY_VERIFY(got.isValid());
        // value(0) gives empty bytes when nothing arrived, so the checks below fail instead of
        // reading past the list.
        const QByteArray req = http.requests.value(0);
        const QByteArray line = req.left(req.indexOf("\r\n"));
        // The space after s2 closes the address, which proves that no further parameter follows
        // inst.
        QVERIFY(line.startsWith("GET /api/get_tvshows_idols?inst=s2 "));
        QVERIFY(!line.contains("secret"));
        QVERIFY(req.contains("X-Session-Id: secret-sid"));
        QCOMPARE(got.toMap().value("ok").toInt(), 1);
    }

    void postCarriesTheFormInItsBody()
    {
        MiniHttp http;
        PreloaderConfig::GAE_URL = http.base();
        bool done = false;
        JSONAPI::POST("get_friends", [&](const QVariant&) { done = true; }, {{"uid", "a+b c"}, {"sid", "s1"}});
        QTRY_VERIFY(done);
        const QByteArray req = http.requests.value(0);
        QVERIFY(req.startsWith("POST /api/get_friends "));
        QVERIFY(req.contains("sid=s1"));
        // The plus sign is sent as %2B and the space as %20. A form decoder reads a bare plus as a
        // space, so "a+b c" would otherwise come back changed.
        QVERIFY(req.contains("uid=a%2Bb%20c"));
    }

    // Four sends in all, 1000, 2000 and 3000 ms after the failures; then the failure path.
    void anErrorAnswerEndsTheWaitThroughTheFailurePath()
    {
        MiniHttp http;
        // Replies go out in order: the first answers api/x, the second api/y.
        http.replies << R"({"error":true})"
                     << R"({"ok":1})";
        int answered = 0, failed = 0;
        JSONAPI::load(
            http.base() + "api/x", [&](const QVariant&) { ++answered; }, "GET", {}, true, [&] { ++failed; });
        // An answer with an error counts as a failure of the load: the failure handler runs
        // without the Timers clock being moved, so no retry delay is involved.
        QTRY_COMPARE(failed, 1);
        QCOMPARE(answered, 0);
        JSONAPI::load(
            http.base() + "api/y", [&](const QVariant&) { ++answered; }, "GET", {}, true, [&] { ++failed; });
        QTRY_COMPARE(answered, 1);
        // Still 1 from the first load: a good answer leaves the failure handler alone.
        QCOMPARE(failed, 1);
    }

    void failureRetriesThenCallsTheFailurePath()
    {
        QTcpServer closed;
        // Listening and closing again yields a port with no listener, so connections to it are
        // refused quickly.
        closed.listen(QHostAddress::LocalHost);
        const quint16 port = closed.serverPort();
        closed.close();
        bool failed = false, answered = false;
        JSONAPI* r = JSONAPI::load(
            QString("http://127.0.0.1:%1/api/x?sid=zzz").arg(port), [&](const QVariant&) { answered = true; }, "GET",
            {}, true, [&] { failed = true; });
        // The pointer turns null by itself if the request object is deleted.
        QPointer<JSONAPI> req(r);
        for (int retry = 1; retry <= 3; ++retry) {
            // The refusal comes from the real network, so it is awaited; the delay before the next
            // send is on the test clock. The loop advances 1000, 2000 and 3000 ms, and the fourth
            // failure, after the loop, is the final one.
            QTRY_COMPARE(req->attempts(), retry);
            QVERIFY(!failed);
            Timers::advance(retry * 1000);
        }
        QTRY_VERIFY(failed);
        QVERIFY(!answered);
        QVERIFY(ZT::lastError().startsWith("JSONAPI.load: "));
        // The address carried sid=zzz; the error text must not repeat a session id.
        QVERIFY(!ZT::lastError().contains("zzz"));
    }

    void multipartBytes()
    {
        // A form without fields or files is just the closing boundary.
        QCOMPARE(Multipart::build("B", {}, {}), QByteArray("--B--\r\n"));
        const QByteArray body = Multipart::build("B", {{"a", "1"}}, {{"f", QByteArray("xyz"), "image/png", "p.png"}});
        // Fields come before files, each part opens with the boundary line, and a blank line
        // separates its headers from its content.
        QCOMPARE(body, QByteArray("--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n"
                                  "--B\r\nContent-Disposition: form-data; name=\"f\"; filename=\"p.png\"\r\n"
                                  "Content-Type: image/png\r\n\r\nxyz\r\n--B--\r\n"));
        Multipart m("http://x/up");
        m.addField("k", "v");
        const QNetworkRequest req = m.request();
        // The receiver splits the body by the boundary named in the header, so both have to use
        // the same one.
        QCOMPARE(req.header(QNetworkRequest::ContentTypeHeader).toString(), "multipart/form-data; boundary=" + m.boundary());
        bool ok = false;
        // toLongLong returns 0 for text that is no number, which would pass the upper limit; ok
        // catches that. The left side of && runs first, so ok is set by the time it is read.
        QVERIFY(m.boundary().toLongLong(&ok) <= 100000000 && ok);
    }

    void uploadBody()
    {
        // The boundary is kept between calls, and reset drops the one an earlier upload may have
        // left.
        UploadPostHelper::reset();
        const QString b = UploadPostHelper::getBoundary();
        QCOMPARE(b.size(), 32);
        QVERIFY(!b.contains('z'));
        for (QChar c : b)
            QVERIFY(c >= 'a' && c <= 'y');
        // The header and the body are built in separate calls, so the boundary must stay the same
        // until the next reset.
        QCOMPARE(UploadPostHelper::getBoundary(), b);
        QVariantMap params;
        // The length is given because the content is binary. The call also adds Filename to
        // params, where the caller can read it.
        const QByteArray body = UploadPostHelper::getPostData("p.jpg", QByteArray("\x01\x02\x03", 3), "filedata", &params);
        QCOMPARE(params.value("Filename").toString(), QString("p.jpg"));
        const QByteArray fileHead = "Content-Disposition: form-data; name=\"filedata\"; filename=\"p.jpg\"\r\n"
                                    "Content-Type: application/octet-stream\r\n\r\n";
        const int at = body.indexOf(fileHead);
        // Fails both when the part is absent (-1) and when nothing comes before it (0).
        QVERIFY(at > 0);
        // The 9 bytes are 3 of content, 4 for two line ends and 2 dashes; the boundary follows
        // directly.
        QCOMPARE(body.mid(at + fileHead.size(), 9 + b.size()), QByteArray("\x01\x02\x03\r\n\r\n--", 9) + b.toLatin1());
        // No line end follows the last dashes, unlike the body from Multipart::build.
        QVERIFY(body.endsWith("Submit Query\r\n--" + b.toLatin1() + "--"));
    }

    void recentContacts()
    {
        FamiliarManager::init("s1");
        // 101 contacts for a list of 100: the last one added pushes out the oldest, number 0.
        for (int i = 0; i < 101; ++i)
            FamiliarManager::addFamiliar(PoolUsers::getUserById(SessionFixture::uid(i)));
        // Adding a known contact moves it to the front; it neither appears twice nor pushes
        // another one out.
        FamiliarManager::addFamiliar(PoolUsers::getUserById(SessionFixture::uid(50)));
        QCOMPARE(FamiliarManager::familiars.size(), 100);
        QCOMPARE(FamiliarManager::familiars.first(), SessionFixture::uid(50));
        QCOMPARE(FamiliarManager::familiars.count(SessionFixture::uid(50)), 1);
        QVERIFY(!FamiliarManager::familiars.contains(SessionFixture::uid(0)));
        FamiliarManager::init("s2");
        QVERIFY(FamiliarManager::familiars.isEmpty());
        // The list comes back from storage, so addFamiliar has saved it without a separate call.
        FamiliarManager::init("s1");
        QCOMPARE(FamiliarManager::familiars.size(), 100);
        // Stored data is filtered on loading: the guest id, the empty text and the number are left
        // out, and only the proper user id remains.
        LocalStore::get("familiars_s3")->setValue("familiars", QVariantList{"g12", "", SessionFixture::uid(7), 5});
        FamiliarManager::init("s3");
        QCOMPARE(FamiliarManager::familiars, QStringList{SessionFixture::uid(7)});
    }

    void messageLogNeedsASession()
    {
        MiniHttp http;
        AppSettings::get().messageLogWrite = http.base() + "log/save_msg";
        f.zt->me->setId(SessionFixture::uid(1));
        f.zt->me->setZelvara_id("z1");
        QNTallymere::saveMessage("hi", nullptr, QNTallymere::WHISPER_MESSAGE);
        // Waits in real time, so that a request sent by mistake would have arrived before the list
        // is checked.
        QTest::qWait(100);
        QVERIFY(http.requests.isEmpty());
        f.zt->config->setSessionId("sess");
        ZTUser* to = PoolUsers::getUserById(SessionFixture::uid(2));
        // The same kind of call now goes out, because the session id has been set in between.
        QNTallymere::saveMessage("hi", to, QNTallymere::NORMAL_MESSAGE);
        QTRY_COMPARE(http.requests.size(), 1);
        const QByteArray req = http.requests.first();
        QVERIFY(req.contains("from=z1"));
        QVERIFY(req.contains("type=2"));
        QVERIFY(!req.contains("to=")); // no platform id: no addressee fields
        // The log takes the sender from the session, which goes in a header.
        QVERIFY(req.contains("X-Session-Id: sess"));
    }

    // A request with a session id goes to another host than loopback only over https.
    void sessionIdsGoOnlyOverHttps_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowPlain");
        QTest::addColumn<bool>("sent");
        QTest::newRow("plain to a host") << "http://cloud.example/api/x" << false << false;
        QTest::newRow("plain, allowed by the setting") << "http://cloud.example/api/x" << true << true;
        QTest::newRow("https") << "https://cloud.example/api/x" << false << true;
        QTest::newRow("plain to loopback") << "http://127.0.0.1:1/api/x" << false << true;
        QTest::newRow("plain to localhost") << "http://localhost:1/api/x" << false << true;
    }
    void sessionIdsGoOnlyOverHttps()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowPlain);
        QFETCH(bool, sent);
        // The setting is global, and each row sets it explicitly, so no row depends on the one
        // before.
        AppSettings::get().allowPlainTransport = allowPlain;
        RecordingNam nam;
        // JSONAPI now sends through the local nam, which is taken out again at the end because it
        // lives only as long as this function.
        JSONAPI::setNetwork(&nam);
        for (const QString& method : {QString("GET"), QString("POST")}) {
            nam.urls.clear();
            bool failed = false;
            JSONAPI::load(
                address, [](const QVariant&) {}, method, {{"sid", "secret"}}, true, [&] { failed = true; });
            // Checked straight after load without waiting: whether the request goes out is decided
            // within the call.
            QCOMPARE(nam.urls.size(), sent ? 1 : 0);
            if (!sent) {
                QTRY_VERIFY(failed);
                QVERIFY(ZT::lastError().contains("only over https"));
            }
            // The same with the session in a header.
            nam.urls.clear();
            // Here the id is the last argument instead of a parameter; the rule must hold
            // whichever way the session is handed over.
            JSONAPI::load(address, {}, method, {}, false, {}, "secret");
            QCOMPARE(nam.urls.size(), sent ? 1 : 0);
        }
        JSONAPI::setNetwork(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestHttpLog)
#include "test_http_log.moc"
