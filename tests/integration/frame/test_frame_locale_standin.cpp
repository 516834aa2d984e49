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
        p->start(true, "ru_RU", "de");
        QVERIFY(zt::test::waitUntil([p] { return p->complete() || p->failed(); }, 10000));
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
        QCOMPARE(files, (QStringList{"locale/10104/en.json", "locale/10104/ru.json"}));
        CityPreloader::reset();
    }
};

QTEST_MAIN(TestFrameLocaleStandin)
#include "test_frame_locale_standin.moc"
