// zt-standin as a process and its HTTP services: options, start and stop, the control
// token, the cloud API, the platform site, the message log, locale files and content.

#include "support/standinprocess.h"

#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QSettings>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using zt::test::StandinProcess;
using Vars = QList<QPair<QString, QString>>;
namespace demo = zt::test::demo;

class tst_StandinHttp : public QObject
{
    Q_OBJECT

    StandinProcess standin;
    // A member and not a local of initTestCase(), because QTemporaryDir deletes its folder when
    // destroyed and the running process still has to read from it.
    QTemporaryDir localeDir;

    QByteArray form(const QList<QPair<QString, QString>>& vars)
    {
        QUrlQuery q;
        // Encoding each value first keeps characters such as "+" and "&" inside the value: a bare
        // "+" would be decoded as a blank and a bare "&" would start a new variable.
        for (const auto& v : vars)
            q.addQueryItem(v.first, QString::fromUtf8(QUrl::toPercentEncoding(v.second)));
        return q.toString(QUrl::FullyEncoded).toUtf8();
    }
    // Hands back the whole result, not just its JSON, because several callers check the HTTP
    // status as well.
    StandinProcess::HttpResult post(const QString& path, const QList<QPair<QString, QString>>& vars)
    {
        return standin.httpPost(path, form(vars), "application/x-www-form-urlencoded");
    }

private slots:
    void initTestCase()
    {
        // The file must be complete before the process starts with this folder; close() flushes
        // what write() buffered. geoAndLocale() later compares its content.
        QFile f(localeDir.filePath("en.json"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{\"hello\": \"Hello\"}");
        f.close();
        QVERIFY2(standin.start({"--locale-root", localeDir.path()}), qPrintable(standin.errorString()));
    }
    // QtTest runs this before every data row too. The friendship rows rely on it: one row settles
    // Egor's request, and the next ones need it waiting again, or they would be refused for the
    // wrong reason.
    void init() { QVERIFY(standin.reset()); }

    void helpDocumentsOptions()
    {
        QProcess p;
        p.start(standin.executable(), {"--help"});
        QVERIFY(p.waitForFinished(5000));
        QCOMPARE(p.exitCode(), 0);
        const QByteArray out = p.readAllStandardOutput();
        // The option's name doubles as the failure message, so a failing run tells which one the
        // help text lacks.
        for (const char* o : {"--ports-file", "--ready-file", "--client-settings", "--control-token", "--demo", "--data-dir",
                              "--world", "--locale-root", "--tls-cert", "--seats", "--ports-from", "--request-timeout-ms"})
            QVERIFY2(out.contains(o), o);
    }

    void startsQuicklyAndStopsOnSigterm()
    {
        // A process of its own, since this slot stops it and the shared one must go on serving the
        // others.
        StandinProcess other;
        QElapsedTimer t;
        t.start();
        QVERIFY2(other.start(), qPrintable(other.errorString()));
        // A first start makes the test certificate too; the limit leaves room for slow machines.
        QVERIFY2(t.elapsed() < 3000, qPrintable(QString::number(t.elapsed())));
        QVERIFY(other.port("chat", "tcp") && other.port("chat", "tls") && other.port("video", "tunnel"));
        // The ready file is looked for in the same folder as the settings file. It must exist
        // while the process runs and be gone after stop(), so a leftover cannot announce a process
        // that has ended.
        const QString ready = QFileInfo(other.settingsFile()).dir().filePath("ready.json");
        QVERIFY(QFile::exists(ready));
        QVERIFY(other.stop());
        QVERIFY(!QFile::exists(ready));
    }

    void clientSettingsPointHere()
    {
        QSettings ini(standin.settingsFile(), QSettings::IniFormat);
        const QString mux = QString("127.0.0.1:%1").arg(standin.muxPort());
        QVERIFY(standin.muxPort() != 0);
        QCOMPARE(ini.value("hosts/video").toString(), mux);
        QCOMPARE(ini.value("hosts/chat2").toString(), mux);
        QCOMPARE(ini.value("hosts/userdir").toString(), mux);
        QCOMPARE(ini.value("urls/cloud_api").toString(), standin.httpUrl("cloud/").toString());
        QCOMPARE(ini.value("urls/locale").toString(), standin.httpUrl("locale/").toString());
        QCOMPARE(ini.value("ports/chat_tls").toInt(), int(standin.port("chat", "tls")));
        QVERIFY(QFile::exists(ini.value("misc/ca_file").toString()));
        // The ports reported over the control channel must match the ones StandinProcess holds, so
        // either source can be used.
        QCOMPARE(standin.control("ports").value("ports").toObject(), standin.ports());
    }

    void controlNeedsToken_data()
    {
        QTest::addColumn<QByteArray>("token");
        QTest::newRow("none") << QByteArray();
        QTest::newRow("wrong") << QByteArray("x");
        // The first four characters of the real token, to catch a comparison that stops at the end
        // of the shorter text.
        QTest::newRow("prefix") << standin.token().left(4).toUtf8();
    }
    void controlNeedsToken()
    {
        QFETCH(QByteArray, token);
        QList<QPair<QByteArray, QByteArray>> headers;
        // The "none" row has an empty token and sends no header at all, which is a different case
        // from a header with a wrong value.
        if (!token.isEmpty())
            headers.append({"X-Control-Token", token});
        const QUrl url(QString("http://127.0.0.1:%1/control/reset").arg(standin.controlPort()));
        QNetworkAccessManager nam;
        // Keeps a proxy set on the machine from taking over requests to the loopback address.
        nam.setProxy(QNetworkProxy::NoProxy);
        QNetworkRequest req(url);
        req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        for (const auto& h : headers)
            req.setRawHeader(h.first, h.second);
        QNetworkReply* reply = nam.post(req, QByteArray("{}"));
        QVERIFY(zt::test::waitUntil([&] { return reply->isFinished(); }));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 403);
        delete reply;
        // The same command succeeds through the helper, so the 403 above came from the token and
        // not from the path or the body.
        QVERIFY(standin.control("reset").value("ok").toBool());
    }

    void httpsServesTheSameServices()
    {
        // Declared outside the loop because the manager owns the connection that the second
        // request is meant to reuse.
        QNetworkAccessManager nam;
        nam.setProxy(QNetworkProxy::NoProxy);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(standin.caFile());
        for (int i = 0; i < 2; ++i) { // the second on the kept-alive connection
            QNetworkRequest req(QUrl(QString("https://127.0.0.1:%1/geo/geoinfo").arg(standin.httpsPort())));
            req.setSslConfiguration(tls);
            QNetworkReply* reply = nam.get(req);
            QVERIFY(zt::test::waitUntil([&] { return reply->isFinished(); }));
            QCOMPARE(reply->error(), QNetworkReply::NoError);
            QVERIFY(QJsonDocument::fromJson(reply->readAll()).object().contains("country"));
            delete reply;
        }
    }

    void cloudApi_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<Vars>("vars");
        QTest::addColumn<QJsonValue>("expected");
        // Friends come as an object keyed by user id with the value true, not as a list.
        QTest::newRow("friends") << "get_friends" << Vars{{"uid", demo::boris.id}, {"inst", "_definst_"}}
                                 << QJsonValue(QJsonObject{{demo::alice.id, true}});
        // A missing session is answered with an error object, while a request that does not exist,
        // in the rows below, is answered with plain text.
        QTest::newRow("friendship without session")
            << "add_friendship" << Vars{{"friend_md5id", demo::vera.id}}
            << QJsonValue(QJsonObject{{"error", true}, {"message", "no session"}});
        // Egor's request waits for Boris's answer in the demo world; nobody asked Vera.
        QTest::newRow("friendship") << "add_friendship"
                                    << Vars{{"friend_md5id", demo::egor.id},
                                            {"friend_id", "1006"},
                                            {"sid", demo::boris.session}}
                                    << QJsonValue("ok");
        // Differs from the "friendship" row in the session alone: Egor asked Boris, so Vera cannot
        // accept in his place.
        QTest::newRow("friendship nobody asked for")
            << "add_friendship"
            << Vars{{"friend_md5id", demo::egor.id}, {"friend_id", "1006"}, {"sid", demo::vera.session}}
            << QJsonValue("no such request");
        // Here the session is right and the platform id is not; 1006 is the one that belongs to
        // Egor's request.
        QTest::newRow("friendship with another platform id")
            << "add_friendship"
            << Vars{{"friend_md5id", demo::egor.id}, {"friend_id", "1001"}, {"sid", demo::boris.session}}
            << QJsonValue("no such request");
    }
    void cloudApi()
    {
        QFETCH(QString, method);
        QFETCH(Vars, vars);
        QFETCH(QJsonValue, expected);
        const auto r = post("cloud/api/" + method, vars);
        // Refusals come with status 200 as well; the outcome is in the JSON, so the status alone
        // proves nothing.
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json(), expected);
    }

    void friendshipActsForTheSessionUser()
    {
        // "uid" names Vera, but the session is Boris's: the friendship is Boris's.
        QCOMPARE(post("cloud/api/add_friendship", {{"friend_md5id", demo::egor.id},
                                                   {"friend_id", "1006"},
                                                   {"sid", demo::boris.session},
                                                   {"uid", demo::vera.id}})
                     .json(),
                 QJsonValue("ok"));
        // get_friends takes the user from "uid" and needs no session, so both lists can be read
        // back here.
        const QJsonObject boris = post("cloud/api/get_friends", {{"uid", demo::boris.id}}).json().toObject();
        const QJsonObject vera = post("cloud/api/get_friends", {{"uid", demo::vera.id}}).json().toObject();
        QVERIFY(boris.contains(demo::egor.id));
        QVERIFY(!vera.contains(demo::egor.id));
    }

    void forcedErrorAnswer()
    {
        // The last argument limits the forced answer to one call: the first get_idols below
        // receives it, and the two after it get the ordinary answer again.
        QVERIFY(standin.setReply("api", "get_idols", QVariantMap{{"error", true}}, 1));
        QCOMPARE(standin.httpGet("cloud/api/get_idols?uid=" + QString(demo::alice.id)).json(),
                 QJsonValue(QJsonObject{{"error", true}}));
        QVERIFY(standin.httpGet("cloud/api/get_idols?uid=" + QString(demo::alice.id)).json().isObject());
        QVERIFY(!standin.httpGet("cloud/api/get_idols?uid=" + QString(demo::alice.id)).json().toObject().contains("error"));
        // The call record keeps the variables but never the session id.
        post("cloud/api/save_geoinfo", {{"city", "498817"}, {"sid", demo::alice.session}});
        const QJsonArray calls = standin.calls("api", "save_geoinfo");
        // A count of one relies on init() having cleared the call record.
        QCOMPARE(calls.size(), 1);
        // The record names Alice although the form never did; she was found through her session
        // id.
        QCOMPARE(calls[0].toObject().value("user").toString(), QString(demo::alice.id));
        // Searches the whole record as text, so the session id would be noticed under any key.
        QVERIFY(!QJsonDocument(calls).toJson().contains(demo::alice.session));
    }

    void platformSite()
    {
        // Log-in issues a session id that the services accept.
        const QJsonObject login = post("site/login", {{"login", "vera"}, {"password", "vera"}}).json().toObject();
        const QString sid = login.value("session_id").toString();
        QVERIFY(!sid.isEmpty());
        QCOMPARE(login.value("uid").toString(), QString(demo::vera.id));
        QCOMPARE(post("site/login", {{"login", "vera"}, {"password", "nope"}}).json().toObject().value("error"),
                 QJsonValue(true));
        // Lev is refused even with a password equal to his login, the pattern that lets Vera in.
        QCOMPARE(post("site/login", {{"login", "lev"}, {"password", "lev"}}).json().toObject().value("error"),
                 QJsonValue(true));

        auto rpcBody = [](const QString& token) {
            const QJsonObject params{{"app", "wq"}, {"redirect_uri", ""}, {"access_token", token}};
            return QJsonDocument(QJsonObject{{"jsonrpc", "2.0"}, {"method", "getInviteUri"}, {"params", params}, {"id", "1"}})
                .toJson(QJsonDocument::Compact);
        };
        const QByteArray rpc = rpcBody(sid);
        const QJsonObject reply = standin.httpPost("site/rpc", rpc, "application/json").json().toObject();
        QCOMPARE(reply.value("id").toString(), QString("1"));
        QVERIFY(reply.value("result").toString().contains("redirect_uri="));
        // The same body with a token that no log-in issued, so the refusal is about the token.
        QVERIFY(standin.httpPost("site/rpc", rpcBody("forged"), "application/json").json().toObject().contains("error"));

        // The one-time address works once and only redirects within the site.
        const QString uri = reply.value("result").toString();
        const QString target = standin.httpUrl("site/en/settings/").toString();
        const QString path = uri.mid(standin.httpUrl("").toString().size()) + QUrl::toPercentEncoding(target);
        const auto first = standin.httpGet(path);
        QCOMPARE(first.status, 200);
        QVERIFY(first.body.contains("site/en/settings/"));
        // The very same path again: the first visit has used it up.
        QCOMPARE(standin.httpGet(path).status, 403);

        QCOMPARE(standin.httpGet("site/social/getuserid/1003").json(), QJsonValue(QJsonObject{{"userid", demo::vera.id}}));
        // An unknown platform id gives an empty object, not an error.
        QCOMPARE(standin.httpGet("site/social/getuserid/none").json(), QJsonValue(QJsonObject{}));
    }

    void messageLog()
    {
        // The sender is the session's user: no session, no entry; a "from" of somebody else
        // is replaced by the session's user.
        QCOMPARE(post("log/save_msg", {{"from", "1001"}, {"from_nick", "A"}, {"text", "hi"}, {"type", "2"}}).status, 403);
        QCOMPARE(post("log/save_msg",
                      {{"from", "1002"}, {"from_nick", "B"}, {"text", "hi"}, {"type", "2"}, {"sid", demo::alice.session}})
                     .status,
                 200);
        const auto saved = standin.calls("http", "log/save_msg");
        // The refused post is recorded too, which makes two entries; last() picks the accepted
        // one.
        QCOMPARE(saved.size(), 2);
        const QJsonObject entry = saved.last().toObject().value("args").toArray().at(0).toObject();
        // The form said "B" and 1002, but the entry must carry Alice's nick and not that number.
        QCOMPARE(entry.value("from_nick").toString(), QString(demo::alice.nick));
        QVERIFY(entry.value("from").toString() != "1002");
        // A page needs the chat server's signature.
        const auto page = post(
            "log/get_page",
            {{"app", "zt"}, {"id", demo::alice.id}, {"type", "logs"}, {"uid", demo::alice.id}, {"secret", "00"}});
        QCOMPARE(page.status, 403);
    }

    void geoAndLocale()
    {
        const QJsonObject geo = standin.httpGet("geo/geoinfo").json().toObject();
        QCOMPARE(geo.value("country").toObject().value("iso_code").toString(), QString("RU"));
        // toInt() gives 0 for a missing key, so this checks both that the id is there and that it
        // is a number.
        QVERIFY(geo.value("city").toObject().value("geoname_id").toInt() > 0);

        // The file lies directly in the locale root as en.json; the number in the path and the "v"
        // variable are not part of its place on disk.
        const auto en = standin.httpGet("locale/10104/en.json?v=23");
        QCOMPARE(en.status, 200);
        QCOMPARE(en.json(), QJsonValue(QJsonObject{{"hello", "Hello"}}));
        // In turn: a language with no file, an encoded slash after two dots, capitals, and a
        // folder that is not a number. The capitals must be refused even where the file system
        // ignores case and would open en.json.
        for (const char* bad :
             {"locale/10104/de.json", "locale/10104/..%2Fen.json", "locale/10104/EN.json", "locale/x/en.json"})
            QVERIFY2(standin.httpGet(bad).status == 404, bad);
    }

    void contentHost_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("photo") << QString("content/photos/%1.png").arg(demo::alice.id) << 200;
        // Egor has no photo, and the host says so with 404 instead of sending a substitute
        // picture.
        QTest::newRow("no photo") << QString("content/photos/%1.png").arg(demo::egor.id) << 404;
        QTest::newRow("static") << "content/README.txt" << 200;
        QTest::newRow("dot dot") << "content/../standin.cpp" << 404;
        QTest::newRow("encoded dot dot") << "content/%2e%2e/standin.cpp" << 404;
        // The client does not treat an encoded slash as a separator, so the dots and the name
        // arrive as one segment and must be refused once decoded.
        QTest::newRow("encoded slash") << "content/..%2fstandin.cpp" << 404;
        // After "content/" the rest reads "/etc/passwd", which joined carelessly to a folder could
        // be taken as an absolute path.
        QTest::newRow("absolute") << "content//etc/passwd" << 404;
    }
    void contentHost()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        const auto r = standin.httpGet(path);
        QCOMPARE(r.status, status);
        // Decodes the body for the photo row alone; the text file has no image to check. Bytes
        // that are not a PNG give a null image of size 0 by 0, which fails the comparison.
        if (status == 200 && path.endsWith(".png")) {
            const QImage img = QImage::fromData(r.body, "PNG");
            QCOMPARE(img.size(), QSize(100, 100));
        }
    }
};

// A core application is enough even though QImage is used, since QImage needs no window system.
QTEST_GUILESS_MAIN(tst_StandinHttp)
#include "test_standin_http.moc"
