// zt-standin's side of profile editing: the upload address, the upload's checks of every
// field (the session's user only, the nick after its blanks collapse, an adult's birth date,
// a city of the country, an avatar within its limits) and what it keeps, the description, and
// the geo service's city search.

#include "support/standinprocess.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>
#include <QUrl>
#include <QUrlQuery>

using zt::test::StandinProcess;
namespace demo = zt::test::demo;

namespace {
// Edits Alice's profile by HTTP alone and reads the outcome from the server's own answers.
// upload() sends a complete valid form in which a test changes only what it is about, so a refusal
// can be laid to that one change. An accepted upload answers with the user's whole record, and the
// tests use this to look at stored state: after a refusal or a new description they send another
// good form and read the record it returns. picture() makes avatars in memory and secondsOf()
// makes birth dates. The world is reset before every test and data row.
QByteArray picture(int w, int h, const char* format)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, format);
    return out;
}
// Midnight is taken in UTC, so the number does not depend on the time zone of the machine running
// the tests.
qint64 secondsOf(const QDate& d) { return d.startOfDay(QTimeZone::utc()).toSecsSinceEpoch(); }
} // namespace

class tst_StandinProfile : public QObject
{
    Q_OBJECT
    StandinProcess standin;

    // A good form of Alice's, with `change` applied ("" drops the part).
    StandinProcess::HttpResult upload(const QMap<QString, QString>& change = {}, const QByteArray& avatar = {})
    {
        QMap<QString, QString> fields{{"sid", demo::alice.session},
                                      {"nick", "Alice%20Nova"},
                                      {"dob", QString::number(secondsOf({1996, 3, 14}))},
                                      {"sex", "true"},
                                      {"inst", "_definst_"},
                                      {"city", "498817"},
                                      {"country", "643"}};
        for (auto it = change.constBegin(); it != change.constEnd(); ++it) {
            // An empty value removes the field, so this helper cannot send a field that is there
            // but blank.
            if (it.value().isEmpty())
                fields.remove(it.key());
            else
                fields.insert(it.key(), it.value());
        }
        QByteArray body;
        for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
            body += "--XyZ\r\nContent-Disposition: form-data; name=\"" + it.key().toUtf8() + "\"\r\n\r\n"
                    + it.value().toUtf8() + "\r\n";
        // Tests for null, not for empty: the default argument sends no avatar part, while an empty
        // but non-null array would send one without content.
        if (!avatar.isNull())
            body += "--XyZ\r\nContent-Disposition: form-data; name=\"avatar\"; filename=\"a.jpg\"\r\n"
                    "Content-Type: image/jpeg\r\n\r\n"
                    + avatar + "\r\n";
        body += "--XyZ--\r\n";
        return standin.httpPost("cloud/upload_profile", body, "multipart/form-data; boundary=XyZ");
    }

private slots:
    void initTestCase() { QVERIFY2(standin.start(), qPrintable(standin.errorString())); }
    void init() { QVERIFY(standin.reset()); }
    void cleanupTestCase() { standin.stop(); }

    void uploadAddressIsPlainText()
    {
        const auto r = standin.httpPost("cloud/api/get_upload_profile_url", "sid=" + QByteArray(demo::alice.session),
                                        "application/x-www-form-urlencoded");
        QCOMPARE(r.status, 200);
        // Only the two ends are compared, because the port between them is not fixed in the test.
        QVERIFY2(r.body.startsWith("http://127.0.0.1:") && r.body.endsWith("/cloud/upload_profile"), r.body.constData());
        // Without a sid the answer is no longer plain text but JSON with an error mark.
        const auto guest = standin.httpPost("cloud/api/get_upload_profile_url", "", "application/x-www-form-urlencoded");
        QVERIFY(guest.json().toObject().value("error").toBool());
    }

