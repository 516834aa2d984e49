// The stand-in's previews: the platform site's upload (multipart, the session in a header),
// the preview it serves, the start notice, the chat server's "getPrevs", "getEmblems" and
// "promoteNovice", and what each refuses.

#include "rawclient.h"
#include "support/standinprocess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>

using zt::test::StandinProcess;
namespace demo = zt::test::demo;

// Sends preview pictures to the site and checks that they come back, both from the site by HTTP
// and from the chat server as bytes in a call's answer. body() builds the form, upload() posts it
// with the session in a header, and preview() gives the path where the result should be served.
// The stored pictures live in the one shared process, so a test that needs one uploads it first
// and relies on the reset before each test to start with none. Where nothing should arrive, a
// barrier on the connection comes before the count.
class TestStandinPreviews : public QObject
{
    Q_OBJECT
    StandinProcess standin;

    // The length is given because the data holds zero bytes; without it the array would end at the
    // first of them, after four bytes.
    static inline const QByteArray kJpeg = QByteArray("\xff\xd8\xff\xe0\x00\x10JFIF\x00 a preview \xff\xd9", 25);

    // The client's upload body: fields, the "photo" part, the closing part.
    static QByteArray body(const QByteArray& photo, const QString& act = "set_preview", bool game = false)
    {
        // The two leading dashes belong to the delimiter, not to the boundary, so the rest must
        // match the boundary named in upload()'s content type.
        const QByteArray b = "--BOUNDARYxyz";
        QByteArray out;
        auto field = [&](const QByteArray& name, const QByteArray& value) {
            // The empty line ends the part's headers, and the line break after the value belongs
            // to the next delimiter.
            out += b + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
        };
        field("app", "kite7");
        field("act", act.toUtf8());
        field("instid", "_definst_");
        // This field makes the site keep the picture under a second name, with "game" after the
        // user's id.
        if (game)
            field("type", "game");
        // Two line breaks follow the photo, but only one belongs to the next delimiter. The other
        // may stay with the picture, which is why the tests compare with startsWith() and not for
        // equality.
        out += b
               + "\r\nContent-Disposition: form-data; name=\"photo\"; filename=\"photo\"\r\n"
                 "Content-Type: application/octet-stream\r\n\r\n"
               + photo + "\r\n\r\n";
        out += b + "\r\nContent-Disposition: form-data; name=\"Upload\"\r\n\r\nSubmit Query\r\n" + b + "--";
        return out;
    }
    StandinProcess::HttpResult upload(const QByteArray& data, const QByteArray& session)
    {
        QList<QPair<QByteArray, QByteArray>> headers;
        // An empty session sends no header at all, which is a different case from a header with an
        // unknown session.
        if (!session.isEmpty())
            headers.append({"X-ZE-SESSID", session});
        return standin.httpPost("site/social/shower", data, "multipart/form-data; boundary=BOUNDARYxyz", 5000, headers);
    }
    static QString preview(const char* uid, const char* suffix = "")
    {
        return QString("site/uploads/users_photo/previews/kite7/%1%2.jpg?3").arg(uid, suffix);
    }

private slots:
    void initTestCase() { QVERIFY2(standin.start(), qPrintable(standin.errorString())); }
    void init() { QVERIFY(standin.reset()); }

    // Only the session's own user stores a preview, only a JPEG and only for the known action.
    void uploadsAndServes()
    {
        // Nothing is stored after a reset, so the 200 further down can only come from this test's
        // upload.
        QCOMPARE(standin.httpGet(preview(demo::egor.id)).status, 404);
        QCOMPARE(upload(body(kJpeg), {}).status, 403);
        QCOMPARE(upload(body(kJpeg), "no-such-session").status, 403);
        // From here on the session is good, so the 400 answers are about the form: its action, its
        // picture, its layout.
        QCOMPARE(upload(body(kJpeg, "set_avatar"), demo::egor.session).status, 400);
        QCOMPARE(upload(body("GIF89a not a jpeg"), demo::egor.session).status, 400);
        QCOMPARE(upload("not multipart at all", demo::egor.session).status, 400);
        // A refused upload that was stored all the same would show here.
        QCOMPARE(standin.httpGet(preview(demo::egor.id)).status, 404);

        QCOMPARE(upload(body(kJpeg), demo::egor.session).status, 200);
        const auto got = standin.httpGet(preview(demo::egor.id));
        QCOMPARE(got.status, 200);
        QVERIFY(got.body.startsWith(kJpeg));
        QCOMPARE(upload(body(kJpeg, "set_preview", true), demo::egor.session).status, 200);
        // The game picture has its own address beside the ordinary one.
        QCOMPARE(standin.httpGet(preview(demo::egor.id, "game")).status, 200);
        // The encoded slash must not lead out of the previews' folder.
        QCOMPARE(standin.httpGet("site/uploads/users_photo/previews/kite7/..%2Fsecret.jpg").status, 404);
        // The log says whose upload it was, never the session.
        const QJsonArray calls = standin.calls("http", "site/social/shower");
        // The loop below would pass on an empty list without checking anything.
        QVERIFY(!calls.isEmpty());
        // Goes over the refused uploads as well as the accepted ones, since all were posted to
        // this address.
        for (const QJsonValue& c : calls)
            QVERIFY(!QJsonDocument(c.toObject()).toJson().contains(demo::egor.session));

        QVERIFY(standin.reset()); // a reset forgets the uploads
        QCOMPARE(standin.httpGet(preview(demo::egor.id)).status, 404);
    }

