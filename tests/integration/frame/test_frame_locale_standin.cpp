#include "standinprocess.h"

#include "../../unit/frame/frametestenv.h"

#include "app/lang/langtable.h"
#include "app/preloader/citypreloader.h"
#include "app/preloader/jsonsimpleresourceloader.h"

#include <QtTest>

// The preloader against the stand-in's locale service, which serves the project's own
// bundle "base".
class TestFrameLocaleStandin : public QObject
{
    Q_OBJECT
    FrameTestEnv env;
    zt::test::StandinProcess standin;

private slots:
    void initTestCase() { QVERIFY2(standin.start(), qPrintable(standin.errorString())); }

    void textsOfTheInterfaceLanguageAndEnglishArrive()
    {
        env.make();
        Timers::setVirtual(false);
        QString error;
        QVERIFY2(AppSettings::load(standin.settingsFile(), &error), qPrintable(error));
        CityPreloader::reset();
        CityPreloader* p = CityPreloader::instance();
        p->initComplete();
        // The country is dropped, so "ru_RU" becomes "ru" in the chain and in the requests, while
        // "de" shows up in neither.
        p->start(true, "ru_RU", "de");
        // Failure ends the wait too, so a broken load is reported by the next check at once
        // instead of after 30 seconds.
        QVERIFY(zt::test::waitUntil([p] { return p->complete() || p->failed(); }, 30000));
        QVERIFY(p->complete());
        QCOMPARE(Str::localeChain(), (QStringList{"ru", "en"}));
        QCOMPARE(Str::getBase("loading"), QString("Загрузка..."));
        QVERIFY(JSONSimpleResourceLoader::hasCoreBundle("en"));
        const QJsonArray calls = standin.calls();
        QStringList files;
        for (const auto& c : calls) {
            const QString name = c.toObject().value("name").toString();
            if (name.startsWith("locale/"))
                files << name;
        }
        // The order counts: English is requested first, although it comes last in the chain.
        QCOMPARE(files, (QStringList{"locale/10104/en.json", "locale/10104/ru.json"}));
        CityPreloader::reset();
    }

    // The stand-in has no German texts: the client starts in English, without the error
    // screen, and connects only once the texts are in.
    void aLanguageWithoutTextsStartsInEnglish()
    {
        ZT* zt = env.make({"mode=test", "lang=de"});
        Timers::setVirtual(false);
        QString error;
        QVERIFY2(AppSettings::load(standin.settingsFile(), &error), qPrintable(error));
        CityPreloader::reset();
        CityPreloader* p = CityPreloader::instance();
        // Registered before start(), so the client's own start hangs on the texts being complete.
        CityPreloader::whenComplete(zt, [zt] { zt->start(); });
        p->start(); // the language from the launch parameters
        QVERIFY(zt->connector->url().isEmpty()); // nothing connects before the texts
        p->initComplete();
        QVERIFY(zt::test::waitUntil([zt] { return zt->currentState() == ZT::NORMAL; }, 30000));
        QVERIFY(!p->failed());
        QCOMPARE(Str::localeChain(), (QStringList{"de", "en"}));
        QCOMPARE(Str::getBase("loading"), QString("Loading..."));
        qint64 lastLocale = 0, firstConnect = 0;
        for (const auto& c : standin.calls()) {
            const QJsonObject o = c.toObject();
            const qint64 seq = qint64(o.value("seq").toDouble());
            // Overwritten by each later locale call, while firstConnect keeps its first value:
            // locale calls at 3 and 4 and connects at 7 and 9 give 4 and 7.
            if (o.value("name").toString().startsWith("locale/"))
                lastLocale = seq;
            else if (o.value("service").toString() == "chat" && o.value("name").toString() == "connect" && !firstConnect)
                firstConnect = seq;
        }
        QVERIFY(lastLocale > 0);
        // This also fails when no connect was recorded, as firstConnect is then still 0.
        QVERIFY(firstConnect > lastLocale);
        CityPreloader::reset();
    }
};

QTEST_MAIN(TestFrameLocaleStandin)
#include "test_frame_locale_standin.moc"