    // The whole form changes the session's user, and the answer is her directory record.
    void uploadChangesTheSessionUser()
    {
        // The nick decodes to " Alice  Nova " and must be kept as "Alice Nova": outer blanks
        // dropped, the double one made single. The picture is neither square nor a JPEG, so the
        // checks below can see it converted.
        const auto r = upload({{"nick", "%20Alice%20%20Nova%20"}}, picture(300, 200, "PNG"));
        QCOMPARE(r.status, 200);
        const QJsonObject rec = r.json().toObject();
        QCOMPARE(rec.value("uid").toString(), QString(demo::alice.id));
        QCOMPARE(rec.value("nick").toString(), QString("Alice Nova"));
        QCOMPARE(rec.value("city").toInt(), 498817);
        QCOMPARE(rec.value("cityName").toString(), QString::fromUtf8("Санкт-Петербург"));
        // The form takes seconds but the record holds milliseconds: 826761600 becomes
        // 826761600000, which a JSON double holds exactly.
        QCOMPARE(qint64(rec.value("dob").toDouble()), secondsOf({1996, 3, 14}) * 1000);
        const QString photo = rec.value("photo").toString();
        // The name is the user's id and a number that goes up with each new picture, so a changed
        // avatar has a changed address.
        QVERIFY2(photo.endsWith(QString(demo::alice.id) + ".1.jpg"), qPrintable(photo));
        // The record holds a full address, while httpGet() takes a path without its leading slash.
        const auto served = standin.httpGet(QUrl(photo).path().mid(1));
        QCOMPARE(served.status, 200);
        // Whatever was sent, here 300 by 200 in PNG, is served as a JPEG of 100 by 100.
        QCOMPARE(QImage::fromData(served.body, "JPEG").size(), QSize(100, 100));
        // A second picture gets a new name; the old one is gone.
        const QString second = upload({}, picture(100, 100, "JPEG")).json().toObject().value("photo").toString();
        QVERIFY(second.endsWith(".2.jpg"));
        QCOMPARE(standin.httpGet(QUrl(photo).path().mid(1)).status, 404);
        // Without a picture the photo stays.
        QCOMPARE(upload().json().toObject().value("photo").toString(), second);
        // The session's secret is not kept in the call record.
        const QJsonArray calls = standin.calls("http", "upload_profile");
        // The first record is the first upload above; its sid is replaced by a fixed mark, while
        // the field itself stays.
        QCOMPARE(calls.first().toObject().value("args").toArray().first().toObject().value("sid").toString(),
                 QString("<sid>"));
    }

