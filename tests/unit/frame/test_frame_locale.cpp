/*
 * Fetches the text files over real HTTP from a small loopback server and checks the resulting
 * texts, the locale chain and the state of the preloader. init() resets the static preloader and
 * bundles, starts a server and points the settings at it. A test then edits the served files,
 * starts CityPreloader or a loader of its own, and waits in the event loop for the replies. The
 * preloader normally completes once the texts are in and initComplete() has been called, in either
 * order; failed texts hold it back until a retry or continueAnyway().
 */
#include "frametestenv.h"

#include "app/lang/langtable.h"
#include "app/preloader/citypreloader.h"
#include "app/preloader/jsonsimpleresourceloader.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

// A small HTTP server on loopback: a body per path, 404 for others; a path can be held
// unanswered to stand for a service that hangs.
class LocaleFixture : public QObject
{
    Q_OBJECT
public:
    // Keyed by the path without the query, so a request for en.json?v=23 finds the entry for
    // en.json.
    QMap<QString, QByteArray> files;
    QSet<QString> hang;
    // The full targets with their query, in order of arrival, including those answered with 404 or
    // left hanging.
    QStringList requests;
    QTcpServer server;

    LocaleFixture()
    {
        // No port is given, so the system picks a free one; base() reads it back and is of use
        // only after this call.
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] { serve(s); });
                // The socket is in the middle of its own signal here, so it may only be deleted
                // later.
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/locale/").arg(server.serverPort()); }