    // Here the session travels as the form's access_token, not in a header as with the uploads.
    void startNotice()
    {
        auto post = [&](const QString& token) {
            QUrlQuery q;
            q.addQueryItem("app", "kite7");
            q.addQueryItem("type", "add_broadcast");
            q.addQueryItem("access_token", token);
            q.addQueryItem("instid", "_definst_");
            return standin.httpPost("site/api/stream/write", q.toString(QUrl::FullyEncoded).toUtf8(),
                                    "application/x-www-form-urlencoded");
        };
        QCOMPARE(post("no-such-session").status, 403);
        QCOMPARE(post(demo::egor.session).status, 200);
        const QJsonArray calls = standin.calls("http", "site/api/stream/write");
        // The accepted notice was posted last, so the last record is its own. The form names no
        // user; the id was found from the token.
        QCOMPARE(calls.last().toObject().value("user").toString(), QString(demo::egor.id));
        QVERIFY(!QJsonDocument(calls.last().toObject()).toJson().contains(demo::egor.session));
    }

    // The chat server gives the previews the site took, by the order asked, with the key.
    void picturesOverChat()
    {
        QCOMPARE(upload(body(kJpeg), demo::egor.session).status, 200);
        RawClient c(standin.caFile());
        QVERIFY(c.openChat(standin.rtmpUrl("chat", "tcp", "kite7/_definst_"), demo::vera.session));
        // Boris has no preview, Egor has just uploaded one, and the third entry is no user id. The
        // 7 is an arbitrary key that must come back with the answer.
        const QVariantMap prevs = c.call("getPrevs", {QVariantList{demo::boris.id, demo::egor.id, "../etc"}, 7}).toMap();
        QCOMPARE(prevs.value("key").toInt(), 7);
        const QVariantList list = prevs.value("list").toList();
        // An entry without a picture is null and is not left out, so each picture stays at the
        // index of the id it was asked by.
        QCOMPARE(list.size(), 3);
        QVERIFY(list.at(0).isNull());
        QVERIFY(list.at(1).toByteArray().startsWith(kJpeg));
        QVERIFY(list.at(2).isNull());
        const QVariantMap emblems = c.call("getEmblems", {QVariantList{"legion1", "legion2"}, 0}).toMap();
        QCOMPARE(emblems.value("list").toList().size(), 2);
        // A key of 0 must come back like any other.
        QCOMPARE(emblems.value("key").toInt(), 0);
    }

    // A user who shows his camera in his own room is promoted to everybody else; one without
    // a broadcast is not.
    void promoteNovice()
    {
        RawClient alice(standin.caFile()), vera(standin.caFile()), egor(standin.caFile());
        const QUrl url = standin.rtmpUrl("chat", "tcp", "kite7/_definst_");
        QVERIFY(alice.openChat(url, demo::alice.session) && vera.openChat(url, demo::vera.session)
                && egor.openChat(url, demo::egor.session));
        // All three must be logged in before the first call, so that a promotion has somebody to
        // reach.
        QVERIFY(alice.waitFor("logIn") && vera.waitFor("logIn") && egor.waitFor("logIn"));
        egor.call("promoteNovice");
        // Gives a wrong promotion time to arrive before the count is read.
        QVERIFY(zt::test::barrier(&vera.conn));
        QCOMPARE(vera.cb.count("promo"), 0);
        alice.call("promoteNovice");
        QVERIFY(vera.waitFor("promo"));
        QCOMPARE(vera.cb.last("promo").value(0).toString(), QString(demo::alice.id));
        QVERIFY(zt::test::barrier(&alice.conn));
        // The promoted user gets no notice of her own promotion.
        QCOMPARE(alice.cb.count("promo"), 0);
    }
};

// Pictures are handled only as bytes here, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(TestStandinPreviews)
#include "test_standin_previews.moc"