    void uploadRefusals_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("avatar");
        QTest::addColumn<int>("status");
        // A null array, so upload() sends no avatar part in the rows that use it.
        const QByteArray none;
        // The empty value makes upload() drop the sid, so this row has no session at all and the
        // next has an unknown one.
        QTest::newRow("no session") << "sid"
                                    << "" << none << 403;
        QTest::newRow("another session's id") << "sid"
                                              << "no-such-session" << none << 403;
        // The value decodes to three characters and gets shorter only when its blanks collapse, so
        // the length must be judged after that step.
        QTest::newRow("two characters after the collapse") << "nick"
                                                           << "a%20%20" << none << 400;
        QTest::newRow("31 characters") << "nick" << QString(31, 'n') << none << 400;
        // Counted from today, so that the row keeps its meaning whenever the tests run; UTC
        // matches secondsOf().
        const QDate today = QDateTime::currentDateTimeUtc().date();
        // This user turns 18 tomorrow. If today were 10 May 2024, the date would be 11 May 2006.
        QTest::newRow("the day before the 18th birthday")
            << "dob" << QString::number(secondsOf(today.addYears(-18).addDays(1))) << none << 400;
        QTest::newRow("not a number") << "dob"
                                      << "soon" << none << 400;
        QTest::newRow("sex neither") << "sex"
                                     << "yes" << none << 400;
        // The country stays 643 from the good form, and this city is not one of its own.
        QTest::newRow("a city of another country") << "city"
                                                   << "625144" << none << 400;
        QTest::newRow("an unknown city") << "city"
                                         << "1" << none << 400;
        QTest::newRow("a bad instance") << "inst"
                                        << "../x" << none << 400;
        // With no field named, the form stays good and only the avatar can be the reason.
        QTest::newRow("an avatar that is no picture") << ""
                                                      << "" << QByteArray("GIF89a....") << 400;
        // At 1200 by 100 only the width is out of the ordinary. Such a picture is refused, not
        // scaled down like the 300 by 200 one.
        QTest::newRow("an avatar too large") << ""
                                             << "" << picture(1200, 100, "PNG") << 400;
    }
    void uploadRefusals()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QByteArray, avatar);
        QFETCH(int, status);
        QMap<QString, QString> change;
        if (!field.isEmpty())
            change.insert(field, value);
        const auto r = upload(change, avatar);
        QCOMPARE(r.status, status);
        // The refusal is told twice, by the status and by the JSON body.
        QVERIFY(r.json().toObject().value("error").toBool());
        // Nothing of Alice changed.
        const auto kept = upload({{"nick", "Kept"}});
        QCOMPARE(kept.json().toObject().value("nick").toString(), QString("Kept"));
        // Accepted avatars get names ending in .jpg, so .png means that Alice still has the
        // picture she started with.
        QVERIFY(kept.json().toObject().value("photo").toString().endsWith(".png"));
    }

    void description()
    {
        const QByteArray sid = "sid=" + QByteArray(demo::alice.session);
        // Longer than what is kept, and with a line break at its end; the encoding carries that
        // break through the form.
        const QByteArray text = QUrl::toPercentEncoding(QString(1500, 'd') + "\n");
        const auto r = standin.httpPost("cloud/api/save_user_description", sid + "&inst=_definst_&description=" + text,
                                        "application/x-www-form-urlencoded");
        QVERIFY(r.json().toObject().value("ok").toBool());
        const QString descr = upload().json().toObject().value("descr").toString();
        // Of the 1500 letters the first 1000 stay, and the line break is cut off with the rest.
        QCOMPARE(descr, QString(1000, 'd'));
        // Without a sid there is no user to change, so the call must report an error.
        const auto guest = standin.httpPost("cloud/api/save_user_description", "description=x",
                                            "application/x-www-form-urlencoded");
        QVERIFY(guest.json().toObject().value("error").toBool());
    }

    // The cities of one country whose name holds the query, in the world's order.
    void citySearch_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("q");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("two in order") << "643" << QString::fromUtf8("мос") << QStringList{"524901", "524925"};
        QTest::newRow("lower-cased query of the client") << "250"
                                                         << "lyon" << QStringList{"2996944"};
        // The same query as in the first row finds nothing here, so the country does narrow the
        // search.
        QTest::newRow("another country") << "112" << QString::fromUtf8("мос") << QStringList();
    }
    void citySearch()
    {
        QFETCH(QString, country);
        QFETCH(QString, q);
        QFETCH(QStringList, ids);
        QUrlQuery query;
        query.addQueryItem("country", country);
        query.addQueryItem("q", q);
        const auto r = standin.httpGet("geo/search?" + query.toString(QUrl::FullyEncoded));
        QCOMPARE(r.status, 200);
        // In the order written: the ids as the body lists them.
        const QJsonObject o = r.json().toObject();
        for (const QString& id : ids)
            QVERIFY(o.contains(id));
        // Together with the loop above this makes the match exact: every expected id is there and
        // no other.
        QCOMPARE(o.size(), ids.size());
        // The order has to be read from the raw body, because QJsonObject sorts its keys and loses
        // the order they were written in.
        qsizetype last = -1;
        for (const QString& id : ids) {
            // The quotes keep an id from matching inside a longer number.
            const qsizetype at = r.body.indexOf("\"" + id.toUtf8() + "\"");
            // A missing id gives -1, which is not above the starting -1, so it fails as well as a
            // wrong order does.
            QVERIFY(at > last);
            last = at;
        }
        // A query of one letter is answered with an error, not with a long list.
        QVERIFY(standin.httpGet("geo/search?country=643&q=m").json().toObject().value("error").toBool());
    }
};

QTEST_MAIN(tst_StandinProfile)
#include "test_standin_profile.moc"