private:
    void serve(QTcpSocket* s)
    {
        const QByteArray head = s->readAll();
        // Takes the request line apart: for "GET /locale/10104/en.json?v=23 HTTP/1.1" the second
        // word is the target. A line without one gives an empty target and so a 404.
        const QList<QByteArray> first = head.left(head.indexOf("\r\n")).split(' ');
        const QString target = first.size() > 1 ? QString::fromLatin1(first[1]) : QString();
        requests << target;
        const QString path = target.section('?', 0, 0);
        // The request is already noted and the socket stays open, so the client sees silence and
        // not an error.
        if (hang.contains(path))
            return;
        const bool found = files.contains(path);
        const QByteArray body = found ? files.value(path) : QByteArray("no such file");
        s->write((found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n")
                 + QByteArray("Content-Type: application/json\r\nConnection: close\r\nContent-Length: ")
                 + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        // Closes only after the waiting bytes have been written, so the reply is not cut off.
        s->disconnectFromHost();
    }
};

class TestFrameLocale : public QObject
{
    Q_OBJECT
    FrameTestEnv env;
    std::unique_ptr<LocaleFixture> fx;

    // Looks a text up in one language alone by narrowing the chain for the call and then putting
    // it back. With the normal chain English could stand in and hide a missing text.
    static QString textIn(const QString& lang, const QString& key)
    {
        const QStringList chain = Str::localeChain();
        Str::setLocaleChain({lang});
        const QString t = Str::getBase(key);
        Str::setLocaleChain(chain);
        return t;
    }

private slots:
    void init()
    {
        env.make();
        Timers::setVirtual(false); // real replies; the time limit is checked on its own
        CityPreloader::reset();
        JSONSimpleResourceLoader::resetBundles();
        fx = std::make_unique<LocaleFixture>();
        // Has to be set before a load begins, and differs from test to test because each server
        // gets its own port.
        AppSettings::get().localeBase = fx->base();
        fx->files["/locale/10104/en.json"] = R"({"loading": "Loading...", "hello": "Hello"})";
        fx->files["/locale/10104/ru.json"] = R"({"loading": "Загрузка...", "hello": "Привет"})";
        // Has no "loading" on purpose of the fallback check: that text must come from English.
        fx->files["/locale/10104/pt-br.json"] = R"({"hello": "Olá"})";
    }
    void cleanup()
    {
        // The preloader is reset first, while the server it loads from still exists.
        CityPreloader::reset();
        fx.reset();
    }

    void fileAddresses()
    {
        JSONSimpleResourceLoader l("10104");
        l.setBaseAddress("https://texts.example/locale/");
        // The address is the base, the module, the language with ".json" and a version in the
        // query.
        QCOMPARE(l.fileUrl("pt-br"), QUrl("https://texts.example/locale/10104/pt-br.json?v=23"));
        // Names with slashes, dots or a question mark give no address at all, so a language name
        // cannot lead to another path or add a query.
        QVERIFY(l.fileUrl("../../etc/passwd").isEmpty());
        QVERIFY(l.fileUrl("en.json?x").isEmpty());
    }

    // The fetch order and the chain run opposite ways: English is loaded first but stands last in
    // the chain, as the fallback. uk has no file of its own here and is served by ru.
    void loadsEnglishFirstThenTheWanted_data()
    {
        QTest::addColumn<QString>("param");
        QTest::addColumn<QStringList>("fetched");
        QTest::addColumn<QStringList>("chain");
        QTest::newRow("en") << "en" << QStringList{"en"} << QStringList{"en"};
        QTest::newRow("pt-BR") << "pt-BR" << QStringList{"en", "pt-br"} << QStringList{"pt-br", "en"};
        QTest::newRow("uk") << "uk" << QStringList{"en", "ru"} << QStringList{"ru", "en"};
    }
    void loadsEnglishFirstThenTheWanted()
    {
        QFETCH(QString, param);
        QFETCH(QStringList, fetched);
        CityPreloader* p = CityPreloader::instance();
        QVERIFY(!p->complete());
        QCOMPARE(p->statusText(), QString("loading")); // no texts yet: the key
        // With a language given as the second argument, "de" has no effect: it is neither fetched
        // nor in the chain.
        p->start(true, param, "de");
        QTRY_VERIFY(p->isLocaleComplete());
        QStringList got;
        for (const QString& r : fx->requests) {
            QVERIFY(r.endsWith(".json?v=23"));
            // Reduces a target to its language: "/locale/10104/pt-br.json?v=23" gives "pt-br".
            got << r.section('/', -1).section('.', 0, 0);
        }
        QCOMPARE(got, fetched);
        QTEST(Str::localeChain(), "chain");
        QVERIFY(!p->complete()); // the application is not initialised yet
        p->initComplete();
        QVERIFY(p->complete());
        QVERIFY(JSONSimpleResourceLoader::hasCoreBundle("en"));
        if (param == "pt-BR") {
            QCOMPARE(Str::getBase("hello"), QString("Olá"));
            QCOMPARE(Str::getBase("loading"), QString("Loading...")); // from English
        }
    }

    void completesOnceWhicheverComesSecond()
    {
        CityPreloader* p = CityPreloader::instance();
        QSignalSpy done(p, &CityPreloader::completeEvent);
        // The reverse order of the test above: the application is ready before the texts are.
        p->initComplete();
        p->start(true, "ru", "");
        QVERIFY(!p->complete());
        QTRY_COMPARE(done.count(), 1);
        QCOMPARE(p->statusText(), QString("Загрузка..."));
        p->initComplete();
        env.zt->setLangModule("en"); // later loads no longer reach the preloader
        // The later load must have ended before the count means anything; checked earlier, it
        // would be 1 in any case.
        QTRY_VERIFY(!CityPreloader::jsonResourceLoader()->isLoading());
        QCOMPARE(done.count(), 1);
    }

    void failedFilesOfferARetry()
    {
        // With no files left, each request is answered with 404.
        fx->files.clear();
        CityPreloader* p = CityPreloader::instance();
        p->initComplete();
        p->start(true, "ru", "");
        QTRY_VERIFY(p->failed());
        QVERIFY(!p->complete());
        QCOMPARE(p->statusText(), QString("locale_load_failed"));
        // The application bundle exists even though the file failed; the core bundle is the one
        // that tells whether the texts came.
        QVERIFY(JSONSimpleResourceLoader::hasApplicationBundle("ru"));
        QVERIFY(!JSONSimpleResourceLoader::hasCoreBundle("ru")); // no truncation mark
        QCOMPARE(CityPreloader::jsonResourceLoader()->lastFailed(), (QStringList{"en", "ru"}));

        fx->files["/locale/10104/en.json"] = R"({"loading": "Loading..."})";
        fx->files["/locale/10104/ru.json"] = R"({"loading": "Загрузка..."})";
        // The retry loads the files again, and initComplete() need not be repeated.
        p->retry();
        QTRY_VERIFY(p->complete());
        QVERIFY(!p->failed());
    }

    // A language without a file of its own starts in English, without the retry screen.
    void aMissingLanguageFileFallsBackOnEnglish()
    {
        CityPreloader* p = CityPreloader::instance();
        p->initComplete();
        p->start(true, "de", "");
        QTRY_VERIFY(p->complete());
        QVERIFY(!p->failed());
        QCOMPARE(CityPreloader::jsonResourceLoader()->lastFailed(), QStringList{"de"});
        // de keeps its place at the head of the chain without any texts, and the lookups pass on
        // to en.
        QCOMPARE(Str::localeChain(), (QStringList{"de", "en"}));
        QCOMPARE(Str::getBase("hello"), QString("Hello"));
        // Without the English file the user is asked, whatever the other file did.
        CityPreloader::reset();
        fx->files.remove("/locale/10104/en.json");
        p = CityPreloader::instance();
        p->initComplete();
        p->start(true, "ru", "");
        QTRY_VERIFY(p->failed());
        QVERIFY(!p->complete());
    }

    // The application starts only once the preloader has completed.
    void startWaitsForThePreloader()
    {
        int started = 0;
        QObject context;
        CityPreloader::whenComplete(&context, [&] { ++started; });
        CityPreloader* p = CityPreloader::instance();
        p->start(true, "en", "");
        QTRY_VERIFY(p->isLocaleComplete());
        // The texts alone do not start the application.
        QCOMPARE(started, 0);
        p->initComplete();
        QCOMPARE(started, 1);
        // A second initComplete() does not run the first callback again, so the count reaches 2
        // only through the callback added next.
        p->initComplete();
        CityPreloader::whenComplete(&context, [&] { ++started; }); // complete: at once
        QCOMPARE(started, 2);
    }

    void continueWithTheBuiltInTexts()
    {
        fx->files.clear();
        CityPreloader* p = CityPreloader::instance();
        p->initComplete();
        p->start(true, "en", "");
        QTRY_VERIFY(p->failed());
        // initComplete() has already been called, so giving up on the texts completes the
        // preloader at once.
        p->continueAnyway();
        QVERIFY(p->complete());
    }

    void aHangingServiceRunsIntoTheTimeLimit()
    {
        // The time limit runs on the virtual clock, so the test need not wait for it, while the
        // requests still go through the real event loop.
        Timers::setVirtual(true);
        fx->hang.insert("/locale/10104/en.json");
        JSONSimpleResourceLoader l("10104");
        QSignalSpy done(&l, &JSONSimpleResourceLoader::resourceLoadCompleted);
        l.load({"ru", "en"});
        // Waits until the request for English has reached the server, so that the fetch is under
        // way when the clock is moved.
        QTRY_COMPARE(fx->requests.size(), 1);
        Timers::advance(JSONSimpleResourceLoader::FETCH_TIMEOUT - 1);
        // Gives a completion that comes too early the chance to show before the count is checked,
        // one step short of the limit.
        QTest::qWait(20);
        QCOMPARE(done.count(), 0);
        Timers::advance(1);
        QTRY_COMPARE(done.count(), 1);
        QCOMPARE(done.first().first().toStringList(), QStringList{"en"});
        QCOMPARE(textIn("ru", "hello"), QString("Привет")); // the next file still came
    }

    void invalidJsonIsSkipped()
    {
        fx->files["/locale/10104/en.json"] = "{not json";
        JSONSimpleResourceLoader l("10104");
        QSignalSpy done(&l, &JSONSimpleResourceLoader::resourceLoadCompleted);
        l.load({"ru", "en"});
        QTRY_COMPARE(done.count(), 1);
        // A file that arrives but cannot be parsed is not reported as failed, unlike a 404 or a
        // timeout; only the missing core bundle shows it.
        QVERIFY(done.first().first().toStringList().isEmpty());
        QVERIFY(!JSONSimpleResourceLoader::hasCoreBundle("en"));
        QVERIFY(JSONSimpleResourceLoader::hasCoreBundle("ru"));
        QCOMPARE(Str::localeChain(), (QStringList{"ru", "en"}));
    }

    void overlappingLoadsStayApart()
    {
        JSONSimpleResourceLoader l("10104");
        QList<QStringList> chains;
        // Notes the chain at the moment of each completion, since the next load replaces it.
        connect(&l, &JSONSimpleResourceLoader::resourceLoadCompleted, this, [&] { chains << Str::localeChain(); });
        l.load({"ru", "en"});
        l.load({"pt-br", "en"});
        l.load({});
        // The load of an empty list has nothing to fetch and still completes, hence three entries
        // for three calls.
        QTRY_COMPARE(chains.size(), 3);
        QCOMPARE(chains.at(1), (QStringList{"ru", "en"}));
        QCOMPARE(chains.at(2), (QStringList{"pt-br", "en"}));
        QCOMPARE(textIn("ru", "hello"), QString("Привет"));
        QCOMPARE(textIn("pt-br", "hello"), QString("Olá"));
        QCOMPARE(textIn("en", "hello"), QString("Hello"));
    }

    void aLaterLoadOverwritesTheOlderTexts()
    {
        CityPreloader* p = CityPreloader::instance();
        p->initComplete();
        p->start(true, "ru", "");
        QTRY_VERIFY(p->complete());
        // The new file leaves out "loading", so the checks below can tell overwriting single texts
        // from replacing the whole bundle.
        fx->files["/locale/10104/ru.json"] = R"({"hello": "Здравствуйте"})";
        // A switch to the language already in use fetches nothing, so the test goes through
        // English to have ru loaded again.
        env.zt->setLangModule("en");
        QTRY_VERIFY(!CityPreloader::jsonResourceLoader()->isLoading());
        const int before = fx->requests.size();
        env.zt->setLangModule("ru_RU");
        // Two requests, as English is fetched along with the wanted language; "ru_RU" ends up as
        // ru.
        QTRY_COMPARE(fx->requests.size(), before + 2);
        QTRY_COMPARE(textIn("ru", "hello"), QString("Здравствуйте"));
        QCOMPARE(textIn("ru", "loading"), QString("Загрузка...")); // kept
        env.zt->setLangModule("ru"); // already the language: nothing is fetched
        // Leaves time for an unwanted request to arrive before the count is compared.
        QTest::qWait(30);
        QCOMPARE(fx->requests.size(), before + 2);
    }
};

QTEST_MAIN(TestFrameLocale)
#include "test_frame_locale.moc"
